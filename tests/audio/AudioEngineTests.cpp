/*
 * Runs AudioEngine against an in-memory microphone on a virtual clock and checks what comes out at
 * the delegate, the log and the input. The fixture signs an account in, offers one 48 kHz mono
 * device and builds the engine; a test then starts a recording, pushes audio with feed or deliver,
 * stops, and reads the delegate's lists. Feed moves the clock along with the audio, while after
 * deliver the test advances it itself, which matters because a recording shorter than the
 * profile's minimum fails instead of being delivered. The closing suite checks the WAV header
 * functions without an engine.
 */
#include "audio/AudioEngine.h"

#include "AudioEngineDelegateFake.h"
#include "AudioTestSignals.h"
#include "platform/InMemoryAudioInput.h"
#include "platform/NotificationCenter.h"
#include "platform/QtAudioInput.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/FileHelpers.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QStandardPaths>

#include <thread>

using namespace ploxen;
using namespace std::chrono_literals;
using AudioEngineStatus = AudioEngine::StartResult::Status;
using Profile = AudioEngine::CaptureProfile;

namespace {

const QUuid kAudioEngineAccount = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
const QUuid kAudioEngineOtherAccount = QUuid::fromString(QStringLiteral("0B2E7C4A-1D3F-4E5A-9B6C-7D8E9F0A1B2C"));

// Whole milliseconds, so that a duration of exactly the silence time stays exact.
Duration seconds(double s)
{
    // Rounded, not truncated: 1.2 - 0.1 is a hair below 1.1 as a double, and cutting off the
    // fraction could give 1099 ms where the tests mean 1100.
    return std::chrono::milliseconds(std::llround(s * 1000));
}

bool isAudioError(const RecordingError& error, AudioError expected)
{
    // An error holding another alternative, such as an AudioInputError, gives a null pointer here
    // and so a plain false, where std::get would throw.
    const auto* audio = std::get_if<AudioError>(&error);
    return audio && *audio == expected;
}

// An engine over an in-memory microphone on virtual time, with a signed-in account.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before any start: with no account the engine answers notSignedIn and never
        // touches the input.
        scope.transition(kAudioEngineAccount);
        input.setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("mic-1"), QStringLiteral("Built-in Microphone"), 48000, 1)});
        makeEngine();
    }

    // Tests that need hooks of their own call this again and get a fresh engine that has not been
    // prewarmed. The two counting hooks below replace whatever the caller put in those fields; the
    // others pass through untouched.
    void makeEngine(AudioEngineServices services = {})
    {
        services.playLimitWarning = [this] { ++warningSounds; };
        services.inputClosedAtRest = [this] { ++restsAfterClose; };
        // The old engine goes first. Assigning alone would construct the new one while the old
        // still existed, and an engine closes the shared input when it is destroyed.
        engine.reset();
        engine = std::make_unique<AudioEngine>(input, scope, time.scheduler(), std::move(services));
        engine->setDelegate(&delegate);
    }

    // Replays `audio` in tap-sized blocks, letting virtual time pass with each block.
    void feed(const WavAudio& audio, int blockFrames = AudioInput::kMaxBlockFrames)
    {
        // The callback advances the clock by each block's length, so silence times, polls and the
        // limit timer run as they would during real capture. A failed assertion here leaves only
        // this helper; the calling test carries on.
        const auto replayed = input.replay(audio, [this](Duration d) { time.advance(d); }, blockFrames);
        ASSERT_TRUE(replayed.ok()) << replayed.error().toStdString();
    }

    // Hands over the audio as one block, whatever its length, and does not move the clock by that
    // length. Tests that use it advance the time themselves before stopping, or the recording
    // would count as too short.
    void deliver(const WavAudio& audio)
    {
        AudioInputBlock block;
        block.frameCount = int(audio.frameCount());
        // Samples are laid out channel after channel, not interleaved: two channels of three
        // frames become a a a b b b.
        for (const auto& channel : audio.channels)
            block.samples.insert(block.samples.end(), channel.begin(), channel.end());
        ASSERT_TRUE(input.deliver(std::move(block)));
        time.settle();
    }

    // Starts, records `audio` and stops; the one delivered WAV image.
    QByteArray record(const WavAudio& audio)
    {
        // EXPECT is used because gtest's fatal assertions need a function returning void. That is
        // also why the return below copes with an empty list.
        EXPECT_EQ(engine->startRecording().status, AudioEngineStatus::started);
        feed(audio);
        engine->stopRecording();
        // Exactly one delivery in total, not one more than before, so a test that calls this
        // repeatedly clears delegate.completed in between. The audio must also last at least the
        // profile's minimum.
        EXPECT_EQ(delegate.completed.size(), 1u);
        return delegate.completed.empty() ? QByteArray() : delegate.completed.back().wav;
    }

    // Declaration order matters: members are destroyed in reverse, so the engine goes first, while
    // the input, delegate, account scope and scheduler it refers to are still alive. New members
    // the engine depends on belong above it.
    test::LogCapture logs;
    test::VirtualTime time;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    InMemoryAudioInput input{time.clock()};
    test::AudioEngineDelegateFake delegate;
    int warningSounds = 0;
    // Goes up each time the engine reports that it closed the input after the hold ran out.
    int restsAfterClose = 0;
    std::unique_ptr<AudioEngine> engine;
};

TEST_F(AudioEngineTest, DeliversA16kHzMonoWavWhoseHeaderMatchesItsSamples)
{
    engine->setHotkeyHeld(true);
    const QByteArray wav = record(test::tone(48000, 1, 1.0, 440.0, 0.1f));

    const test::WavHeaderFields h = test::readWavHeader(wav);
    EXPECT_EQ(h.riff, "RIFF");
    EXPECT_EQ(h.wave, "WAVE");
    EXPECT_EQ(h.fmt, "fmt ");
    EXPECT_EQ(h.data, "data");
    EXPECT_EQ(h.fmtSize, 16u);
    EXPECT_EQ(h.audioFormat, 1);
    EXPECT_EQ(h.channels, 1);
    EXPECT_EQ(h.sampleRate, 16000u);
    // 16000 samples per second times 1 channel times 2 bytes. The 36 further down is the 44-byte
    // header less the 8 bytes of the RIFF tag and of the size field itself, which that size does
    // not count.
    EXPECT_EQ(h.byteRate, 32000u);
    EXPECT_EQ(h.blockAlign, 2);
    EXPECT_EQ(h.bitsPerSample, 16);
    EXPECT_EQ(qsizetype(h.dataSize), wav.size() - 44);
    EXPECT_EQ(h.chunkSize, h.dataSize + 36);
    // One second in, one second out.
    EXPECT_NEAR(double(h.dataSize), 32000.0, 2.0);

    const auto decoded = WavFile::decode(wav);
    ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
    EXPECT_EQ(decoded.value().sampleRate, 16000.0);
    EXPECT_EQ(decoded.value().channelCount(), 1);
}

TEST_F(AudioEngineTest, ResamplesA48kHzStereoFileTo16kHzMonoKeepingItsTone)
{
    input.setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("usb"), QStringLiteral("USB Audio"), 48000, 2)});
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("tone-48k-stereo.wav"));
    {
        // The inner scope closes the file before it is replayed, so that buffered bytes are on
        // disk when the input reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WavFile::encodeFloat32(test::tone(48000, 2, 2.0, 1000.0, 0.05f)));
    }
    engine->setHotkeyHeld(true);
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    const auto replayed = input.replayFile(path, [this](Duration d) { time.advance(d); });
    ASSERT_TRUE(replayed.ok()) << replayed.error().toStdString();
    engine->stopRecording();
    ASSERT_EQ(delegate.completed.size(), 1u);

    const auto decoded = WavFile::decode(delegate.completed[0].wav);
    ASSERT_TRUE(decoded.ok());
    // Two seconds at 16 kHz make 32000 samples, so here the expected number counts samples, while
    // the other tests' 32000 counts bytes per second.
    const std::vector<float>& mono = decoded.value().channels[0];
    EXPECT_NEAR(double(mono.size()), 32000.0, 1.0);
    EXPECT_NEAR(test::zeroCrossingFrequency(mono, 16000, 1600, 30400), 1000.0, 2.0);
    // Level 0.035 is loud enough for the normal gain of 3.
    float peak = 0;
    // Leaves out a tenth of a second (1600 samples) at each end, where the resampling filter runs
    // in and out. In between, a tone of amplitude 0.05 times the gain of 3 peaks at 0.15.
    for (size_t i = 1600; i < 30400; ++i)
        peak = std::max(peak, std::fabs(mono[i]));
    EXPECT_NEAR(peak, 0.15f, 0.002f);
}

// Channels in opposite phase cancel in the mono mix, but the level (channel 0 alone) still counts
// them as voiced.
TEST_F(AudioEngineTest, MixesTheFirstTwoChannelsAndMetersChannelZero)
{
    input.setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("usb"), QStringLiteral("USB Audio"), 48000, 2)});
    // Each mixed frame is 0.1 and -0.1 together, which is zero, while channel 0 on its own has a
    // level of 0.1. Metering the mix instead would give no voiced buffers and a peak of zero.
    const QByteArray wav = record(test::constant(48000, {0.1f, -0.1f}, 1.0));

    for (qint16 sample : test::pcm16Samples(wav))
        ASSERT_EQ(sample, 0);
    const AudioCaptureEvidence& evidence = delegate.completed[0].evidence;
    EXPECT_GT(evidence.bufferCount, 0);
    EXPECT_EQ(evidence.voicedBufferCount, evidence.bufferCount);
    EXPECT_FLOAT_EQ(evidence.peakRMS, 0.1f);
    ASSERT_FALSE(delegate.levels.empty());
    // The meter shows the level times three: 0.1 becomes 0.3.
    EXPECT_FLOAT_EQ(delegate.levels.front(), 0.3f);
}

// The input is a constant signal, whose RMS equals its magnitude. One number therefore sets both
// the sample value and the level that picks the gain.
struct GainCase {
    float input;
    qint16 expected;
};

// Quiet buffers (level below 0.02) get 4.5, the rest 3.0; past full scale is clamped to ±32767.
TEST_F(AudioEngineTest, AppliesTheLevelDependentGain)
{
    // 0.019 × 4.5 × 32767 is about 2801, but 0.02 × 3 × 32767 only about 1966: the quieter input
    // comes out louder, and 0.02 itself already takes the normal gain. The row with -0.02 shows
    // that the level ignores the sign. At full scale the product is three times too large and is
    // clamped, on the negative side to -32767 and not -32768.
    const GainCase cases[] = {
        {0.019f, qint16(0.019f * 4.5f * 32767.0f)},
        {0.02f, qint16(0.02f * 3.0f * 32767.0f)},
        {-0.02f, qint16(-0.02f * 3.0f * 32767.0f)},
        {1.0f, 32767},
        {-1.0f, -32767},
    };
    engine->setHotkeyHeld(true);
    for (const GainCase& c : cases) {
        // The record helper expects a single delivery in the list, so the one from the previous
        // case has to go.
        delegate.completed.clear();
        const std::vector<qint16> samples = test::pcm16Samples(record(test::constant(48000, {c.input}, 1.0)));
        ASSERT_NEAR(double(samples.size()), 16000.0, 1.0);
        // The middle of the recording, away from the filter's run-in and run-out.
        EXPECT_NEAR(samples[8000], c.expected, 2) << c.input;
        EXPECT_NEAR(samples[12000], c.expected, 2) << c.input;
    }
}

TEST_F(AudioEngineTest, CaptureEvidenceCountsBuffersLevelsAndVoicedShare)
{
    engine->setHotkeyHeld(true);
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    // Four buffers at 0.1 and six at 0.0005, which is under the voiced level of both profiles. The
    // average is (0.4 + 0.003) / 10 = 0.0403, the voiced share 4 / 10.
    for (int i = 0; i < 4; ++i)
        deliver(test::constant(48000, {0.1f}, 2048 / 48000.0));
    for (int i = 0; i < 6; ++i)
        deliver(test::constant(48000, {0.0005f}, 2048 / 48000.0));
    // The ten blocks were delivered without moving the clock, so without this second the stop
    // would find a recording of no length and fail it as too short.
    time.advance(1s);
    engine->stopRecording();

    ASSERT_EQ(delegate.completed.size(), 1u);
    const AudioCaptureEvidence& evidence = delegate.completed[0].evidence;
    EXPECT_EQ(evidence.inputDeviceName, QStringLiteral("Built-in Microphone"));
    EXPECT_EQ(evidence.inputDeviceUniqueID, QStringLiteral("mic-1"));
    EXPECT_FALSE(evidence.isVirtualInputDevice);
    EXPECT_EQ(evidence.bufferCount, 10);
    EXPECT_NEAR(evidence.averageRMS, (4 * 0.1 + 6 * 0.0005) / 10, 1e-6);
    EXPECT_FLOAT_EQ(evidence.peakRMS, 0.1f);
    EXPECT_EQ(evidence.voicedBufferCount, 4);
    EXPECT_FLOAT_EQ(evidence.voicedBufferRatio(), 0.4f);
    EXPECT_EQ(logs.count({QStringLiteral("captureEvidence device=Built-in Microphone virtual=0 buffers=10"),
                          QStringLiteral("voicedRatio=0.4000")}),
              1);
}

// The level is the constant sample value of the single buffer, and so its RMS; voiced says whether
// that buffer should count.
struct VoicedCase {
    Profile profile;
    float level;
    bool voiced;
};

TEST_F(AudioEngineTest, TheVoicedLevelFollowsTheCaptureProfile)
{
    // Each pair sits on and just under a profile's threshold: 0.001 for dictation and 0.00075 for
    // aiCommand, where a level equal to the threshold still counts. A level of 0.0009 would
    // therefore be voiced as an aiCommand, though not as dictation.
    const VoicedCase cases[] = {
        {Profile::dictation, 0.001f, true},      {Profile::dictation, 0.0009f, false},
        {Profile::aiCommand, 0.00075f, true},    {Profile::aiCommand, 0.0007f, false},
    };
    engine->setHotkeyHeld(true);
    for (const VoicedCase& c : cases) {
        delegate.completed.clear();
        engine->setCaptureProfile(c.profile);
        ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
        deliver(test::constant(48000, {c.level}, 2048 / 48000.0));
        time.advance(1s);
        engine->stopRecording();
        ASSERT_EQ(delegate.completed.size(), 1u);
        EXPECT_EQ(delegate.completed[0].evidence.voicedBufferCount, c.voiced ? 1 : 0)
            << AudioEngine::toString(c.profile).toStdString() << " " << c.level;
    }
}

TEST_F(AudioEngineTest, ARecordingWithoutBuffersIsAnEmptyWavWithZeroEvidence)
{
    // No block is delivered at all, only time passes. The recording is long enough, so it arrives
    // as a completed one and not as a failure.
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    time.advance(1s);
    engine->stopRecording();

    ASSERT_EQ(delegate.completed.size(), 1u);
    const QByteArray& wav = delegate.completed[0].wav;
    // Just the header, so its chunk size is 36 and its data size 0. The averages and the ratio
    // must come out as 0 although there are no buffers to divide by.
    ASSERT_EQ(wav.size(), 44);
    EXPECT_EQ(test::readWavHeader(wav).chunkSize, 36u);
    EXPECT_EQ(test::readWavHeader(wav).dataSize, 0u);
    const AudioCaptureEvidence& evidence = delegate.completed[0].evidence;
    EXPECT_EQ(evidence.bufferCount, 0);
    EXPECT_EQ(evidence.averageRMS, 0.0f);
    EXPECT_EQ(evidence.peakRMS, 0.0f);
    EXPECT_EQ(evidence.voicedBufferRatio(), 0.0f);
}

// The limit is in seconds and repeats the engine's silence time for the profile, so a change to
// that time has to be made in the instantiation below as well.
struct SilenceCase {
    Profile profile;
    double limit;
};

class AudioEngineSilenceTest : public AudioEngineTest, public ::testing::WithParamInterface<SilenceCase> {};

// The run of silence may last exactly the profile's time; the first silent buffer after more
// than that stops the recording, which is then delivered.
TEST_P(AudioEngineSilenceTest, StopsJustAfterTheSilenceTimeAndNotAtIt)
{
    const SilenceCase c = GetParam();
    engine->setCaptureProfile(c.profile);
    // 256 frames last about 5 ms. Since deliver leaves the clock alone, the blocks fall exactly at
    // the times the test sets.
    const WavAudio quietBlock = test::silence(48000, 1, 256 / 48000.0);
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    // Half a second of sound first, so the run of silence is seen to start at the first quiet
    // block and not at the start of the recording.
    feed(test::tone(48000, 1, 0.5, 300, 0.1f));

    deliver(quietBlock);  // the run of silence starts here
    // For dictation, with the run starting at time 0, the second quiet block falls at 1.200 s and
    // the recording goes on; the third falls at 1.201 s and ends it. An engine comparing with "at
    // least" would already stop at the second.
    time.advance(seconds(c.limit));
    deliver(quietBlock);
    EXPECT_TRUE(engine->isCapturing()) << "stopped at exactly the silence time";
    EXPECT_TRUE(delegate.completed.empty());

    time.advance(1ms);
    deliver(quietBlock);
    EXPECT_FALSE(engine->isCapturing());
    ASSERT_EQ(delegate.completed.size(), 1u);
    EXPECT_TRUE(delegate.failures.empty());
    // The limit is logged with one decimal, so dictation gives "1.2s", and it appears once because
    // the recording has already ended.
    EXPECT_EQ(logs.count({QStringLiteral("Silence duration exceeded (%1s), auto-stopping...").arg(c.limit, 0, 'f', 1)}), 1);
}

TEST_P(AudioEngineSilenceTest, ASoundInBetweenRestartsTheSilenceRun)
{
    const SilenceCase c = GetParam();
    engine->setCaptureProfile(c.profile);
    const WavAudio quietBlock = test::silence(48000, 1, 256 / 48000.0);
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    deliver(quietBlock);
    // For dictation the blocks fall at 0 s (quiet), 1.1 s (sound), 1.3 s (quiet) and 2.4 s
    // (quiet). The last run is 1.1 s long and within the limit, but counted from the first quiet
    // block it would be 2.4 s and the recording would have stopped.
    time.advance(seconds(c.limit - 0.1));
    deliver(test::constant(48000, {0.01f}, 256 / 48000.0));
    time.advance(200ms);
    deliver(quietBlock);
    time.advance(seconds(c.limit - 0.1));
    deliver(quietBlock);
    EXPECT_TRUE(engine->isCapturing());
}

// The profile name becomes the end of each test's name, so what toString returns must be unique
// here and made of characters gtest allows in names, that is letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Profiles, AudioEngineSilenceTest,
                         ::testing::Values(SilenceCase{Profile::dictation, 1.2}, SilenceCase{Profile::aiCommand, 1.6}),
                         [](const auto& info) { return AudioEngine::toString(info.param.profile).toStdString(); });

TEST_F(AudioEngineTest, SilenceNeverStopsAHeldOrLockedRecording)
{
    // The locked pass releases the hotkey, so that the lock alone holds off the silence stop. Five
    // seconds is well past both profiles' times of 1.2 and 1.6 s.
    for (const bool locked : {false, true}) {
        engine->setHotkeyHeld(!locked);
        ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
        if (locked)
            engine->enableLockedMode(false, false);
        feed(test::silence(48000, 1, 5.0));
        EXPECT_TRUE(engine->isCapturing()) << (locked ? "locked" : "held");
        engine->stopRecording();
    }
    EXPECT_EQ(delegate.completed.size(), 2u);
}

// Elapsed is in seconds of virtual time between start and stop. No audio is delivered, so the time
// on the clock alone decides the outcome.
struct MinimumCase {
    Profile profile;
    double elapsed;
    bool delivered;
};

TEST_F(AudioEngineTest, RecordingsShorterThanTheProfileMinimumFailAsTooShort)
{
    // The same 0.4 s is too short for dictation but enough for aiCommand. The accepted values are
    // the shortest ones checked.
    const MinimumCase cases[] = {
        {Profile::dictation, 0.4, false},  {Profile::dictation, 0.5, true},
        {Profile::aiCommand, 0.31, false}, {Profile::aiCommand, 0.4, true},
    };
    for (const MinimumCase& c : cases) {
        // Clears failures as well as deliveries, since the checks below look for exactly one of
        // either per case.
        delegate.reset();
        engine->setCaptureProfile(c.profile);
        ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
        time.advance(seconds(c.elapsed));
        engine->stopRecording();
        EXPECT_FALSE(engine->isCapturing());
        const auto label = AudioEngine::toString(c.profile).toStdString() + " " + std::to_string(c.elapsed);
        if (c.delivered) {
            EXPECT_EQ(delegate.completed.size(), 1u) << label;
            EXPECT_TRUE(delegate.failures.empty()) << label;
        } else {
            EXPECT_TRUE(delegate.completed.empty()) << label;
            ASSERT_EQ(delegate.failures.size(), 1u) << label;
            EXPECT_TRUE(isAudioError(delegate.failures[0], AudioError::tooShort)) << label;
        }
    }
}

TEST_F(AudioEngineTest, LockedModeLimitWarnsOnceThenAsksToStopEverySecond)
{
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    // The first argument switches the ten-minute limit on; a later test passes false and records
    // past it.
    engine->enableLockedMode(true, false);

    // Counting from the lock, nothing happens at 589 s, the warning with 10 seconds left comes at
    // 590 s, and the limit is reported at 600, 601 and 602 s, which makes three calls. The warning
    // and its sound are not repeated.
    time.advance(589s);
    EXPECT_TRUE(delegate.warnings.empty());
    time.advance(1s);
    EXPECT_EQ(delegate.warnings, std::vector<int>{10});
    EXPECT_EQ(warningSounds, 1);
    time.advance(9s);
    EXPECT_EQ(delegate.limitReachedCount, 0);
    time.advance(1s);
    EXPECT_EQ(delegate.limitReachedCount, 1);
    time.advance(2s);
    EXPECT_EQ(delegate.limitReachedCount, 3);
    EXPECT_EQ(delegate.warnings.size(), 1u);
    EXPECT_EQ(warningSounds, 1);
    EXPECT_TRUE(engine->isCapturing()) << "the delegate decides when to stop";

    engine->stopRecording();
    // Five more seconds would bring five more calls if the timer outlived the recording.
    time.advance(5s);
    EXPECT_EQ(delegate.limitReachedCount, 3);
    EXPECT_EQ(delegate.completed.size(), 1u);
}

TEST_F(AudioEngineTest, LockedModeLimitStopsTheRecordingWhenNobodyListens)
{
    // With a delegate the engine only reports the limit. With none it has to end the recording
    // itself, or it would run on for good.
    engine->setDelegate(nullptr);
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    // No buffers arrive during this time, and the silence time is judged when a buffer arrives, so
    // the recording survives even without a held key or a lock.
    time.advance(100s);
    engine->enableLockedMode(true, true);  // the limit counts from now, not from the start
    // Start at 0, lock at 100 s, still capturing at 699 s and stopped at 700 s. Counted from the
    // start, the limit would have struck at 600 s.
    time.advance(599s);
    EXPECT_TRUE(engine->isCapturing());
    time.advance(1s);
    EXPECT_FALSE(engine->isCapturing());
}

TEST_F(AudioEngineTest, LockedModeWithoutAnEnforcedLimitRunsOn)
{
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    engine->enableLockedMode(false, false);
    // Beyond both the 590 s warning and the 600 s limit of an enforced lock.
    time.advance(700s);
    EXPECT_TRUE(engine->isCapturing());
    EXPECT_TRUE(delegate.warnings.empty());
    EXPECT_EQ(delegate.limitReachedCount, 0);
    EXPECT_EQ(warningSounds, 0);
}

TEST_F(AudioEngineTest, ADeviceChangeFlagsARebuildThatTheNextStartCarriesOut)
{
    // Prewarming sets the engine up for the current device without opening the microphone.
    engine->prewarm();
    ASSERT_TRUE(engine->hasActiveEngine());
    // The signature begins with the sample rate and the channel count and ends with the device id,
    // so a different device or a different format on the same device both change it.
    EXPECT_EQ(engine->currentInputFormatSignature(), QStringLiteral("48000.0-1-1-mic-1"));
    EXPECT_FALSE(engine->engineNeedsRebuild());

    // The last argument makes the headset the current device, while the old microphone stays in
    // the list.
    input.setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("mic-1"), QStringLiteral("Built-in Microphone"), 48000, 1),
                      InMemoryAudioInput::floatDevice(QStringLiteral("headset"), QStringLiteral("Headset"), 44100, 1)},
                     QStringLiteral("headset"));
    EXPECT_TRUE(engine->engineNeedsRebuild());

    // The start rebuilds before it opens the input, which is why the flag is down again and the
    // headset's 44100 Hz signature is in place when it returns.
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    EXPECT_FALSE(engine->engineNeedsRebuild());
    EXPECT_EQ(engine->currentInputFormatSignature(), QStringLiteral("44100.0-1-1-headset"));
    EXPECT_EQ(input.runningDevice()->id, QStringLiteral("headset"));
    EXPECT_EQ(logs.count({QStringLiteral("Rebuilding audio engine before recording (needsRebuild=1 configured=48000.0-1-1-mic-1 "
                                         "current=44100.0-1-1-headset)")}),
              1);
}

// The microphone opens at a start and stays open for a while after the recording ends, so that a
// dictation soon after takes the audio from just before its press at once; when none comes within
// the hold the device closes, and the next start opens it again.
TEST_F(AudioEngineTest, TheInputStaysOpenForAWhileAfterARecordingThenCloses)
{
    engine->prewarm();
    EXPECT_FALSE(input.isWarm()) << "nothing is open before the first dictation";
    engine->setHotkeyHeld(true);
    // Each dictation lasts 0.6 s, just over the minimum for the dictation profile. An assertion
    // failing in the lambda leaves only the lambda.
    const auto dictate = [&] {
        ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
        feed(test::tone(48000, 1, 0.6, 440, 0.1f));
        engine->stopRecording();
    };

    dictate();
    ASSERT_EQ(delegate.completed.size(), 1u);
    EXPECT_NEAR(double(delegate.completed.back().wav.size() - 44), 0.6 * 32000, 4.0) << "a cold start has no audio from before it";
    EXPECT_TRUE(input.isWarm());
    EXPECT_FALSE(input.isRunning());

    // A second dictation just inside the hold: what the open microphone heard just before the
    // press (20 ms) comes first.
    time.advance(AudioEngine::inputWarmHold - 10ms);
    // 960 frames at 48 kHz are 20 ms. The open device keeps them although no recording accepts
    // them, so deliver returns false.
    AudioInputBlock beforePress;
    beforePress.frameCount = 960;
    beforePress.samples.assign(960, 0.1f);
    EXPECT_FALSE(input.deliver(std::move(beforePress))) << "no recording runs yet";
    // The press now comes 5 ms before the hold would end: 10 ms were left, and 5 have passed.
    time.advance(5ms);
    dictate();
    ASSERT_EQ(delegate.completed.size(), 2u);
    // 0.6 s of dictation plus the 20 ms from before the press, at 32000 bytes per second, is 19840
    // bytes.
    EXPECT_NEAR(double(delegate.completed.back().wav.size() - 44), 0.62 * 32000, 4.0);
    EXPECT_EQ(input.startCount(), 2);

    // The hold counts again from the second dictation's end, not from the first one's.
    time.advance(AudioEngine::inputWarmHold - 1ms);
    EXPECT_TRUE(input.isWarm());
    EXPECT_TRUE(engine->isHoldingInputWarm());
    EXPECT_EQ(restsAfterClose, 0);
    // The hold ends at exactly its length: open 1 ms before, closed on the mark.
    time.advance(1ms);
    EXPECT_FALSE(input.isWarm()) << "the microphone is not left open";
    EXPECT_FALSE(engine->isHoldingInputWarm());
    EXPECT_EQ(logs.count({QStringLiteral("Input closed: no recording for 30 s")}), 1);
    EXPECT_EQ(restsAfterClose, 1) << "the application is told it is at rest";

    // A cancelled recording holds it open too; the engine going away closes it at once.
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    EXPECT_EQ(input.startCount(), 3);
    engine->cancelRecording();
    EXPECT_TRUE(input.isWarm());
    engine.reset();
    EXPECT_FALSE(input.isWarm());
    // No close is left in the scheduler, where it would fire for an engine that no longer exists.
    EXPECT_EQ(time.scheduler().pendingCount(), 0);
}

