#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace ploxen {

// Audio as separate float channels (full scale 1.0), the form the recording code and its tests
// work on.
struct WavAudio {
    double sampleRate = 0;
    std::vector<std::vector<float>> channels;

    int channelCount() const { return int(channels.size()); }
    qint64 frameCount() const { return channels.empty() ? 0 : qint64(channels.front().size()); }
};

// Reading and writing RIFF/WAVE images: integer PCM of 8, 16, 24 or 32 bits and 32- or 64-bit
// float, plain or WAVE_FORMAT_EXTENSIBLE. Unknown chunks are skipped; a data chunk that claims
// more bytes than the image holds is read as far as it goes.
namespace WavFile {

Result<WavAudio, QString> decode(const QByteArray& image);
Result<WavAudio, QString> read(const QString& path);

// 16-bit little-endian PCM (samples clamped to full scale) or 32-bit float; every channel must
// have the same length.
QByteArray encodePcm16(const WavAudio& audio);
QByteArray encodeFloat32(const WavAudio& audio);

}  // namespace WavFile
}  // namespace ploxen
