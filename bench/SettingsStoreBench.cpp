// Construction of the settings store with nothing stored: the budget is 20 ms, since the store is
// built on the main thread before the first window.
#include "settings/AccountDataScope.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace ploxen;

static void SettingsStoreConstructionWithNothingStored(benchmark::State& state)
{
    ThreadSerialQueue saveQueue(QStringLiteral("com.ploxen.settings.save"));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        FileDefaultsDomain domain(folder.path());
        NotificationCenter notifications;
        AccountDataScope scope(domain, notifications);
        state.ResumeTiming();
        SettingsStore store(domain.standard(), scope, true, SettingsServices{}, saveQueue, Scheduler::main());
        benchmark::DoNotOptimize(store.language());
        state.PauseTiming();
        store.forceSave();
        state.ResumeTiming();
    }
}
BENCHMARK(SettingsStoreConstructionWithNothingStored)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setApplicationName(QStringLiteral("Ploxen"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
