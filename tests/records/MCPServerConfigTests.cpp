/*
 * Checks MCPServerConfig from its stored form to the editor's rules: JSON writing and strict
 * reading, the message that says why an integration cannot go live, recognition of starter and
 * blank entries, and cleaning of environment variables. A helper builds an enabled config with
 * empty lists, and the tests then change the fields they need. Reading yields an optional, so a
 * bad member means no config at all, not a partly filled one.
 */
#include "records/MCPServerConfig.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace ploxen;

namespace {

MCPServerConfig config(MCPServerType type, const QString& name, const QString& command, const QString& url)
{
    // The values are positional and follow the order of the struct's members. Each call creates a
    // new id, so two configs built alike still carry different ids.
    return {QUuid::createUuid(), name, type, true, command, {}, {}, url};
}

}  // namespace

TEST(MCPServerConfig, JsonRoundTripUsesTheFieldNamesAndUpperCaseIds)
{
    MCPServerConfig c = config(MCPServerType::sse, QStringLiteral("web"), QString(), QStringLiteral("https://x.example/sse"));
    c.args = {QStringLiteral("--a")};
    c.envVars = {{QUuid::createUuid(), QStringLiteral("K"), QStringLiteral("v")}};
    const QJsonObject json = c.toJson();
    // keys() comes back sorted by name, hence this order. command is listed although it is empty
    // here: a field without content is still written.
    EXPECT_EQ(json.keys(), (QStringList{QStringLiteral("args"), QStringLiteral("command"), QStringLiteral("enabled"),
                                        QStringLiteral("envVars"), QStringLiteral("id"), QStringLiteral("name"),
                                        QStringLiteral("serverType"), QStringLiteral("url")}));
    EXPECT_EQ(json.value(QStringLiteral("serverType")).toString(), QStringLiteral("sse"));
    EXPECT_EQ(json.value(QStringLiteral("id")).toString(), c.id.toString(QUuid::WithoutBraces).toUpper());
    // An empty optional never equals a config, so this also checks that reading succeeded. command
    // starts as a null QString, which compares equal to an empty one.
    EXPECT_EQ(MCPServerConfig::fromJson(json), c);
}

TEST(MCPServerConfig, DecodingIsStrict)
{
    const QJsonObject good = config(MCPServerType::stdio, QStringLiteral("a"), QStringLiteral("/bin/a"), QString()).toJson();
    // Without a readable starting point the rows below would pass for the wrong reason.
    ASSERT_TRUE(MCPServerConfig::fromJson(good).has_value());
    // Each row replaces one value of the good object. Type names are case-sensitive, the text
    // "true" is no boolean, a number is no argument, an environment variable needs more than its
    // key, and a null url does not pass for an empty one.
    const std::vector<std::pair<const char*, QJsonValue>> broken = {
        {"serverType", QStringLiteral("STDIO")}, {"serverType", QStringLiteral("websocket")}, {"enabled", QStringLiteral("true")},
        {"args", QJsonArray{1}}, {"envVars", QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("K")}}}},
        {"id", QStringLiteral("not-a-uuid")}, {"url", QJsonValue()},
    };
    for (const auto& [key, value] : broken) {
        QJsonObject json = good;
        json.insert(QString::fromLatin1(key), value);
        EXPECT_EQ(MCPServerConfig::fromJson(json), std::nullopt) << key;
    }
    QJsonObject missing = good;
    missing.remove(QStringLiteral("command"));
    EXPECT_EQ(MCPServerConfig::fromJson(missing), std::nullopt);
}

TEST(MCPServerConfig, ValidationNamesWhatIsWrong)
{
    const char* const noName = "Add a name before this integration can go live.";
    const char* const noCommand = "Add a command before this integration can go live.";
    const char* const relative = "Use an absolute command path before this integration can go live.";
    const char* const noURL = "Add a URL before this integration can go live.";
    const char* const notHttps = "Use an https URL before this integration can go live.";
    struct Case {
        MCPServerType type;
        const char* name;
        const char* command;
        const char* url;
        const char* issue;  // nullptr: valid
    };
    const std::vector<Case> cases = {
        {MCPServerType::stdio, "tool", "/usr/bin/tool", "", nullptr},
        {MCPServerType::stdio, "tool", " npx ", "", relative},  // whatever the search path finds first
        {MCPServerType::stdio, "filesystem", "npx", "", relative},  // the starter's name too
        {MCPServerType::stdio, "  ", "/usr/bin/tool", "", noName},
        {MCPServerType::stdio, "tool", "  ", "", noCommand},
        {MCPServerType::stdio, "tool", "./bin/tool", "", relative},
        {MCPServerType::stdio, "tool", "~/bin/tool", "", relative},
        {MCPServerType::http, "api", "", " https://mcp.example.com/api ", nullptr},
        {MCPServerType::http, "api", "/bin/x", "", noURL},
        {MCPServerType::http, "api", "", "http://mcp.example.com", notHttps},
        {MCPServerType::sse, "api", "", "https://", notHttps},
        {MCPServerType::sse, "api", "", "HTTPS://MCP.example.com/sse", nullptr},
    };
    for (const auto& c : cases) {
        const auto issue = config(c.type, QString::fromLatin1(c.name), QString::fromLatin1(c.command), QString::fromLatin1(c.url))
                               .validationIssue();
        const auto expected = c.issue ? std::optional<QString>(QString::fromLatin1(c.issue)) : std::nullopt;
        EXPECT_EQ(issue, expected) << c.name << " " << c.command << c.url;
    }
}

