// One change of a full assistant memory (400 messages, 1,200 events) and its save, as the main
// thread pays for it: the budget is 5 ms. The save is debounced and written on the save queue,
// so the main thread only appends and hands over a copy; the encoding and the atomic write of the
// whole file run on the queue (waited for outside the measured time, which is why the rounds are
// few: each one waits for a whole encoding).
#include "harness/BenchMain.h"
#include "assistant/AssistantMemoryStore.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace ploxen;
using namespace std::chrono_literals;

static void AssistantMemorySaveOfAFullStore(benchmark::State& state)
{
    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope(domain, notifications);
    scope.transition(QUuid::createUuid());
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    ThreadSerialQueue saveQueue(QStringLiteral("com.ploxen.assistant.memory.save"));
    AssistantMemoryStore store({.scope = scope, .baseFolder = folder.path(), .saveQueue = saveQueue, .scheduler = scheduler});
    const QString body = QStringLiteral("Remind me to send the quarterly report to Maria before Friday, and copy the finance team. ");
    for (int i = 0; i < 1200; ++i)
        store.recordEvent(QStringLiteral("dictation_history"), QStringLiteral("Dictation captured"), body + QString::number(i),
                          {{QStringLiteral("latencyMs"), QString::number(i)}, {QStringLiteral("isLocal"), QStringLiteral("true")}});
    AssistantReply reply;
    for (int i = 0; i < 400; ++i) {
        if (i % 2 == 0) {
            store.appendUserMessage(body + QString::number(i));
        } else {
            reply.content = body + QString::number(i);
            store.appendAssistantMessage(reply);
        }
    }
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
