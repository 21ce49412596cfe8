#include "agent/AgentProgress.h"

#include "agent/AgentFileResults.h"

#include <QDir>
#include <QRegularExpression>

#include <array>
#include <initializer_list>

namespace ploxen {

namespace {

struct AgentProgressLabelRow {
    std::initializer_list<const char*> fragments;
    const char* running;
    const char* completed;
    const char* failed;
};

// Specific fragments stand above the general ones that contain them ("summarize_url" above
// "summarize_", "list_notes" above "list").
const std::array<AgentProgressLabelRow, 45>& agentProgressLabelRows()
{
    static const std::array<AgentProgressLabelRow, 45> rows{{
        {{"summarize_current_browser_page"}, "Summarizing page…", "Page summarized", "Page summary failed"},
        {{"summarize_visible_screen_text"}, "Summarizing screen…", "Screen summarized", "Screen summary failed"},
        {{"get_visible_screen_text"}, "Reading screen…", "Screen read", "Screen read failed"},
        {{"get_macos_ui_snapshot"}, "Reading window contents…", "Window contents read", "Window contents read failed"},
        {{"probe_macos_automation_adapter"}, "Checking automation adapter…", "Automation adapter checked", "Automation adapter check failed"},
        {{"list_macos_automation_adapters"}, "Checking automation adapters…", "Automation adapters ready", "Automation adapter check failed"},
        {{"summarize_image_text"}, "Summarizing image text…", "Image text summarized", "Image summary failed"},
        {{"rewrite_selected_text", "selected-text-rewrite"}, "Rewriting selection…", "Selection rewritten", "Selection rewrite failed"},
        {{"rewrite_text"}, "Rewriting text…", "Text rewritten", "Rewrite failed"},
        {{"draft_message"}, "Drafting message…", "Draft ready", "Draft failed"},
        {{"describe_image_visual"}, "Describing image…", "Image described", "Image description failed"},
        {{"extract_image_text"}, "Reading image text…", "Image text read", "Image OCR failed"},
        {{"analyze_image", "get_image_info"}, "Checking image…", "Image checked", "Image check failed"},
        {{"read_document"}, "Reading document…", "Document read", "Document read failed"},
        {{"summarize_document"}, "Summarizing document…", "Document summarized", "Document summary failed"},
        {{"summarize_url"}, "Reading page…", "Page read", "Page read failed"},
        {{"summarize_notes"}, "Summarizing notes…", "Notes summarized", "Notes summary failed"},
        {{"summarize_clipboard_text"}, "Summarizing clipboard…", "Clipboard summarized", "Clipboard summary failed"},
        {{"list_notes"}, "Reading notes…", "Notes read", "Notes read failed"},
        {{"clean_up_notes"}, "Cleaning notes…", "Notes cleaned", "Notes cleanup failed"},
        {{"create_note"}, "Creating note…", "Note created", "Note failed"},
        {{"create_task_list"}, "Creating task list…", "Task list created", "Task list failed"},
        {{"list_reminders"}, "Reading reminders…", "Reminders read", "Reminders read failed"},
        {{"create_reminder"}, "Creating reminder…", "Reminder created", "Reminder failed"},
        {{"rename_file"}, "Renaming file…", "File renamed", "Rename failed"},
        {{"write_file"}, "Preparing file edit…", "File edit ready", "File edit failed"},
        {{"organize_folder"}, "Organizing folder…", "Folder organized", "Organize failed"},
        {{"batch_move_files", "move_file", "move"}, "Moving files…", "Moved files", "Move step failed"},
        {{"open_application", "open-application"}, "Opening app…", "App opened", "App open failed"},
        {{"open_file", "open-file"}, "Opening file…", "File opened", "File open failed"},
        {{"read_file"}, "Reading file…", "File read", "File read failed"},
        {{"open_url", "open-url", "openurl"}, "Opening URL…", "URL opened", "URL open failed"},
        {{"get_active_application", "active-application"}, "Checking active app…", "Active app checked", "Active app check failed"},
        {{"get_finder_selection", "finder-selection"}, "Reading selected files…", "Selected files read", "Selected files read failed"},
        {{"summarize_selected_text", "selected-text-summary"}, "Summarizing selection…", "Selection summarized", "Selection summary failed"},
        {{"get_selected_text", "selected-text"}, "Reading selection…", "Selection read", "Selection read failed"},
        {{"share"}, "Sharing…", "Shared", "Share failed"},
        {{"get_clipboard_text", "clipboard-text"}, "Reading clipboard…", "Clipboard read", "Clipboard read failed"},
        {{"set_clipboard", "transform_clipboard"}, "Preparing clipboard…", "Clipboard ready", "Clipboard failed"},
        {{"list_shortcuts", "list-shortcuts"}, "Checking Shortcuts…", "Shortcuts checked", "Shortcut check failed"},
        {{"run_shortcut", "run-shortcut"}, "Running Shortcut…", "Shortcut ran", "Shortcut failed"},
        {{"mkdir", "create_dir", "create_directory", "create_folder"}, "Creating folders…", "Folders ready", "Folder creation failed"},
        {{"run_command", "shell"}, "Running command…", "Command finished", "Command failed"},
        {{"summarize_"}, "Summarizing…", "Summary complete", "Summary failed"},
        {{"find_files", "list", "search", "read", "get_file_info"}, "Scanning folder…", "Folder scanned", "Folder scan failed"},
    }};
    return rows;
}

// A move within one folder is shown as the rename it is: "Renaming file…", never "Moving files…".
QString agentProgressToolName(const AgentStep& step)
{
    if (AgentResultParser::isRenameStep(step))
        return QStringLiteral("rename_file");
    return step.toolName.value_or(QStringLiteral("tool"));
}

bool agentProgressFailed(const AgentStep& step)
{
    return step.toolResultIsError.value_or(false);
}

bool progressContainsAny(const QString& text, std::initializer_list<const char*> fragments)
{
    for (const char* fragment : fragments)
        if (text.contains(QLatin1String(fragment)))
            return true;
    return false;
}

// Every run of white space as one blank, trimmed, cut to `limit` characters; none when blank.
std::optional<QString> agentProgressOneLine(const std::optional<QString>& text, qsizetype limit)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression kWhiteSpaceRun(QStringLiteral("\\s+"));
    QString line = *text;
    line.replace(kWhiteSpaceRun, QStringLiteral(" "));
    line = line.trimmed().left(limit);
    if (line.isEmpty())
        return std::nullopt;
    return line;
}

bool isGenericProgressScanTitle(const QString& title)
{
    const QString lower = title.toLower();
    return lower == QLatin1String("scanning folder") || lower == QLatin1String("checking folder") || lower == QLatin1String("checked folder");
}

bool isNamedProgressScanKey(const std::optional<QString>& key)
{
    return key && key->startsWith(QLatin1String("scan:")) && *key != QLatin1String("scan:folder");
}

constexpr qsizetype kProgressArgumentsLimit = 140;
constexpr qsizetype kProgressResultLimit = 180;
constexpr qsizetype kProgressRowsKept = 6;
constexpr qsizetype kPillTextLimit = 42;

}  // namespace

