/*
 * Reads and writes integration server records as JSON, cleans them and judges whether they can be
 * used. Reading collects field failures in one reader and checks them together, then decodes the
 * transport and the environment variables; a failure in either step yields no record. The
 * placeholder and usability checks work on the copy made by normalizedConfig, so they judge what
 * trimming leaves, while toJson writes the fields as they are held.
 */
#include "records/MCPServerConfig.h"

#include "records/JsonCoding.h"
#include "platform/RawValues.h"

#include <QJsonArray>
#include <QUrl>

#include <array>

namespace ploxen {

namespace {

// These texts are what toJson stores under "serverType", and the same table reads them back.
// Changing one makes records stored with the former text fail to read.
constexpr std::array<std::pair<MCPServerType, const char*>, 3> kServerTypes{{
    {MCPServerType::stdio, "stdio"},
    {MCPServerType::http, "http"},
    {MCPServerType::sse, "sse"},
}};

// Name checks go through this, so " FileSystem " counts as "filesystem".
QString lowerTrimmed(const QString& text) { return text.trimmed().toLower(); }

}  // namespace

QString toString(MCPServerType type) { return rawValue(kServerTypes, type); }

std::optional<MCPServerType> mcpServerTypeFromString(const QString& raw) { return caseForRawValue(kServerTypes, raw); }

QJsonObject MCPServerEnvVar::toJson() const
{
    QJsonObject object;
    json::putUuid(object, QStringLiteral("id"), id);
    object.insert(QStringLiteral("key"), key);
    object.insert(QStringLiteral("value"), value);
    return object;
}

std::optional<MCPServerEnvVar> MCPServerEnvVar::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    // The reader remembers a failed field, so the fields can be read in a row and one ok() check
    // decides before the value is used.
    json::ObjectReader reader(json.toObject());
    MCPServerEnvVar out;
    out.id = reader.requiredUuid(QStringLiteral("id"));
    out.key = reader.requiredString(QStringLiteral("key"));
    out.value = reader.requiredString(QStringLiteral("value"));
    if (!reader.ok())
        return std::nullopt;
    return out;
}

QJsonObject MCPServerConfig::toJson() const
{
    QJsonObject object;
    json::putUuid(object, QStringLiteral("id"), id);
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("serverType"), toString(serverType));
    object.insert(QStringLiteral("enabled"), enabled);
    // Command, arguments, variables and address are written for every transport, even when empty,
    // because fromJson requires all of their keys. Leaving out an empty one would make the record
    // unreadable.
    object.insert(QStringLiteral("command"), command);
    object.insert(QStringLiteral("args"), QJsonArray::fromStringList(args));
    object.insert(QStringLiteral("envVars"),
                  json::encodeList<MCPServerEnvVar>(envVars, [](const MCPServerEnvVar& v) { return QJsonValue(v.toJson()); }));
    object.insert(QStringLiteral("url"), url);
    return object;
}

std::optional<MCPServerConfig> MCPServerConfig::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    json::ObjectReader reader(json.toObject());
    MCPServerConfig out;
    out.id = reader.requiredUuid(QStringLiteral("id"));
    out.name = reader.requiredString(QStringLiteral("name"));
    const QString type = reader.requiredString(QStringLiteral("serverType"));
    out.enabled = reader.requiredBool(QStringLiteral("enabled"));
    out.command = reader.requiredString(QStringLiteral("command"));
    out.args = reader.requiredStringList(QStringLiteral("args"));
    out.url = reader.requiredString(QStringLiteral("url"));
    // The variables are decoded outside the reader, so a missing key has to be reported to it by
    // hand. A server without variables still needs the key, with an empty list.
    if (!reader.has(QStringLiteral("envVars")))
        reader.fail(QStringLiteral("envVars"));
    if (!reader.ok())
        return std::nullopt;
    // The text was read as a plain string above, so an unknown value passes ok() and is caught
    // here: "HTTP" gives no transport, and the record fails instead of falling back to stdio.
    const auto parsedType = mcpServerTypeFromString(type);
    if (!parsedType)
        return std::nullopt;
    out.serverType = *parsedType;
    auto envVars = json::decodeList<MCPServerEnvVar>(reader.object().value(QStringLiteral("envVars")),
                                                     &MCPServerEnvVar::fromJson);
    // A list that cannot be decoded fails the record; the server would otherwise be loaded without
    // variables its program may need.
    if (!envVars)
        return std::nullopt;
    out.envVars = std::move(*envVars);
    return out;
}

