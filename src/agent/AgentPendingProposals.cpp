#include "agent/AgentPendingProposals.h"

#include "agent/AgentAnswerMarkdown.h"

#include "agent/AssistantRuntimeConfirmationActionID.h"
#include "agent/AssistantWorkflowProposalCopy.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace ploxen::AgentPendingProposals {

namespace {

using Workflow = AssistantAgentStructuredWorkflow;
using ActionKind = AssistantAgentStructuredNextActionKind;
using Action = AssistantAgentStructuredNextActionPayload;
using Proposal = AssistantAgentPendingProposalPayload;
namespace NextActions = AssistantAgentStructuredNextActions;

const QString kConfirmedActionId = QStringLiteral("confirmedActionId");
const QString kSelectedNextActionId = QStringLiteral("selectedNextActionId");
// The move a card shows, kept with its confirmation: the application runs only that move.
const QString kConfirmedSourcePath = QStringLiteral("confirmedSourcePath");
const QString kConfirmedDestinationPath = QStringLiteral("confirmedDestinationPath");
// What else a card names for its confirmation: a new folder's path, an undo record's id.
const QString kConfirmedTarget = QStringLiteral("confirmedTarget");

QString strategyText(AssistantFileOrganizationStrategy strategy)
{
    return QStringLiteral("Strategy: ") + rawValueOf(strategy).replace(QLatin1Char('_'), QLatin1Char(' '));
}

bool isEligible(const Action& action)
{
    return action.kind == ActionKind::automatic || action.kind == ActionKind::finder || action.kind == ActionKind::terminal
        || action.kind == ActionKind::confirm;
}

AssistantFileOperationContext executeOperation(std::optional<QString> root, std::optional<AssistantFileOrganizationStrategy> strategy,
                                               const std::optional<AssistantFileOperationContext>& requested)
{
    AssistantFileOperationContext operation;
    operation.mode = AssistantFileOperationMode::execute;
    operation.targetRootPath = std::move(root);
    operation.organizationStrategy = strategy;
    operation.requestedSort = requested ? requested->requestedSort : std::nullopt;
    operation.requiresConfirmation = true;
    return operation;
}

std::optional<Proposal> planProposal(const AssistantActionRequest& request, const AssistantAgentRenderPayload& render, const QString& query)
{
    if (!render.filePlan)
        return std::nullopt;
    const auto& plan = *render.filePlan;
    QStringList lines{QStringLiteral("Target folder: ") + plan.targetRootPath, strategyText(plan.strategy),
                      QStringLiteral("Items in plan: %1").arg(plan.itemCount),
                      QStringLiteral("Skipped by default: %1").arg(plan.skippedCount)};
    if (!plan.destinations.isEmpty()) {
        QStringList previews;
        for (const auto& destination : plan.destinations.mid(0, 4))
            previews.append(QStringLiteral("%1 (%2)").arg(destination.title).arg(destination.itemCount));
        lines.append(QStringLiteral("Preview groups: ") + previews.join(QStringLiteral(", ")));
    }
    return Proposal{query, QStringLiteral("Organize files"), lines.join(QLatin1Char('\n')), proposalPayloadDictionary(query),
                    executeOperation(plan.targetRootPath, plan.strategy, request.fileOperation), {}};
}

std::optional<Proposal> inspectProposal(const AssistantActionRequest& request, const AssistantAgentRenderPayload& render,
                                        const QString& query)
{
    const auto& operation = *request.fileOperation;
    if (!operation.targetRootPath || !operation.organizationStrategy)
        return std::nullopt;
    if ((render.fileResults.isEmpty() && render.fileGroups.isEmpty()) || render.hasSuccessfulOpenProof())
        return std::nullopt;
    qint64 grouped = 0;
    QStringList titles;
    for (const auto& group : render.fileGroups) {
        grouped += group.totalCount;
        if (!group.title.isEmpty() && group.title != QLatin1String("Folders"))
            titles.append(group.title);
    }
    const qint64 items = std::max<qint64>(render.fileResults.size(), grouped);
    QStringList lines{QStringLiteral("Target folder: ") + *operation.targetRootPath, strategyText(*operation.organizationStrategy)};
    if (items != 0)
        lines.append(QStringLiteral("Items ready: %1").arg(items));
    if (!titles.isEmpty())
        lines.append(QStringLiteral("Suggested groups: ") + titles.mid(0, 4).join(QStringLiteral(", ")));
    return Proposal{query, QStringLiteral("Organize files"), lines.join(QLatin1Char('\n')), proposalPayloadDictionary(query),
                    executeOperation(operation.targetRootPath, operation.organizationStrategy, request.fileOperation), {}};
}

// The file operation a structured file answer asks to carry out, if any.
std::optional<AssistantFileOperationContext> structuredFileOperation(const AssistantActionRequest& request,
                                                                     const AssistantAgentRenderPayload& render)
{
    const auto& structured = *render.structuredPayload;
    QMap<QString, QString> source;
    const auto confirming = std::find_if(structured.nextActions.cbegin(), structured.nextActions.cend(),
                                         [](const Action& action) { return action.isRuntimeConfirmationAction(); });
    if (confirming != structured.nextActions.cend())
        source = confirming->payload;
    else if (!structured.nextActions.isEmpty())
        source = structured.nextActions.first().payload;

    const auto& requested = request.fileOperation;
    const auto present = [](const std::optional<QString>& value) { return value && !value->isEmpty(); };
    const auto sourceValue = [&](const QString& key) -> std::optional<QString> {
        return source.contains(key) ? std::optional<QString>(source.value(key)) : std::nullopt;
    };
    const std::optional<QString> requestRoot = requested ? requested->targetRootPath : std::nullopt;
    const std::optional<QString> planRoot = render.filePlan ? std::optional<QString>(render.filePlan->targetRootPath) : std::nullopt;
    const std::optional<QString> receiptRoot =
        render.fileExecutionReceipt ? std::optional<QString>(render.fileExecutionReceipt->targetRootPath) : std::nullopt;
    QList<std::optional<QString>> candidates;
    if (source.value(QStringLiteral("toolName")).toLower() == QLatin1String("batch_move_files"))
        candidates = {sourceValue(QStringLiteral("sourceRootPath")), requestRoot, planRoot, sourceValue(QStringLiteral("targetRootPath")),
                      receiptRoot};
    else
        candidates = {sourceValue(QStringLiteral("targetRootPath")), planRoot, receiptRoot, requestRoot};
    std::optional<QString> root;
    for (const auto& candidate : candidates) {
        if (present(candidate)) {
            root = candidate;
            break;
        }
    }

    std::optional<AssistantFileOrganizationStrategy> strategy =
        caseOfRawValue<AssistantFileOrganizationStrategy>(source.value(QStringLiteral("strategy")));
    if (!strategy && render.filePlan)
        strategy = render.filePlan->strategy;
    if (!strategy && render.fileExecutionReceipt)
        strategy = render.fileExecutionReceipt->strategy;
    if (!strategy && requested)
        strategy = requested->organizationStrategy;

    std::optional<AssistantFileOperationMode> mode;
    if (requested) {
        mode = requested->mode;
    } else {
        switch (structured.executionMode) {
        case AssistantAgentStructuredExecutionMode::inspect: mode = AssistantFileOperationMode::inspect; break;
        case AssistantAgentStructuredExecutionMode::plan: mode = AssistantFileOperationMode::plan; break;
        case AssistantAgentStructuredExecutionMode::draft: break;
        default: mode = AssistantFileOperationMode::execute; break;
        }
    }
    if (!mode)
        return std::nullopt;
    if (*mode != AssistantFileOperationMode::execute && !root && !strategy)
        return std::nullopt;
    return executeOperation(root, strategy, requested);
}

}  // namespace

