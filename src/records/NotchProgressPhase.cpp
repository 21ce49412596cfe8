/*
 * Turns a progress phase into the texts and numbers other code shows or compares. A label for an
 * agent tool step goes from defaultLabel through friendlyToolName, which scans the constant table
 * kToolRows from the top and falls back to splitting the raw name into words. The description
 * keeps the raw tool name instead, and the research index covers just the four research stages.
 * The functions read the phase or the table and change neither, so they can be called in any
 * order. A new kind has to be considered in each switch here, equality included.
 */
#include "records/NotchProgressPhase.h"

#include <initializer_list>

namespace ploxen {

namespace {

// The patterns of a row are alternatives, and one match is enough. A new row belongs above each
// row whose pattern its tool names contain: with "share" above "share_file", the tool share_file
// would be shown as "share" and not as "file share".
struct ToolRow {
    // Patterns must be written in lower case, because they are searched with case in an already
    // lower-cased name. The list only refers to its elements; they live as long as the table
    // because the table is initialised in place at namespace scope.
    std::initializer_list<const char*> patterns;
    const char* friendly;
};

// More specific patterns come before the general ones that would also match them.
const ToolRow kToolRows[] = {
    {{"web_search", "brave"}, "web search"},
    {{"web_browse", "fetch"}, "web reader"},
    {{"summarize_current_browser_page"}, "page summary"},
    {{"get_visible_screen_text"}, "screen OCR"},
    {{"summarize_visible_screen_text"}, "screen summary"},
    {{"get_macos_ui_snapshot"}, "window contents"},
    {{"probe_macos_automation_adapter"}, "automation adapter check"},
    {{"list_macos_automation_adapters"}, "automation adapters"},
    {{"extract_image_text"}, "image OCR"},
    {{"summarize_image_text"}, "image summary"},
    {{"describe_image_visual"}, "image description"},
    {{"summarize_url"}, "page summary"},
    {{"open_application", "open-application"}, "app open"},
    {{"open_file", "open-file"}, "file open"},
    {{"open_url", "open-url", "openurl", "open_in_browser", "open-link"}, "URL open"},
    {{"get_active_application", "active-application"}, "active app"},
    {{"get_finder_selection", "finder-selection"}, "selected files"},
    {{"get_active_browser_page", "active_browser_page", "browser-page"}, "browser page"},
    {{"rewrite_selected_text", "selected-text-rewrite"}, "selection rewrite"},
    {{"summarize_selected_text", "selected-text-summary"}, "selection summary"},
    {{"rewrite_document", "rewrite-document"}, "document rewrite"},
    {{"rewrite_clipboard", "rewrite-clipboard"}, "clipboard rewrite"},
    {{"share_text", "share-text"}, "text share"},
    {{"share_file", "share-file"}, "file share"},
    {{"share_url", "share-url"}, "URL share"},
    {{"share"}, "share"},
    {{"get_selected_text", "selected-text", "read_selected_text", "read-selected-text"}, "selected text"},
    {{"read_file"}, "file read"},
    {{"read_url", "read-url"}, "URL read"},
    {{"read_clipboard_text", "read-clipboard-text"}, "clipboard read"},
    {{"summarize_clipboard_text"}, "clipboard summary"},
    {{"get_clipboard_text", "clipboard-text"}, "clipboard"},
    {{"set_clipboard", "transform_clipboard"}, "clipboard update"},
    {{"find_files"}, "file search"},
    {{"organize_folder"}, "folder organize"},
    {{"batch_move_files", "move_file"}, "file move"},
    {{"rename_file"}, "file rename"},
    {{"write_file"}, "file edit"},
    // The agent's other file changes, named in the reply as the rows above name theirs.
    {{"create_folder"}, "folder create"},
    {{"undo_file_operation"}, "file undo"},
    {{"read_document"}, "document read"},
    {{"summarize_document"}, "document summary"},
    {{"summarize_notes"}, "notes summary"},
    {{"list_notes"}, "notes read"},
    {{"clean_up_notes"}, "notes cleanup"},
    {{"create_note"}, "note create"},
    {{"create_task_list"}, "task list"},
    {{"list_reminders"}, "reminders read"},
    {{"create_reminder"}, "reminder create"},
    {{"rewrite_text", "rewrite"}, "rewrite"},
    {{"draft_message"}, "message draft"},
    {{"summarize_"}, "summary"},
    {{"generate"}, "draft"},
    {{"list_shortcuts"}, "Shortcuts"},
    {{"run_shortcut"}, "Shortcut run"},
    {{"run_command", "shell"}, "command"},
    {{"list_directory", "search_files", "filesystem"}, "file search"},
    {{"calculator"}, "calculator"},
    {{"knowledge"}, "memory"},
    {{"note"}, "notes"},
    {{"reminder"}, "reminders"},
    {{"calendar"}, "calendar"},
    {{"notion"}, "Notion"},
    {{"connector"}, "connector"},
};

}  // namespace

// Compares just the fields that belong to the kind. A finding phase with a left-over toolName
// equals a plain finding(), and a tool call ignores isError.
bool operator==(const NotchProgressPhase& a, const NotchProgressPhase& b)
{
    if (a.kind != b.kind)
        return false;
    // Both kinds are the same from here on, so switching on one is enough. A new kind that carries
    // a payload needs its own case, or the default would call two of them equal whatever they
    // carry.
    switch (a.kind) {
    case NotchProgressPhase::Kind::agentToolCall:
        return a.toolName == b.toolName;
    case NotchProgressPhase::Kind::agentToolResult:
        return a.toolName == b.toolName && a.isError == b.isError;
    default:
        return true;
    }
}

// The order of the rows decides, not where in the name a pattern stands. "fetch_calendar" comes
// back as "web reader", because the row with "fetch" stands above the one with "calendar".
QString NotchProgressPhase::friendlyToolName(const QString& toolName)
{
    // The lowered copy serves the table search alone. The fallback below reads the original name,
    // since it needs the capitals to find where camel-case words begin.
    const QString lowered = toolName.toLower();
    for (const ToolRow& row : kToolRows) {
        for (const char* pattern : row.patterns) {
            if (lowered.contains(QLatin1String(pattern)))
                return QString::fromUtf8(row.friendly);
        }
    }
    // A tool no row knows is said in its words ("get_weather" is "get weather"): the user reads no
    // program's identifier.
    QString words;
    for (const QChar c : toolName.trimmed()) {
        const bool joiner = c == u'_' || c == u'-' || c == u'.' || c == u':' || c == u'/';
        if (joiner || c.isSpace()) {
            // A blank is added just after a word, so leading joiners vanish and a run of them
            // counts once: "__get--weather" becomes "get weather".
            if (!words.isEmpty() && !words.endsWith(u' '))
                words.append(u' ');
        } else if (c.isUpper() && !words.isEmpty() && words.back().isLower()) {
            // The blank goes in only after a lower-case letter. In "get_Weather" the last
            // character is already a blank, so no second one is added, and in "v2Api" it is a
            // digit, which gives "v2api".
            words.append(u' ').append(c.toLower());
        } else {
            words.append(c.toLower());
        }
    }
    // A name that ends in a joiner leaves one blank at the end, which is cut here. An empty name,
    // or one made only of joiners and blanks, has no words left and becomes "tool".
    words = words.trimmed();
    return words.isEmpty() ? QStringLiteral("tool") : words;
}

// Gives one entry per row without removing repeats: "page summary" and "file search" each stand on
// two rows and so appear twice.
QStringList NotchProgressPhase::friendlyToolNames()
{
    QStringList names;
    for (const ToolRow& row : kToolRows)
        names.append(QString::fromUtf8(row.friendly));
    return names;
}

QString NotchProgressPhase::defaultLabel() const
{
    // There is no default case, so a compiler that checks enum switches can point out a kind
    // without a label. The tool result leaves the switch and is built after it, which gives each
    // path a return value: a failed "web_search" reads "web search failed".
    switch (kind) {
    case Kind::finding:
        return QStringLiteral("Finding…");
    case Kind::collecting:
        return QStringLiteral("Collecting…");
    case Kind::structuring:
        return QStringLiteral("Structuring…");
    case Kind::ready:
        return QStringLiteral("Ready");
    case Kind::agentThinking:
        return QStringLiteral("Thinking…");
    case Kind::agentStreaming:
        return QStringLiteral("Writing…");
    case Kind::agentToolCall:
        return QStringLiteral("Using ") + friendlyToolName(toolName) + QStringLiteral("…");
    case Kind::agentToolResult:
        break;
    }
    return friendlyToolName(toolName) + (isError ? QStringLiteral(" failed") : QStringLiteral(" done"));
}

std::optional<int> NotchProgressPhase::researchStageIndex() const
{
    // The positions are written out because the enum's own values do not fit: the two tool kinds
    // come first there, so finding has the value 2 but the index 0.
    switch (kind) {
    case Kind::finding:
        return 0;
    case Kind::collecting:
        return 1;
    case Kind::structuring:
        return 2;
    case Kind::ready:
        return 3;
    default:
        return std::nullopt;
    }
}

QString NotchProgressPhase::description() const
{
    // Uses the raw tool name, so two tools that share a friendly word still give different keys:
    // "find_files" and "search_files" both read "file search" in a label.
    switch (kind) {
    case Kind::agentToolCall:
        return QStringLiteral("agentToolCall(%1)").arg(toolName);
    case Kind::agentToolResult:
        // Both values are filled in by one arg call, so a tool name that itself contains "%2" is
        // not taken for a placeholder.
        return QStringLiteral("agentToolResult(%1,%2)").arg(toolName, isError ? QStringLiteral("true") : QStringLiteral("false"));
    case Kind::finding:
        return QStringLiteral("finding");
    case Kind::collecting:
        return QStringLiteral("collecting");
    case Kind::structuring:
        return QStringLiteral("structuring");
    case Kind::ready:
        return QStringLiteral("ready");
    case Kind::agentThinking:
        return QStringLiteral("agentThinking");
    case Kind::agentStreaming:
        break;
    }
    return QStringLiteral("agentStreaming");
}

}  // namespace ploxen
