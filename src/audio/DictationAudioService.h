#pragma once

// The dictation microphone, as far as the delegate drives it. Without one nothing is recorded.

#include <QByteArray>

#include <optional>

namespace ploxen {

class AudioEngineDelegate;

class DictationAudioService {
public:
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
};

}  // namespace ploxen
