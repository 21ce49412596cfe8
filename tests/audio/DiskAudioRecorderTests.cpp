#include "audio/DiskAudioRecorder.h"

#include "AudioTestSignals.h"
#include "platform/InMemoryAudioInput.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/WavFile.h"
#include "support/EventLoop.h"
#include "support/FileHelpers.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

using namespace ploxen;
using namespace std::chrono_literals;
using DiskAudioRecorderStatus = DiskAudioRecorder::StartResult::Status;

namespace {

const QUuid kDiskAudioRecorderAccount = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
const QUuid kSession = QUuid::fromString(QStringLiteral("a1b2c3d4-0000-4000-8000-00000000abcd"));

class RecorderDelegate final : public DiskAudioRecorderDelegate {
public:
    void recorderDidCompleteChunk(const AudioChunk& chunk) override { chunks.push_back(chunk); }
    void recorderDidFail(const DiskAudioRecorderFailure& error) override { failures.push_back(error); }
    std::vector<AudioChunk> chunks;
    std::vector<DiskAudioRecorderFailure> failures;
};

double rms(const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * double(samples[i]);
    return std::sqrt(sum / double(to - from));
}

// Checks a closed chunk file: a 16 kHz mono 16-bit WAV whose sizes describe exactly what it holds.
void expectValidChunk(const QString& path)
{
    const QByteArray image = test::readAll(path);
    ASSERT_GE(image.size(), 44) << qPrintable(path);
    const test::WavHeaderFields h = test::readWavHeader(image);
    EXPECT_EQ(h.riff, "RIFF");
    EXPECT_EQ(h.wave, "WAVE");
    EXPECT_EQ(h.audioFormat, 1);
    EXPECT_EQ(h.channels, 1);
    EXPECT_EQ(h.sampleRate, 16000u);
    EXPECT_EQ(h.byteRate, 32000u);
    EXPECT_EQ(h.blockAlign, 2);
    EXPECT_EQ(h.bitsPerSample, 16);
    EXPECT_EQ(qsizetype(h.dataSize), image.size() - 44);
    EXPECT_EQ(h.chunkSize, h.dataSize + 36);
    EXPECT_EQ(test::modeOf(path), 0600);
}

class DiskAudioRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        scope.transition(kDiskAudioRecorderAccount);
        useDevice(48000, 2);
        recorder = makeRecorder();
    }

    void useDevice(double rate, int channels)
    {
        input.setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("mic"), QStringLiteral("Meeting Mic"), rate, channels)});
    }

    std::unique_ptr<DiskAudioRecorder> makeRecorder(std::function<QString()> documentsFolder = {})
    {
        if (!documentsFolder)
            documentsFolder = [this] { return documents.path(); };
        auto made = std::make_unique<DiskAudioRecorder>(30.0, input, scope, time.scheduler(), documentsFolder);
        made->setDelegate(&delegate);
        return made;
    }

    // Replays `audio` in tap-sized blocks while virtual time passes with each block.
    void feed(const WavAudio& audio)
    {
        const auto replayed = input.replay(audio, [this](Duration d) { time.advance(d); });
        ASSERT_TRUE(replayed.ok()) << replayed.error().toStdString();
    }

    QString sessionFolder() const
    {
        return documents.path() + QStringLiteral("/Ploxen/Meetings/Accounts/6f9619ff-8b86-d011-b42d-00c04fc964ff/")
            + QStringLiteral("A1B2C3D4-0000-4000-8000-00000000ABCD");
    }

    test::LogCapture logs;
    QTemporaryDir documents;
    test::VirtualTime time;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    InMemoryAudioInput input{time.clock()};
    RecorderDelegate delegate;
    std::unique_ptr<DiskAudioRecorder> recorder;
};

