#include "app/live/LiveCompletionHandOffs.h"

#include "app/AppDelegate.h"
#include "app/live/LiveTextDelivery.h"
#include "delivery/TextDelivery.h"
#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/Workspace.h"
#include "settings/AccountDataScope.h"
#include "ui/overlay/ProcessingStatusService.h"

namespace ploxen {

namespace {

QCoro::Task<GeneralAssistantFallback::Answer> assistantRequestUnavailable()
{
    LogLine(QStringLiteral("[Tuskel]"), QStringLiteral("ℹ️")).text(QStringLiteral("Assistant request unavailable: not part of this build"));
    co_return GeneralAssistantFallback::Answer(failure(QStringLiteral("assistant_unavailable")));
}

void logHandOffUnavailable(const QString& what)
{
    LogLine(QStringLiteral("[Tuskel]"), QStringLiteral("ℹ️")).text(what + QStringLiteral(" unavailable: not part of this build"));
}

QCoro::Task<bool> nativeToolConfirmationUnavailable()
{
    logHandOffUnavailable(QStringLiteral("Native tool confirmation"));
    co_return false;
}

}  // namespace

LiveCompletionHandOffs::LiveCompletionHandOffs(Dependencies dependencies)
    : d_(dependencies), fallback_(operations())
{
}

void LiveCompletionHandOffs::attach(AppDelegate& delegate)
{
    delegate_ = &delegate;
}

bool LiveCompletionHandOffs::handleGeneralAssistantRequest(const GeneralAssistantRequestIntent& request, const QString& rawPrompt,
                                                           const std::optional<QString>& languageHint, bool autoInject,
                                                           const DictationCycleID& cycle)
{
    fallback_.handleGeneralAssistantRequest(request, rawPrompt, languageHint, autoInject, cycle);
    return true;
}

bool LiveCompletionHandOffs::handleUniversalAICommandFallback(const QString& rawPrompt, const QString& query,
                                                              const DictationCycleID& cycle)
{
    fallback_.handleUniversalAICommandFallback(rawPrompt, query, cycle);
    return true;
}

bool LiveCompletionHandOffs::runAgentCommand(const AgentCommandRequest& request, bool recordHistory, const DictationCycleID& cycle)
{
    startDetached(AgentCommandTask::run(agentCommandOperations(), cycle, request, recordHistory), QStringLiteral("agent_command"));
    return true;
}

std::optional<QString> LiveCompletionHandOffs::frontmostApplicationName()
{
    if (!d_.workspace)
        return std::nullopt;
    const std::optional<RunningApplicationInfo> front = d_.workspace->frontmostApplication();
    if (!front || front->localizedName.trimmed().isEmpty())
        return std::nullopt;
    return front->localizedName;
}

AgentCommandTask::Operations LiveCompletionHandOffs::agentCommandOperations()
{
    AgentCommandTask::Operations ops;
    ops.mayApplyEffect = [this](const DictationCycleID& cycle) { return delegate_ && delegate_->apply([] {}, cycle); };
    ops.canApplyEffect = [this](const DictationCycleID& cycle) {
        return delegate_ && delegate_->state().dictationCycleFinalizer.canApplyEffect(cycle);
    };
    ops.makePresenter = [this] {
        ProcessingStatusService* status = &d_.status;
        QPointer<AppDelegate> delegate = delegate_;
        const auto openChat = [delegate] {
            if (delegate)
                delegate->recordingCyclePresentation().openAssistantChat();
        };
        // No summary workspace in this build: the answer goes to the assistant chat.
        const auto openSummary = [openChat](const QString&, const QString&) {
            logHandOffUnavailable(QStringLiteral("Summary workspace"));
            openChat();
        };
        return std::make_shared<AgentCommandEffectPresenter>(AgentCommandEffectPresenter::live(
            [status](const QString& text, const QString& phase) { status->presentAICommandProcessingStatus(text, phase); },
            openChat, openSummary));
    };
    ops.runCoordinator = [coordinator = agentCommands_](AgentCommandRequest request, AgentCommandCoordinator::Callbacks callbacks) {
        return coordinator.run(std::move(request), std::move(callbacks));
    };
    ops.confirmNativeToolAction = [this](QString message) {
        return delegate_ ? delegate_->confirmNativeToolAction(std::move(message)) : nativeToolConfirmationUnavailable();
    };
    ops.addResearchConversationEntry = [](const QString&, const QString&) { logHandOffUnavailable(QStringLiteral("Research conversation context")); };
    ops.addResearchHistoryEntry = [](const QString&, const QString&) { logHandOffUnavailable(QStringLiteral("Research history")); };
    ops.appendUserMessage = [](const QString&, const QString&) { logHandOffUnavailable(QStringLiteral("Assistant memory")); };
    ops.appendAssistantMessage = [](const AgentCommandTask::AssistantMessage&) {
        logHandOffUnavailable(QStringLiteral("Assistant memory"));
        return std::optional<QUuid>();
    };
    ops.registerPendingProposal = [](const QJsonObject&, const std::optional<QUuid>&) {
        logHandOffUnavailable(QStringLiteral("Assistant memory"));
    };
    ops.activeAgentConversationId = [] { return std::optional<QString>(); };
    LiveTextDelivery* delivery = &d_.delivery;
    ops.completeOverlayWithoutInjection = [delivery](bool success, const std::optional<QString>& message, const DictationCycleID& cycle) {
        return delivery->completeOverlayWithoutInjection(success, message, false, cycle.rawValue());
    };
    ops.updateWakeWordListeningState = [this](const QString& reason) {
        if (delegate_)
            delegate_->recordingCyclePresentation().updateWakeWordListeningState(reason);
    };
    return ops;
}

GeneralAssistantFallback::Operations LiveCompletionHandOffs::operations()
{
    GeneralAssistantFallback::Operations ops;
    AccountDataScope* scope = &d_.accountScope;
    ops.currentAccount = [scope] { return scope->current(); };
    ops.isAccountCurrent = [scope](const AccountDataLease& lease) { return scope->isCurrent(lease); };
    ops.aiInteractionToken = [this]() -> std::optional<QUuid> {
        return delegate_ ? delegate_->state().aiInteractionToken : std::nullopt;
    };
    ops.aiResearchCancelEpoch = [this]() -> std::uint64_t { return delegate_ ? delegate_->state().aiResearchCancelEpoch : 0; };
    ops.isCurrentAICommandCycle = [this](const std::optional<QUuid>& token, std::uint64_t epoch) {
        return delegate_ && delegate_->state().aiInteractionToken == token && delegate_->state().aiResearchCancelEpoch == epoch;
    };
    ProcessingStatusService* status = &d_.status;
    ops.presentStatus = [status](const QString& text, const QString& phase) {
        status->presentAICommandProcessingStatus(text, phase);
    };
    ops.runGeneralAssistantRequest = [](GeneralAssistantRequestIntent, QString, std::optional<QString>) {
        return assistantRequestUnavailable();
    };
    ops.runUniversalRequest = [](QString, QString) { return assistantRequestUnavailable(); };
    LiveTextDelivery* delivery = &d_.delivery;
    ops.deliverAnswer = [delivery](const QString& answer, const DictationCycleID&) {
        TextDeliveryService::Injection injection;
        injection.text = answer;
        injection.externalDeliveryPolicy = ExternalDeliveryPolicy::bestEffortTracked;
        const TextDeliveryDisposition disposition = delivery->service().injectTextRespectingAssistantFocus(injection);
        // Not taken where it was sent: copied for a manual paste; every road ends the cycle.
        delivery->delivery().completeGeneratedTextDelivery(disposition, answer, QStringLiteral("Assistant"),
                                                           QStringLiteral("general-assistant-request"),
                                                           QStringLiteral("general-assistant-panel"), false, false, {});
    };
    ops.presentAnswer = [delivery](const QString&, const QString& answer, const DictationCycleID& cycle) {
        delivery->delivery().presentGeneratedTextPanelAfterOverlayReset(answer, QStringLiteral("Assistant"),
                                                                       QStringLiteral("factual_answer_workspace"));
        delivery->completeOverlayWithoutInjection(true, std::nullopt, false, cycle.rawValue());
    };
    ops.completeWithoutInjection = [delivery](bool success, const std::optional<QString>& message, const DictationCycleID& cycle) {
        return delivery->completeOverlayWithoutInjection(success, message, false, cycle.rawValue());
    };
    return ops;
}

}  // namespace ploxen
