#pragma once

// The speech service of the running application: speech recognition over the provider registry,
// and the name of the microphone the system records from, watched.

#include "audio/SystemAudioInputMonitor.h"
#include "speech/ProviderManager.h"
#include "speech/SpeechRecognitionService.h"

namespace ploxen {

class LiveSpeechService final : public SpeechRecognitionService {
public:
    explicit LiveSpeechService(SystemAudioInputMonitor& microphoneNames)
        : SpeechRecognitionService([]() -> ProviderManager& { return liveProviderManager(); })
        , microphoneNames_(microphoneNames)
    {
    }

    void startMicrophoneNameMonitoringIfNeeded() override
    {
        microphoneNames_.refresh();
        microphoneNames_.startMonitoringIfNeeded();
    }

private:
    SystemAudioInputMonitor& microphoneNames_;
};

}  // namespace ploxen
