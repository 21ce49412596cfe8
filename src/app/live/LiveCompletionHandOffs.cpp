#include "app/live/LiveCompletionHandOffs.h"

#include "app/AppDelegate.h"
#include "app/live/LiveTextDelivery.h"
#include "delivery/TextDelivery.h"
#include "settings/AccountDataScope.h"
#include "ui/overlay/ProcessingStatusService.h"
#include "platform/Log.h"

namespace ploxen {

namespace {

QCoro::Task<GeneralAssistantFallback::Answer> assistantRequestUnavailable()
{
    LogLine(QStringLiteral("[Tuskel]"), QStringLiteral("ℹ️")).text(QStringLiteral("Assistant request unavailable: not part of this build"));
    co_return GeneralAssistantFallback::Answer(failure(QStringLiteral("assistant_unavailable")));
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

bool LiveCompletionHandOffs::handleGeneralAssistantRequest(const QString& rawPrompt, const std::optional<QString>& languageHint,
                                                           bool autoInject, const DictationCycleID& cycle)
{
    // Routing hands over no kind here: the request is asked as it was spoken.
    fallback_.handleGeneralAssistantRequest(GeneralAssistantRequestIntent{GeneralAssistantRequestKind::answer, rawPrompt},
                                            rawPrompt, languageHint, autoInject, cycle);
    return true;
}

bool LiveCompletionHandOffs::handleUniversalAICommandFallback(const QString& rawPrompt, const QString& query,
                                                              const DictationCycleID& cycle)
{
    fallback_.handleUniversalAICommandFallback(rawPrompt, query, cycle);
    return true;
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
