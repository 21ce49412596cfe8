#pragma once

// The wake-phrase listener: while listening is enabled and no dictation records or processes, it
// runs its own microphone capture and an on-device streaming recognizer in short windows (2.4 s
// listening, 3.1 s pause, extended by 0.9 s while someone speaks), matches what it hears against
// the configured phrases and tells its delegate. Main thread, apart from the capture handler.

#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/StreamingSpeechRecognizer.h"
#include "records/WakeWordConfig.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class AudioInput;
class SpeechSettings;

class WakeWordManagerState {
public:
    enum class Kind { idle, listening, cooldown };
    static WakeWordManagerState idle() { return {Kind::idle, {}}; }
    static WakeWordManagerState listening() { return {Kind::listening, {}}; }
    static WakeWordManagerState cooldown(SteadyTime until) { return {Kind::cooldown, until}; }
    Kind kind() const { return kind_; }
    SteadyTime until() const { return until_; }
    bool operator==(const WakeWordManagerState&) const = default;

private:
    WakeWordManagerState(Kind kind, SteadyTime until) : kind_(kind), until_(until) {}
    Kind kind_;
    SteadyTime until_;
};

enum class WakeWordManagerError { audioEngineStartFailed, microphonePermissionMissing, speechPermissionMissing,
                                  recognizerUnavailable, onDeviceRecognitionUnavailable, recognitionFailed };

QString wakeWordErrorDescription(WakeWordManagerError error, const QString& message = {});

class WakeWordManagerDelegate {
public:
    virtual ~WakeWordManagerDelegate() = default;
    virtual void wakeWordDetected(const QString& phrase, float confidence, const std::optional<QString>& trailingText) = 0;
    virtual void wakeWordError(WakeWordManagerError error, const QString& description) = 0;
};

class WakeWordManager {
public:
    struct Dependencies {
        AudioInput* audioInput = nullptr;  // the listener's own capture, not the dictation's
        std::function<std::unique_ptr<StreamingSpeechRecognizer>(const QString& localeIdentifier)> recognizerFor;
        Scheduler* scheduler = nullptr;
        std::function<QString()> settingsLanguage;
        std::function<QString()> systemLanguage;  // the system locale's language code, may be empty
        std::function<bool()> isCapturing;       // the dictation microphone records
        std::function<bool()> isProcessing;      // a dictation is being processed
    };

    explicit WakeWordManager(Dependencies dependencies);
    ~WakeWordManager();

    void setDelegate(WakeWordManagerDelegate* delegate) { delegate_ = delegate; }
    const WakeWordManagerState& state() const { return state_; }
    const WakeWordConfig& config() const { return config_; }
    void updateConfiguration(const WakeWordConfig& config);
    void startListening();
    void stopListening();

    // "en" → "en-US", "de" → "de-DE", ..., "nl" → "nl-NL"; a text with a hyphen stays; blank → "en-US".
    static QString canonicalLocaleIdentifier(const QString& language);

    static constexpr double kCooldownSeconds = 2.3;
    static constexpr double kDutyCycleListenSeconds = 2.4;
    static constexpr double kDutyCycleSleepSeconds = 3.1;
    static constexpr float kVoiceActivityThreshold = 0.01f;
    static constexpr double kVoiceHoldExtensionSeconds = 0.9;

private:
    void startRecognitionPipeline();
    void handleRecognitionResult(const std::optional<StreamingRecognitionResult>& result, const std::optional<QString>& error);
    void scheduleDutyCyclePause(double afterSeconds);
    void pausePipelineForDutyCycle();
    void emitError(WakeWordManagerError error, const QString& message = {});
    void teardownPipeline();

    Dependencies deps_;
    WakeWordManagerDelegate* delegate_ = nullptr;
    WakeWordManagerState state_ = WakeWordManagerState::idle();
    WakeWordConfig config_;
    std::unique_ptr<StreamingSpeechRecognizer> recognizer_;
    bool running_ = false;
    SteadyTime cooldownUntil_{};
    QString lastNormalizedTranscript_;
    TimerHandle dutyCycle_;
    // Written by the capture thread: when voice was last heard (steady clock nanoseconds).
    std::shared_ptr<std::atomic<qint64>> lastVoiceActivity_ = std::make_shared<std::atomic<qint64>>(std::numeric_limits<qint64>::min());
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen
