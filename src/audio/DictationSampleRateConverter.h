#pragma once

#include <QByteArray>

#include <memory>
#include <vector>

struct soxr;

namespace ploxen {

// Turns one recording's mono float samples at the device rate into 16 kHz mono signed 16-bit
// little-endian PCM. One converter per recording: it keeps the filter state between blocks, so the
// recording must end with `finish`, which drains what the filter still holds.
class DictationSampleRateConverter {
public:
    static constexpr double outputRate = 16000.0;
    static constexpr int outputCapacityFrames = 4096;
    static constexpr int maxPasses = 64;

    // Nothing when the rate is not a positive finite number or the resampler cannot be made.
    static std::unique_ptr<DictationSampleRateConverter> create(double inputRate);
    ~DictationSampleRateConverter();
    DictationSampleRateConverter(const DictationSampleRateConverter&) = delete;
    DictationSampleRateConverter& operator=(const DictationSampleRateConverter&) = delete;

    double inputRate() const { return inputRate_; }

    // Converts `count` samples and appends the result to `out`. False for an empty block, a
    // resampler error, input left untaken, or more than maxPasses output passes.
    bool append(const float* samples, qsizetype count, QByteArray& out);
    bool append(const std::vector<float>& samples, QByteArray& out) { return append(samples.data(), qsizetype(samples.size()), out); }
    // Appends the rest of the recording; false when the resampler fails or does not run dry within
    // maxPasses passes.
    bool finish(QByteArray& out);

    // Stores float samples as 16-bit values: 32767 at or above 1.0, otherwise the sample (at least
    // -1.0) times 32767 truncated toward zero, so full scale is ±32767 and never -32768. Values
    // that are not numbers are stored as silence.
    static void appendPcm16(const float* samples, qsizetype count, QByteArray& out);

private:
    DictationSampleRateConverter(double inputRate, soxr* resampler);

    double inputRate_;
    soxr* resampler_;
    std::vector<float> outputBuffer_;
};

}  // namespace ploxen
