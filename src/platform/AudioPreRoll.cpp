/*
 * Holds the newest captured audio, one vector per channel, up to kMaxBlockFrames frames in each.
 * Each kept block pushes out the oldest frames, and a read copies the channels one after another
 * into a single block, leaving the store as it was.
 */
#include "platform/AudioPreRoll.h"

#include <algorithm>

namespace ploxen {

AudioPreRoll::AudioPreRoll(Duration maxAge)
    : maxAge_(maxAge)
{
}

void AudioPreRoll::keep(const AudioInputBlock& block)
{
    if (!block.hasChannelData())
        return;
    const int channels = block.channelCount();
    // The channel count comes from the samples and may differ from the one in the format, so both
    // are compared; audio of two layouts is never joined.
    if (block.format != format_ || int(channels_.size()) != channels) {
        clear();
        format_ = block.format;
        channels_.assign(size_t(channels), {});
    }
    const int limit = AudioInput::kMaxBlockFrames;
    // Only the newest `limit` frames of the block can survive.
    const int skip = std::max(0, block.frameCount - limit);
    const int added = block.frameCount - skip;
    // With 1500 frames held and 1024 added, 476 go and 2048 stay. Since `added` is at most
    // `limit`, `drop` never exceeds `frames_`.
    const int drop = std::max(0, frames_ + added - limit);
    for (int c = 0; c < channels; ++c) {
        std::vector<float>& kept = channels_[size_t(c)];
        kept.erase(kept.begin(), kept.begin() + drop);
        const float* source = block.channel(c) + skip;
        kept.insert(kept.end(), source, source + added);
    }
    frames_ = frames_ - drop + added;
    newest_ = block.timestamp;
}

std::optional<AudioInputBlock> AudioPreRoll::recent(SteadyTime now) const
{
    if (!hasRecent(now))
        return std::nullopt;
    AudioInputBlock block;
    block.format = format_;
    block.frameCount = frames_;
    block.timestamp = newest_;
    block.samples.reserve(size_t(frames_) * channels_.size());
    for (const std::vector<float>& channel : channels_)
        block.samples.insert(block.samples.end(), channel.begin(), channel.end());
    return block;
}

void AudioPreRoll::clear()
{
    format_ = {};
    channels_.clear();
    frames_ = 0;
    newest_ = {};
}

}  // namespace ploxen
