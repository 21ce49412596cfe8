#pragma once

// The speech service of the running application: speech recognition over its own registry (made
// on first use over the application's settings store), and the name of the microphone the system
// records from, watched. What recognition reports goes to the diagnostics log, the latency recorder
// and the session log.

#include "app/live/LiveSpeechTelemetry.h"
#include "audio/SystemAudioInputMonitor.h"
#include "speech/ProviderManager.h"
#include "speech/SonvaleModelCache.h"
#include "speech/SpeechRecognitionService.h"
#include "speech/SpeechRecognitionStack.h"

#include <memory>

namespace ploxen {

class LiveSpeechService final : public SpeechRecognitionService {
public:
    LiveSpeechService(SystemAudioInputMonitor& microphoneNames, SettingsStore& settings, AccountDataScope& accountScope,
                      Scheduler& scheduler, QProcessEnvironment environment)
        : SpeechRecognitionService([this]() -> ProviderManager& { return stack().registry(); })
        , microphoneNames_(microphoneNames)
        , settings_(settings)
        , accountScope_(accountScope)
        , scheduler_(scheduler)
        , environment_(std::move(environment))
    {
    }

    void startMicrophoneNameMonitoringIfNeeded() override
    {
        microphoneNames_.refresh();
        microphoneNames_.startMonitoringIfNeeded();
    }

    // Memory relief: the on-device runtime is unloaded (once idle when busy), and model folders of
    // versions this build does not load are deleted.
    void forceUnloadLocalTranscription()
    {
        if (stack_)
            stack_->registry().unloadLocalProviderIfIdle(true);
    }
    void pruneObsoleteSpeechModelCache() { stack().registry().modelCache().pruneObsoleteASRCache(ParakeetVersion::v3); }

private:
    SpeechRecognitionStack& stack()
    {
        if (!stack_)
            stack_ = std::make_unique<SpeechRecognitionStack>(settings_, accountScope_, scheduler_, environment_, &telemetry_);
        return *stack_;
    }

    SystemAudioInputMonitor& microphoneNames_;
    SettingsStore& settings_;
    AccountDataScope& accountScope_;
    Scheduler& scheduler_;
    QProcessEnvironment environment_;
    LiveSpeechTelemetry telemetry_{LiveSpeechTelemetry::shared()};
    std::unique_ptr<SpeechRecognitionStack> stack_;
};

}  // namespace ploxen
