#include "platform/WavFile.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cstring>

using namespace ploxen;

namespace {

WavAudio stereo()
{
    WavAudio audio;
    audio.sampleRate = 48000;
    audio.channels = {{0.0f, 0.5f, -0.5f, 1.0f}, {0.25f, -0.25f, -1.0f, 0.0f}};
    return audio;
}

// A RIFF image with a format chunk of `format`/`bits`, `extra` chunks before the data, and the
// given raw data bytes.
QByteArray image(quint16 format, quint16 channels, quint16 bits, const QByteArray& data, const QByteArray& extra = {},
                 bool extensible = false)
{
    QByteArray fmt(extensible ? 40 : 16, '\0');
    qToLittleEndian<quint16>(extensible ? 0xFFFE : format, fmt.data());
    qToLittleEndian<quint16>(channels, fmt.data() + 2);
    qToLittleEndian<quint32>(8000, fmt.data() + 4);
    qToLittleEndian<quint32>(8000u * channels * (bits / 8), fmt.data() + 8);
    qToLittleEndian<quint16>(quint16(channels * (bits / 8)), fmt.data() + 12);
    qToLittleEndian<quint16>(bits, fmt.data() + 14);
    if (extensible) {
        qToLittleEndian<quint16>(22, fmt.data() + 16);
        qToLittleEndian<quint16>(format, fmt.data() + 24);
    }
    QByteArray body = "WAVE";
    const auto chunk = [&body](const char* id, const QByteArray& content) {
        body += QByteArray(id, 4);
        QByteArray size(4, '\0');
        qToLittleEndian<quint32>(quint32(content.size()), size.data());
        body += size + content;
        if (content.size() % 2)
            body += '\0';
    };
    chunk("fmt ", fmt);
    if (!extra.isEmpty())
        chunk("LIST", extra);
    chunk("data", data);
    QByteArray size(4, '\0');
    qToLittleEndian<quint32>(quint32(body.size()), size.data());
    return "RIFF" + size + body;
}

TEST(WavFile, Pcm16AndFloatImagesRoundTrip)
{
    const auto fromFloat = WavFile::decode(WavFile::encodeFloat32(stereo()));
    ASSERT_TRUE(fromFloat.ok()) << fromFloat.error().toStdString();
    EXPECT_EQ(fromFloat.value().sampleRate, 48000.0);
    EXPECT_EQ(fromFloat.value().channels, stereo().channels);

    const auto fromPcm = WavFile::decode(WavFile::encodePcm16(stereo()));
    ASSERT_TRUE(fromPcm.ok());
    ASSERT_EQ(fromPcm.value().channelCount(), 2);
    for (int c = 0; c < 2; ++c) {
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(fromPcm.value().channels[size_t(c)][i], stereo().channels[size_t(c)][i], 1.0 / 32767) << c << " " << i;
    }
}

TEST(WavFile, ReadsOtherSampleSizesExtensibleFormatsAndSkipsUnknownChunks)
{
    // 24-bit: -1/2 full scale and just under +full scale; 8-bit: offset binary.
    const QByteArray pcm24("\x00\x00\xc0\xff\xff\x7f", 6);
    const auto decoded24 = WavFile::decode(image(1, 1, 24, pcm24, "odd", true));
    ASSERT_TRUE(decoded24.ok()) << decoded24.error().toStdString();
    EXPECT_FLOAT_EQ(decoded24.value().channels[0][0], -0.5f);
    EXPECT_NEAR(decoded24.value().channels[0][1], 1.0f, 1e-6);

    const auto decoded8 = WavFile::decode(image(1, 1, 8, QByteArray("\x00\x80\xc0", 3)));
    ASSERT_TRUE(decoded8.ok());
    EXPECT_EQ(decoded8.value().channels[0], (std::vector<float>{-1.0f, 0.0f, 0.5f}));
}

TEST(WavFile, ATruncatedDataChunkIsReadAsFarAsItGoes)
{
    QByteArray full = WavFile::encodePcm16(stereo());
    full.chop(5);  // loses the last frame and one byte of the one before
    const auto decoded = WavFile::decode(full);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.value().frameCount(), 2);
}

TEST(WavFile, RefusesWhatItCannotRead)
{
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("RIFX\0\0\0\0WAVE", 12),
        image(2, 1, 4, QByteArray(4, '\0')),     // ADPCM
        image(3, 1, 16, QByteArray(4, '\0')),    // 16-bit float does not exist
        image(1, 0, 16, QByteArray(4, '\0')),    // no channels
        QByteArray("RIFF\x04\0\0\0WAVE", 12),   // no chunks at all
    };
    for (const QByteArray& bytes : cases)
        EXPECT_FALSE(WavFile::decode(bytes).ok()) << bytes.toHex().toStdString();
    EXPECT_FALSE(WavFile::read(QStringLiteral("/nonexistent/file.wav")).ok());
}

}  // namespace