// A long recording started during the hold is not cut by the hold's end.
TEST_F(AudioEngineTest, TheHoldNeverClosesTheInputUnderARecording)
{
    engine->setHotkeyHeld(true);
    record(test::tone(48000, 1, 0.6, 440, 0.1f));
    // Half of the 30 s hold is gone when the second recording starts, and that one lasts 20 s. The
    // close planned by the first would fall about 15 s into it and cut it short unless the start
    // called it off.
    time.advance(AudioEngine::inputWarmHold / 2);
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    feed(test::tone(48000, 1, 20.0, 440, 0.1f));
    EXPECT_TRUE(input.isRunning());
    EXPECT_TRUE(engine->isCapturing());
    engine->stopRecording();
    ASSERT_EQ(delegate.completed.size(), 2u);
    EXPECT_NEAR(double(delegate.completed.back().wav.size() - 44), 20.0 * 32000, 8.0);
}

// A start that fails leaves nothing open and no close pending.
TEST_F(AudioEngineTest, AFailedStartLeavesTheInputClosed)
{
    engine->setHotkeyHeld(true);
    // Applies to one start only. An openFailed error is not retried, so this single failure ends
    // the attempt.
    input.failNextStart(AudioInputError{AudioInputError::Kind::openFailed, QStringLiteral("busy")});
    EXPECT_EQ(engine->startRecording().status, AudioEngineStatus::failed);
    EXPECT_FALSE(input.isWarm());
    EXPECT_FALSE(engine->isHoldingInputWarm());
}

// A change during a recording only marks the engine: the recording goes on untouched.
TEST_F(AudioEngineTest, ADeviceChangeDuringARecordingDoesNotDisturbIt)
{
    engine->setHotkeyHeld(true);
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    feed(test::tone(48000, 1, 0.5, 440, 0.1f));
    // The microphone in use stays in the list. Only the flag goes up, and the rebuild waits for a
    // later start.
    input.setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("mic-1"), QStringLiteral("Built-in Microphone"), 48000, 1),
                      InMemoryAudioInput::floatDevice(QStringLiteral("headset"), QStringLiteral("Headset"), 44100, 1)});
    EXPECT_TRUE(engine->engineNeedsRebuild());
    EXPECT_TRUE(input.isRunning());
    feed(test::tone(48000, 1, 0.5, 440, 0.1f));
    engine->stopRecording();
    ASSERT_EQ(delegate.completed.size(), 1u);
    // Both halves of the tone, 0.5 s each side of the change, give one unbroken second.
    EXPECT_NEAR(double(delegate.completed[0].wav.size() - 44), 32000.0, 2.0);
}

TEST_F(AudioEngineTest, AFormatChangeWithoutNoticeIsCaughtByTheSignature)
{
    // Sets the engine up for 48 kHz mono. The device then turns into 96 kHz stereo under the same
    // id and no flag is raised, so only comparing signatures at the start keeps the engine from
    // reading the new audio in the old format.
    engine->prewarm();
    input.setDevicesChangedHandler({});  // as if the change went unannounced
    input.setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("mic-1"), QStringLiteral("Built-in Microphone"), 96000, 2)});
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    EXPECT_EQ(engine->currentInputFormatSignature(), QStringLiteral("96000.0-2-1-mic-1"));
}

TEST_F(AudioEngineTest, WithNoInputDeviceEveryStartReportsPermissionDenied)
{
    input.setDevices({});
    const AudioEngine::StartResult result = engine->startRecording();

    EXPECT_EQ(result.status, AudioEngineStatus::failed);
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(isAudioError(*result.error, AudioError::permissionDenied));
    // The failure reaches both the caller, in the result, and the delegate. A start without an
    // account, by contrast, is told to the caller alone.
    ASSERT_EQ(delegate.failures.size(), 1u);
    EXPECT_TRUE(isAudioError(delegate.failures[0], AudioError::permissionDenied));
    EXPECT_EQ(describe(delegate.failures[0]), QStringLiteral("Microphone permission denied"));
    EXPECT_FALSE(engine->isCapturing());
    // The engine gives up before it tries to open anything.
    EXPECT_EQ(input.startCount(), 0);
}

// Without a microphone the engine polls every 2 s; one appearing is set up without recording.
TEST_F(AudioEngineTest, PrewarmWaitsForAMicrophoneAndSetsItUpWhenOneAppears)
{
    input.setDevices({});
    engine->prewarm();
    EXPECT_TRUE(engine->isWaitingForPermission());
    EXPECT_FALSE(engine->isPrewarmed());
    // Five polls pass without a device and leave no half-built engine behind.
    time.advance(10s);
    EXPECT_FALSE(engine->hasActiveEngine());

    input.setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("mic-1"), QStringLiteral("Built-in Microphone"), 48000, 1)});
    // One poll interval is enough for the new device to be noticed. Finding it builds the engine,
    // but the microphone is not started.
    time.advance(2s);
    EXPECT_TRUE(engine->hasActiveEngine());
    EXPECT_TRUE(engine->isPrewarmed());
    EXPECT_FALSE(engine->isWaitingForPermission());
    EXPECT_FALSE(engine->isCapturing());
    EXPECT_EQ(input.startCount(), 0);
    EXPECT_EQ(logs.count({QStringLiteral("Engine ready after permission retry")}), 1);
}

// The poll runs for as long as no microphone is there: it logs what it sees when that changes,
// not at every look.
TEST_F(AudioEngineTest, ThePermissionPollLogsEachChangeOnce)
{
    input.setDevices({});
    engine->prewarm();
    // At 2 s per poll this is about ten looks at the same denied status, followed by about ten at
    // restricted. Each status is logged once, and the waiting message once for each, hence the
    // two.
    time.advance(20s);
    input.setAuthorizationStatus(MicrophoneAuthorizationStatus::restricted);
    time.advance(20s);

    const QString checking = QStringLiteral("Checking microphone permission... status: %1");
    EXPECT_EQ(logs.count({checking.arg(int(MicrophoneAuthorizationStatus::denied))}), 1);
    EXPECT_EQ(logs.count({checking.arg(int(MicrophoneAuthorizationStatus::restricted))}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("Still waiting for microphone permission...")}), 2);
    EXPECT_TRUE(engine->isWaitingForPermission());
}

// On this machine (and CI) Qt sees no sound card: the real input reports the same failure.
TEST_F(AudioEngineTest, OverTheRealInputWithoutASoundCardTheStartFailsAtOnce)
{
    // With a real device the start could succeed and open an actual microphone, so the test
    // applies only where there is none.
    if (!QMediaDevices::audioInputs().isEmpty())
        GTEST_SKIP() << "this machine has an audio input";
    QtAudioInput realInput;
    // Shares the fixture's account and virtual scheduler, but is given no services, so it also
    // shows that the hooks are optional.
    AudioEngine realEngine(realInput, scope, time.scheduler());
    realEngine.setDelegate(&delegate);

    const AudioEngine::StartResult result = realEngine.startRecording();
    EXPECT_EQ(result.status, AudioEngineStatus::failed);
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(isAudioError(*result.error, AudioError::permissionDenied));
    ASSERT_EQ(delegate.failures.size(), 1u);
    EXPECT_FALSE(realEngine.isCapturing());
}

