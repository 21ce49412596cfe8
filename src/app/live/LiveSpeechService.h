#pragma once

// The speech service as far as it exists in this process: the name of the microphone the system
// records from is watched; recognition, warm-up and the wake phrase have no subsystem yet and
// keep the interface's answers of an absent recognizer.

#include "audio/SystemAudioInputMonitor.h"
#include "speech/SpeechService.h"

namespace ploxen {

class LiveSpeechService final : public SpeechService {
public:
    explicit LiveSpeechService(SystemAudioInputMonitor& microphoneNames) : microphoneNames_(microphoneNames) {}

    void startMicrophoneNameMonitoringIfNeeded() override
    {
        microphoneNames_.refresh();
        microphoneNames_.startMonitoringIfNeeded();
    }

private:
    SystemAudioInputMonitor& microphoneNames_;
};

}  // namespace ploxen
