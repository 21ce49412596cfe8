// One change of a full assistant memory (400 messages, 1,200 events) and its save, as the main
// thread pays for it: the budget is 5 ms. The save is debounced and written on the save queue,
// so the main thread only appends and hands over a copy; the encoding and the atomic write of the
// whole file run on the queue (waited for outside the measured time, which is why the rounds are
// few: each one waits for a whole encoding).
#include "harness/BenchAssistantMemory.h"
#include "harness/BenchMain.h"

#include <benchmark/benchmark.h>

using namespace ploxen;
using namespace std::chrono_literals;

static void AssistantMemorySaveOfAFullStore(benchmark::State& state)
{
    bench::FullAssistantMemory memory([](int i) {
        return QMap<QString, QString>{{QStringLiteral("latencyMs"), QString::number(i)}, {QStringLiteral("isLocal"), QStringLiteral("true")}};
    });
    AssistantMemoryStore& store = memory.store;
    VirtualScheduler& scheduler = memory.scheduler;
    ThreadSerialQueue& saveQueue = memory.saveQueue;
    const QString& body = memory.body;
    store.flush();
    int n = 0;
    for (auto _ : state) {
        store.appendUserMessage(body + QString::number(++n));
        // The debounce falls due: the main thread's part of the save.
        scheduler.advance(1s);
        state.PauseTiming();
        saveQueue.sync([] {});
        state.ResumeTiming();
    }
    state.counters["messages"] = double(store.messages().size());
    state.counters["events"] = double(store.events().size());
}
BENCHMARK(AssistantMemorySaveOfAFullStore)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::core});
}
