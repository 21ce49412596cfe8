/*
 * Checks the path an audio fixture takes from a requested name to usable bytes: the lookup inside
 * a configured root, the loader that reads the found file, and the WAV duration read from its
 * header. The small builders put WAV files together byte by byte, so that a case can break exactly
 * one rule of the format. The folder fixture gives each test its own root plus a sibling folder
 * outside it, and an environment that starts with the switch on. Lookup and loader are tested
 * apart, because a file can change between the two steps.
 */
#include "diagnostics/QAAutomationAudioFixture.h"

#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "platform/WavFile.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <vector>

using namespace ploxen;

namespace {

// The size field holds the length of the body alone. An odd body gets a zero byte after it that
// the size does not count, so "abc" is stored as size 3 followed by four bytes. The id must supply
// four characters, which is why "fmt " keeps its space.
QByteArray chunk(const char* id, const QByteArray& body)
{
    QByteArray out(id, 4);
    QByteArray size(4, '\0');
    qToLittleEndian<quint32>(quint32(body.size()), size.data());
    out += size + body;
    if (body.size() % 2 == 1)
        out += '\0';
    return out;
}

// Byte rate and frame size are derived from the other fields, so the header agrees with itself.
// For 16 kHz mono at 16 bits that is 16000 × 1 × 2 = 32,000 bytes per second and 2 bytes per
// frame.
QByteArray formatChunk(quint16 format, quint16 channels, quint32 rate, quint16 bits)
{
    QByteArray fmt(16, '\0');
    qToLittleEndian<quint16>(format, fmt.data());
    qToLittleEndian<quint16>(channels, fmt.data() + 2);
    qToLittleEndian<quint32>(rate, fmt.data() + 4);
    qToLittleEndian<quint32>(rate * channels * (bits / 8), fmt.data() + 8);
    qToLittleEndian<quint16>(quint16(channels * (bits / 8)), fmt.data() + 12);
    qToLittleEndian<quint16>(bits, fmt.data() + 14);
    return chunk("fmt ", fmt);
}

// The RIFF size leaves out its own eight leading bytes but counts the four of "WAVE", hence the +
// 4. With 32,000 data bytes the chunks take 24 + 8 + 32,000 = 32,032, the field says 32,036 and
// the whole file is 32,044 bytes long.
QByteArray riff(const QByteArray& chunks)
{
    QByteArray size(4, '\0');
    qToLittleEndian<quint32>(quint32(chunks.size() + 4), size.data());
    return "RIFF" + size + "WAVE" + chunks;
}

// 16-bit mono at 16 kHz: 32,000 bytes per second.
QByteArray monoPcm(qsizetype dataBytes)
{
    return riff(formatChunk(1, 1, 16000, 16) + chunk("data", QByteArray(dataBytes, '\0')));
}

TEST(QAAutomationWAVMetadata, DurationOnlyForConsistentIntegerPcm)
{
    struct Case {
        const char* name;
        QByteArray data;
        std::optional<double> seconds;
    };
    // Removing one byte after the sizes were written leaves 32,043 bytes where the header promises
    // 32,044.
    QByteArray truncated = monoPcm(32000);
    truncated.chop(1);
    // The RIFF size ends right after the last chunk's odd body, leaving no room for its pad byte.
    QByteArray oddChunks = formatChunk(1, 1, 16000, 16) + chunk("data", QByteArray(32000, '\0')) + chunk("junk", "x");
    // The pad byte has to go before riff() runs. Then the RIFF size matches the shortened file,
    // and the missing pad is the one thing left to refuse.
    oddChunks.chop(1);
    const QByteArray oddTail = riff(oddChunks);
    // The accepted rows follow from 32,000 bytes per second: 16,000 bytes are 0.5 s and 3,200 are
    // 0.1 s. The LIST body of three bytes also forces the reader to step over a pad byte to reach
    // the data. In the stereo row a frame takes 4 bytes, so 6 bytes are one and a half frames.
    const std::vector<Case> cases = {
        {"one second", monoPcm(32000), 1.0},
        {"trailing bytes ignored", monoPcm(16000) + "garbage", 0.5},
        {"list chunk before data", riff(formatChunk(1, 1, 16000, 16) + chunk("LIST", "abc") + chunk("data", QByteArray(3200, '\0'))), 0.1},
        {"empty data", monoPcm(0), std::nullopt},
        {"float format", riff(formatChunk(3, 1, 16000, 32) + chunk("data", QByteArray(64000, '\0'))), std::nullopt},
        {"extensible format", riff(formatChunk(0xFFFE, 1, 16000, 16) + chunk("data", QByteArray(32000, '\0'))), std::nullopt},
        {"no format chunk", riff(chunk("data", QByteArray(32000, '\0'))), std::nullopt},
        {"data not whole frames", riff(formatChunk(1, 2, 16000, 16) + chunk("data", QByteArray(6, '\0'))), std::nullopt},
        {"shorter than its riff size", truncated, std::nullopt},
        {"pad byte past the end", oddTail, std::nullopt},
        {"not riff", QByteArray("RIFX") + monoPcm(32000).mid(4), std::nullopt},
        {"too short", QByteArray("RIFF"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QAAutomationWAVMetadata::durationSeconds(c.data), c.seconds) << c.name;
}

TEST(QAAutomationAudioFixturePolicy, EvidenceCountsOneBufferPer20Milliseconds)
{
    // 0.5 s / 0.02 s is 25 buffers. One millisecond would come to less than one and is raised to
    // 1, and 25,000 s would come to 1,250,000 and is held at a million.
    EXPECT_EQ(QAAutomationAudioFixturePolicy::captureEvidence(0.5).bufferCount, 25);
    EXPECT_EQ(QAAutomationAudioFixturePolicy::captureEvidence(0.001).bufferCount, 1);
    EXPECT_EQ(QAAutomationAudioFixturePolicy::captureEvidence(25000).bufferCount, 1'000'000);
    const AudioCaptureEvidence evidence = QAAutomationAudioFixturePolicy::captureEvidence(1.0);
    EXPECT_EQ(evidence.voicedBufferCount, 50);
    EXPECT_EQ(evidence.inputDeviceName, QStringLiteral("QA Audio Fixture"));
    EXPECT_EQ(evidence.inputDeviceUniqueID, QStringLiteral("tuskel.qa.audio.fixture"));
    EXPECT_FLOAT_EQ(evidence.averageRMS, 0.1f);
    EXPECT_FLOAT_EQ(evidence.peakRMS, 0.25f);
}

// Builds the root and the folder beside it anew for each test, so files and links from one test
// cannot affect the next.
class QAAutomationFixtureFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("fixtures")));
        ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("elsewhere")));
        root = base.filePath(QStringLiteral("fixtures"));
        environment.insert(QAAutomationAutorunPolicy::kMasterSwitch, QStringLiteral("1"));
        // The spaces around the path make each successful lookup also prove that the root value is
        // trimmed.
        environment.insert(QAAutomationAutorunPolicy::kAudioFixtureRoot, QStringLiteral(" ") + root + QStringLiteral(" "));
    }

    // An ASSERT leaves only the function it stands in, so a failure here marks the test as failed
    // but does not stop the caller. The file is closed, and its bytes written out, when the QFile
    // goes out of scope.
    void write(const QString& path, const QByteArray& data)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(data), data.size());
    }

    // The second field of the request stays the same in all lookups, so the outcome depends on the
    // name and the folder's contents.
    std::optional<QString> find(const QString& name) const
    {
        return QAAutomationAudioFixturePolicy::fixturePath({name, QStringLiteral("app")}, environment);
    }

    QTemporaryDir base;
    QString root;
    // Starts empty rather than as a copy of the real process environment, so variables set on the
    // machine do not reach the tests.
    QProcessEnvironment environment;
};

