#pragma once

// The dictation microphone, as the delegate and the recording cycle drive it. Without one nothing
// is recorded: a start reports that the microphone could not be set up, and no result follows.

#include "audio/AudioError.h"
#include "audio/StartupDictationDiagnostics.h"
#include "platform/AudioInput.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ploxen {

class AudioEngineDelegate;

class DictationAudioService {
public:
    // The capture tuning of the next recording.
    enum class CaptureProfile { dictation, aiCommand };

    // What a start did. Failures are also told to the delegate where the account is still
    // current; the caller learns of every outcome here, also when nobody is signed in.
    struct StartResult {
        enum class Status { started, alreadyRecording, notSignedIn, failed };
        Status status = Status::started;
        std::optional<RecordingError> error;  // set for `failed`
    };

    virtual ~DictationAudioService() = default;
    virtual void setDelegate(AudioEngineDelegate* /*delegate*/) {}
    virtual void prewarm() {}
    virtual void setHotkeyHeld(bool /*held*/) {}
    virtual bool hasReceivedFirstBuffer() const { return false; }
    virtual void enableLockedMode(bool /*enforceDurationLimit*/, bool /*startLimitFromNow*/) {}
    // A WAV of everything recorded so far; none while less than `minimumDurationSeconds` is there.
    virtual std::optional<QByteArray> snapshotWAVDataForLivePreview(double /*minimumDurationSeconds*/) const
    {
        return std::nullopt;
    }

    // --- One recording: its results reach the delegate later ---------------------------------
    virtual void setCaptureProfile(CaptureProfile /*profile*/) {}
    virtual StartResult startRecording() { return {StartResult::Status::failed, RecordingError(AudioError::setupFailed)}; }
    // Ends the capture; the completed recording or a failure follows through the delegate.
    virtual void stopRecording() {}
    // Ends the capture and drops its audio; nothing follows.
    virtual void cancelRecording() {}
    virtual bool isCapturing() const { return false; }
    virtual MicrophoneAuthorizationStatus microphoneAuthorizationStatus() const
    {
        return MicrophoneAuthorizationStatus::denied;
    }
    // The file name the last kept recording was saved under.
    virtual std::optional<QString> lastSavedRecordingFileName() const { return std::nullopt; }

    // Start-up diagnostics of one of the first dictations after launch.
    virtual void configureStartupDictationDiagnostics(int /*attemptIndex*/, double /*launchAgeSeconds*/) {}
    virtual void clearStartupDictationDiagnostics() {}
    virtual std::optional<StartupDictationDiagnosticsSnapshot> consumeStartupDictationDiagnosticsSnapshot()
    {
        return std::nullopt;
    }
};

}  // namespace ploxen
