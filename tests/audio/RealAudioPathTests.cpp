// The dictation microphone over the real capture stack: Qt Multimedia's PulseAudio backend
// recording from the monitor of a null sink of a private sound server (through a remapped source,
// as Qt does not list monitors), while `paplay` plays a WAV fixture into that sink.
//
// Qt Multimedia connects to the sound server once per process, when it first looks for devices,
// and reads PULSE_SERVER then. The parent test therefore starts the server and runs the checks in
// a child process of this same binary with PULSE_SERVER set from the start.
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
const QUuid kAccount = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));

// The fixture: two seconds of a 440 Hz tone at a quarter of full scale, 48 kHz stereo.
constexpr double kToneSeconds = 2.0;
constexpr double kToneHz = 440.0;
constexpr float kToneAmplitude = 0.25f;

bool isChild()
{
    return qEnvironmentVariableIsSet(kChildMarker);
}

TEST(RealAudioPath, RecordsAWavFixturePlayedIntoANullSink)
{
    if (isChild())
        GTEST_SKIP() << "the parent's own test";
    test::PulseAudioServer server;
    if (!server.available())
        GTEST_SKIP() << qPrintable(server.whyUnavailable());

    // Qt Multimedia lists no monitor sources, so the monitor is offered as an ordinary source
    // that remaps it.
    const QString loaded = server.pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                                         QStringLiteral("master=ploxen_test_sink.monitor"),
                                         QStringLiteral("source_name=ploxen_test_mic")});
    if (loaded.trimmed().isEmpty())
        GTEST_SKIP() << "the sound server cannot remap its null sink's monitor";
    server.pactl({QStringLiteral("set-default-source"), QStringLiteral("ploxen_test_mic")});

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fixture = folder.filePath(QStringLiteral("tone-440hz-48k-stereo.wav"));
    {
        QFile file(fixture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WavFile::encodePcm16(test::tone(48000, 2, kToneSeconds, kToneHz, kToneAmplitude)));
    }

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), server.serverAddress());
    environment.insert(QString::fromLatin1(kChildMarker), QStringLiteral("1"));
    environment.insert(QString::fromLatin1(kFixtureVariable), fixture);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RealAudioPathInChild.*")});
    ASSERT_TRUE(child.waitForFinished(90000)) << "the child did not finish";
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 2 tests"))) << qPrintable(output);
    EXPECT_FALSE(output.contains(QStringLiteral("SKIPPED"))) << qPrintable(output);
    // The measurements the child printed.
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("[measure]")))
            std::printf("%s\n", qPrintable(line));
    }
}

// Everything below runs only inside the parent's child process.
class RealAudioPathInChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!isChild())
            GTEST_SKIP() << "runs inside RealAudioPath's child process, which has the sound server from its start";
        realInput = std::make_unique<QtAudioInput>();
        // The backend fills its device list from the server's replies, shortly after connecting.
        test::waitUntil([&] { return (device = realInput->defaultDevice()).has_value(); }, 5s);
        ASSERT_TRUE(device) << "Qt Multimedia sees no input on the test sound server";
    }

    // Made only in the child, so that the parent's Qt Multimedia never looks for devices here.
    std::unique_ptr<QtAudioInput> realInput;
    std::optional<AudioInputDevice> device;
};

TEST_F(RealAudioPathInChild, DictationOfThePlayedToneStopsAfterTheSilenceThatFollows)
{
    test::LogCapture logs;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope(domain, notifications);
    scope.transition(kAccount);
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

// How long a capture start takes to hand over its first buffer, on the null sink's monitor.
TEST_F(RealAudioPathInChild, MeasuresStartToFirstBuffer)
{
    constexpr int kRuns = 15;
    std::vector<double> millis;
    for (int run = 0; run < kRuns; ++run) {
        std::atomic<bool> received{false};
        std::atomic<std::chrono::steady_clock::rep> firstAt{0};
        const auto start = std::chrono::steady_clock::now();
        const auto started = realInput->start(*device, [&](const AudioInputBlock&) {
            if (!received.exchange(true))
                firstAt = std::chrono::steady_clock::now().time_since_epoch().count();
        });
        ASSERT_TRUE(started.ok()) << qPrintable(started.error().description);
        ASSERT_TRUE(test::waitUntil([&] { return received.load(); }, 5s));
        realInput->stop();
        const auto first = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(firstAt.load()));
        millis.push_back(std::chrono::duration<double, std::milli>(first - start).count());
    }
    const double firstStart = millis.front();
    std::sort(millis.begin(), millis.end());
    std::printf("[measure] start to first buffer over %d starts: first %.1f ms, min %.1f ms, median %.1f ms, max %.1f ms\n",
                kRuns, firstStart, millis.front(), millis[millis.size() / 2], millis.back());
    // A figure to read, not a budget to assert: timings on a shared machine vary.
    RecordProperty("start_to_first_buffer_median_ms", int(std::lround(millis[millis.size() / 2])));
}

}  // namespace
