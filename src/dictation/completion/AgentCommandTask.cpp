#include "dictation/completion/AgentCommandTask.h"

#include "platform/Async.h"
#include "platform/Log.h"

namespace ploxen {

const QString AgentCommandTask::commandEndedBeforeConfirmationText =
    QStringLiteral("That command had already ended, so nothing was changed. Say it again to do it now.");

namespace {

void recordAgentConversation(const AgentCommandTask::Operations& ops, const AgentCommandEffectPresenter::Persistence& persistence,
                             const std::optional<DictationProcessingRecord>& heard)
{
    using Kind = AgentCommandEffectPresenter::Persistence::Kind;
    const QString& query = persistence.query;
    if (persistence.kind == Kind::answerConversation) {
        // A native tool's answer, in the chat and in both histories, as an answer of the agent is.
        ops.addResearchConversationEntry(query, persistence.message);
        ops.addResearchHistoryEntry(query, persistence.message);
        // A native tool found it on this computer: no model wrote the answer.
        ops.addAnswerHistoryEntry(query, heard ? std::optional(heard->recordingTextSource(DictationProcessingTrace::kAnsweredOnDevice))
                                               : std::nullopt);
        ops.appendUserMessage(query, QStringLiteral("conversationalWithTools"));
        ops.appendAssistantMessage({persistence.message, QStringLiteral("conversationalWithTools"), false, std::nullopt, std::nullopt,
                                    std::nullopt, persistence.toldInTheHint});
        return;
    }
    if (persistence.kind == Kind::changeConversation) {
        // The request and what became of it, together, whatever the user began meanwhile; no
        // research entry: nothing was looked up.
        ops.addChangeHistoryEntry(query, persistence.message,
                                  heard ? std::optional(heard->recordingTextSource(DictationProcessingTrace::kAnsweredOnDevice)) : std::nullopt);
        ops.appendUserMessage(query, QStringLiteral("conversationalWithTools"));
        ops.appendAssistantMessage({persistence.message, QStringLiteral("conversationalWithTools"), false, std::nullopt, std::nullopt,
                                    std::nullopt, persistence.toldInTheHint});
        return;
    }
    if (persistence.kind == Kind::agentOffConversation) {
        // Nothing was answered: the request and why it waits, in the chat, and no history entry.
        ops.appendUserMessage(query, QStringLiteral("conversationalWithTools"));
        ops.appendAssistantMessage({persistence.message, QStringLiteral("conversationalWithTools"), false, std::nullopt, std::nullopt,
                                    std::nullopt, persistence.toldInTheHint});
        return;
    }
    if (persistence.kind == Kind::capabilityConversation) {
        ops.addResearchConversationEntry(query, persistence.message);
        ops.appendUserMessage(query, QStringLiteral("conversational"));
        ops.appendAssistantMessage(
            {persistence.message, QStringLiteral("conversational"), true, std::nullopt, std::nullopt, std::nullopt, persistence.toldInTheHint});
        return;
    }
    if (!persistence.outcome)
        return;
    const AssistantAgentExecutionOutcome& outcome = *persistence.outcome;
    ops.addResearchConversationEntry(query, outcome.finalMessage);
    // A cancelled workflow answered nothing worth keeping as research.
    if (!outcome.wasCancelled)
        ops.addResearchHistoryEntry(query, outcome.finalMessage);
    ops.appendUserMessage(query, QStringLiteral("conversationalWithTools"));
    std::optional<AssistantAgentRenderPayload> payload;
    if (outcome.renderPayload.hasRenderableContent())
        payload = outcome.renderPayload;
    const std::optional<QUuid> messageId = ops.appendAssistantMessage({outcome.finalMessage, QStringLiteral("conversationalWithTools"),
                                                                       false, ops.activeAgentConversationId(), payload,
                                                                       outcome.toolBackedTurn});
    if (outcome.pendingProposal)
        ops.registerPendingProposal(*outcome.pendingProposal, messageId);
}

}  // namespace

QCoro::Task<void> AgentCommandTask::run(Operations ops, DictationCycleID cycle, AgentCommandRequest request, bool recordHistory,
                                        std::optional<DictationProcessingRecord> heard)
{
    if (!ops.mayApplyEffect(cycle))
        co_return;
    const std::shared_ptr<AgentCommandEffectPresenter> presenter = ops.makePresenter();
    // Set once the user confirmed a question after the cycle had moved on: from then on the
    // command is its own, current while the account is.
    const std::shared_ptr<bool> onItsOwn = std::make_shared<bool>(false);
    const auto current = [ops, cycle, onItsOwn] { return *onItsOwn ? ops.accountUnchanged() : ops.canApplyEffect(cycle); };

    // The coordinator calls back while the task waits: each callback checks the cycle itself.
    AgentCommandCoordinator::Callbacks callbacks;
    callbacks.isCurrent = current;
    // Each report of the command's own work is progress of its cycle; a report that comes after
    // the cycle ended moves no newer cycle's watchdog.
    callbacks.setTrustState = [ops, cycle, presenter](TrustStateLanguage state) {
        if (!ops.canApplyEffect(cycle))
            return;
        ops.noteProgress();
        presenter->apply(state);
    };
    callbacks.confirm = keepingCaptures([ops, cycle, presenter, onItsOwn](QString message) -> QCoro::Task<bool> {
        // Waiting for the user is no processing: the watchdog waits with the alert, and resumes
        // also when this task goes away unanswered; the pill says what it waits for, and the
        // wake phrase listens as while nothing runs.
        const std::shared_ptr<void> watchdogHeld(nullptr, [resume = ops.holdProcessingWatchdog(cycle)](void*) { resume(); });
        const bool askedInItsCycle = ops.canApplyEffect(cycle);
        if (askedInItsCycle) {
            presenter->applyAwaitingConfirmation();
            ops.updateWakeWordListeningState(QStringLiteral("awaitingConfirmation"));
        }
        QCoro::Task<bool> asking = ops.confirmNativeToolAction(std::move(message));
        const bool confirmed = co_await std::move(asking);
        if (!ops.canApplyEffect(cycle) && askedInItsCycle && ops.accountUnchanged()) {
            // The user recorded something else meanwhile and then answered: the command goes on
            // by itself, and what became of it is kept under its request as in its own cycle.
            LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🛡️"))
                .text(confirmed ? QStringLiteral("Native tool action confirmed after another recording began: the command goes on by itself")
                                : QStringLiteral("Native tool question answered no after another recording began: the command ends by itself"))
                .kv(QStringLiteral("cycle"), cycle.logText());
            *onItsOwn = true;
            co_return confirmed;
        }
        if (confirmed && !ops.canApplyEffect(cycle)) {
            // Only a command the account change left behind (or one whose cycle was over before
            // it asked) is not carried out, and the click says so.
            LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🛡️"))
                .text(QStringLiteral("Native tool action confirmed after its command ended"))
                .kv(QStringLiteral("cycle"), cycle.logText());
            ops.showNotice(commandEndedBeforeConfirmationText);
            co_return false;
        }
        co_return confirmed;
    });
    callbacks.progress = [ops, cycle, presenter](const AgentCommandProgress& progress) {
        if (!ops.canApplyEffect(cycle))
            return;
        ops.noteProgress();
        presenter->apply(progress);
    };
    callbacks.agentStep = [ops, cycle, presenter](const AgentStep& step) {
        if (!ops.canApplyEffect(cycle))
            return;
        ops.noteProgress();
        presenter->apply(step);
    };
    callbacks.runtimeStep = [ops, cycle] {
        if (ops.canApplyEffect(cycle))
            ops.noteProgress();
    };

    const QString query = request.query;
    QCoro::Task<AgentCommandOutcome> running = ops.runCoordinator(std::move(request), std::move(callbacks));
    const AgentCommandOutcome outcome = co_await std::move(running);
    if (*onItsOwn) {
        if (!ops.accountUnchanged())
            co_return;
        // Beside the cycle that runs now: the hint tells the outcome, the conversation is kept,
        // and the pill stays that cycle's; an error no hint told is a notice.
        const AgentCommandEffectPresenter::Receipt receipt = presenter->apply(outcome, query);
        if (recordHistory && receipt.persistence)
            recordAgentConversation(ops, *receipt.persistence, heard);
        if (receipt.completion && receipt.completion->errorMessage && !receipt.completion->messageShown)
            ops.showNotice(*receipt.completion->errorMessage);
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🛡️"))
            .text(QStringLiteral("Command confirmed after another recording began has ended"))
            .kv(QStringLiteral("cycle"), cycle.logText())
            .kv(QStringLiteral("outcome"), outcome.description());
        co_return;
    }
    if (!ops.mayApplyEffect(cycle))
        co_return;
    const DictationCycleTaskContext::Binding bound(cycle);

    const AgentCommandEffectPresenter::Receipt receipt = presenter->apply(outcome, query);
    if (recordHistory && receipt.persistence)
        recordAgentConversation(ops, *receipt.persistence, heard);
    if (receipt.completion) {
        // One finish: the overlay's completion finishes the cycle itself, and shows its result only
        // when that finish was applied; a message the presenter showed already is not repeated
        // on the pill, which rests at once.
        const std::optional<QString> message = receipt.completion->messageShown ? std::nullopt : receipt.completion->errorMessage;
        ops.completeOverlayWithoutInjection(receipt.completion->success, message, cycle);
        ops.updateWakeWordListeningState(receipt.completion->wakeWordReason);
    }
}

}  // namespace ploxen