TEST_F(AudioEngineTest, AStartWithNobodySignedInIsReportedToTheCallerOnly)
{
    // Signs the account out after the engine was built, so the start has to ask for the account
    // anew and cannot rely on what held at construction.
    scope.transition(std::nullopt);
    const AudioEngine::StartResult result = engine->startRecording();
    EXPECT_EQ(result.status, AudioEngineStatus::notSignedIn);
    EXPECT_FALSE(engine->isCapturing());
    EXPECT_EQ(delegate.callCount(), 0);
    EXPECT_EQ(input.startCount(), 0);
}

TEST_F(AudioEngineTest, StartAndStopAreIdempotent)
{
    // A stop with nothing running is ignored: it brings neither a too-short failure nor an empty
    // recording.
    engine->stopRecording();
    EXPECT_EQ(delegate.callCount(), 0);
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    EXPECT_EQ(engine->startRecording().status, AudioEngineStatus::alreadyRecording);
    // The refused second start does not reach the input, so the running capture is left alone.
    EXPECT_EQ(input.startCount(), 1);
}

TEST_F(AudioEngineTest, ARefusedFormatIsRebuiltAndRetriedExactlyOnce)
{
    const AudioInputError refused{AudioInputError::Kind::formatNotSupported, QStringLiteral("format refused")};
    input.failNextStart(refused);
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    // One refused start plus the retry that worked. The delegate hears nothing of the first
    // refusal.
    EXPECT_EQ(input.startCount(), 2);
    EXPECT_TRUE(delegate.failures.empty());
    engine->cancelRecording();

    const AudioInputError second{AudioInputError::Kind::formatNotSupported, QStringLiteral("still refused")};
    // Queued errors are used up one per start, in order, so this call meets both: the first
    // refusal leads to a rebuild and the second ends the attempt. That adds two starts to the
    // earlier two.
    input.failNextStart(refused);
    input.failNextStart(second);
    const AudioEngine::StartResult result = engine->startRecording();
    EXPECT_EQ(result.status, AudioEngineStatus::failed);
    EXPECT_EQ(input.startCount(), 4);
    ASSERT_EQ(delegate.failures.size(), 1u);
    // The error reported is that of the retry, not the one that caused it.
    EXPECT_EQ(std::get<AudioInputError>(delegate.failures[0]), second);
    // The flag stays up, so the next start builds the engine again and does not reuse the setup
    // that was refused.
    EXPECT_TRUE(engine->engineNeedsRebuild());
    EXPECT_FALSE(engine->isCapturing());
}

TEST_F(AudioEngineTest, OtherStartErrorsAreReportedUnchangedWithoutRetry)
{
    const AudioInputError busy{AudioInputError::Kind::openFailed, QStringLiteral("device busy")};
    input.failNextStart(busy);
    const AudioEngine::StartResult result = engine->startRecording();
    EXPECT_EQ(result.status, AudioEngineStatus::failed);
    // Only a refused format earns a second try. This error goes through on the first, with its
    // kind and text intact.
    EXPECT_EQ(input.startCount(), 1);
    ASSERT_EQ(delegate.failures.size(), 1u);
    EXPECT_EQ(std::get<AudioInputError>(delegate.failures[0]), busy);
    EXPECT_FALSE(engine->isCapturing());
}

TEST_F(AudioEngineTest, AnAccountSwitchCancelsTheRecordingAndIgnoresLateBuffers)
{
    engine->setHotkeyHeld(true);
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    feed(test::tone(48000, 1, 1.0, 440, 0.1f));
    // Confirms there is audio to lose, so that the missing snapshot after the switch means
    // something.
    ASSERT_TRUE(engine->snapshotWAVDataForLivePreview(0.5));

    // The switch acts within this call. Unlike a stop or a cancel, which hold the input open for a
    // while, it closes the device at once, so the next account cannot receive what was heard under
    // the previous one.
    scope.transition(kAudioEngineOtherAccount);
    EXPECT_FALSE(engine->isCapturing());
    EXPECT_FALSE(input.isWarm()) << "no audio heard before the switch waits in the open device";
    EXPECT_FALSE(input.deliver(AudioInputBlock{}));
    EXPECT_FALSE(engine->snapshotWAVDataForLivePreview(0.0));
    engine->stopRecording();
    // The late stop finds no recording, and the cancelled one is reported neither as completed nor
    // as failed.
    EXPECT_EQ(delegate.callCount(), 0);
    EXPECT_TRUE(engine->engineNeedsRebuild());
}

TEST_F(AudioEngineTest, AnEmptyBufferFailsTheRecordingAtStop)
{
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    engine->setHotkeyHeld(true);
    deliver(test::tone(48000, 1, 0.2, 440, 0.1f));
    // A block of zero frames between two good ones. The engine notes the problem and goes on
    // capturing; the failure is reported once, at the stop, and the good audio around it is not
    // delivered.
    deliver(WavAudio{48000, {{}}});
    deliver(test::tone(48000, 1, 0.2, 440, 0.1f));
    time.advance(1s);
    engine->stopRecording();
    EXPECT_TRUE(delegate.completed.empty());
    ASSERT_EQ(delegate.failures.size(), 1u);
    EXPECT_TRUE(isAudioError(delegate.failures[0], AudioError::setupFailed));
}

TEST_F(AudioEngineTest, TheMeterGetsEveryBufferLevelTimesThree)
{
    engine->setHotkeyHeld(true);
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    deliver(test::constant(48000, {0.25f}, 0.01));
    deliver(test::constant(48000, {-0.5f}, 0.01));
    // The second buffer is negative, yet its level is 0.5, because RMS has no sign. The result of
    // 1.5 shows that the meter value is not capped at 1.
    EXPECT_EQ(delegate.levels, (std::vector<float>{0.75f, 1.5f}));
}

TEST_F(AudioEngineTest, LivePreviewSnapshotsGrowWithTheRecordingAndEndWithIt)
{
    engine->setHotkeyHeld(true);
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    EXPECT_FALSE(engine->snapshotWAVDataForLivePreview(0.0)) << "nothing recorded yet";
    feed(test::tone(48000, 1, 1.0, 440, 0.1f));

    // The argument is the least number of recorded seconds the caller wants. With less than that
    // the snapshot is empty.
    const std::optional<QByteArray> first = engine->snapshotWAVDataForLivePreview(0.5);
    ASSERT_TRUE(first);
    const test::WavHeaderFields h = test::readWavHeader(*first);
    EXPECT_EQ(qsizetype(h.dataSize), first->size() - 44);
    EXPECT_GT(h.dataSize, 0.5 * 32000);
    // The length comes from the snapshot's own header, at 32000 bytes per second. Asking for 10 ms
    // more than was recorded gives nothing, while asking for exactly that much succeeds.
    EXPECT_FALSE(engine->snapshotWAVDataForLivePreview(h.dataSize / 32000.0 + 0.01));
    EXPECT_TRUE(engine->snapshotWAVDataForLivePreview(h.dataSize / 32000.0));

    feed(test::tone(48000, 1, 0.5, 440, 0.1f));
    const std::optional<QByteArray> second = engine->snapshotWAVDataForLivePreview(0.5);
    ASSERT_TRUE(second);
    EXPECT_GT(second->size(), first->size());
    // Compared from byte 44 on, because the size fields in the two headers differ.
    EXPECT_EQ(second->left(first->size()).mid(44), first->mid(44)) << "a later snapshot holds everything before it";

    engine->cancelRecording();
    EXPECT_FALSE(engine->snapshotWAVDataForLivePreview(0.0));
    EXPECT_EQ(delegate.callCount(), 0);
}

