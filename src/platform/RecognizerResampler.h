#pragma once

// Channel 0 of capture blocks, at whatever rate the device delivers, as on-device recognizers take
// it: 16 kHz, 16-bit. The same audio always gives the same samples, and silence stays silence: the
// conversion adds no dither, whose noise soxr draws from a seed of the wall clock and the
// converter's address, so that a phrase scored near its threshold would be spotted in one run and
// missed in the next. One per stream; not thread-safe.

#include "platform/AudioInput.h"

#include <cstdint>
#include <vector>

struct soxr;

namespace ploxen {

class RecognizerResampler {
public:
    static constexpr double kOutputRate = 16000.0;

    RecognizerResampler() = default;
    ~RecognizerResampler();
    RecognizerResampler(const RecognizerResampler&) = delete;
    RecognizerResampler& operator=(const RecognizerResampler&) = delete;

    // The samples `block` completes (a few fewer at first, while the filter fills); none for a
    // block without channel data or when no converter could be made for its rate. A block of
    // another rate starts over.
    std::vector<int16_t> process(const AudioInputBlock& block);
    // Forgets the stream: the next block starts over.
    void reset();

private:
    soxr* resampler_ = nullptr;
    double rate_ = 0;
};

}  // namespace ploxen
