// Construction of the settings store with nothing stored: the budget is 20 ms, since the store is
// built on the main thread before the first window.
#include "harness/BenchMain.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace ploxen;

// Times how long building a settings store over an empty folder takes, plus one language read.
// Each pass sets up its own folder, defaults domain, notification center and scope with the clock
// paused, and only the save queue is shared between passes.
static void SettingsStoreConstructionWithNothingStored(benchmark::State& state)
{
    ThreadSerialQueue saveQueue(QStringLiteral("com.ploxen.settings.save"));
    for (auto _ : state) {
        state.PauseTiming();
        // A new directory per pass keeps what forceSave writes in one pass from being found by the
        // next. Locals are destroyed in reverse order, so the store goes before the scope, domain
        // and folder it was built on.
        QTemporaryDir folder;
        FileDefaultsDomain domain(folder.path());
        NotificationCenter notifications;
        AccountDataScope scope(domain, notifications);
        state.ResumeTiming();
        SettingsStore store(domain.standard(), scope, true, SettingsServices{}, saveQueue, Scheduler::main());
        benchmark::DoNotOptimize(store.language());
        state.PauseTiming();
        // Runs with the clock paused, so the cost of this call stays out of the result.
        store.forceSave();
        state.ResumeTiming();
    }
}
// Prints only statistics across the repetitions, in milliseconds like the budget.
BENCHMARK(SettingsStoreConstructionWithNothingStored)->Unit(benchmark::kMillisecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::widgets,
                                                     .offscreen = true,
                                                     .privateHome = true});
}
