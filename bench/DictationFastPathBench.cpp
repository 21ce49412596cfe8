// The fast path of a plain dictation as the completion driver runs it before delivery: the
// polisher's rule finalisation and its egress guard over the same draft, with the live
// operations. Budget: transcript to delivery request under 5 ms median for a typical dictation;
// this is the bulk of it. Log lines go to a sink that drops them, so the figure is the text work.
#include "dictation/completion/DictationFastPathCoordinator.h"

#include "harness/BenchMain.h"
#include "platform/Log.h"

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

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::none,
                                                     .log = [](LogLevel, const QString&) {}});
}
