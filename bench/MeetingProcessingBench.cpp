// The meeting pipeline's own work, without recognizer or model: one 30-second chunk's result cut
// into blocks (budget 5 ms), the extractive summary of a two-hour transcript (budget 200 ms), and
// the main thread's share of saving a meeting beside 200 stored ones, about 10 MB (budget 16 ms:
// the list is copied on the main thread and encoded and written on the save queue).
#include "harness/BenchMain.h"
#include "meetings/MeetingPostProcessor.h"
#include "meetings/MeetingTranscriptPostProcessing.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace ploxen;

namespace {

const QStringList kWords{"we", "agreed", "to", "move", "the", "launch", "because", "budget", "review", "next", "week", "team",
                         "decision", "risk", "customer", "release", "notes", "Friday", "plan", "owner"};

QString speech(int words, QRandomGenerator& random)
{
    QStringList out;
    for (int i = 0; i < words; ++i) {
        out << kWords[random.bounded(kWords.size())];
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
    for (int i = 0; i < 80; ++i)
        words.append({kWords[i % kWords.size()], i * 0.37, i * 0.37 + 0.3, 0.9, false});
    result.wordTimings = words;
    const AudioChunk chunk{QStringLiteral("/tmp/chunk_000.wav"), 0, QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC), 30};
    for (auto _ : state) {
        const auto blocks = MeetingTranscriptPostProcessing::semanticBlocks(result, chunk);
        for (const auto& block : blocks)
            benchmark::DoNotOptimize(MeetingTranscriptPostProcessing::detectedLanguageHint(block.text));
        benchmark::DoNotOptimize(blocks);
    }
}
BENCHMARK(chunkIntoBlocks)->Unit(benchmark::kMicrosecond);

void extractiveSummaryOfTwoHours(benchmark::State& state)
{
    QRandomGenerator random(11);
    const QString transcript = MeetingPostProcessor::normalizedMeetingTranscript(speech(18000, random));  // 150 words a minute
    MeetingPostProcessor::Operations ops;
    ops.localModel = [](QString, QString, bool, CancellationToken) -> QCoro::Task<Result<QString, QString>> {
        co_return Result<QString, QString>(failure(QStringLiteral("no model")));
    };
    MeetingPostProcessor processor(ops, Scheduler::main());
    for (auto _ : state) {
        std::optional<MeetingSummaryDocument> document;
        auto task = [&]() -> QCoro::Task<void> {
            document = co_await processor.rankedExtractiveFallbackSummary(transcript, QStringLiteral("Meeting"), std::nullopt);
        }();
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(extractiveSummaryOfTwoHours)->Unit(benchmark::kMillisecond);

void saveMeetingBeside200(benchmark::State& state)
{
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
        state.PauseTiming();
        saveQueue.sync([] {});
        state.ResumeTiming();
    }
}
BENCHMARK(saveMeetingBeside200)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::widgets, .offscreen = true});
}
