// The meeting pipeline's own work, without recognizer or model: one 30-second chunk's result cut
// into blocks (budget 5 ms), the extractive summary of a two-hour transcript (budget 200 ms), and
// the main thread's share of saving a meeting beside 200 stored ones, about 10 MB (budget 16 ms:
// the list is copied on the main thread and encoded and written on the save queue). And one
// 30-second chunk through the on-device recognizer in the ploxen-inference worker: its real-time
// factor must stay below 1, or the chunks of a meeting queue up faster than they are transcribed.
// That runs the tiny random-weight model by default (the path, not words); PLOXEN_BENCH_MODEL
// names a folder with the real Parakeet export instead.
//
//   build/bench/MeetingProcessingBench --benchmark_counters_tabular=true
#include "harness/BenchInference.h"
#include "harness/BenchMain.h"
#include "inference/InferenceClient.h"
#include "meetings/MeetingPostProcessor.h"
#include "meetings/MeetingTranscriptPostProcessing.h"
#include "meetings/StreamingTranscriber.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "platform/WavFile.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "speech/OnDeviceSpeechEngine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>

#include <benchmark/benchmark.h>

using namespace ploxen;

namespace {

// speech() draws from this list at random, while the word timings in chunkIntoBlocks walk it in
// order and wrap round at its end.
const QStringList kWords{"we", "agreed", "to", "move", "the", "launch", "because", "budget", "review", "next", "week", "team",
                         "decision", "risk", "customer", "release", "notes", "Friday", "plan", "owner"};

// Draws everything from the caller's generator, so a fixed seed gives the same text on every run.
// About one word in twelve ends a sentence, and the text closes with a full stop whatever was
// drawn; zero words give just ".".
QString speech(int words, QRandomGenerator& random)
{
    QStringList out;
    for (int i = 0; i < words; ++i) {
        out << kWords[random.bounded(kWords.size())];
        // The stop is added to the word itself, so the join below still puts a space after it.
        if (random.bounded(12) == 0)
            out.last() += QLatin1Char('.');
    }
    return out.join(QLatin1Char(' ')) + QLatin1Char('.');
}

void chunkIntoBlocks(benchmark::State& state)
{
    QRandomGenerator random(7);
    STTTranscriptionResult result;
    result.text = speech(80, random);  // 30 s of speech
    QList<TranscriptionWordTiming> words;
    // A word starts every 0.37 s and lasts 0.3 s, which leaves a gap of 0.07 s. The last one, i =
    // 79, runs from 29.23 to 29.53 s and so stays inside the 30-second chunk.
    for (int i = 0; i < 80; ++i)
        words.append({kWords[i % kWords.size()], i * 0.37, i * 0.37 + 0.3, 0.9, false});
    result.wordTimings = words;
    const AudioChunk chunk{QStringLiteral("/tmp/chunk_000.wav"), 0, QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC), 30};
    for (auto _ : state) {
        const auto blocks = MeetingTranscriptPostProcessing::semanticBlocks(result, chunk);
        // The language hint is taken for each block inside the timed loop, so the figure covers
        // cutting and detection together.
        for (const auto& block : blocks)
            benchmark::DoNotOptimize(MeetingTranscriptPostProcessing::detectedLanguageHint(block.text));
        benchmark::DoNotOptimize(blocks);
    }
}
BENCHMARK(chunkIntoBlocks)->Unit(benchmark::kMicrosecond);

