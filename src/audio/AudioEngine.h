#pragma once

#include "settings/AccountDataScope.h"
#include "records/AudioCaptureEvidence.h"
#include "audio/AudioEngineServices.h"
#include "audio/AudioError.h"
#include "audio/DictationAudioService.h"
#include "audio/SavedDictationRecordings.h"
#include "audio/StartupDictationDiagnostics.h"
#include "platform/AudioInput.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class QObject;

namespace ploxen {

class AudioEngineDelegate;
class DictationSampleRateConverter;

// The dictation microphone. Captures the default input device and, while a recording runs, turns
// every buffer into 16 kHz mono 16-bit PCM with a level-dependent gain, meters it, stops by itself
// after a run of silence when the user neither holds the trigger nor recorded hands-free, and at
// the end hands the delegate a complete WAV image with its capture evidence, or a named error.
//
// Every public operation runs on the main thread. The capture device calls back on its own thread
// (the tap thread), where each buffer is processed under the audio lock; level and silence stop go
// back to the main thread as posted calls.
class AudioEngine final : public DictationAudioService {
public:
    using CaptureProfile = DictationAudioService::CaptureProfile;
    // The thresholds a profile selects (levels are RMS on a full scale of 1.0).
    struct CaptureThresholds {
        float voicedLevel;      // a buffer at or above it counts as voiced
        double silenceSeconds;  // silence auto-stop after more than this
        double minimumSeconds;  // shorter recordings fail as tooShort
        float contentLevel;     // level of the content diagnostic at stop
    };
    static CaptureThresholds thresholds(CaptureProfile profile);
    static QString toString(CaptureProfile profile);
    static std::optional<CaptureProfile> captureProfileFromString(const QString& raw);

    using StartResult = DictationAudioService::StartResult;

    static constexpr double sampleRate = 16000.0;
    static constexpr unsigned channels = 1;
    static constexpr float silenceThreshold = 0.001f;
    static constexpr double silenceDuration = 1.2;
    static constexpr double defaultSilenceDuration = 1.2;
    static constexpr double savedRecordingRetentionSeconds = 259200.0;
    static constexpr float minAudioContentThreshold = 0.0005f;
    static constexpr float audioGain = 3.0f;
    static constexpr double minimumDuration = 0.5;
    // Buffers quieter than quietGainLevel get quietBufferGain instead of audioGain.
    static constexpr float quietBufferGain = 4.5f;
    static constexpr float quietGainLevel = 0.02f;
    // The level handed to the meter is the buffer level times this.
    static constexpr float meterScale = 3.0f;
    static constexpr int tapBufferFrames = 2048;
    // 16-bit mono at 16 kHz.
    static constexpr qint64 bytesPerSecond = 32000;
    // The most sample bytes a WAV image can describe (its chunk size is 32 bits).
    static constexpr qint64 maxWavSampleBytes = 4294967259LL;
    static constexpr Duration permissionPollInterval = std::chrono::seconds(2);
    static constexpr Duration recordingLimitCheckInterval = std::chrono::seconds(1);
    // How long the input stays open after a recording ends, so that a dictation soon after
    // starts with the audio from its press; after that nothing records or polls until the next
    // start opens the device again.
    static constexpr Duration inputWarmHold = std::chrono::seconds(30);

    AudioEngine(AudioInput& input, AccountDataScope& accountScope, Scheduler& scheduler, AudioEngineServices services = {});
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // The application's engine over the real microphone, the shared account scope and the main
    // scheduler, made on first use.
    static AudioEngine& shared();

    // Not owned; the delegate clears itself before it goes away.
    void setDelegate(AudioEngineDelegate* delegate) override { delegate_ = delegate; }
    AudioEngineDelegate* delegate() const { return delegate_; }

    void prewarm() override;
    void retryPermission();
    // Called once when the engine starts waiting for a usable microphone (none, or access
    // refused), and again only after one was usable in between; the user should hear of it once.
    void setMicrophoneUnavailableHandler(std::function<void(MicrophoneAuthorizationStatus)> handler)
    {
        microphoneUnavailableHandler_ = std::move(handler);
    }
    StartResult startRecording() override;
    void stopRecording() override;
    void cancelRecording() override;
    void setCaptureProfile(CaptureProfile profile) override;
    CaptureProfile captureProfile() const { return captureProfile_.load(); }

    void enableLockedMode(bool enforceDurationLimit, bool startLimitFromNow) override;
    void disableLockedMode();
    bool isLockedMode() const;
    void setLockedMode(bool locked);
    bool isHotkeyHeld() const;
    void setHotkeyHeld(bool held) override;

    bool isCapturing() const override { return isRecording_.load(); }
    MicrophoneAuthorizationStatus microphoneAuthorizationStatus() const override { return input_.authorizationStatus(); }
    bool isPrewarmed() const { return prewarmed_; }
    // The input is held open after a recording, until inputWarmHold passes without a start.
    bool isHoldingInputWarm() const { return inputCloseTimer_.isValid(); }
    bool hasReceivedFirstBuffer() const override { return hasLoggedFirstBuffer_.load(); }
    bool hasActiveEngine() const { return audioEngine_.has_value(); }
    // Set by a device change, an account change or a refused format; the next start sets up again.
    bool engineNeedsRebuild() const { return engineNeedsRebuild_; }
    std::optional<QString> currentInputFormatSignature() const { return configuredHardwareFormatSignature_; }
    std::optional<QString> lastSavedRecordingFileName() const override { return lastSavedRecordingFileName_; }

