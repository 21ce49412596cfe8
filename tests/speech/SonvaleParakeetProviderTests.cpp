/*
 * Tests the speech provider at two depths. Two tests send requests through the inference client to
 * a worker process; the others use an in-memory engine that hands out prepared answers in order
 * and records each decode it is asked for. The usual path is to make a provider, initialize it,
 * queue answers, transcribe a generated WAV image and compare text, metrics and the number of
 * decodes. That number carries much of the weight, as it shows whether a failure led to a second
 * decode. The last test needs no provider and checks the static helpers by value.
 */
#include "speech/SonvaleParakeetProvider.h"

#include "inference/InferenceClient.h"
#include "platform/Scheduler.h"
#include "platform/WavFile.h"
#include "speech/SpeechTestFakes.h"
#include "support/BuildPaths.h"
#include "support/EventLoop.h"
#include "support/RealComponents.h"
#include "support/TinyTransducerModel.h"
#include "support/TaskResult.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>


namespace ploxen {
namespace {

using namespace std::chrono_literals;

class SonvaleParakeetProviderTests : public ::testing::Test {
protected:
    // `folder` is declared before `cache` and so is initialized first; the path taken from it here
    // depends on that order.
    SonvaleParakeetProviderTests() : cache(folder.filePath(QStringLiteral("model"))) {}

    // The provider gets plain pointers to the engine and the cache, so both have to outlive it.
    // Tests therefore declare the engine before the provider. Without a mode the choice is left to
    // the provider.
    std::unique_ptr<SonvaleParakeetProvider> makeProvider(OnDeviceSpeechEngine& engine,
                                                          std::optional<SonvaleASRMode> mode = std::nullopt)
    {
        SonvaleParakeetProvider::Dependencies deps;
        deps.engine = &engine;
        deps.modelCache = &cache;
        // Reads the fixture's flag at the time of the call, so the fixture has to outlive the
        // provider.
        deps.liveStreamingEnabled = [this] { return liveStreaming; };
        // A clock that stands still: any span measured between two readings of it is 0, which
        // keeps timings repeatable.
        deps.systemUptime = [] { return 100.0; };
        return std::make_unique<SonvaleParakeetProvider>(std::move(deps), std::nullopt, mode);
    }

