/*
 * Carries one agent command from its words to an outcome. runCommand tries the ways to answer in a
 * fixed order: the capabilities question, a native plan, a refusal, a classified plan and at last
 * the agent runtime; the first that applies ends the run. After each awaited operation the code
 * asks again whether the run is still current and turns a stale one into a cancelled outcome.
 * Outcomes pass through finished, which logs them once.
 */
#include "agent/AgentCommandCoordinator.h"

#include "agent/TrustStateDelegate.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

namespace ploxen {

namespace {

using Operations = AgentCommandCoordinator::Operations;
using Callbacks = AgentCommandCoordinator::Callbacks;

// What one run works with. Shared by the run and the confirmation handler it hands out, which a
// dispatcher may keep a little longer than the run.
struct RunContext {
    Operations ops;
    Callbacks callbacks;
    AgentCommandCoordinator::UserFacingSanitizer sanitize;

    // A caller that supplies no isCurrent has a run that never goes stale.
    bool isCurrent() const { return !callbacks.isCurrent || callbacks.isCurrent(); }
    void report(const AgentCommandProgress& progress) const
    {
        if (callbacks.progress)
            callbacks.progress(progress);
    }
};
using SharedContext = std::shared_ptr<const RunContext>;

// Hands the dispatcher's trust states to the caller, each in a call of its own posted to the main
// thread: the dispatcher may report from anywhere and must not be held up by the presentation.
class AgentCommandTrustStateBridge final : public TrustStateDelegate {
public:
    explicit AgentCommandTrustStateBridge(std::function<void(TrustStateLanguage)> apply) : apply_(std::move(apply)) {}

