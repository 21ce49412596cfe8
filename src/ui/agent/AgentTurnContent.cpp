/*
 * Copies a render payload into plain fields and answers, from those fields alone, which sections
 * are shown and with what words. hasResolvedPrimaryContent is the main switch: once it is true,
 * progress, tool calls and reasoning disappear even in the panel. A file plan or an execution
 * receipt also displaces the orchestration strip, the found files and the action confirmations.
 * Text comparisons go through normalizeComparisonText, so case and spacing do not matter in them.
 */
#include "ui/agent/AgentTurnContent.h"

#include "ui/agent/AgentFileActionPresentation.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

namespace ploxen {

namespace {

// Compiled once and shared. The Unicode option makes \s match blanks beyond ASCII too, such as a
// no-break space.
const QRegularExpression& whitespaceRun()
{
    static const QRegularExpression re(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Works on a copy, since replace changes the string in place. Trimming comes last and removes the
// single blank that a run at either end leaves.
QString collapsedWhitespace(const QString& text)
{
    return QString(text).replace(whitespaceRun(), QStringLiteral(" ")).trimmed();
}

// The suffix follows the plural: 1 with "file" and " found" gives "1 file found", 3 gives "3 files
// found".
QString counted(qint64 count, const char* singular, const char* suffix = "")
{
    return QStringLiteral("%1 %2%3%4")
        .arg(count)
        .arg(QLatin1String(singular), count == 1 ? QString() : QStringLiteral("s"), QLatin1String(suffix));
}

}  // namespace

AgentTurnContent::AgentTurnContent(const AssistantAgentRenderPayload& payload, Presentation presentation)
    : presentation(presentation)
    , query(payload.query)
    , progressSummary(payload.progressSummary)
    , progressSteps(payload.progressSteps)
    , fileResults(payload.fileResults)
    , fileGroups(payload.fileGroups)
    , filePlan(payload.filePlan)
    , fileExecutionReceipt(payload.fileExecutionReceipt)
    , actionConfirmations(payload.actionConfirmations)
    , errors(payload.errors)
    , markdownText(payload.markdown)
{
    if (payload.reasoningDetails)
        reasoningDetails = payload.reasoningDetails->trimmed();
    for (const AssistantAgentToolTracePayload& t : payload.toolTraces)
        toolTraces.append({t.id, t.friendlyName, t.toolName, t.args, t.result, t.isError});
    const bool hasPlanGraph = payload.agentLoop && payload.agentLoop->planGraph;
    // An agent loop counts only when it carries a plan graph; a loop with nothing but a repair
    // does not bring up the strip.
    hasOrchestrationFrame = payload.plannerFrame || payload.subagentSpawner || hasPlanGraph;
    // Without a repair these fields stay empty, which repairAdvice reads as no advice.
    if (payload.agentLoop && payload.agentLoop->repair) {
        const AssistantAgentLoopRepairPayload& repair = *payload.agentLoop->repair;
        repairStatus = repair.status;
        repairSafeAction = repair.safeRepairAction.trimmed();
        repairFailureCategory = repair.failureCategory;
    }
}

// The state word travels in the toolName field, so steps can be drawn by the same list as real
// tool calls. Any state other than completed or failed reads "running".
QList<AgentTurnTrace> AgentTurnContent::progressStepTraces() const
{
    QList<AgentTurnTrace> traces;
    for (const AssistantAgentProgressStep& step : progressSteps) {
        QString word = QStringLiteral("running");
        if (step.state == AssistantAgentProgressStepState::completed)
            word = QStringLiteral("done");
        else if (step.state == AssistantAgentProgressStepState::failed)
            word = QStringLiteral("failed");
        traces.append({step.id, step.title, word, std::nullopt, std::nullopt,
                       step.state == AssistantAgentProgressStepState::failed});
    }
    return traces;
}

// Errors and confirmations do not count as content: an answer that has only those keeps its
// working details in the panel.
bool AgentTurnContent::hasResolvedPrimaryContent() const
{
    return !markdownText.trimmed().isEmpty() || !fileResults.isEmpty() || !fileGroups.isEmpty() || filePlan ||
           fileExecutionReceipt;
}

bool AgentTurnContent::showsProgress() const
{
    return presentation == Presentation::panel && !progressSteps.isEmpty() && !hasResolvedPrimaryContent();
}

QString AgentTurnContent::progressHeader() const
{
    return progressSummary.value_or(QStringLiteral("Progress"));
}

bool AgentTurnContent::showsToolCalls() const
{
    return presentation == Presentation::panel && !toolTraces.isEmpty() && !hasResolvedPrimaryContent();
}

// Unlike the other working details, the strip stays beside a finished text answer; only a plan or
// a receipt removes it.
bool AgentTurnContent::showsOrchestrationStrip() const
{
    return presentation == Presentation::panel && !filePlan && !fileExecutionReceipt && hasOrchestrationFrame;
}

// The presentation is not tested, so a chat bubble lists found files too.
bool AgentTurnContent::showsFoundFiles() const
{
    return !filePlan && !fileExecutionReceipt && (!fileGroups.isEmpty() || !fileResults.isEmpty());
}

QString AgentTurnContent::foundFilesHeader() const
{
    // Groups take precedence over flat results. Their totalCount is summed, not the entries they
    // list: groups of 5 and 7 give "12 items".
    if (fileGroups.isEmpty())
        return counted(fileResults.size(), "file", " found");
    qint64 total = 0;
    for (const AssistantAgentFileGroupPayload& group : fileGroups)
        total += group.totalCount;
    return counted(total, "item");
}

bool AgentTurnContent::showsReasoning() const
{
    return presentation == Presentation::panel && !hasResolvedPrimaryContent() && reasoningDetails &&
           !normalizeComparisonText(*reasoningDetails).isEmpty();
}

QList<AssistantAgentActionConfirmationPayload> AgentTurnContent::distinctActionConfirmations() const
{
    QList<AssistantAgentActionConfirmationPayload> kept;
    QSet<QString> seen;
    for (const AssistantAgentActionConfirmationPayload& confirmation : actionConfirmations) {
        // The key is built from the joined text, and the first confirmation with a given key wins,
        // in the payload's order. "Open" with "Notes" and "open notes" with an empty detail share
        // the key "open notes", so the second is dropped. A confirmation without any text is
        // dropped as well.
        const QString key = normalizeComparisonText(confirmation.action + u' ' + confirmation.detail);
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(confirmation);
    }
    return kept;
}

// Confirmations stand in for a missing answer: any text, file list, plan or receipt hides them.
bool AgentTurnContent::shouldShowActionConfirmations() const
{
    return presentation == Presentation::panel && markdownText.trimmed().isEmpty() &&
           !distinctActionConfirmations().isEmpty() && !filePlan && !fileExecutionReceipt && fileResults.isEmpty() &&
           fileGroups.isEmpty();
}

// Gives advice only when a repair is called for, names an action, and the answer does not already
// say it.
std::optional<AgentRepairAdvice> AgentTurnContent::repairAdvice() const
{
    if (!repairStatus || *repairStatus == QLatin1String("not_needed"))
        return std::nullopt;
    if (!repairSafeAction || repairSafeAction->isEmpty())
        return std::nullopt;
    const QString action = normalizeComparisonText(*repairSafeAction);
    if (action.isEmpty())
        return std::nullopt;
    // Both sides are normalised, so an answer containing "pick  a Folder" already covers the
    // advice "Pick a folder".
    const QString answer = normalizeComparisonText(markdownText);
    if (!answer.isEmpty() && answer.contains(action))
        return std::nullopt;
    QString title = QStringLiteral("Next safe step");
    // The status decides first. The failure category is looked at only when none of these statuses
    // matched, so "not_retryable" with "not_found" still reads "Stopped safely".
    if (*repairStatus == QLatin1String("needs_user_confirmation"))
        title = QStringLiteral("Needs confirmation");
    else if (*repairStatus == QLatin1String("needs_user_input"))
        title = QStringLiteral("Needs clearer target");
    else if (*repairStatus == QLatin1String("not_retryable"))
        title = QStringLiteral("Stopped safely");
    else if (repairFailureCategory.value_or(QString()) == QLatin1String("not_found"))
        title = QStringLiteral("Needs clearer target");
    return AgentRepairAdvice{title, *repairSafeAction};
}

QString AgentTurnContent::visibleMarkdown() const
{
    return AgentFileActionPresentation::visibleMarkdown(markdownText, filePlan || fileExecutionReceipt);
}

QString AgentTurnContent::normalizeComparisonText(const QString& text)
{
    return collapsedWhitespace(text.toLower());
}

QString AgentTurnContent::compactReasoningSnippet(const QString& text)
{
    const QString compact = collapsedWhitespace(text);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, compact);
    int count = 0;
    while (graphemes.toNextBoundary() >= 0) {
        // Counts graphemes after the blanks are collapsed. Exactly 120 are returned uncut, because
        // the boundary then lies at the end of the text; with 121 the first 120 are kept and the
        // ellipsis added.
        if (++count == 120) {
            const qsizetype end = graphemes.position();
            return end < compact.size() ? compact.left(end) + QChar(0x2026) : compact;
        }
    }
    return compact;
}

}  // namespace ploxen
