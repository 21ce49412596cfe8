// The dictation microphone over the real capture stack: Qt Multimedia's PulseAudio backend
// recording from the monitor of a null sink of a private sound server (through a remapped source,
// as Qt does not list monitors), while `paplay` plays a WAV fixture into that sink.
//
// Starts are checked cold (the device opened at the press) and on an input held open after a
// dictation, as the engine holds it for a while.
//
// Qt Multimedia connects to the sound server once per process, when it first looks for devices,
// and reads PULSE_SERVER then. Each test therefore starts the server and goes on in a child process
// of this same binary with PULSE_SERVER set from the start.
#include "audio/AudioEngine.h"

#include "AudioEngineDelegateFake.h"
#include "AudioTestSignals.h"
#include "platform/NotificationCenter.h"
#include "platform/QtAudioInput.h"
#include "platform/UserDefaults.h"
#include "platform/WavFile.h"
#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const char* const kChildMarker = "PLOXEN_REAL_AUDIO_CHILD";
const char* const kFixtureVariable = "PLOXEN_REAL_AUDIO_FIXTURE";
const QUuid kRealAudioPathAccount = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));

// The fixture: two seconds of a 440 Hz tone at a quarter of full scale, 48 kHz stereo.
constexpr double kToneSeconds = 2.0;
constexpr double kToneHz = 440.0;
constexpr float kToneAmplitude = 0.25f;

bool isChild()
{
    return qEnvironmentVariableIsSet(kChildMarker);
}

// The recording streams this process has open on the sound server.
int ourRecordingStreams()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("source-outputs")});
    if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0)
        return -1;
    return int(QString::fromUtf8(pactl.readAllStandardOutput())
                   .count(QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid())));
}

// The current test again, in a child of this binary that has a private sound server (a null sink
// whose monitor is the microphone) and the fixture from its start.
void runWithSoundServer()
{
    test::PulseAudioServer server;
    if (!server.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(server.whyUnavailable());
    if (!server.addMicrophone())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(server.whyUnavailable());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fixture = folder.filePath(QStringLiteral("tone-440hz-48k-stereo.wav"));
    {
        QFile file(fixture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WavFile::encodePcm16(test::tone(48000, 2, kToneSeconds, kToneHz, kToneAmplitude)));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), server.serverAddress());
    environment.insert(QString::fromLatin1(kChildMarker), QStringLiteral("1"));
    environment.insert(QString::fromLatin1(kFixtureVariable), fixture);
    test::runCurrentTestInChild(environment, 90s);
}

class RealAudioPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test itself goes on in a child that has the sound server (runWithSoundServer).
        if (!isChild())
            return;
        realInput = std::make_unique<QtAudioInput>();
        // The backend fills its device list from the server's replies, shortly after connecting.
        test::waitUntil([&] { return (device = realInput->defaultDevice()).has_value(); }, 5s);
        ASSERT_TRUE(device) << "Qt Multimedia sees no input on the test sound server";
    }

    // Made only in the child, so that the test run's Qt Multimedia never looks for devices here.
    std::unique_ptr<QtAudioInput> realInput;
    std::optional<AudioInputDevice> device;
};

