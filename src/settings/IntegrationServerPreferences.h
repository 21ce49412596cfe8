#pragma once

#include "records/MCPServerConfig.h"
#include "settings/Published.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

class SettingsStore;

// The user's integration servers for the local agent runtime: the list, cleaned on every change,
// kept in the defaults (written at once, not debounced) and mirrored, as far as it is usable, into
// "mcp-servers.json" in the application's support folder, from which the runtime takes them.
// Both hold the servers' environment values, which are often credentials: the file is owner-only
// (as is the defaults file), and neither the values nor the list are ever logged.
class IntegrationServerPreferences {
public:
    static const QString kMCPServersFileName;  // "mcp-servers.json"
    // Where undecodable stored servers are kept aside instead of being overwritten.
    static const QString kUndecodableBackupKey;

    Published<QList<MCPServerConfig>> mcpServerConfigs{QStringLiteral("mcpServerConfigs"), {}};

    // Entry by entry: normalised; blank placeholders and the legacy fetch server dropped; custom
    // entries with a validation issue switched off (never removed).
    static QList<MCPServerConfig> sanitizedMCPServerConfigs(const QList<MCPServerConfig>& configs);

    // Writes the usable entries to the integration file (owner-only, atomically). False when there
    // is no support folder or the write failed (logged).
    void syncMCPConfigToFile();
    // The integration file's path; empty when there is no support folder.
    static QString mcpServersFilePath();
    // The file's content for the given usable entries: {"mcpServers": {name: entry}}, pretty
    // printed with sorted keys; a later entry of the same name replaces an earlier one.
    static QByteArray mcpServersFileContent(const QList<MCPServerConfig>& liveConfigs);

    QList<MCPServerConfig> customMCPServerConfigs() const;
    QList<MCPServerConfig> invalidCustomMCPServerConfigs() const;
    bool hasInvalidCustomMCPServerConfigs() const { return !invalidCustomMCPServerConfigs().isEmpty(); }
    // Names the broken custom integrations for the settings pages and the agent runtime.
    std::optional<QString> invalidCustomMCPConfigSummary() const;

protected:
    explicit IntegrationServerPreferences(SettingsStore& store);

private:
    void load();
    void saveMCPConfigs();
    void writeConfigsToDefaults(const QList<MCPServerConfig>& configs);
    QList<MCPServerConfig> liveMCPServerConfigs() const;

    SettingsStore& store_;
    bool isSanitizingMCPConfigs_ = false;
    bool shouldPersistSanitizedMCPConfigsAfterInit_ = false;
};

}  // namespace ploxen
