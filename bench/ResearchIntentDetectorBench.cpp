// The research command ladder runs on every finished transcript before it is delivered, so a
// dictation that is no research command pays for all its rungs. Budget: well under a millisecond
// for a spoken command, a few milliseconds for a long dictation.
#include "research/ResearchIntentDetector.h"

#include "harness/BenchMain.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <atomic>

using namespace ploxen;

namespace {

// Patterns that hit the match time limit count as not matching, which would change the answer.
std::atomic<int> regexTimeouts{0};

ResearchIntentDetector detector()
{
    ResearchIntentDetector::Operations operations;
    operations.hasConversationContext = [] { return true; };
    operations.parseUtilityRequest = [](const QString&) { return UtilityIntentRouterResult{}; };
    operations.userFullName = [] { return QString(); };
    return ResearchIntentDetector(operations);
}

// Ordinary prose that no rung accepts, so every pattern runs to the end of it.
QString dictation(int characters)
{
    const QString sentence = QStringLiteral("Please send the quarterly figures to the team before Friday and ask "
                                            "whether the venue still has room for forty guests. ");
    QString text;
    while (text.size() < characters)
        text += sentence;
    return text.left(characters);
}

}  // namespace

static void ResearchCommand(benchmark::State& state)
{
    const auto parser = detector();
    const QString command = QStringLiteral("research the latest 3 papers on quantum error correction");
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.parse(command));
}
BENCHMARK(ResearchCommand)->Unit(benchmark::kMicrosecond);

static void DictationThatIsNoCommand(benchmark::State& state)
{
    const auto parser = detector();
    const QString text = dictation(static_cast<int>(state.range(0)));
    regexTimeouts = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.parse(text));
    state.counters["regexTimeouts"] = regexTimeouts.load();
}
BENCHMARK(DictationThatIsNoCommand)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A long dictation behind words that start several rungs, with the words the paper rules look for
// repeated through it: the worst case for their lazy topic groups.
static void LongTextBehindACommandWord(benchmark::State& state)
{
    const auto parser = detector();
    QString text = QStringLiteral("research the top three ");
    while (text.size() < state.range(0))
        text += QStringLiteral("graph papers and studies on docs for news about ");
    regexTimeouts = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.parse(text));
    state.counters["regexTimeouts"] = regexTimeouts.load();
}
BENCHMARK(LongTextBehindACommandWord)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

static void FollowUpCommand(benchmark::State& state)
{
    const auto parser = detector();
    const QString command = QStringLiteral("summarize the second one");
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.parseFollowUp(command, true));
}
BENCHMARK(FollowUpCommand)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The ladder logs one line per parse; keep the measurement free of terminal output.
    const auto countTimeouts = [](LogLevel, const QString& line) {
        if (line.contains(QStringLiteral("Match time limit")))
            ++regexTimeouts;
    };
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::none, .log = countTimeouts});
}