    QTemporaryDir folder;
    test::FakeParakeetModelCache cache;
    bool liveStreaming = false;
};

TEST_F(SonvaleParakeetProviderTests, TheRealRecognizerInTheWorkerPreparesAndDecodes)
{
    if (!QFileInfo::exists(test::sherpaOnnxTestLibraryPath()))
        PLOXEN_MISSING_REAL_COMPONENT() << "the sherpa-onnx package is not installed (scripts/bootstrap installs it)";
    // The files must be in the cache's v3 directory before initialize(), which has the worker load
    // them from there.
    ASSERT_TRUE(test::writeTinyTransducerModel(cache.parakeetDirectory(ParakeetVersion::v3)))
        << test::tinyModelUnavailableReason().toStdString();
    // Each object is handed the one before it, so they have to be declared in this order; they are
    // destroyed in reverse, provider first and scheduler last.
    QtScheduler scheduler;
    InferenceClient::Options options;
    options.workerProgram = test::inferenceWorkerPath();
    InferenceClient client(options, scheduler);
    WorkerSpeechEngine engine(client);
    auto provider = makeProvider(engine);

    QList<std::pair<double, QString>> reports;
    // The answer comes from another process, so the event loop has to run until it arrives. Tests
    // with the in-memory engine use finishOnNow() instead.
    auto initialized = test::resultOnEventLoop(provider->initialize([&](double f, const QString& m) { reports.append({f, m}); }));
    ASSERT_TRUE(initialized && initialized->ok()) << (initialized ? initialized->error().localizedDescription().toStdString() : "");
    EXPECT_EQ(provider->status(), STTProviderStatus::ready());
    // Guards the index size() - 3 below, which would be negative with fewer than three reports.
    ASSERT_GE(reports.size(), 3);
    EXPECT_EQ(reports.first(), std::make_pair(0.0, QStringLiteral("verifying_assets:Using saved files.")));
    // Loading begins at 0.98, just above the 0.97 at which the download's share ends. The one
    // report between this and the final 1.0 is left open.
    EXPECT_EQ(reports.at(reports.size() - 3), std::make_pair(0.98, QStringLiteral("initializing_runtime:Initializing local runtime.")));
    EXPECT_EQ(reports.last(), std::make_pair(1.0, QStringLiteral("ready:Ready.")));

    // The configuration is read, changed and set back, so fields other than the language keep
    // their values.
    STTProviderConfig config = provider->config();
    config.language = QStringLiteral("de");
    provider->setConfig(config);
    auto result = test::resultOnEventLoop(provider->transcribe(test::speechTestWav(2.0), {}, {}));
    ASSERT_TRUE(result && result->ok()) << (result ? result->error().localizedDescription().toStdString() : "");
    // The tiny model is there to be run, not to be accurate, so the text only has to be non-empty.
    EXPECT_FALSE(result->value().text.isEmpty());
    EXPECT_EQ(result->value().language, std::optional<QString>(QStringLiteral("de")));
    EXPECT_EQ(result->value().providerInfo,
              (ProviderInfo{QStringLiteral("sonvale-parakeet"), QStringLiteral("parakeet-tdt-0.6b-v3"), QStringLiteral("v3"),
                            QStringLiteral("Sonvale"), true}));
    // The route is a warm one because initialize() has already loaded the model.
    EXPECT_EQ(result->value().latencyDiagnostics->route, QStringLiteral("local_sonvale_batch_warm"));

    // A worker that dies between requests costs nothing: the next request loads the model again.
    client.stopWorker();
    auto again = test::resultOnEventLoop(provider->transcribe(test::speechTestWav(1.0), {}, {}));
    ASSERT_TRUE(again && again->ok());
    // One start served initialize() and the first transcription, the second came with the request
    // after the stop. A higher count would mean a worker was started needlessly.
    EXPECT_EQ(client.workerStarts(), 2);
}

TEST_F(SonvaleParakeetProviderTests, AMissingRecognizerLibraryLeavesTheProviderUnavailable)
{
    QtScheduler scheduler;
    InferenceClient::Options options;
    options.workerProgram = test::inferenceWorkerPath();
    // The worker program itself is the usual one; only the library path it is given leads nowhere.
    // The failure therefore arises inside the worker and has to travel back through client and
    // engine to the provider's status.
    options.environment.insert(QStringLiteral("PLOXEN_SHERPA_ONNX_LIBRARY"), QStringLiteral("/nonexistent/lib.so"));
    InferenceClient client(options, scheduler);
    WorkerSpeechEngine engine(client);
    auto provider = makeProvider(engine);
    auto initialized = test::resultOnEventLoop(provider->initialize());
    ASSERT_TRUE(initialized && !initialized->ok());
    EXPECT_EQ(provider->status().kind(), STTProviderStatus::Kind::unavailable);
}

TEST_F(SonvaleParakeetProviderTests, ARequestBeforeReadinessFailsWithItsStatusAndReportsMetricsOnce)
{
    InMemorySpeechEngine engine;
    auto provider = makeProvider(engine);
    // The status is set directly, without initialize(), to hold the provider in a state where no
    // model is loaded. Its name then appears in the error text.
    provider->setStatus(STTProviderStatus::cached());
    QList<std::pair<SonvaleASRMetrics, QString>> reported;
    const auto snapshot = provider->makeRequestSnapshot(SonvaleRequestPurpose::final, QUuid::createUuid(), std::nullopt, 1.0, 2.0);
    auto outcome = test::finishOnNow(provider->transcribeObserved(test::speechTestWav(2.0), snapshot, {},
                                                                  [&](const SonvaleASRMetrics& m, const QString& r) { reported.append({m, r}); }, {}));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().localizedDescription(), QStringLiteral("Provider not ready: Cached"));
    // A request turned away early still reports its metrics, exactly once. The assertion also
    // protects the first() calls below from an empty list.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first().second, QStringLiteral("ProviderError"));
    EXPECT_EQ(reported.first().first.windowInferenceStatus, QStringLiteral("failed_before_provider_ready"));
    EXPECT_EQ(reported.first().first.tempWAVMs, 0);
    // Setup was never reached, so its time has no value at all, which differs from a measured 0.
    EXPECT_FALSE(reported.first().first.managerSetupMs.has_value());
    EXPECT_TRUE(engine.decodes.isEmpty());
}

TEST_F(SonvaleParakeetProviderTests, AFailedStreamingReplayFallsBackToOneBatchDecodeButACancelledOneEnds)
{
    InMemorySpeechEngine engine;
    auto provider = makeProvider(engine, SonvaleASRMode::streamingReplay);
    ASSERT_TRUE(test::finishOnNow(provider->initialize()).ok());

    // Answers are used up in order: the first replay window gets the error, the batch decode that
    // follows gets the text. The replay must stop at the failed window, or a later window would
    // take the batch answer.
    engine.decodeAnswers = {failure(SpeechError::other(QStringLiteral("WindowError"), QStringLiteral("window failed"))),
                            QStringLiteral("  batch \n text  ")};
    const auto snapshot = provider->makeRequestSnapshot(SonvaleRequestPurpose::final, QUuid::createUuid(), std::nullopt, 1.0, 20.0);
    auto observed = test::finishOnNow(provider->transcribeObserved(test::speechTestWav(20.0), snapshot, {}, {}, {}));
    ASSERT_TRUE(observed.ok());
    EXPECT_EQ(observed.value().result.text, QStringLiteral("batch text"));
    // The provider was made for streaming replay, yet the completed mode names what produced the
    // text. The fallback reason is the type name of the window's error, not its message.
    EXPECT_EQ(observed.value().metrics.completedMode, std::optional(SonvaleASRMode::batchWarm));
    EXPECT_EQ(observed.value().metrics.fallbackMode, std::optional(SonvaleASRMode::batchWarm));
    EXPECT_EQ(observed.value().metrics.fallbackReason, std::optional<QString>(QStringLiteral("WindowError")));
    EXPECT_EQ(observed.value().result.latencyDiagnostics->route, QStringLiteral("local_sonvale_batch_warm"));

    // Cleared so that the count below covers only the second request, which runs on the same
    // provider and snapshot.
    engine.decodes.clear();
    engine.decodeAnswers = {failure(SpeechError::cancelled())};
    auto cancelled = test::finishOnNow(provider->transcribeObserved(test::speechTestWav(20.0), snapshot, {}, {}, {}));
    ASSERT_FALSE(cancelled.ok());
    EXPECT_TRUE(cancelled.error().isTaskCancellation());
    EXPECT_EQ(engine.decodes.size(), 1) << "a cancelled replay must not be decoded again as a batch";
}

// The recognizer gets the recording's samples from memory: the recording code's own image hands
// its data over byte for byte, another image is converted to 16-bit samples, a broken one fails
// before any decode.
TEST_F(SonvaleParakeetProviderTests, TheRecognizerGetsTheRecordingsSamplesFromMemory)
{
    const QByteArray plain = test::speechTestWav(0.5);
    WavAudio floats;
    floats.sampleRate = 16000;
    // Five samples that include both ends of the range, so the conversion is checked at full scale
    // in either direction.
    floats.channels = {{0.0f, 0.5f, -0.5f, 1.0f, -1.0f}};
    const QByteArray asFloat = WavFile::encodeFloat32(floats);
    QByteArray converted(10, Qt::Uninitialized);
    // Builds the expected bytes independently of the provider: scale by 32767, round, store
    // little-endian at offset 2 * i. Thus 0.5 gives 16383.5, rounded away from zero to 16384, and
    // -1.0 gives -32767. The loop fills all 10 bytes, so the uninitialized buffer is fully
    // written.
    for (int i = 0; i < 5; ++i)
        qToLittleEndian<qint16>(static_cast<qint16>(std::lround(floats.channels[0][size_t(i)] * 32767.0f)), converted.data() + 2 * i);
    // A data chunk that claims more than the image holds is read as far as it goes.
    QByteArray truncated = plain.left(44 + 400);

    // `decoded` holds the samples the engine must receive; no value means the request must fail
    // without a decode. The truncated image has a header written for half a second, 16000 bytes,
    // but only 400 follow it, and those 400 are expected.
    const struct {
        const char* name;
        QByteArray wav;
        std::optional<QByteArray> decoded;
    } cases[] = {
        {"plain 16-bit mono", plain, plain.mid(44)},
        {"truncated data chunk", truncated, truncated.mid(44)},
        {"32-bit float", asFloat, converted},
        {"not a WAV image", QByteArray("RIFF\0\0\0\0WAVEjunk"), std::nullopt},
    };
    for (const auto& c : cases) {
        InMemorySpeechEngine engine;
        // Batch mode is fixed here so that a readable image leads to exactly one decode of the
        // whole recording, with no replay windows in the list.
        auto provider = makeProvider(engine, SonvaleASRMode::batchWarm);
        ASSERT_TRUE(test::finishOnNow(provider->initialize()).ok());
        auto outcome = test::finishOnNow(provider->transcribe(c.wav, {}, {}));
        EXPECT_EQ(outcome.ok(), c.decoded.has_value()) << c.name;
        ASSERT_EQ(engine.decodes.size(), c.decoded ? 1 : 0) << c.name;
        if (c.decoded)
            EXPECT_EQ(engine.decodes.first().pcm16, *c.decoded) << c.name;
    }
}

TEST_F(SonvaleParakeetProviderTests, TheStreamingReplayReportsPartialsAndFeedProgressAndReturnsTheWholeDecode)
{
    InMemorySpeechEngine engine;
    auto provider = makeProvider(engine, SonvaleASRMode::streamingReplay);
    ASSERT_TRUE(test::finishOnNow(provider->initialize()).ok());
    // The 20 seconds are cut into three windows, which take the first three answers, the last of
    // them blank. The fourth goes to the decode of the whole recording.
    engine.decodeAnswers = {QStringLiteral("first window"), QStringLiteral("second window"), QStringLiteral("  "),
                            QStringLiteral("whole recording")};
    QList<std::pair<QString, float>> progress;
    const auto snapshot = provider->makeRequestSnapshot(SonvaleRequestPurpose::final, QUuid::createUuid(), std::nullopt, 1.0, 20.0);
    auto observed = test::finishOnNow(provider->transcribeObserved(
        test::speechTestWav(20.0), snapshot, [&](const QString& t, float f) { progress.append({t, f}); }, {}, {}));
    ASSERT_TRUE(observed.ok());
    // The returned text is that of the final whole decode; the window texts serve only as partials
    // and are not joined into the result.
    EXPECT_EQ(observed.value().result.text, QStringLiteral("whole recording"));
    EXPECT_EQ(observed.value().metrics.completedMode, std::optional(SonvaleASRMode::streamingReplay));
    EXPECT_EQ(observed.value().metrics.streamingWindowCount, std::optional(3));
    // 320,000 / 4096 is 78.125, so 78 full buffers are followed by one of 512 frames.
    EXPECT_EQ(observed.value().metrics.inputBufferCount, std::optional(79));  // 320,000 frames in 4096-frame buffers
    EXPECT_TRUE(progress.contains(std::make_pair(QStringLiteral("first window"), 0.82f)));
    EXPECT_TRUE(progress.contains(std::make_pair(QStringLiteral("second window"), 0.82f)));
    EXPECT_EQ(progress.first(), std::make_pair(QStringLiteral("Transcribing..."), 0.12f));
    EXPECT_EQ(progress.last(), std::make_pair(QStringLiteral("Finalizing..."), 1.0f));
    // 20 seconds at 16,000 frames of 2 bytes each make 640,000 bytes, which shows that the last
    // decode got the complete recording and not just the final window.
    EXPECT_EQ(engine.decodes.last().pcm16.size(), 20 * 32000);
}

TEST_F(SonvaleParakeetProviderTests, BoostingIsTriedOnceWhenTheVocabularyIsMissingAndBiasesTheDecodeWhenPresent)
{
    InMemorySpeechEngine engine;
    auto provider = makeProvider(engine);
    ASSERT_TRUE(test::finishOnNow(provider->initialize()).ok());
    EXPECT_EQ(provider->vocabularyBoostRuntime({}).status, SonvaleCTCStatus::noVocabularyHints);
    cache.vocabularyReady = false;
    // The same question gets two different answers: the first finds the vocabulary missing, the
    // second only recalls that an attempt was made. This spares later requests from trying again
    // each time.
    EXPECT_EQ(provider->vocabularyBoostRuntime({QStringLiteral("a b c")}).status, SonvaleCTCStatus::notInstalled);
    EXPECT_EQ(provider->vocabularyBoostRuntime({QStringLiteral("a b c")}).status, SonvaleCTCStatus::unavailableAfterAttempt);

    // Unloading and initializing again clears the remembered attempt, so the vocabulary now in
    // place is looked at afresh.
    provider->unload();
    ASSERT_TRUE(test::writeTinyTransducerModel(cache.parakeetDirectory(ParakeetVersion::v3))) << test::tinyModelUnavailableReason().toStdString();
    cache.vocabularyReady = true;
    ASSERT_TRUE(test::finishOnNow(provider->initialize()).ok());
    // A hint was given but the tiny model's vocabulary cannot spell it, which is reported
    // differently from having no hints at all.
    EXPECT_EQ(provider->vocabularyBoostRuntime({QStringLiteral("xyz")}).status, SonvaleCTCStatus::noEncodableTerms);
    const auto resolution = provider->vocabularyBoostRuntime({QStringLiteral("a b"), QStringLiteral("xyz")});
    ASSERT_EQ(resolution.status, SonvaleCTCStatus::ready);
    // A term that cannot be encoded is dropped without spoiling the others. "a b" becomes "▁a ▁b",
    // where the mark before each piece stands for the start of a word.
    EXPECT_EQ(resolution.runtime->hotwords, QStringList{QStringLiteral("▁a ▁b")});

    STTProviderConfig config = provider->config();
    config.vocabularyHints = {QStringLiteral("a b")};
    provider->setConfig(config);
    ASSERT_TRUE(test::finishOnNow(provider->transcribe(test::speechTestWav(1.0), {}, {})).ok());
    EXPECT_EQ(engine.decodes.last().hotwords, QStringList{QStringLiteral("▁a ▁b")});

    // A failed boosted decode falls back to a plain one, unless the request was cancelled.
    engine.decodes.clear();
    engine.decodeAnswers = {failure(SpeechError::other(QStringLiteral("WorkerStopped"), QStringLiteral("stopped"))),
                            QStringLiteral("plain text")};
    auto fallback = test::finishOnNow(provider->transcribe(test::speechTestWav(1.0), {}, {}));
    ASSERT_TRUE(fallback.ok());
    // The first decode used up the error, the second the plain text; one decode would mean no
    // fallback took place.
    EXPECT_EQ(engine.decodes.size(), 2);
}

TEST_F(SonvaleParakeetProviderTests, ACancelThatSurfacesAsAnotherErrorNeverStartsASecondDecode)
{
    // Cancelling stops the worker, so the decode in flight fails as a lost worker rather than as
    // cancelled. Each road that falls back to another decode after a failure must end there.
    struct Case {
        const char* name;
        SonvaleASRMode mode;
        QStringList hints;
    };
    const Case cases[] = {
        {"a boosted batch decode does not fall back to a plain one", SonvaleASRMode::batchWarm, {QStringLiteral("a b")}},
        {"a streaming replay does not fall back to a batch decode", SonvaleASRMode::streamingReplay, {}},
    };
    // Boosting needs both the model files and a ready vocabulary. Without them the hints would
    // give no hotwords, and the first case would run a plain decode with nothing to fall back
    // from.
    ASSERT_TRUE(test::writeTinyTransducerModel(cache.parakeetDirectory(ParakeetVersion::v3))) << test::tinyModelUnavailableReason().toStdString();
    cache.vocabularyReady = true;
    for (const Case& c : cases) {
        InMemorySpeechEngine engine;
        auto provider = makeProvider(engine, c.mode);
        ASSERT_TRUE(test::finishOnNow(provider->initialize()).ok()) << c.name;
        STTProviderConfig config = provider->config();
        config.vocabularyHints = c.hints;
        provider->setConfig(config);
        // The second answer is bait: a decode started after the cancel would succeed with this
        // text, and the request would wrongly come out as ok.
        engine.decodeAnswers = {failure(SpeechError::other(QStringLiteral("InferenceWorkerError"), QStringLiteral("stopped"))),
                                QStringLiteral("decoded again")};
        CancellationToken token;
        // The cancel falls while the decode is being asked for, so the token is already cancelled
        // when the worker error is handled. The lambda holds a copy, which works because copies of
        // a token share one state.
        engine.onDecode = [token] { token.cancel(); };
        auto cancelled = test::finishOnNow(provider->transcribe(test::speechTestWav(1.0), {}, token));
        ASSERT_FALSE(cancelled.ok()) << c.name;
        // The engine reported a worker error, so the provider has to consult the token to give the
        // caller a cancellation instead.
        EXPECT_TRUE(cancelled.error().isCancellation()) << c.name;
        EXPECT_EQ(engine.decodes.size(), 1) << c.name;
        if (!c.hints.isEmpty())
            EXPECT_FALSE(engine.decodes.first().hotwords.isEmpty()) << c.name << ": the boosted decode ran first";
    }
}

TEST(SonvaleParakeetProviderValues, WavDurationsTidyingHintsAndReplayArithmetic)
{
    EXPECT_EQ(SonvaleParakeetProvider::audioDurationSeconds(test::speechTestWav(1.0)), std::optional(1.0));
    // A recording without samples is still valid and lasts 0 seconds; an empty result is kept for
    // images that cannot be read as expected.
    EXPECT_EQ(SonvaleParakeetProvider::audioDurationSeconds(test::speechTestWav(0.0)), std::optional(0.0));
    QByteArray stereo = test::speechTestWav(1.0);
    // Byte 22 of a WAV header is the low byte of the channel count, so the image now claims two
    // channels.
    stereo[22] = 2;
    EXPECT_FALSE(SonvaleParakeetProvider::audioDurationSeconds(stereo));
    QByteArray floatFormat = test::speechTestWav(1.0);
    // Byte 20 is the low byte of the format tag, where 1 means integer PCM and 3 means floating
    // point.
    floatFormat[20] = 3;
    EXPECT_FALSE(SonvaleParakeetProvider::audioDurationSeconds(floatFormat));
    // Only 956 data bytes follow the header that was written for 32000, so no duration is given.
    // The recognizer's path is more lenient and reads a cut-off chunk as far as it goes.
    EXPECT_FALSE(SonvaleParakeetProvider::audioDurationSeconds(test::speechTestWav(1.0).left(1000)));

    EXPECT_EQ(SonvaleParakeetProvider::tidied(QStringLiteral("  one\ntwo   three  ")), QStringLiteral("one two three"));

    const QStringList hints = SonvaleParakeetProvider::normalizedVocabularyHints(
        {QStringLiteral("Kubernetes"), QStringLiteral("  kubernetes "), QStringLiteral("Kübernetes"), QStringLiteral("ab"),
         QString(81, QLatin1Char('x')), QString(80, QLatin1Char('y')), QStringLiteral("\u200b\u0001 ")});
    // The first spelling wins: the second entry equals it after trimming and ignoring case, the
    // third after ignoring the accent as well. "ab" is too short, 81 characters are one too many
    // while 80 still pass, and the last entry has nothing visible left.
    EXPECT_EQ(hints, (QStringList{QStringLiteral("Kubernetes"), QString(80, QLatin1Char('y'))}));
    QStringList many;
    for (int i = 0; i < 50; ++i)
        many.append(QStringLiteral("term %1").arg(i));
    EXPECT_EQ(SonvaleParakeetProvider::normalizedVocabularyHints(many).size(), 40);

    // 48,000 frames at 16,000 per second are 3 seconds and fit one window of 8; 160,000 are 10
    // seconds and need a second, partly filled one. No frames or a rate of 0 give 0 windows,
    // without a division by zero.
    EXPECT_EQ(SonvaleParakeetProvider::estimatedStreamingWindowCount(48000, 16000, 8), 1);
    EXPECT_EQ(SonvaleParakeetProvider::estimatedStreamingWindowCount(160000, 16000, 8), 2);
    EXPECT_EQ(SonvaleParakeetProvider::estimatedStreamingWindowCount(0, 16000, 8), 0);
    EXPECT_EQ(SonvaleParakeetProvider::estimatedStreamingWindowCount(1, 0, 8), 0);
    // After 8192 of 10,000 frames only 1808 remain, so the last buffer is shorter than 4096. At
    // the end, for an empty recording or for a negative position there is no next buffer, which is
    // what ends a replay loop.
    EXPECT_EQ(SonvaleParakeetProvider::nextStreamingReplayFrameCount(10000, 8192, 4096), std::optional<qint64>(1808));
    EXPECT_FALSE(SonvaleParakeetProvider::nextStreamingReplayFrameCount(10000, 10000, 4096));
    EXPECT_FALSE(SonvaleParakeetProvider::nextStreamingReplayFrameCount(0, 0, 4096));
    EXPECT_FALSE(SonvaleParakeetProvider::nextStreamingReplayFrameCount(10, -1, 4096));
}

}  // namespace
}  // namespace ploxen
