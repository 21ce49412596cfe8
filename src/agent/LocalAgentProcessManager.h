#pragma once

// The manager of the local agent runtime this build ships: it installs the runtime through its
// provisioner, launches `node` on it as a child in a process group of its own that dies with the
// application, hands it a fresh token per launch, follows its health until it is ready and while it
// runs, stops it (SIGTERM, then SIGKILL after a grace period, through a pidfd) and stops it again
// when no user command came for a while. Every wait is a timer on the injected scheduler; nothing
// here blocks the main thread.
//
// Only processes the manager started are ever signalled: its child, and the runtime a pid file of
// an earlier run names with the same start time.

#include "agent/AgentProcessManager.h"
#include "agent/AgentRuntimeHealthCheck.h"
#include "agent/AgentRuntimeLaunch.h"
#include "agent/AgentRuntimeProcesses.h"
#include "agent/AgentRuntimeProvisioner.h"
#include "diagnostics/RuntimeDiagnosticsService.h"
#include "platform/Scheduler.h"

#include <QProcessEnvironment>
#include <QSet>
#include <QSocketNotifier>

#include <memory>

class QProcess;

namespace ploxen {

class SettingsStore;

class LocalAgentProcessManager final : public AgentProcessManager {
    Q_OBJECT

public:
    // The runtime answers no health check on the port it was started with.
    static QString notRespondingMessage(quint16 port);
    static const QString terminatedMessage;
    static const QString configChangedMessage;
    static const QString staleRuntimeMessage;
    // The runtime exits with this code when its port is taken.
    static constexpr int portInUseExitCode = 3;
    static QString portInUseMessage(quint16 port);
    // A set-up whose runtime launched and never passed its health check on `port`.
    static QString setUpNotAnsweredMessage(quint16 port);

    struct Timing {
        // Start-up probes: the first soon after the launch, each gap twice the one before up to
        // the longest, until the runtime answers or the deadline passes. The runtime answers in a
        // tenth of a second or so; a fixed first wait made every start take seconds.
        Duration firstProbe = std::chrono::milliseconds(20);
        Duration longestProbeGap = std::chrono::milliseconds(500);
        Duration startupDeadline = std::chrono::seconds(13);
        Duration steadyInterval = std::chrono::seconds(8);
        Duration freshness = std::chrono::seconds(20);
        Duration quickReadiness = std::chrono::seconds(2);
        Duration readinessPoll = std::chrono::milliseconds(550);
        Duration killGrace = std::chrono::milliseconds(800);
        Duration idleStop = std::chrono::seconds(120);
        // The provisioner's wait for the runtime it installed: checks this far apart, this many.
        Duration provisionProbe = std::chrono::seconds(2);
        int provisionProbes = 10;
    };

    struct Operations {
        std::function<void(const RuntimeEndpoint&, std::function<void(HealthStatus)>)> healthStatus;
        std::function<void(const RuntimeEndpoint&, std::function<void(std::optional<AgentRuntimeHealthCheck::ToolReport>)>)>
            toolReport;
        // Brings the application's loopback API up before a launch: the reason when it cannot
        // listen. Unbound means this build has no loopback API.
        std::function<std::optional<QString>(quint16 port)> startLocalAPI;
        std::function<void()> stopLocalAPI;
        // A model answers the agent's turns without a provider key of the agent (the local model).
        std::function<bool()> hasKeylessModelLane;
    };

    struct Setup {
        QString runtimeFolder;
        QString home;
        // Where the launched runtime's pid is kept for the next run of the application.
        QString pidFile;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        quint16 runtimePort = AgentRuntimeLaunch::defaultRuntimePort;
        // Where the runtime reaches the application's loopback API.
        quint16 localAPIPort = AgentRuntimeLaunch::defaultLocalAPIPort;
        QString templateFolder = QStringLiteral(":/agent-runtime");
        Timing timing;
        // Where starts, launches and unexpected exits are counted; none counts nothing.
        RuntimeDiagnosticsService* diagnostics = nullptr;
    };

    LocalAgentProcessManager(SettingsStore& settings, Scheduler& scheduler, Setup setup, Operations operations,
                             QObject* parent = nullptr);
    ~LocalAgentProcessManager() override;

    // Real health checks over HTTP on the main scheduler's client.
    static Operations httpOperations();

    State state() const override;
    void start(StartupSource source) override;
    void startIfEnabled(StartupSource source) override;
    void stop() override;
    void clearProvisionerError() override;
    void ensureReadyForUserCommand(double timeoutSeconds, bool requiresModelProvider,
                                   std::function<void(UserCommandReadiness)> done) override;
    void refreshMCPStatus(std::function<void()> done) override;
    void healthStatus(std::function<void(HealthStatus)> done) override;
    std::optional<RuntimeEndpoint> runtimeEndpoint() const override;
    bool hasKeylessModelLane() const override { return ops_.hasKeylessModelLane && ops_.hasKeylessModelLane(); }
    void noteUserCommandActivity() override;
    void scheduleIdleStopAfterUserCommand(std::optional<double> delaySeconds = std::nullopt) override;
    void scheduleConfigurationRefresh(double delaySeconds = 0.9) override;

