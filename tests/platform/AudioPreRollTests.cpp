// The pre-roll a warm input hands a starting capture: the newest frames only, in order, per
// channel, never older than its age limit, and never a mix of two formats.
#include "platform/AudioPreRoll.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <numeric>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

const SteadyTime kPreRollEpoch{std::chrono::seconds(100)};

// `frames` frames numbered from `first` on channel 0, and their negatives on channel 1 when
// stereo, delivered at `at`.
AudioInputBlock preRollTestBlock(int first, int frames, int channels, SteadyTime at, double rate = 48000)
{
    AudioInputBlock block;
    block.format = {rate, channels, AudioSampleFormat::float32, QStringLiteral("mic")};
    block.frameCount = frames;
    block.timestamp = at;
    block.samples.resize(size_t(frames) * size_t(channels));
    for (int c = 0; c < channels; ++c) {
        for (int f = 0; f < frames; ++f)
            block.samples[size_t(c) * size_t(frames) + size_t(f)] = float((c == 0 ? 1 : -1) * (first + f));
    }
    return block;
}

std::vector<float> preRollChannel(const AudioInputBlock& block, int c)
{
    return {block.channel(c), block.channel(c) + block.frameCount};
}

std::vector<float> preRollNumbers(int first, int count, float sign = 1)
{
    std::vector<float> out(static_cast<size_t>(count));
    std::iota(out.begin(), out.end(), float(first));
    for (float& v : out)
        v *= sign;
    return out;
}

TEST(AudioPreRoll, KeepsTheNewestBlockOfFramesAcrossDeliveriesPerChannel)
{
    AudioPreRoll preRoll(500ms);
    const int limit = AudioInput::kMaxBlockFrames;
    // Deliveries of uneven sizes that add up to more than one block: 1500 + 900 + 352 frames.
    preRoll.keep(preRollTestBlock(0, 1500, 2, kPreRollEpoch));
    preRoll.keep(preRollTestBlock(1500, 900, 2, kPreRollEpoch + 20ms));
    preRoll.keep(preRollTestBlock(2400, 352, 2, kPreRollEpoch + 40ms));

    const auto recent = preRoll.recent(kPreRollEpoch + 50ms);
    ASSERT_TRUE(recent);
    EXPECT_EQ(recent->frameCount, limit);
    EXPECT_EQ(recent->channelCount(), 2);
    EXPECT_EQ(recent->timestamp, kPreRollEpoch + 40ms);
    EXPECT_EQ(preRollChannel(*recent, 0), preRollNumbers(2752 - limit, limit));
    EXPECT_EQ(preRollChannel(*recent, 1), preRollNumbers(2752 - limit, limit, -1));

    // A delivery longer than a block keeps only its own newest frames.
    preRoll.keep(preRollTestBlock(10000, limit + 100, 1, kPreRollEpoch + 60ms));
    const auto mono = preRoll.recent(kPreRollEpoch + 60ms);
    ASSERT_TRUE(mono);
    EXPECT_EQ(preRollChannel(*mono, 0), preRollNumbers(10100, limit));
}

TEST(AudioPreRoll, HandsOutNothingOlderThanItsLimitOrEmpty)
{
    AudioPreRoll preRoll(500ms);
    EXPECT_FALSE(preRoll.recent(kPreRollEpoch));

    preRoll.keep(preRollTestBlock(0, 480, 1, kPreRollEpoch));
    EXPECT_TRUE(preRoll.recent(kPreRollEpoch + 500ms));
    EXPECT_FALSE(preRoll.recent(kPreRollEpoch + 501ms)) << "a stalled device's last audio is not the start of a recording";

    // Blocks without channel data change nothing.
    AudioInputBlock empty;
    empty.frameCount = 256;
    empty.timestamp = kPreRollEpoch + 600ms;
    preRoll.keep(empty);
    EXPECT_FALSE(preRoll.recent(kPreRollEpoch + 600ms));

    preRoll.clear();
    EXPECT_EQ(preRoll.frameCount(), 0);
}

TEST(AudioPreRoll, ABlockInAnotherFormatReplacesWhatWasKept)
{
    AudioPreRoll preRoll(500ms);
    preRoll.keep(preRollTestBlock(0, 1000, 2, kPreRollEpoch, 48000));
    preRoll.keep(preRollTestBlock(5000, 300, 1, kPreRollEpoch + 10ms, 44100));
    const auto recent = preRoll.recent(kPreRollEpoch + 10ms);
    ASSERT_TRUE(recent);
    EXPECT_EQ(recent->format.sampleRate, 44100);
    EXPECT_EQ(recent->channelCount(), 1);
    EXPECT_EQ(preRollChannel(*recent, 0), preRollNumbers(5000, 300));
}

}  // namespace
}  // namespace ploxen
