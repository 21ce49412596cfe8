#include "app/live/LiveAgentPanel.h"

#include "agent/AgentExecutionCoordinator.h"
#include "agent/AgentPendingProposals.h"
#include "app/live/LiveAgentHandOff.h"
#include "app/live/LiveAssistantMemory.h"
#include "platform/Async.h"
#include "platform/Clipboard.h"
#include "platform/FileManagerReveal.h"
#include "research/ResearchConversationContext.h"
#include "research/ResearchHistoryStore.h"
#include "settings/AccountDataScope.h"

#include <QDesktopServices>

namespace ploxen {

namespace {

AgentConversationManager::Operations panelOperations(AccountDataScope& scope)
{
    AgentConversationManager::Operations ops;
    ops.currentLease = [&scope] { return scope.current(); };
    ops.isCurrent = [&scope](const AccountDataLease& lease) { return scope.isCurrent(lease); };
    ops.makeFollowUpRequest = [](const QString& text) {
        // Read as the agent command and the chat read the same words: tool families, plan, lane.
        const AgentExecutionCoordinator routing(
            AgentExecutionCoordinator::routedBy(LiveAgentHandOff::voicePlanContext(), LiveAgentHandOff::checks()));
        return routing.makeWorkflowRequest(QStringLiteral("Follow-up"), text);
    };
    ops.confirmationPayload = &AgentPendingProposals::confirmationPayload;
    ops.execute = [](AssistantActionRequest request, std::optional<QString> triggering, AgentConversationManager::StepHandler onStep) {
        const QString text = triggering.value_or(request.payload.value(QStringLiteral("query")));
        return LiveAssistantMemory::runAgentWorkflow(std::move(request), text, std::move(onStep));
    };
    ops.addResearchContextEntry = [](const QString& question, const QString& answer, const AccountDataLease& lease) {
        ResearchConversationContext::shared().addEntry(question, answer, lease);
    };
    ops.addResearchHistoryEntry = [](const QString& question, const QString& answer, const AccountDataLease& lease) {
        ResearchHistoryStore::shared().addEntry(question, answer, {}, lease);
    };
    ops.appendUserMessage = [](const QString& text) { LiveAssistantMemory::store().appendUserMessage(text); };
    ops.appendAssistantMessage = [](const AgentConversationManager::AssistantMessage& message) {
        return LiveAssistantMemory::store().appendAssistantMessage(LiveAgentHandOff::agentReply(message));
    };
    ops.registerPendingProposal = [](const AssistantAgentPendingProposalPayload& proposal, const std::optional<QUuid>& sourceMessageId) {
        LiveAssistantMemory::store().registerPendingProposal(proposal, sourceMessageId);
    };
    ops.activeAgentConversationId = [] { return LiveAssistantMemory::store().threadMetadata().activeAgentConversationID; };
    return ops;
}

}  // namespace

LiveAgentPanel::LiveAgentPanel(AccountDataScope& scope, Clipboard* clipboard, const Clock& clock)
    : conversation_(std::make_unique<AgentConversationManager>(panelOperations(scope), clock))
{
    AgentResultPanelController::Services services{*conversation_, clipboard};
    services.fileActions = {[](const QUrl& url) { return QDesktopServices::openUrl(url); },
                            [](const QString& path) { FileManagerReveal::reveal(path); },
                            [clipboard](const QString& text) {
                                if (clipboard)
                                    clipboard->setText(text);
                            }};
    controller_ = std::make_unique<AgentResultPanelController>(std::move(services));
    accountObserver_ = scope.notificationCenter().addObserver(
        AccountDataScope::kAccountDataDidChange, &scope,
        [this](const Notification&) {
            controller_->close();
            conversation_->reset();
        },
        controller_.get());
}

LiveAgentPanel::~LiveAgentPanel() = default;

void LiveAgentPanel::open(const AssistantAgentRenderPayload& payload)
{
    AgentConversationManager* conversation = conversation_.get();
    controller_->show(payload, [conversation](const QString& query) {
        startDetached(conversation->sendFollowUp(query), QStringLiteral("agent_panel_retry"));
    });
}

}  // namespace ploxen
