// The fast path of a plain dictation as the completion driver runs it before delivery: the
// polisher's rule finalisation and its egress guard over the same draft, with the live
// operations. Budget: transcript to delivery request under 5 ms median for a typical dictation;
// this is the bulk of it. Log lines go to a sink that drops them, so the figure is the text work.
//
// The first dictation after the application rested: the compiled patterns were let go once the
// microphone closed, and the recording's start runs the pipeline's warm-up in the background while
// the user speaks. `...AfterRest/20/1` finds that warm-up done (it takes less than a short
// utterance lasts), `/20/0` has it not begun, so that every pattern compiles on demand: the worst
// case. `PipelineWarmUpAfterRest` is the warm-up itself.
//
// Measured (Release, load average 11 to 14 on 15 cores), medians of five: a short dictation with
// every pattern compiled 0.57 ms (20 words; 1.88 ms for 100); the first after a rest 0.98 ms once
// the warm-up has run, 12.7 ms should it not have begun; the warm-up itself 57 ms (the application
// runs it on a background thread while the user speaks).
#include "dictation/completion/DictationFastPathCoordinator.h"

#include "harness/BenchMain.h"
#include "platform/Log.h"
#include "platform/Regex.h"
#include "text/DictationTextPipelinePrewarmer.h"

#include <benchmark/benchmark.h>

using namespace ploxen;

namespace {

QString fastPathBenchTranscript(int words)
{
    static const QStringList sentences{
        QStringLiteral("um so I think we should send the quarterly numbers to anna before friday"),
        QStringLiteral("ähm wir treffen uns um 15 Uhr, nein, 16 Uhr im Büro und besprechen das Budget"),
        QStringLiteral("and please check whether the venue has room for twenty three people"),
        QStringLiteral("the link is example.com slash docs if anything is unclear"),
    };
    QStringList out;
    int count = 0;
    for (int i = 0; count < words; ++i) {
        const QString& sentence = sentences[i % sentences.size()];
        out << sentence;
        count += int(sentence.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
    }
    return out.join(QLatin1Char(' '));
}

}  // namespace

static void FastPathPlainDictation(benchmark::State& state)
{
    DictationFastPathRequest request;
    request.rawText = fastPathBenchTranscript(int(state.range(0)));
    request.corrections = QMap<QString, QString>{{QStringLiteral("anna"), QStringLiteral("Anna")}};
    request.dictionary = QMap<QString, QString>{{QStringLiteral("Ploxen"), QStringLiteral("Ploxen")}};
    const DictationFastPathCoordinator coordinator;
    coordinator.process(request);  // compiles the patterns once, as the first dictation of a session does
    for (auto _ : state)
        benchmark::DoNotOptimize(coordinator.process(request));
}
BENCHMARK(FastPathPlainDictation)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

static void FastPathFirstDictationAfterRest(benchmark::State& state)
{
    DictationFastPathRequest request;
    request.rawText = fastPathBenchTranscript(int(state.range(0)));
    request.corrections = QMap<QString, QString>{{QStringLiteral("anna"), QStringLiteral("Anna")}};
    request.dictionary = QMap<QString, QString>{{QStringLiteral("Ploxen"), QStringLiteral("Ploxen")}};
    const bool warmedWhileSpeaking = state.range(1) != 0;
    const DictationFastPathCoordinator coordinator;
    coordinator.process(request);
    for (auto _ : state) {
        state.PauseTiming();
        Regex::releaseCompiledPatterns();
        if (warmedWhileSpeaking)
            DictationTextPipelinePrewarmer::defaultPrewarmAction();
        state.ResumeTiming();
        benchmark::DoNotOptimize(coordinator.process(request));
    }
}
BENCHMARK(FastPathFirstDictationAfterRest)->Args({20, 1})->Args({20, 0})->Unit(benchmark::kMillisecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

static void PipelineWarmUpAfterRest(benchmark::State& state)
{
    DictationTextPipelinePrewarmer::defaultPrewarmAction();
    for (auto _ : state) {
        state.PauseTiming();
        Regex::releaseCompiledPatterns();
        state.ResumeTiming();
        DictationTextPipelinePrewarmer::defaultPrewarmAction();
    }
}
BENCHMARK(PipelineWarmUpAfterRest)->Unit(benchmark::kMillisecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::none,
                                                     .log = [](LogLevel, const QString&) {}});
}
