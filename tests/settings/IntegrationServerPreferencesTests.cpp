/*
 * Checks how a list of MCP server entries is cleaned, saved and exported. The first test calls the
 * static sanitiser directly; the others go through a store built by SettingsStoreHarness, whose
 * list is loaded from the "mcpServerConfigs" key and, after a change, written back to that key and
 * to a JSON file for the runtime. The key is checked straight after a change, but the file only
 * after settle(). The file's path is static and therefore shared between tests, so a test that
 * depends on its initial state has to set that up itself.
 */
#include "settings/IntegrationServerPreferences.h"

#include "records/JsonCoding.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ploxen;

namespace {

// Entries start enabled, so a test that later finds one switched off knows that the sanitiser did
// it. Each call creates a fresh id, so two entries built from the same arguments are still
// different.
MCPServerConfig stdio(const QString& name, const QString& command, const QStringList& args = {},
                      const QList<MCPServerEnvVar>& env = {})
{
    return {QUuid::createUuid(), name, MCPServerType::stdio, true, command, args, env, QString()};
}

MCPServerConfig remote(const QString& name, MCPServerType type, const QString& url)
{
    // The editor keeps every field, so a remote entry may still carry a command and arguments.
    return {QUuid::createUuid(), name, type, true, QStringLiteral("/usr/bin/unused"), {QStringLiteral("--flag")}, {}, url};
}

MCPServerEnvVar env(const QString& key, const QString& value) { return {QUuid::createUuid(), key, value}; }

// Encodes the entries exactly as given, without sanitising, so a test can plant padded or blank
// entries in the settings.
QByteArray integrationServerPreferencesEncoded(const QList<MCPServerConfig>& configs)
{
    QJsonArray array;
    for (const auto& c : configs)
        array.append(c.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Returns the "mcpServers" object by name. A missing file, invalid JSON and an absent key all give
// an empty object too, so a test that must tell those apart has to open the file itself.
QJsonObject fileServers()
{
    QFile file(IntegrationServerPreferences::mcpServersFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("mcpServers")).toObject();
}

// Gives nullopt when the key holds no data, which keeps "nothing stored" distinct from a stored
// empty list.
std::optional<QList<MCPServerConfig>> storedConfigs(test::SettingsStoreHarness& h)
{
    const auto data = h.standard()->dataValue(QStringLiteral("mcpServerConfigs"));
    if (!data)
        return std::nullopt;
    return json::decodeList<MCPServerConfig>(QJsonDocument::fromJson(*data).array(), &MCPServerConfig::fromJson);
}

// Reduces a list to its names in order, so that which entries survived, and in what sequence, can
// be compared without regard to their random ids.
QStringList names(const QList<MCPServerConfig>& configs)
{
    QStringList out;
    for (const auto& c : configs)
        out << c.name;
    return out;
}

void removeFile() { QFile::remove(IntegrationServerPreferences::mcpServersFilePath()); }

}  // namespace

TEST(IntegrationServerPreferences, SanitisingDropsPlaceholdersAndSwitchesOffBrokenCustomEntries)
{
    // Blank strings count as empty here: the name, the command and the single argument all trim to
    // nothing, so the whole entry goes.
    MCPServerConfig placeholder = stdio(QString(), QStringLiteral("  "), {QStringLiteral(" ")});
    // This entry has a name and a command, yet it is absent from the expected result. The padding
    // around its name and package argument does not stop it from being recognised.
    MCPServerConfig fetch = stdio(QStringLiteral(" Fetch "), QStringLiteral("npx"),
                                  {QStringLiteral("-y"), QStringLiteral(" @modelcontextprotocol/server-fetch ")});
    MCPServerConfig starter = stdio(QStringLiteral("filesystem"), QString());  // broken, but managed by the starter setup
    MCPServerConfig noCommand = stdio(QStringLiteral("notes"), QString());
    // Trimming applies to each argument and variable. The three arguments become one, since the
    // empty and the blank one are removed.
    MCPServerConfig padded = stdio(QStringLiteral("  git "), QStringLiteral(" /usr/bin/git-mcp "),
                                   {QStringLiteral(" --repo "), QString(), QStringLiteral("  ")},
                                   {env(QStringLiteral(" TOKEN "), QStringLiteral(" secret ")), env(QStringLiteral(" "), QStringLiteral("x"))});
    // The plain http address gets this entry switched off, and the non-empty command that remote()
    // fills in does not save it.
    MCPServerConfig insecure = remote(QStringLiteral("search"), MCPServerType::http, QStringLiteral("http://search.example.com/mcp"));

    const auto sanitized = IntegrationServerPreferences::sanitizedMCPServerConfigs(
        {placeholder, fetch, starter, noCommand, padded, insecure});
    // The size and order must hold before the indexes below are used, so this is an assertion that
    // ends the test on failure.
    ASSERT_EQ(names(sanitized), (QStringList{QStringLiteral("filesystem"), QStringLiteral("notes"), QStringLiteral("git"),
                                             QStringLiteral("search")}));
    EXPECT_TRUE(sanitized[0].enabled);
    EXPECT_FALSE(sanitized[1].enabled);
    EXPECT_TRUE(sanitized[2].enabled);
    EXPECT_EQ(sanitized[2].command, QStringLiteral("/usr/bin/git-mcp"));
    EXPECT_EQ(sanitized[2].args, QStringList{QStringLiteral("--repo")});
    // A value without a name stays: only a variable with neither goes.
    ASSERT_EQ(sanitized[2].envVars.size(), 2);
    EXPECT_EQ(sanitized[2].envVars[0].key, QStringLiteral("TOKEN"));
    EXPECT_EQ(sanitized[2].envVars[0].value, QStringLiteral("secret"));
    EXPECT_EQ(sanitized[2].envVars[1].key, QString());
    EXPECT_EQ(sanitized[2].envVars[1].value, QStringLiteral("x"));
    // Cleaning edits the entry but keeps its identity, so an id held elsewhere still finds it.
    EXPECT_EQ(sanitized[2].id, padded.id);
    EXPECT_FALSE(sanitized[3].enabled);
    // Sanitising is settled: a second pass changes nothing.
    EXPECT_EQ(IntegrationServerPreferences::sanitizedMCPServerConfigs(sanitized), sanitized);
}

TEST(IntegrationServerPreferences, ALoadedListIsSanitisedAndWrittenBackOnlyWhenTheStoreSynchronises)
{
    const QList<MCPServerConfig> stored{stdio(QString(), QString()), stdio(QStringLiteral(" docs "), QStringLiteral("/opt/docs-mcp"))};
    // Both modes show the cleaned list in memory. Only the synchronising one may touch the stored
    // key, which otherwise still holds the blank entry and the padded " docs ".
    for (const bool synchronize : {false, true}) {
        SCOPED_TRACE(synchronize ? "synchronising" : "not synchronising");
        // A file left by another test or by the previous pass would make the existence check below
        // meaningless.
        removeFile();
        test::SettingsStoreHarness h;
        h.standard()->setData(QStringLiteral("mcpServerConfigs"), integrationServerPreferencesEncoded(stored));
        auto& s = h.make(synchronize);
        EXPECT_EQ(names(s.mcpServerConfigs()), QStringList{QStringLiteral("docs")});
        const auto written = storedConfigs(h);
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(names(*written), synchronize ? QStringList{QStringLiteral("docs")} : names(stored));
        h.settle();
        EXPECT_EQ(QFile::exists(IntegrationServerPreferences::mcpServersFilePath()), synchronize);
    }
}

TEST(IntegrationServerPreferences, UndecodableStoredServersAreKeptAsideNotLost)
{
    struct Case {
        const char* name;
        // A QVariant, because the stored type matters as well: the last case holds "[]" as text,
        // which would be a valid empty list if it were bytes.
        QVariant stored;
    };
    // Starts from a valid entry and alters one field, so a rejection can only come from that
    // field.
    QJsonObject unknownTransport = stdio(QStringLiteral("a"), QStringLiteral("/bin/a")).toJson();
    unknownTransport.insert(QStringLiteral("serverType"), QStringLiteral("websocket"));
    QJsonObject missingEnv = stdio(QStringLiteral("b"), QStringLiteral("/bin/b")).toJson();
    missingEnv.remove(QStringLiteral("envVars"));
    const std::vector<Case> cases = {
        {"not JSON", QByteArray("{not json")},
        {"an object, not a list", QByteArray("{}")},
        {"unknown transport", QJsonDocument(QJsonArray{unknownTransport}).toJson()},
        {"missing field", QJsonDocument(QJsonArray{missingEnv}).toJson()},
        {"text instead of data", QStringLiteral("[]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must exist before make(), because the warning is logged while the list is loaded.
        test::LogCapture log;
        test::SettingsStoreHarness h;
        h.standard()->setValue(QStringLiteral("mcpServerConfigs"), c.stored);
        auto& s = h.make();
        EXPECT_TRUE(s.mcpServerConfigs().isEmpty());
        EXPECT_EQ(h.standard()->value(QStringLiteral("mcpServerConfigs")), c.stored) << "overwritten at load";
        EXPECT_EQ(h.standard()->value(IntegrationServerPreferences::kUndecodableBackupKey), c.stored);
        EXPECT_EQ(log.count({QStringLiteral("⚠️ [SettingsStore]"), QStringLiteral("mcpServerConfigs")}), 1);
        // A new list takes over the main key, which leaves the backup as the only copy of the
        // original value. It must survive this write unchanged.
        s.mcpServerConfigs = {stdio(QStringLiteral("new"), QStringLiteral("/bin/new"))};
        EXPECT_EQ(h.standard()->value(IntegrationServerPreferences::kUndecodableBackupKey), c.stored);
    }
}

TEST(IntegrationServerPreferences, OneChangeCleansTheListTheDefaultsAndTheFile)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    s.mcpServerConfigs = {stdio(QString(), QString()), stdio(QStringLiteral("  padded  "), QStringLiteral("/usr/bin/tool"))};
    EXPECT_EQ(names(s.mcpServerConfigs()), QStringList{QStringLiteral("padded")});
    EXPECT_EQ(names(storedConfigs(h).value_or(QList<MCPServerConfig>{})), QStringList{QStringLiteral("padded")});
    h.settle();
    EXPECT_EQ(fileServers().keys(), QStringList{QStringLiteral("padded")});

    // An in-place change of one element is handled like any assignment.
    s.mcpServerConfigs.mutate([](QList<MCPServerConfig>& list) { list[0].command = QStringLiteral("relative/tool"); });
    // "relative/tool" is not an absolute path, unlike the "/usr/bin/tool" it replaces, so the
    // entry is switched off in memory and in the settings. No enabled entry is left for the file.
    EXPECT_FALSE(s.mcpServerConfigs()[0].enabled);
    EXPECT_FALSE(storedConfigs(h).value_or(QList<MCPServerConfig>{}).value(0).enabled);
    h.settle();
    EXPECT_TRUE(fileServers().isEmpty());
}

TEST(IntegrationServerPreferences, TheFileHoldsOnlyUsableEntriesInTheRuntimesForm)
{
    // A file left readable by others from an earlier version is replaced by an owner-only one.
    {
        QFile old(IntegrationServerPreferences::mcpServersFilePath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("{}");
        old.close();
        ASSERT_TRUE(old.setPermissions(old.permissions() | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    test::LogCapture log;
    test::SettingsStoreHarness h;
    auto& s = h.make();
    // Lets the work started by loading finish and then discards its log lines, so the sync
    // messages counted below come from this test's own assignments.
    h.settle();
    log.clear();
    MCPServerConfig off = stdio(QStringLiteral("off"), QStringLiteral("/bin/off"));
    off.enabled = false;
    // Of these five entries three reach the file: "off" is disabled, and the two named "dup" share
    // one key.
    s.mcpServerConfigs = {
        stdio(QStringLiteral("plain"), QStringLiteral("/bin/plain")),
        stdio(QStringLiteral("dup"), QStringLiteral("/bin/first")),
        stdio(QStringLiteral("dup"), QStringLiteral("/bin/second"), {QStringLiteral("--x")},
              {env(QStringLiteral("API_TOKEN"), QStringLiteral("tok-first")), env(QStringLiteral("API_TOKEN"), QStringLiteral("tok-secret-value"))}),
        remote(QStringLiteral("web"), MCPServerType::sse, QStringLiteral("https://mcp.example.com/sse")),
        off,
    };
    h.settle();
    const QJsonObject servers = fileServers();
    // QJsonObject returns its keys sorted, so this order says nothing about the order of the list.
    EXPECT_EQ(servers.keys(), (QStringList{QStringLiteral("dup"), QStringLiteral("plain"), QStringLiteral("web")}));
    // Comparing the whole object also proves that empty arguments and variables are left out
    // instead of being written as empty values.
    EXPECT_EQ(servers.value(QStringLiteral("plain")).toObject(),
              (QJsonObject{{QStringLiteral("type"), QStringLiteral("stdio")}, {QStringLiteral("command"), QStringLiteral("/bin/plain")}}));
    // The command and "--flag" that remote() adds must not appear for a remote entry.
    EXPECT_EQ(servers.value(QStringLiteral("web")).toObject(),
              (QJsonObject{{QStringLiteral("type"), QStringLiteral("sse")}, {QStringLiteral("url"), QStringLiteral("https://mcp.example.com/sse")}}));
    const QJsonObject dup = servers.value(QStringLiteral("dup")).toObject();
    // With equal names the later entry wins, and the same holds for variables: "tok-first" gives
    // way to "tok-secret-value".
    EXPECT_EQ(dup.value(QStringLiteral("command")).toString(), QStringLiteral("/bin/second"));
    EXPECT_EQ(dup.value(QStringLiteral("args")).toArray(), QJsonArray{QStringLiteral("--x")});
    EXPECT_EQ(dup.value(QStringLiteral("env")).toObject(),
              (QJsonObject{{QStringLiteral("API_TOKEN"), QStringLiteral("tok-secret-value")}}));

    // Owner-only: the entries carry environment values; and those never reach a log line.
    const auto permissions = QFile::permissions(IntegrationServerPreferences::mcpServersFilePath());
    EXPECT_TRUE(permissions.testFlag(QFileDevice::ReadOwner) && permissions.testFlag(QFileDevice::WriteOwner));
    EXPECT_FALSE(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    EXPECT_EQ(log.count({QStringLiteral("tok-secret")}), 0);
    EXPECT_EQ(log.count({QStringLiteral("[SettingsStore] Synced 3 MCP server(s) to "), QStringLiteral("mcp-servers.json")}), 1);

    s.mcpServerConfigs = {};
    h.settle();
    EXPECT_TRUE(fileServers().isEmpty());
    EXPECT_EQ(log.count({QStringLiteral("Synced 0 MCP server(s)")}), 1);
    // Opened directly because fileServers() is also empty for a missing file. Clearing the list
    // must leave a file that still has its "mcpServers" key.
    QFile file(IntegrationServerPreferences::mcpServersFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QJsonDocument::fromJson(file.readAll()).object().contains(QStringLiteral("mcpServers")));
}

// The user clears a variable's name and the change is saved: the value they typed stays in the
// settings, and the runtime's file holds no variable without a name.
TEST(IntegrationServerPreferences, AValueWhoseNameWasClearedIsKeptButNeverSetForTheRuntime)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    s.mcpServerConfigs = {stdio(QStringLiteral("github"), QStringLiteral("/usr/bin/github-mcp"), {},
                                {env(QStringLiteral("GITHUB_TOKEN"), QStringLiteral("ghp-typed")), env(QStringLiteral("MODE"), QStringLiteral("ro"))})};
    // Writes the file once with GITHUB_TOKEN in it, so the last check shows that the variable is
    // removed, not merely never added.
    h.settle();
    // The two spaces are trimmed to an empty name, while the value beside it is untouched.
    s.mcpServerConfigs.mutate([](QList<MCPServerConfig>& list) { list[0].envVars[0].key = QStringLiteral("  "); });
    h.settle();
    const QList<MCPServerConfig> stored = storedConfigs(h).value_or(QList<MCPServerConfig>{});
    ASSERT_EQ(stored.size(), 1);
    ASSERT_EQ(stored[0].envVars.size(), 2);
    EXPECT_EQ(stored[0].envVars[0].key, QString());
    EXPECT_EQ(stored[0].envVars[0].value, QStringLiteral("ghp-typed"));
    EXPECT_EQ(s.mcpServerConfigs()[0].envVars.size(), 2);
    EXPECT_EQ(fileServers().value(QStringLiteral("github")).toObject().value(QStringLiteral("env")).toObject(),
              (QJsonObject{{QStringLiteral("MODE"), QStringLiteral("ro")}}));
}

TEST(IntegrationServerPreferences, BrokenCustomIntegrationsAreSummarisedByName)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    // With nothing broken there is no summary at all, rather than an empty string.
    EXPECT_EQ(s.invalidCustomMCPConfigSummary(), std::nullopt);
    EXPECT_FALSE(s.hasInvalidCustomMCPServerConfigs());

    s.mcpServerConfigs = {stdio(QStringLiteral("filesystem"), QString()), stdio(QStringLiteral("B"), QString()),
                          stdio(QStringLiteral("ok"), QStringLiteral("/bin/ok")),
                          remote(QStringLiteral("A"), MCPServerType::http, QString())};
    // "filesystem" is not counted as custom, so its missing command does not make it into the
    // summary either.
    EXPECT_EQ(s.customMCPServerConfigs().size(), 3);
    EXPECT_TRUE(s.hasInvalidCustomMCPServerConfigs());
    // Names follow the order of the list, hence B before A, and the working "ok" is left out. One
    // broken entry gets the singular wording checked below.
    EXPECT_EQ(s.invalidCustomMCPConfigSummary(),
              QStringLiteral("Broken custom integrations are blocking tool loading: B, A."));

    // A nameless entry that is not the blank placeholder stays, switched off, and is reported.
    s.mcpServerConfigs = {stdio(QStringLiteral("  "), QStringLiteral("/bin/tool"))};
    ASSERT_EQ(s.mcpServerConfigs().size(), 1);
    EXPECT_FALSE(s.mcpServerConfigs()[0].enabled);
    EXPECT_EQ(s.invalidCustomMCPConfigSummary(),
              QStringLiteral("A broken custom integration is blocking tool loading: unnamed integration."));
}
