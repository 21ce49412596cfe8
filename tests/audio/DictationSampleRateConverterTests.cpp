#include "audio/DictationSampleRateConverter.h"

#include "AudioTestSignals.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ploxen;

namespace {

// Converts `input` in blocks of `blockFrames`, drains the converter and gives the 16-bit result
// as floats.
std::vector<float> convert(const std::vector<float>& input, double rate, int blockFrames)
{
    auto converter = DictationSampleRateConverter::create(rate);
    EXPECT_NE(converter, nullptr);
    QByteArray out;
    for (size_t at = 0; at < input.size(); at += size_t(blockFrames)) {
        const size_t count = std::min(size_t(blockFrames), input.size() - at);
        EXPECT_TRUE(converter->append(input.data() + at, qsizetype(count), out));
    }
    EXPECT_TRUE(converter->finish(out));
    std::vector<float> samples;
    for (qsizetype i = 0; i + 1 < out.size(); i += 2)
        samples.push_back(float(qFromLittleEndian<qint16>(out.constData() + i)) / 32767.0f);
    return samples;
}

struct DictationSampleRateConverterRateCase {
    double rate;
    int blockFrames;
};

class DictationSampleRateConverterRates : public ::testing::TestWithParam<DictationSampleRateConverterRateCase> {};

// Two seconds of a 1 kHz tone at any device rate come out as two seconds at 16 kHz with the tone
// at the same pitch and loudness.
TEST_P(DictationSampleRateConverterRates, KeepsLengthPitchAndLevel)
{
    const DictationSampleRateConverterRateCase c = GetParam();
    const WavAudio input = test::tone(c.rate, 1, 2.0, 1000.0, 0.5f);
    const std::vector<float> output = convert(input.channels[0], c.rate, c.blockFrames);

    EXPECT_NEAR(double(output.size()), 32000.0, 1.0);
    // Measured away from the filter's run-in and run-out.
    EXPECT_NEAR(test::zeroCrossingFrequency(output, 16000.0, 1600, 30400), 1000.0, 2.0);
    float peak = 0;
    for (size_t i = 1600; i < 30400; ++i)
        peak = std::max(peak, std::fabs(output[i]));
    EXPECT_NEAR(peak, 0.5f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(DeviceRates, DictationSampleRateConverterRates,
                         ::testing::Values(DictationSampleRateConverterRateCase{48000, 2048}, DictationSampleRateConverterRateCase{44100, 2048}, DictationSampleRateConverterRateCase{96000, 2048},
                                           DictationSampleRateConverterRateCase{16000, 2048}, DictationSampleRateConverterRateCase{8000, 512}, DictationSampleRateConverterRateCase{48000, 1}),
                         [](const auto& info) {
                             return QStringLiteral("Hz%1_block%2").arg(int(info.param.rate)).arg(info.param.blockFrames).toStdString();
                         });

// A tone above 8 kHz cannot be carried at 16 kHz: it is filtered out instead of folding back into
// the speech band as a false tone.
TEST(DictationSampleRateConverter, RemovesContentAboveTheOutputBand)
{
    const WavAudio input = test::tone(48000, 1, 1.0, 12000.0, 0.5f);
    const std::vector<float> output = convert(input.channels[0], 48000, 2048);
    float peak = 0;
    for (size_t i = 800; i + 800 < output.size(); ++i)
        peak = std::max(peak, std::fabs(output[i]));
    EXPECT_LT(peak, 0.001f);
}

TEST(DictationSampleRateConverter, RefusesUnusableRatesAndEmptyBlocks)
{
    for (double rate : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(DictationSampleRateConverter::create(rate), nullptr) << rate;

    auto converter = DictationSampleRateConverter::create(48000);
    ASSERT_NE(converter, nullptr);
    QByteArray out;
    EXPECT_FALSE(converter->append(std::vector<float>{}, out));
    EXPECT_TRUE(out.isEmpty());
}

struct StorageCase {
    float sample;
    qint16 stored;
};

// Full scale is ±32767 (never -32768), values past it are clamped, and the rest is truncated
// toward zero.
TEST(DictationSampleRateConverter, StoresSamplesAsClampedTruncatedPcm16)
{
    const StorageCase cases[] = {
        {1.0f, 32767},      {3.0f, 32767},  {-1.0f, -32767}, {-3.0f, -32767},
        {0.5f, 16383},      {-0.5f, -16383}, {0.0f, 0},       {0.99999f, 32766},
        {std::numeric_limits<float>::quiet_NaN(), 0},        {-std::numeric_limits<float>::infinity(), -32767},
    };
    for (const StorageCase& c : cases) {
        QByteArray out;
        DictationSampleRateConverter::appendPcm16(&c.sample, 1, out);
        ASSERT_EQ(out.size(), 2);
        EXPECT_EQ(qFromLittleEndian<qint16>(out.constData()), c.stored) << c.sample;
    }
}

}  // namespace
