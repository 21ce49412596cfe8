#pragma once

// The task that runs a spoken agent command: the agent command coordinator carries it to one
// outcome while the presenter shows its progress, trust states and streamed steps; the outcome's
// receipt then says which conversation to record (for a dictation that keeps history) and how the
// dictation cycle ends. Every callback and the end check that the cycle may still take effects, so
// a late result of an ended or replaced cycle is dropped. A question the command asks the user is
// the exception: it waits for the user's answer whatever else the user records meanwhile, and a
// command the user answers after its cycle was taken over goes on by itself, beside the cycle
// that runs now: its outcome (what a yes made, or that a no changed nothing) is told in the hint
// and kept under its request in the chat and on the History page as in its own cycle, and the
// pill stays the new cycle's. Only where it cannot (the account changed meanwhile) is a yes
// refused, and said so. Main thread; the task keeps its own copy of the operations.

#include "agent/AgentCommandCoordinator.h"
#include "agent/AgentCommandEffectPresenter.h"
#include "dictation/DictationCycle.h"
#include "records/DictationProcessingRecord.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class AgentCommandTask {
public:
    // One assistant message of the recorded conversation.
    struct AssistantMessage {
        QString text;
        // "conversational" or "conversationalWithTools".
        QString routingMode;
        bool usedLocalContext = false;
        std::optional<QString> activeAgentConversationId;
        // Only a payload with renderable content.
        std::optional<AssistantAgentRenderPayload> agentPayload;
        std::optional<AssistantToolBackedTurnMetadata> toolBackedTurn;
        // Its words were said already (the command's hint): the chat does not say them again.
        bool heardAlready = false;
        friend bool operator==(const AssistantMessage&, const AssistantMessage&) = default;
    };

    // Every member must be set; all are called on the main thread.
    struct Operations {
        // Whether effects of the cycle may still be applied: the deferred-effect guard (it logs a
        // drop), and the finalizer's question alone (for the coordinator's frequent checks).
        std::function<bool(const DictationCycleID& cycle)> mayApplyEffect;
        std::function<bool(const DictationCycleID& cycle)> canApplyEffect;
        std::function<std::shared_ptr<AgentCommandEffectPresenter>()> makePresenter;
        std::function<QCoro::Task<AgentCommandOutcome>(AgentCommandRequest request, AgentCommandCoordinator::Callbacks callbacks)>
            runCoordinator;
        // Asks the user to confirm a native tool's action; true when confirmed.
        std::function<QCoro::Task<bool>(QString message)> confirmNativeToolAction;
        // Whether the account the command was spoken for is still the one signed in.
        std::function<bool()> accountUnchanged;
        // Pauses the processing watchdog of `cycle` while the user decides (however long that
        // takes); the returned call resumes it.
        std::function<std::function<void()>(const DictationCycleID& cycle)> holdProcessingWatchdog;
        // The command of the current cycle moved on (a progress report, a trust state, a streamed
        // step, a step of the runtime's start): the processing watchdog's stall limit counts
        // from now.
        std::function<void()> noteProgress;
        // A notice on the pill, for a confirmation answered after its command ended, or an error of
        // a command that went on by itself that no hint told.
        std::function<void(const QString& text)> showNotice;
        // The conversation records, each for the account of the moment.
        std::function<void(const QString& question, const QString& answer)> addResearchConversationEntry;
        std::function<void(const QString& question, const QString& answer)> addResearchHistoryEntry;
        // The History page's entry of an answered command: its words as an answer's ("Answer: ..."),
        // with the processing record that says what heard them and what wrote the answer.
        std::function<void(const QString& words, const std::optional<DictationProcessingRecord>& record)> addAnswerHistoryEntry;
        // The History page's entry of a command a native tool carried out: what it did (the
        // tool's sentence), beside the words said, with the record of how they were heard.
        std::function<void(const QString& words, const QString& outcome, const std::optional<DictationProcessingRecord>& record)>
            addChangeHistoryEntry;
        std::function<void(const QString& text, const QString& routingMode)> appendUserMessage;
        // Appends the message; the id of the message appended, if the memory kept it.
        std::function<std::optional<QUuid>(const AssistantMessage& message)> appendAssistantMessage;
        // Registers an agent's pending proposal against the assistant message that carries it.
        std::function<void(const AssistantAgentPendingProposalPayload& proposal, const std::optional<QUuid>& sourceMessageId)>
            registerPendingProposal;
        std::function<std::optional<QString>()> activeAgentConversationId;
        // Finishes `cycle` completed without injection and, only when that finished it, completes
        // the pill with the message; whether it finished it.
        std::function<bool(bool success, const std::optional<QString>& message, const DictationCycleID& cycle)>
            completeOverlayWithoutInjection;
        std::function<void(const QString& reason)> updateWakeWordListeningState;
    };

    // `heard`: the processing record of the words as heard, which an answer kept on the History
    // page is stored with.
    static QCoro::Task<void> run(Operations ops, DictationCycleID cycle, AgentCommandRequest request, bool recordHistory,
                                 std::optional<DictationProcessingRecord> heard = std::nullopt);

    // What a confirmation says when the user confirmed after its command had ended.
    static const QString commandEndedBeforeConfirmationText;
};

}  // namespace ploxen
