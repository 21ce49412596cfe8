#pragma once

// The conversation of the agent panel: it starts from an answer the panel presents, then runs the
// user's follow-ups and confirmed proposals as agent workflow requests, answers a cancel phrase
// without running anything, and can stop the running request. While a request runs it publishes
// the streamed text (moved on at most every 50 ms) and the step's progress label, and drives the
// progress pill; a finished request becomes a turn and is recorded in the chat memory and the
// research context and history. Memory only; emptied by `reset` when the account changes. Main
// thread only; the application's services come through `Operations`.

#include "agent/AgentDisplayResult.h"
#include "agent/AgentStep.h"
#include "agent/AssistantActionRequest.h"
#include "agent/AssistantAgentExecutionOutcome.h"
#include "platform/Clock.h"
#include "records/NotchProgressPhase.h"
#include "settings/AccountDataScope.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

enum class AgentConversationRole { user, assistant };

struct AgentConversationTurn {
    QUuid id = QUuid::createUuid();
    AgentConversationRole role = AgentConversationRole::assistant;
    std::optional<QString> text;
    std::optional<AgentDisplayResult> displayResult;
    std::optional<AssistantAgentPendingProposalPayload> pendingProposal;
    Date timestamp;
    friend bool operator==(const AgentConversationTurn&, const AgentConversationTurn&) = default;
};

class AgentConversationManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY changed)
    Q_PROPERTY(QString streamingText READ streamingText NOTIFY changed)
    Q_PROPERTY(QString streamingProgressText READ streamingProgressText NOTIFY changed)
    Q_PROPERTY(bool canCancelCurrentRequest READ canCancelCurrentRequest NOTIFY changed)
    Q_PROPERTY(int turnCount READ turnCount NOTIFY changed)

public:
    using StepHandler = std::function<void(const AgentStep&)>;
    // The assistant message recorded for a finished exchange.
    struct AssistantMessage {
        QString text;
        std::optional<AssistantAgentRenderPayload> agentPayload;
        std::optional<QString> activeAgentConversationId;
        std::optional<AssistantToolBackedTurnMetadata> toolBackedTurn;
    };
    struct Operations {
        std::function<AccountDataLease()> currentLease;
        std::function<bool(const AccountDataLease&)> isCurrent;
        // A workflow request titled "Follow-up" for the text.
        std::function<AssistantActionRequest(const QString& text)> makeFollowUpRequest;
        // The confirmation payload of a proposal for the chosen next action.
        std::function<QMap<QString, QString>(const AssistantAgentPendingProposalPayload& proposal,
                                             const std::optional<QString>& selectedNextActionId)>
            confirmationPayload;
        std::function<QCoro::Task<AssistantAgentExecutionOutcome>(AssistantActionRequest request, std::optional<QString> triggeringInput,
                                                                  StepHandler onStep)>
            execute;
        // The pill: begun with "Thinking…", moved on by phase and text, hidden at the end.
        std::function<void()> beginProgress;
        std::function<void(const NotchProgressPhase& phase, const QString& text)> updateProgress;
        std::function<void()> hideProgress;
        std::function<void(const QString& question, const QString& answer, const AccountDataLease& lease)> addResearchContextEntry;
        std::function<void(const QString& question, const QString& answer, const AccountDataLease& lease)> addResearchHistoryEntry;
        std::function<void(const QString& text)> appendUserMessage;
        std::function<std::optional<QUuid>(const AssistantMessage& message)> appendAssistantMessage;
        std::function<void(const AssistantAgentPendingProposalPayload& proposal, const std::optional<QUuid>& sourceMessageId)>
            registerPendingProposal;
        std::function<std::optional<QString>()> activeAgentConversationId;
    };

    AgentConversationManager(Operations operations, const Clock& clock, QObject* parent = nullptr);

    const QList<AgentConversationTurn>& turns() const { return turns_; }
    int turnCount() const { return int(turns_.size()); }
    bool isStreaming() const { return isStreaming_; }
    QString streamingText() const { return streamingText_; }
    QString streamingProgressText() const { return streamingProgressText_; }
    bool canCancelCurrentRequest() const { return canCancel_; }
    // The query the conversation started with.
    QString originalQuery() const { return originalQuery_; }

    void startNewConversation(const QString& query, const AgentDisplayResult& result,
                              const std::optional<AssistantAgentPendingProposalPayload>& pendingProposal);
    // Each ends when the request it started has finished or been dropped, at once when none.
    QCoro::Task<void> sendFollowUp(QString text);
    QCoro::Task<void> confirmPendingProposal(QUuid turnId, std::optional<QString> selectedNextActionId);
    void cancelCurrentRequest();
    void reset();

    static bool looksLikeCancelFollowUp(const QString& text);
    AssistantActionRequest confirmationRequest(const AssistantAgentPendingProposalPayload& proposal,
                                               const std::optional<QString>& selectedNextActionId) const;

    // What a cancel phrase answers: nothing ran, or a request was dropped that may have acted.
    static QString canceledNothingChangedText() { return QStringLiteral("Canceled. I did not change anything."); }
    static QString canceledWhileRunningText()
    {
        return QStringLiteral("Canceled. The agent may already have made some of the changes; nothing was undone.");
    }

Q_SIGNALS:
    void changed();

private:
    struct Run {
        quint64 id = 0;
        AccountDataLease lease;
        QString userText;
        bool isFollowUp = true;
    };
    void cancelPendingProposalFollowUp(const QString& text);
    void clearAllPendingProposals();
    void clearStreaming();
    void beginStreaming();
    bool accepts(const Run& run) const;
    void handleStep(const Run& run, const AgentStep& step);
    void complete(const Run& run, const AssistantAgentExecutionOutcome& outcome);
    void finishProgressPill(bool wasCancelled);
    QCoro::Task<void> start(Run run, AssistantActionRequest request, std::optional<QString> triggeringInput);

    Operations ops_;
    const Clock& clock_;
    QList<AgentConversationTurn> turns_;
    bool isStreaming_ = false;
    QString streamingText_;
    QString streamingProgressText_;
    bool canCancel_ = false;
    QString originalQuery_;
    std::optional<SteadyTime> lastStreamUpdate_;  // none: the distant past
    QString pendingStreamChunks_;
    // The run whose steps and outcome still count; a newer run, a stop or a reset moves it on.
    quint64 currentRun_ = 0;
    quint64 nextRun_ = 0;
};

}  // namespace ploxen
