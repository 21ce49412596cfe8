// What a recognizer is fed: the same audio gives the same samples, and silence stays silent, at
// every rate a microphone delivers.
#include "platform/RecognizerResampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ploxen {
namespace {

// Makes one mono block of a 440 Hz sine. The phase follows the absolute frame index, so a block
// starting at 1024 continues the one that covered frames 0 to 1023 without a jump.
AudioInputBlock recognizerTestBlock(double rate, int first, int frames, float amplitude)
{
    AudioInputBlock block;
    block.format = {rate, 1, AudioSampleFormat::float32, QStringLiteral("mic")};
    block.frameCount = frames;
    for (int f = first; f < first + frames; ++f)
        block.samples.push_back(amplitude * float(std::sin(2.0 * M_PI * 440.0 * f / rate)));
    return block;
}

TEST(RecognizerResamplerTests, TheSameAudioGivesTheSameSamplesAndSilenceStaysSilent)
{
    for (const double rate : {16000.0, 44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        // Two streams at once, as two listeners would run.
        RecognizerResampler one;
        RecognizerResampler two;
        std::vector<int16_t> silence;
        std::vector<int16_t> first;
        std::vector<int16_t> second;
        for (int at = 0; at < 8 * 1024; at += 1024) {
            const auto quiet = one.process(recognizerTestBlock(rate, at, 1024, 0.0f));
            silence.insert(silence.end(), quiet.begin(), quiet.end());
        }
        // `one` has already taken in silence while `two` is new, so state left over here could
        // make their outputs differ.
        one.reset();
        for (int at = 0; at < 8 * 1024; at += 1024) {
            const auto a = one.process(recognizerTestBlock(rate, at, 1024, 0.3f));
            const auto b = two.process(recognizerTestBlock(rate, at, 1024, 0.3f));
            first.insert(first.end(), a.begin(), a.end());
            second.insert(second.end(), b.begin(), b.end());
        }
        // Half the nominal length, leaving room for samples held back: at 48000 Hz, 8192 frames
        // make about 2730 samples, and more than 1365 are required.
        EXPECT_GT(silence.size(), size_t(8 * 1024 * 16000.0 / rate / 2));
        EXPECT_EQ(std::count(silence.begin(), silence.end(), int16_t(0)), qsizetype(silence.size()));
        // Ends the test if too little came out, since the maximum of an empty vector must not be
        // dereferenced.
        ASSERT_GT(first.size(), size_t(8 * 1024 * 16000.0 / rate / 2));
        // Amplitude 0.3 peaks near 9830, above the 8191 asked for.
        EXPECT_GT(*std::max_element(first.begin(), first.end()), 0.25 * 32767);
        EXPECT_EQ(first, second);
    }
}

}  // namespace
}  // namespace ploxen
