#pragma once

#include "records/AudioCaptureEvidence.h"
#include "audio/AudioError.h"

#include <QByteArray>

namespace ploxen {

// Receives the dictation microphone's results, on the main thread. The application delegate
// implements it.
class AudioEngineDelegate {
public:
    virtual ~AudioEngineDelegate() = default;

    // The level of one input buffer (times the meter scale; not clamped).
    virtual void audioLevelUpdated(float level) = 0;
    // A finished recording as a complete 16 kHz mono 16-bit WAV image, and what was captured.
    virtual void recordingCompleted(const QByteArray& audioData, const AudioCaptureEvidence& captureEvidence) = 0;
    // The recording did not start, or its result is unusable.
    virtual void recordingFailed(const RecordingError& error) = 0;
    // Locked mode with an enforced limit: the limit is near.
    virtual void recordingLimitWarning(int secondsRemaining) = 0;
    // Locked mode with an enforced limit: the limit is reached (sent every second until the
    // recording stops).
    virtual void recordingLimitReached() = 0;
};

}  // namespace ploxen
