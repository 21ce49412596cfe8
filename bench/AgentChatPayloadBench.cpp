// A finished agent answer becomes its render payload once, before the chat draws it; an answer
// of 80,000 characters without a sentence end (a pasted log, a long path list) must cost under
// 50 ms, so the compaction's first-sentence search has to be linear.
#include "agent/AgentChatPayload.h"

#include "harness/BenchMain.h"

#include <benchmark/benchmark.h>

using namespace ploxen;

namespace {

AgentDisplayResult longAnswerWithoutSentenceEnd(qsizetype characters)
{
    QString text;
    while (text.size() < characters)
        text += QStringLiteral("word, another word; still going ");
    text.truncate(characters);
    AgentDisplayResult result = AgentResultParser::parse(QStringLiteral("summarize the log"), {}, text);
    return result;
}

}  // namespace

static void LongAnswerInFileContext(benchmark::State& state)
{
    const AgentDisplayResult result = longAnswerWithoutSentenceEnd(state.range(0));
    AssistantFileOperationContext context;
    context.mode = AssistantFileOperationMode::inspect;
    context.targetRootPath = QStringLiteral("/tmp");
    for (auto _ : state)
        benchmark::DoNotOptimize(AgentResultParser::chatPayload(result, context));
}
BENCHMARK(LongAnswerInFileContext)->Arg(80000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::none});
}
