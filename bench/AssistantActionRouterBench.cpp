// The chat routes every typed line through the action router before anything else, so a typical
// line must cost well under a millisecond, and an adversarial text (prose full of "title" and
// "remind me", the words the note and reminder patterns backtrack on) under 100 ms: the longest
// that reaches the patterns (longer text skips them), and one a little shorter. A pattern that
// reaches the regex time limit is an error: a time-out counts as no match, so the route would
// depend on the machine's speed.
//
// The command texts every detector reads (the padding normaliser's and the agent's request text)
// are read once per request, and their cost must grow no faster than the text: the padding read
// over texts made of nothing but padding ("um, um, ...", a command followed by "please" after
// "please", "could you please" over and over, all of them mixed), from a spoken command's length
// to 100,000 characters, is shown per character at each size, so that a cost growing faster than
// the text shows as a per-character figure that grows with it. Budget: under 1 microsecond a
// character at every size, and no regex time-out.
//
// Figures (Release build, pinned to one idle core with taskset beside other work, load average 10
// to 16 on 15 cores, each revision run twice in turn): the agent request's command text at 150,
// 300 and 600 characters cost 0.32 to 0.59 µs a character (worst "mixed" at 300: 0.590 and 0.583;
// "please_then_a_word" at 150: 0.384 and 0.385), the long rows 0.013 to 0.05. Its cost is per
// call, and almost all of it is the padding reader's (callgrind, "mixed" at 150: 1.45 million
// instructions a call, half of them in its passes over the start of the text): every pass ran all
// thirteen leading rules, and tidied by appending one character at a time, also a text with
// nothing to tidy; the German words were looked for by a pattern over the whole text, the
// correction markers read twice, and a text read to its end was read once more after its inner
// fillers, where there were none. With each leading rule passed over for a text whose first
// character it cannot open with (learnt from the rule's own pattern), a tidy text handed back as
// it is, the German pattern asked only when one of its words stands in the text, the markers read
// once and a settled text not read again: 0.12 to 0.27 µs a character at those sizes (worst
// "mixed" at 300: 0.266 and 0.241; "please_then_a_word" at 150: 0.175 and 0.171), 0.67 million
// instructions a call for "mixed" at 150 (1.26 million at 300, from 3.03; "please_then_a_word" at
// 150: 0.49 million, from 1.12), the long rows as before, every output the same over 29,700 texts.
#include "agent/AgentRequestRouting.h"
#include "agent/AssistantActionRouter.h"
#include "app/live/LiveAssistantActions.h"
#include "text/CommandPaddingNormalizer.h"

#include "harness/BenchMain.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <functional>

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

// A text of `characters` made of padding around a short command; the command's number differs in
// each `variant`, so that no reading reuses what it kept of the text it read last.
QString paddedCommand(qsizetype characters, int shape, int variant)
{
    const QString command = QStringLiteral("set a timer for %1 minutes").arg(variant + 1);
    const auto repeated = [](const QString& unit, qsizetype room) {
        QString text;
        while (text.size() + unit.size() <= room)
            text += unit;
        return text;
    };
    const qsizetype room = std::max<qsizetype>(0, characters - command.size());
    switch (shape) {
    case 0: return repeated(QStringLiteral("um, "), room) + command;
    case 1: return command + repeated(QStringLiteral(" please"), room);
    case 2: return command + repeated(QStringLiteral(" please"), room - 4) + QStringLiteral(" now");
    case 3: return repeated(QStringLiteral("could you please "), room) + command;
    default: {
        const QString opening = repeated(QStringLiteral("um, could you please, uh, "), room / 2);
        return opening + command + repeated(QStringLiteral(", please thanks for me"), room - opening.size());
    }
    }
}

const char* const kPaddingShapes[] = {"um", "trailing_please", "please_then_a_word", "could_you_please", "mixed"};

void readPadding(benchmark::State& state, const std::function<QString(const QString&)>& read)
{
    const qsizetype characters = state.range(0);
    const int shape = int(state.range(1));
    QStringList texts;
    for (int variant = 0; variant < 16; ++variant)
        texts << paddedCommand(characters, shape, variant);
    routerRegexTimeouts = 0;
    qsizetype next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(read(texts[next++ % texts.size()]));
    state.SetLabel(kPaddingShapes[shape]);
    state.counters["chars"] = double(texts.first().size());
    state.counters["perChar"] = benchmark::Counter(double(texts.first().size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["regexTimeouts"] = routerRegexTimeouts.load();
    if (routerRegexTimeouts.load() > 0)
        state.SkipWithError("a pattern reached the regex time limit");
}

void paddingSizes(benchmark::internal::Benchmark* benchmark)
{
    for (int shape = 0; shape < int(std::size(kPaddingShapes)); ++shape) {
        for (const qsizetype characters : {150, 300, 600, 2'400, 10'000, 100'000})
            benchmark->Args({characters, shape});
    }
}

}  // namespace

static void PaddingNormalizerCommandText(benchmark::State& state)
{
    readPadding(state, [](const QString& text) { return CommandPaddingNormalizer::commandText(text); });
}
BENCHMARK(PaddingNormalizerCommandText)->Apply(paddingSizes)->Unit(benchmark::kMicrosecond);

static void AgentRequestCommandText(benchmark::State& state)
{
    readPadding(state, [](const QString& text) { return AgentRequestRouting::commandText(text); });
}
BENCHMARK(AgentRequestCommandText)->Apply(paddingSizes)->Unit(benchmark::kMicrosecond);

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
