/*
 * Loads the stored integration servers at construction, cleans them, and then answers each change
 * of the list with two writes: the cleaned list goes to the defaults, the usable part of it to the
 * integration file. The load runs at step 23 and the change handler is installed at step 30, so
 * loading triggers neither write, and the two Finish steps make up for that. The remaining methods
 * filter the list for the runtime or describe its broken custom entries.
 */
#include "settings/IntegrationServerPreferences.h"

#include "settings/SettingsSaveEngine.h"

#include "records/JsonCoding.h"
#include "settings/SettingsStore.h"
#include "platform/AppPaths.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace ploxen {

const QString IntegrationServerPreferences::kMCPServersFileName = QStringLiteral("mcp-servers.json");
const QString IntegrationServerPreferences::kUndecodableBackupKey = QStringLiteral("mcpServerConfigs.undecodable");

IntegrationServerPreferences::IntegrationServerPreferences(SettingsStore& store)
    : store_(store)
{
    using Seq = SettingsStoreCore::Sequence;
    store.registerStep(Seq::Construction, 23, [this] { load(); });
    store.registerStep(Seq::Construction, 30, [this] {
        mcpServerConfigs.setDidSet([this](const QList<MCPServerConfig>&) { saveMCPConfigs(); });
    });
    // Brings the file in line with the loaded list at every start, as load() does not go through
    // saveMCPConfigs().
    store.registerStep(Seq::Finish, 33.6, [this] { syncMCPConfigToFile(); });
    // Rewrites the defaults only when cleaning changed what was read. After a failed decode the
    // flag stays false, so the unreadable value is not replaced here by an empty list.
    store.registerStep(Seq::Finish, 33.7, [this] {
        if (shouldPersistSanitizedMCPConfigsAfterInit_)
            writeConfigsToDefaults(mcpServerConfigs());
    });
}

QList<MCPServerConfig> IntegrationServerPreferences::sanitizedMCPServerConfigs(const QList<MCPServerConfig>& configs)
{
    QList<MCPServerConfig> out;
    for (const MCPServerConfig& config : configs) {
        // The tests below look at the normalised copy, so an entry that turns blank only through
        // normalisation is dropped too.
        MCPServerConfig normalized = config.normalizedConfig();
        if (normalized.isBlankPlaceholder() || normalized.isLegacyFetchStarterServer())
            continue;
        // Starter-managed servers keep their switch even with an issue. Of a blank entry, a broken
        // custom one and a valid one, two remain, and the broken one is off.
        if (!normalized.isStarterManagedServer() && normalized.validationIssue())
            normalized.enabled = false;
        out << normalized;
    }
    return out;
}

void IntegrationServerPreferences::load()
{
    const QString key = mcpServerConfigs.name();
    const QVariant stored = store_.defaults().value(key);
    if (!stored.isValid())
        return;
    // Stays empty when the value is not available as data, does not parse or is not an array; all
    // of these take the backup path below.
    std::optional<QList<MCPServerConfig>> decoded;
    if (const auto data = store_.defaults().dataValue(key)) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
        if (error.error == QJsonParseError::NoError && document.isArray())
            decoded = json::decodeList<MCPServerConfig>(document.array(), &MCPServerConfig::fromJson);
    }
    if (!decoded) {
        // The list starts empty, and its first change would overwrite what is stored: keep a copy
        // aside so that nothing the user set up is lost. The content holds secrets; only say where.
        if (store_.defaults().value(kUndecodableBackupKey) != stored)
            store_.defaults().setValue(kUndecodableBackupKey, stored);
        LogLine("[SettingsStore]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Failed decoding mcpServerConfigs; starting with no integrations, stored data kept"))
            .kv(QStringLiteral("backupKey"), kUndecodableBackupKey);
        return;
    }
    const QList<MCPServerConfig> sanitized = sanitizedMCPServerConfigs(*decoded);
    // Only noted here; the Finish step does the writing.
    shouldPersistSanitizedMCPConfigsAfterInit_ = sanitized != *decoded;
    mcpServerConfigs.load(sanitized);
}

void IntegrationServerPreferences::saveMCPConfigs()
{
    // The assignment of the cleaned list below runs this handler again. The flag makes that nested
    // call return at once, so the outer call writes a single time, and a list that kept changing
    // under cleaning could not recurse without end.
    if (isSanitizingMCPConfigs_)
        return;
    const QList<MCPServerConfig> sanitized = sanitizedMCPServerConfigs(mcpServerConfigs());
    if (sanitized != mcpServerConfigs()) {
        isSanitizingMCPConfigs_ = true;
        mcpServerConfigs = sanitized;
        isSanitizingMCPConfigs_ = false;
    }
    writeConfigsToDefaults(mcpServerConfigs());
    syncMCPConfigToFile();
}

void IntegrationServerPreferences::writeConfigsToDefaults(const QList<MCPServerConfig>& configs)
{
    // Stored as data holding a JSON array under the property's own name, which is the form load()
    // expects. A refused write is only logged: the list in memory stays as it is, and
    // saveMCPConfigs() still goes on to the file.
    const QJsonArray array =
        json::encodeList<MCPServerConfig>(configs, [](const MCPServerConfig& c) { return QJsonValue(c.toJson()); });
    if (!store_.defaults().setData(mcpServerConfigs.name(), QJsonDocument(array).toJson(QJsonDocument::Compact)))
        LogLine("[SettingsStore]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Failed writing mcpServerConfigs to the defaults"));
}

