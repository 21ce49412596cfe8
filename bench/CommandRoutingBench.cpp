// Every finished transcript passes the command preflight, the voice-command grammar (when it is
// offered one) and command routing before it is delivered, so plain dictation pays for them on
// every dictation. Budget: preflight, routing and parse of a 100-word plain dictation under 1 ms
// median. The AI-command figure runs every detector and is shown for comparison.
#include "commands/CommandParser.h"
#include "commands/TranscriptionCommandRouting.h"

#include "harness/BenchMain.h"

#include <benchmark/benchmark.h>

using namespace ploxen;

namespace {

// A hundred words of ordinary dictation that no rule takes for a command.
QString hundredWordDictation()
{
    const QString sentence = QStringLiteral("We went over the plan for the spring launch with the whole team this morning and agreed to "
                                            "move the review to Thursday so that everyone has time to read the draft. ");
    QString text;
    while (text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() < 100)
        text += sentence;
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 100).join(QLatin1Char(' '));
}

void routeOnce(const QString& text, DictationJobInputMode mode, const CommandParser::SettingsSnapshot& settings)
{
    TranscriptionCommandPreflightRequest preflightRequest;
    preflightRequest.rawText = text;
    preflightRequest.inputMode = mode;
    preflightRequest.commandPrefixes = settings.prefixes;
    const TranscriptionCommandPreflightSnapshot preflight = TranscriptionCommandRoutingCoordinator::preflight(preflightRequest);
    benchmark::DoNotOptimize(CommandParser::parseDetailed(text, settings));
    TranscriptionCommandRoutingRequest request;
    request.rawText = text;
    request.inputMode = mode;
    request.commandModeSplitEnabled = true;
    request.mentionsVisibleContent = preflight.mentionsVisibleContent;
    const TranscriptionCommandRoutingSnapshot snapshot = TranscriptionCommandRoutingCoordinator::route(request, preflight);
    benchmark::DoNotOptimize(TranscriptionCommandRoutingCoordinator::postRouteDisposition(request, snapshot));
}

}  // namespace

static void PlainDictationOfAHundredWords(benchmark::State& state)
{
    const QString text = hundredWordDictation();
    const CommandParser::SettingsSnapshot settings(false, true, {}, {});
    routeOnce(text, DictationJobInputMode::dictation, settings);  // patterns compiled outside the timing
    for (auto _ : state)
        routeOnce(text, DictationJobInputMode::dictation, settings);
}
BENCHMARK(PlainDictationOfAHundredWords)->Unit(benchmark::kMicrosecond)->Repetitions(ploxen::bench::rounds(15))->ReportAggregatesOnly(true);

static void AICommandOfAHundredWords(benchmark::State& state)
{
    const QString text = hundredWordDictation();
    const CommandParser::SettingsSnapshot settings(false, true, {}, {});
    routeOnce(text, DictationJobInputMode::aiCommand, settings);
    for (auto _ : state)
        routeOnce(text, DictationJobInputMode::aiCommand, settings);
}
BENCHMARK(AICommandOfAHundredWords)->Unit(benchmark::kMicrosecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::none});
}
