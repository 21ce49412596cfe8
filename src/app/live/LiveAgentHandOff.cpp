#include "app/live/LiveAgentHandOff.h"

#include "agent/AgentExecutionCoordinator.h"
#include "app/live/LiveAssistantActions.h"
#include "app/live/LiveAssistantMemory.h"
#include "assistant/AssistantAgentEnvelopes.h"
#include "assistant/AssistantForgetRequests.h"
#include "commands/IntentRouter.h"
#include "research/UtilityIntentRouter.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"

namespace ploxen::LiveAgentHandOff {

AssistantActionRouter::VoicePlanContext voicePlanContext()
{
    AssistantActionRouter::VoicePlanContext context = AssistantActionRouter::VoicePlanContext::live();
    context.recentUserMessages = [] {
        QStringList contents;
        const QList<AssistantChatMessage> messages = AssistantForgetRequests::withoutForgetTurns(LiveAssistantMemory::store().messages());
        for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
            if (message->role == AssistantMessageRole::user)
                contents << message->content;
        }
        return contents;
    };
    return context;
}

// The intent router's text transforms and the utility parser's quick answers keep such requests
// away from the agent.
AgentRequestRouting::AgentHandOffChecks checks()
{
    AgentRequestRouting::AgentHandOffChecks checks;
    checks.isTextTransformCommand = [](const QString& lowered) {
        const ComposedTextCommandIntent intent = IntentRouter::shared().detectComposedTextCommand(lowered);
        return intent.wantsTranslate || intent.wantsGrammarCorrect || intent.wantsRephrase || intent.tonality.has_value();
    };
    checks.isQuickAnswerRequest = [](const QString& lowered) {
        const UtilityIntentRouterResult parsed = UtilityIntentRouter::shared().parse(lowered);
        return parsed.intent && parsed.intent->intentKind == ResearchIntentKind::answer;
    };
    return checks;
}

bool shouldPreferAgentWorkflow(const QString& input)
{
    return AgentRequestRouting::shouldPreferAgentWorkflow(input, checks());
}

std::optional<AssistantActionRequest> routeToAgentIfAvailable(const QString& input)
{
    return AgentRequestRouting::routeToAgentIfAvailable(input, SettingsStore::shared().enableAssistant2Canary.get(), checks(),
                                                        voicePlanContext());
}

AgentCommandCoordinator::Operations agentCommandOperations(AgentCommandCoordinator::Operations base, AccountDataScope& scope,
                                                           AssistantActionRouter::VoicePlanClassifier classify)
{
    AgentCommandCoordinator::Operations ops = std::move(base);
    ops.executeAction = [&scope](AssistantActionRequest request) { return LiveAssistantActions::execute(std::move(request), scope.current()); };
    // A follow-up such as "open it" looks back on the user's file searches in the assistant chat,
    // for the native plan and for the plan a workflow request carries alike.
    ops.nativeVoicePlan = [](const QString& text) { return AssistantActionRouter::nativeVoicePlan(text, voicePlanContext()); };
    ops.makeWorkflowRequest = [](const QString& text, bool useAssistant2Canary, const std::optional<AgentVoiceControlPlan>& fileToRead) {
        return AgentExecutionCoordinator(AgentExecutionCoordinator::routedBy(voicePlanContext(), checks()))
            .makeWorkflowRequest(QStringLiteral("Agent"), text, useAssistant2Canary, std::nullopt, fileToRead);
    };
    // The flow refuses a destructive command before this step, so the model never reads one.
    ops.classify = [classify = std::move(classify)](QString text, bool hasSelection, std::optional<QString> frontApp) {
        return AssistantActionRouter::voicePlanUnderstood(std::move(text), hasSelection, std::move(frontApp), voicePlanContext(),
                                                          classify);
    };
    return ops;
}

QString conversationEnvelope(const AgentExecutionContext& context, const std::optional<AssistantFileOperationContext>& fileOperation)
{
    AssistantActionRouter::EnvelopeBuilders builders;
    builders.filesystem = [](const QString& query, const std::optional<AssistantFileOperationContext>& operation) {
        return AssistantAgentEnvelopes::filesystemEnvelope(LiveAssistantMemory::store(), query, operation);
    };
    builders.conversation = [](const QString& query, AssistantConversationRoutingMode mode,
                               const std::optional<AssistantFileOperationContext>& operation, int maxTurns) {
        return AssistantAgentEnvelopes::conversationEnvelope(LiveAssistantMemory::store(), query, mode, operation, maxTurns);
    };
    return AssistantActionRouter::agentConversationEnvelope(context, fileOperation, builders);
}

}  // namespace ploxen::LiveAgentHandOff