    // Kept dictations (used when the services give no saveRecording of their own): the WAV image
    // goes to the owner's recordings folder when the owner is still current.
    void saveAudioToDisk(const QByteArray& wav, const AccountDataLease& owner);
    void purgeExpiredSavedRecordings(double maxAgeSeconds = savedRecordingRetentionSeconds);
    void clearSavedRecordings();
    qint64 getSavedRecordingsSize() const;

    // Start-up diagnostics of one dictation attempt: armed before the start, fed by the recording,
    // read out once afterwards. A cancel, a failed start or a rebuild of the capture drops it.
    void configureStartupDictationDiagnostics(int attemptIndex, double launchAgeSeconds) override;
    void clearStartupDictationDiagnostics() override;
    std::optional<StartupDictationDiagnosticsSnapshot> consumeStartupDictationDiagnosticsSnapshot() override;
    // The polls waiting for a usable microphone run.
    bool isWaitingForPermission() const { return permissionRetryTimer_.isValid(); }

    // The audio recorded so far as a WAV image, when it lasts at least `minimumDurationSeconds`
    // and the recording's account is still current.
    std::optional<QByteArray> snapshotWAVDataForLivePreview(double minimumDurationSeconds) const override;
    // The legacy content diagnostic of stop: an RMS over every tenth recorded sample against the
    // profile's content level. Logs its figures; changes nothing.
    bool hasAudioContent() const;

    // The 44-byte header of a 16 kHz mono 16-bit WAV image for `sampleByteCount` bytes; nothing
    // when the count is negative or beyond maxWavSampleBytes.
    static std::optional<QByteArray> wavHeader(qint64 sampleByteCount);
    // That header followed by `samples` unchanged.
    static std::optional<QByteArray> createWAVData(const QByteArray& samples);

private:
    // The capture set up by setupAudioEngine(): the device recorded from and its format.
    struct CaptureSetup {
        AudioInputDevice device;
        AudioInputFormat hardwareFormat;
    };

    void setupAudioEngine();
    void cleanup();
    Result<void, AudioInputError> startAudioEngine();
    StartResult reportStartFailure(const RecordingError& error, const AccountDataLease& lease);
    std::optional<QString> currentHardwareFormatSignature() const;
    void handleAccountDataChange();
    void handleDevicesChanged();
    // Ends the running capture; the input stays open for inputWarmHold, then closes.
    void stopCapture();
    void closeIdleInput();
    void cancelInputClose();

    void processAudioBuffer(const AudioInputBlock& block, const QUuid& tapGeneration);
    bool isCurrentRecording(const AccountDataLease& lease) const;
    void postToMain(std::function<void()> work);

    void startPermissionRetryTimer();
    void permissionTick();
    void startRecordingLimitTimer();
    void stopRecordingLimitTimer();
    void checkRecordingLimit();
    TimerHandle scheduleRepeating(Duration period, std::function<void()> tick);

    void resetCaptureEvidence();
    AudioCaptureEvidence finishCaptureEvidence();
    double secondsSince(SteadyTime start) const;

    AudioInput& input_;
    AccountDataScope& accountScope_;
    Scheduler& scheduler_;
    AudioEngineServices services_;
    // Queued main-thread calls are posted to this object, so that they are dropped with the engine.
    std::unique_ptr<QObject> mainContext_;

    AudioEngineDelegate* delegate_ = nullptr;
    std::optional<CaptureSetup> audioEngine_;

    // Audio lock: the recording's samples, converter and owner, the generation and the silence run.
    mutable std::mutex audioDataLock_;
    QByteArray audioData_;
    std::unique_ptr<DictationSampleRateConverter> sampleRateConverter_;
    bool sampleRateConversionFailed_ = false;
    std::optional<AccountDataLease> recordingOwner_;
    QUuid engineGeneration_;
    std::optional<SteadyTime> silenceStartTime_;

    NotificationCenter::Token accountObserver_;
    std::atomic<bool> isRecording_{false};
    bool prewarmed_ = false;
    std::atomic<bool> hasLoggedFirstBuffer_{false};
    std::optional<QString> configuredHardwareFormatSignature_;
    bool engineNeedsRebuild_ = false;

    // Evidence lock: the accumulators of the current recording's capture evidence.
    mutable std::mutex captureEvidenceLock_;
    std::optional<QString> captureInputDeviceName_;
    std::optional<QString> captureInputDeviceUniqueID_;
    bool captureUsesVirtualInputDevice_ = false;
    qint64 captureBufferCount_ = 0;
    double captureRMSSum_ = 0;
    float capturePeakRMS_ = 0;
    qint64 captureVoicedBufferCount_ = 0;

    std::optional<SteadyTime> recordingStartTime_;
    mutable std::mutex lockedModeLock_;
    bool isLockedMode_ = false;
    mutable std::mutex hotkeyHeldLock_;
    bool isHotkeyHeld_ = false;
    std::optional<SteadyTime> lockedModeStartTime_;
    TimerHandle recordingLimitTimer_;
    TimerHandle inputCloseTimer_;
    bool warningPlayed_ = false;
    std::atomic<CaptureProfile> captureProfile_{CaptureProfile::dictation};
    std::optional<QString> lastSavedRecordingFileName_;
    TimerHandle permissionRetryTimer_;
    // The status the running permission poll last logged: the poll logs a change, not every look.
    std::optional<MicrophoneAuthorizationStatus> polledStatus_;
    std::function<void(MicrophoneAuthorizationStatus)> microphoneUnavailableHandler_;
    bool microphoneUnavailableTold_ = false;
    SavedDictationRecordings savedRecordings_;

    // Diagnostics lock: the armed recorder; taken before the recorder's own lock, never after.
    mutable std::mutex startupDiagnosticsLock_;
    std::shared_ptr<StartupDictationDiagnosticsRecorder> startupDiagnostics_;
};

}  // namespace ploxen