namespace {

// A successful tool result that asks the user to confirm, with the well-formed id it issued.
struct ConfirmationRequest {
    QString id;
    QJsonObject output;
};
std::optional<ConfirmationRequest> confirmationRequestOf(const AgentStep& step)
{
    if (step.kind != AgentStepKind::toolResult || step.toolResultIsError == true || !step.toolResultContent)
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(step.toolResultContent->toUtf8()).object();
    if (object.value(QStringLiteral("requiresConfirmation")).toBool(false) != true)
        return std::nullopt;
    const auto id = AssistantRuntimeConfirmationActionID::sanitized(object.value(QStringLiteral("confirmationId")).toString());
    if (!id)
        return std::nullopt;
    return ConfirmationRequest{*id, object};
}

// The card's payload keeps the paths it shows; none of an earlier card's stay.
void bindShownMove(QMap<QString, QString>& payload, const QString& from, const QString& to)
{
    payload.remove(kConfirmedSourcePath);
    payload.remove(kConfirmedDestinationPath);
    payload.remove(kConfirmedTarget);
    if (from.isEmpty() || to.isEmpty())
        return;
    payload.insert(kConfirmedSourcePath, from);
    payload.insert(kConfirmedDestinationPath, to);
}

}  // namespace

QSet<QString> issuedConfirmationIds(const QList<AgentStep>& steps)
{
    QSet<QString> ids;
    for (const AgentStep& step : steps)
        if (auto request = confirmationRequestOf(step))
            ids.insert(request->id);
    return ids;
}

