// The dictionary stage runs on every dictation before anything is delivered. Budget: a 100-word
// transcript against a 500-entry dictionary (the largest that still gets the near-miss step)
// under 1 ms median, near misses included, with the dictionary of the previous dictation (the
// usual case: the processor keeps that dictionary's index). The first dictation after a change of
// the dictionary also compiles the index: PersonalDictionaryFirstAfterChange shows that cost.
#include "text/PersonalDictionaryProcessor.h"

#include "harness/BenchMain.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

using namespace ploxen;

namespace {

// 500 made-up product and person names of mixed length, so the length and first-letter filters
// and the phonetic buckets see a realistic spread.
QMap<QString, QString> benchDictionary()
{
    static const QStringList stems{QStringLiteral("Kuber"), QStringLiteral("Ploxa"), QStringLiteral("Marlit"),
                                   QStringLiteral("Bendix"), QStringLiteral("Ploxen"), QStringLiteral("Grafan"),
                                   QStringLiteral("Philo"), QStringLiteral("Zentra"), QStringLiteral("Wiki"),
                                   QStringLiteral("Obrasel")};
    static const QStringList endings{QStringLiteral("netes"), QStringLiteral("ix"), QStringLiteral("sen"),
                                     QStringLiteral("berg"), QStringLiteral("ware"), QStringLiteral("lytics"),
                                     QStringLiteral("on"), QStringLiteral("a"), QStringLiteral("mann"), QStringLiteral("hub")};
    QMap<QString, QString> dictionary;
    for (int i = 0; dictionary.size() < 500; ++i) {
        const QString term = stems[i % 10] + endings[(i / 10) % 10] + (i >= 100 ? QString::number(i / 100) + QStringLiteral("x") : QString());
        dictionary.insert(term, term);
    }
    return dictionary;
}

QString benchTranscript()
{
    const QString sentence = QStringLiteral(
        "Wir deployen morgen kubernetis auf dem Cluster, und marlitsen prüft die Grafanlytics Werte mit Bendixhub bevor "
        "wir um 15 Uhr die Änderungen an https://example.com/x freigeben.");
    QStringList words;
    while (words.size() < 100)
        words += sentence.split(u' ');
    return words.mid(0, 100).join(u' ');
}

}  // namespace

static void PersonalDictionaryNearMiss(benchmark::State& state)
{
    const PersonalDictionaryProcessor processor;
    const auto dictionary = std::optional(benchDictionary());
    const QString text = benchTranscript();
    for (auto _ : state)
        benchmark::DoNotOptimize(processor.apply(text, dictionary, DictionaryMode::preserveAndNearMiss));
}
BENCHMARK(PersonalDictionaryNearMiss)->Unit(benchmark::kMicrosecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

static void PersonalDictionaryFirstAfterChange(benchmark::State& state)
{
    const auto dictionary = std::optional(benchDictionary());
    const QString text = benchTranscript();
    for (auto _ : state) {
        const PersonalDictionaryProcessor processor;  // nothing kept: the index is compiled
        benchmark::DoNotOptimize(processor.apply(text, dictionary, DictionaryMode::preserveAndNearMiss));
    }
}
BENCHMARK(PersonalDictionaryFirstAfterChange)->Unit(benchmark::kMicrosecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

// Protection alone, for telling the costs apart.
static void PersonalDictionaryExactOnly(benchmark::State& state)
{
    const PersonalDictionaryProcessor processor;
    const auto dictionary = std::optional(benchDictionary());
    const QString text = benchTranscript();
    for (auto _ : state)
        benchmark::DoNotOptimize(processor.apply(text, dictionary, DictionaryMode::preserveExactOnly));
}
BENCHMARK(PersonalDictionaryExactOnly)->Unit(benchmark::kMicrosecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // The phonetic replacement log line would otherwise be printed on every iteration.
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::none,
                                                     .log = [](LogLevel, const QString&) {}});
}
