// The planner reads an agent command several times per turn, so a typical command must cost well
// under a millisecond, and an adversarial 8,000-character text (long unclosed quotes and
// extension-less words that make the hint patterns backtrack) under 100 ms. The whole routing of a
// command into a workflow request (file operation, tool families, lane and plan), which reads
// the text in several forms, stays under 100 ms for both.
#include "agent/AgentExecutionCoordinator.h"
#include "agent/AgentVoiceControlPlanner.h"

#include "harness/BenchMain.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <atomic>

using namespace ploxen;

namespace {

// Patterns that hit the match time limit count as not matching, which would change the answer.
std::atomic<int> plannerRegexTimeouts{0};

QString adversarialCommand(qsizetype characters)
{
    QString text = QStringLiteral("find the pdf 'report ");
    while (text.size() < characters)
        text += QStringLiteral("\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/bbbbbbbbbbbbbbbbbbbbbb");
    return text.left(characters);
}

// Distinct texts in turn, so that no run reuses the plans the routing keeps of the texts it read last.
QStringList routingVariants(const QString& command)
{
    QStringList variants;
    for (char suffix = 'a'; suffix < 'a' + 8; ++suffix)
        variants << command + QLatin1Char(suffix);
    return variants;
}

}  // namespace

static void TypicalCommand(benchmark::State& state)
{
    const QString command = QStringLiteral("Move the \"Q3 invoice\" pdf files on my desktop into ~/Documents/finance");
    for (auto _ : state)
        benchmark::DoNotOptimize(AgentVoiceControlPlanner::plan(command));
}
BENCHMARK(TypicalCommand)->Unit(benchmark::kMicrosecond);

static void AdversarialCommand(benchmark::State& state)
{
    const QString command = adversarialCommand(state.range(0));
    plannerRegexTimeouts = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(AgentVoiceControlPlanner::plan(command));
    state.counters["regexTimeouts"] = plannerRegexTimeouts.load();
}
BENCHMARK(AdversarialCommand)->Arg(8000)->Unit(benchmark::kMillisecond);

static void RoutedTypicalCommand(benchmark::State& state)
{
    const AgentExecutionCoordinator coordinator(AgentExecutionCoordinator::routedBy({}));
    const QStringList commands = routingVariants(QStringLiteral("Move the \"Q3 invoice\" pdf files on my desktop into ~/Documents/finance"));
    qsizetype next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(coordinator.makeWorkflowRequest(QStringLiteral("Agent"), commands[next++ % commands.size()]));
}
BENCHMARK(RoutedTypicalCommand)->Unit(benchmark::kMicrosecond);

static void RoutedAdversarialCommand(benchmark::State& state)
{
    const AgentExecutionCoordinator coordinator(AgentExecutionCoordinator::routedBy({}));
    const QStringList commands = routingVariants(adversarialCommand(state.range(0) - 1));
    qsizetype next = 0;
    plannerRegexTimeouts = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(coordinator.makeWorkflowRequest(QStringLiteral("Agent"), commands[next++ % commands.size()]));
    state.counters["regexTimeouts"] = plannerRegexTimeouts.load();
}
BENCHMARK(RoutedAdversarialCommand)->Arg(8000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const auto countTimeouts = [](LogLevel, const QString& line) {
        if (line.contains(QStringLiteral("Match time limit")))
            ++plannerRegexTimeouts;
    };
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::none, .log = countTimeouts});
}