QMap<QString, QString> proposalPayloadDictionary(const QString& query)
{
    return {{QStringLiteral("query"), query},
            {QStringLiteral("requiresFilesystemTools"), QStringLiteral("true")},
            {QStringLiteral("requiresFilesystemMCP"), QStringLiteral("true")},
            {QStringLiteral("requiresLocalFileSearch"), QStringLiteral("false")},
            {QStringLiteral("requiresFetchTools"), QStringLiteral("false")}};
}

QString workflowTitle(Workflow workflow, const std::optional<Action>& selected)
{
    switch (workflow) {
    case Workflow::file: return QStringLiteral("Organize files");
    case Workflow::document:
    case Workflow::research: return QStringLiteral("Next step");
    case Workflow::connector: return AssistantConnectorWorkflowProposalCopy::title(selected).value_or(QStringLiteral("Next step"));
    case Workflow::macOSAutomation:
        return AssistantMacOSAutomationWorkflowProposalCopy::title(selected).value_or(QStringLiteral("Next step"));
    case Workflow::generic:
        if (selected && !selected->label.trimmed().isEmpty())
            return selected->label.trimmed();
        return QStringLiteral("Next step");
    }
    return QStringLiteral("Next step");
}

std::optional<Proposal> structuredPendingProposalPayload(const AssistantActionRequest& request, const AssistantAgentRenderPayload& render,
                                                         const QString& query, const QSet<QString>& issuedIds)
{
    if (!render.structuredPayload)
        return std::nullopt;
    const auto& structured = *render.structuredPayload;
    if (structured.workflow == Workflow::document || structured.workflow == Workflow::research)
        return std::nullopt;
    QList<Action> eligible;
    for (const auto& action : structured.nextActions)
        if (isEligible(action))
            eligible.append(action);
    if (eligible.isEmpty())
        return std::nullopt;

    // Only an id the runtime issued in this run confirms anything: the model cannot name one.
    std::optional<QString> confirmedId = NextActions::runtimeConfirmedActionId(eligible);
    if (confirmedId && !issuedIds.contains(*confirmedId))
        confirmedId.reset();
    if ((structured.workflow == Workflow::connector || structured.workflow == Workflow::macOSAutomation
         || structured.workflow == Workflow::generic)
        && !confirmedId)
        return std::nullopt;
    std::optional<AssistantFileOperationContext> operation;
    if (structured.workflow == Workflow::file) {
        operation = structuredFileOperation(request, render);
        if (!operation)
            return std::nullopt;
    }

    const std::optional<Action> primary = NextActions::primaryRuntimeConfirmationAction(eligible);
    std::optional<Action> selected = primary;
    if (!selected) {
        for (const auto& action : eligible)
            if (action.style == AssistantAgentStructuredNextActionStyle::primary) {
                selected = action;
                break;
            }
    }
    if (!selected)
        selected = eligible.first();

    // The payload is the run's own: the action adds only which action was chosen and its id, so
    // the model cannot change the query, the tool flags, the lane or the plan behind the card.
    QMap<QString, QString> payload =
        structured.workflow == Workflow::file ? proposalPayloadDictionary(query) : request.payload;
    payload.insert(QStringLiteral("query"), query);
    payload.remove(kConfirmedActionId);
    if (confirmedId)
        payload.insert(kConfirmedActionId, *confirmedId);
    if (selected->payload.contains(kSelectedNextActionId))
        payload.insert(kSelectedNextActionId, selected->payload.value(kSelectedNextActionId));
    else if (primary)
        payload.insert(kSelectedNextActionId, primary->id);

    QStringList lines;
    if (const QString summary = structured.summary.trimmed(); !summary.isEmpty())
        lines.append(summary);
    if (operation && operation->targetRootPath)
        lines.append(QStringLiteral("Target folder: ") + *operation->targetRootPath);
    if (operation && operation->organizationStrategy)
        lines.append(strategyText(*operation->organizationStrategy));
    std::optional<QString> detail;
    if (structured.workflow == Workflow::connector)
        detail = AssistantConnectorWorkflowProposalCopy::detailLine(selected);
    else if (structured.workflow == Workflow::macOSAutomation)
        detail = AssistantMacOSAutomationWorkflowProposalCopy::detailLine(selected);
    if (detail)
        lines.append(*detail);
    return Proposal{query, workflowTitle(structured.workflow, selected), lines.join(QLatin1Char('\n')), payload, operation, eligible};
}