MCPServerConfig MCPServerConfig::normalizedConfig() const
{
    MCPServerConfig out = *this;
    out.name = name.trimmed();
    out.command = command.trimmed();
    out.url = url.trimmed();
    out.args.clear();
    // The order of the arguments is kept, since it matters to the program: " -y ", "  ", "tool"
    // becomes "-y", "tool".
    for (const QString& arg : args) {
        const QString trimmed = arg.trimmed();
        if (!trimmed.isEmpty())
            out.args << trimmed;
    }
    out.envVars.clear();
    // Each variable is copied because it is trimmed in place while this record stays unchanged.
    // The copy keeps its id.
    for (MCPServerEnvVar variable : envVars) {
        variable.key = variable.key.trimmed();
        variable.value = variable.value.trimmed();
        // Only a variable with neither a name nor a value goes: a value whose name the user cleared
        // is often a token they typed, kept until they remove it or name it again.
        if (!variable.key.isEmpty() || !variable.value.isEmpty())
            out.envVars << variable;
    }
    return out;
}

QString MCPServerConfig::normalizedName() const { return name.trimmed(); }

bool MCPServerConfig::isStarterManagedServer() const { return lowerTrimmed(name) == QStringLiteral("filesystem"); }

bool MCPServerConfig::isLegacyFetchStarterServer() const
{
    // The name alone is not enough: a user's own server called "fetch" must not be taken for the
    // starter one. It also has to be a stdio server with the package below as one of its
    // arguments, matched in exact letter case.
    if (lowerTrimmed(name) != QStringLiteral("fetch") || serverType != MCPServerType::stdio)
        return false;
    for (const QString& arg : args) {
        if (arg.trimmed() == QStringLiteral("@modelcontextprotocol/server-fetch"))
            return true;
    }
    return false;
}

bool MCPServerConfig::isBlankPlaceholder() const
{
    // Normalizing first makes fields holding only spaces count as empty. The id and the enabled
    // flag play no part, so a disabled empty entry is still a placeholder.
    const MCPServerConfig normalized = normalizedConfig();
    // The editor's new entry starts as a local server run by "npx".
    return normalized.name.isEmpty() && normalized.serverType == MCPServerType::stdio
        && (normalized.command.isEmpty() || normalized.command == QLatin1String("npx")) && normalized.url.isEmpty()
        && normalized.args.isEmpty() && normalized.envVars.isEmpty();
}

std::optional<QString> MCPServerConfig::validationIssue() const
{
    // Returns the first problem found, so the user sees one at a time: the name first, then what
    // the transport needs.
    const MCPServerConfig normalized = normalizedConfig();
    if (normalized.name.isEmpty())
        return QStringLiteral("Add a name before this integration can go live.");
    // A stdio server is judged by its command alone and returns here. An address left over from
    // another transport does not block it, just as a leftover command does not block an http or
    // sse server below.
    if (normalized.serverType == MCPServerType::stdio) {
        if (normalized.command.isEmpty())
            return QStringLiteral("Add a command before this integration can go live.");
        // A relative path depends on where the agent runtime happens to start, and a bare program
        // name on whatever the search path finds first: only an absolute path says what runs.
        if (!normalized.command.startsWith(QLatin1Char('/')))
            return QStringLiteral("Use an absolute command path before this integration can go live.");
        return std::nullopt;
    }
    if (normalized.url.isEmpty())
        return QStringLiteral("Add a URL before this integration can go live.");
    // Strict mode makes a malformed address invalid where the tolerant mode would try to repair
    // it. The host is checked as well, because a scheme and a path alone name no server to reach.
    const QUrl address(normalized.url, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().toLower() != QStringLiteral("https") || address.host().isEmpty())
        return QStringLiteral("Use an https URL before this integration can go live.");
    return std::nullopt;
}

}  // namespace ploxen
