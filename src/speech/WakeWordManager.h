#pragma once

// The wake-phrase listener: while listening is enabled and no dictation records or processes, it
// runs its own microphone capture and an on-device streaming recognizer in short windows (2.4 s
// listening, 3.1 s pause, extended by 0.9 s while someone speaks), matches what it hears against
// the configured phrases and tells its delegate. A heard phrase is reported once the speaker has
// paused, so that every word said after it comes with it: from the recognizer's transcript, or,
// for a recognizer that only spots phrases, from the audio after the phrase, recognized by the
// transcriber it is given. Main thread, apart from the capture handler.

#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/StreamingSpeechRecognizer.h"
#include "records/WakeWordConfig.h"
#include "speech/WakeWordListeningProblem.h"
#include "speech/WakeWordManagerDelegate.h"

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

struct WakeWordFollowUpAudio;
struct WakeWordWindowAudio;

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
        // Recognizes what was said after a phrase (a 16 kHz mono 16-bit WAV image) when the
        // recognizer only spots phrases. `done` gets the text (empty when no words were found),
        // or none when recognition failed. Without it such a phrase is reported bare.
        std::function<void(const QByteArray& wav, std::function<void(const std::optional<QString>& text)> done)>
            transcribeFollowingSpeech;
    };

    explicit WakeWordManager(Dependencies dependencies);
    ~WakeWordManager();

    void setDelegate(WakeWordManagerDelegate* delegate) { delegate_ = delegate; }
    const WakeWordManagerState& state() const { return state_; }
    const WakeWordConfig& config() const { return config_; }
    void updateConfiguration(const WakeWordConfig& config);
    void startListening();
    void stopListening();

    // Why listening that is switched on does not run; none while it runs, while it is switched
    // off, and before it was first tried. A failure that repeats the one held is not reported
    // again. The listener tries again by itself when what it waits for may have come: at once
    // when the microphones change or the input language does (`languageChanged`), every
    // `WakeWordListeningProblems::kRetrySeconds` for a speech model or a microphone.
    const std::optional<WakeWordListeningProblem>& listeningProblem() const { return problem_; }
    // Told on the main thread whenever that changes.
    void setListeningProblemHandler(std::function<void()> handler) { problemChanged_ = std::move(handler); }
    // The input language changed: listening that waits for a language it can hear tries the new
    // one, and listening that runs starts again in it.
    void languageChanged();

    // "en" → "en-US", "de" → "de-DE", ..., "nl" → "nl-NL"; a text with a hyphen stays; blank → "en-US".
    static QString canonicalLocaleIdentifier(const QString& language);

    static constexpr double kCooldownSeconds = 2.3;
    static constexpr double kDutyCycleListenSeconds = 2.4;
    static constexpr double kDutyCycleSleepSeconds = 3.1;
    static constexpr float kVoiceActivityThreshold = 0.01f;
    static constexpr double kVoiceHoldExtensionSeconds = 0.9;
    // The words after a phrase are complete once nothing new was heard for this long (the
    // dictation's own end-of-speech pause), or at the latest after the limit.
    static constexpr double kFollowUpQuietSeconds = 1.2;
    static constexpr double kFollowUpLimitSeconds = 120.0;
    // Less voiced audio than this after a spotted phrase is the phrase's own tail, not words.
    static constexpr double kFollowUpMinimumVoiceSeconds = 0.25;

private:
    void startRecognitionPipeline();
    void handleRecognitionResult(const std::optional<StreamingRecognitionResult>& result, const std::optional<QString>& error);
    void scheduleDutyCyclePause(double afterSeconds);
    void pausePipelineForDutyCycle();
    void emitError(WakeWordManagerError error, const QString& message = {});
    // Reports a failure to start (unless it repeats the one held), stops and waits for what the
    // problem names.
    void failToListen(WakeWordManagerError error, const QString& message, const WakeWordListeningProblem& problem);
    void setProblem(std::optional<WakeWordListeningProblem> problem);
    void scheduleRetry();
    WakeWordListeningProblem noModelForLanguage(WakeWordManagerError error, const QString& language) const;
    // Stops capture and recognition; a window that ran is told in the log with `why` (none: not told).
    void teardownPipeline(const QString& why);
    // A phrase was matched: its report waits until the words after it are complete.
    struct HeardWakePhrase {
        QString phrase;
        float confidence = 0;
        QString transcript;  // the latest transcript, as recognized
        SteadyTime heardAt;
        SteadyTime lastChangeAt;
        bool fromAudio = false;  // the words come from the audio after the phrase
    };
    void scheduleFollowUpCheck(Duration after);
    void finishFollowUp();
    void reportDetection(const HeardWakePhrase& heard, const std::optional<QString>& trailingText);

    Dependencies deps_;
    WakeWordManagerDelegate* delegate_ = nullptr;
    WakeWordManagerState state_ = WakeWordManagerState::idle();
    WakeWordConfig config_;
    std::unique_ptr<StreamingSpeechRecognizer> recognizer_;
    bool running_ = false;
    SteadyTime cooldownUntil_{};
    QString lastNormalizedTranscript_;
    TimerHandle dutyCycle_;
    std::optional<HeardWakePhrase> heard_;
    quint64 listeningGeneration_ = 0;
    bool recognizingFollowUp_ = false;  // counts stops: a late recognition of a stopped listener is dropped
    TimerHandle followUp_;
    std::optional<WakeWordListeningProblem> problem_;
    std::function<void()> problemChanged_;
    TimerHandle retry_;
    // Filled by the capture thread while the words after a spotted phrase are collected.
    std::shared_ptr<WakeWordFollowUpAudio> followUpAudio_;
    // Written by the capture thread: what the current listening window took in.
    std::shared_ptr<WakeWordWindowAudio> windowAudio_;
    // Written by the capture thread: when voice was last heard (steady clock nanoseconds).
    std::shared_ptr<std::atomic<qint64>> lastVoiceActivity_ = std::make_shared<std::atomic<qint64>>(std::numeric_limits<qint64>::min());
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen
