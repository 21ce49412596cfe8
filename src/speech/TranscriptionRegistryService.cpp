/*
 * Default answers for a service with no provider registry behind it: a snapshot marked
 * unavailable, and failures returned as values from the two coroutines. Both coroutines first pass
 * through one shared log guard, while asking for the snapshot logs nothing.
 */
#include "speech/TranscriptionRegistryService.h"

#include "platform/Log.h"

#include <atomic>

namespace ploxen {

namespace {

const QString kNoRecognizerText = QStringLiteral("Speech recognition isn't part of this build");

void logRecognitionAbsentOnce()
{
    // Shared by all instances for the life of the process. `exchange` sets the flag and returns
    // its former value in one step, so of two threads arriving together only one sees false and
    // writes the line.
    static std::atomic<bool> told{false};
    if (told.exchange(true))
        return;
    LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Speech recognition unavailable: no provider registry in this build"));
}

}  // namespace

EffectiveSTTProviderSnapshot TranscriptionRegistryService::effectiveProviderSnapshot() const
{
    EffectiveSTTProviderSnapshot snapshot;
    snapshot.effectiveProviderID = QStringLiteral("none");
    snapshot.displayName = QStringLiteral("No speech recognizer");
    // Carries the same text as the readiness failure below.
    snapshot.status = STTProviderStatus::unavailable(kNoRecognizerText);
    return snapshot;
}

QCoro::Task<Result<EffectiveSTTProviderSnapshot, SpeechError>> TranscriptionRegistryService::ensureEffectiveProviderReady(
    ReadinessProgress, CancellationToken)
{
    logRecognitionAbsentOnce();
    co_return failure(SpeechError(ProviderError::providerNotReady(kNoRecognizerText)));
}

QCoro::Task<Result<STTTranscriptionResult, SpeechError>> TranscriptionRegistryService::transcribe(Request, RouteEventHandler,
                                                                                               PartialTranscriptHandler,
                                                                                               CancellationToken)
{
    logRecognitionAbsentOnce();
    co_return failure(SpeechError(ProviderError::noProviderSelected()));
}

}  // namespace ploxen