namespace {

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash > 0 ? path.left(slash) : slash == 0 ? QStringLiteral("/") : QString();
}

// What one runtime change shows on its card: title, button, the lines, what the confirmation
// binds (the move's paths, or the new folder's path or the undo record's id), and the folder the
// change lands in, which its receipt reports once the user's click has it carried out.
struct RuntimeChange {
    QString title;
    QString label;
    QStringList lines;
    QString from;
    QString to;
    QString target;
    QString landsIn;
    bool renames = false;
};

RuntimeChange runtimeChangeOf(const QString& tool, const QJsonObject& object)
{
    RuntimeChange change;
    if (tool == QLatin1String("create_folder")) {
        change.title = QStringLiteral("Create folder");
        change.label = QStringLiteral("Create folder");
        change.target = object.value(QStringLiteral("path")).toString();
        if (!change.target.isEmpty())
            change.lines.append(QStringLiteral("New folder: ") + change.target);
        change.landsIn = parentOf(change.target);
        return change;
    }
    if (tool == QLatin1String("undo_file_operation")) {
        change.title = QStringLiteral("Undo file action");
        change.label = QStringLiteral("Undo");
        change.target = object.value(QStringLiteral("taskId")).toString();
        for (const QJsonValue& value : object.value(QStringLiteral("moves")).toArray()) {
            const QJsonObject move = value.toObject();
            const QString back = move.value(QStringLiteral("destinationPath")).toString();
            change.lines.append(QStringLiteral("From: ") + move.value(QStringLiteral("sourcePath")).toString());
            change.lines.append(QStringLiteral("To: ") + back);
            if (change.landsIn.isEmpty())
                change.landsIn = parentOf(back);
        }
        for (const QJsonValue& copy : object.value(QStringLiteral("removesCopies")).toArray()) {
            change.lines.append(QStringLiteral("Remove the copy: ") + copy.toString());
            if (change.landsIn.isEmpty())
                change.landsIn = parentOf(copy.toString());
        }
        for (const QJsonValue& folder : object.value(QStringLiteral("removesFolders")).toArray()) {
            change.lines.append(QStringLiteral("Remove the folder (when empty): ") + folder.toString());
            if (change.landsIn.isEmpty())
                change.landsIn = parentOf(folder.toString());
        }
        return change;
    }
    const bool isMove = tool == QLatin1String("move_file");
    change.title = isMove ? QStringLiteral("Move file") : QStringLiteral("Confirm change");
    change.label = isMove ? QStringLiteral("Move") : QStringLiteral("Confirm");
    change.from = object.value(QStringLiteral("sourcePath")).toString();
    change.to = object.value(QStringLiteral("destinationPath")).toString();
    // A move that stays in its folder gives the file a new name: it is a rename, and says so.
    if (isMove && !change.from.isEmpty() && parentOf(change.from) == parentOf(change.to) && change.from != change.to) {
        change.title = QStringLiteral("Rename file");
        change.label = QStringLiteral("Rename");
        change.renames = true;
    }
    if (!change.from.isEmpty())
        change.lines.append(QStringLiteral("From: ") + change.from);
    if (!change.to.isEmpty())
        change.lines.append(QStringLiteral("To: ") + change.to);
    if (isMove)
        change.landsIn = parentOf(change.to);
    return change;
}

}  // namespace

