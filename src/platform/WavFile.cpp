/*
 * Converts between WavAudio's separate float channels and the interleaved bytes of a RIFF/WAVE
 * image. Decoding walks the chunks in order, holds the format values in local variables and turns
 * the first data chunk into samples when it meets it, so the format chunk has to come earlier.
 * Encoding builds a fixed 44-byte header, then grows that buffer and fills in the samples frame by
 * frame. Decoding reports failure as a message in the Result, while the encoders have no failure
 * path.
 */
#include "platform/WavFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ploxen::WavFile {

namespace {

constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatFloat = 3;
constexpr quint16 kFormatExtensible = 0xFFFE;

quint16 u16(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char* p) { return qFromLittleEndian<quint32>(p); }

// The caller must have checked the pair of format and bits: a float width other than 32 is read as
// 8 bytes, and an integer width not listed is read as 4. The float branches copy with memcpy
// because p may stand at an unaligned address.
float decodeSample(const char* p, quint16 format, int bits)
{
    if (format == kFormatFloat) {
        if (bits == 32) {
            float v;
            std::memcpy(&v, p, 4);
            return qFromLittleEndian(v);
        }
        double v;
        std::memcpy(&v, p, 8);
        return float(qFromLittleEndian(v));
    }
    switch (bits) {
    // 8-bit samples are unsigned around 128: 0 gives -1.0, 128 gives 0 and 255 gives about 0.992.
    case 8: return (float(quint8(*p)) - 128.0f) / 128.0f;
    case 16: return float(qint16(u16(p))) / 32768.0f;
    case 24: {
        const quint32 raw = quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16);
        // Moves bit 23 into the sign bit, then shifts back so that the sign fills the top byte:
        // 0xFFFFFF becomes 0xFFFFFF00 and then -1.
        const qint32 v = qint32(raw << 8) >> 8;
        return float(v) / 8388608.0f;
    }
    default: return float(double(qint32(u32(p))) / 2147483648.0);
    }
}

QByteArray header(const WavAudio& audio, quint16 format, quint16 bits, quint32 dataBytes)
{
    const quint16 channels = quint16(audio.channelCount());
    const quint32 rate = quint32(std::lround(audio.sampleRate));
    const quint16 blockAlign = quint16(channels * (bits / 8));
    // The bytes start out undefined, so the writes below must cover all 44 without a gap.
    QByteArray out(44, Qt::Uninitialized);
    char* p = out.data();
    std::memcpy(p, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    qToLittleEndian<quint32>(dataBytes + 36, p + 4);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(format, p + 20);
    qToLittleEndian<quint16>(channels, p + 22);
    qToLittleEndian<quint32>(rate, p + 24);
    qToLittleEndian<quint32>(rate * blockAlign, p + 28);
    qToLittleEndian<quint16>(blockAlign, p + 32);
    qToLittleEndian<quint16>(bits, p + 34);
    std::memcpy(p + 36, "data", 4);
    qToLittleEndian<quint32>(dataBytes, p + 40);
    return out;
}

}  // namespace

Result<WavAudio, QString> decode(const QByteArray& image)
{
    const char* data = image.constData();
    const qsizetype size = image.size();
    // The length test comes first because the comparisons read up to byte 12.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return failure(QStringLiteral("Not a RIFF/WAVE image"));

    bool haveFormat = false;
    quint16 format = 0, channels = 0, blockAlign = 0, bits = 0;
    quint32 rate = 0;
    qsizetype offset = 12;
    while (offset + 8 <= size) {
        const char* chunk = data + offset;
        const qsizetype chunkSize = u32(chunk + 4);
        const qsizetype body = offset + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Checks the claimed size and the bytes really present, since either can be too small
            // for the reads below.
            if (chunkSize < 16 || body + 16 > size)
                return failure(QStringLiteral("Format chunk too short"));
            format = u16(data + body);
            channels = u16(data + body + 2);
            rate = u32(data + body + 4);
            blockAlign = u16(data + body + 12);
            bits = u16(data + body + 14);
            if (format == kFormatExtensible) {
                if (chunkSize < 40 || body + 40 > size)
                    return failure(QStringLiteral("Extensible format chunk too short"));
                format = u16(data + body + 24);  // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return failure(QStringLiteral("Data chunk before the format chunk"));
            const bool intOk = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool floatOk = format == kFormatFloat && (bits == 32 || bits == 64);
            if (!intOk && !floatOk)
                return failure(QStringLiteral("Unsupported sample format %1 with %2 bits").arg(format).arg(bits));
            // Also keeps the division below from dividing by zero: channels is not 0 and bits is
            // at least 8 here. Stereo at 24 bits must give 2 * 3 = 6.
            if (channels == 0 || rate == 0 || blockAlign != channels * (bits / 8))
                return failure(QStringLiteral("Inconsistent format chunk"));
            const qsizetype available = std::min<qsizetype>(chunkSize, size - body);
            // An incomplete last frame is dropped: 10 bytes at 4 per frame give 2 frames.
            const qsizetype frames = available / blockAlign;
            WavAudio audio;
            audio.sampleRate = rate;
            audio.channels.assign(channels, std::vector<float>(size_t(frames)));
            const int bytesPerSample = bits / 8;
            for (qsizetype f = 0; f < frames; ++f) {
                const char* frame = data + body + f * blockAlign;
                for (int c = 0; c < channels; ++c)
                    audio.channels[size_t(c)][size_t(f)] = decodeSample(frame + c * bytesPerSample, format, bits);
            }
            return audio;
        }
        // Chunks start at even distances, so a body of 5 bytes is followed by one padding byte and
        // the offset moves by 6.
        offset = body + chunkSize + (chunkSize & 1);
    }
    return failure(QStringLiteral("No data chunk"));
}

Result<WavAudio, QString> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    return decode(file.readAll());
}

QByteArray encodePcm16(const WavAudio& audio)
{
    const qint64 frames = audio.frameCount();
    const int channels = audio.channelCount();
    QByteArray out = header(audio, kFormatPcm, 16, quint32(frames * channels * 2));
    const qsizetype start = out.size();
    out.resize(start + frames * channels * 2);
    char* p = out.data() + start;
    for (qint64 f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            const float raw = audio.channels[size_t(c)][size_t(f)];
            // NaN would pass through clamp, and lround has no defined result for it. Infinities
            // become silence too, not full scale.
            const float v = std::isfinite(raw) ? std::clamp(raw, -1.0f, 1.0f) : 0.0f;
            // Scaling by 32767 keeps both ends in range: 1.0 gives 32767 and -1.0 gives -32767.
            qToLittleEndian<qint16>(qint16(std::lround(v * 32767.0f)), p);
            p += 2;
        }
    }
    return out;
}

QByteArray encodeFloat32(const WavAudio& audio)
{
    const qint64 frames = audio.frameCount();
    const int channels = audio.channelCount();
    QByteArray out = header(audio, kFormatFloat, 32, quint32(frames * channels * 4));
    const qsizetype start = out.size();
    out.resize(start + frames * channels * 4);
    char* p = out.data() + start;
    for (qint64 f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            // Samples go out as they are, so values beyond full scale survive here, unlike in
            // encodePcm16.
            qToLittleEndian<float>(audio.channels[size_t(c)][size_t(f)], p);
            p += 4;
        }
    }
    return out;
}

}  // namespace ploxen::WavFile