void extractiveSummaryOfTwoHours(benchmark::State& state)
{
    QRandomGenerator random(11);
    // 18,000 words at that pace make 120 minutes. The text is normalized once, before the loop, so
    // the figure leaves that step out.
    const QString transcript = MeetingPostProcessor::normalizedMeetingTranscript(speech(18000, random));  // 150 words a minute
    MeetingPostProcessor::Operations ops;
    ops.localModel = [](QString, QString, bool, CancellationToken) -> QCoro::Task<Result<QString, QString>> {
        co_return Result<QString, QString>(failure(QStringLiteral("no model")));
    };
    MeetingPostProcessor processor(ops, Scheduler::main());
    for (auto _ : state) {
        std::optional<MeetingSummaryDocument> document;
        // A QCoro task starts running when it is called, not when it is awaited, so the summary's
        // work happens within this statement and is timed without an event loop.
        auto task = [&]() -> QCoro::Task<void> {
            document = co_await processor.rankedExtractiveFallbackSummary(transcript, QStringLiteral("Meeting"), std::nullopt);
        }();
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(extractiveSummaryOfTwoHours)->Unit(benchmark::kMillisecond);

void saveMeetingBeside200(benchmark::State& state)
{
    // The locals are destroyed in reverse order: the store goes first, then its queue, the scope
    // and the domain, and the folder they write to is removed last.
    QTemporaryDir folder;
    FileDefaultsDomain domain(folder.path());
    NotificationCenter notifications;
    AccountDataScope scope(domain, notifications);
    scope.transition(QUuid::createUuid());
    ThreadSerialQueue saveQueue(QStringLiteral("com.ploxen.settings.save"));
    SettingsStore store(domain.standard(), scope, false, SettingsServices{}, saveQueue, Scheduler::main());
    QRandomGenerator random(3);
    QList<MeetingSession> meetings;
    for (int i = 0; i < 200; ++i)
        meetings.append(MeetingSession{.transcript = speech(8000, random), .duration = 3600});  // about 50 KB each
    store.meetingSessions = meetings;
    for (auto _ : state) {
        store.saveMeetingSession(MeetingSession{.transcript = speech(200, random), .duration = 60});
        // The queue is serial, so an empty job run with sync returns only after the save queued
        // before it is done. Waiting here untimed keeps the background encoding and writing out of
        // the figure and stops one round's write from overlapping the next save.
        state.PauseTiming();
        saveQueue.sync([] {});
        state.ResumeTiming();
    }
}
// The count is fixed because the untimed wait does not count towards the library's minimum time;
// left to choose, it could run many more rounds than the timed part suggests.
BENCHMARK(saveMeetingBeside200)->Unit(benchmark::kMillisecond)->Iterations(20);

// The folder is settled on the first call and kept for the process. An unset or empty
// PLOXEN_BENCH_MODEL selects the generated model. The script's outcome is not examined here; the
// caller learns whether the folder is usable by loading it.
QString meetingBenchModelFolder()
{
    // Static and declared before the folder's path, so the generated files outlast every use of
    // them and go when the process exits.
    static QTemporaryDir tiny;
    static const QString folder = [] {
        const QString real = qEnvironmentVariable("PLOXEN_BENCH_MODEL");
        if (!real.isEmpty())
            return real;
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {bench::helperScript(QStringLiteral("make_tiny_tdt_model.py")), tiny.path()});
        python.waitForFinished(60000);
        return tiny.path();
    }();
    return folder;
}

// A voice-like signal at 16 kHz, mono, as a WAV file image.
QByteArray meetingBenchChunkWav(double seconds)
{
    WavAudio audio{16000, {std::vector<float>(size_t(seconds * 16000))}};
    auto& samples = audio.channels.front();
    // At 16 kHz the first sine is a tone of about 79 Hz and the second a slow swell of about 1.8
    // Hz. Their product stays within 0.12 of zero, far from clipping.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.12 * std::sin(i * 0.031) * std::sin(i * 0.0007));
    return WavFile::encodePcm16(audio);
}

// The chunk's samples as the recognizer takes them: 16-bit little-endian PCM without a header.
QByteArray meetingBenchPcm16(const QByteArray& wav)
{
    // A file that does not decode, or has no channel, gives an empty array. Otherwise the first
    // channel alone is used, at its own sample rate.
    const auto decoded = WavFile::decode(wav);
    if (!decoded.ok() || decoded.value().channels.empty())
        return {};
    const auto& samples = decoded.value().channels.front();
    QByteArray pcm(qsizetype(samples.size()) * 2, '\0');
    // Clamping comes before scaling so that the rounded value fits 16 bits: 0.12 becomes 3932, and
    // 1.7 is held at 32767 instead of overflowing the cast. Each sample takes two bytes, hence the
    // offset 2 * i.
    for (size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian<qint16>(qint16(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767)), pcm.data() + 2 * i);
    return pcm;
}

// Chunk failures arrive through this delegate, so they are gathered here for the benchmark to
// check after each round; otherwise a failed chunk would pass as a fast one.
struct MeetingBenchFailures final : StreamingTranscriberDelegate {
    QStringList failures;
    void transcriberDidCompleteSegment(const StreamingTranscriptionSegment&) override {}
    void transcriberDidFailChunk(const AudioChunk&, const StreamingTranscriberError& error) override { failures << error.description; }
    void transcriberDidUpdateFullTranscript(const QString&) override {}
};

// One chunk file from queueing to its segments: read, decoded in the worker (model loaded
// beforehand, as it is while a meeting records), cut into blocks and cleaned without a model edit.
void meetingChunkRealTimeFactor(benchmark::State& state)
{
    constexpr double kChunkSeconds = 30;
    QtScheduler scheduler;
    InferenceClient client(bench::workerOptions(), scheduler);
    WorkerSpeechEngine engine(client);
    const auto loaded = bench::awaitTask(engine.loadModelSet(meetingBenchModelFolder()));
    if (!loaded.ok()) {
        state.SkipWithError(loaded.error().localizedDescription().toStdString().c_str());
        return;
    }
    const OnDeviceModelSet models = loaded.value();
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope(domain, notifications);
    scope.transition(QUuid::createUuid());

    StreamingTranscriber::Operations operations;
    // The engine is captured by reference and must outlive the transcriber; the model set is
    // copied into the closure.
    operations.transcribe = [&engine, models](QByteArray wav, qint64, QString,
                                              CancellationToken token) -> QCoro::Task<Result<STTTranscriptionResult, StreamingTranscriberError>> {
        QCoro::Task<Result<QString, SpeechError>> decoding = engine.transcribeSamples(models, meetingBenchPcm16(wav), {}, token);
        const Result<QString, SpeechError> text = co_await std::move(decoding);
        if (!text.ok())
            co_return Result<STTTranscriptionResult, StreamingTranscriberError>(
                failure(StreamingTranscriberError::transcriptionFailed(text.error().localizedDescription())));
        // Only the text is filled in and no word timings are set, unlike the result built in
        // chunkIntoBlocks.
        STTTranscriptionResult result;
        result.text = text.value();
        co_return Result<STTTranscriptionResult, StreamingTranscriberError>(result);
    };
    operations.deterministicCleanup = [](const QString& text) { return text.simplified(); };
    operations.modelEdit = [](QString, QString, CancellationToken) -> QCoro::Task<Result<QString, QString>> {
        co_return Result<QString, QString>(failure(QStringLiteral("no model")));
    };
    operations.normalizeModelOutput = [](const QString& text) { return text; };

    QTemporaryDir chunks;
    const QByteArray wav = meetingBenchChunkWav(kChunkSeconds);
    double total = 0;
    int round = 0;
    for (auto _ : state) {
        // Each round gets its own file, chunk_000.wav, chunk_001.wav and so on, written before the
        // timer starts.
        const QString path = chunks.filePath(QStringLiteral("chunk_%1.wav").arg(round++, 3, 10, QLatin1Char('0')));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size()) {
            state.SkipWithError("could not write the chunk file");
            break;
        }
        // Closing flushes the buffered bytes, so the transcriber finds the whole chunk on disk.
        file.close();
        StreamingTranscriber transcriber(operations, scope, scheduler);
        MeetingBenchFailures failures;
        transcriber.setDelegate(&failures);
        transcriber.startSession(QUuid::createUuid(), QStringLiteral("en"));
        QElapsedTimer timer;
        timer.start();
        transcriber.processChunk(AudioChunk{path, 0, QDateTime::currentDateTimeUtc(), kChunkSeconds});
        // The clock stops once the session has ended, which is what the benchmark waits on after
        // handing over the chunk.
        bench::awaitTask(transcriber.endSession());
        const double elapsed = timer.nsecsElapsed() / 1e9;
        total += elapsed;
        state.SetIterationTime(elapsed);
        if (!failures.failures.isEmpty()) {
            state.SkipWithError(failures.failures.first().toStdString().c_str());
            break;
        }
    }
    // Processing time over audio time: five rounds taking 15 s in total give 15 / (30 * 5) = 0.1.
    state.counters["real_time_factor"] = benchmark::Counter(total / (kChunkSeconds * double(state.iterations())));
}
// Manual time is used because the recognizer works in another process, whose CPU time this one
// would not show, and because writing the file must not count.
BENCHMARK(meetingChunkRealTimeFactor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::rounds(5));

}  // namespace

int main(int argc, char** argv)
{
    // The offscreen setting lets the benchmark run without a display.
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::widgets, .offscreen = true});
}