TEST(MCPServerConfig, StarterAndLegacyServersAreRecognisedByName)
{
    // Surrounding spaces and letter case in the name do not matter, and no command is needed for a
    // match.
    MCPServerConfig fs = config(MCPServerType::stdio, QStringLiteral(" FileSystem "), QString(), QString());
    EXPECT_TRUE(fs.isStarterManagedServer());
    MCPServerConfig fetch = config(MCPServerType::stdio, QStringLiteral("fetch"), QStringLiteral("npx"), QString());
    // Name and command are not enough: the package must be among the arguments, where a leading
    // space is tolerated, and the server must be a local one.
    EXPECT_FALSE(fetch.isLegacyFetchStarterServer());
    fetch.args = {QStringLiteral("-y"), QStringLiteral(" @modelcontextprotocol/server-fetch")};
    EXPECT_TRUE(fetch.isLegacyFetchStarterServer());
    fetch.serverType = MCPServerType::http;
    EXPECT_FALSE(fetch.isLegacyFetchStarterServer());

    MCPServerConfig blank = config(MCPServerType::stdio, QStringLiteral(" "), QStringLiteral(" "), QString());
    EXPECT_TRUE(blank.isBlankPlaceholder());
    // A variable with only a name, or only a value, already counts as input, so the entry is no
    // longer blank.
    blank.envVars = {{QUuid::createUuid(), QStringLiteral("KEY"), QString()}};
    EXPECT_FALSE(blank.isBlankPlaceholder());
    blank.envVars = {{QUuid::createUuid(), QString(), QStringLiteral("tok-123")}};
    EXPECT_FALSE(blank.isBlankPlaceholder());

    // The editor's new entry, a local server run by "npx", is blank until something is filled in.
    const struct {
        MCPServerType type;
        const char* command;
        QStringList args;
        bool blank;
    } entries[] = {
        {MCPServerType::stdio, " npx ", {}, true},
        {MCPServerType::stdio, "npx", {QStringLiteral("   ")}, true},
        {MCPServerType::stdio, "node", {}, false},
        {MCPServerType::stdio, "npx", {QStringLiteral("-y")}, false},
        {MCPServerType::http, "npx", {}, false},
        {MCPServerType::sse, "", {}, false},
    };
    // npx is overlooked only for a local server whose arguments are absent or just spaces. The sse
    // row is not blank even though nothing in it is filled in.
    for (const auto& e : entries) {
        MCPServerConfig entry = config(e.type, QStringLiteral("  "), QString::fromLatin1(e.command), QString());
        entry.args = e.args;
        EXPECT_EQ(entry.isBlankPlaceholder(), e.blank) << e.command << " " << int(e.type);
    }
}

TEST(MCPServerConfig, CleaningDropsOnlyVariablesWithNeitherNameNorValue)
{
    MCPServerConfig c = config(MCPServerType::stdio, QStringLiteral("tool"), QStringLiteral("/bin/tool"), QString());
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    // The first variable goes because its name is blank and its value empty. b stays, since
    // dropping it for its missing name would lose the value x.
    c.envVars = {{QUuid::createUuid(), QStringLiteral(" "), QString()}, {a, QStringLiteral(" A "), QStringLiteral(" 1 ")},
                 {b, QString(), QStringLiteral("x")}};
    const MCPServerConfig cleaned = c.normalizedConfig();
    EXPECT_EQ(cleaned.envVars, (QList<MCPServerEnvVar>{{a, QStringLiteral("A"), QStringLiteral("1")}, {b, QString(), QStringLiteral("x")}}));
    // Cleaning a cleaned config changes nothing, so it can be applied repeatedly.
    EXPECT_EQ(cleaned.normalizedConfig(), cleaned);
}