TEST_F(QAAutomationFixtureFolder, OnlyRegularFilesInsideTheRootWithinTheSizeLimit)
{
    write(root + QStringLiteral("/ok.wav"), monoPcm(32000));
    write(root + QStringLiteral("/empty.wav"), {});
    // Filled with letters instead of audio: the lookup accepts it by size and place and leaves the
    // format to the loader.
    write(root + QStringLiteral("/limit.wav"), QByteArray(QAAutomationAudioFixturePolicy::maximumFileSizeBytes, 'x'));
    write(root + QStringLiteral("/over.wav"), QByteArray(QAAutomationAudioFixturePolicy::maximumFileSizeBytes + 1, 'x'));
    write(base.filePath(QStringLiteral("elsewhere/secret.wav")), monoPcm(32000));
    // The link itself lies in the root, but its target does not. The target is a valid WAV of a
    // permitted size, so its place is the only reason to refuse it.
    ASSERT_TRUE(QFile::link(base.filePath(QStringLiteral("elsewhere/secret.wav")), root + QStringLiteral("/escape.wav")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/ok.wav"), root + QStringLiteral("/alias.wav")));
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("folder.wav")));

    // The expected path is built from the canonical root, because the temporary folder may itself
    // be reached through a link.
    EXPECT_EQ(find(QStringLiteral("ok.wav")), QDir(root).canonicalPath() + QStringLiteral("/ok.wav"));
    EXPECT_TRUE(find(QStringLiteral("limit.wav")));
    // A link that stays inside the root resolves to its target there.
    EXPECT_EQ(find(QStringLiteral("alias.wav")), find(QStringLiteral("ok.wav")));
    // The last name climbs out of the root without any link and has to fail just like the link
    // that does.
    for (const char* refused : {"empty.wav", "over.wav", "escape.wav", "missing.wav", "folder.wav", "../elsewhere/secret.wav"})
        EXPECT_FALSE(find(QString::fromUtf8(refused))) << refused;
}

