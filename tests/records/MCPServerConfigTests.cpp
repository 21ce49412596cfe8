#include "records/MCPServerConfig.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace ploxen;

namespace {

MCPServerConfig config(MCPServerType type, const QString& name, const QString& command, const QString& url)
{
    return {QUuid::createUuid(), name, type, true, command, {}, {}, url};
}

}  // namespace

TEST(MCPServerConfig, JsonRoundTripUsesTheFieldNamesAndUpperCaseIds)
{
    MCPServerConfig c = config(MCPServerType::sse, QStringLiteral("web"), QString(), QStringLiteral("https://x.example/sse"));
    c.args = {QStringLiteral("--a")};
    c.envVars = {{QUuid::createUuid(), QStringLiteral("K"), QStringLiteral("v")}};
    const QJsonObject json = c.toJson();
    EXPECT_EQ(json.keys(), (QStringList{QStringLiteral("args"), QStringLiteral("command"), QStringLiteral("enabled"),
                                        QStringLiteral("envVars"), QStringLiteral("id"), QStringLiteral("name"),
                                        QStringLiteral("serverType"), QStringLiteral("url")}));
    EXPECT_EQ(json.value(QStringLiteral("serverType")).toString(), QStringLiteral("sse"));
    EXPECT_EQ(json.value(QStringLiteral("id")).toString(), c.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(MCPServerConfig::fromJson(json), c);
}

TEST(MCPServerConfig, DecodingIsStrict)
{
    const QJsonObject good = config(MCPServerType::stdio, QStringLiteral("a"), QStringLiteral("/bin/a"), QString()).toJson();
    ASSERT_TRUE(MCPServerConfig::fromJson(good).has_value());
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
    struct Case {
        MCPServerType type;
        const char* name;
        const char* command;
        const char* url;
        bool valid;
    };
    const std::vector<Case> cases = {
        {MCPServerType::stdio, "tool", "/usr/bin/tool", "", true},
        {MCPServerType::stdio, "tool", " npx ", "", false},  // whatever the search path finds first
        {MCPServerType::stdio, "filesystem", "npx", "", false},  // the starter's name too
        {MCPServerType::stdio, "  ", "/usr/bin/tool", "", false},
        {MCPServerType::stdio, "tool", "  ", "", false},
        {MCPServerType::stdio, "tool", "./bin/tool", "", false},
        {MCPServerType::stdio, "tool", "~/bin/tool", "", false},
        {MCPServerType::http, "api", "", " https://mcp.example.com/api ", true},
        {MCPServerType::http, "api", "/bin/x", "", false},
        {MCPServerType::http, "api", "", "http://mcp.example.com", false},
        {MCPServerType::sse, "api", "", "https://", false},
        {MCPServerType::sse, "api", "", "HTTPS://MCP.example.com/sse", true},
    };
    for (const auto& c : cases) {
        const auto issue = config(c.type, QString::fromLatin1(c.name), QString::fromLatin1(c.command), QString::fromLatin1(c.url))
                               .validationIssue();
        EXPECT_EQ(!issue.has_value(), c.valid) << c.name << " " << c.command << c.url;
        if (issue) {
            EXPECT_FALSE(issue->isEmpty());
        }
    }
}

TEST(MCPServerConfig, StarterAndLegacyServersAreRecognisedByName)
{
    MCPServerConfig fs = config(MCPServerType::stdio, QStringLiteral(" FileSystem "), QString(), QString());
    EXPECT_TRUE(fs.isStarterManagedServer());
    MCPServerConfig fetch = config(MCPServerType::stdio, QStringLiteral("fetch"), QStringLiteral("npx"), QString());
    EXPECT_FALSE(fetch.isLegacyFetchStarterServer());
    fetch.args = {QStringLiteral("-y"), QStringLiteral(" @modelcontextprotocol/server-fetch")};
    EXPECT_TRUE(fetch.isLegacyFetchStarterServer());
    fetch.serverType = MCPServerType::http;
    EXPECT_FALSE(fetch.isLegacyFetchStarterServer());

    MCPServerConfig blank = config(MCPServerType::stdio, QStringLiteral(" "), QStringLiteral(" "), QString());
    EXPECT_TRUE(blank.isBlankPlaceholder());
    blank.envVars = {{QUuid::createUuid(), QStringLiteral("KEY"), QString()}};
    EXPECT_FALSE(blank.isBlankPlaceholder());
}