TEST_F(DiskAudioRecorderTest, ASeventySecondMeetingMakesTwoTimedChunksAndAReturnedLastOne)
{
    EXPECT_EQ(logs.count({QStringLiteral("[DiskAudioRecorder] Initialized with chunk duration: 30.0s")}), 1);
    ASSERT_EQ(recorder->startRecording(kSession).status, DiskAudioRecorderStatus::started);
    feed(test::tone(48000, 2, 70.0, 440.0, 0.1f));
    const std::optional<AudioChunk> last = recorder->stopRecording();
    time.settle();

    ASSERT_EQ(delegate.chunks.size(), 2u);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->index, 2);
    EXPECT_NEAR(last->duration, 10.0, 0.05);
    const QList<AudioChunk> all = recorder->takeFinalizedChunks();
    ASSERT_EQ(all.size(), 3);
    EXPECT_TRUE(recorder->takeFinalizedChunks().isEmpty());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].index, i);
        EXPECT_EQ(all[i].fileURL, sessionFolder() + QString::asprintf("/chunk_%03d.wav", i));
        if (i < 2) {
            EXPECT_EQ(delegate.chunks[size_t(i)], all[i]);
            EXPECT_NEAR(all[i].duration, 30.0, 0.05);
        }
        expectValidChunk(all[i].fileURL);
        // As many samples as the header's rate says for the time the chunk covered (give or take
        // one tap buffer at each boundary).
        const auto audio = WavFile::read(all[i].fileURL);
        ASSERT_TRUE(audio.ok());
        EXPECT_NEAR(double(audio.value().frameCount()), all[i].duration * 16000.0, 1400.0);
        // Both channels mixed, times the gain of 3, at the pitch that went in.
        const std::vector<float>& samples = audio.value().channels[0];
        const size_t n = samples.size();
        EXPECT_NEAR(test::zeroCrossingFrequency(samples, 16000, n / 4, 3 * n / 4), 440.0, 1.0);
        EXPECT_NEAR(rms(samples, n / 4, 3 * n / 4), 0.3 / std::sqrt(2.0), 0.01);
    }
    // The virtual wall clock moves in whole milliseconds per tap buffer, so it lags a little.
    EXPECT_NEAR(double(all[0].startTime.msecsTo(all[1].startTime)), 30000.0, 1000.0);
    EXPECT_EQ(recorder->getAllChunkURLs(), (QStringList{all[0].fileURL, all[1].fileURL, all[2].fileURL}));
    EXPECT_NEAR(recorder->getTotalRecordedDuration(), 70.0, 0.1);
    EXPECT_EQ(test::modeOf(sessionFolder()), 0700);
    EXPECT_EQ(test::modeOf(QFileInfo(sessionFolder()).path()), 0700);
}

struct DiskAudioRecorderRateCase {
    double rate;
    int channels;
    double aliasHz;  // a tone above 8 kHz the chunk must not carry; 0 when the rate cannot hold one
};

class DiskAudioRecorderRates : public DiskAudioRecorderTest, public ::testing::WithParamInterface<DiskAudioRecorderRateCase> {};

// Every device rate becomes 16 kHz through an anti-alias filter: the pitch and the length survive,
// and content above 8 kHz is removed instead of folding back into the speech band.
TEST_P(DiskAudioRecorderRates, ChunksHoldSixteenKilohertzAudioWhateverTheDeviceRate)
{
    const DiskAudioRecorderRateCase c = GetParam();
    useDevice(c.rate, c.channels);
    ASSERT_EQ(recorder->startRecording(kSession).status, DiskAudioRecorderStatus::started);
    feed(test::tone(c.rate, c.channels, 3.0, 1000.0, 0.1f));
    const std::optional<AudioChunk> chunk = recorder->stopRecording();
    ASSERT_TRUE(chunk);
    expectValidChunk(chunk->fileURL);
    const auto audio = WavFile::read(chunk->fileURL);
    ASSERT_TRUE(audio.ok());
    const std::vector<float>& samples = audio.value().channels[0];
    EXPECT_NEAR(double(samples.size()), 48000.0, 48000.0 * 0.01);
    EXPECT_NEAR(test::zeroCrossingFrequency(samples, 16000, samples.size() / 4, 3 * samples.size() / 4), 1000.0, 2.0);

    if (c.aliasHz > 0) {
        const QUuid second = QUuid::createUuid();
        ASSERT_EQ(recorder->startRecording(second).status, DiskAudioRecorderStatus::started);
        feed(test::tone(c.rate, c.channels, 3.0, c.aliasHz, 0.1f));
        const std::optional<AudioChunk> high = recorder->stopRecording();
        ASSERT_TRUE(high);
        const auto filtered = WavFile::read(high->fileURL);
        ASSERT_TRUE(filtered.ok());
        const std::vector<float>& out = filtered.value().channels[0];
        // The tone would read 0.21 (0.3 / √2) if it folded back.
        EXPECT_LT(rms(out, out.size() / 4, 3 * out.size() / 4), 0.003);
    }
}