    void setTrustState(TrustStateLanguage state) override
    {
        // Captures a copy of the function, not this, so the posted call stays valid if the bridge
        // is gone by the time the main thread gets to it.
        postToMainThread([apply = apply_, state] {
            if (apply)
                apply(state);
        });
    }

private:
    std::function<void(TrustStateLanguage)> apply_;
};

// A command whose cycle ended while its prompt was open is never approved.
QCoro::Task<bool> guardedConfirmation(SharedContext context, QString prompt)
{
    // No confirm callback counts as a no, so an action that asks for approval does not get it by
    // default.
    if (!context->isCurrent() || !context->callbacks.confirm)
        co_return false;
    const bool approved = co_await context->callbacks.confirm(std::move(prompt));
    if (!approved)
        co_return false;
    co_return context->isCurrent();
}

// The runtime needs a model provider unless the request only asks for file or fetch tools.
bool requiresModelProvider(const AssistantActionRequest& request)
{
    // Either flag alone makes this false, even if the request asks for other tool families too;
    // with neither set it is true.
    return !request.payloadFlagIsSet(QStringLiteral("requiresFilesystemTools"))
        && !request.payloadFlagIsSet(QStringLiteral("requiresFetchTools"));
}

// Takes and returns the outcome so that it can wrap the value of a co_return. The reason is logged
// for native outcomes only.
AgentCommandOutcome finished(AgentCommandOutcome outcome)
{
    LogLine line(QStringLiteral("[AgentCommand]"), QStringLiteral("🧭"));
    line.text(QStringLiteral("Agent command finished")).kv(QStringLiteral("outcome"), toString(outcome.kind()));
    if (outcome.kind() == AgentCommandOutcome::Kind::native)
        line.kv(QStringLiteral("reason"), outcome.completionReason());
    return outcome;
}

QCoro::Task<AgentCommandOutcome> dispatchNative(SharedContext context, QString query, AgentVoiceControlPlan plan,
                                                std::shared_ptr<TrustStateDelegate> bridge, QString completionReason,
                                                std::optional<QString> cardActionId)
{
    AgentCommandCoordinator::ConfirmationHandler confirm = [context](QString prompt) {
        return guardedConfirmation(context, std::move(prompt));
    };
    AgentCommandNativeResult result = co_await context->ops.dispatchNative(std::move(query), std::move(plan), std::move(bridge),
                                                                           std::move(confirm), std::move(cardActionId));
    // Cancelled here only means that the result is not handed on: what the dispatcher has already
    // done is not undone.
    if (!context->isCurrent())
        co_return finished(AgentCommandOutcome::cancelled());
    co_return finished(AgentCommandOutcome::native(std::move(result), std::move(completionReason)));
}

QCoro::Task<AgentCommandOutcome> runCommand(SharedContext context, AgentCommandRequest request)
{
    const Operations& ops = context->ops;
    if (!context->isCurrent())
        co_return finished(AgentCommandOutcome::cancelled());
    // Every reading of the request takes it without its padding; the words as recognised are
    // what the workflow records as asked.
    const QString command = request.commandText.isEmpty() ? request.query : request.commandText;

    if (std::optional<AssistantActionRequest> capabilities = ops.routeCapabilities(command)) {
        context->report(AgentCommandProgress::answering());
        const ActionResult result = co_await ops.executeAction(std::move(*capabilities));
        if (!context->isCurrent())
            co_return finished(AgentCommandOutcome::cancelled());
        const QString cleaned = context->sanitize ? context->sanitize(result.userMessage) : result.userMessage;
        co_return finished(AgentCommandOutcome::capabilities(cleaned.trimmed()));
    }

    std::shared_ptr<TrustStateDelegate> bridge =
        std::make_shared<AgentCommandTrustStateBridge>(context->callbacks.setTrustState);

    // Asked before the refusal below, so a command that opens with a delete word but has a native
    // plan is dispatched, not refused.
    if (std::optional<AgentVoiceControlPlan> plan = ops.nativeVoicePlan(command)) {
        co_return co_await dispatchNative(context, command, std::move(*plan), bridge,
                                          AgentCommandOutcome::nativeDoneReason(), request.cardActionId);
    }

    // Refused before the classifier and the runtime see it, so neither gets to interpret a command
    // this check rejects.
    if (ops.isUnsupportedDestructiveCommand(command))
        co_return finished(AgentCommandOutcome::unsupported(AgentCommandCoordinator::unsupportedDestructiveMessage()));
    // This operation may be left empty. The others are called untested, so a hand-built set has to
    // bind those the run can reach.
    if (ops.unanswerable) {
        if (std::optional<QString> told = ops.unanswerable(command))
            co_return finished(AgentCommandOutcome::unsupported(std::move(*told)));
    }

    AgentVoicePlanUnderstood understood =
        co_await ops.classify(command, request.hasFinderSelection, request.frontmostApplicationName);
    if (!context->isCurrent())
        co_return finished(AgentCommandOutcome::cancelled());
    // A native plan wins over fileToRead, which is used only for the workflow request. The mark
    // goes on before the plan is moved away and tells it from a plan nativeVoicePlan found.
    if (understood.native) {
        understood.native->classifiedByModel = true;
        co_return co_await dispatchNative(context, command, std::move(*understood.native), bridge,
                                          AgentCommandOutcome::nativeUnderstoodReason(), request.cardActionId);
    }

    context->report(AgentCommandProgress::starting());
    AssistantActionRequest workflowRequest =
        ops.makeWorkflowRequest(command, request.useAssistant2Canary, understood.fileToRead);
    // The readiness work may hold on to this function, so it shares ownership of the context and
    // checks for the callback at each call.
    std::function<void()> stepped = [context] {
        if (context->callbacks.runtimeStep)
            context->callbacks.runtimeStep();
    };
    const UserCommandReadiness readiness = co_await ops.ensureReady(requiresModelProvider(workflowRequest), std::move(stepped));
    if (!context->isCurrent())
        co_return finished(AgentCommandOutcome::cancelled());
    if (readiness.kind() != UserCommandReadiness::Kind::ready) {
        const QString message = readiness.userMessage();
        context->report(AgentCommandProgress::notReady(message));
        co_return finished(AgentCommandOutcome::notReady(message));
    }

    context->report(AgentCommandProgress::thinking());
    // Two forms of the words go in: the request was built from command, while request.query is
    // what was asked. agentStep is passed on as it is, even when empty.
    AssistantAgentExecutionOutcome executed =
        co_await ops.executeWorkflow(std::move(workflowRequest), request.query, context->callbacks.agentStep);
    if (!context->isCurrent())
        co_return finished(AgentCommandOutcome::cancelled());
    co_return finished(AgentCommandOutcome::workflow(std::move(executed)));
}

}  // namespace

AgentCommandCoordinator::AgentCommandCoordinator(std::optional<Operations> ops, UserFacingSanitizer sanitizer)
    : operations(ops ? std::move(*ops) : Operations::live()), sanitizeForUserFacingOutput(std::move(sanitizer))
{
}

QCoro::Task<AgentCommandOutcome> AgentCommandCoordinator::run(AgentCommandRequest request, Callbacks callbacks) const
{
    assertMainThread("AgentCommandCoordinator::run");
    // The context takes copies of the operations and the sanitizer, so a suspended run does not
    // reach back into the coordinator's members.
    auto context = std::make_shared<const RunContext>(RunContext{operations, std::move(callbacks), sanitizeForUserFacingOutput});
    return runCommand(std::move(context), std::move(request));
}

QString AgentCommandCoordinator::unsupportedDestructiveMessage()
{
    return QStringLiteral("Ploxen can't delete files yet — do that one manually for now.");
}

}  // namespace ploxen
