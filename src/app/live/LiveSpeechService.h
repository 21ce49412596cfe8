#pragma once

// The speech service of the running application: speech recognition over its own registry (made
// on first use over the application's settings store), the name of the microphone the system
// records from, watched, the legacy transcription manager, and the wake-phrase listener with its
// own microphone capture, started and stopped as the shell re-evaluates listening. What
// recognition reports goes to the diagnostics log, the latency recorder and the session log.

#include "app/WakeWordListeningState.h"
#include "app/live/LiveSpeechTelemetry.h"
#include "settings/Published.h"
#include "settings/SettingsServices.h"
#include "audio/SystemAudioInputMonitor.h"
#include "platform/StreamingSpeechRecognizer.h"
#include "speech/ProviderManager.h"
#include "speech/SonvaleModelCache.h"
#include "speech/SpeechRecognitionService.h"
#include "speech/SpeechRecognitionStack.h"
#include "settings/SettingsServices.h"

#include <memory>

namespace ploxen {

class TranscriptionManager;
class WakeWordManager;

class LiveSpeechService final : public SpeechRecognitionService,
                                private WakeWordListeningHost,
                                private WakeWordListenerControl,
                                private WakeWordSettingsTarget {
public:
    // What the wake-phrase listener and the transcription manager need of the application around
    // them.
    struct Hooks {
        // The listener's own capture, apart from the dictation's; null: no wake phrase here.
        std::unique_ptr<AudioInput> input;
        std::function<std::unique_ptr<StreamingSpeechRecognizer>(const QString& localeIdentifier)> recognizerFor =
            StreamingSpeechRecognizer::forLocale;
        std::function<bool()> isCapturing;   // the dictation microphone records
        std::function<bool()> isRecording;   // the delegate's recording state
        // A meeting records (or is paused, or about to record) through a recorder of its own.
        std::function<bool()> meetingRecords;
        std::function<bool()> isProcessing;  // the trigger-key manager processes a dictation
        std::function<void()> markActivity;  // the memory manager's activity mark
    };

    LiveSpeechService(SystemAudioInputMonitor& microphoneNames, SettingsStore& settings, AccountDataScope& accountScope,
                      Scheduler& scheduler, QProcessEnvironment environment, Hooks hooks);
    ~LiveSpeechService() override;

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
    // The registry of providers, made on first use.
    ProviderManager& registry() { return stack().registry(); }
    // Memory relief: the transcription manager's cached responses.
    void clearTranscriptionCache();
    // The account signed in or out: the cloud provider's readiness depends on it.
    void handleSignInChanged();

    // The transcription manager and the wake-phrase listener report to the delegate.
    bool setTranscriptionDelegate(AppDelegate* delegate) override;
    void setWakeWordDelegate(AppDelegate* delegate) override;
    void updateWakeWordListeningState(const QString& reason) override;
    void stopWakeWordListening() override;
    bool isMeetingRecording() const override;
    // Why wake-phrase listening that is switched on does not run, as its switch's row says it;
    // empty while it runs or is off.
    Published<QString>& wakeWordListeningProblem() { return wakeWordProblem_; }

private:
    SpeechRecognitionStack& stack();
    TranscriptionManager& transcriptionManager();
    WakeWordManager* wakeWordManager();

    // WakeWordListeningHost
    bool wakeWordEnabled() const override;
    WakeWordConfig wakeWordConfiguration() const override;
    bool isRecording() const override;
    bool isHotkeyProcessing() const override;
    // WakeWordListenerControl and the settings store's handle
    void updateConfiguration(const WakeWordConfig& config) override;
    void startListening() override;
    void stopListening() override;

    SystemAudioInputMonitor& microphoneNames_;
    SettingsStore& settings_;
    AccountDataScope& accountScope_;
    Scheduler& scheduler_;
    QProcessEnvironment environment_;
    Hooks hooks_;
    LiveSpeechTelemetry telemetry_{LiveSpeechTelemetry::shared()};
    std::unique_ptr<SpeechRecognitionStack> stack_;
    std::unique_ptr<TranscriptionManager> transcriptionManager_;
    std::unique_ptr<WakeWordManager> wakeWord_;
    WakeWordListeningState wakeListening_{*this, *this};
    AppDelegate* wakeDelegate_ = nullptr;
    Published<QString> wakeWordProblem_{QStringLiteral("wakeWordListeningProblem"), QString()};
    quint64 languageObserver_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ploxen