std::optional<QString> AgentFilesystemProgressScope::extractedPath(const QString& arguments)
{
    static const std::array<QRegularExpression, 6> kMembers = [] {
        std::array<QRegularExpression, 6> members;
        const std::array<const char*, 6> keys{"directory", "path", "root", "targetPath", "target_root_path", "folder"};
        for (std::size_t i = 0; i < keys.size(); ++i)
            members[i] = QRegularExpression(QStringLiteral("\"%1\"\\s*:\\s*\"([^\"]+)\"").arg(QLatin1String(keys[i])));
        return members;
    }();
    for (const QRegularExpression& member : kMembers) {
        const QRegularExpressionMatch match = member.match(arguments);
        if (match.hasMatch())
            return match.captured(1);
    }
    return std::nullopt;
}

std::optional<QString> AgentFilesystemProgressScope::displayScope(const std::optional<QString>& arguments)
{
    if (!arguments || arguments->trimmed().isEmpty())
        return std::nullopt;
    std::optional<QString> path = extractedPath(*arguments);
    if (!path) {
        for (const char* folder : {"Desktop", "Downloads", "Documents"})
            if (arguments->contains(QLatin1String(folder), Qt::CaseInsensitive)) {
                path = QString::fromLatin1(folder);
                break;
            }
    }
    if (!path)
        return std::nullopt;
    QString expanded = *path;
    if (expanded.startsWith(QLatin1Char('~')))
        expanded = QDir::homePath() + expanded.mid(1);
    QString trimmed = expanded;
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QString component = trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
    return component.isEmpty() ? expanded : component;
}

std::optional<AgentProgressToolLabels> AgentResultParser::progressToolLabels(const QString& loweredToolName)
{
    for (const AgentProgressLabelRow& row : agentProgressLabelRows())
        if (progressContainsAny(loweredToolName, row.fragments))
            return AgentProgressToolLabels{QString::fromUtf8(row.running), QString::fromUtf8(row.completed), QString::fromUtf8(row.failed)};
    return std::nullopt;
}

QList<AgentProgressToolLabels> AgentResultParser::allProgressToolLabels()
{
    QList<AgentProgressToolLabels> labels;
    for (const AgentProgressLabelRow& row : agentProgressLabelRows())
        labels.append({QString::fromUtf8(row.running), QString::fromUtf8(row.completed), QString::fromUtf8(row.failed)});
    return labels;
}

