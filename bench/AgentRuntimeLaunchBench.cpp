// The local agent runtime from a start request to ready, on a folder that npm has already
// provisioned: the launch of node on the shipped runtime and the start-up health probes at their
// real cadence (first probe after 3 s). Deadline: 14 s, the readiness wait of a user command.
//
//     build/bench/AgentRuntimeLaunchBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "agent/LocalAgentProcessManager.h"
#include "settings/SettingsStore.h"
#include "support/FakeSettingsServices.h"

#include "harness/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace ploxen;

namespace {

void waitFor(const std::function<bool()>& condition, qint64 limitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

void BM_ProvisionedLaunchToReady(benchmark::State& state)
{
    QTemporaryDir home;
    test::SettingsStoreHarness harness;
    SettingsStore& settings = harness.make();
    settings.proModeEnabled.set(true);
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    LocalAgentProcessManager::Setup setup;
    setup.runtimeFolder = home.filePath(QStringLiteral("tuskel-agent"));
    setup.home = home.path();
    setup.pidFile = home.filePath(QStringLiteral("agent-runtime.pid"));
    setup.environment.insert(QStringLiteral("HOME"), home.path());
    setup.environment.insert(QStringLiteral("npm_config_cache"), home.filePath(QStringLiteral("npm-cache")));
    setup.environment.insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
    setup.runtimePort = probe.serverPort();
    probe.close();
    LocalAgentProcessManager manager(settings, Scheduler::main(), setup, LocalAgentProcessManager::httpOperations());

    bool provisioned = false;
    manager.provisioner().provision(false, [&provisioned] { provisioned = true; });
    waitFor([&provisioned] { return provisioned; }, 120000);
    manager.stop();
    if (manager.provisioner().errorMessage() || !manager.provisioner().isAlreadyProvisioned()) {
        state.SkipWithError("the runtime could not be provisioned (node and npm on PATH?)");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        manager.start(AgentProcessManager::StartupSource::manualStart);
        waitFor([&manager] { return manager.isOperational() || manager.state().status == AgentProcessManager::Status::error; }, 14000);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!manager.isOperational()) {
            state.SkipWithError("the runtime was not ready within 14 s");
            return;
        }
        state.SetIterationTime(seconds);
        const pid_t pid = manager.trackedPid();
        manager.stop();
        waitFor([pid] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }, 5000);
    }
}
BENCHMARK(BM_ProvisionedLaunchToReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::rounds(3));

}  // namespace

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::core, .privateHome = true});
}
