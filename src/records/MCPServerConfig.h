#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace ploxen {

// The transport of an integration server.
enum class MCPServerType { stdio, http, sse };
QString toString(MCPServerType type);                               // "stdio", "http", "sse"
std::optional<MCPServerType> mcpServerTypeFromString(const QString& raw);  // exact raw values only

// One environment variable of a stdio integration. Values are often credentials: they are stored
// owner-only and never logged.
struct MCPServerEnvVar {
    QUuid id;
    QString key;
    QString value;

    bool operator==(const MCPServerEnvVar&) const = default;

    QJsonObject toJson() const;
    static std::optional<MCPServerEnvVar> fromJson(const QJsonValue& json);
};

// An integration server the user gives the local agent runtime: a program started over standard
// input and output, or a service reached over HTTP or server-sent events. Coded as JSON under the
// field names; the id is upper-case hyphenated UUID text.
struct MCPServerConfig {
    QUuid id;
    QString name;
    MCPServerType serverType = MCPServerType::stdio;
    bool enabled = true;
    QString command;
    QStringList args;
    QList<MCPServerEnvVar> envVars;
    QString url;

    bool operator==(const MCPServerConfig&) const = default;

    QJsonObject toJson() const;
    // Strict: a missing or mistyped field, or an unknown transport, fails the record.
    static std::optional<MCPServerConfig> fromJson(const QJsonValue& json);

    // The same record with trimmed name, command and address, arguments trimmed with empty ones
    // removed, and environment variables with trimmed keys and values, those with neither removed.
    MCPServerConfig normalizedConfig() const;
    QString normalizedName() const;
    // The built-in file-system server the starter setup manages.
    bool isStarterManagedServer() const;
    // The fetch server earlier starter setups added, which is no longer offered.
    bool isLegacyFetchStarterServer() const;
    // Nothing but the editor's empty placeholder: a local server with no name, no command but
    // "npx", no address, argument or environment variable.
    bool isBlankPlaceholder() const;
    // What is wrong, in words for the user; none when the record is usable.
    std::optional<QString> validationIssue() const;
    bool isValidForLiveConfig() const { return !validationIssue().has_value(); }
};

}  // namespace ploxen