std::optional<Proposal> runtimeConfirmationProposal(const AssistantActionRequest& request, const QString& query,
                                                    const QList<AgentStep>& steps)
{
    for (const AgentStep& step : steps) {
        const auto asked = confirmationRequestOf(step);
        if (!asked)
            continue;
        const QString& id = asked->id;
        const auto parts = AssistantRuntimeConfirmationActionID::parts(id);
        const RuntimeChange change = runtimeChangeOf(parts ? parts->tool : QString(), asked->output);
        Action confirm;
        confirm.id = id;
        confirm.label = change.label;
        confirm.kind = ActionKind::confirm;
        confirm.style = AssistantAgentStructuredNextActionStyle::primary;
        confirm.payload.insert(kConfirmedActionId, id);
        // The card's button is named for the tool; a rename runs as the move it is.
        if (change.renames)
            confirm.payload.insert(QStringLiteral("toolName"), QStringLiteral("rename_file"));
        QMap<QString, QString> payload = request.payload;
        payload.insert(QStringLiteral("query"), query);
        payload.insert(kConfirmedActionId, id);
        payload.insert(kSelectedNextActionId, confirm.id);
        bindShownMove(payload, change.from, change.to);
        if (!change.target.isEmpty())
            payload.insert(kConfirmedTarget, change.target);
        std::optional<AssistantFileOperationContext> operation;
        if (!change.landsIn.isEmpty())
            operation = executeOperation(change.landsIn, std::nullopt, request.fileOperation);
        return Proposal{query, change.title, change.lines.join(QLatin1Char('\n')), payload, operation, {confirm}};
    }
    return std::nullopt;
}

std::optional<Proposal> pendingProposalPayload(const AssistantActionRequest& request, const AssistantAgentRenderPayload& render,
                                               const QString& query, const QList<AgentStep>& steps)
{
    if (request.intent != AssistantActionIntent::agentWorkflow)
        return std::nullopt;
    if (auto structured = structuredPendingProposalPayload(request, render, query, issuedConfirmationIds(steps))) {
        // A move the runtime proposed shows on the card what it moves, and only that may run.
        QString from;
        QString to;
        for (const AgentStep& step : steps) {
            const auto asked = confirmationRequestOf(step);
            if (asked && asked->id == structured->payload.value(kConfirmedActionId)) {
                from = asked->output.value(QStringLiteral("sourcePath")).toString();
                to = asked->output.value(QStringLiteral("destinationPath")).toString();
                break;
            }
        }
        bindShownMove(structured->payload, from, to);
        if (structured->payload.contains(kConfirmedSourcePath)) {
            QStringList lines = structured->details.isEmpty() ? QStringList() : QStringList{structured->details};
            lines.append({QStringLiteral("From: ") + from, QStringLiteral("To: ") + to});
            structured->details = lines.join(QLatin1Char('\n'));
        }
        return structured;
    }
    if (auto runtime = runtimeConfirmationProposal(request, query, steps))
        return runtime;
    if (!request.fileOperation)
        return std::nullopt;
    switch (request.fileOperation->mode) {
    case AssistantFileOperationMode::execute: return std::nullopt;
    case AssistantFileOperationMode::plan: return planProposal(request, render, query);
    case AssistantFileOperationMode::inspect: return inspectProposal(request, render, query);
    }
    return std::nullopt;
}