TEST_F(RealAudioPath, DictationOfThePlayedToneStopsAfterTheSilenceThatFollows)
{
    if (!isChild())
        return runWithSoundServer();
    test::LogCapture logs;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope(domain, notifications);
    scope.transition(kRealAudioPathAccount);
    AudioEngine engine(*realInput, scope, Scheduler::main());
    test::AudioEngineDelegateFake delegate;
    engine.setDelegate(&delegate);

    // Held until the tone arrives, so that the silence before it cannot stop the recording.
    engine.setHotkeyHeld(true);
    ASSERT_EQ(engine.startRecording().status, AudioEngine::StartResult::Status::started);
    QProcess player;
    player.start(QStringLiteral("paplay"), {QStringLiteral("--device=ploxen_test_sink"), qEnvironmentVariable(kFixtureVariable)});
    ASSERT_TRUE(player.waitForStarted(5000));
    const float voiced = kToneAmplitude / std::sqrt(2.0f) * AudioEngine::meterScale * 0.5f;
    ASSERT_TRUE(test::waitUntil([&] { return std::any_of(delegate.levels.begin(), delegate.levels.end(), [&](float l) { return l > voiced; }); },
                                10s))
        << "the tone never reached the monitor";
    engine.setHotkeyHeld(false);

    ASSERT_TRUE(test::waitUntil([&] { return !delegate.completed.empty() || !delegate.failures.empty(); }, 20s))
        << "the silence after the tone did not stop the recording";
    player.waitForFinished(5000);
    ASSERT_TRUE(delegate.failures.empty()) << qPrintable(describe(delegate.failures.front()));
    EXPECT_FALSE(engine.isCapturing());
    // Buffers that arrive before the posted stop runs may log the same decision again.
    EXPECT_GE(logs.count({QStringLiteral("Silence duration exceeded (1.2s), auto-stopping...")}), 1);

    const QByteArray& wav = delegate.completed[0].wav;
    const test::WavHeaderFields h = test::readWavHeader(wav);
    EXPECT_EQ(h.sampleRate, 16000u);
    EXPECT_EQ(h.channels, 1);
    EXPECT_EQ(h.bitsPerSample, 16);
    EXPECT_EQ(qsizetype(h.dataSize), wav.size() - 44);
    const double seconds = double(h.dataSize) / 32000.0;
    // The tone, the silence run that stopped it (1.2 s) and whatever came before the tone.
    EXPECT_GT(seconds, kToneSeconds + 1.0);
    EXPECT_LT(seconds, kToneSeconds + 6.0);

    const auto decoded = WavFile::decode(wav);
    ASSERT_TRUE(decoded.ok());
    const std::vector<float>& samples = decoded.value().channels[0];
    // Where the tone is: the samples louder than a tenth of its recorded amplitude.
    const auto loud = [](float s) { return std::abs(s) > 0.05f; };
    const size_t first = size_t(std::find_if(samples.begin(), samples.end(), loud) - samples.begin());
    const size_t last = samples.size() - size_t(std::find_if(samples.rbegin(), samples.rend(), loud) - samples.rbegin());
    ASSERT_LT(first, last);
    EXPECT_NEAR(double(last - first) / 16000.0, kToneSeconds, 0.1);
    EXPECT_NEAR(test::zeroCrossingFrequency(samples, 16000, first + 1600, last - 1600), kToneHz, 2.0);
    // After the tone, at least the silence run that stopped the recording.
    EXPECT_GT(double(samples.size() - last) / 16000.0, 1.0);

    const AudioCaptureEvidence& evidence = delegate.completed[0].evidence;
    EXPECT_EQ(evidence.inputDeviceName, device->name);
    EXPECT_EQ(evidence.inputDeviceUniqueID, device->id);
    EXPECT_TRUE(evidence.isVirtualInputDevice) << "a monitor source records what plays, not a microphone";
    EXPECT_GT(evidence.bufferCount, qint64(seconds * 48000 / AudioInput::kMaxBlockFrames) / 2);
    EXPECT_GT(evidence.voicedBufferCount, 0);
    EXPECT_LT(evidence.voicedBufferCount, evidence.bufferCount);
    EXPECT_NEAR(evidence.peakRMS, kToneAmplitude / std::sqrt(2.0f), 0.02);
    std::printf("[measure] real path: %.2f s recorded, %lld buffers, %lld voiced, peak RMS %.4f, device \"%s\"\n", seconds,
                static_cast<long long>(evidence.bufferCount), static_cast<long long>(evidence.voicedBufferCount),
                double(evidence.peakRMS), qPrintable(device->name));
}

// After a dictation the engine holds the microphone open for a while: a dictation then begins with
// what was playing at the press (its first buffer is there when the start returns, and it holds
// the tone). When the hold passes without a start, the sound server has no stream of ours left.
TEST_F(RealAudioPath, ADictationSoonAfterAnotherBeginsWithTheSoundAtThePressThenTheMicrophoneCloses)
{
    if (!isChild())
        return runWithSoundServer();
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope(domain, notifications);
    scope.transition(kRealAudioPathAccount);
    test::VirtualTime time;
    AudioEngine engine(*realInput, scope, time.scheduler());
    test::AudioEngineDelegateFake delegate;
    engine.setDelegate(&delegate);
    engine.prewarm();
    EXPECT_EQ(ourRecordingStreams(), 0) << "nothing records before the first dictation";
    engine.setHotkeyHeld(true);

    QProcess player;
    player.start(QStringLiteral("paplay"), {QStringLiteral("--device=ploxen_test_sink"), qEnvironmentVariable(kFixtureVariable)});
    ASSERT_TRUE(player.waitForStarted(5000));
    const float voiced = kToneAmplitude / std::sqrt(2.0f) * AudioEngine::meterScale * 0.5f;
    // A first dictation waits until the tone plays (the server starts the player when it likes).
    ASSERT_EQ(engine.startRecording().status, AudioEngine::StartResult::Status::started);
    ASSERT_TRUE(test::waitUntil([&] { return std::any_of(delegate.levels.begin(), delegate.levels.end(), [&](float l) { return l > voiced; }); },
                                10s))
        << "the tone never reached the monitor";
    engine.cancelRecording();

    // Dictations one after another while the tone goes on.
    for (int dictation = 0; dictation < 5; ++dictation) {
        // The open input hears the tone between two dictations.
        ASSERT_TRUE(test::waitUntil([&] { return realInput->hasPreRoll(); }, 5s));
        const size_t levelsBefore = delegate.levels.size();
        ASSERT_EQ(engine.startRecording().status, AudioEngine::StartResult::Status::started);
        EXPECT_TRUE(engine.hasReceivedFirstBuffer()) << "dictation " << dictation << ": no audio when the start returned";
        // The first buffer's level reaches the delegate as a posted call.
        ASSERT_TRUE(test::waitUntil([&] { return delegate.levels.size() > levelsBefore; }, 5s));
        EXPECT_GT(delegate.levels[levelsBefore], voiced) << "dictation " << dictation << ": the first buffer missed the tone";
        engine.cancelRecording();
        EXPECT_TRUE(realInput->isWarm());
    }
    player.kill();
    player.waitForFinished(5000);
    EXPECT_EQ(ourRecordingStreams(), 1);

    time.advance(AudioEngine::inputWarmHold);
    EXPECT_FALSE(realInput->isWarm());
    EXPECT_TRUE(test::waitUntil([&] { return ourRecordingStreams() == 0; }, 5s)) << "the microphone stayed open";
}