INSTANTIATE_TEST_SUITE_P(DeviceRates, DiskAudioRecorderRates,
                         ::testing::Values(DiskAudioRecorderRateCase{44100, 1, 12000}, DiskAudioRecorderRateCase{48000, 2, 12000}, DiskAudioRecorderRateCase{32000, 1, 10000},
                                           DiskAudioRecorderRateCase{22050, 1, 9500}, DiskAudioRecorderRateCase{16000, 1, 0}));

TEST_F(DiskAudioRecorderTest, AppliesTheGainOfThreeAndClampsWhileTheLevelIsTakenBefore)
{
    struct Case {
        float input;
        int expected;
    };
    const Case cases[] = {{0.1f, 9830}, {0.4f, 32767}, {-0.5f, -32767}, {-0.1f, -9830}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        ASSERT_EQ(recorder->startRecording(QUuid::createUuid()).status, DiskAudioRecorderStatus::started);
        feed(test::constant(48000, {c.input, c.input}, 1.0));
        EXPECT_FLOAT_EQ(recorder->getCurrentAudioLevel(), std::abs(c.input));
        const std::optional<AudioChunk> chunk = recorder->stopRecording();
        ASSERT_TRUE(chunk);
        const std::vector<qint16> samples = test::pcm16Samples(test::readAll(chunk->fileURL));
        ASSERT_GT(samples.size(), 8000u);
        // Once the filter has settled, a constant stays that constant.
        EXPECT_NEAR(samples[samples.size() / 2], c.expected, 3);
    }
}

TEST_F(DiskAudioRecorderTest, PauseClosesTheChunkAndResumeOpensTheNextWithAFullDuration)
{
    ASSERT_EQ(recorder->startRecording(kSession).status, DiskAudioRecorderStatus::started);
    feed(test::tone(48000, 2, 12.0, 440.0, 0.1f));
    recorder->pauseRecording();
    time.settle();
    ASSERT_EQ(delegate.chunks.size(), 1u);
    EXPECT_EQ(delegate.chunks[0].index, 0);
    EXPECT_NEAR(delegate.chunks[0].duration, 12.0, 0.05);
    EXPECT_TRUE(recorder->isPaused());
    EXPECT_FALSE(input.isRunning());
    // Paused time makes no chunks, and the level keeps its last value.
    const float level = recorder->getCurrentAudioLevel();
    time.advance(60s);
    EXPECT_EQ(delegate.chunks.size(), 1u);
    EXPECT_FLOAT_EQ(recorder->getCurrentAudioLevel(), level);
    EXPECT_NEAR(recorder->getTotalRecordedDuration(), 12.0, 0.05);

    recorder->resumeRecording();
    EXPECT_TRUE(input.isRunning());
    feed(test::tone(48000, 2, 29.0, 440.0, 0.1f));
    EXPECT_EQ(delegate.chunks.size(), 1u) << "the resumed chunk has a full 30 seconds";
    feed(test::tone(48000, 2, 1.5, 440.0, 0.1f));
    time.settle();
    ASSERT_EQ(delegate.chunks.size(), 2u);
    EXPECT_EQ(delegate.chunks[1].index, 1);

    recorder->pauseRecording();
    EXPECT_FALSE(recorder->stopRecording()) << "stopping while paused returns nothing";
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(recorder->stopRecording());
    EXPECT_EQ(logs.count({QStringLiteral("[DiskAudioRecorder] Cannot stop - not recording")}), 1);
    EXPECT_EQ(recorder->takeFinalizedChunks().size(), 3);
}