TEST_F(QAAutomationFixtureFolder, RootMustBeAnAbsoluteFolderAndTheSwitchOn)
{
    write(root + QStringLiteral("/ok.wav"), monoPcm(32000));
    ASSERT_TRUE(find(QStringLiteral("ok.wav")));

    QProcessEnvironment relative = environment;
    // This still leads to the same existing folder, so the refusal comes from the path being
    // relative and not from a missing file.
    relative.insert(QAAutomationAutorunPolicy::kAudioFixtureRoot, QDir(QDir::currentPath()).relativeFilePath(root));
    EXPECT_FALSE(QAAutomationAudioFixturePolicy::fixturePath({QStringLiteral("ok.wav"), QStringLiteral("app")}, relative));

    QProcessEnvironment fileRoot = environment;
    fileRoot.insert(QAAutomationAutorunPolicy::kAudioFixtureRoot, root + QStringLiteral("/ok.wav"));
    EXPECT_FALSE(QAAutomationAudioFixturePolicy::fixturePath({QStringLiteral("ok.wav"), QStringLiteral("app")}, fileRoot));

    QProcessEnvironment switchedOff = environment;
    switchedOff.insert(QAAutomationAutorunPolicy::kMasterSwitch, QStringLiteral("true"));
    EXPECT_FALSE(QAAutomationAudioFixturePolicy::fixturePath({QStringLiteral("ok.wav"), QStringLiteral("app")}, switchedOff));
}

TEST_F(QAAutomationFixtureFolder, LoaderAcceptsPcmWavUpToTheLimit)
{
    WavAudio audio;
    audio.sampleRate = 16000;
    // 8,000 samples at 16 kHz are half a second, and at 16 bits they take 16,000 bytes after the
    // 44-byte header.
    audio.channels = {std::vector<float>(8000, 0.25f)};
    write(root + QStringLiteral("/half.wav"), WavFile::encodePcm16(audio));
    write(root + QStringLiteral("/float.wav"), WavFile::encodeFloat32(audio));
    write(root + QStringLiteral("/text.wav"), "not audio");
    // Exactly at the limit: a header plus data filling the rest.
    const qint64 limit = QAAutomationAudioFixturePolicy::maximumFileSizeBytes;
    write(root + QStringLiteral("/limit.wav"), monoPcm(limit - 44));
    // Two more bytes are one whole mono frame, so the file stays well formed and only its size can
    // be at fault.
    write(root + QStringLiteral("/over.wav"), monoPcm(limit - 44 + 2));

    const auto half = loadQAAutomationAudioFixture(root + QStringLiteral("/half.wav"));
    ASSERT_TRUE(half.ok()) << qPrintable(half.error());
    EXPECT_DOUBLE_EQ(half.value().durationSeconds, 0.5);
    EXPECT_EQ(half.value().data.size(), 44 + 16000);
    EXPECT_TRUE(loadQAAutomationAudioFixture(root + QStringLiteral("/limit.wav")).ok());
    for (const char* refused : {"float.wav", "text.wav", "over.wav", "missing.wav"})
        EXPECT_FALSE(loadQAAutomationAudioFixture(root + QLatin1Char('/') + QString::fromUtf8(refused)).ok()) << refused;

    // Swapped after the check: a link or a pipe where the fixture was is not read (and the pipe
    // does not block the reader).
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/half.wav"), root + QStringLiteral("/swapped.wav")));
    EXPECT_FALSE(loadQAAutomationAudioFixture(root + QStringLiteral("/swapped.wav")).ok());
    // Nothing opens the other end of the pipe, so a reader that waited for a writer would hang the
    // test here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe.wav")).constData(), 0600), 0);
    EXPECT_FALSE(loadQAAutomationAudioFixture(root + QStringLiteral("/pipe.wav")).ok());
}

}  // namespace
