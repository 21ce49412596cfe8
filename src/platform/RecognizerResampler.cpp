/*
 * Feeds channel 0 through one soxr stream kept between calls, so filter history carries across
 * block borders; process() creates it on first use and replaces it when the rate changes.
 */
#include "platform/RecognizerResampler.h"

#include <soxr.h>

#include <cmath>

namespace ploxen {

RecognizerResampler::~RecognizerResampler()
{
    reset();
}

void RecognizerResampler::reset()
{
    if (resampler_)
        soxr_delete(resampler_);
    resampler_ = nullptr;
    rate_ = 0;
}

std::vector<int16_t> RecognizerResampler::process(const AudioInputBlock& block)
{
    // Written as a negation so that a NaN rate is refused too.
    if (!block.hasChannelData() || !(block.format.sampleRate > 0))
        return {};
    if (!resampler_ || rate_ != block.format.sampleRate) {
        reset();
        soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_INT16_I);
        io.flags |= SOXR_NO_DITHER;
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
        soxr_error_t error = nullptr;
        soxr_t created = soxr_create(block.format.sampleRate, kOutputRate, 1, &error, &io, &quality, nullptr);
        if (error || !created) {
            soxr_delete(created);
            return {};
        }
        resampler_ = created;
        rate_ = block.format.sampleRate;
    }
    // 480 frames at 48000 Hz make 160 samples; the 64 extra leave room for output the filter held
    // back earlier.
    std::vector<int16_t> out(size_t(std::ceil(block.frameCount * kOutputRate / rate_)) + 64);
    size_t produced = 0;
    soxr_process(resampler_, block.channel(0), size_t(block.frameCount), nullptr, out.data(), out.size(), &produced);
    out.resize(produced);
    return out;
}

}  // namespace ploxen