TEST_F(DiskAudioRecorderTest, EveryStartReportsItsOutcome)
{
    // Nobody signed in: no folder, and the caller is told.
    scope.transition(std::nullopt);
    DiskAudioRecorder::StartResult result = recorder->startRecording(kSession);
    EXPECT_EQ(result.status, DiskAudioRecorderStatus::notSignedIn);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(describe(*result.error), QStringLiteral("Not signed in"));
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(QFile::exists(documents.path() + QStringLiteral("/Ploxen")));
    scope.transition(kDiskAudioRecorderAccount);

    // The microphone does not open: told to the caller and to the delegate; chunk 0 stays on disk.
    input.failNextStart({AudioInputError::Kind::openFailed, QStringLiteral("busy")});
    result = recorder->startRecording(kSession);
    EXPECT_EQ(result.status, DiskAudioRecorderStatus::failed);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(describe(*result.error), QStringLiteral("busy"));
    time.settle();
    ASSERT_EQ(delegate.failures.size(), 1u);
    EXPECT_EQ(delegate.failures[0], *result.error);
    EXPECT_TRUE(QFile::exists(sessionFolder() + QStringLiteral("/chunk_000.wav")));
    EXPECT_EQ(recorder->startRecording(kSession).status, DiskAudioRecorderStatus::alreadyRecording);
    EXPECT_EQ(logs.count({QStringLiteral("[DiskAudioRecorder] Cannot start - already recording")}), 1);
    recorder->stopRecording();

    // The session folder cannot be made: Documents is a file.
    QFile blocker(documents.path() + QStringLiteral("/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto blocked = makeRecorder([&] { return blocker.fileName(); });
    delegate.failures.clear();
    result = blocked->startRecording(kSession);
    EXPECT_EQ(result.status, DiskAudioRecorderStatus::failed);
    EXPECT_EQ(result.error, DiskAudioRecorderFailure(DiskAudioRecorderError::directoryCreationFailed));
    time.settle();
    ASSERT_EQ(delegate.failures.size(), 1u);
    EXPECT_EQ(describe(delegate.failures[0]), QStringLiteral("Failed to create session directory"));

    // A delegate cleared before the delivery hears nothing.
    blocked->stopRecording();
    blocked->startRecording(kSession);
    blocked->setDelegate(nullptr);
    time.settle();
    EXPECT_EQ(delegate.failures.size(), 1u);
}

// Where a kill of the recording process can leave the chunk being recorded, and how much of it.
struct DiskAudioRecorderKillCase {
    const char* name;
    double killAt;  // seconds into the meeting
    // The open chunk's file cut to this many bytes after the kill (as a disk that filled up or a
    // write torn mid-sample leaves it); none: as the kill left it.
    std::optional<qint64> cutTo;
    // The audio each chunk holds once recovered, by index; the open one at most a second short.
    std::vector<double> seconds;
};

void PrintTo(const DiskAudioRecorderKillCase& c, std::ostream* out)
{
    *out << c.name;
}

class DiskAudioRecorderKills : public DiskAudioRecorderTest, public ::testing::WithParamInterface<DiskAudioRecorderKillCase> {};

// Killed mid-chunk, the recorder leaves the chunk it was recording on disk up to the last second,
// never under the name of a finished chunk; the recovery makes it a whole chunk that every reader
// reads with the length of the audio that reached the disk.
TEST_P(DiskAudioRecorderKills, TheChunkBeingRecordedIsOnDiskUpToTheLastSecondAndIsRecoveredWhole)
{
    const DiskAudioRecorderKillCase c = GetParam();
    ASSERT_EQ(recorder->startRecording(kSession).status, DiskAudioRecorderStatus::started);
    feed(test::tone(48000, 2, c.killAt, 440.0, 0.1f));
    // The disk as the kill leaves it: nothing of the recorder's own ending runs on it.
    const QString image = documents.filePath(QStringLiteral("at-the-kill"));
    ASSERT_TRUE(test::copyFiles(sessionFolder(), image));
    const qint64 open = qint64(c.killAt / 30.0);
    const QString openName = QString::asprintf("chunk_%03lld.wav", static_cast<long long>(open));
    EXPECT_EQ(test::modeOf(sessionFolder() + QLatin1Char('/') + openName + QStringLiteral(".part")), 0600);
    recorder->stopRecording();

    const QDir disk(image);
    EXPECT_FALSE(disk.exists(openName)) << "a chunk still being recorded carries the name of a finished one";
    if (c.cutTo) {
        QFile cut(disk.filePath(openName + QStringLiteral(".part")));
        ASSERT_TRUE(cut.resize(*c.cutTo));
    }

    const QList<AudioChunk> chunks = DiskAudioRecorder::recoverChunks(image);
    ASSERT_EQ(size_t(chunks.size()), c.seconds.size()) << disk.entryList().join(QLatin1Char(' ')).toStdString();
    for (size_t i = 0; i < c.seconds.size(); ++i) {
        SCOPED_TRACE(i);
        const AudioChunk& chunk = chunks[qsizetype(i)];
        EXPECT_EQ(chunk.index, qint64(i));
        EXPECT_EQ(chunk.fileURL, disk.filePath(QString::asprintf("chunk_%03zu.wav", i)));
        const bool isOpen = qint64(i) == open && !c.cutTo;
        EXPECT_LE(chunk.duration, c.seconds[i] + 0.05);
        EXPECT_GE(chunk.duration, c.seconds[i] - (isOpen ? 1.05 : 0.05));
        // Read by any reader, it holds that much of what was recorded.
        const QByteArray bytes = test::readAll(chunk.fileURL);
        const test::WavHeaderFields h = test::readWavHeader(bytes);
        EXPECT_EQ(h.sampleRate, 16000u);
        EXPECT_EQ(qsizetype(h.dataSize), bytes.size() - 44);
        EXPECT_EQ(h.chunkSize, h.dataSize + 36);
        const auto audio = WavFile::read(chunk.fileURL);
        ASSERT_TRUE(audio.ok());
        EXPECT_NEAR(double(audio.value().frameCount()) / 16000.0, chunk.duration, 1e-6);
        const std::vector<float>& samples = audio.value().channels[0];
        if (samples.size() > 16000)
            EXPECT_NEAR(test::zeroCrossingFrequency(samples, 16000, samples.size() / 4, 3 * samples.size() / 4), 440.0, 1.0);
    }
    EXPECT_TRUE(disk.entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Kills, DiskAudioRecorderKills,
    ::testing::Values(DiskAudioRecorderKillCase{"in the first chunk", 12.4, std::nullopt, {12.4}},
                      DiskAudioRecorderKillCase{"in the second chunk", 41.7, std::nullopt, {30.0, 11.7}},
                      // 100,000 samples and half of the next one.
                      DiskAudioRecorderKillCase{"with its last sample torn", 12.4, 44 + 200001, {6.25}},
                      DiskAudioRecorderKillCase{"before its header was whole", 0.5, 30, {}}),
    [](const ::testing::TestParamInfo<DiskAudioRecorderKillCase>& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

TEST_F(DiskAudioRecorderTest, ListsChunksByNameAndSumsTheirDurations)
{
    ASSERT_EQ(recorder->startRecording(kSession).status, DiskAudioRecorderStatus::started);
    const QDir folder(sessionFolder());
    const auto plant = [&](const QString& name, double seconds) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WavFile::encodePcm16(test::silence(16000, 1, seconds)));
    };
    plant(QStringLiteral("chunk_101.wav"), 2.0);
    plant(QStringLiteral("chunk_1000.wav"), 1.5);
    plant(QStringLiteral("chunk_999.wav"), 0.5);
    plant(QStringLiteral("other.WAV"), 4.0);
    time.advance(3s);

    EXPECT_EQ(recorder->getAllChunkURLs(),
              (QStringList{folder.filePath(QStringLiteral("chunk_1000.wav")), folder.filePath(QStringLiteral("chunk_101.wav")),
                           folder.filePath(QStringLiteral("chunk_999.wav"))}));
    // The three files, plus the running chunk's three seconds (it is not on disk until it closes).
    EXPECT_NEAR(recorder->getTotalRecordedDuration(), 7.0, 1e-6);

    recorder->stopRecording();
    recorder->deleteCurrentSessionChunks();
    EXPECT_FALSE(QFile::exists(sessionFolder()));
    EXPECT_EQ(logs.count({QStringLiteral("[DiskAudioRecorder] Deleted session directory: ") + sessionFolder()}), 1);
}

}  // namespace
