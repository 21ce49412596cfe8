// The final normalisation runs on every delivered dictation, between the transcript and the
// paste. Budget: a 100-word dictation under 2 ms median, a 2,000-word dictation under 40 ms.
// Patterns that hit the match time limit count as not matching, which would change the text, so
// the counter must stay 0 at every size.
#include "text/TextPolisher.h"

#include "harness/BenchMain.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <atomic>

using namespace ploxen;

namespace {

std::atomic<int> regexTimeouts{0};

// Mixed German and English dictation with what the rules look for: numbers, times, a correction,
// a list cue, a name, a web address and ordinary prose in between.
const QStringList& sentences()
{
    static const QStringList list{
        QStringLiteral("Ich komme um 15 Uhr, nein, 16 Uhr ins Büro und bringe zwanzig Unterlagen mit."),
        QStringLiteral("Please send the quarterly figures to the team before Friday and ask whether the venue has room."),
        QStringLiteral("Wir brauchen noch Milch, Eier und Brot für das Frühstück am dritten März."),
        QStringLiteral("The launch was in twenty twenty four and the numbers were one hundred and twenty three percent up."),
        QStringLiteral("Das Buch das ich lese ist spannend, aber die Zeit reicht nicht für alles."),
        QStringLiteral("Visit https://example.com/docs or write to anna at example.com if anything is unclear."),
        QStringLiteral("My first car was red and my second car was blue, which I still remember."),
        QStringLiteral("Okay aber das geht so nicht, wir müssen das Budget prüfen."),
    };
    return list;
}

QString transcript(int words)
{
    QStringList out;
    int count = 0;
    for (int i = 0; count < words; ++i) {
        const QString& sentence = sentences()[i % sentences().size()];
        out << sentence;
        count += static_cast<int>(sentence.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
    }
    return out.join(QLatin1Char(' '));
}

}  // namespace

static void FinalNormalization(benchmark::State& state)
{
    const QString text = transcript(static_cast<int>(state.range(0)));
    const TextPolisher& polisher = TextPolisher::shared();
    polisher.normalizeDictationOutput(text, false, false);
    regexTimeouts = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(polisher.normalizeDictationOutput(text, false, false));
    state.counters["regexTimeouts"] = regexTimeouts.load();
}
BENCHMARK(FinalNormalization)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

static void StageZeroCleanup(benchmark::State& state)
{
    const QString text = transcript(static_cast<int>(state.range(0)));
    const TextPolisher& polisher = TextPolisher::shared();
    polisher.applyDeterministicCleanup(text, true, false);
    regexTimeouts = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(polisher.applyDeterministicCleanup(text, true, false));
    state.counters["regexTimeouts"] = regexTimeouts.load();
}
// 1,000 and 4,000 words beside the budgeted sizes show that the time grows with the text's length.
BENCHMARK(StageZeroCleanup)->Arg(100)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    const auto countTimeouts = [](LogLevel, const QString& line) {
        if (line.contains(QStringLiteral("Match time limit")))
            ++regexTimeouts;
    };
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::none, .log = countTimeouts});
}
