#include "agent/AgentOutcomeChecks.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ploxen;
using namespace ploxen::AgentOutcomeChecks;

namespace {

AgentStep outcomeCall(const char* tool)
{
    AgentStep step = AgentStep::make(AgentStepKind::toolCall);
    step.toolName = QString::fromUtf8(tool);
    return step;
}

AgentStep outcomeResult(const char* tool, const QString& content, std::optional<bool> isError = std::nullopt)
{
    AgentStep step = AgentStep::make(AgentStepKind::toolResult);
    if (tool)
        step.toolName = QString::fromUtf8(tool);
    step.toolResultContent = content;
    step.toolResultIsError = isError;
    return step;
}

QList<AgentStep> outcomeRun(const char* tool, const char* json, std::optional<bool> isError = std::nullopt)
{
    return {outcomeCall(tool), outcomeResult(tool, QString::fromUtf8(json), isError)};
}

TEST(AgentOutcomeChecks, FamilyChecksReadTheToolsJson)
{
    using Check = bool (*)(const QList<AgentStep>&);
    struct FamilyCase {
        const char* name;
        Check check;
        QList<AgentStep> steps;
        bool usable;
    };
    const QList<FamilyCase> cases{
        {"a shell result without any shell call", hasUsableRunCommandOutcome,
         {outcomeResult("run_command", R"({"success":true})")}, false},
        {"a shell result that failed", hasUsableRunCommandOutcome, outcomeRun("run_command", R"({"success":true})", true), false},
        {"an array is skipped, a later result counts", hasUsableRunCommandOutcome,
         {outcomeCall("shell"), outcomeResult("shell", "[1]"), outcomeResult("shell", R"({"success":" YES "})")}, true},
        {"a success flag of another word", hasUsableRunCommandOutcome, outcomeRun("shell", R"({"success":"maybe"})"), false},
        {"an opened address needs the address", hasUsableOpenURLOutcome, outcomeRun("open_url", R"({"success":true,"url":"  "})"), false},
        {"an address opened", hasUsableOpenURLOutcome, outcomeRun("open_url", R"({"success":true,"url":"https://a.b"})"), true},
        {"an open-url intent check that passed", hasUsableOpenURLOutcome,
         outcomeRun("open-url", R"({"intentCheck":{"requestedTool":"open_url","passed":true}})"), true},
        {"a desktop title", hasUsableDesktopContextOutcome, outcomeRun("get_active_application", R"({"success":true,"title":"Mail"})"),
         true},
        {"a desktop success with nothing read", hasUsableDesktopContextOutcome,
         outcomeRun("get_active_application", R"({"success":true})"), false},
        {"a desktop intent check in capitals", hasUsableDesktopContextOutcome,
         outcomeRun("get_visible_screen_text", R"({"intentCheck":{"requestedTool":"GET_VISIBLE_SCREEN_TEXT","passed":"1"}})"), true},
        {"only the underscore form passes the app intent", hasUsableLocalAppOutcome,
         outcomeRun("open_app", R"({"intentCheck":{"requestedTool":"open-application","passed":true}})"), false},
        {"an app opened by name", hasUsableLocalAppOutcome, outcomeRun("open_app", R"({"success":1,"appName":"Files"})"), true},
        {"an empty selection", hasUsableSelectedTextOutcome, outcomeRun("get_selected_text", R"({"success":true,"selectedText":""})"),
         false},
        {"the clipboard read", hasUsableClipboardOutcome,
         outcomeRun("get_clipboard_text", R"({"success":true,"clipboardText":"x"})"), true},
        {"an empty Shortcuts list", hasUsableMacOSAutomationOutcome, outcomeRun("list_shortcuts", R"({"success":true,"shortcuts":[]})"),
         true},
        {"a Shortcuts count of null", hasUsableMacOSAutomationOutcome, outcomeRun("list_shortcuts", R"({"success":true,"count":null})"),
         true},
        {"a failed Shortcuts list", hasUsableMacOSAutomationOutcome,
         outcomeRun("list_shortcuts", R"({"success":false,"shortcuts":["a"]})"), false},
        {"a Shortcut waiting for the user", hasUsableMacOSAutomationOutcome,
         outcomeRun("run_shortcut", R"({"success":false,"confirmationRequired":true,"actionId":"run_shortcut:1"})"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.check(c.steps), c.usable);
    }
}

TEST(AgentOutcomeChecks, FetchNeedsASuccessfulToolResult)
{
    const QString linked = QStringLiteral("See [the page](https://example.com).");
    EXPECT_FALSE(hasUsableFetchOutcome({outcomeCall("web_search")}, linked)) << "links in the closing text alone";
    EXPECT_TRUE(hasUsableFetchOutcome({outcomeResult("anything", QStringLiteral("[a](b)"))}, QString()));
    EXPECT_FALSE(hasUsableFetchOutcome({outcomeResult("web_search", QStringLiteral("{}"))},
                                       linked + QStringLiteral(" The tool results are shown below.")));
    EXPECT_TRUE(hasUsableFetchOutcome({outcomeResult("web_search", QStringLiteral("{}"))}, linked));
    EXPECT_FALSE(containsLikelyWebEvidence(QStringLiteral("a [bracket but no link")));
}

TEST(AgentOutcomeChecks, ToolNamesSortIntoFamilies)
{
    EXPECT_TRUE(isFilesystemToolCall(QStringLiteral("get_profile")));
    EXPECT_FALSE(isFetchToolCall(QStringLiteral("get_profile"))) << "a file tool is never a fetch tool";
    EXPECT_TRUE(isFetchToolCall(QStringLiteral("open_url")));
    EXPECT_FALSE(isFetchToolCall(QStringLiteral("search_files")));
    for (auto test : {isFilesystemToolCall, isFetchToolCall, isLocalApplicationToolCall, isDesktopContextToolCall,
                      isSelectedTextToolCall, isClipboardToolCall, isLocalFileSearchToolCall})
        EXPECT_FALSE(test(std::nullopt));
}

TEST(AgentOutcomeChecks, RequiredToolsWereCalled)
{
    using R = AgentToolingRequirements;
    struct UsedCase {
        const char* name;
        QList<AgentStep> steps;
        R requirements;
        bool used;
    };
    R files;
    files.requiresFilesystemTools = true;
    R filesAndMcp = files;
    filesAndMcp.requiresFilesystemMCP = true;
    R filesAndSearch = files;
    filesAndSearch.requiresLocalFileSearch = true;
    R mcpOnly;
    mcpOnly.requiresFilesystemMCP = true;
    R fetch;
    fetch.requiresFetchTools = true;
    R shortcutsAndClipboard;
    shortcutsAndClipboard.requiresMacOSAutomationTools = true;
    shortcutsAndClipboard.requiresClipboardTools = true;
    const QList<UsedCase> cases{
        {"no call at all", {outcomeResult("read_file", "{}")}, R{}, false},
        {"a call and nothing required", {outcomeCall("x")}, R{}, true},
        {"only the integration flag", {outcomeCall("x")}, mcpOnly, true},
        {"a find-files call is a file call", {outcomeCall("open_dozuve_find_files")}, files, true},
        {"local file tools are no integration call", {outcomeCall("local_file_search"), outcomeCall("local_file_move")}, filesAndMcp,
         false},
        {"one integration call more", {outcomeCall("local_file_search"), outcomeCall("open-dozuve-list-directory")}, filesAndMcp, true},
        {"a read is no search", {outcomeCall("read_file")}, filesAndSearch, false},
        {"open_url is a fetch call", {outcomeCall("open_url")}, fetch, true},
        {"search_files is no fetch call", {outcomeCall("search_files")}, fetch, false},
        {"both families called", {outcomeCall("run_shortcut"), outcomeCall("get_clipboard_text")}, shortcutsAndClipboard, true},
        {"the clipboard not called", {outcomeCall("run_shortcut")}, shortcutsAndClipboard, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(requiredToolsWereUsed(c.steps, c.requirements), c.used);
    }
}

TEST(AgentOutcomeChecks, FileSearchAnswersFromEitherTool)
{
    const LocalFileSearchResponse found{LocalFileSearchStatus::success, QStringLiteral("Found it."), QStringLiteral("q"), {}, {},
                                        false, std::nullopt};
    const QString appSearch = QString::fromUtf8(QJsonDocument(found.toJson()).toJson());
    const QList<AgentStep> steps{outcomeResult("open_dozuve_find_files", QStringLiteral(R"({"path":"/tmp/a","matches":[]})")),
                                 outcomeResult("local_file_search_find_files", appSearch)};
    const auto best = localFileSearchResponse(steps);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->status, LocalFileSearchStatus::success) << "the later success beats the earlier no-match";
    EXPECT_EQ(best->message, QStringLiteral("Found it."));

    struct RuntimeAnswerCase {
        const char* name;
        const char* json;
        LocalFileSearchStatus status;
        QString message;
        QStringList roots;
        QStringList paths;
    };
    const QList<RuntimeAnswerCase> cases{
        {"a searched folder, nothing found", R"({"path":"/tmp/docs","matches":[]})", LocalFileSearchStatus::noMatches,
         "I searched /tmp/docs. No matching file found.", {"/tmp/docs"}, {}},
        {"no root", R"({"matches":[]})", LocalFileSearchStatus::noMatches, "No matching file found.", {}, {}},
        {"a failure without its own text", R"({"success":"no"})", LocalFileSearchStatus::unavailable,
         "Local file search is unavailable.", {}, {}},
        {"an unknown success word counts as success", R"({"success":"perhaps","matches":[{"url":"/tmp/a.md"},{"path":""}]})",
         LocalFileSearchStatus::success, "I found 1 matching item.", {}, {"/tmp/a.md"}},
        {"folder and pdf: only folders, never the root",
         R"({"root":"/tmp/x","query":"PDF Ordner","entries":[{"path":"/tmp/x/","kind":"Directory"},{"path":"/tmp/x/a.pdf"},)"
         R"({"path":"/tmp/x/b","isDirectory":false,"kind":"DIRECTORY"},{"path":"/tmp/x/c","isDirectory":false,"kind":"folder"}]})",
         LocalFileSearchStatus::success, "I found 1 matching item.", {"/tmp/x"}, {"/tmp/x/b"}},
        {"an .md query keeps Markdown files",
         R"({"query":"find notes.md or .md","matches":[{"path":"/tmp/a.md"},{"path":"/tmp/b.txt"},{"path":"/tmp/c.markdown"}]})",
         LocalFileSearchStatus::success, "I found 2 matching items.", {}, {"/tmp/a.md", "/tmp/c.markdown"}},
        {"docs names no extension", R"({"query":"my docs","matches":[{"path":"/tmp/a.md"},{"path":"/tmp/b.txt"}]})",
         LocalFileSearchStatus::success, "I found 2 matching items.", {}, {"/tmp/a.md", "/tmp/b.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto response = openDozuveFileSearchResponse(QString::fromUtf8(c.json));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(response->message, c.message);
        EXPECT_EQ(response->searchedRoots, c.roots);
        QStringList paths;
        for (const auto& item : response->items)
            paths << item.path;
        EXPECT_EQ(paths, c.paths);
    }
    EXPECT_FALSE(openDozuveFileSearchResponse(QStringLiteral("[]")));
    EXPECT_EQ(openDozuveRequestedExtensions(QStringLiteral("the docs folder")), QSet<QString>());
}

TEST(AgentOutcomeChecks, FilesystemOutcomeRestsOnTheTools)
{
    const QString home = QDir::homePath();
    EXPECT_EQ(extractPathsFromToolOutput(QStringLiteral(R"(Saved to ~/notes/a.md. Also "/tmp/b c" and `\/tmp\/d`)")),
              (QStringList{home + QStringLiteral("/notes/a.md"), QStringLiteral("/tmp/b"), QStringLiteral("/tmp/d")}));

    const QList<AgentStep> resultOnly{outcomeResult("local_file_search", QStringLiteral(R"({"path":"/tmp/a"})"))};
    EXPECT_FALSE(hasUsableFilesystemOutcome(resultOnly, QString(), true, false)) << "the search was never called";
    EXPECT_TRUE(hasUsableFilesystemOutcome(resultOnly, QString(), false, false));
    EXPECT_TRUE(hasUsableFilesystemOutcome(outcomeRun("read_file", R"({"intentCheck":{"no_match":true}})"), QString(), false, true))
        << "an honest no-match";
    EXPECT_FALSE(hasUsableFilesystemOutcome(outcomeRun("read_file", R"({"ok":true})"), QStringLiteral("It is in /tmp/report.pdf"),
                                            false, false))
        << "a path only the closing text names";
    EXPECT_TRUE(isLowSignalFilesystemAnswer(QStringLiteral("Options:")));
    EXPECT_FALSE(isLowSignalFilesystemAnswer(QString()));
    EXPECT_TRUE(isLowSignalAgentAnswer(QStringLiteral("I COMPLETED THE TASK FOR you")));
}

// A file the agent read answers a question about what it says, as a search or a listing would:
// the run that read it is kept, whatever the request made of a search. A read that failed, or
// gave no text of the file, shows nothing.
TEST(AgentOutcomeChecks, AFileTheAgentReadIsAFilesystemOutcome)
{
    const AgentAvailabilitySnapshot snapshot;
    AgentToolingRequirements contentQuestion;
    contentQuestion.requiresFilesystemTools = true;
    contentQuestion.requiresLocalFileSearch = true;
    const char* const read = R"({"path":"/home/u/Downloads/notes-harbour.txt","size":42,"content":"The crane arrives on Tuesday."})";
    struct ReadCase {
        const char* name;
        QList<AgentStep> steps;
        bool usable;
    };
    const QList<ReadCase> cases{
        {"a read of the named file", outcomeRun("read_file", read), true},
        {"a read after a search that found no name", {outcomeCall("find_files"),
                                                      outcomeResult("find_files", QStringLiteral(R"({"path":"/home/u","query":"crane","matches":[]})")),
                                                      outcomeCall("read_file"), outcomeResult("read_file", QString::fromUtf8(read))},
         true},
        {"an empty file read", outcomeRun("read_file", R"({"path":"/home/u/Downloads/empty.txt","size":0,"content":""})"), true},
        {"a read that failed", outcomeRun("read_file", R"({"error":"That path does not exist."})", true), false},
        {"a read without the file's text", outcomeRun("read_file", R"({"path":"/home/u/Downloads/notes-harbour.txt"})"), false},
        {"a read without a path", outcomeRun("read_file", R"({"content":"The crane arrives on Tuesday."})"), false},
        {"another tool's text", outcomeRun("web_search", R"({"path":"/home/u/a.txt","content":"x"})"), false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasUsableFilesystemOutcome(c.steps, QStringLiteral("It says the crane arrives on Tuesday."), true, false), c.usable);
        EXPECT_EQ(hasUsableRequiredOutcome(c.steps, QStringLiteral("It says the crane arrives on Tuesday."), contentQuestion, false), c.usable);
        const auto failure = requiredToolValidationFailure(c.steps, QStringLiteral("It says the crane arrives on Tuesday."),
                                                           contentQuestion, false, snapshot);
        EXPECT_EQ(!failure.has_value(), c.usable) << (failure ? failure->userMessage.toStdString() : std::string());
    }
}

// The files the user picked in the file manager, as the application's selection route gave them,
// answer a request about them whatever the request made of a search: the run that read them is
// kept. A selection route that found nothing, failed or gave no file shows nothing. The page in
// front in the browser is the desktop context's outcome, on the road a question about it takes.
TEST(AgentOutcomeChecks, TheFilesPickedInTheFileManagerAreAFilesystemOutcome)
{
    const AgentAvailabilitySnapshot snapshot;
    const char* const picked = R"({"success":true,"count":2,"truncated":false,"readOnly":true,"source":"file-manager-clipboard-selection",)"
                               R"("items":[{"path":"/home/u/Documents/harbour-lease.pdf","name":"harbour-lease.pdf","kind":"PDF document",)"
                               R"("isDirectory":false,"exists":true},{"path":"/home/u/Documents/tide tables.txt","name":"tide tables.txt",)"
                               R"("kind":"plain text document","isDirectory":false,"exists":true}]})";
    struct Requirements {
        const char* name;
        AgentToolingRequirements r;
    };
    AgentToolingRequirements look;
    look.requiresFilesystemTools = true;
    AgentToolingRequirements search = look;
    search.requiresLocalFileSearch = true;
    struct SelectionCase {
        const char* name;
        QList<AgentStep> steps;
        bool usable;
    };
    const QList<SelectionCase> cases{
        {"the picked files", outcomeRun("get_finder_selection", picked), true},
        {"the picked files, then one of them read",
         outcomeRun("get_finder_selection", picked) + outcomeRun("read_file", R"({"path":"/home/u/Documents/tide tables.txt","content":"High water at noon."})"),
         true},
        {"nothing picked", outcomeRun("get_finder_selection", R"({"success":false,"error":"No files or folders are selected in the file manager."})"),
         false},
        {"a selection route that failed", outcomeRun("get_finder_selection", picked, true), false},
        {"no file in the items", outcomeRun("get_finder_selection", R"({"success":true,"items":[{"name":"x"}],"count":1})"), false},
        {"an empty list", outcomeRun("get_finder_selection", R"({"success":true,"items":[],"count":0})"), false},
    };
    for (const Requirements& requirements : {Requirements{"a look", look}, Requirements{"a search", search}}) {
        for (const SelectionCase& c : cases) {
            SCOPED_TRACE(std::string(requirements.name) + ": " + c.name);
            const QString text = QStringLiteral("You copied harbour-lease.pdf and tide tables.txt.");
            EXPECT_EQ(hasUsableFilesystemOutcome(c.steps, text, requirements.r.requiresLocalFileSearch, false), c.usable);
            EXPECT_EQ(hasUsableRequiredOutcome(c.steps, text, requirements.r, false), c.usable);
            if (c.usable)
                EXPECT_FALSE(requiredToolValidationFailure(c.steps, text, requirements.r, false, snapshot));
        }
    }
    // Read, even when it found nothing picked: the files were reached, and the agent's words say so.
    EXPECT_TRUE(isFileManagerSelectionToolCall(QStringLiteral("get_finder_selection")));
    EXPECT_FALSE(isFileManagerSelectionToolCall(QStringLiteral("get_selected_text")));
    EXPECT_FALSE(requiredToolValidationFailure(
        outcomeRun("get_finder_selection", R"({"success":false,"error":"No files or folders are selected in the file manager."})"),
        QStringLiteral("You have not copied any files in the file manager in the last two minutes."), look, false, snapshot));

    AgentToolingRequirements page;
    page.requiresDesktopContextTools = true;
    page.requiresFetchTools = true;
    const QList<AgentStep> front = outcomeRun(
        "get_active_browser_page",
        R"({"success":true,"url":"http://127.0.0.1:8080/tides.html","title":"Harbour Tides Today","appName":"Firefox","bundleIdentifier":"firefox-esr"})");
    EXPECT_TRUE(hasUsableDesktopContextOutcome(front));
    for (const AgentToolingRequirements& r : {page, [] {
             AgentToolingRequirements desktop;
             desktop.requiresDesktopContextTools = true;
             return desktop;
         }()}) {
        EXPECT_TRUE(hasUsableRequiredOutcome(front, QStringLiteral("Harbour Tides Today is open."), r, false));
        EXPECT_FALSE(requiredToolValidationFailure(front, QStringLiteral("Harbour Tides Today is open."), r, false, snapshot));
    }
    EXPECT_FALSE(hasUsableDesktopContextOutcome(
        outcomeRun("get_active_browser_page", R"({"success":false,"error":"No external active browser is available."})")));
}

TEST(AgentOutcomeChecks, ToolFailuresBecomeReadableFailures)
{
    const AgentAvailabilitySnapshot snapshot;
    AgentToolingRequirements none;
    AgentToolingRequirements fetch;
    fetch.requiresFetchTools = true;
    struct FailureCase {
        const char* name;
        QList<AgentStep> steps;
        AgentToolingRequirements requirements;
        std::optional<QString> message;
        std::optional<QString> recovery;
    };
    const QList<FailureCase> cases{
        {"no failed step", outcomeRun("read_file", "{}"), none, std::nullopt, std::nullopt},
        {"a blank detail is still the recovery", outcomeRun("x", R"({"error":"   "})", true), none,
         "A tool step failed before the assistant could finish.", "   "},
        {"a web tool's own error", outcomeRun("fetch", R"({"error":" timeout "})", true), fetch, "timeout", std::nullopt},
        {"a web tool without detail", outcomeRun("fetch", "   ", true), fetch, "Live web search is not ready yet.",
         "Restart the agent from Assistant settings, then try again."},
        {"an unavailable search", {outcomeResult("local_file_search", R"x({"status":"unavailable","message":" Helper missing. ","query":"q","searchedRoots":[],"items":[],"supportsContentSearch":false})x")},
         none, "Helper missing.", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = toolResultFailure(c.steps, c.requirements, snapshot);
        ASSERT_EQ(failure.has_value(), c.message.has_value());
        if (!failure)
            continue;
        EXPECT_EQ(failure->status, AssistantActionResultStatus::failed);
        EXPECT_EQ(failure->userMessage, *c.message);
        EXPECT_EQ(failure->recoverySuggestion, c.recovery);
    }
}

TEST(AgentOutcomeChecks, ReadableFallbackSaysOnlyWhatTheToolsShow)
{
    using Mode = AssistantFileOperationMode;
    const auto op = [](Mode mode) { return std::optional<AssistantFileOperationContext>(AssistantFileOperationContext{mode, std::nullopt, std::nullopt, std::nullopt, false}); };
    const QList<AgentStep> twoPaths{outcomeResult("x", QStringLiteral("/tmp/a /tmp/b /tmp/a"))};
    const QList<AgentStep> noPaths{outcomeResult("x", QStringLiteral("{}"))};
    struct FallbackCase {
        const char* name;
        QString request;
        QList<AgentStep> steps;
        std::optional<AssistantFileOperationContext> fileOperation;
        std::optional<QString> answer;
    };
    const QList<FallbackCase> cases{
        {"no successful result", "news", {outcomeResult("x", "/tmp/a", true)}, std::nullopt, std::nullopt},
        {"an unavailable search says nothing", "latest news",
         {outcomeResult("open_dozuve_find_files", R"({"success":false})")}, std::nullopt, std::nullopt},
        {"distinct paths are counted", "x", twoPaths, std::nullopt, "I found 2 matching items."},
        {"a live lookup is quoted as typed", "SEARCH Flights", noPaths, std::nullopt,
         QStringLiteral("I checked live sources for “SEARCH Flights”. I’m showing the result details below.")},
        {"nothing to say", "hello", noPaths, std::nullopt, std::nullopt},
        {"an inspection without paths", "x", noPaths, op(Mode::inspect), std::nullopt},
        {"a plan with paths", "x", twoPaths, op(Mode::plan), "I inspected the folder and prepared an organization plan below."},
        {"a carried-out organisation needs the files", "x", noPaths, op(Mode::execute), std::nullopt},
        {"a carried-out organisation with its files", "x", twoPaths, op(Mode::execute),
         "I carried out the approved file organization. The receipt is shown below."},
        {"a Shortcut ready to run", "x", {outcomeResult("run_shortcut", R"({"confirmationRequired":true,"success":true})")},
         std::nullopt, QStringLiteral("Shortcut \"the shortcut\" is ready to run. I did not change anything. Confirm before I run it.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fallbackReadableAnswer(c.request, c.steps, c.fileOperation), c.answer);
    }

    QStringList hundred;
    for (int index = 0; index < 100; ++index)
        hundred << QStringLiteral("s%1").arg(index);
    const QString listed = QString::fromUtf8(QJsonDocument(QJsonObject{{"success", true}, {"shortcuts", QJsonArray::fromStringList(hundred)}}).toJson());
    const auto answer = macOSAutomationReadableAnswer(
        {outcomeResult("list_shortcuts", QStringLiteral(R"({"success":false,"shortcuts":["x"]})")), outcomeResult("list-shortcuts", listed)});
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->startsWith(QStringLiteral("Available Shortcuts:\n\n- s0\n- s1\n")));
    EXPECT_TRUE(answer->endsWith(QStringLiteral("\n- s79")));
}

TEST(AgentOutcomeChecks, ValidationNamesTheFamilyThatFailed)
{
    const AgentAvailabilitySnapshot snapshot;
    AgentToolingRequirements clipboard;
    clipboard.requiresClipboardTools = true;
    AgentToolingRequirements fetch;
    fetch.requiresFetchTools = true;
    AgentToolingRequirements app;
    app.requiresLocalAppTools = true;
    AgentToolingRequirements files;
    files.requiresFilesystemTools = true;
    struct ValidationCase {
        const char* name;
        QList<AgentStep> steps;
        AgentToolingRequirements requirements;
        bool openProof;
        std::optional<QString> failure;
    };
    const QList<ValidationCase> cases{
        {"no steps, clipboard needed", {}, clipboard, false, "The agent could not read the clipboard this time."},
        {"no steps, nothing needed", {}, AgentToolingRequirements{}, false, std::nullopt},
        {"web used without sources", outcomeRun("web_search", "{}"), fetch, false,
         "Ploxen web search did not return source-backed results."},
        {"an app tool called, outcome unproven", outcomeRun("open_app", "{}"), app, false, std::nullopt},
        // An open to prove: what the finds did, or that none ran.
        {"an open not proven after a find that listed files",
         outcomeRun("local_file_search", R"({"success":true,"results":[{"path":"/home/u/Documents/boat-trip.txt"}]})"), files, true,
         "The agent found files that may match but could not confirm that one was opened."},
        {"an open not proven after a find that listed none", outcomeRun("local_file_search", R"({"success":true,"results":[]})"), files, true,
         "The agent looked for the file but found none that matched, so nothing was opened."},
        {"an open to prove and no find ran", outcomeRun("web_search", "{}"), files, true,
         "The agent did not look at your files this time, so nothing was moved or changed."},
        {"file tools never called", outcomeRun("web_search", "{}"), files, false,
         "The agent did not look at your files this time, so nothing was moved or changed."},
        {"the runtime blocked it", outcomeRun("read_file", R"({"intentCheck":{"passed":false,"reason":"off plan"}})"), files, false,
         "The runtime blocked this action."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = requiredToolValidationFailure(c.steps, QStringLiteral("Done."), c.requirements, c.openProof, snapshot);
        EXPECT_EQ(failure ? std::optional<QString>(failure->userMessage) : std::nullopt, c.failure);
    }
}

// A file request the agent answered without looking at the files is told so, never that the
// files could not be reached: the model's own words are quoted when it answered in words, and a
// turn that was no readable answer (the runtime passes none on) is said to be no look at all.
TEST(AgentOutcomeChecks, AFileRequestAnsweredWithoutLookingSaysSoAndQuotesTheWords)
{
    const AgentAvailabilitySnapshot snapshot;
    AgentToolingRequirements files;
    files.requiresFilesystemTools = true;
    const QString answered = QStringLiteral("The agent answered without looking at your files, so nothing was moved or changed. It said: ");
    const QString notLooked = QStringLiteral("The agent did not look at your files this time, so nothing was moved or changed.");
    const QString rambling = QString(700, QLatin1Char('a'));
    const AgentStep finalAnswer = AgentStep::make(AgentStepKind::finalAnswer);
    struct NotLookedCase {
        const char* name;
        QList<AgentStep> steps;
        QString finalText;
        QString failure;
    };
    const QList<NotLookedCase> cases{
        {"words, and nothing else", {finalAnswer}, QStringLiteral("  Your Documents hold\nthe budget. "),
         answered + QStringLiteral("Your Documents hold the budget.")},
        {"words, and no step at all", {}, QStringLiteral("Sure, I can help."), answered + QStringLiteral("Sure, I can help.")},
        {"a long answer is cut", {finalAnswer}, rambling, answered + rambling.left(600) + QStringLiteral("…")},
        {"no answer", {finalAnswer}, QString(), notLooked},
        {"JSON passed on as text", {finalAnswer}, QStringLiteral(R"({"intent":"none"})"), notLooked},
        {"another tool, then words", outcomeRun("web_search", "{}"), QStringLiteral("Maybe on Tuesday."), notLooked},
    };
    for (const NotLookedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = requiredToolValidationFailure(c.steps, c.finalText, files, false, snapshot);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->userMessage, c.failure);
        EXPECT_EQ(failure->status, AssistantActionResultStatus::failed);
    }
}

// A change the runtime would not propose (a new folder or a move asked of a request it may only
// read, a move onto a file that is there) is told as that change and why, never as a look that was
// not made; a change proposed after it is the outcome instead.
TEST(AgentOutcomeChecks, ARefusedChangeSaysWhatWasRefused)
{
    const AgentAvailabilitySnapshot snapshot;
    // A request read as a look, and one read as the change it is.
    AgentToolingRequirements look;
    look.requiresFilesystemTools = true;
    look.requiresLocalFileSearch = true;
    AgentToolingRequirements change;
    change.requiresFilesystemTools = true;
    const AgentStep listing = outcomeResult("list_directory", QStringLiteral(R"({"path":"/home/a/Documents","entries":[]})"));
    const QString readOnly = QStringLiteral(": it was only allowed to read your files for this request, so nothing was moved or changed.");
    struct RefusedCase {
        const char* name;
        QList<AgentStep> steps;
        AgentToolingRequirements requirements;
        std::optional<QString> failure;
    };
    const QList<RefusedCase> cases{
        {"a new folder, read only", outcomeRun("create_folder", R"({"error":"This request may only read."})", true), look,
         QStringLiteral("The agent could not make the folder") + readOnly},
        {"a move, read only, after a look",
         QList<AgentStep>{outcomeCall("list_directory"), listing} + outcomeRun("move_file", R"({"error":"This request may only read."})", true),
         look, QStringLiteral("The agent could not move the file") + readOnly},
        {"a move onto a file that is there", outcomeRun("move_file", R"({"error":"Something already exists at the destination."})", true),
         change, "The agent could not move the file: Something already exists at the destination. Nothing was moved or changed."},
        {"an undo refused", outcomeRun("undo_file_operation", R"({"error":"There is no file change to undo."})", true), change,
         "The agent could not undo the last change: There is no file change to undo. Nothing was moved or changed."},
        {"refused, then proposed",
         outcomeRun("create_folder", R"({"error":"That is not a name a folder can have."})", true)
             + outcomeRun("create_folder", R"({"status":"confirmation_required","requiresConfirmation":true,"confirmationId":"create_folder:1","path":"/home/a/Documents/Receipts"})"),
         change, std::nullopt},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = requiredToolValidationFailure(c.steps, QStringLiteral("I can't do that."), c.requirements, false, snapshot);
        EXPECT_EQ(failure ? std::optional<QString>(failure->userMessage) : std::nullopt, c.failure);
    }
}

// A document the run could not read for what it is (no text file, a PDF without text) is told as
// the runtime said it, whatever the model answered: never as a look the agent did not make. A
// read that failed otherwise, or a file read after it, is judged as before.
TEST(AgentOutcomeChecks, ADocumentWithoutTextIsToldAsWhatItIs)
{
    const AgentAvailabilitySnapshot snapshot;
    AgentToolingRequirements contentQuestion;
    contentQuestion.requiresFilesystemTools = true;
    contentQuestion.requiresLocalFileSearch = true;
    const char* const spreadsheet = R"({"error":"budget.ods is not a text file or a PDF, so Ploxen cannot read it.","unreadable":true})";
    const char* const scan = R"({"error":"scan.pdf has no text Ploxen can read: it may be a scan, locked, or not a PDF after all.","unreadable":true})";
    const char* const read = R"({"path":"/home/u/Documents/notes.txt","size":8,"content":"The fees"})";
    struct UnreadableCase {
        const char* name;
        QList<AgentStep> steps;
        std::optional<QString> told;  // none: no such failure
    };
    const QList<UnreadableCase> cases{
        {"a kind that is no text", outcomeRun("read_file", spreadsheet, true),
         QStringLiteral("budget.ods is not a text file or a PDF, so Ploxen cannot read it.")},
        {"two such documents, one twice", outcomeRun("read_file", spreadsheet, true) + outcomeRun("read_file", scan, true)
                                              + outcomeRun("read_file", spreadsheet, true),
         QStringLiteral("budget.ods is not a text file or a PDF, so Ploxen cannot read it. scan.pdf has no text Ploxen can read: it may "
                        "be a scan, locked, or not a PDF after all.")},
        {"a text read after it", outcomeRun("read_file", spreadsheet, true) + outcomeRun("read_file", read), std::nullopt},
        {"a read that failed for its path", outcomeRun("read_file", R"({"error":"That path does not exist."})", true), std::nullopt},
        {"another tool's failure so marked", outcomeRun("list_directory", spreadsheet, true), std::nullopt},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ActionResult> unreadable = unreadableDocumentFailure(c.steps);
        EXPECT_EQ(unreadable ? std::optional<QString>(unreadable->userMessage) : std::nullopt, c.told);
        const auto failure = requiredToolValidationFailure(c.steps, QStringLiteral("I could not open it."), contentQuestion, false, snapshot);
        if (c.told) {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->userMessage, *c.told);
        } else {
            EXPECT_FALSE(failure && failure->userMessage.contains(QLatin1String("cannot read"))) << failure->userMessage.toStdString();
        }
    }
}

// Tool output is whatever the runtime or a model made of it: no shape of it may crash a check or
// count as an outcome it does not show.
TEST(AgentOutcomeChecks, HostileToolOutputShowsNoOutcome)
{
    QStringList hostile{
        QString(), QStringLiteral("null"), QStringLiteral("[1,{\"success\":true}]"), QStringLiteral("1e20"),
        QStringLiteral(R"({"success":"maybe","url":"https://a.b","selectedText":"x"})"),
        QStringLiteral(R"({"success":0,"appName":"Files","clipboardText":"x"})"),
        QStringLiteral(R"({"success":null,"shortcuts":["a"],"count":3})"),
        QStringLiteral(R"({"intentCheck":"passed","success":"no"})"),
        QStringLiteral(R"({"intentCheck":{"requestedTool":7,"passed":"maybe"}})"),
        QStringLiteral(R"({"intentCheck":{"intentCheck":{"passed":true}}})"),
        QStringLiteral(R"({"matches":[1,"x",{"path":7}],"entries":{"path":"/tmp/a"},"success":"no"})"),
        QStringLiteral(R"({"matches":[{"path":[7],"isDirectory":"sure"},{"url":{}}],"pathOnly":"yes"})"),
        QString::fromLatin1("{\"success\":tr\xff\xfeue}"),
        QStringLiteral("{\"text\":\"") + QString(100000, QLatin1Char('a')) + QStringLiteral("\"}"),
        QStringLiteral("~") + QString(100000, QLatin1Char('/')),
    };
    const char* const tools[] = {"run_command", "open_application", "open_url", "get_active_application", "get_selected_text",
                                 "get_clipboard_text", "list_shortcuts", "run_shortcut", "open_dozuve_find_files",
                                 "local_file_search", "list_directory"};
    for (const QString& content : hostile) {
        for (const char* tool : tools) {
            SCOPED_TRACE(std::string(tool) + " " + content.left(60).toStdString());
            const QList<AgentStep> steps{outcomeCall(tool), outcomeResult(tool, content)};
            EXPECT_FALSE(hasUsableRunCommandOutcome(steps));
            EXPECT_FALSE(hasUsableLocalAppOutcome(steps));
            EXPECT_FALSE(hasUsableOpenURLOutcome(steps));
            EXPECT_FALSE(hasUsableDesktopContextOutcome(steps));
            EXPECT_FALSE(hasUsableSelectedTextOutcome(steps));
            EXPECT_FALSE(hasUsableClipboardOutcome(steps));
            EXPECT_FALSE(hasUsableMacOSAutomationOutcome(steps));
            EXPECT_FALSE(hasSuccessfulOpenProof(steps));
            if (const auto response = localFileSearchResponse(steps))
                EXPECT_TRUE(response->items.isEmpty());
            // These only have to come back.
            fallbackReadableAnswer(content, steps, std::nullopt);
            toolResultFailure(steps, AgentToolingRequirements{}, AgentAvailabilitySnapshot{});
            hasUsableFetchOutcome(steps, content);
        }
    }
}

}  // namespace