QString IntegrationServerPreferences::mcpServersFilePath()
{
    const QString folder = AppPaths::applicationSupport();
    // Without this check the path would become the file name directly under the root folder;
    // callers take an empty path as nowhere to write.
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + kMCPServersFileName;
}

QByteArray IntegrationServerPreferences::mcpServersFileContent(const QList<MCPServerConfig>& liveConfigs)
{
    QJsonObject servers;
    for (const MCPServerConfig& config : liveConfigs) {
        QJsonObject entry;
        entry.insert(QStringLiteral("type"), toString(config.serverType));
        // A stdio server is described by its command, any other type by its URL. Empty arguments
        // and variables are left out rather than written as empty values.
        if (config.serverType == MCPServerType::stdio) {
            entry.insert(QStringLiteral("command"), config.command);
            if (!config.args.isEmpty())
                entry.insert(QStringLiteral("args"), QJsonArray::fromStringList(config.args));
            if (!config.envVars.isEmpty()) {
                QJsonObject environment;
                // A value without a name is kept in the settings but is no variable the runtime
                // could set.
                for (const MCPServerEnvVar& variable : config.envVars)
                    if (!variable.key.isEmpty())
                        environment.insert(variable.key, variable.value);
                // Checked again after the filtering: a list holding only unnamed variables is not
                // empty, yet yields no "env".
                if (!environment.isEmpty())
                    entry.insert(QStringLiteral("env"), environment);
            }
        } else {
            entry.insert(QStringLiteral("url"), config.url);
        }
        servers.insert(config.name, entry);
    }
    // QJsonObject keeps its keys sorted, so the indented form is the sorted-keys form.
    return QJsonDocument(QJsonObject{{QStringLiteral("mcpServers"), servers}}).toJson(QJsonDocument::Indented);
}

void IntegrationServerPreferences::syncMCPConfigToFile()
{
    const QString path = mcpServersFilePath();
    if (path.isEmpty())
        return;
    const QList<MCPServerConfig> live = liveMCPServerConfigs();
    // Counts distinct names, since entries of one name share one place in the file: live servers
    // a, b and b are logged as 2.
    QSet<QString> names;
    for (const MCPServerConfig& config : live)
        names.insert(config.name);
    // The content is taken now; the write (with its disk flush) runs on the save queue, in order
    // with the store's other writes, so the main thread never waits for the disk.
    store_.saveEngine().enqueueWrite([path, content = mcpServersFileContent(live), count = names.size()] {
        // Owner-only: the entries carry the servers' environment values.
        const auto written = AppPaths::writeFileAtomically(path, content);
        if (!written) {
            LogLine("[SettingsStore]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Failed writing the MCP server file; the agent runtime keeps the previous one"))
                .kv(QStringLiteral("error"), written.error());
            return;
        }
        LogLine("[SettingsStore]").text(QStringLiteral("Synced %1 MCP server(s) to %2").arg(QString::number(count), path));
    });
}

QList<MCPServerConfig> IntegrationServerPreferences::liveMCPServerConfigs() const
{
    QList<MCPServerConfig> out;
    for (const MCPServerConfig& config : mcpServerConfigs()) {
        const MCPServerConfig normalized = config.normalizedConfig();
        // Cleaning leaves starter-managed servers switched on even with an issue, so being enabled
        // is not enough to reach the file.
        if (normalized.enabled && normalized.isValidForLiveConfig())
            out << normalized;
    }
    return out;
}

QList<MCPServerConfig> IntegrationServerPreferences::customMCPServerConfigs() const
{
    QList<MCPServerConfig> out;
    for (const MCPServerConfig& config : mcpServerConfigs()) {
        if (!config.isStarterManagedServer())
            out << config;
    }
    return out;
}

QList<MCPServerConfig> IntegrationServerPreferences::invalidCustomMCPServerConfigs() const
{
    QList<MCPServerConfig> out;
    for (const MCPServerConfig& config : customMCPServerConfigs()) {
        // Tests the issue and not the switch, because cleaning has already switched broken custom
        // entries off.
        if (config.validationIssue())
            out << config;
    }
    return out;
}

std::optional<QString> IntegrationServerPreferences::invalidCustomMCPConfigSummary() const
{
    QStringList names;
    for (const MCPServerConfig& config : invalidCustomMCPServerConfigs()) {
        const QString name = config.normalizedName();
        // An entry without a name still has to show up in the message. With "Git" and a nameless
        // one broken, the text ends in "Git, unnamed integration."
        names << (name.isEmpty() ? QStringLiteral("unnamed integration") : name);
    }
    if (names.isEmpty())
        return std::nullopt;
    if (names.size() == 1)
        return QStringLiteral("A broken custom integration is blocking tool loading: %1.").arg(names.first());
    return QStringLiteral("Broken custom integrations are blocking tool loading: %1.").arg(names.join(QStringLiteral(", ")));
}

}  // namespace ploxen
