/*
 * Checks the record of what an audio capture received: its JSON forms, its voiced ratio and the
 * detection of virtual devices by name. The record has two writers, toJson() for an object and
 * toJsonBytes() for text, and both must be readable by the matching readers with the same float
 * values. The readers refuse a record with a missing or mistyped field, except that the two device
 * names may be absent.
 */
#include "records/AudioCaptureEvidence.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace ploxen;

namespace {

// Shared valid record. The quotes in the device name make the writers escape text, and 0.0123 has
// no exact binary form, so lost precision would show.
AudioCaptureEvidence sample()
{
    return {QStringLiteral("Built-in \"Mic\""), QStringLiteral("alsa_input.pci-0000"), false, 47, 0.0123f, 0.3f, 12};
}

TEST(AudioCaptureEvidence, RoundTripsThroughJsonWithLevelsExact)
{
    const AudioCaptureEvidence evidence = sample();
    EXPECT_EQ(AudioCaptureEvidence::fromJson(evidence.toJson()), evidence);
    EXPECT_EQ(AudioCaptureEvidence::fromJsonBytes(evidence.toJsonBytes()), evidence);
    // Levels read back as the same 32-bit values, whichever writer was used.
    const auto reread = AudioCaptureEvidence::fromJsonBytes(QJsonDocument(evidence.toJson()).toJson());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->averageRMS, 0.0123f);
}

TEST(AudioCaptureEvidence, WritesTheKeysInFieldOrderWithShortLevels)
{
    // The text is compared byte for byte. QJsonObject sorts its keys, so output in field order
    // cannot come from simply serialising toJson(). Levels must also print as short floats, since
    // 0.0123f widened to double would show many more digits.
    EXPECT_EQ(sample().toJsonBytes(),
              QByteArray(R"({"inputDeviceName":"Built-in \"Mic\"","inputDeviceUniqueID":"alsa_input.pci-0000",)"
                         R"("isVirtualInputDevice":false,"bufferCount":47,"averageRMS":0.0123,"peakRMS":0.3,"voicedBufferCount":12})"));
}

TEST(AudioCaptureEvidence, LeavesOutAbsentDeviceNamesAndReadsThemBackAsAbsent)
{
    const AudioCaptureEvidence evidence = AudioCaptureEvidence::empty();
    const QJsonObject json = evidence.toJson();
    EXPECT_FALSE(json.contains(QStringLiteral("inputDeviceName")));
    EXPECT_FALSE(json.contains(QStringLiteral("inputDeviceUniqueID")));
    // This prefix covers both device keys at once. The search is case-sensitive, so
    // "isVirtualInputDevice" does not match it.
    EXPECT_FALSE(evidence.toJsonBytes().contains("inputDevice"));
    const auto decoded = AudioCaptureEvidence::fromJsonBytes(evidence.toJsonBytes());
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->inputDeviceName);
    EXPECT_FALSE(decoded->inputDeviceUniqueID);
    EXPECT_EQ(*decoded, AudioCaptureEvidence::empty());
}

TEST(AudioCaptureEvidence, RefusesMissingOrMistypedFields)
{
    const QJsonObject good = sample().toJson();
    struct Case {
        QString key;
        QJsonValue value;  // undefined = remove the key
    };
    // Five rows remove a required key and four store a wrong type. A count of 4.5 is refused
    // rather than rounded, and a device name that may be absent is still refused when it is a
    // number.
    const Case cases[] = {
        {QStringLiteral("isVirtualInputDevice"), QJsonValue::Undefined},
        {QStringLiteral("bufferCount"), QJsonValue::Undefined},
        {QStringLiteral("averageRMS"), QJsonValue::Undefined},
        {QStringLiteral("peakRMS"), QJsonValue::Undefined},
        {QStringLiteral("voicedBufferCount"), QJsonValue::Undefined},
        {QStringLiteral("isVirtualInputDevice"), QStringLiteral("false")},
        {QStringLiteral("bufferCount"), 4.5},
        {QStringLiteral("averageRMS"), QStringLiteral("0.1")},
        {QStringLiteral("inputDeviceName"), 3},
    };
    for (const Case& c : cases) {
        // Each row starts from a new copy of the valid object, so a refusal can only come from
        // that one change.
        QJsonObject broken = good;
        if (c.value.isUndefined())
            broken.remove(c.key);
        else
            broken.insert(c.key, c.value);
        EXPECT_FALSE(AudioCaptureEvidence::fromJson(broken)) << c.key.toStdString();
    }
    // This is valid JSON with an array at the top instead of an object. The next input does not
    // parse at all.
    EXPECT_FALSE(AudioCaptureEvidence::fromJsonBytes("[1,2]"));
    EXPECT_FALSE(AudioCaptureEvidence::fromJsonBytes("{not json"));
}

TEST(AudioCaptureEvidence, VoicedRatioIsZeroWithoutBuffers)
{
    AudioCaptureEvidence evidence;
    // bufferCount is still zero, so 3 voiced buffers would mean a division by zero. The ratio is
    // defined as 0 in that case, and with 12 buffers it is 3 / 12 = 0.25.
    evidence.voicedBufferCount = 3;
    EXPECT_EQ(evidence.voicedBufferRatio(), 0.0f);
    evidence.bufferCount = 12;
    EXPECT_FLOAT_EQ(evidence.voicedBufferRatio(), 0.25f);
}

TEST(AudioCaptureEvidence, NonFiniteLevelsAreWrittenAsZeroSoTheRecordStaysReadable)
{
    AudioCaptureEvidence evidence = sample();
    // JSON has no notation for NaN. Writing it as 0 keeps the field a number, so the reader does
    // not refuse the whole record because of one bad level.
    evidence.peakRMS = std::numeric_limits<float>::quiet_NaN();
    const auto decoded = AudioCaptureEvidence::fromJsonBytes(evidence.toJsonBytes());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->peakRMS, 0.0f);
    ASSERT_TRUE(AudioCaptureEvidence::fromJson(evidence.toJson()));
}

TEST(AudioCaptureEvidence, RecognisesVirtualInputDevicesByName)
{
    // Matching ignores case, as the upper-case loopback row shows, and the telling word may stand
    // anywhere in the name. "Monitor of" is how PulseAudio describes a source that records an
    // output. An empty name counts as not virtual.
    const std::pair<const char*, bool> cases[] = {
        {"BlackHole 2ch", true},
        {"Studio Aggregate Device", true},
        {"LOOPBACK AUDIO", true},
        {"Soundflower (2ch)", true},
        {"Virtual Mic", true},
        {"Multi-Output Device", true},
        {"Monitor of Built-in Audio Analog Stereo", true},
        {"Built-in Microphone", false},
        {"Blue Yeti", false},
        {"", false},
    };
    for (const auto& [name, isVirtual] : cases)
        EXPECT_EQ(isVirtualInputDeviceName(QString::fromUtf8(name)), isVirtual) << name;
}

}  // namespace
