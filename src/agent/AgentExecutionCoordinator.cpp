#include "agent/AgentExecutionCoordinator.h"

#include "agent/AgentPendingProposals.h"
#include "agent/AgentRequestRouting.h"
#include "agent/AssistantActionRouter.h"
#include "agent/AssistantConversationRecords.h"
#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/MainThread.h"

#include <QJsonDocument>
#include <QUuid>
#include <QtConcurrent/QtConcurrent>

#include <qcoro6/qcoro/qcorofuture.h>

namespace ploxen {

namespace {

const QString kTrue = QStringLiteral("true");

}  // namespace

AgentExecutionCoordinator::AgentExecutionCoordinator(Operations operations) : operations_(std::move(operations)) {}

AgentExecutionCoordinator::Operations AgentExecutionCoordinator::routedBy(AssistantActionRouter::VoicePlanContext context,
                                                                          AgentRequestRouting::AgentHandOffChecks checks)
{
    Operations ops;
    // A follow-up needs what the request it continues needs.
    ops.requiredAgentTooling = [context](const QString& query) {
        const QString read = AgentRequestRouting::followedUpRequest(query, context).value_or(query);
        return AgentRequestRouting::agentToolingRequirements(read, AgentRequestRouting::detectedFileOperationContext(read));
    };
    ops.detectedFileOperation = [context, checks = std::move(checks)](const QString& query, bool useAssistant2Canary) {
        const auto handOff = AgentRequestRouting::routeToAgentIfAvailable(query, useAssistant2Canary, checks, context);
        return handOff ? handOff->fileOperation : std::nullopt;
    };
    // The plan of the command as the routing read it, without what was said around it.
    ops.voicePlan = [context = std::move(context)](const QString& query) {
        const QString read = AgentRequestRouting::followedUpRequest(query, context).value_or(query);
        return AssistantActionRouter::resolvedVoicePlan(AgentRequestRouting::commandText(read), context);
    };
    return ops;
}

QString AgentExecutionCoordinator::cancelledMessage()
{
    return QStringLiteral("Canceled. I kept the progress and file results I already found below.");
}

QMap<QString, QString> AgentExecutionCoordinator::makeAgentRoutingPayload(const QString& query, const AgentToolingRequirements& requirements,
                                                                          const std::optional<AgentVoiceControlPlan>& plan,
                                                                          bool useAssistant2Canary)
{
    QMap<QString, QString> payload{{QStringLiteral("query"), query}};
    for (const auto& flag : AgentToolingRequirements::flags())
        payload.insert(QString::fromLatin1(flag.key), requirements.*flag.field ? kTrue : QStringLiteral("false"));
    payload.insert(QStringLiteral("executionLane"), executionLane(plan, requirements));
    if (plan)
        if (std::optional<QString> encoded = AgentRequestRouting::encodedVoicePlanPayload(*plan))
            payload.insert(QStringLiteral("voicePlan"), *encoded);
    if (useAssistant2Canary)
        payload.insert(QStringLiteral("useAssistant2Canary"), kTrue);
    return payload;
}

AssistantActionRequest AgentExecutionCoordinator::makeWorkflowRequest(const QString& title, const QString& query,
                                                                      bool useAssistant2Canary,
                                                                      std::optional<AssistantFileOperationContext> fileOperation,
                                                                      const std::optional<AgentVoiceControlPlan>& fileToRead) const
{
    const QString trimmed = query.trimmed();
    AgentToolingRequirements requirements =
        operations_.requiredAgentTooling ? operations_.requiredAgentTooling(trimmed) : AgentToolingRequirements{};
    if (!fileOperation && operations_.detectedFileOperation)
        fileOperation = operations_.detectedFileOperation(trimmed, useAssistant2Canary);
    std::optional<AgentVoiceControlPlan> plan = operations_.voicePlan ? operations_.voicePlan(trimmed) : std::nullopt;
    if (fileToRead)
        AgentRequestRouting::handOffTheFileToRead(trimmed, *fileToRead, requirements, fileOperation, plan);

    AssistantActionRequest request;
    request.id = QUuid::createUuid();
    request.intent = AssistantActionIntent::agentWorkflow;
    request.title = title;
    request.details = trimmed;
    request.payload = makeAgentRoutingPayload(trimmed, requirements, plan, useAssistant2Canary);
    request.requiresConfirmation = true;
    request.fileOperation = std::move(fileOperation);
    return request;
}

QCoro::Task<AssistantAgentExecutionOutcome> AgentExecutionCoordinator::execute(AssistantActionRequest request,
                                                                               std::optional<QString> triggeringInput,
                                                                               StepHandler onStep) const
{
    assertMainThread("AgentExecutionCoordinator::execute");
    auto steps = std::make_shared<QList<AgentStep>>();
    StepHandler collect = [steps, onStep = std::move(onStep)](const AgentStep& step) {
        steps->append(step);
        if (onStep)
            onStep(step);
    };
    const Operations operations = operations_;
    const ActionResult result = co_await operations.executeAgentStreaming(request, std::move(collect));
    const AgentExecutionCoordinator coordinator(operations);
    AssistantAgentExecutionOutcome answered = coordinator.answeredOutcome(request, triggeringInput, result);
    // The file cards are looked up on disk, and a path may lie on a slow mount: never on the main
    // thread. Named before it is awaited (GCC 12 and capturing temporaries under co_await).
    QFuture<AssistantAgentExecutionOutcome> parsing =
        QtConcurrent::run([answered = std::move(answered), steps, chatPayload = operations.chatPayload]() mutable {
            parseAnswer(answered, *steps, chatPayload);
            return std::move(answered);
        });
    AssistantAgentExecutionOutcome outcome = co_await parsing;
    coordinator.finishOutcome(outcome, *steps, result);
    co_return outcome;
}

AssistantAgentExecutionOutcome AgentExecutionCoordinator::buildOutcome(const AssistantActionRequest& request,
                                                                       const std::optional<QString>& triggeringInput,
                                                                       const QList<AgentStep>& steps,
                                                                       const ActionResult& actionResult) const
{
    AssistantAgentExecutionOutcome outcome = answeredOutcome(request, triggeringInput, actionResult);
    parseAnswer(outcome, steps, operations_.chatPayload);
    finishOutcome(outcome, steps, actionResult);
    return outcome;
}

AssistantAgentExecutionOutcome AgentExecutionCoordinator::answeredOutcome(const AssistantActionRequest& request,
                                                                          const std::optional<QString>& triggeringInput,
                                                                          const ActionResult& actionResult) const
{
    AssistantAgentExecutionOutcome outcome;
    outcome.request = request;
    if (triggeringInput)
        outcome.query = triggeringInput->trimmed();
    else if (request.payload.contains(QStringLiteral("query")))
        outcome.query = request.payload.value(QStringLiteral("query")).trimmed();
    else
        outcome.query = request.details.trimmed();

    outcome.wasCancelled = actionResult.userMessage == AssistantActionRouter::cancelledAgentExecutionMarker;
    if (outcome.wasCancelled)
        outcome.finalMessage = cancelledMessage();
    else
        outcome.finalMessage = operations_.sanitize ? operations_.sanitize(actionResult.userMessage) : actionResult.userMessage.trimmed();
    if (!outcome.wasCancelled && actionResult.status != AssistantActionResultStatus::success)
        outcome.recoverySuggestion = actionResult.recoverySuggestion;
    return outcome;
}

void AgentExecutionCoordinator::parseAnswer(AssistantAgentExecutionOutcome& outcome, const QList<AgentStep>& steps,
                                            const decltype(Operations::chatPayload)& chatPayload)
{
    const std::optional<AssistantFileOperationContext>& fileOperation = outcome.request.fileOperation;
    outcome.displayResult = AgentResultParser::parse(outcome.query, steps, outcome.finalMessage);
    outcome.renderPayload = chatPayload ? chatPayload(outcome.displayResult, fileOperation) : basicChatPayload(outcome.displayResult, fileOperation);
}

void AgentExecutionCoordinator::finishOutcome(AssistantAgentExecutionOutcome& outcome, const QList<AgentStep>& steps,
                                              const ActionResult& actionResult) const
{
    const Clock& clock = operations_.clock ? *operations_.clock : Clock::system();
    const AssistantActionRequest& request = outcome.request;
    AssistantToolBackedTurnMetadata turn;
    turn.query = outcome.query;
    turn.usedFilesystemTools = request.payload.value(QStringLiteral("requiresFilesystemTools")) == kTrue;
    turn.usedFetchTools = request.payload.value(QStringLiteral("requiresFetchTools")) == kTrue;
    turn.updatedAt = Date::fromDateTime(clock.wallNow());
    turn.fileOperation = request.fileOperation;
    turn.fileArtifacts = AssistantSessionFileArtifact::artifacts(outcome.renderPayload, outcome.query, request.fileOperation, clock);
    turn.undoFollowUp = AssistantUndoFollowUpContext::make(outcome.renderPayload);
    outcome.toolBackedTurn = std::move(turn);

    outcome.actionStatus = actionResult.status;
    if (actionResult.status == AssistantActionResultStatus::success)
        outcome.pendingProposal =
            AgentPendingProposals::pendingProposalPayload(request, outcome.renderPayload, outcome.query, steps);
}

AssistantAgentRenderPayload AgentExecutionCoordinator::basicChatPayload(const AgentDisplayResult& display,
                                                                        const std::optional<AssistantFileOperationContext>& fileOperation)
{
    AssistantAgentRenderPayload payload;
    payload.query = display.query;
    payload.markdown = display.rawMarkdown;
    for (const AgentResultItem& item : display.items) {
        switch (item.kind) {
        case AgentResultItem::Kind::markdown: break;
        case AgentResultItem::Kind::fileResult: {
            AssistantAgentFileResultPayload file;
            file.id = item.id;
            file.name = item.name;
            file.path = item.path;
            file.size = item.size;
            if (item.modified)
                file.modified = Date::fromDateTime(*item.modified);
            payload.fileResults.append(file);
            break;
        }
        case AgentResultItem::Kind::toolTrace:
            payload.toolTraces.append({item.id, item.toolName, item.friendlyName, item.args, item.result, item.isError});
            break;
        case AgentResultItem::Kind::actionConfirmation:
            payload.actionConfirmations.append({item.id, item.friendlyName, item.detail, item.undoAvailable});
            break;
        case AgentResultItem::Kind::error: payload.errors.append({item.id, item.text, item.canRetry}); break;
        }
    }
    if (fileOperation)
        payload.fileOperationMode = fileOperation->mode;
    payload.taskFrame = display.taskFrame;
    payload.toolPool = display.toolPool;
    payload.agentLoop = display.agentLoop;
    payload.subagentSpawner = display.subagentSpawner;
    payload.sidechainTranscript = display.sidechainTranscript;
    payload.contextCompaction = display.contextCompaction;
    payload.memoryFrame = display.memoryFrame;
    payload.plannerFrame = display.plannerFrame;
    return payload;
}

}  // namespace ploxen
