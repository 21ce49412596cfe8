#include "agent/AgentOutcomeChecks.h"

#include "agent/AgentExecutionContext.h"
#include "agent/AgentFileResults.h"
#include "agent/AgentRecoveryHints.h"
#include "agent/AgentRuntimeIntentCheck.h"
#include "agent/AssistantOpenProof.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <initializer_list>

namespace ploxen::AgentOutcomeChecks {

namespace {

using AgentExecutionChecks::boolValue;
using AgentExecutionChecks::stringValue;

QString loweredToolName(const std::optional<QString>& name)
{
    return name.value_or(QString()).toLower();
}

bool nameHasAny(const QString& lowered, std::initializer_list<const char*> markers)
{
    return std::any_of(markers.begin(), markers.end(), [&](const char* marker) { return lowered.contains(QLatin1String(marker)); });
}

bool isSuccessfulResult(const AgentStep& step)
{
    return step.kind == AgentStepKind::toolResult && step.toolResultIsError != true;
}

std::optional<QJsonObject> resultObject(const std::optional<QString>& content)
{
    if (!content)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(content->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

bool flagTrue(const QJsonObject& object, const char* key)
{
    return boolValue(object.value(QLatin1String(key))) == true;
}

bool hasString(const QJsonObject& object, const char* key)
{
    return stringValue(object.value(QLatin1String(key))).has_value();
}

bool hasToolCall(const QList<AgentStep>& steps, const std::function<bool(const QString&)>& ofFamily)
{
    return std::any_of(steps.cbegin(), steps.cend(), [&](const AgentStep& step) {
        return step.kind == AgentStepKind::toolCall && ofFamily(loweredToolName(step.toolName));
    });
}

// The intent check the runtime attached to a result passed for a requested tool the test accepts.
bool intentCheckPassed(const QJsonObject& object, const std::function<bool(const QString&)>& acceptsRequested)
{
    const QJsonValue check = object.value(QLatin1String("intentCheck"));
    if (!check.isObject())
        return false;
    const QJsonObject intent = check.toObject();
    const std::optional<QString> requested = stringValue(intent.value(QLatin1String("requestedTool")));
    return requested && acceptsRequested(requested->toLower()) && flagTrue(intent, "passed");
}

// A tool family's check: a call of the family, then a successful result of it whose members, or
// whose passed intent check, show the outcome.
bool familyOutcome(const QList<AgentStep>& steps, const std::function<bool(const QString&)>& ofFamily,
                   const std::function<bool(const QJsonObject&)>& memberRule, const std::function<bool(const QString&)>& intentTest)
{
    if (!hasToolCall(steps, ofFamily))
        return false;
    for (const AgentStep& step : steps) {
        if (!isSuccessfulResult(step) || !step.toolResultContent || !ofFamily(loweredToolName(step.toolName)))
            continue;
        const std::optional<QJsonObject> object = resultObject(step.toolResultContent);
        if (!object)
            continue;
        if (memberRule(*object) || intentCheckPassed(*object, intentTest))
            return true;
    }
    return false;
}

std::function<bool(const QString&)> containing(const char* marker)
{
    return [marker](const QString& requested) { return requested.contains(QLatin1String(marker)); };
}

bool isShellName(const QString& n)
{
    return nameHasAny(n, {"run_command", "run-command", "shell", "terminal"});
}

bool isOpenURLName(const QString& n)
{
    return nameHasAny(n, {"open_url", "open-url", "openurl"});
}

bool isShortcutsName(const QString& n)
{
    return nameHasAny(n, {"list_shortcuts", "list-shortcuts", "run_shortcut", "run-shortcut"});
}

bool isFileName(const QString& n)
{
    return isFilesystemToolCall(n);
}

// A successful read of one file: the runtime's read tool answered with the file's path and its
// text (`{"path": "...", "content": "..."}`).
bool isFileRead(const AgentStep& step)
{
    if (!isSuccessfulResult(step) || !nameHasAny(loweredToolName(step.toolName), {"read_file", "read-file", "read_text_file", "readtextfile"}))
        return false;
    const std::optional<QJsonObject> object = resultObject(step.toolResultContent);
    return object && hasString(*object, "path") && object->value(QLatin1String("content")).isString();
}

// A successful read of the file manager's selection: the application answered with the files
// the user picked (`{"success": true, "items": [{"path": "...", ...}, ...]}`).
bool isFileManagerSelectionRead(const AgentStep& step)
{
    if (!isSuccessfulResult(step) || !isFileManagerSelectionToolCall(step.toolName))
        return false;
    const std::optional<QJsonObject> object = resultObject(step.toolResultContent);
    if (!object || !flagTrue(*object, "success"))
        return false;
    const QJsonArray items = object->value(QLatin1String("items")).toArray();
    return std::any_of(items.cbegin(), items.cend(), [](const QJsonValue& item) {
        return item.isObject() && hasString(item.toObject(), "path");
    });
}

}  // namespace

// --- Tool families -----------------------------------------------------------------------------

bool isFileManagerSelectionToolCall(const std::optional<QString>& toolName)
{
    return nameHasAny(loweredToolName(toolName), {"get_finder_selection", "get-finder-selection", "finder_selection", "finder-selection"});
}

bool isFilesystemToolCall(const std::optional<QString>& toolName)
{
    const QString n = loweredToolName(toolName);
    if (n.isEmpty())
        return false;
    return nameHasAny(n, {"local_file_search",   "local_file_list",     "local_file_create_folder", "local_file_move",
                          "local_file_copy",     "local_file_delete",   "local_file_find_duplicates", "list_files",
                          "create_folder",       "move_file",           "read_file",                "list_directory",
                          "list-directory",      "search_files",        "search-files",             "get_file_info",
                          "get-file-info",       "list_dir",            "list-dir",                 "search_filesystem",
                          "open-dozuve-list-directory", "open_dozuve_list_directory", "filesystem",  "file",
                          "readtextfile",        "writefile",           "movefile",                 "deletefile"});
}

bool isLocalFileSearchToolCall(const std::optional<QString>& toolName)
{
    return nameHasAny(loweredToolName(toolName), {"local_file_search", "find_files", "open-dozuve-find-files", "open_dozuve_find_files"});
}

bool isFetchToolCall(const std::optional<QString>& toolName)
{
    const QString n = loweredToolName(toolName);
    if (n.isEmpty() || isFilesystemToolCall(n))
        return false;
    return nameHasAny(n, {"web", "fetch", "browser", "browse", "search", "http", "url", "lookup"});
}

bool isLocalApplicationToolCall(const std::optional<QString>& toolName)
{
    return nameHasAny(loweredToolName(toolName), {"open_application", "open-application", "open_app", "open-app"});
}

bool isDesktopContextToolCall(const std::optional<QString>& toolName)
{
    return nameHasAny(loweredToolName(toolName),
                      {"get_active_application", "get-active-application", "active_application", "active-application",
                       "get_visible_screen_text", "get-visible-screen-text", "visible_screen_text", "visible-screen-text",
                       "summarize_visible_screen_text", "summarize-visible-screen-text", "summarize_current_browser_page",
                       "summarize-current-browser-page", "get_active_browser_page", "get-active-browser-page",
                       "active_browser_page", "active-browser-page"});
}

bool isSelectedTextToolCall(const std::optional<QString>& toolName)
{
    return nameHasAny(loweredToolName(toolName), {"get_selected_text", "get-selected-text", "selected_text", "selected-text"});
}

bool isClipboardToolCall(const std::optional<QString>& toolName)
{
    return nameHasAny(loweredToolName(toolName), {"get_clipboard_text", "get-clipboard-text", "clipboard_text", "clipboard-text"});
}

bool hasUsableFetchOutcome(const QList<AgentStep>& steps, const QString& finalText)
{
    bool anySuccessful = false;
    for (const AgentStep& step : steps) {
        if (!isSuccessfulResult(step))
            continue;
        anySuccessful = true;
        if (containsLikelyWebEvidence(step.toolResultContent))
            return true;
    }
    if (!anySuccessful)
        return false;
    const QString trimmed = finalText.trimmed();
    if (trimmed.isEmpty() || isLowSignalAgentAnswer(trimmed))
        return false;
    return containsLikelyWebEvidence(trimmed);
}

bool hasUsableRunCommandOutcome(const QList<AgentStep>& steps)
{
    return familyOutcome(steps, isShellName, [](const QJsonObject& o) { return flagTrue(o, "success"); }, containing("run_command"));
}

bool hasUsableLocalAppOutcome(const QList<AgentStep>& steps)
{
    return familyOutcome(
        steps, [](const QString& n) { return isLocalApplicationToolCall(n); },
        [](const QJsonObject& o) { return flagTrue(o, "success") && (hasString(o, "appName") || hasString(o, "appPath")); },
        containing("open_application"));
}

bool hasUsableOpenURLOutcome(const QList<AgentStep>& steps)
{
    return familyOutcome(steps, isOpenURLName, [](const QJsonObject& o) { return flagTrue(o, "success") && hasString(o, "url"); },
                         containing("open_url"));
}

bool hasUsableDesktopContextOutcome(const QList<AgentStep>& steps)
{
    const auto desktop = [](const QString& n) { return isDesktopContextToolCall(n); };
    return familyOutcome(
        steps, desktop,
        [](const QJsonObject& o) {
            static const char* const kContentKeys[] = {"appName", "bundleIdentifier", "text", "summary", "title", "url"};
            return flagTrue(o, "success")
                && std::any_of(std::begin(kContentKeys), std::end(kContentKeys), [&](const char* key) { return hasString(o, key); });
        },
        desktop);
}

bool hasUsableSelectedTextOutcome(const QList<AgentStep>& steps)
{
    return familyOutcome(
        steps, [](const QString& n) { return isSelectedTextToolCall(n); },
        [](const QJsonObject& o) { return flagTrue(o, "success") && hasString(o, "selectedText"); }, containing("get_selected_text"));
}

bool hasUsableClipboardOutcome(const QList<AgentStep>& steps)
{
    return familyOutcome(
        steps, [](const QString& n) { return isClipboardToolCall(n); },
        [](const QJsonObject& o) { return flagTrue(o, "success") && hasString(o, "clipboardText"); }, containing("get_clipboard_text"));
}

bool hasUsableMacOSAutomationOutcome(const QList<AgentStep>& steps)
{
    if (!hasToolCall(steps, isShortcutsName))
        return false;
    for (const AgentStep& step : steps) {
        const QString n = loweredToolName(step.toolName);
        if (!isSuccessfulResult(step) || !step.toolResultContent || !isShortcutsName(n))
            continue;
        const std::optional<QJsonObject> object = resultObject(step.toolResultContent);
        if (!object)
            continue;
        if (nameHasAny(n, {"list_shortcuts", "list-shortcuts"})) {
            if (flagTrue(*object, "success") && (object->value(QLatin1String("shortcuts")).isArray() || object->contains(QLatin1String("count"))))
                return true;
            if (intentCheckPassed(*object, containing("list_shortcuts")))
                return true;
        }
        if (nameHasAny(n, {"run_shortcut", "run-shortcut"})) {
            // A run waiting for the user's confirmation counts as done.
            if (flagTrue(*object, "confirmationRequired") && hasString(*object, "actionId"))
                return true;
            if (flagTrue(*object, "success") || intentCheckPassed(*object, containing("run_shortcut")))
                return true;
        }
    }
    return false;
}

bool requiredToolsWereUsed(const QList<AgentStep>& steps, const AgentToolingRequirements& r)
{
    QStringList calls;
    for (const AgentStep& step : steps) {
        if (step.kind == AgentStepKind::toolCall)
            calls << loweredToolName(step.toolName);
    }
    if (calls.isEmpty())
        return false;
    if (!r.requiresFilesystemTools && !r.requiresFetchTools && !r.requiresWorkspaceShellTools && !r.requiresLocalAppTools
        && !r.requiresOpenURLTools && !r.requiresDesktopContextTools && !r.requiresSelectedTextTools && !r.requiresClipboardTools
        && !r.requiresMacOSAutomationTools)
        return true;
    const auto called = [&](const std::function<bool(const QString&)>& family) {
        return std::any_of(calls.cbegin(), calls.cend(), family);
    };
    const auto integrationFile = [](const QString& n) { return isFileName(n) && !n.contains(u"local_file_"); };
    const auto localSearch = [](const QString& n) { return isLocalFileSearchToolCall(n); };
    if (r.requiresLocalFileSearch) {
        if (!called(localSearch) || (r.requiresFilesystemMCP && !called(integrationFile)))
            return false;
    } else if (r.requiresFilesystemMCP) {
        if (!called(integrationFile))
            return false;
    } else if (r.requiresFilesystemTools && !called(isFileName)
               && !called([](const QString& n) { return isFileManagerSelectionToolCall(n); })) {
        return false;
    }
    const std::pair<bool, std::function<bool(const QString&)>> families[] = {
        {r.requiresFetchTools, [](const QString& n) { return isFetchToolCall(n); }},
        {r.requiresWorkspaceShellTools, isShellName},
        {r.requiresLocalAppTools, [](const QString& n) { return isLocalApplicationToolCall(n); }},
        {r.requiresOpenURLTools, isOpenURLName},
        {r.requiresDesktopContextTools, [](const QString& n) { return isDesktopContextToolCall(n); }},
        {r.requiresSelectedTextTools, [](const QString& n) { return isSelectedTextToolCall(n); }},
        {r.requiresClipboardTools, [](const QString& n) { return isClipboardToolCall(n); }},
        {r.requiresMacOSAutomationTools, isShortcutsName},
    };
    return std::all_of(std::begin(families), std::end(families),
                       [&](const auto& family) { return !family.first || called(family.second); });
}

bool hasUsableRequiredOutcome(const QList<AgentStep>& steps, const QString& trimmedFinalText, const AgentToolingRequirements& r,
                              bool requiresOpenTopLocalFileMatchProof)
{
    if (!r.requiresFilesystemTools && !r.requiresFetchTools && !r.requiresWorkspaceShellTools && !r.requiresLocalAppTools
        && !r.requiresOpenURLTools && !r.requiresDesktopContextTools && !r.requiresSelectedTextTools && !r.requiresClipboardTools
        && !r.requiresMacOSAutomationTools)
        return true;
    return (r.requiresFilesystemTools
            && hasUsableFilesystemOutcome(steps, trimmedFinalText, r.requiresLocalFileSearch, requiresOpenTopLocalFileMatchProof))
        || (r.requiresFetchTools && hasUsableFetchOutcome(steps, trimmedFinalText))
        || (r.requiresWorkspaceShellTools && hasUsableRunCommandOutcome(steps))
        || (r.requiresLocalAppTools && hasUsableLocalAppOutcome(steps)) || (r.requiresOpenURLTools && hasUsableOpenURLOutcome(steps))
        || (r.requiresDesktopContextTools && hasUsableDesktopContextOutcome(steps))
        || (r.requiresSelectedTextTools && hasUsableSelectedTextOutcome(steps))
        || (r.requiresClipboardTools && hasUsableClipboardOutcome(steps))
        || (r.requiresMacOSAutomationTools && hasUsableMacOSAutomationOutcome(steps));
}

namespace {

// The failure naming a family whose tools were not triggered, for the first set flag after the
// file tools; none when no such flag is set.
std::optional<ActionResult> untriggeredFamilyFailure(const AgentToolingRequirements& r, const QString& asked)
{
    // In the user's words: what the agent could not do, never which tool call was missing; the
    // example is never the request the user just made.
    const auto failure = [&asked](const char* message, const char* lead, std::initializer_list<const char*> examples) {
        QStringList shown;
        for (const char* example : examples)
            shown.append(QString::fromUtf8(example));
        return ActionResult::failure(QString::fromUtf8(message), AgentRecoveryHints::withExample(QString::fromUtf8(lead), shown, asked));
    };
    if (r.requiresFetchTools)
        return ActionResult::failure(QStringLiteral("The agent could not search the web this time."),
                                     QStringLiteral("Auto reconfigure in Settings and check the connection."));
    if (r.requiresWorkspaceShellTools)
        return failure("The agent could not run that command this time.", "Try again with an explicit quoted command",
                       {"run command \"pwd\".", "run command \"ls\"."});
    // The example names an application this desktop has: Safari does not exist on Linux.
    if (r.requiresLocalAppTools)
        return failure("The agent could not open or control that app this time.", "Try again with an explicit app name",
                       {"open Firefox.", "open the Files app."});
    if (r.requiresOpenURLTools)
        return failure("The agent could not open that link this time.", "Try again with an explicit URL",
                       {"open https://example.com.", "open https://wikipedia.org."});
    if (r.requiresDesktopContextTools)
        return failure("The agent could not tell which app you are in this time.", "Try again with an explicit request",
                       {"what app am I in?", "which window is in front?"});
    if (r.requiresSelectedTextTools)
        return failure("The agent could not read the selected text this time.", "Try again with an explicit request",
                       {"what text is selected?", "read me the selected text."});
    if (r.requiresClipboardTools)
        return failure("The agent could not read the clipboard this time.", "Try again with an explicit request",
                       {"what is on my clipboard?", "read me what I copied."});
    if (r.requiresMacOSAutomationTools)
        return failure("The agent could not run your shortcuts this time.", "Try again with an explicit request",
                       {"list my shortcuts, or run shortcut and a name set up in shortcuts.json.",
                        "run shortcut and a name set up in shortcuts.json."});
    return std::nullopt;
}

}  // namespace

namespace {

// The longest part of a model's own answer that a failure quotes.
constexpr qsizetype kQuotedAnswerLength = 600;

// What a change the runtime proposes does, in the user's words; none for a tool that changes
// nothing.
std::optional<QString> changeDone(const QString& loweredTool)
{
    static const std::pair<const char*, const char*> changes[] = {
        {"create_folder", "make the folder"},     {"move_file", "move the file"},     {"batch_move_files", "move the files"},
        {"rename_file", "rename the file"},       {"copy_file", "copy the file"},     {"undo_file_operation", "undo the last change"},
        {"write_file", "change the file"},        {"edit_file", "change the file"},
    };
    for (const auto& [tool, done] : changes) {
        if (loweredTool == QLatin1String(tool))
            return QString::fromUtf8(done);
    }
    return std::nullopt;
}

// The runtime's own words for a change asked of a request it may only read.
const QString kReadOnlyRefusal = QStringLiteral("This request may only read.");

}  // namespace

std::optional<ActionResult> refusedChangeFailure(const QList<AgentStep>& steps, const QString& asked)
{
    const AgentStep* refused = nullptr;
    for (const AgentStep& step : steps) {
        if (step.kind != AgentStepKind::toolResult || !changeDone(loweredToolName(step.toolName)))
            continue;
        // A change proposed after all waits for the user's click: that is the outcome.
        if (step.toolResultIsError != true)
            return std::nullopt;
        if (!refused)
            refused = &step;
    }
    if (!refused)
        return std::nullopt;
    const QString done = *changeDone(loweredToolName(refused->toolName));
    const QString detail = AgentRuntimeIntentCheck::extractedToolErrorDetail(refused->toolResultContent).value_or(QString()).trimmed();
    if (detail.isEmpty() || detail == kReadOnlyRefusal)
        return ActionResult::failure(
            QStringLiteral("The agent could not %1: it was only allowed to read your files for this request, so nothing was moved or changed.")
                .arg(done),
            AgentRecoveryHints::withExample(QStringLiteral("Ask for the change in so many words"),
                                            {QStringLiteral("make a folder called Receipts in Documents."),
                                             QStringLiteral("move invoice.pdf from Downloads to Documents.")},
                                            asked));
    return ActionResult::failure(QStringLiteral("The agent could not %1: %2 Nothing was moved or changed.")
                                     .arg(done, detail.endsWith(QLatin1Char('.')) ? detail : detail + QLatin1Char('.')));
}

std::optional<ActionResult> unreadableDocumentFailure(const QList<AgentStep>& steps)
{
    if (std::any_of(steps.cbegin(), steps.cend(), isFileRead))
        return std::nullopt;
    QStringList told;
    for (const AgentStep& step : steps) {
        if (step.kind != AgentStepKind::toolResult || step.toolResultIsError != true
            || !nameHasAny(loweredToolName(step.toolName), {"read_file", "read-file", "read_text_file", "readtextfile"}))
            continue;
        const std::optional<QJsonObject> object = resultObject(step.toolResultContent);
        if (!object || !flagTrue(*object, "unreadable"))
            continue;
        const QString detail = AgentRuntimeIntentCheck::extractedToolErrorDetail(step.toolResultContent).value_or(QString()).trimmed();
        if (!detail.isEmpty() && !told.contains(detail))
            told << detail;
    }
    if (told.isEmpty())
        return std::nullopt;
    return ActionResult::failure(told.join(QLatin1Char(' ')));
}

ActionResult filesNotLookedAt(const QList<AgentStep>& steps, const QString& finalText, const QString& recovery)
{
    // Only what happened: the agent did not look (nothing says the files could not be reached).
    // A model that answered in words without a tool is quoted, so the user reads what it said.
    const QString said = finalText.simplified();
    const bool calledATool = std::any_of(steps.cbegin(), steps.cend(), [](const AgentStep& step) { return step.kind == AgentStepKind::toolCall; });
    const bool words = !said.isEmpty() && !said.startsWith(QLatin1Char('{')) && !said.startsWith(QLatin1Char('['));
    if (calledATool || !words)
        return ActionResult::failure(QStringLiteral("The agent did not look at your files this time, so nothing was moved or changed."), recovery);
    const QString quoted = said.size() > kQuotedAnswerLength ? said.left(kQuotedAnswerLength).trimmed() + QStringLiteral("…") : said;
    return ActionResult::failure(
        QStringLiteral("The agent answered without looking at your files, so nothing was moved or changed. It said: %1").arg(quoted),
        recovery);
}

std::optional<ActionResult> requiredToolValidationFailure(const QList<AgentStep>& steps, const QString& finalText,
                                                          const AgentToolingRequirements& r, bool requiresOpenTopLocalFileMatchProof,
                                                          const AgentAvailabilitySnapshot& snapshot, const QString& asked)
{
    const auto files = [&](const char* message) {
        return ActionResult::failure(QString::fromUtf8(message), snapshot.fileSearchRecoverySuggestion(r, asked));
    };
    const auto filesNotTriggered = [&] { return filesNotLookedAt(steps, finalText, snapshot.fileSearchRecoverySuggestion(r, asked)); };
    if (steps.isEmpty())
        return r.requiresFilesystemTools ? filesNotTriggered() : untriggeredFamilyFailure(r, asked);
    if (std::optional<ActionResult> refused = AgentRuntimeIntentCheck::runtimeIntentCheckFailure(steps))
        return refused;
    // A change the runtime would not propose is told as that change, never as a look not made.
    if (std::optional<ActionResult> refused = refusedChangeFailure(steps, asked))
        return refused;
    // A document that holds no text is told as what it is, never as a look not made.
    if (std::optional<ActionResult> unreadable = unreadableDocumentFailure(steps))
        return unreadable;
    const bool anyRequired = r.requiresFilesystemTools || r.requiresFetchTools || r.requiresWorkspaceShellTools
                          || r.requiresLocalAppTools || r.requiresOpenURLTools || r.requiresDesktopContextTools
                          || r.requiresSelectedTextTools || r.requiresClipboardTools || r.requiresMacOSAutomationTools;
    if (anyRequired && hasUsableRequiredOutcome(steps, finalText, r, requiresOpenTopLocalFileMatchProof))
        return std::nullopt;
    if (requiresOpenTopLocalFileMatchProof && r.requiresFilesystemTools && !hasHonestNoMatchFilesystemOutcome(steps)) {
        // Only what happened: a find that listed files, one that listed none, or no find at all.
        bool searched = false;
        bool listed = false;
        for (const AgentStep& step : steps) {
            if (step.kind != AgentStepKind::toolResult || !(isLocalFileSearchToolCall(step.toolName) || isFilesystemToolCall(step.toolName)))
                continue;
            searched = true;
            listed = listed || !extractPathsFromToolOutput(step.toolResultContent.value_or(QString())).isEmpty();
        }
        if (!searched)
            return filesNotTriggered();
        if (!listed)
            return files("The agent looked for the file but found none that matched, so nothing was opened.");
        return files("The agent found files that may match but could not confirm that one was opened.");
    }
    if (requiredToolsWereUsed(steps, r)) {
        if (r.requiresFilesystemTools && isLowSignalFilesystemAnswer(finalText))
            return files("The agent looked at your files but found nothing it could use.");
        if (r.requiresFetchTools)
            return ActionResult::failure(QStringLiteral("Ploxen web search did not return source-backed results."),
                                         QStringLiteral("Try again with \"include sources\" or check web tool readiness in Assistant settings."));
        AgentToolingRequirements rest;
        rest.requiresSelectedTextTools = r.requiresSelectedTextTools;
        rest.requiresClipboardTools = r.requiresClipboardTools;
        rest.requiresMacOSAutomationTools = r.requiresMacOSAutomationTools;
        return untriggeredFamilyFailure(rest, asked);
    }
    return r.requiresFilesystemTools ? filesNotTriggered() : untriggeredFamilyFailure(r, asked);
}

// --- Filesystem judgements ---------------------------------------------------------------------

QStringList extractPathsFromToolOutput(const QString& text)
{
    return AgentResultParser::extractPaths(text);
}

bool hasSuccessfulOpenProof(const QList<AgentStep>& steps)
{
    for (const AgentStep& step : steps) {
        if (!isSuccessfulResult(step))
            continue;
        const std::optional<QJsonObject> object = resultObject(step.toolResultContent);
        if (object && AssistantOpenProof::hasSuccessfulOpenProof(*object, step.toolName.value_or(QString())))
            return true;
    }
    return false;
}

bool hasHonestNoMatchFilesystemOutcome(const QList<AgentStep>& steps)
{
    if (const auto best = localFileSearchResponse(steps); best && best->status == LocalFileSearchStatus::noMatches)
        return true;
    for (const AgentStep& step : steps) {
        if (!isSuccessfulResult(step))
            continue;
        const std::optional<QJsonObject> object = resultObject(step.toolResultContent);
        if (!object)
            continue;
        if (flagTrue(*object, "noMatch") || flagTrue(*object, "no_match"))
            return true;
        const QJsonValue check = object->value(QLatin1String("intentCheck"));
        if (check.isObject() && (flagTrue(check.toObject(), "noMatch") || flagTrue(check.toObject(), "no_match")))
            return true;
    }
    return false;
}

bool hasUsableFilesystemOutcome(const QList<AgentStep>& steps, const QString& finalText, bool requiresLocalFileSearch,
                                bool requiresOpenTopLocalFileMatchProof)
{
    Q_UNUSED(finalText)
    // A folder the agent listed is searched as well: its listing of what is in Documents answers
    // "what files are in my Documents" as a search would, and is no failure to reach the files.
    const bool listedAFolder = std::any_of(steps.cbegin(), steps.cend(), [](const AgentStep& step) {
        return isSuccessfulResult(step) && AgentResultParser::isDirectoryListingToolName(step.toolName.value_or(QString()))
               && AgentResultParser::decodeDirectoryListing(step.toolResultContent).has_value();
    });
    // So is a file it read: "what does notes-harbour.txt say" is answered from the file's words,
    // with no search or listing before it.
    const bool readAFile = std::any_of(steps.cbegin(), steps.cend(), isFileRead);
    // And so are the files the user picked in the file manager: "list the files I copied" is
    // answered by the selection itself, which no search would find.
    const bool readTheSelection = std::any_of(steps.cbegin(), steps.cend(), isFileManagerSelectionRead);
    if (requiresLocalFileSearch && !listedAFolder && !readAFile && !readTheSelection
        && !hasToolCall(steps, [](const QString& n) { return isLocalFileSearchToolCall(n); }))
        return false;
    if (requiresOpenTopLocalFileMatchProof)
        return hasHonestNoMatchFilesystemOutcome(steps) || hasSuccessfulOpenProof(steps);
    if (readAFile || readTheSelection)
        return true;
    if (const auto best = localFileSearchResponse(steps); best && best->status != LocalFileSearchStatus::unavailable)
        return true;
    // Only what the tools returned counts: paths in the agent's closing text may be made up.
    return std::any_of(steps.cbegin(), steps.cend(), [](const AgentStep& step) {
        return isSuccessfulResult(step) && step.toolResultContent && !extractPathsFromToolOutput(*step.toolResultContent).isEmpty();
    });
}

std::optional<ActionResult> toolResultFailure(const QList<AgentStep>& steps, const AgentToolingRequirements& requirements,
                                              const AgentAvailabilitySnapshot& snapshot, const QString& asked)
{
    static const QString kFileToolError = QStringLiteral("Ploxen file tools hit a tool error.");
    if (const auto best = localFileSearchResponse(steps); best && best->status == LocalFileSearchStatus::unavailable) {
        const QString message = best->message.trimmed();
        if (!message.isEmpty())
            return ActionResult::failure(message);
        return ActionResult::failure(kFileToolError, snapshot.fileSearchRecoverySuggestion(requirements, asked));
    }
    const auto failed = std::find_if(steps.cbegin(), steps.cend(), [](const AgentStep& step) {
        return step.kind == AgentStepKind::toolResult && step.toolResultIsError == true;
    });
    if (failed == steps.cend())
        return std::nullopt;
    const std::optional<QString> detail = AgentRuntimeIntentCheck::extractedToolErrorDetail(failed->toolResultContent);
    const QString trimmed = detail.value_or(QString()).trimmed();
    if (requirements.requiresFilesystemTools || requirements.requiresFetchTools || requirements.requiresMacOSAutomationTools) {
        if (!trimmed.isEmpty())
            return ActionResult::failure(trimmed);
        if (requirements.requiresFilesystemTools) {
            AgentToolingRequirements files = requirements;
            files.requiresFilesystemTools = true;
            return ActionResult::failure(kFileToolError, snapshot.fileSearchRecoverySuggestion(files, asked));
        }
        if (requirements.requiresFetchTools)
            return ActionResult::failure(QStringLiteral("Live web search is not ready yet."),
                                         QStringLiteral("Restart the agent from Assistant settings, then try again."));
        return ActionResult::failure(QStringLiteral("Ploxen Shortcuts hit a tool error."),
                                     QStringLiteral("Check that the Shortcut is set up in shortcuts.json, then try again."));
    }
    return ActionResult::failure(QStringLiteral("A tool step failed before the assistant could finish."),
                                 detail.value_or(QStringLiteral("Restart the agent and try again.")));
}

bool isLowSignalAgentAnswer(const QString& text)
{
    const QString n = text.trimmed().toLower();
    return !n.isEmpty()
        && nameHasAny(n, {"i completed the task for", "the tool results are shown below", "the assistant could not generate a readable answer",
                          "file search did not trigger the right tool call", "web search did not trigger the right tool call"});
}

bool isLowSignalFilesystemAnswer(const QString& text)
{
    const QString n = text.trimmed().toLower();
    if (n.isEmpty())
        return false;
    static const QStringList phrases{
        "i can search", "i can look for", "i can check", "i can open the file", "i can search your", "i can search the",
        "i can help with finder", "ich kann nach", "ich kann die datei", "ich kann auf deinem", "ich kann im",
        QStringLiteral("datei jetzt suchen und öffnen"), QStringLiteral("nur prüfen, ob die datei existiert"), "i'll help you",
        "let me check what's", "first examining what's", "better understand the current organization", "i can see your desktop has",
        "how should i continue", "what should i do next", "which way should i continue", "wie soll ich weiterverfahren",
        "wie soll ich weiter verfahren", "optionen", "options"};
    return std::any_of(phrases.cbegin(), phrases.cend(), [&](const QString& phrase) { return n.contains(phrase); });
}

}  // namespace ploxen::AgentOutcomeChecks