// Fewer than ten recorded samples: the content diagnostic still gives a finite level.
TEST_F(AudioEngineTest, TheContentCheckCopesWithAFewSamples)
{
    input.setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("mic-1"), QStringLiteral("Built-in Microphone"), 16000, 1)});
    engine->setHotkeyHeld(true);
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    // Six frames at 16 kHz, the output rate, so that hardly any samples come out and the
    // diagnostic has very little to average.
    deliver(test::constant(16000, {0.1f}, 6 / 16000.0));
    time.advance(1s);
    engine->stopRecording();

    ASSERT_EQ(delegate.completed.size(), 1u);
    const qsizetype samples = (delegate.completed[0].wav.size() - 44) / 2;
    EXPECT_GT(samples, 0);
    EXPECT_LT(samples, 10);
    const QStringList lines = logs.texts().filter(QStringLiteral("Overall RMS: "));
    ASSERT_EQ(lines.size(), 1);
    // A level worked out by dividing by a count of zero would be printed as nan or inf.
    EXPECT_FALSE(lines[0].contains(QStringLiteral("nan"), Qt::CaseInsensitive));
    EXPECT_FALSE(lines[0].contains(QStringLiteral("inf"), Qt::CaseInsensitive));
}

TEST_F(AudioEngineTest, SilenceIsDeliveredAndOnlyMarkedByTheContentDiagnostic)
{
    engine->setHotkeyHeld(true);
    // The helper already checks that the recording was delivered. The log lines are the only sign
    // that it was judged silent.
    record(test::silence(48000, 1, 1.0));
    EXPECT_EQ(logs.count({QStringLiteral("Audio below minimum content threshold - truly silent")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("⚠️ [AudioEngine] Legacy audio content diagnostic")}), 1);
}

TEST_F(AudioEngineTest, SavesDeliveredRecordingsOnlyWhenTheSettingIsOn)
{
    bool saveSetting = false;
    std::vector<AccountDataLease> savedFor;
    AudioEngineServices services;
    // Reads the variable each time it is called, so flipping the setting below takes effect for
    // the next recording without a new engine.
    services.saveAudioRecordings = [&] { return saveSetting; };
    // The name returned here is what the engine later gives as the last saved file. The lease says
    // whose recording it is, and the test compares it with the signed-in account.
    services.saveRecording = [&](const QByteArray&, const AccountDataLease& owner) {
        savedFor.push_back(owner);
        return std::optional<QString>(QStringLiteral("recording_2026-01-01_09-00-00.wav"));
    };
    makeEngine(services);
    engine->setHotkeyHeld(true);

    record(test::tone(48000, 1, 1.0, 440, 0.1f));
    EXPECT_TRUE(savedFor.empty());
    // A recording that was delivered but not saved leaves no file name behind.
    EXPECT_FALSE(engine->lastSavedRecordingFileName());

    saveSetting = true;
    delegate.completed.clear();
    record(test::tone(48000, 1, 1.0, 440, 0.1f));
    ASSERT_EQ(savedFor.size(), 1u);
    EXPECT_EQ(savedFor[0], scope.current());
    EXPECT_EQ(engine->lastSavedRecordingFileName(), QStringLiteral("recording_2026-01-01_09-00-00.wav"));
}

TEST_F(AudioEngineTest, WithoutASaveHookKeptRecordingsGoToTheAccountsPrivateFolder)
{
    AudioEngineServices services;
    // Only the setting is supplied and no save hook, so the engine writes the files itself.
    services.saveAudioRecordings = [] { return true; };
    makeEngine(services);
    engine->setHotkeyHeld(true);
    time.clock().setWallNow(QDateTime::currentDateTimeUtc());

    const QByteArray first = record(test::tone(48000, 1, 1.0, 440, 0.1f));
    const std::optional<QString> firstName = engine->lastSavedRecordingFileName();
    delegate.completed.clear();
    const QByteArray second = record(test::tone(48000, 1, 1.0, 880, 0.1f));
    const std::optional<QString> secondName = engine->lastSavedRecordingFileName();
    ASSERT_TRUE(firstName && secondName);
    EXPECT_NE(*firstName, *secondName) << "two saves in one second keep both";

    // The folder is named after the account id in lower case and without braces, although the
    // constant above is written in capitals.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        + QStringLiteral("/Ploxen/Recordings/Accounts/6f9619ff-8b86-d011-b42d-00c04fc964ff");
    EXPECT_EQ(test::readAll(folder + QLatin1Char('/') + *firstName), first);
    EXPECT_EQ(test::readAll(folder + QLatin1Char('/') + *secondName), second);
    // Octal: read, write and enter for the owner, nothing for group and others.
    EXPECT_EQ(test::modeOf(folder), 0700);
    // Whole files are counted, with their headers, and clearing brings the total back to zero.
    EXPECT_EQ(engine->getSavedRecordingsSize(), first.size() + second.size());
    engine->clearSavedRecordings();
    EXPECT_EQ(engine->getSavedRecordingsSize(), 0);
}

TEST_F(AudioEngineTest, StartupDiagnosticsSnapshotTheArmedAttemptOnce)
{
    engine->prewarm();
    engine->setHotkeyHeld(true);
    engine->configureStartupDictationDiagnostics(1, 0.5);
    // Replaces the attempt armed just before, so the values 1 and 0.5 must not show up in the log
    // line or the snapshot.
    engine->configureStartupDictationDiagnostics(2, 3.25);
    EXPECT_EQ(logs.count({QStringLiteral("🧪 [AudioEngine] Startup dictation diagnostics armed | attempt=2 | launchAge=3.25s | "
                                         "prewarmed=1 | engineReady=1 | inputFormat=48000.0-1-1-mic-1")}),
              1);
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    // Three levels chosen so that the figures differ: the first is 0.1, the average (0.1 + 0.3 +
    // 0.2) / 3 = 0.2 and the peak 0.3. Mixing up any two of them would show.
    deliver(test::constant(48000, {0.1f}, 2048.0 / 48000));
    deliver(test::constant(48000, {0.3f}, 2048.0 / 48000));
    deliver(test::constant(48000, {0.2f}, 2048.0 / 48000));
    time.advance(1s);
    engine->stopRecording();

    const std::optional<StartupDictationDiagnosticsSnapshot> snapshot = engine->consumeStartupDictationDiagnosticsSnapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->attemptIndex, 2) << "arming twice keeps the second";
    EXPECT_DOUBLE_EQ(snapshot->launchAgeSeconds, 3.25);
    EXPECT_TRUE(snapshot->isPrewarmed);
    EXPECT_TRUE(snapshot->engineWasReady);
    EXPECT_EQ(snapshot->inputFormatSignature, QStringLiteral("48000.0-1-1-mic-1"));
    EXPECT_TRUE(snapshot->firstBufferReceived);
    ASSERT_TRUE(snapshot->firstBufferRms && snapshot->averageRms && snapshot->peakRms);
    EXPECT_FLOAT_EQ(*snapshot->firstBufferRms, 0.1f);
    EXPECT_FLOAT_EQ(*snapshot->averageRms, 0.2f);
    EXPECT_FLOAT_EQ(*snapshot->peakRms, 0.3f);
    EXPECT_EQ(snapshot->bufferCount, 3);
    EXPECT_FALSE(engine->consumeStartupDictationDiagnosticsSnapshot()) << "a snapshot is consumed once";
}

