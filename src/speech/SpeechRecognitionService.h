#pragma once

// The speech service the application delegate drives, over the provider registry: background
// preparation and the start-up warm-up of on-device transcription, whether a transcription runs
// or the effective provider is still preparing, and live-preview transcription; and the registry
// as the dictation cycle asks it (readiness, making ready, transcribing a recording).

#include "speech/SpeechService.h"
#include "speech/TranscriptionRegistryService.h"

#include <functional>

namespace ploxen {

class ProviderManager;

class SpeechRecognitionService : public SpeechService, public TranscriptionRegistryService {
public:
    // What every recognised transcript of dictated text passes before the cycle sees it, from any
    // provider: the spoken punctuation and layout commands ("new line" is the break).
    using TranscriptFinisher = std::function<QString(const QString& text)>;

    // The registry is asked for on first use, so that nothing is loaded before it is needed.
    explicit SpeechRecognitionService(std::function<ProviderManager&()> registry, TranscriptFinisher finish = {});

    void startBackgroundLocalTranscriptionPreparationIfNeeded(const QString& reason) override;
    bool isTranscriptionInProgress() const override;
    bool isEffectiveProviderPreparing() const override;
    bool isEffectiveProviderUsable() const override;
    void startStartupWarmupIfNeeded() override;
    QCoro::Task<LivePreviewTranscription> transcribeForLivePreview(QByteArray audio, std::optional<QUuid> cycleID,
                                                                   CancellationToken token) override;

    // TranscriptionRegistryService
    EffectiveSTTProviderSnapshot effectiveProviderSnapshot() const override;
    // The registry's preparation is shared by every asker and ends under its own limits, so the
    // token does not call it off.
    QCoro::Task<Result<EffectiveSTTProviderSnapshot, SpeechError>> ensureEffectiveProviderReady(ReadinessProgress progress,
                                                                                                CancellationToken token) override;
    QCoro::Task<Result<STTTranscriptionResult, SpeechError>> transcribe(Request request, RouteEventHandler routeEvent,
                                                                     PartialTranscriptHandler progress,
                                                                     CancellationToken token) override;

private:
    std::function<ProviderManager&()> registry_;
    TranscriptFinisher finish_;
};

}  // namespace ploxen
