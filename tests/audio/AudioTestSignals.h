#pragma once

// Synthetic audio for the capture tests: tones, constant levels and silence as float channels,
// and the measurements that check what came out (WAV header fields, zero-crossing frequency).

#include "platform/WavFile.h"

#include <QByteArray>
#include <QtEndian>

#include <cmath>
#include <numbers>
#include <vector>

namespace ploxen::test {

inline qint64 framesFor(double rate, double seconds)
{
    return qint64(std::llround(rate * seconds));
}

// The same sine on every channel.
inline WavAudio tone(double rate, int channels, double seconds, double frequency, float amplitude)
{
    WavAudio audio;
    audio.sampleRate = rate;
    std::vector<float> samples(size_t(framesFor(rate, seconds)));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * float(std::sin(2.0 * std::numbers::pi * frequency * double(i) / rate));
    audio.channels.assign(size_t(channels), samples);
    return audio;
}

// A constant value per channel (its level is the value's magnitude).
inline WavAudio constant(double rate, std::vector<float> values, double seconds)
{
    WavAudio audio;
    audio.sampleRate = rate;
    for (float value : values)
        audio.channels.emplace_back(size_t(framesFor(rate, seconds)), value);
    return audio;
}

inline WavAudio silence(double rate, int channels, double seconds)
{
    return constant(rate, std::vector<float>(size_t(channels), 0.0f), seconds);
}

// Rising zero crossings per second over `samples[from, to)`.
inline double zeroCrossingFrequency(const std::vector<float>& samples, double rate, size_t from, size_t to)
{
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0)
            ++crossings;
    }
    return crossings / (double(to - from) / rate);
}

// The fields of a 44-byte canonical WAV header.
struct WavHeaderFields {
    QByteArray riff, wave, fmt, data;
    quint32 chunkSize, fmtSize, sampleRate, byteRate, dataSize;
    quint16 audioFormat, channels, blockAlign, bitsPerSample;
};

inline WavHeaderFields readWavHeader(const QByteArray& image)
{
    const char* p = image.constData();
    return {image.mid(0, 4), image.mid(8, 4), image.mid(12, 4), image.mid(36, 4),
            qFromLittleEndian<quint32>(p + 4), qFromLittleEndian<quint32>(p + 16), qFromLittleEndian<quint32>(p + 24),
            qFromLittleEndian<quint32>(p + 28), qFromLittleEndian<quint32>(p + 40),
            qFromLittleEndian<quint16>(p + 20), qFromLittleEndian<quint16>(p + 22), qFromLittleEndian<quint16>(p + 32),
            qFromLittleEndian<quint16>(p + 34)};
}

// The 16-bit samples after the header.
inline std::vector<qint16> pcm16Samples(const QByteArray& image)
{
    std::vector<qint16> out;
    for (qsizetype i = 44; i + 1 < image.size(); i += 2)
        out.push_back(qFromLittleEndian<qint16>(image.constData() + i));
    return out;
}

}  // namespace ploxen::test