QString AgentResultParser::progressLabel(const AgentStep& step)
{
    const QString name = agentProgressToolName(step);
    switch (step.kind) {
    case AgentStepKind::thinking: {
        const QString thought = step.text.value_or(QString()).trimmed();
        return thought.isEmpty() ? QStringLiteral("Thinking…") : thought;
    }
    case AgentStepKind::toolCall:
        if (const auto labels = progressToolLabels(name.toLower()))
            return labels->running;
        return NotchProgressPhase::agentToolCall(name).defaultLabel();
    case AgentStepKind::toolResult:
        if (const auto labels = progressToolLabels(name.toLower()))
            return agentProgressFailed(step) ? labels->failed : labels->completed;
        return NotchProgressPhase::agentToolResult(name, agentProgressFailed(step)).defaultLabel();
    case AgentStepKind::textChunk: return QStringLiteral("Writing…");
    case AgentStepKind::finalAnswer: return QStringLiteral("Answer ready");
    case AgentStepKind::error: {
        const QString text = step.text.value_or(QString());
        return text.trimmed().isEmpty() ? QStringLiteral("Something went wrong") : text;
    }
    }
    return {};
}

NotchProgressPhase AgentResultParser::progressPhase(const AgentStep& step)
{
    switch (step.kind) {
    case AgentStepKind::thinking: return NotchProgressPhase::agentThinking();
    case AgentStepKind::toolCall: return NotchProgressPhase::agentToolCall(agentProgressToolName(step));
    case AgentStepKind::toolResult: return NotchProgressPhase::agentToolResult(agentProgressToolName(step), agentProgressFailed(step));
    case AgentStepKind::textChunk: return NotchProgressPhase::agentStreaming();
    case AgentStepKind::finalAnswer: return NotchProgressPhase::ready();
    case AgentStepKind::error: return NotchProgressPhase::agentToolResult(QStringLiteral("agent"), true);
    }
    return NotchProgressPhase::agentThinking();
}

QString AgentResultParser::progressPillText(const QString& label)
{
    QString text = label;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.trimmed();
    if (text.isEmpty())
        return QStringLiteral("Working");
    if (text.size() > kPillTextLimit)
        return text.left(kPillTextLimit - 3).trimmed() + QStringLiteral("...");
    return text;
}

QString AgentResultParser::progressTitle(const AgentStep& step, const std::optional<AssistantFileOperationContext>& fileOperation)
{
    if (!fileOperation) {
        switch (step.kind) {
        case AgentStepKind::thinking: return QStringLiteral("Thinking");
        case AgentStepKind::toolCall:
        case AgentStepKind::toolResult: return NotchProgressPhase::friendlyToolName(agentProgressToolName(step));
        case AgentStepKind::textChunk: return QStringLiteral("Writing");
        case AgentStepKind::finalAnswer: return QStringLiteral("Answer ready");
        case AgentStepKind::error: return QStringLiteral("Step failed");
        }
        return {};
    }
    switch (step.kind) {
    case AgentStepKind::thinking:
        return fileOperation->mode == AssistantFileOperationMode::plan ? QStringLiteral("Preparing plan") : QStringLiteral("Classifying files");
    case AgentStepKind::textChunk: return QStringLiteral("Preparing answer");
    case AgentStepKind::finalAnswer: return QStringLiteral("Finishing up");
    case AgentStepKind::error: return QStringLiteral("Needs attention");
    case AgentStepKind::toolCall:
    case AgentStepKind::toolResult: break;
    }
    const QString name = step.toolName.value_or(QString()).toLower();
    const bool isResult = step.kind == AgentStepKind::toolResult;
    if (AgentResultParser::isRenameStep(step))
        return QStringLiteral("Renaming file");
    if (name.contains(QLatin1String("move")))
        return QStringLiteral("Moving files");
    if (progressContainsAny(name, {"mkdir", "create_dir", "create_directory", "make_directory", "create_folder"}))
        return QStringLiteral("Creating folders");
    const std::optional<QString> scope = AgentFilesystemProgressScope::displayScope(step.toolArguments);
    if (name.contains(QLatin1String("local_file_search")) && scope)
        return (isResult ? QStringLiteral("Checked ") : QStringLiteral("Searching ")) + *scope;
    if (progressContainsAny(name, {"list", "search", "get_file_info", "read_file"})) {
        if (!scope)
            return QStringLiteral("Scanning folder");
        return (isResult ? QStringLiteral("Checked ") : QStringLiteral("Checking ")) + *scope;
    }
    return QStringLiteral("Finishing up");
}

std::optional<QString> AgentResultParser::summarizedToolResult(const std::optional<QString>& output)
{
    return agentProgressOneLine(output, kProgressResultLimit);
}

