#include "agent/AgentCommandEffectPresenter.h"

#include "text/TextTools.h"

#include <utility>

namespace ploxen {

namespace {

QString trustStateStatusText(TrustStateLanguage state)
{
    switch (state) {
    case TrustStateLanguage::listening: return QStringLiteral("Listening…");
    case TrustStateLanguage::planning: return QStringLiteral("Planning…");
    case TrustStateLanguage::searching: return QStringLiteral("Searching…");
    case TrustStateLanguage::acting: return QStringLiteral("Working…");
    case TrustStateLanguage::verifying: return QStringLiteral("Verifying…");
    case TrustStateLanguage::done: return QStringLiteral("Done");
    case TrustStateLanguage::error: return QStringLiteral("Failed");
    }
    return {};
}

QString agentStepStatusCode(const AgentStep& step)
{
    switch (step.kind) {
    case AgentStepKind::thinking: return QStringLiteral("agent_thinking");
    case AgentStepKind::toolCall: return QStringLiteral("agent_tool_call");
    case AgentStepKind::toolResult:
        return step.toolResultIsError.value_or(false) ? QStringLiteral("agent_tool_result_error")
                                                      : QStringLiteral("agent_tool_result");
    case AgentStepKind::textChunk: return QStringLiteral("agent_streaming");
    case AgentStepKind::finalAnswer: return QStringLiteral("agent_final");
    case AgentStepKind::error: return QStringLiteral("agent_error");
    }
    return {};
}

}  // namespace

AgentCommandEffectPresenter::AgentCommandEffectPresenter(Operations operations, ResultReading reading)
    : operations_(std::move(operations)), reading_(std::move(reading))
{
}

void AgentCommandEffectPresenter::apply(TrustStateLanguage state)
{
    if (operations_)
        operations_->updateProcessingStatus(trustStateStatusText(state), QStringLiteral("native_tool_") + toString(state));
}

void AgentCommandEffectPresenter::apply(const AgentCommandProgress& progress)
{
    if (!operations_)
        return;
    switch (progress.kind()) {
    case AgentCommandProgress::Kind::answering:
        operations_->updateProcessingStatus(QStringLiteral("Answering..."), QStringLiteral("agent_help"));
        break;
    case AgentCommandProgress::Kind::starting:
        operations_->updateProcessingStatus(QStringLiteral("Starting agent…"), QStringLiteral("agent_starting"));
        break;
    case AgentCommandProgress::Kind::thinking:
        operations_->updateProcessingStatus(QStringLiteral("Agent thinking…"), QStringLiteral("agent_direct"));
        break;
    case AgentCommandProgress::Kind::notReady:
        operations_->updateProcessingStatus(progress.message(), QStringLiteral("agent_not_ready"));
        break;
    }
}

void AgentCommandEffectPresenter::apply(const AgentStep& step)
{
    if (!operations_ || !reading_.progressLabel)
        return;
    const std::optional<QString> label = reading_.progressLabel(step);
    if (label)
        operations_->updateProcessingStatus(*label, agentStepStatusCode(step));
}

void AgentCommandEffectPresenter::applyAwaitingConfirmation()
{
    // An agent phase: the pill shows the words as they are, at once, and nothing steps them on
    // while the question waits (no report comes meanwhile).
    if (operations_)
        operations_->updateProcessingStatus(awaitingConfirmationText(), QStringLiteral("agent_needs_confirmation"));
}

AgentCommandEffectPresenter::Receipt AgentCommandEffectPresenter::apply(const AgentCommandOutcome& outcome, const QString& query)
{
    using Kind = AgentCommandOutcome::Kind;
    if (outcome.kind() == Kind::cancelled)
        return Receipt::cancelled();
    if (!operations_) {
        const QString message = outcome.text().trimmed().isEmpty() ? unavailableMessage() : outcome.text();
        return Receipt{std::nullopt, Completion{false, message, QStringLiteral("agentCommand_notReady")}};
    }
    const Operations& ops = *operations_;
    switch (outcome.kind()) {
    case Kind::capabilities:
        ops.openAssistantChat();
        return Receipt{Persistence{Persistence::Kind::capabilityConversation, query, outcome.text(), std::nullopt},
                       Completion{true, std::nullopt, QStringLiteral("agentCommand_capabilities")}};
    case Kind::native: {
        const AgentCommandNativeResult result = outcome.nativeResult().value_or(AgentCommandNativeResult{});
        ops.showHint(result.response, 4.0);
        // A failure without an error text still says what went wrong: the response sentence.
        std::optional<QString> error;
        if (!result.succeeded)
            error = result.errorMessage.value_or(result.response);
        const bool shown = !error || *error == result.response;
        // A find's result answers a question: the hint is gone in seconds, so the answer also
        // stays in the chat until the user closes it, and is recorded as every answer is.
        if (result.isAnswer && !result.response.trimmed().isEmpty()) {
            ops.openAssistantChat();
            return Receipt{Persistence{Persistence::Kind::answerConversation, query, result.response, std::nullopt, true},
                           Completion{result.succeeded, error, outcome.completionReason(), shown}};
        }
        // What the tool did stays after the hint is gone: the hint may never be seen (the pill is
        // another recording's when a late confirmation carried the command out).
        if (!result.response.trimmed().isEmpty())
            return Receipt{Persistence{Persistence::Kind::changeConversation, query, result.response, std::nullopt, true},
                           Completion{result.succeeded, error, outcome.completionReason(), shown}};
        return Receipt{std::nullopt, Completion{result.succeeded, error, outcome.completionReason(), shown}};
    }
    case Kind::unsupported:
        ops.showHint(outcome.text(), 4.0);
        return Receipt{std::nullopt, Completion{false, outcome.text(), QStringLiteral("agentCommand_unsupportedDestructive"), true}};
    case Kind::notReady: {
        ops.logNotReady(outcome.text());
        ops.showHint(outcome.text(), 3.5);
        const Completion completion{false, outcome.text(), QStringLiteral("agentCommand_notReady"), true};
        // With the agent switched off, the request waits for the user to turn it on: it and the
        // way to do that stay in the chat, where "Send again" asks it once more, long after the
        // hint has gone.
        if (outcome.text() == UserCommandReadiness::agentOff().userMessage()) {
            ops.openAssistantChat();
            return Receipt{Persistence{Persistence::Kind::agentOffConversation, query, outcome.text(), std::nullopt, true}, completion};
        }
        return Receipt{std::nullopt, completion};
    }
    case Kind::workflow: {
        const AssistantAgentExecutionOutcome workflow = outcome.workflowOutcome().value_or(AssistantAgentExecutionOutcome{});
        const QStringList toolNames = reading_.executedToolNames ? reading_.executedToolNames(workflow) : QStringList();
        // Asked whether or not the workflow succeeded; only a successful answer opens the summary.
        const bool summary = ops.shouldOpenWorkflowSummary(query, workflow.finalMessage, toolNames);
        if (summary && workflow.didSucceed())
            ops.openWorkflowSummary(query, workflow.finalMessage);
        else
            ops.openAssistantChat();
        const bool succeeded = workflow.didSucceed();
        return Receipt{Persistence{Persistence::Kind::workflowConversation, query, QString(), workflow},
                       Completion{succeeded, succeeded ? std::nullopt : std::optional<QString>(workflow.finalMessage),
                                  QStringLiteral("agentCommand_completed")}};
    }
    case Kind::cancelled:
        break;
    }
    return Receipt::cancelled();
}

std::optional<QString> AgentCommandEffectPresenter::loadingLabel(const QString& statusText)
{
    QString text = statusText;
    text.replace(QStringLiteral("…"), QStringLiteral("..."));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QString lowered = text.toLower();
    if (lowered == QLatin1String("agent thinking...") || lowered == QLatin1String("agent working..."))
        return QStringLiteral("Thinking");
    if (TextTools::hasAtLeastGraphemes(text, 35))
        return TextTools::leadingGraphemes(text, 31).trimmed() + QStringLiteral("...");
    return text;
}

}  // namespace ploxen