TEST_F(AudioEngineTest, StartupDiagnosticsWithoutBuffersOrAfterAFailedStart)
{
    // Armed while there is no engine yet. The start that follows prewarms it and brings both
    // readiness fields up to date.
    engine->configureStartupDictationDiagnostics(1, 0.1);
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    time.advance(1s);
    engine->stopRecording();
    const std::optional<StartupDictationDiagnosticsSnapshot> quiet = engine->consumeStartupDictationDiagnosticsSnapshot();
    ASSERT_TRUE(quiet);
    EXPECT_TRUE(quiet->isPrewarmed) << "armed before prewarming; the start prewarmed it";
    EXPECT_TRUE(quiet->engineWasReady) << "armed with no engine; set at the start";
    EXPECT_FALSE(quiet->firstBufferReceived);
    // Without buffers the levels have no value at all, which tells "nothing was heard" apart from
    // a measured level of zero.
    EXPECT_FALSE(quiet->firstBufferRms);
    EXPECT_FALSE(quiet->averageRms);
    EXPECT_FALSE(quiet->peakRms);
    EXPECT_EQ(quiet->bufferCount, 0);

    engine->configureStartupDictationDiagnostics(2, 5.0);
    input.failNextStart({AudioInputError::Kind::openFailed, QStringLiteral("busy")});
    EXPECT_EQ(engine->startRecording().status, AudioEngineStatus::failed);
    EXPECT_FALSE(engine->consumeStartupDictationDiagnosticsSnapshot()) << "a failed start drops the armed attempt";

    engine->configureStartupDictationDiagnostics(3, 6.0);
    // Clearing drops an attempt that was armed but never started.
    engine->clearStartupDictationDiagnostics();
    EXPECT_FALSE(engine->consumeStartupDictationDiagnosticsSnapshot());
}

TEST_F(AudioEngineTest, TracesTheStartForTheLatencyToken)
{
    const QUuid token = QUuid::createUuid();
    std::vector<std::pair<QString, QMap<QString, QString>>> marks;
    AudioEngineServices services;
    // The hook supplies the token, and the engine has to pass the same one along with each mark,
    // as the check in the next hook demands.
    services.currentLatencyToken = [&] { return std::optional(token); };
    services.logLatencyMark = [&](const QString& mark, const std::optional<QUuid>& t, const QMap<QString, QString>& details) {
        EXPECT_EQ(t, token);
        marks.emplace_back(mark, details);
    };
    makeEngine(services);
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);

    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].first, QStringLiteral("audio_start_entry"));
    // Both are "0" because makeEngine has just built the engine and nothing has prewarmed it. The
    // mark describes the state on entry, before the start itself prepares anything.
    EXPECT_EQ(marks[0].second, (QMap<QString, QString>{{QStringLiteral("prewarmed"), QStringLiteral("0")},
                                                        {QStringLiteral("has_engine"), QStringLiteral("0")}}));
    EXPECT_EQ(marks[1].first, QStringLiteral("audio_engine_start_call"));
    EXPECT_TRUE(marks[1].second.isEmpty());
}

// The capture thread is a real other thread here: buffers and stop meet under the audio lock.
TEST_F(AudioEngineTest, BuffersFromAnotherThreadEndUpInTheRecording)
{
    engine->setHotkeyHeld(true);
    ASSERT_EQ(engine->startRecording().status, AudioEngineStatus::started);
    std::atomic<bool> done{false};
    std::thread capture([&] {
        const WavAudio second = test::tone(48000, 1, 2.0, 440, 0.1f);
        // Replayed without a time callback, so the capture thread leaves the virtual clock alone
        // and only the test's own thread moves it.
        EXPECT_TRUE(input.replay(second).ok());
        done = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return done.load(); }));
    capture.join();
    // Runs whatever the capture thread queued for this thread, so that the level count below is
    // complete.
    test::processEvents();
    // The replay did not move the clock, so the recording has no length until now and would be too
    // short.
    time.advance(3s);
    engine->stopRecording();
    ASSERT_EQ(delegate.completed.size(), 1u);
    EXPECT_NEAR(double(delegate.completed[0].wav.size() - 44), 64000.0, 2.0);
    // One level per block, the division rounded up: 96000 / 2048 is 46.9, so 47 blocks with the
    // last one partly filled.
    EXPECT_EQ(delegate.levels.size(), size_t((96000 + 2047) / 2048));
}

}  // namespace

namespace {

TEST(AudioEngineWav, TheHeaderDescribesUpToTheLargestCountItsSizesHold)
{
    // The chunk size is the sample bytes plus 36 and must fit 32 bits: 4294967295 - 36 =
    // 4294967259. One byte more would wrap the field round to a tiny size, so no header is made,
    // and a negative count is refused as well.
    const std::optional<QByteArray> largest = AudioEngine::wavHeader(AudioEngine::maxWavSampleBytes);
    ASSERT_TRUE(largest);
    ASSERT_EQ(largest->size(), 44);
    EXPECT_EQ(test::readWavHeader(*largest).chunkSize, 0xFFFFFFFFu);
    EXPECT_EQ(test::readWavHeader(*largest).dataSize, 4294967259u);
    EXPECT_FALSE(AudioEngine::wavHeader(AudioEngine::maxWavSampleBytes + 1));
    EXPECT_FALSE(AudioEngine::wavHeader(-1));
}

TEST(AudioEngineWav, CreateWavDataAppendsTheSamplesUnchanged)
{
    // The length is given because the bytes include a zero, at which a constructor taking only the
    // text would stop.
    const QByteArray samples("\x01\x00\xff\x7f\x01\x80", 6);
    const std::optional<QByteArray> wav = AudioEngine::createWAVData(samples);
    ASSERT_TRUE(wav);
    // 44 bytes of header plus 6 of samples, and likewise 36 + 6 = 42 for the chunk size below.
    EXPECT_EQ(wav->size(), 50);
    EXPECT_EQ(wav->mid(44), samples);
    EXPECT_EQ(test::readWavHeader(*wav).dataSize, 6u);
    EXPECT_EQ(test::readWavHeader(*wav).chunkSize, 42u);
}

}  // namespace
