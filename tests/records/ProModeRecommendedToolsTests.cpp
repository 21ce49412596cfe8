/*
 * Pins down how the recommended tools of the pro mode are derived, through static calls that share
 * no state. Free provider and model names are first reduced to a known provider and a model that
 * suits it. The status tests then turn a set of inputs (keys, setup, loaded tools, agent state,
 * connected providers) into an ordered list of rows, which the tests address by index. The last
 * test merges a starter filesystem server into an existing server list. Expected ids, subtitles
 * and model names are compared literally, so a change of wording or row order has to be made here
 * as well.
 */
#include "records/ProModeRecommendedTools.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(ProModeRecommendedTools, NormalizedProvider)
{
    // Input is matched after trimming and without regard to case, so " Claude " gives anthropic. A
    // model name is accepted in place of a provider: "o3-mini" leads to openai.
    // "openai/gpt-oss-120b" has to give groq although it begins with the name of another provider,
    // so that form must win over a plain match on "openai" or "gpt". Empty and unrecognised names,
    // such as "mistral-large", fall back to anthropic.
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
    // A suitable model comes back trimmed but otherwise unchanged; anything else becomes the
    // default of its provider. Belonging to the right family is not enough: "claude-2.1" and
    // "claude-sonnet-4-20250618" are both replaced under anthropic. "openai/gpt-oss-120b" is the
    // default for groq, yet under openai it is replaced by "gpt-5.4-mini". The last row shows that
    // the provider is normalized too: "Claude" counts as anthropic, so the Gemini model gives way
    // to the Claude default.
    const std::vector<Case> cases = {
        {"anthropic", "", "claude-sonnet-4-20250514"},
        {"anthropic", " claude-opus-4-1 ", "claude-opus-4-1"},
        {"anthropic", "gpt-5.4-mini", "claude-sonnet-4-20250514"},
        {"anthropic", "o1-preview", "claude-sonnet-4-20250514"},
        {"anthropic", "mixtral-8x7b", "claude-sonnet-4-20250514"},
        {"anthropic", "claude-2.1", "claude-sonnet-4-20250514"},
        {"anthropic", "claude-sonnet-4-20250618", "claude-sonnet-4-20250514"},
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

TEST(ProModeRecommendedTools, StatusesFollowTheToolReportTheKeysTheSetupAndTheConnectors)
{
    using S = ProModeRecommendedTools::ToolStatus::State;
    using Inputs = ProModeRecommendedTools::StatusInputs;
    const QStringList allTools{QStringLiteral("fetch"), QStringLiteral("search_files"), QStringLiteral("read_text_file"),
                               QStringLiteral("list_directory")};
    const struct {
        // Members left out of an initializer keep their defaults, so each row names just the
        // inputs that matter to it. A row without loadedTools stands for an agent that has
        // reported nothing.
        Inputs in;
        // Expected states of rows 0, 1 and 2. Fetch follows the tool report alone, while files
        // also needs agentReady: with allTools loaded but agentReady unset, fetch is ready and
        // files stays available. Web needs a source of live results on top of the fetch tool, so a
        // loaded "web_fetch" without a Brave key or managed search leaves it available.
        S web, files, fetch;
        // The web text joins two independent facts: whether the tools are loaded, still loading or
        // waiting for the next request, and whether a search source is set up. Where both a Brave
        // key and managed search exist, the text speaks of the managed one.
        const char* webSubtitle;
        const char* filesSubtitle;
    } cases[] = {
        // No agent report: nothing is loaded, whatever is configured.
        {{.braveKeySet = true, .filesystemConfigured = true}, S::available, S::available, S::available,
         "Brave Search is configured. Ploxen is still loading web tools.", "Configured. Start the assistant to load local file search."},
        {{}, S::available, S::available, S::available, "Web tools are still loading. Add a Brave Search API key for live search results.",
         "Starter setup adds local file search for Desktop, Documents, and Downloads."},
        // Managed search wins over the Brave key.
        {{.braveKeySet = true, .managedSearchAvailable = true, .agentReady = true, .loadedTools = allTools}, S::ready, S::ready, S::ready,
         "The managed cloud includes private live web search.",
         "Ready to find, inspect, and read files across Desktop, Downloads, and Documents."},
        // Fetch loaded but no key and no managed search: web search stays available.
        {{.filesystemConfigured = true, .agentReady = true, .loadedTools = QStringList{QStringLiteral("web_fetch")}}, S::available,
         S::available, S::ready, "Web browsing is ready. Add a Brave Search API key for live search results.",
         "Configured. Ploxen is still loading local file search."},
        // Only a search tool: ready, but the read tools are still missing.
        {{.agentReady = true, .loadedTools = QStringList{QStringLiteral("find_files")}}, S::available, S::ready, S::available,
         "Web tools are still loading. Add a Brave Search API key for live search results.",
         "File search is ready. Read/open file tools are still loading."},
        // A file tool counts as search too, but only once the agent is ready.
        {{.agentReady = true, .loadedTools = QStringList{QStringLiteral("search_files")}}, S::available, S::ready, S::available,
         "Web tools are still loading. Add a Brave Search API key for live search results.",
         "Ready to find, inspect, and read files across Desktop, Downloads, and Documents."},
        {{.loadedTools = allTools}, S::available, S::available, S::ready,
         "Web browsing is ready. Add a Brave Search API key for live search results.",
         "Starter setup adds local file search for Desktop, Documents, and Downloads."},
        // A runtime at rest has no tools loaded, and loads them with the next request, which starts
        // it: nothing is still loading.
        {{.braveKeySet = true, .filesystemConfigured = true, .agentRests = true}, S::available, S::available, S::available,
         "Brave Search is configured. Web tools load with the agent's next request.",
         "Configured. Local file search loads with the agent's next request."},
        {{.managedSearchAvailable = true, .agentRests = true}, S::available, S::available, S::available,
         "Managed search is configured. Web tools load with the agent's next request.",
         "Starter setup adds local file search for Desktop, Documents, and Downloads."},
        {{.agentRests = true}, S::available, S::available, S::available,
         "Web tools load with the agent's next request. Add a Brave Search API key for live search results.",
         "Starter setup adds local file search for Desktop, Documents, and Downloads."},
    };
    for (const auto& c : cases) {
        const auto rows = ProModeRecommendedTools::currentStatuses(c.in);
        // Three tool rows come first, then four connector rows. ASSERT stops the test here,
        // because the indexed reads below would run past the end of a shorter list.
        ASSERT_EQ(rows.size(), 7);
        EXPECT_EQ(rows[0].id, QStringLiteral("web-search"));
        EXPECT_EQ(rows[0].state, c.web);
        EXPECT_EQ(rows[0].subtitle, QString::fromUtf8(c.webSubtitle));
        EXPECT_EQ(rows[1].id, QStringLiteral("filesystem"));
        EXPECT_EQ(rows[1].state, c.files);
        EXPECT_EQ(rows[1].subtitle, QString::fromUtf8(c.filesSubtitle));
        EXPECT_EQ(rows[2].id, QStringLiteral("fetch"));
        EXPECT_EQ(rows[2].state, c.fetch);
    }

    // The connector rows: ready only for a connected provider.
    const auto rows = ProModeRecommendedTools::currentStatuses({.connectedProviders = {AssistantConnectorProvider::notion}});
    QStringList ids;
    // Skips the three tool rows, so ids collects just the connectors in their display order.
    for (const auto& row : rows.mid(3)) {
        ids << row.id;
        EXPECT_EQ(row.kind, ProModeRecommendedTools::ToolStatus::Kind::connector);
    }
    EXPECT_EQ(ids, (QStringList{"google-calendar", "outlook-calendar", "notion", "slack"}));
    // Index 5 is the third connector, notion, the one provider passed as connected. Index 6 is
    // slack, which stands for the unconnected case.
    EXPECT_EQ(rows[5].state, S::ready);
    EXPECT_EQ(rows[5].subtitle, QStringLiteral("Connected and ready to create notes and pages."));
    EXPECT_EQ(rows[6].state, S::available);
    EXPECT_EQ(rows[6].subtitle, QStringLiteral("Ready to connect in one browser step."));
}

TEST(ProModeRecommendedTools, LoadedToolChecksReadLowerCaseNamesAndFileSearchNeedsAReadyAgent)
{
    // An absent report differs in type from an empty list, and all three checks must answer false
    // for it, even when the agent is said to be ready.
    const std::optional<QStringList> none;
    EXPECT_FALSE(ProModeRecommendedTools::isFetchToolLoaded(none));
    EXPECT_FALSE(ProModeRecommendedTools::isFilesystemToolLoaded(none));
    EXPECT_FALSE(ProModeRecommendedTools::isLocalFileSearchToolLoaded(none, true));
    const std::optional<QStringList> files = QStringList{QStringLiteral("filesystem_read_file")};
    EXPECT_TRUE(ProModeRecommendedTools::isLocalFileSearchToolLoaded(files, true));
    // The same list as above, so the ready flag alone turns the answer to false.
    EXPECT_FALSE(ProModeRecommendedTools::isLocalFileSearchToolLoaded(files, false));
    // The tool is recognised by a part of its name, since "find_files" stands here behind a longer
    // prefix. "web_search" below shows that the word "search" by itself does not make a file tool.
    EXPECT_TRUE(ProModeRecommendedTools::isLocalFileSearchToolLoaded(QStringList{QStringLiteral("open_dozuve_find_files")}, true));
    EXPECT_FALSE(ProModeRecommendedTools::isLocalFileSearchToolLoaded(QStringList{QStringLiteral("web_search")}, true));
    // Names as the runtime reports them, in any case.
    EXPECT_TRUE(ProModeRecommendedTools::isFetchToolLoaded(QStringList{QStringLiteral("Fetch_URL")}));
    // The name from above again, with capitals and with hyphens for underscores; it must still
    // count as the same tool.
    EXPECT_TRUE(ProModeRecommendedTools::isLocalFileSearchToolLoaded(QStringList{QStringLiteral("Open-Dozuve-Find-Files")}, true));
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
    // The spaces around the folder are deliberate. The merge has to see that this argument already
    // covers /home/ada and must not add that folder a second time, yet it must hand the argument
    // back with its spaces.
    own.args = {QStringLiteral("--read-only"), QStringLiteral(" /home/ada ")};
    own.envVars = {MCPServerEnvVar{QUuid::createUuid(), QStringLiteral("K"), QStringLiteral("v")}};
    // The copy is just as disabled and incomplete as the first server, so it would visibly change
    // if the merge repaired more than the first match.
    MCPServerConfig second = own;
    second.id = QUuid::createUuid();
    second.name = QStringLiteral("filesystem");

    // The home path carries a leading space and a line break; the folders expected below are built
    // from the trimmed path.
    const QList<MCPServerConfig> merged = ProModeRecommendedTools::mergedStarterPack({own, second}, QStringLiteral(" /home/ada\n"));
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].id, own.id);
    EXPECT_EQ(merged[0].name, own.name);
    EXPECT_TRUE(merged[0].enabled);
    EXPECT_TRUE(merged[0].command.isEmpty()) << "the repair gave the server a program to fetch";
    EXPECT_EQ(merged[0].envVars, own.envVars);
    // Existing arguments stay as they are; only the missing folders follow, not the package.
    EXPECT_EQ(merged[0].args, (QStringList{QStringLiteral("--read-only"), QStringLiteral(" /home/ada "), QStringLiteral("/home/ada/Documents"),
                                           QStringLiteral("/home/ada/Downloads"), QStringLiteral("/home/ada/Desktop")}));
    EXPECT_EQ(merged[1], second) << "a later server of the same name was touched";

    // The new starter fetches nothing: no launcher, no package, only the folders it covers.
    const QList<MCPServerConfig> added = ProModeRecommendedTools::mergedStarterPack({}, QStringLiteral("/home/ada"));
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0].name, QStringLiteral("Filesystem"));
    EXPECT_TRUE(added[0].enabled);
    EXPECT_TRUE(added[0].command.isEmpty());
    EXPECT_EQ(added[0].args, (QStringList{QStringLiteral("/home/ada"), QStringLiteral("/home/ada/Documents"),
                                          QStringLiteral("/home/ada/Downloads"), QStringLiteral("/home/ada/Desktop")}));
    EXPECT_FALSE(added[0].isValidForLiveConfig()) << "the starter went live as a server of its own";
    // A blank home directory still yields a starter entry, but one without folders, rather than
    // paths such as "/Documents" at the root.
    EXPECT_TRUE(ProModeRecommendedTools::mergedStarterPack({}, QStringLiteral("  ")).first().args.isEmpty());
}

}  // namespace
}  // namespace ploxen
