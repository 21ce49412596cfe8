// The chat routes every typed line through the action router before anything else, so a typical
// line must cost well under a millisecond, and an adversarial text (prose full of "title" and
// "remind me", the words the note and reminder patterns backtrack on) under 100 ms: the longest
// that reaches the patterns (longer text skips them), and one a little shorter. A pattern that
// reaches the regex time limit is an error: a time-out counts as no match, so the route would
// depend on the machine's speed.
#include "agent/AssistantActionRouter.h"
#include "app/live/LiveAssistantActions.h"

#include "harness/BenchMain.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <atomic>

using namespace ploxen;

namespace {

std::atomic<int> routerRegexTimeouts{0};

QString adversarialLine(qsizetype characters, const QString& opening)
{
    QString text = opening;
    while (text.size() < characters)
        text += QStringLiteral(" the title of remind me to write an article in 5 minutes and title");
    return text.left(characters);
}

}  // namespace

static void TypicalLine(benchmark::State& state)
{
    const AssistantActionRouter::RoutingServices services = LiveAssistantActions::routingServices();
    const QString line = QStringLiteral("Hey Tuskel, remind me to call the dentist in 20 minutes");
    for (auto _ : state)
        benchmark::DoNotOptimize(AssistantActionRouter::routeIntent(line, false, services));
}
BENCHMARK(TypicalLine)->Unit(benchmark::kMicrosecond);

static void AdversarialLine(benchmark::State& state)
{
    const AssistantActionRouter::RoutingServices services = LiveAssistantActions::routingServices();
    const QString opening = state.range(1) == 0 ? QStringLiteral("take a note") : QStringLiteral("please tell me");
    const QString line = adversarialLine(state.range(0), opening);
    routerRegexTimeouts = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(AssistantActionRouter::routeIntent(line, false, services));
    state.counters["regexTimeouts"] = routerRegexTimeouts.load();
    if (routerRegexTimeouts.load() > 0)
        state.SkipWithError("a pattern reached the regex time limit");
}
BENCHMARK(AdversarialLine)
    ->Args({AssistantActionRouter::kPatternTextCap, 0})
    ->Args({AssistantActionRouter::kPatternTextCap, 1})
    ->Args({900, 0})
    ->Args({900, 1})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const auto countTimeouts = [](LogLevel, const QString& line) {
        if (line.contains(QStringLiteral("Match time limit"))) {
            if (++routerRegexTimeouts == 1)
                fprintf(stderr, "%s\n", qPrintable(line));
        }
    };
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::none, .log = countTimeouts});
}
