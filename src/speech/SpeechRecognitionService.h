#pragma once

// The speech service the application delegate drives, over the provider registry: background
// preparation and the start-up warm-up of on-device transcription, whether a transcription runs
// or the effective provider is still preparing, and live-preview transcription.

#include "speech/SpeechService.h"

#include <functional>

namespace ploxen {

class ProviderManager;

class SpeechRecognitionService : public SpeechService {
public:
    // The registry is asked for on first use, so that nothing is loaded before it is needed.
    explicit SpeechRecognitionService(std::function<ProviderManager&()> registry);

    void startBackgroundLocalTranscriptionPreparationIfNeeded(const QString& reason) override;
    bool isTranscriptionInProgress() const override;
    bool isEffectiveProviderPreparing() const override;
    void startStartupWarmupIfNeeded() override;
    QCoro::Task<LivePreviewTranscription> transcribeForLivePreview(QByteArray audio, std::optional<QUuid> cycleID,
                                                                   CancellationToken token) override;

private:
    std::function<ProviderManager&()> registry_;
};

}  // namespace ploxen
