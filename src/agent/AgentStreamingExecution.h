#pragma once

// Runs one agent request on the managed runtime and turns whatever it did into one result: the
// account and cancellation checks, readiness and tool checks, the agent profile, the running
// conversation, a blocking or a streamed request (sent again, blocking, only when the stream was
// lost before any write), every step forwarded to the caller as it arrives, the verdict from the
// tools' own output on the one answer the runtime gave, and the list of write actions after a
// successful answer. Never throws: every failure is an `ActionResult`. A cancelled run answers
// the router's cancellation marker. Main thread.

#include "agent/ActionResult.h"
#include "agent/AgentAvailabilitySnapshot.h"
#include "agent/AgentExecutionContext.h"
#include "agent/AgentRuntimeClient.h"
#include "agent/AgentStep.h"
#include "agent/AssistantActionRequest.h"
#include "agent/UserCommandReadiness.h"
#include "platform/CancellationToken.h"
#include "platform/Result.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class AgentStreamingExecution {
public:
    using StepHandler = std::function<void(const AgentStep&)>;

    // The judgements of a finished attempt, read from its steps. Each left empty answers as no
    // evidence either way: no validation failure beyond the runtime's own refusal, no fallback
    // answer, no low-signal text, no tool failure.
    struct OutcomeChecks {
        // The run did not use, or did not usefully use, the tools the request needed.
        std::function<std::optional<ActionResult>(const QList<AgentStep>&, const QString& text, const AgentExecutionContext&)>
            validationFailure;
        std::function<std::optional<QString>(const QString& query, const QList<AgentStep>&,
                                             const std::optional<AssistantFileOperationContext>&)>
            fallbackAnswer;
        std::function<bool(const QString&)> isLowSignalAgentAnswer;
        std::function<bool(const QString&)> isLowSignalFilesystemAnswer;
        std::function<bool(const QList<AgentStep>&)> hasHonestNoMatchFilesystemOutcome;
        // The steps, the families the run needed and the request as asked.
        std::function<std::optional<ActionResult>(const QList<AgentStep>&, const AgentToolingRequirements&, const QString&)>
            toolResultFailure;
    };

    // The services a run reaches, all on the main thread. Every member must be set except the
    // conversation envelope (none: the query goes as it is) and the outcome checks.
    struct Operations {
        std::function<void()> noteUserCommandActivity;
        std::function<void()> scheduleIdleStop;
        std::function<QCoro::Task<UserCommandReadiness>(double timeoutSeconds, bool requiresModelProvider)> ensureReady;
        std::function<QCoro::Task<void>()> refreshToolStatus;
        std::function<AgentAvailabilitySnapshot()> snapshot;
        std::function<std::optional<QString>()> activeConversationId;
        std::function<void()> touchSession;
        std::function<void(const std::optional<QString>&)> updateConversationId;
        std::function<QCoro::Task<Result<AgentResult, AgentClientError>>(LocalAgentClient::Request, CancellationToken)> execute;
        std::function<QCoro::Task<Result<void, AgentClientError>>(LocalAgentClient::Request, StepHandler, CancellationToken)> stream;
        // The error, the families the run needed and the request as asked.
        std::function<ActionResult(const AgentClientError&, const AgentToolingRequirements&, const QString&)> executionFailure;
        std::function<QString(const AgentExecutionContext&, const std::optional<AssistantFileOperationContext>&)> envelope;
        OutcomeChecks checks;
    };

    explicit AgentStreamingExecution(Operations operations);

    // `isCurrent` answers whether the account the request was made for is still the current one;
    // cancelling `token` ends the run at its next check.
    QCoro::Task<ActionResult> executeAgentStreaming(AssistantActionRequest request, StepHandler onStep,
                                                    std::function<bool()> isCurrent, CancellationToken token = {}) const;

    // The router's agent workflow branch: the same preparation, then one blocking request judged
    // once by the tool checks (nothing streamed).
    QCoro::Task<ActionResult> executeAgentWorkflow(AssistantActionRequest request, std::function<bool()> isCurrent,
                                                   CancellationToken token = {}) const;

    // The judgements as the tools' own output gives them (the agent command flow's outcome checks);
    // `snapshot` answers the recovery hints.
    static OutcomeChecks toolOutcomeChecks(std::function<AgentAvailabilitySnapshot()> snapshot);

    // `filesystem` when a local family is needed and no web one, else the general (or canary) one.
    static LocalAgentClient::AgentProfile preferredAgentProfile(const AgentToolingRequirements& requirements, bool useAssistant2Canary);
    // The blocking request serves the local lanes and local-machine families; the rest streams.
    static bool usesBlockingRequest(const AgentExecutionContext& context);
    // The answer followed by "📝 Actions taken:" and one line per write call that was carried out
    // (its result succeeded and was no proposal waiting for the user), when there were any: a move
    // or a new folder in words (what went where, the folder made), an undo what it put back and
    // took away, any other write the tool's friendly name. A line the answer already says (in its
    // words, or naming the moved file's new path or the new folder) is left out, and without
    // lines the answer stands alone.
    static QString withActionsTaken(const QString& message, const QList<AgentStep>& steps);

private:
    std::shared_ptr<const Operations> operations_;
};

}  // namespace ploxen
