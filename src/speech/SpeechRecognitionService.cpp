/*
 * Puts one front on the ProviderManager that the registry callable returns, asking for it anew on
 * every call. Most methods forward directly. The rest add a condition on warmup at launch, a
 * translation of preview errors, and a finishing pass over dictated text. The coroutines hold the
 * manager by reference while they wait, so it must outlive the calls in flight.
 */
#include "speech/SpeechRecognitionService.h"

#include "speech/ProviderManager.h"

namespace ploxen {

SpeechRecognitionService::SpeechRecognitionService(std::function<ProviderManager&()> registry, TranscriptFinisher finish)
    : registry_(std::move(registry)), finish_(std::move(finish))
{
}

void SpeechRecognitionService::startBackgroundLocalTranscriptionPreparationIfNeeded(const QString& reason)
{
    registry_().startBackgroundLocalTranscriptionPreparationIfNeeded(reason);
}

bool SpeechRecognitionService::isTranscriptionInProgress() const
{
    return registry_().isTranscriptionInProgress();
}

bool SpeechRecognitionService::isEffectiveProviderPreparing() const
{
    return registry_().effectiveProviderSnapshot().status.isPreparing();
}

bool SpeechRecognitionService::isEffectiveProviderUsable() const
{
    return registry_().effectiveProviderSnapshot().status.isUsable();
}

void SpeechRecognitionService::startStartupWarmupIfNeeded()
{
    ProviderManager& registry = registry_();
    // The cloud route needs no local model. At launch only saved model files are loaded: the
    // first download of several hundred megabytes starts when the user sets up or uses local
    // transcription, not unasked in the background.
    const EffectiveSTTProviderSnapshot snapshot = registry.effectiveProviderSnapshot();
    // One snapshot serves both tests, so they judge the same state.
    if (!snapshot.usesAdminSonvale || !snapshot.parakeetCachePresent)
        return;
    registry.startBackgroundLocalTranscriptionPreparationIfNeeded(QStringLiteral("app_launch"));
}

QCoro::Task<LivePreviewTranscription> SpeechRecognitionService::transcribeForLivePreview(QByteArray audio,
                                                                                          std::optional<QUuid> cycleID,
                                                                                          CancellationToken token)
{
    TranscriptionOutcome outcome =
        co_await registry_().transcribeForLivePreview(std::move(audio), cycleID, std::nullopt, false, false, token);
    if (outcome.ok())
        co_return LivePreviewTranscription(DictationLivePreviewTranscript{outcome.value().text, outcome.value().language});
    // Cancellation is kept apart so that callers can tell a stopped preview from a broken one.
    // Other errors pass on only their type name.
    if (outcome.error().isCancellation())
        co_return LivePreviewTranscription(failure(LivePreviewTranscriptionError::cancelled()));
    co_return LivePreviewTranscription(failure(LivePreviewTranscriptionError::failed(outcome.error().typeName())));
}

EffectiveSTTProviderSnapshot SpeechRecognitionService::effectiveProviderSnapshot() const
{
    return registry_().effectiveProviderSnapshot();
}

QCoro::Task<Result<EffectiveSTTProviderSnapshot, SpeechError>> SpeechRecognitionService::ensureEffectiveProviderReady(
    ReadinessProgress progress, CancellationToken)
{
    ProviderManager& registry = registry_();
    co_return co_await registry.ensureEffectiveProviderReady(std::move(progress));
}

QCoro::Task<Result<STTTranscriptionResult, SpeechError>> SpeechRecognitionService::transcribe(Request request,
                                                                                           RouteEventHandler routeEvent,
                                                                                           PartialTranscriptHandler progress,
                                                                                           CancellationToken token)
{
    ProviderManager::RouteEventCallback routed;
    // Without a handler the callback stays empty, so the manager receives an empty function. A
    // lambda wrapped around an empty handler would look callable and throw when invoked.
    if (routeEvent) {
        // The handler is captured by copy, since the closure is moved into the manager's call.
        routed = [routeEvent](ProviderManager::TranscriptionRouteEvent event) {
            routeEvent(event == ProviderManager::TranscriptionRouteEvent::managedCloudStarted ? RouteEvent::managedCloudStarted
                                                                                             : RouteEvent::cachedLocalFallbackStarted);
        };
    }
    ProviderManager& registry = registry_();
    const bool dictated = request.dictatedText;
    Result<STTTranscriptionResult, SpeechError> outcome =
        co_await registry.transcribe(std::move(request.audioData), request.cycleID, request.recordingDurationSeconds,
                                     std::move(request.vocabularyContext), std::move(routed), std::move(progress), token);
    // Failed outcomes and requests not marked as dictated are returned just as the manager gave
    // them.
    if (outcome.ok() && dictated && finish_) {
        STTTranscriptionResult finished = outcome.value();
        finished.text = finish_(finished.text);
        // The recognized wording is kept only when finishing changed it: "hello world" finished as
        // "Hello world." leaves "hello world" in heardText. If the text is the same, heardText
        // stays as the manager set it.
        if (finished.text != outcome.value().text)
            finished.heardText = outcome.value().text;
        co_return finished;
    }
    co_return outcome;
}

}  // namespace ploxen