    bool isRunning() const { return isRunning_; }
    bool isOperational() const;
    bool localRuntimeFeatureEnabled() const;
    // The pid of the runtime process now tracked; 0 when none.
    pid_t trackedPid() const;
    AgentRuntimeProvisioner& provisioner() { return *provisioner_; }

private:
    struct Tracked;

    bool hasFreshCoreHealthCheck() const;
    bool isCoreServiceOnline() const;
    void bumpGenerations();
    void clearHealthSnapshots();
    void beginStartup(StartupSource source);
    // The state every stop short of a running runtime leaves: no process believed alive, no tools,
    // no health checks.
    void settle(std::optional<StartupSource> source, Status status, StartupPhase phase, const QString& message,
                RuntimeIssue issue);
    // `afterRunning`: the runtime that failed had run and answered.
    void failStartup(const QString& message, std::optional<StartupSource> source, RuntimeIssue issue, bool afterRunning = false);
    void finishStartupReady(const QDateTime& checkedAt);
    void markLocalRuntimeDisabled(std::optional<StartupSource> source);
    bool guardLocalRuntimeEnabled(std::optional<StartupSource> source);
    void launch(StartupSource source);
    // Launches at once, or, while a runtime being ended may still hold the port (a new runtime
    // would find it taken and exit), once every such runtime has ended.
    void launchOnceThePortIsFree(StartupSource source);
    bool isEndingARuntime() const;
    void launchPendingIfThePortIsFree(bool evenIfNot = false);
    void onFinished(QProcess* process, pid_t pid, StartupSource source, int exitCode, bool crashed);
    // Ends `tracked` (SIGTERM, then SIGKILL after the grace period); `reason` goes to the log.
    void retire(std::unique_ptr<Tracked> tracked, const QString& reason);
    void terminateLeftoverRuntime();
    void startHealthPolling(StartupSource source, quint64 generation);
    void pollHealth(Duration gap, SteadyTime deadline, StartupSource source, quint64 generation);
    void ensureSteadyHealthPolling();
    void probe(std::function<void(HealthStatus)> done);
    static bool isCoreHealthy(const HealthStatus& health);
    void waitForOperationalReadiness(SteadyTime deadline, std::function<void(UserCommandReadiness)> done);
    void continueReadiness(bool requiresModelProvider, double timeoutSeconds, std::function<void(UserCommandReadiness)> done);
    QString failureMessage(const QString& fallback) const;
    void startForProvisioner(std::function<void(std::optional<QString>)> done);
    void checkForProvisioner(int left, std::function<void(std::optional<QString>)> done);
    void cancelTimers();
    void announce();
    void count(const QString& event, const QString& reason, const std::optional<QString>& extra = std::nullopt);
    // What a finished provisioning run leaves in the settings: the agent's provider and model in
    // their normal form, the starter integration, and the set-up marked done.
    void settleProvisionedSettings();

    SettingsStore& settings_;
    Scheduler& scheduler_;
    Setup setup_;
    Operations ops_;
    std::unique_ptr<AgentRuntimeProvisioner> provisioner_;

    State state_;
    bool isRunning_ = false;
    // The runtime's project is installed: read once at construction, and known once a runtime
    // answered.
    bool provisioned_ = false;
    // The runtime launched last has answered its health check.
    bool launchAnswered_ = false;
    std::optional<StartupSource> lastStartupSource_;
    std::optional<QDateTime> lastSuccessfulHealthCheckAt_;
    std::unique_ptr<Tracked> tracked_;
    std::vector<std::unique_ptr<Tracked>> retired_;
    // Runtimes of an earlier run being ended, each watched until it has.
    struct Leaving;
    std::vector<std::unique_ptr<Leaving>> leaving_;
    struct PendingLaunch {
        StartupSource source;
        quint64 generation = 0;
    };
    std::optional<PendingLaunch> pendingLaunch_;
    TimerHandle pendingLaunchDeadline_;
    QSet<pid_t> intentionalStopPIDs_;
    quint64 startupGeneration_ = 0;
    quint64 mcpRefreshGeneration_ = 0;
    int consecutiveCoreHealthFailures_ = 0;
    int consecutiveMCPStatusFailures_ = 0;
    TimerHandle healthTimer_;
    TimerHandle configurationRefresh_;
    TimerHandle idleStop_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen
