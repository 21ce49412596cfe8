#pragma once

#include "platform/AudioInput.h"

#include <optional>

namespace ploxen {

// The most recent audio a warm input delivered while no capture ran: at most
// AudioInput::kMaxBlockFrames frames, kept so that a capture starting on that input hands its
// handler the audio from just before the start at once instead of waiting for the device's next
// delivery. Audio older than `maxAge` is not handed out, so a stalled device never passes old
// sound off as the start of a recording. Not thread-safe: owned by one capture thread.
class AudioPreRoll {
public:
    explicit AudioPreRoll(Duration maxAge);

    // Appends `block` (a delivered block, stamped with its delivery time) and drops the oldest
    // frames beyond kMaxBlockFrames. A block in another format replaces what was kept.
    void keep(const AudioInputBlock& block);
    // The kept frames as one block stamped with the newest delivery time, when that time is at
    // most `maxAge` before `now`.
    std::optional<AudioInputBlock> recent(SteadyTime now) const;
    // Whether `recent(now)` gives audio.
    bool hasRecent(SteadyTime now) const { return frames_ > 0 && now - newest_ <= maxAge_; }
    void clear();
    int frameCount() const { return frames_; }
    // The delivery time of the newest frames (meaningless while empty).
    SteadyTime newest() const { return newest_; }

private:
    Duration maxAge_;
    AudioInputFormat format_;
    // One vector per channel, oldest frame first.
    std::vector<std::vector<float>> channels_;
    int frames_ = 0;
    SteadyTime newest_{};
};

}  // namespace ploxen