std::optional<QString> AgentResultParser::normalizedProgressKey(const AssistantAgentProgressStep& step)
{
    const QString title = step.title.trimmed();
    if (title.isEmpty())
        return std::nullopt;
    const QString lower = title.toLower();
    for (const char* prefix : {"searching ", "checking ", "checked "}) {
        if (lower.startsWith(QLatin1String(prefix))) {
            const QString rest = lower.mid(qsizetype(qstrlen(prefix))).trimmed();
            return QStringLiteral("scan:") + (rest.isEmpty() ? QStringLiteral("folder") : rest);
        }
    }
    if (isGenericProgressScanTitle(lower))
        return QStringLiteral("scan:folder");
    return lower;
}

QList<AssistantAgentProgressStep> AgentResultParser::compactProgressSteps(const QList<AssistantAgentProgressStep>& steps)
{
    QList<AssistantAgentProgressStep> result;
    for (const AssistantAgentProgressStep& step : steps) {
        if (!result.isEmpty()) {
            const AssistantAgentProgressStep& last = result.constLast();
            if (last.title == step.title && last.state == step.state && last.detail == step.detail)
                continue;
        }
        const std::optional<QString> key = normalizedProgressKey(step);
        if (isNamedProgressScanKey(key) && !result.isEmpty() && isGenericProgressScanTitle(result.constLast().title))
            result.removeLast();
        else if (isGenericProgressScanTitle(step.title) && !result.isEmpty() && isNamedProgressScanKey(normalizedProgressKey(result.constLast())))
            continue;
        qsizetype found = -1;
        if (key) {
            for (qsizetype i = result.size() - 1; i >= 0; --i)
                if (normalizedProgressKey(result.at(i)) == key) {
                    found = i;
                    break;
                }
        }
        if (found < 0) {
            result.append(step);
            continue;
        }
        AssistantAgentProgressStep& earlier = result[found];
        earlier.title = step.title;
        if (step.detail)
            earlier.detail = step.detail;
        if (earlier.state != AssistantAgentProgressStepState::failed)
            earlier.state = step.state;
    }
    if (result.size() > kProgressRowsKept)
        result = result.mid(result.size() - kProgressRowsKept);
    return result;
}

AssistantAgentRenderPayload AgentResultParser::progressPayload(const QString& query, const QList<AgentStep>& steps,
                                                               const QString& streamingText, const std::optional<QString>& progressSummary,
                                                               const std::optional<AssistantFileOperationContext>& fileOperation)
{
    using State = AssistantAgentProgressStepState;
    QList<AssistantAgentProgressStep> rows;
    const auto row = [](QString title, std::optional<QString> detail, State state) {
        AssistantAgentProgressStep made;
        made.title = std::move(title);
        made.detail = std::move(detail);
        made.state = state;
        return made;
    };
    for (const AgentStep& step : steps) {
        const QString title = progressTitle(step, fileOperation);
        switch (step.kind) {
        case AgentStepKind::thinking:
        case AgentStepKind::textChunk: break;
        case AgentStepKind::toolCall: rows.append(row(title, agentProgressOneLine(step.toolArguments, kProgressArgumentsLimit), State::active)); break;
        case AgentStepKind::toolResult: {
            const std::optional<QString> summary = summarizedToolResult(step.toolResultContent);
            const State state = agentProgressFailed(step) ? State::failed : State::completed;
            qsizetype call = -1;
            for (qsizetype i = rows.size() - 1; i >= 0; --i)
                if (rows.at(i).title == title) {
                    call = i;
                    break;
                }
            if (call < 0) {
                rows.append(row(title, summary, state));
                break;
            }
            rows[call].state = state;
            if (summary)
                rows[call].detail = summary;
            break;
        }
        case AgentStepKind::finalAnswer: rows.append(row(title, std::nullopt, State::completed)); break;
        case AgentStepKind::error: rows.append(row(title, step.text, State::failed)); break;
        }
    }

    AssistantAgentRenderPayload payload;
    payload.query = query;
    payload.markdown = streamingText;
    payload.progressSummary = progressSummary;
    payload.progressSteps = compactProgressSteps(rows);
    if (fileOperation)
        payload.fileOperationMode = fileOperation->mode;
    // Task, tool pool and loop belong to the finished answer only.
    const AssistantAgentOrchestrationFrames latest = AssistantAgentOrchestrationFrames::latestOf(steps);
    payload.subagentSpawner = latest.subagentSpawner;
    payload.sidechainTranscript = latest.sidechainTranscript;
    payload.contextCompaction = latest.contextCompaction;
    payload.memoryFrame = latest.memoryFrame;
    payload.plannerFrame = latest.plannerFrame;
    return payload;
}

}  // namespace ploxen
