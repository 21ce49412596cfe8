/*
 * Turns an agent's answer into at most one proposal card. build first looks for a connector or
 * automation action held for confirmation, then for a structured file action, and last for a plan
 * or inspect card picked by the request's file mode. Each path starts its payload as a copy of the
 * request's, lays the query and confirmation id over it and ends in card. Nothing is kept between
 * calls: a nullopt from one of the earlier paths is what lets the next one be tried.
 */
#include "assistant/AssistantWorkflowProposals.h"

#include "agent/AssistantRuntimeConfirmationActionID.h"
#include "agent/AssistantWorkflowProposalCopy.h"
#include "assistant/AssistantFileWorkflowInstructions.h"
#include "platform/RawValues.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace ploxen::AssistantWorkflowProposals {

namespace {

using NextAction = AssistantAgentStructuredNextActionPayload;
using NextActions = QList<AssistantAgentStructuredNextActionPayload>;

const QString kQuery = QStringLiteral("query");
const QString kConfirmedActionId = QStringLiteral("confirmedActionId");
const QString kSelectedNextActionId = QStringLiteral("selectedNextActionId");

QString value(const QMap<QString, QString>& map, const char* key)
{
    return map.value(QString::fromLatin1(key));
}

// Unlike value, this tells an absent key from one that holds an empty string. The empty string
// comes back as a set optional, so a value_or after it does not fall back.
std::optional<QString> present(const QMap<QString, QString>& map, const char* key)
{
    const QString k = QString::fromLatin1(key);
    return map.contains(k) ? std::optional<QString>(map.value(k)) : std::nullopt;
}

// The agent's words about its target; whatever else it wrote stays out of the card.
void mergeDescription(QMap<QString, QString>& into, const QMap<QString, QString>& actionPayload)
{
    for (const char* key : {"query", "toolName", "destinationDirectory", "targetRootPath", "sourceRootPath", "toDirectory", "to", "path",
                            "strategy"}) {
        const QString k = QString::fromLatin1(key);
        // The query is the one key that replaces what is already there; the others only fill gaps.
        // With "path" set to "/a" in the card, an action's "path" of "/b" is ignored.
        if (actionPayload.contains(k) && (k == kQuery || !into.contains(k)))
            into.insert(k, actionPayload.value(k));
    }
}

// Keeps the agent's order. The list may come back empty, and callers then make no card from it.
NextActions confirmable(const AssistantAgentStructuredPayload& structured)
{
    NextActions actions;
    for (const NextAction& action : structured.nextActions) {
        if (action.isRuntimeConfirmationAction())
            actions.append(action);
    }
    return actions;
}

// A "query" key wins even when its value is empty; the request's details stand in only when the
// key is absent.
QString requestQuery(const AssistantActionRequest& request)
{
    return request.payload.contains(kQuery) ? request.payload.value(kQuery) : request.details;
}

AssistantActionProposal card(const QString& title, const QString& details, QMap<QString, QString> payload, NextActions nextActions,
                             std::optional<AssistantFileOperationContext> fileOperation, const std::optional<QUuid>& sourceMessageID,
                             Date now)
{
    AssistantActionProposal proposal;
    proposal.type = AssistantActionType::agentWorkflow;
    proposal.title = title;
    proposal.details = details;
    proposal.payload = std::move(payload);
    proposal.nextActions = std::move(nextActions);
    proposal.fileOperation = std::move(fileOperation);
    proposal.sourceMessageID = sourceMessageID;
    proposal.createdAt = now;
    return proposal;
}

// Empty lines are dropped before joining, so a missing part leaves no stray separator: an empty
// summary and "Target: /a" give just "Target: /a".
QString joinedLines(const QStringList& lines, const QString& separator)
{
    QStringList kept;
    for (const QString& line : lines) {
        if (!line.isEmpty())
            kept.append(line);
    }
    return kept.join(separator);
}

// Makes the card for the connector and automation workflows. A structured file answer gets nullopt
// here and goes on to structuredFile.
std::optional<AssistantActionProposal> runtimeConfirmed(const AssistantActionRequest& request, const AssistantAgentRenderPayload& payload,
                                                        const std::optional<QUuid>& sourceMessageID, Date now)
{
    // The test for a structured payload has to come before the dereference below.
    if (request.intent != AssistantActionIntent::agentWorkflow || !payload.structuredPayload)
        return std::nullopt;
    const AssistantAgentStructuredPayload& structured = *payload.structuredPayload;
    const bool connector = structured.workflow == AssistantAgentStructuredWorkflow::connector;
    if (!connector && structured.workflow != AssistantAgentStructuredWorkflow::macOSAutomation)
        return std::nullopt;
    const NextActions actions = confirmable(structured);
    const std::optional<QString> confirmationId = AssistantAgentStructuredNextActions::runtimeConfirmedActionId(actions);
    const std::optional<NextAction> selected = AssistantAgentStructuredNextActions::primaryRuntimeConfirmationAction(actions);
    // All three are needed: the actions are the card's choices, the id is what a confirmation
    // refers to, and the selected action supplies the query, title and detail line.
    if (actions.isEmpty() || !confirmationId || !selected)
        return std::nullopt;
    QMap<QString, QString> cardPayload = request.payload;
    cardPayload.insert(kQuery, present(selected->payload, "query").value_or(requestQuery(request)));
    mergeDescription(cardPayload, selected->payload);
    // Written after the merge and without a check, so an id that came in with the request gives
    // way to the one held for this answer.
    cardPayload.insert(kConfirmedActionId, *confirmationId);
    // A selection already routed with the request stays. Otherwise the action's own payload names
    // it, and failing that the action's id does. structuredFile differs: it always writes the id
    // of the selected action.
    if (!cardPayload.contains(kSelectedNextActionId))
        cardPayload.insert(kSelectedNextActionId, present(selected->payload, "selectedNextActionId").value_or(selected->id));
    const std::optional<QString> detail = connector ? AssistantConnectorWorkflowProposalCopy::detailLine(selected)
                                                    : AssistantMacOSAutomationWorkflowProposalCopy::detailLine(selected);
    const std::optional<QString> title = connector ? AssistantConnectorWorkflowProposalCopy::title(selected)
                                                   : AssistantMacOSAutomationWorkflowProposalCopy::title(selected);
    return card(title.value_or(QString()), joinedLines({structured.summary.trimmed(), detail.value_or(QString())}, QStringLiteral("\n")),
                cardPayload, actions, std::nullopt, sourceMessageID, now);
}

// Layers the payload of a file card: the request's keys first, then the inferred ones, which
// replace those of the same name, and last the confirmation id. The base map itself is left
// unchanged.
QMap<QString, QString> mergedFilePayload(const QMap<QString, QString>& base, const QString& query, const AssistantFileOperationContext& operation,
                                         const AssistantAgentRenderPayload& payload)
{
    QMap<QString, QString> merged = base;
    const QMap<QString, QString> inferred = AssistantFileWorkflowInstructions::inferredActionPayload(query, operation);
    for (auto it = inferred.begin(); it != inferred.end(); ++it)
        merged.insert(it.key(), it.value());
    // Three sources are asked in turn and the first id found wins: the answer's next actions, then
    // the id the request carried once it has passed sanitized, then a batch move waiting in the
    // tool traces.
    std::optional<QString> confirmationId;
    if (payload.structuredPayload)
        confirmationId = AssistantAgentStructuredNextActions::runtimeConfirmedActionId(payload.structuredPayload->nextActions);
    if (!confirmationId)
        confirmationId = AssistantRuntimeConfirmationActionID::sanitized(present(base, "confirmedActionId"));
    if (!confirmationId)
        confirmationId = batchMoveConfirmationActionId(payload);
    // The removal matters when the copied request held an id that sanitized did not give back.
    // Without it that id would stay in the merged payload and reach the card.
    if (confirmationId)
        merged.insert(kConfirmedActionId, *confirmationId);
    else
        merged.remove(kConfirmedActionId);
    return merged;
}

// The tool name is compared trimmed and lower-cased, so " Move_File " still reads "Move files". No
// action, no tool name or an unlisted tool all end in the general title.
QString structuredFileTitle(const std::optional<NextAction>& action)
{
    const QString tool = action ? value(action->payload, "toolName").trimmed().toLower() : QString();
    if (tool == QLatin1String("batch_move_files") || tool == QLatin1String("move_file"))
        return QStringLiteral("Move files");
    if (tool == QLatin1String("rename_file"))
        return QStringLiteral("Rename file");
    if (tool == QLatin1String("write_file"))
        return QStringLiteral("Write file");
    if (tool == QLatin1String("undo_file_operation"))
        return QStringLiteral("Undo file action");
    return QStringLiteral("Confirm file action");
}

// Makes the card for a file action the agent offered. Most of the work is settling two folders,
// root for the operation and destination for the "Target:" line, each from the most specific
// source that has one.
std::optional<AssistantActionProposal> structuredFile(const AssistantActionRequest& request, const AssistantAgentRenderPayload& payload,
                                                      const std::optional<QUuid>& sourceMessageID, Date now)
{
    if (!payload.structuredPayload || payload.structuredPayload->workflow != AssistantAgentStructuredWorkflow::file)
        return std::nullopt;
    const AssistantAgentStructuredPayload& structured = *payload.structuredPayload;
    const NextActions actions = confirmable(structured);
    const std::optional<QString> confirmationId = AssistantAgentStructuredNextActions::runtimeConfirmedActionId(actions);
    const std::optional<NextAction> selected = AssistantAgentStructuredNextActions::primaryRuntimeConfirmationAction(actions);
    if (actions.isEmpty() || !confirmationId || !selected)
        return std::nullopt;
    const QMap<QString, QString>& action = selected->payload;
    // The action's query comes before the request's. The same value feeds the inferred payload and
    // the card, so the two agree.
    const QString query = present(action, "query").value_or(requestQuery(request));
    const std::optional<QString> requestRoot = request.fileOperation ? request.fileOperation->targetRootPath : std::nullopt;
    const std::optional<QString> planRoot = payload.filePlan ? std::optional<QString>(payload.filePlan->targetRootPath) : std::nullopt;

    std::optional<QString> destination;
    std::optional<QString> root;
    if (!action.isEmpty()) {
        // For a batch move, targetRootPath means where the files go, so it can stand in for
        // destination but never for root. With sourceRootPath "/a" and targetRootPath "/b", root
        // is "/a" and the card says "Target: /b".
        if (value(action, "toolName").compare(QLatin1String("batch_move_files"), Qt::CaseInsensitive) == 0) {
            destination = present(action, "destinationDirectory");
            if (!destination)
                destination = present(action, "targetRootPath");
            root = present(action, "sourceRootPath");
            // Without a sourceRootPath the first candidate that is set wins: the request's folder,
            // the plan's, then the "path" reported by a find_files trace and by a batch_move_files
            // trace.
            for (const auto& candidate : {requestRoot, planRoot, firstToolTraceStringField(payload, QStringLiteral("find_files"), QStringLiteral("path")),
                                          firstToolTraceStringField(payload, QStringLiteral("batch_move_files"), QStringLiteral("path"))}) {
                if (!root)
                    root = candidate;
            }
        } else {
            destination = present(action, "destinationDirectory");
            // For other tools the keys run from most to least specific. With targetRootPath "/a"
            // and destinationDirectory "/b", root is "/a" while the card's target is "/b"; with
            // only "path" set, both are that path.
            for (const char* key : {"targetRootPath", "destinationDirectory", "toDirectory", "to", "path"}) {
                if (!root)
                    root = present(action, key);
            }
        }
    }
    // These fallbacks apply when the action named no folder, or had no payload at all. The
    // request's own folder comes last here, after what the agent planned, did or found.
    if (!root)
        root = planRoot;
    if (!root && payload.fileExecutionReceipt)
        root = payload.fileExecutionReceipt->targetRootPath;
    // Takes the first result whose path is not blank; once root is set, the remaining results
    // change nothing.
    for (const auto& result : structured.primaryResults) {
        if (!root && result.path && !result.path->trimmed().isEmpty())
            root = result.path;
    }
    if (!root)
        root = requestRoot;

    // An absent "strategy" reads as an empty string here. When no case matches, the plan, the
    // receipt and the request are asked in that order, and strategy may still be unset afterwards.
    std::optional<AssistantFileOrganizationStrategy> strategy = caseOfRawValue<AssistantFileOrganizationStrategy>(value(action, "strategy"));
    if (!strategy && payload.filePlan)
        strategy = payload.filePlan->strategy;
    if (!strategy && payload.fileExecutionReceipt)
        strategy = payload.fileExecutionReceipt->strategy;
    if (!strategy && request.fileOperation)
        strategy = request.fileOperation->organizationStrategy;
    // The mode is execute whatever the request's mode was, since the card stands for carrying the
    // action out. Only the sort order is taken straight from the request.
    const AssistantFileOperationContext operation{AssistantFileOperationMode::execute, root, strategy,
                                                  request.fileOperation ? request.fileOperation->requestedSort : std::nullopt, true};

    // The order of these writes decides who wins. The query goes in after the merge so that an
    // inferred one cannot replace it, mergeDescription then fills only keys still missing, and the
    // two ids come last so that they match the selected action whatever mergedFilePayload settled
    // on.
    QMap<QString, QString> cardPayload = mergedFilePayload(request.payload, query, operation, payload);
    cardPayload.insert(kQuery, query);
    mergeDescription(cardPayload, action);
    cardPayload.insert(kSelectedNextActionId, selected->id);
    cardPayload.insert(kConfirmedActionId, *confirmationId);
    // The destination is what the user needs to see for a move. Without one the root is shown, and
    // without either the line is left out.
    const std::optional<QString> target = destination ? destination : root;
    const QString details = joinedLines({structured.summary.trimmed(), target ? QStringLiteral("Target: ") + *target : QString()}, QStringLiteral("\n"));
    return card(structuredFileTitle(selected), details, cardPayload, actions, operation, sourceMessageID, now);
}

// Offers to carry out the plan in the answer. request.fileOperation is read without a test, so the
// caller must have made sure it is set, as fileWorkflow does.
std::optional<AssistantActionProposal> planCard(const AssistantActionRequest& request, const AssistantAgentRenderPayload& payload,
                                                const std::optional<QUuid>& sourceMessageID, Date now)
{
    if (!payload.filePlan)
        return std::nullopt;
    const AssistantAgentFilePlanPayload& plan = *payload.filePlan;
    const AssistantFileOperationContext operation{AssistantFileOperationMode::execute, plan.targetRootPath, plan.strategy,
                                                  request.fileOperation->requestedSort, true};
    // At most four groups are previewed, each with its count, as in "Images (5), Music (2)". mid
    // gives all of them when there are fewer.
    QStringList previews;
    for (const auto& destination : plan.destinations.mid(0, 4))
        previews.append(destination.title + QStringLiteral(" (") + QString::number(destination.itemCount) + QLatin1Char(')'));
    QStringList lines{QStringLiteral("Target folder: ") + plan.targetRootPath,
                      QStringLiteral("Strategy: ") + rawValueOf(plan.strategy).replace(QLatin1Char('_'), QLatin1Char(' ')),
                      QStringLiteral("Items in plan: ") + QString::number(plan.itemCount),
                      QStringLiteral("Skipped by default: ") + QString::number(plan.skippedCount)};
    if (!previews.isEmpty())
        lines.append(QStringLiteral("Preview groups: ") + previews.join(QStringLiteral(", ")));
    const QString query = requestQuery(request);
    // An empty folder would leave the default actions without a subject, so a general phrase takes
    // its place.
    const QString actionsQuery = plan.targetRootPath.isEmpty() ? QStringLiteral("file workflow") : plan.targetRootPath;
    return card(QStringLiteral("Organize files"), lines.join(QLatin1Char('\n')), mergedFilePayload(request.payload, query, operation, payload),
                AssistantFileWorkflowInstructions::defaultNextActions(actionsQuery, operation), operation, sourceMessageID, now);
}

// Offers a next step for the files a search found. As in planCard, request.fileOperation must be
// set before the call.
std::optional<AssistantActionProposal> inspectCard(const AssistantActionRequest& request, const AssistantAgentRenderPayload& payload,
                                                   const std::optional<QUuid>& sourceMessageID, Date now)
{
    // The larger of the two totals is used, not their sum, so items that are both listed and
    // grouped are not counted twice: 3 results and groups of 10 and 5 give 15.
    qint64 count = payload.fileResults.size();
    qint64 grouped = 0;
    for (const auto& group : payload.fileGroups)
        grouped += group.totalCount;
    count = std::max(count, grouped);
    // Nothing is offered when the answer already opened something successfully, or when nothing
    // was found.
    if (payload.hasSuccessfulOpenProof() || count < 1)
        return std::nullopt;
    const AssistantFileOperationContext& operation = *request.fileOperation;
    QStringList facts;
    if (operation.targetRootPath) {
        const QString root = *operation.targetRootPath;
        // The last path part is enough to name the folder: "/home/docs" shows "docs". A path
        // ending in a slash, such as "/", has an empty last part and is shown whole.
        const QString last = root.section(QLatin1Char('/'), -1);
        facts.append(QStringLiteral("Folder: ") + (last.isEmpty() ? root : last));
    }
    facts.append(QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items")));
    QStringList names;
    // Up to four names are listed. With 15 items counted and four names, the line ends in " and 11
    // more".
    for (const auto& result : payload.fileResults.mid(0, 4))
        names.append(result.name);
    // The names stand for the count: those it holds beyond them are said, not left out.
    if (!names.isEmpty())
        facts.append(names.join(QStringLiteral(", "))
                     + (count > names.size() ? QStringLiteral(" and %1 more").arg(count - names.size()) : QString()));
    // Only an unset folder is replaced by the phrase. The request's operation goes on the card as
    // it is, so its mode stays inspect, unlike in planCard.
    const QString actionsQuery = operation.targetRootPath.value_or(QStringLiteral("file workflow"));
    return card(QStringLiteral("Next step"), facts.join(QStringLiteral("  \u00B7  ")),
                mergedFilePayload(request.payload, requestQuery(request), operation, payload),
                AssistantFileWorkflowInstructions::defaultNextActions(actionsQuery, operation), operation, sourceMessageID, now);
}

std::optional<AssistantActionProposal> fileWorkflow(const AssistantActionRequest& request, const AssistantAgentRenderPayload& payload,
                                                    const std::optional<QUuid>& sourceMessageID, Date now)
{
    if (request.intent != AssistantActionIntent::agentWorkflow)
        return std::nullopt;
    // Tried before the fileOperation test, because an action the agent offered can make a card
    // even when the request carried no file operation.
    if (auto structured = structuredFile(request, payload, sourceMessageID, now))
        return structured;
    if (!request.fileOperation)
        return std::nullopt;
    switch (request.fileOperation->mode) {
    case AssistantFileOperationMode::plan:
        return planCard(request, payload, sourceMessageID, now);
    case AssistantFileOperationMode::inspect:
        return inspectCard(request, payload, sourceMessageID, now);
    // An execute request has neither a plan nor findings to offer, so in this path only a
    // structured action gives it a card.
    case AssistantFileOperationMode::execute:
        break;
    }
    return std::nullopt;
}

// Gives nullopt for a missing result, for text that does not parse as JSON, and for JSON whose top
// level is not an object, so callers need only one test.
std::optional<QJsonObject> traceResultObject(const AssistantAgentToolTracePayload& trace)
{
    if (!trace.result)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(trace.result->toUtf8());
    return document.isObject() ? std::optional<QJsonObject>(document.object()) : std::nullopt;
}

}  // namespace

std::optional<AssistantActionProposal> build(const AssistantActionRequest& request, const AssistantAgentRenderPayload& payload,
                                             const std::optional<QUuid>& sourceMessageID, Date now)
{
    // A connector or automation answer without a confirmable action is not the end: the request's
    // own plan or inspect mode may still yield a card.
    if (auto confirmed = runtimeConfirmed(request, payload, sourceMessageID, now))
        return confirmed;
    return fileWorkflow(request, payload, sourceMessageID, now);
}

std::optional<QString> firstToolTraceStringField(const AssistantAgentRenderPayload& payload, const QString& toolName, const QString& field)
{
    for (const auto& trace : payload.toolTraces) {
        if (trace.toolName != toolName)
            continue;
        // A trace whose result is unusable, or whose field is blank or not a string, is passed
        // over, and the next trace of the same tool gets its turn. The value found is returned
        // trimmed.
        const auto object = traceResultObject(trace);
        const QJsonValue found = object ? object->value(field) : QJsonValue();
        if (found.isString() && !found.toString().trimmed().isEmpty())
            return found.toString().trimmed();
    }
    return std::nullopt;
}

std::optional<QString> batchMoveConfirmationActionId(const AssistantAgentRenderPayload& payload)
{
    for (const auto& trace : payload.toolTraces) {
        if (trace.toolName != QLatin1String("batch_move_files"))
            continue;
        const auto object = traceResultObject(trace);
        // toBool is false for a missing key and for anything but a JSON boolean, so the string
        // "true" does not count as a required confirmation.
        if (!object || !object->value(QLatin1String("confirmationRequired")).toBool())
            continue;
        const QJsonValue id = object->value(QLatin1String("actionId"));
        // The prefix ties the id to this tool. The id is returned whole, prefix included; one with
        // another prefix moves the search on to the next trace.
        if (id.isString() && id.toString().startsWith(QLatin1String("batch_move_files:")))
            return id.toString();
    }
    return std::nullopt;
}

}  // namespace ploxen::AssistantWorkflowProposals
