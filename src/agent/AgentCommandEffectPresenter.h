#pragma once

// Turns what a spoken agent command reports into what the user sees: processing-status lines on
// the recording pill while it runs (trust states, progress, streamed steps) and, for its outcome, a
// hint banner, the assistant chat or the summary workspace, with a receipt that tells the caller
// which conversation to store and how to end the dictation cycle. Its decisions run over an
// `Operations` record, so they test without the application; `live` binds it to the application.
// A presenter built without operations answers as an absent one: nothing is shown, nothing is
// stored, and the command ends not successful with its own message or a plain "not available" one.
// The completion task reaches it through the virtual `apply` overloads. Main thread only, except
// `loadingLabel`, which is pure.

#include "agent/AgentCommandCoordinator.h"
#include "agent/AgentCommandOutcome.h"
#include "agent/AgentStep.h"
#include "agent/AssistantAgentExecutionOutcome.h"
#include "agent/TrustStateLanguage.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ploxen {

class AgentCommandEffectPresenter {
public:
    // How the caller ends the dictation cycle.
    struct Completion {
        bool success = false;
        std::optional<QString> errorMessage;
        // For the update of wake-phrase listening ("agentCommand_notReady", "nativeTool_done", ...).
        QString wakeWordReason;
        // The presenter has already shown the message (as its hint): the cycle ends without
        // showing it a second time.
        bool messageShown = false;
        friend bool operator==(const Completion&, const Completion&) = default;
    };
    // The conversation the caller stores.
    struct Persistence {
        // answerConversation: a native tool's answer (a find's result), kept as every answer is.
        // agentOffConversation: a request the agent did not take because the user has it
        // switched off: the words said and why, in the chat only (nothing was answered).
        // changeConversation: what a native tool did for the request (a copy, a move, a new
        // folder, an undo, or why it did not), in the chat under the request and on the History
        // page, also when the user confirmed it after another recording began.
        enum class Kind { capabilityConversation, workflowConversation, answerConversation, agentOffConversation, changeConversation };
        Kind kind = Kind::capabilityConversation;
        QString query;
        // capabilityConversation: the capabilities answer; answerConversation and
        // changeConversation: the tool's sentence; agentOffConversation: what the user is told.
        QString message;
        // workflowConversation: the workflow's execution outcome.
        std::optional<AssistantAgentExecutionOutcome> outcome;
        // The hint said `message` already: kept in the chat, it is not said there again.
        bool toldInTheHint = false;
        friend bool operator==(const Persistence&, const Persistence&) = default;
    };
    struct Receipt {
        std::optional<Persistence> persistence;
        std::optional<Completion> completion;
        // Neither to store nor to finish: the command was cancelled.
        static Receipt cancelled() { return {}; }
        friend bool operator==(const Receipt&, const Receipt&) = default;
    };

    // What the presenter does to the application; every member must be set.
    struct Operations {
        // A processing status on the recording pill; the code names the phase.
        std::function<void(const QString& text, const QString& code)> updateProcessingStatus;
        std::function<void(const QString& text, double seconds)> showHint;
        std::function<void()> openAssistantChat;
        // Whether a workflow's answer belongs in the summary workspace.
        std::function<bool(const QString& query, const QString& finalMessage, const QStringList& toolNames)>
            shouldOpenWorkflowSummary;
        std::function<void(const QString& query, const QString& finalMessage)> openWorkflowSummary;
        std::function<void(const QString& message)> logNotReady;
    };

    // What the presenter reads of an agent's results and of the research presentation rules; the
    // application binds the result parser and those rules. An empty member gives the "none"
    // answer: a step has no progress label (and changes nothing), a workflow names no tools, and
    // a workflow's answer is not routed to the summary workspace.
    struct ResultReading {
        std::function<std::optional<QString>(const AgentStep& step)> progressLabel;
        // The tool names of the steps of the workflow's display result, in step order.
        std::function<QStringList(const AssistantAgentExecutionOutcome& outcome)> executedToolNames;
        std::function<bool(const QString& query, const QStringList& executedToolNames, const QString& finalMessage,
                           bool forceSummaryForResearch)>
            routesWorkflowOutputToSummaryWorkspace;
    };

    // The absent presenter.
    AgentCommandEffectPresenter() = default;
    explicit AgentCommandEffectPresenter(Operations operations, ResultReading reading = {});
    virtual ~AgentCommandEffectPresenter() = default;

    // A presenter over the application's three functions; the hint goes to the application's
    // command hint banner, the not-ready line to the log, and the summary decision to the
    // research presentation rules of `reading`.
    static AgentCommandEffectPresenter live(std::function<void(const QString& text, const QString& code)> updateProcessingStatus,
                                            std::function<void()> openAssistantChat,
                                            std::function<void(const QString& query, const QString& finalMessage)> openWorkflowSummary,
                                            ResultReading reading = {});

    virtual void apply(TrustStateLanguage state);
    virtual void apply(const AgentCommandProgress& progress);
    virtual void apply(const AgentStep& step);
    // A change waits for the user's Confirm: the pill says so for as long as the question is up.
    virtual void applyAwaitingConfirmation();
    virtual Receipt apply(const AgentCommandOutcome& outcome, const QString& query);

    // What the pill says while a change waits for the user's Confirm.
    static QString awaitingConfirmationText() { return QStringLiteral("Needs confirmation"); }

    // The short label the pill shows for an agent's status text; none for a blank text.
    static std::optional<QString> loadingLabel(const QString& statusText);

    static QString unavailableMessage() { return QStringLiteral("The agent command did not finish. Nothing was sent."); }

    const std::optional<Operations>& operations() const { return operations_; }

private:
    std::optional<Operations> operations_;
    ResultReading reading_;
};

}  // namespace ploxen
