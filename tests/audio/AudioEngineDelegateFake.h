/*
 * Files each delegate callback under its own kind, so a test drives the engine and then compares
 * the lists. Order holds within one kind; nothing records how calls of two kinds were interleaved.
 */
#pragma once

#include "audio/AudioEngineDelegate.h"

#include <functional>
#include <vector>

namespace ploxen::test {

// Keeps every call the engine makes, in order.
class AudioEngineDelegateFake final : public AudioEngineDelegate {
public:
    struct Completed {
        QByteArray wav;
        AudioCaptureEvidence evidence;
    };

    void audioLevelUpdated(float level) override { levels.push_back(level); }
    void recordingCompleted(const QByteArray& audioData, const AudioCaptureEvidence& captureEvidence) override
    {
        completed.push_back({audioData, captureEvidence});
    }
    void recordingFailed(const RecordingError& error) override { failures.push_back(error); }
    void recordingLimitWarning(int secondsRemaining) override { warnings.push_back(secondsRemaining); }
    void recordingLimitReached() override
    {
        // Counted before the hook runs, so a hook that stops the engine already sees this call in
        // the total.
        ++limitReachedCount;
        if (onLimitReached)
            onLimitReached();
    }

    void reset()
    {
        levels.clear();
        completed.clear();
        failures.clear();
        warnings.clear();
        limitReachedCount = 0;
    }

    // Level updates are left out, so zero means no outcome or limit call, even if the meter ran.
    int callCount() const { return int(completed.size() + failures.size() + warnings.size()) + limitReachedCount; }

    std::vector<float> levels;
    std::vector<Completed> completed;
    std::vector<RecordingError> failures;
    std::vector<int> warnings;
    int limitReachedCount = 0;
    std::function<void()> onLimitReached;
};

}  // namespace ploxen::test
