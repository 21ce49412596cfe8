#include "records/ProModeRecommendedTools.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(ProModeRecommendedTools, NormalizedProvider)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"", "anthropic"},           {" Claude ", "anthropic"},     {"OPENAI", "openai"},     {"google", "google"},
        {"groq", "groq"},            {"claude-opus-4", "anthropic"}, {"gpt-4.1", "openai"},    {"o3-mini", "openai"},
        {"gemini-2.5-pro", "google"}, {"openai/gpt-oss-120b", "groq"}, {"llama-3.3-70b", "groq"}, {"mistral-large", "anthropic"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ProModeRecommendedTools::normalizedProvider(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(ProModeRecommendedTools, NormalizedModelKeepsSuitableModelsAndReplacesTheRest)
{
    struct Case {
        const char* provider;
        const char* model;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"anthropic", "", "claude-sonnet-4-20250514"},
        {"anthropic", " claude-opus-4-1 ", "claude-opus-4-1"},
        {"anthropic", "gpt-5.4-mini", "claude-sonnet-4-20250514"},
        {"anthropic", "o1-preview", "claude-sonnet-4-20250514"},
        {"anthropic", "mixtral-8x7b", "claude-sonnet-4-20250514"},
        {"anthropic", "claude-2.1", "claude-sonnet-4-20250514"},
        {"openai", "o4-mini", "o4-mini"},
        {"openai", "claude-opus-4", "gpt-5.4-mini"},
        {"openai", "openai/gpt-oss-120b", "gpt-5.4-mini"},
        {"google", "gemini-2.5-flash", "gemini-2.5-flash"},
        {"google", "gpt-4o", "gemini-2.0-flash"},
        {"groq", "llama-3.3-70b-versatile", "llama-3.3-70b-versatile"},
        {"groq", "gpt-4o", "openai/gpt-oss-120b"},
        {"Claude", "gemini-2.5-pro", "claude-sonnet-4-20250514"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProModeRecommendedTools::normalizedModel(QString::fromLatin1(c.provider), QString::fromLatin1(c.model)),
                  QString::fromLatin1(c.expected))
            << c.provider << " / " << c.model;
}

TEST(ProModeRecommendedTools, StarterStatusesFollowTheToolReportTheKeyAndTheSetup)
{
    using S = ProModeRecommendedTools::ToolStatus::State;
    using Inputs = ProModeRecommendedTools::StatusInputs;
    const QStringList allTools{QStringLiteral("fetch"), QStringLiteral("search_files"), QStringLiteral("read_text_file"),
                               QStringLiteral("list_directory")};
    const struct {
        Inputs in;
        S web, files, fetch;
        const char* filesSubtitle;
    } cases[] = {
        // No agent report: nothing is loaded, whatever is configured.
        {{.braveKeySet = true, .filesystemConfigured = true}, S::available, S::available, S::available,
         "Configured. Start the assistant to load local file search."},
        {{}, S::available, S::available, S::available, "Starter setup adds local file search for Desktop, Documents, and Downloads."},
        {{.braveKeySet = true, .agentReady = true, .loadedTools = allTools}, S::ready, S::ready, S::ready,
         "Ready to find, inspect, and read files across Desktop, Downloads, and Documents."},
        // Fetch loaded but no key and no managed search: web search stays available.
        {{.filesystemConfigured = true, .agentReady = true, .loadedTools = QStringList{QStringLiteral("web_fetch")}}, S::available,
         S::available, S::ready, "Configured. Tuskel is still loading local file search."},
        {{.agentReady = true, .loadedTools = QStringList{QStringLiteral("search_files")}}, S::available, S::ready, S::available,
         "File search is ready. Read/open file tools are still loading."},
    };
    for (const auto& c : cases) {
        const auto rows = ProModeRecommendedTools::starterStatuses(c.in);
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[0].id, QStringLiteral("web-search"));
        EXPECT_EQ(rows[0].state, c.web);
        EXPECT_EQ(rows[1].state, c.files);
        EXPECT_EQ(rows[1].subtitle, QString::fromUtf8(c.filesSubtitle));
        EXPECT_EQ(rows[2].state, c.fetch);
    }
}

namespace ploxen {
namespace {

TEST(ProModeRecommendedTools, TheStarterMergeRepairsTheFirstFilesystemServerAndKeepsEverythingElse)
{
    MCPServerConfig own;
    own.id = QUuid::createUuid();
    own.name = QStringLiteral("FILESYSTEM");
    own.enabled = false;
    own.command = QString();
    own.args = {QStringLiteral("--read-only"), QStringLiteral(" /home/ada ")};
    own.envVars = {MCPServerEnvVar{QUuid::createUuid(), QStringLiteral("K"), QStringLiteral("v")}};
    MCPServerConfig second = own;
    second.id = QUuid::createUuid();
    second.name = QStringLiteral("filesystem");

    const QList<MCPServerConfig> merged = ProModeRecommendedTools::mergedStarterPack({own, second}, QStringLiteral(" /home/ada\n"));
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].id, own.id);
    EXPECT_EQ(merged[0].name, own.name);
    EXPECT_TRUE(merged[0].enabled);
    EXPECT_EQ(merged[0].command, QStringLiteral("npx"));
    EXPECT_EQ(merged[0].envVars, own.envVars);
    // Existing arguments stay as they are; only the missing folders follow, not the package.
    EXPECT_EQ(merged[0].args, (QStringList{QStringLiteral("--read-only"), QStringLiteral(" /home/ada "), QStringLiteral("/home/ada/Documents"),
                                           QStringLiteral("/home/ada/Downloads"), QStringLiteral("/home/ada/Desktop")}));
    EXPECT_EQ(merged[1], second) << "a later server of the same name was touched";

    const QList<MCPServerConfig> added = ProModeRecommendedTools::mergedStarterPack({}, QStringLiteral("  "));
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0].args, (QStringList{QStringLiteral("-y"), QStringLiteral("@modelcontextprotocol/server-filesystem")}));
    EXPECT_FALSE(added[0].isValidForLiveConfig()) << "a bare command went live";
}

}  // namespace
}  // namespace ploxen
