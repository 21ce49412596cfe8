/*
 * Resamples a stream of mono float blocks to 16 kHz through soxr and appends the result as 16-bit
 * little-endian PCM. `create` is the way in, `append` takes each block and one `finish` ends the
 * stream. Both write through the same fixed output buffer and go round again until soxr gives less
 * than the buffer holds, with maxPasses as the bound on that loop.
 */
#include "audio/DictationSampleRateConverter.h"

#include <QtEndian>

#include <soxr.h>

#include <cmath>

namespace ploxen {

std::unique_ptr<DictationSampleRateConverter> DictationSampleRateConverter::create(double inputRate)
{
    if (!std::isfinite(inputRate) || inputRate <= 0)
        return nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    // Very high quality (28-bit, linear phase): the recognizer hears what the microphone heard,
    // without aliasing from the band above 8 kHz.
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_t resampler = soxr_create(inputRate, outputRate, 1, &error, &io, &quality, &runtime);
    if (error || !resampler) {
        soxr_delete(resampler);
        return nullptr;
    }
    return std::unique_ptr<DictationSampleRateConverter>(new DictationSampleRateConverter(inputRate, resampler));
}

DictationSampleRateConverter::DictationSampleRateConverter(double inputRate, soxr* resampler)
    : inputRate_(inputRate)
    , resampler_(resampler)
    , outputBuffer_(size_t(outputCapacityFrames))
{
}

DictationSampleRateConverter::~DictationSampleRateConverter()
{
    soxr_delete(resampler_);
}

bool DictationSampleRateConverter::append(const float* samples, qsizetype count, QByteArray& out)
{
    if (count <= 0 || !samples)
        return false;
    // soxr may use only part of the block in one pass, so the next pass goes on from here. At 48
    // kHz, 30000 samples become about 10000 frames, which takes about three fills of the
    // 4096-frame buffer.
    size_t taken = 0;
    for (int pass = 0; pass < maxPasses; ++pass) {
        size_t used = 0;
        size_t produced = 0;
        if (soxr_process(resampler_, samples + taken, size_t(count) - taken, &used, outputBuffer_.data(),
                         outputBuffer_.size(), &produced)) {
            return false;
        }
        taken += used;
        appendPcm16(outputBuffer_.data(), qsizetype(produced), out);
        // The block is done once all of it went in and the filter had less to give than the
        // buffer holds; a full buffer may mean more output is waiting.
        if (taken == size_t(count) && produced < outputBuffer_.size())
            return true;
    }
    return false;
}

bool DictationSampleRateConverter::finish(QByteArray& out)
{
    for (int pass = 0; pass < maxPasses; ++pass) {
        size_t produced = 0;
        // Null input tells soxr that the stream has ended, so no `append` may follow on this
        // converter.
        if (soxr_process(resampler_, nullptr, 0, nullptr, outputBuffer_.data(), outputBuffer_.size(), &produced))
            return false;
        appendPcm16(outputBuffer_.data(), qsizetype(produced), out);
        if (produced < outputBuffer_.size())
            return true;
    }
    return false;
}

void DictationSampleRateConverter::appendPcm16(const float* samples, qsizetype count, QByteArray& out)
{
    if (count <= 0)
        return;
    const qsizetype start = out.size();
    out.resize(start + count * 2);
    // Fetched after the resize, which may move the array's storage.
    char* p = out.data() + start;
    for (qsizetype i = 0; i < count; ++i, p += 2) {
        const float s = samples[i];
        // Worked values: 0.5 gives 16383.5 and is stored as 16383, -1.7 is raised to -1.0 and
        // stored as -32767.
        qint16 value = 0;
        if (s >= 1.0f)
            value = 32767;
        else if (s == s)  // not NaN
            value = qint16(std::max(s, -1.0f) * 32767.0f);
        qToLittleEndian<qint16>(value, p);
    }
}

}  // namespace ploxen
