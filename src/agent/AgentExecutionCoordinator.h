#pragma once

// Where user text becomes an agent workflow run and the run's raw result becomes an execution
// outcome: the request with its tool requirements, routing payload and file operation; the run
// with every streamed step kept and forwarded; and from its result the cleaned answer, the display
// result and chat payload, the status, whether it was cancelled, the change waiting for the
// user's click and the record of the tool-backed turn. Keeps nothing between runs. Main thread;
// a finished answer is parsed on a worker thread (its file cards are looked up on disk).

#include "agent/ActionResult.h"
#include "agent/AgentDisplayResult.h"
#include "agent/AgentStep.h"
#include "agent/AgentToolingRequirements.h"
#include "agent/AgentVoiceControlPlan.h"
#include "agent/AssistantActionRequest.h"
#include "agent/AgentRequestRouting.h"
#include "agent/AssistantActionRouter.h"
#include "agent/AssistantAgentExecutionOutcome.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

class Clock;

class AgentExecutionCoordinator {
public:
    using StepHandler = std::function<void(const AgentStep&)>;

    struct Operations {
        // The tool families the text needs.
        std::function<AgentToolingRequirements(const QString& query)> requiredAgentTooling;
        // The file operation the router reads in the text, if any.
        std::function<std::optional<AssistantFileOperationContext>(const QString& query, bool useAssistant2Canary)>
            detectedFileOperation;
        // The resolved voice plan of the text, if one applies.
        std::function<std::optional<AgentVoiceControlPlan>(const QString& query)> voicePlan;
        // The router's streaming run of the request for the account current now.
        std::function<QCoro::Task<ActionResult>(AssistantActionRequest request, StepHandler onStep)> executeAgentStreaming;
        // Cleans a reply for display (model scaffolding, greetings); none: trimmed only.
        std::function<QString(const QString&)> sanitize;
        // The chat render payload of a display result; none: `basicChatPayload`. Runs on a worker
        // thread during `execute`.
        std::function<AssistantAgentRenderPayload(const AgentDisplayResult&, const std::optional<AssistantFileOperationContext>&)>
            chatPayload;
        const Clock* clock = nullptr;  // none: the system clock
    };

    explicit AgentExecutionCoordinator(Operations operations);

    // The router's readings of a request's words for `makeWorkflowRequest`: the tool families it
    // needs, the file operation of its hand-off to the agent and its resolved voice plan (looking
    // back on `context`).
    static Operations routedBy(AssistantActionRouter::VoicePlanContext context, AgentRequestRouting::AgentHandOffChecks checks = {});

    // `fileToRead`: the file a model's plan found for a question about it (the hand-off is file work).
    AssistantActionRequest makeWorkflowRequest(const QString& title, const QString& query, bool useAssistant2Canary = false,
                                               std::optional<AssistantFileOperationContext> fileOperation = std::nullopt,
                                               const std::optional<AgentVoiceControlPlan>& fileToRead = std::nullopt) const;
    // Never throws; the steps reach `onStep` as they arrive, each already kept for the outcome.
    QCoro::Task<AssistantAgentExecutionOutcome> execute(AssistantActionRequest request, std::optional<QString> triggeringInput,
                                                        StepHandler onStep = {}) const;
    // The same outcome `execute` gives, parsed on the calling thread.
    AssistantAgentExecutionOutcome buildOutcome(const AssistantActionRequest& request, const std::optional<QString>& triggeringInput,
                                                const QList<AgentStep>& steps, const ActionResult& actionResult) const;

    // "query", the eleven flags as "true"/"false", "executionLane", "voicePlan" (the plan's JSON,
    // sorted keys) when there is a plan, "useAssistant2Canary" only when set.
    static QMap<QString, QString> makeAgentRoutingPayload(const QString& query, const AgentToolingRequirements& requirements,
                                                          const std::optional<AgentVoiceControlPlan>& plan, bool useAssistant2Canary);
    // The display result's answer, tool traces, confirmed changes, file cards and errors as the
    // chat shows them.
    static AssistantAgentRenderPayload basicChatPayload(const AgentDisplayResult& display,
                                                        const std::optional<AssistantFileOperationContext>& fileOperation);
    static QString cancelledMessage();

private:
    // The outcome's query, cancellation and cleaned answer.
    AssistantAgentExecutionOutcome answeredOutcome(const AssistantActionRequest& request, const std::optional<QString>& triggeringInput,
                                                   const ActionResult& actionResult) const;
    // The display result and render payload of the answer; safe on any thread.
    static void parseAnswer(AssistantAgentExecutionOutcome& outcome, const QList<AgentStep>& steps,
                            const decltype(Operations::chatPayload)& chatPayload);
    // The tool-backed turn, the status and the proposal waiting for the user's click.
    void finishOutcome(AssistantAgentExecutionOutcome& outcome, const QList<AgentStep>& steps, const ActionResult& actionResult) const;

    Operations operations_;
};

}  // namespace ploxen
