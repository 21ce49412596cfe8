#include "app/live/LivePostTranscription.h"

#include "app/AppDelegate.h"
#include "app/live/LiveTextDelivery.h"
#include "delivery/TextDelivery.h"
#include "diagnostics/DictationLatencyTelemetry.h"
#include "records/DictationProcessingRecord.h"
#include "settings/SettingsStore.h"
#include "platform/Clock.h"

namespace ploxen {

LivePostTranscription::LivePostTranscription(Dependencies dependencies)
    : d_(std::move(dependencies)), task_(operations())
{
}

void LivePostTranscription::attach(AppDelegate& delegate)
{
    delegate_ = &delegate;
}

PostTranscriptionTask::Operations LivePostTranscription::operations()
{
    PostTranscriptionTask::Operations ops;
    // The delegate's guard: the account and the running cycle are still those of `cycle`.
    ops.canApplyEffect = [this](const DictationCycleID& cycle) { return delegate_ && delegate_->apply([] {}, cycle); };
    ops.finishCycle = [this](const DictationCycleOutcome& outcome, const DictationCycleID& cycle) {
        return delegate_ && delegate_->finishCycle(outcome, cycle);
    };
    LiveTextDelivery* delivery = &d_.delivery;
    ops.completeWithoutInjection = [delivery](bool success, const std::optional<QString>& message, const DictationCycleID& cycle) {
        return delivery->completeOverlayWithoutInjection(success, message, false, cycle.rawValue());
    };

    ops.process = [coordinator = DictationPostProcessingCoordinator(d_.processing)](
                      DictationPostProcessingCoordinatorRequest request, CancellationToken token) {
        return coordinator.process(std::move(request), std::move(token));
    };
    DictationLatencyTelemetry* latency = &d_.latency;
    ops.notePostProcessingRoute = [latency](const QString& route) { latency->notePostProcessingRoute(route); };

    ops.deliver = [delivery](const TextDeliveryService::Injection& injection) {
        return delivery->service().injectTextRespectingAssistantFocus(injection);
    };
    ops.completeDelivery = [delivery](TextDeliveryDisposition disposition, const QString& text, const QString& panelLanguage) {
        return delivery->delivery().completeGeneratedTextDelivery(disposition, text, panelLanguage,
                                                                  PostTranscriptionTask::kDeliverySource,
                                                                  QStringLiteral("post-processing-panel"), false, false, {});
    };
    ops.verifyAndRecordRecentDelivery = [delivery](const QString& text, const RecentExternalDictationContext& context) {
        delivery->delivery().verifyAndRecordRecentExternalDictationDelivery(text, context);
    };
    ops.resetRecentDictations = [this] {
        if (delegate_)
            delegate_->recentDictationDecisionBuffer().reset();
    };

    SettingsStore* settings = &d_.settings;
    ops.updateProcessingRecord = [settings](const QUuid& id, PostTranscriptionTask::RecordTransform transform) {
        settings->updateHistoryProcessingRecord(id, std::move(transform));
    };
    ops.finalize = [finalizer = DictationCompletionFinalizer(DictationCompletionFinalizer::Operations::boundTo(*settings, latency))](
                       DictationCompletionFinalizationRequest request) { return finalizer.finalize(std::move(request)); };
    ops.shouldExtractActions = [settings] { return settings->extractActions(); };
    ops.now = [] { return Date::fromDateTime(Clock::system().wallNow()); };
    return ops;
}

}  // namespace ploxen