// A warm input hands each capture its first buffer before the start returns, start after start,
// and live audio follows. Prints how long the first buffer and the first live one took.
TEST_F(RealAudioPath, AWarmInputHandsOverTheFirstBufferBeforeTheStartReturns)
{
    if (!isChild())
        return runWithSoundServer();
    ASSERT_TRUE(realInput->prewarm(*device).ok());
    ASSERT_TRUE(realInput->isWarm());
    // A freshly opened stream gets its first audio when the server next renders, up to 2 s later
    // on an idle null sink: wait for it once.
    {
        std::atomic<bool> received{false};
        ASSERT_TRUE(realInput->start(*device, [&](const AudioInputBlock&) { received = true; }).ok());
        ASSERT_TRUE(test::waitUntil([&] { return received.load(); }, 10s));
        realInput->stop();
    }

    constexpr int kRuns = 15;
    using Clock = std::chrono::steady_clock;
    std::vector<double> firstMillis;
    std::vector<double> liveMillis;
    for (int run = 0; run < kRuns; ++run) {
        // Audio reaches the open input between two starts.
        ASSERT_TRUE(test::waitUntil([&] { return realInput->hasPreRoll(); }, 5s));
        std::atomic<int> blocks{0};
        std::atomic<Clock::rep> firstAt{0};
        std::atomic<Clock::rep> liveAt{0};
        std::atomic<Clock::rep> returnedAt{0};
        const auto start = Clock::now();
        const auto started = realInput->start(*device, [&](const AudioInputBlock&) {
            const Clock::rep now = Clock::now().time_since_epoch().count();
            if (blocks++ == 0)
                firstAt = now;
            if (returnedAt.load() != 0 && liveAt.load() == 0)
                liveAt = now;
        });
        returnedAt = Clock::now().time_since_epoch().count();
        ASSERT_TRUE(started.ok()) << qPrintable(started.error().description);
        EXPECT_GT(blocks.load(), 0) << "run " << run << ": the start returned before any audio";
        ASSERT_TRUE(test::waitUntil([&] { return liveAt.load() != 0; }, 5s)) << "run " << run << ": no audio after the start";
        realInput->stop();
        EXPECT_TRUE(realInput->isWarm());
        const auto since = [&](Clock::rep at) {
            return std::chrono::duration<double, std::milli>(Clock::time_point(Clock::duration(at)) - start).count();
        };
        if (firstAt.load() != 0)
            firstMillis.push_back(since(firstAt.load()));
        liveMillis.push_back(since(liveAt.load()));
    }
    ASSERT_FALSE(firstMillis.empty());
    std::sort(firstMillis.begin(), firstMillis.end());
    std::sort(liveMillis.begin(), liveMillis.end());
    std::printf("[measure] warm start to first buffer over %d starts: median %.2f ms, max %.2f ms; to first live buffer: "
                "median %.1f ms, max %.1f ms\n",
                kRuns, firstMillis[firstMillis.size() / 2], firstMillis.back(), liveMillis[liveMillis.size() / 2], liveMillis.back());
    // Figures to read, not budgets to assert (bench/AudioStartLatencyBench measures those).
    RecordProperty("start_to_first_buffer_median_us", int(std::lround(firstMillis[firstMillis.size() / 2] * 1000)));
}

}  // namespace
