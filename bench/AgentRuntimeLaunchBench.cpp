// The local agent runtime from a start request to ready, on a folder that npm has already
// provisioned: the launch of node on the shipped runtime and the start-up health probes at their
// real cadence. Beside the manager, a prober of the benchmark's own asks the runtime for its health
// as fast as it can from the same start, which gives the runtime's own ready time: the figure the
// manager's is read against. Budget: start request to operational within 2x the runtime's own
// ready time ("ratio"). Deadline: 14 s, the readiness wait of a user command.
//
//     build/bench/AgentRuntimeLaunchBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "agent/AgentRuntimeHealthCheck.h"
#include "agent/LocalAgentProcessManager.h"
#include "platform/HttpClient.h"
#include "settings/SettingsStore.h"
#include "support/FakeSettingsServices.h"

#include "harness/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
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

// Asks the runtime the manager launched for its health as soon as its port takes connections,
// one request after the other, and keeps the time of the first healthy answer.
class FastProber {
public:
    FastProber(LocalAgentProcessManager& manager, quint16 port, const QElapsedTimer& since)
        : manager_(manager)
        , port_(port)
        , since_(since)
    {
        QObject::connect(&tick_, &QTimer::timeout, [this] { step(); });
        tick_.start(2);
    }

    std::optional<double> readyMs() const { return readyMs_; }

private:
    void step()
    {
        if (readyMs_ || asking_)
            return;
        if (!endpoint_) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port_);
            if (!socket.waitForConnected(50))
                return;
            socket.abort();
            endpoint_ = manager_.runtimeEndpoint();
            if (!endpoint_)
                return;
        }
        asking_ = true;
        AgentRuntimeHealthCheck::healthStatus(HttpClient::shared(), *endpoint_, [this](AgentProcessManager::HealthStatus health) {
            asking_ = false;
            if (health.isHealthy && health.isReady && !readyMs_) {
                readyMs_ = since_.nsecsElapsed() / 1e6;
                tick_.stop();
            }
        });
    }

    LocalAgentProcessManager& manager_;
    const quint16 port_;
    const QElapsedTimer& since_;
    QTimer tick_;
    std::optional<AgentProcessManager::RuntimeEndpoint> endpoint_;
    bool asking_ = false;
    std::optional<double> readyMs_;
};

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
    double operationalSum = 0;
    double ownSum = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        manager.start(AgentProcessManager::StartupSource::manualStart);
        FastProber prober(manager, setup.runtimePort, timer);
        std::optional<double> operationalMs;
        waitFor(
            [&] {
                if (!operationalMs && manager.isOperational())
                    operationalMs = timer.nsecsElapsed() / 1e6;
                return (operationalMs && prober.readyMs()) || manager.state().status == AgentProcessManager::Status::error;
            },
            14000);
        if (!operationalMs || !prober.readyMs()) {
            state.SkipWithError("the runtime was not ready within 14 s");
            return;
        }
        state.SetIterationTime(*operationalMs / 1000);
        operationalSum += *operationalMs;
        ownSum += *prober.readyMs();
        const pid_t pid = manager.trackedPid();
        manager.stop();
        waitFor([pid] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }, 5000);
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["operational_ms"] = operationalSum / rounds;
    state.counters["runtime_ready_ms"] = ownSum / rounds;
    state.counters["ratio"] = operationalSum / ownSum;
}
BENCHMARK(BM_ProvisionedLaunchToReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::rounds(3));

}  // namespace

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::core, .privateHome = true});
}