QMap<QString, QString> confirmationPayload(const Proposal& proposal, const std::optional<QString>& selectedNextActionId)
{
    std::optional<Action> action;
    const QString wanted = selectedNextActionId.value_or(QString()).trimmed();
    for (const auto& candidate : proposal.nextActions)
        if (!wanted.isEmpty() && candidate.id == wanted) {
            action = candidate;
            break;
        }
    if (!action)
        action = NextActions::primaryRuntimeConfirmationAction(proposal.nextActions);
    QMap<QString, QString> payload = proposal.payload;
    if (!action)
        return payload;
    // The id the proposal was built with is the one the runtime issued; an action cannot swap in
    // another.
    if (auto id = AssistantRuntimeConfirmationActionID::sanitized(payload.value(kConfirmedActionId)))
        payload.insert(kConfirmedActionId, *id);
    else
        payload.remove(kConfirmedActionId);
    if (!payload.contains(kSelectedNextActionId))
        payload.insert(kSelectedNextActionId, action->id);
    return payload;
}

namespace {

// The one move the card names, both ends cleaned; none for a card of another change.
std::optional<std::pair<QString, QString>> cardMove(const QMap<QString, QString>& cardPayload)
{
    const QString from = cardPayload.value(kConfirmedSourcePath).trimmed();
    const QString to = cardPayload.value(kConfirmedDestinationPath).trimmed();
    if (from.isEmpty() || to.isEmpty())
        return std::nullopt;
    return std::pair{QDir::cleanPath(from), QDir::cleanPath(to)};
}

// "1 item", "2 items": the answer's files the card's move is about (at least the one it names).
QString itemsOf(const AssistantAgentRenderPayload& answer)
{
    qint64 count = answer.fileResults.size();
    if (!answer.fileGroups.isEmpty()) {
        count = 0;
        for (const AssistantAgentFileGroupPayload& group : answer.fileGroups)
            count += group.totalCount;
    }
    count = std::max<qint64>(count, 1);
    return QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

}  // namespace

AssistantAgentRenderPayload whileTheMoveWaits(AssistantAgentRenderPayload answer, const QMap<QString, QString>& cardPayload)
{
    // A new name in the same folder is a rename: nothing moves.
    const std::optional<std::pair<QString, QString>> move = cardMove(cardPayload);
    if (!move || answer.fileExecutionReceipt || folderOf(move->first) == folderOf(move->second))
        return answer;
    answer.markdown = QStringLiteral("Ready to move %1 to %2.").arg(itemsOf(answer), AgentResultParser::humanFolderLabel(folderOf(move->second), std::nullopt));
    return answer;
}

AssistantAgentRenderPayload afterTheMove(AssistantAgentRenderPayload answer, const QMap<QString, QString>& cardPayload)
{
    const std::optional<std::pair<QString, QString>> move = cardMove(cardPayload);
    if (!move)
        return answer;
    const auto& [from, to] = *move;
    const QString fromFolder = QFileInfo(folderOf(from)).fileName();
    const QString toFolder = QFileInfo(folderOf(to)).fileName();
    const auto moved = [&](auto& entry) {
        if (QDir::cleanPath(entry.path) != from)
            return false;
        entry.path = to;
        entry.name = QFileInfo(to).fileName();
        return true;
    };
    for (AssistantAgentFileResultPayload& file : answer.fileResults)
        moved(file);
    for (AssistantAgentFileGroupPayload& group : answer.fileGroups) {
        bool any = false;
        for (AssistantAgentFileEntryPayload& entry : group.items)
            any = moved(entry) || any;
        // A group named for the folder the file was in is named for the one it is in now, when
        // nothing else of it stayed behind.
        const bool allMoved = std::all_of(group.items.cbegin(), group.items.cend(),
                                          [&](const AssistantAgentFileEntryPayload& entry) { return folderOf(entry.path) == folderOf(to); });
        if (any && allMoved && group.title == fromFolder)
            group.title = toFolder;
    }
    if (folderOf(from) != folderOf(to))
        answer.markdown = QStringLiteral("Moved %1 to %2.").arg(itemsOf(answer), AgentResultParser::humanFolderLabel(folderOf(to), std::nullopt));
    return answer;
}

}  // namespace ploxen::AgentPendingProposals
