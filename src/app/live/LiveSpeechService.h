#pragma once

// The speech service as far as it exists in this process: the name of the microphone the system
// records from is watched; recognition, warm-up and the wake phrase have no subsystem yet and
// keep their null answers.

#include "app/AppDelegateServices.h"
#include "audio/SystemAudioInputMonitor.h"

namespace ploxen {

class LiveSpeechService final : public SpeechService {
public:
    explicit LiveSpeechService(SystemAudioInputMonitor& microphoneNames) : microphoneNames_(microphoneNames) {}

    void startBackgroundLocalTranscriptionPreparationIfNeeded(const QString&) override {}
    bool isTranscriptionInProgress() const override { return false; }
    bool isEffectiveProviderPreparing() const override { return false; }
    void startStartupWarmupIfNeeded() override {}
    void startMicrophoneNameMonitoringIfNeeded() override
    {
        microphoneNames_.refresh();
        microphoneNames_.startMonitoringIfNeeded();
    }
    void setTranscriptionDelegate(AppDelegate*) override {}
    void setWakeWordDelegate(AppDelegate*) override {}
    void updateWakeWordListeningState(const QString&) override {}
    void stopWakeWordListening() override {}
    // No recognizer is built yet: the preview sees a failure and shows nothing.
    QCoro::Task<LivePreviewTranscription> transcribeForLivePreview(QByteArray, std::optional<QUuid>,
                                                                  CancellationToken) override
    {
        co_return failure(LivePreviewTranscriptionError::failed(QStringLiteral("ProviderUnavailable")));
    }

private:
    SystemAudioInputMonitor& microphoneNames_;
};

}  // namespace ploxen
