/*
 * Runs the agent runtime as one child process and tells the rest of the application, through
 * state() and changed(), how it is doing. A start checks settings and files, ends what is left of
 * older runtimes, launches once they are gone, then polls health until the runtime answers or a
 * deadline passes; after that a slower timer keeps checking. Stopping only signals: a retired
 * process stays in a list until its finished signal arrives. Callbacks carry a generation number
 * and a weak pointer to `alive_`, so an answer to an older start, or one that comes after
 * destruction, is dropped. User commands and the provisioner enter by their own waiting loops,
 * which share the same probe.
 */
#include "agent/LocalAgentProcessManager.h"

#include "agent/AgentRuntimeLaunch.h"
#include "agent/TuskelLocalAgentAuth.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "records/ProModeRecommendedTools.h"
#include "settings/IntegrationStarterPack.h"
#include "settings/SettingsStore.h"
#include "settings/ShortcutCaptions.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace ploxen {

QString LocalAgentProcessManager::notRespondingMessage(quint16 port)
{
    return QStringLiteral("Agent started but is not responding on port %1.").arg(port);
}
const QString LocalAgentProcessManager::terminatedMessage = QStringLiteral("Agent was terminated before it became ready.");
const QString LocalAgentProcessManager::configChangedMessage =
    QStringLiteral("Agent config changed. Start the assistant again when needed.");
QString LocalAgentProcessManager::portInUseMessage(quint16 port)
{
    return QStringLiteral("Agent could not start: port %1 is in use by another program. Close that program, then turn the agent on again.")
        .arg(port);
}

QString LocalAgentProcessManager::setUpNotAnsweredMessage(quint16 port)
{
    return QStringLiteral("Agent not started. It launched but did not answer the health check on port %1.").arg(port);
}

const QString LocalAgentProcessManager::staleRuntimeMessage =
    QStringLiteral("Agent runtime is stale. Start the assistant again when needed.");

namespace {

QString sourceName(std::optional<AgentProcessManager::StartupSource> source)
{
    if (!source)
        return QStringLiteral("unknown");
    switch (*source) {
    case AgentProcessManager::StartupSource::appStart: return QStringLiteral("appStart");
    case AgentProcessManager::StartupSource::quickSetup: return QStringLiteral("quickSetup");
    case AgentProcessManager::StartupSource::restart: return QStringLiteral("restart");
    case AgentProcessManager::StartupSource::checkConnection: return QStringLiteral("checkConnection");
    case AgentProcessManager::StartupSource::manualStart: return QStringLiteral("manualStart");
    }
    return QStringLiteral("unknown");
}

void logLine(const QString& text, std::optional<AgentProcessManager::StartupSource> source, const QString& reason = {})
{
    LogLine line(QStringLiteral("[ploxen-agent]"));
    line.text(text).kv(QStringLiteral("source"), sourceName(source));
    if (!reason.isEmpty())
        line.kv(QStringLiteral("reason"), reason);
}

QString readinessName(UserCommandReadiness::Kind kind)
{
    switch (kind) {
    case UserCommandReadiness::Kind::notConfigured: return QStringLiteral("notConfigured");
    case UserCommandReadiness::Kind::failed: return QStringLiteral("failed");
    case UserCommandReadiness::Kind::ready: return QStringLiteral("ready");
    case UserCommandReadiness::Kind::starting: return QStringLiteral("starting");
    }
    return QStringLiteral("unknown");
}

// start() and startIfEnabled() refuse the two sources named here, so a runtime comes up only for a
// request such as manualStart, quickSetup or checkConnection.
bool isUserRequested(AgentProcessManager::StartupSource source)
{
    return source != AgentProcessManager::StartupSource::appStart && source != AgentProcessManager::StartupSource::restart;
}

// How much of the runtime's last output is kept for the line that tells how it ended.
constexpr qsizetype kOutputTailBytes = 2048;
// Applied after the byte limit, so the log line holds at most eight non-empty lines out of the
// last 2048 bytes.
constexpr int kOutputTailLines = 8;

// The end of what the runtime printed, as one line of the log: its last lines, control characters
// dropped, joined with " ⏎ ".
QString outputTailText(const QByteArray& tail)
{
    QStringList lines;
    // The byte limit can cut a line or a multi-byte character in two; fromUtf8 turns broken bytes
    // into replacement characters instead of failing.
    for (const QString& line : QString::fromUtf8(tail).split(QLatin1Char('\n'))) {
        QString kept;
        for (const QChar c : line) {
            if (c.isPrint())
                kept.append(c);
            else if (c == QLatin1Char('\t'))
                kept.append(QLatin1Char(' '));
        }
        if (!kept.trimmed().isEmpty())
            lines.append(kept.trimmed());
    }
    // With 11 lines, mid(3) keeps the last eight, which are the ones nearest to the end of the
    // process.
    if (lines.size() > kOutputTailLines)
        lines = lines.mid(lines.size() - kOutputTailLines);
    return lines.isEmpty() ? QStringLiteral("(none)") : lines.join(QStringLiteral(" ⏎ "));
}

}  // namespace

// The launched runtime: its process, a pidfd on it, the token of this launch and the end of its
// output (shared with the pipe's reader, which may outlive this record by a moment).
struct LocalAgentProcessManager::Tracked {
    // Released with deleteLater once the process has finished, because that happens inside one of
    // its own signals.
    std::unique_ptr<QProcess> process;
    AgentRuntimeProcesses::ProcessHandle handle;
    pid_t pid = 0;
    // Handed to the runtime in its environment and sent along with each request that goes through
    // runtimeEndpoint; a new launch gets a new one.
    QString token;
    // Set when the end has been dealt with. After that no signal is sent and nothing is waited
    // for.
    bool exited = false;
    std::shared_ptr<QByteArray> output = std::make_shared<QByteArray>();
    // Why the manager ended it; empty while nothing asked.
    QString stopReason;
};

// A runtime of an earlier run, signalled to end, and the watch on its pidfd.
struct LocalAgentProcessManager::Leaving {
    // Shared with the delayed SIGKILL, which may still need the handle after this record has been
    // erased.
    std::shared_ptr<AgentRuntimeProcesses::ProcessHandle> handle;
    // A pidfd becomes readable when its process ends, so the end of a process that is no child of
    // this QProcess can be noticed without polling.
    std::unique_ptr<QSocketNotifier> ended;
};

namespace {

// Appends first and trims from the front: 2000 bytes kept and 100 new ones make 2100, so the
// oldest 52 go.
void keepOutputTail(QByteArray& tail, const QByteArray& more)
{
    tail.append(more);
    if (tail.size() > kOutputTailBytes)
        tail.remove(0, tail.size() - kOutputTailBytes);
}

// One line for every end of the runtime: how it ended, whether the manager asked for it and the
// last lines it printed.
void logProcessEnd(pid_t pid, int exitCode, bool crashed, const QString& stopReason, const QByteArray& output)
{
    // An empty stopReason means that nobody here asked for the end, which makes the line a
    // warning.
    LogLine line(QStringLiteral("[ploxen-agent]"), QString(), stopReason.isEmpty() ? LogLevel::Warning : LogLevel::Info);
    line.text(QStringLiteral("managed process ended")).kv(QStringLiteral("pid"), int(pid));
    // On Unix, QProcess reports the signal number as the exit code of a crashed process, hence the
    // different key.
    if (crashed)
        line.kv(QStringLiteral("signal"), exitCode);
    else
        line.kv(QStringLiteral("exit"), exitCode);
    line.kv(QStringLiteral("requested"), stopReason.isEmpty() ? QStringLiteral("no") : stopReason);
    line.kv(QStringLiteral("output"), outputTailText(output));
}

}  // namespace

LocalAgentProcessManager::LocalAgentProcessManager(SettingsStore& settings, Scheduler& scheduler, Setup setup,
                                                   Operations operations, QObject* parent)
    : AgentProcessManager(parent), settings_(settings), scheduler_(scheduler), setup_(std::move(setup)), ops_(std::move(operations))
{
    // This environment is for the provisioner. launch() builds its own from `setup_.environment`.
    // The lookup folders for Node.js go in front of the inherited PATH, so they win over it.
    QProcessEnvironment childEnvironment = setup_.environment;
    const QString inheritedPath = setup_.environment.value(QStringLiteral("PATH"));
    childEnvironment.insert(QStringLiteral("PATH"), AgentRuntimeLaunch::nodeLookupPaths(setup_.home).join(QLatin1Char(':'))
                                                        + QLatin1Char(':')
                                                        + (inheritedPath.isEmpty() ? QStringLiteral("/usr/bin:/bin") : inheritedPath));
    AgentRuntimeProvisioner::Setup provisioning{setup_.templateFolder, setup_.runtimeFolder, setup_.home, childEnvironment};
    AgentRuntimeProvisioner::Checks checks;
    checks.refusal = [this]() -> std::optional<QString> {
        if (localRuntimeFeatureEnabled())
            return std::nullopt;
        return localRuntimeDisabledMessage;
    };
    // With a model lane that needs no key, a missing provider key is no obstacle. The operation
    // may be unset, so it is tested before it is called.
    checks.missingModelProvider = [this]() -> std::optional<QString> {
        if (ops_.hasKeylessModelLane && ops_.hasKeylessModelLane())
            return std::nullopt;
        return settings_.missingProModeProviderKeyMessage(QStringLiteral("first"));
    };
    checks.enableAgent = [this] {
        if (!settings_.proModeEnabled())
            settings_.proModeEnabled.set(true);
    };
    checks.startRuntime = [this](std::function<void(std::optional<QString>)> done) { startForProvisioner(std::move(done)); };
    // The checks capture `this` without a guard, which holds because the provisioner is owned by
    // this object.
    checks.provisioned = [this] { settleProvisionedSettings(); };
    provisioner_ = std::make_unique<AgentRuntimeProvisioner>(std::move(provisioning), std::move(checks));
    // state() mixes in the provisioner's step, progress and error, so a change there is a change
    // here too.
    connect(provisioner_.get(), &AgentRuntimeProvisioner::changed, this, &LocalAgentProcessManager::announce);
    // Kept as a flag for state(); finishStartupReady sets it as well, since a runtime that answers
    // is evidently set up.
    provisioned_ = provisioner_->isAlreadyProvisioned();
}

LocalAgentProcessManager::~LocalAgentProcessManager()
{
    *alive_ = false;
    // The deadline of a waiting launch is not among these timers and has to be cancelled
    // separately, here and in stop().
    cancelTimers();
    pendingLaunchDeadline_.cancel();
    // The runtime does not outlive its manager; its death signal would end it with the
    // application anyway, this ends it with the manager.
    for (auto& tracked : retired_) {
        // Disconnected first: waitForFinished below would otherwise run onFinished, which erases
        // from `retired_` while this destructor walks it.
        if (tracked->process)
            tracked->process->disconnect(this);
        if (!tracked->exited)
            tracked->handle.signal(SIGKILL);
    }
    // Reaped so that no zombie stays (SIGKILL ends it at once), and its end logged as every other
    // end is: the finished signal that logs it no longer comes.
    const auto reap = [](Tracked& tracked, const QString& reason) {
        if (!tracked.process || tracked.exited || !tracked.process->waitForFinished(2000))
            return;
        keepOutputTail(*tracked.output, tracked.process->readAll());
        const bool crashed = tracked.process->exitStatus() == QProcess::CrashExit;
        logProcessEnd(tracked.pid, tracked.process->exitCode(), crashed,
                      tracked.stopReason.isEmpty() ? reason : tracked.stopReason, *tracked.output);
        tracked.exited = true;
    };
    if (tracked_) {
        if (tracked_->process)
            tracked_->process->disconnect(this);
        if (!tracked_->exited)
            tracked_->handle.signal(SIGKILL);
        reap(*tracked_, QStringLiteral("application quit"));
        // The file names a runtime that has just been ended; left in place, it would send the next
        // run looking for it.
        QFile::remove(setup_.pidFile);
    }
    for (auto& tracked : retired_)
        reap(*tracked, QStringLiteral("application quit"));
}

// Fills only the two HTTP checks. The loopback service and the keyless model lane stay unset,
// which is why the rest of the class tests each operation before calling it.
LocalAgentProcessManager::Operations LocalAgentProcessManager::httpOperations()
{
    Operations ops;
    ops.healthStatus = [](const RuntimeEndpoint& endpoint, std::function<void(HealthStatus)> done) {
        AgentRuntimeHealthCheck::healthStatus(HttpClient::shared(), endpoint, std::move(done));
    };
    ops.toolReport = [](const RuntimeEndpoint& endpoint,
                        std::function<void(std::optional<AgentRuntimeHealthCheck::ToolReport>)> done) {
        AgentRuntimeHealthCheck::toolReport(HttpClient::shared(), endpoint, std::move(done));
    };
    return ops;
}

// settle() and clearHealthSnapshots() change the state without a signal, so their callers finish
// with announce() once all fields agree.
void LocalAgentProcessManager::announce()
{
    Q_EMIT changed();
}

void LocalAgentProcessManager::count(const QString& event, const QString& reason, const std::optional<QString>& extra)
{
    if (setup_.diagnostics)
        setup_.diagnostics->bump(event, reason, extra);
}

// The provider is settled before the model, because which model is valid depends on it. A setting
// is written only when its value differs, so a second run leaves these settings untouched.
void LocalAgentProcessManager::settleProvisionedSettings()
{
    const QString provider = ProModeRecommendedTools::normalizedProvider(settings_.proModeLLMProvider());
    if (provider != settings_.proModeLLMProvider())
        settings_.proModeLLMProvider.set(provider);
    const QString model = ProModeRecommendedTools::normalizedModel(provider, settings_.proModeLLMModel());
    if (model != settings_.proModeLLMModel())
        settings_.proModeLLMModel.set(model);
    ensureStarterPack(settings_, setup_.home);
    if (!settings_.proModeOnboardingCompleted())
        settings_.proModeOnboardingCompleted.set(true);
}

// Returns a copy with the derived fields filled in; `state_` itself is not changed. notInstalled
// is also the status stop() leaves behind, so restsUntilNextRequest combines it with
// `provisioned_`, the two switches and the absence of any process, waiting launch or error to tell
// "resting" from "never set up" or "failed".
AgentProcessManager::State LocalAgentProcessManager::state() const
{
    State state = state_;
    state.isOperational = isOperational();
    state.isProvisioning = provisioner_->isProvisioning();
    state.provisionStep = AgentRuntimeProvisioner::text(provisioner_->currentStep());
    state.provisionProgress = provisioner_->progress();
    state.provisionerError = provisioner_->errorMessage();
    // Without the operation no service can run at all. An error that is already recorded says more
    // and is kept.
    if (!ops_.startLocalAPI && !state.localAPIError)
        state.localAPIError = QStringLiteral("The local Assistant API is not running.");
    // At rest, not offline: `ensureReadyForUserCommand` starts a set-up runtime by itself.
    state.restsUntilNextRequest = provisioned_ && settings_.proModeEnabled() && localRuntimeFeatureEnabled() && !state.isOperational
                                  && !isRunning_ && !(tracked_ && !tracked_->exited) && !pendingLaunch_ && state_.status == Status::notInstalled
                                  && state_.startupPhase == StartupPhase::idle && !state_.lastError && !state_.runtimeIssue
                                  && !state.isProvisioning && !state.provisionerError;
    return state;
}

bool LocalAgentProcessManager::localRuntimeFeatureEnabled() const
{
    // Only the exact value "1" overrides the setting; any other value leaves the decision to it.
    if (setup_.environment.value(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME")) == QStringLiteral("1"))
        return true;
    return settings_.localAgentRuntimeEnabled();
}

bool LocalAgentProcessManager::hasFreshCoreHealthCheck() const
{
    const auto& at = state_.lastSuccessfulCoreHealthCheckAt;
    return at && at->msecsTo(scheduler_.clock().wallNow())
                     <= std::chrono::duration_cast<std::chrono::milliseconds>(setup_.timing.freshness).count();
}

// Being online needs a recent successful check, so it lapses by itself when the checks stop
// succeeding, even though no field changes and no signal is sent at that moment.
bool LocalAgentProcessManager::isCoreServiceOnline() const
{
    return settings_.proModeEnabled() && localRuntimeFeatureEnabled() && state_.status == Status::ready
           && state_.startupPhase == StartupPhase::ready && !state_.lastError && hasFreshCoreHealthCheck();
}

bool LocalAgentProcessManager::isOperational() const
{
    return settings_.proModeEnabled() && isCoreServiceOnline();
}

// Gives 0 when no tracked process is running, a value that no pid file entry for a real process
// can equal.
pid_t LocalAgentProcessManager::trackedPid() const
{
    return tracked_ && !tracked_->exited ? tracked_->pid : 0;
}

// Everything asynchronous remembers the number it started with and gives up when it no longer
// matches. The first counter guards startup polling, a waiting launch and the idle stop, the
// second the status refreshes.
void LocalAgentProcessManager::bumpGenerations()
{
    ++startupGeneration_;
    ++mcpRefreshGeneration_;
}

// Resetting the check time also makes isOperational() false at once, since a missing time is not
// fresh.
void LocalAgentProcessManager::clearHealthSnapshots()
{
    lastSuccessfulHealthCheckAt_.reset();
    state_.lastSuccessfulCoreHealthCheckAt.reset();
    state_.lastSuccessfulMCPStatusCheckAt.reset();
    consecutiveCoreHealthFailures_ = 0;
    consecutiveMCPStatusFailures_ = 0;
}

// The generation is raised before anything else, so probes of an earlier start that answer from
// now on are ignored.
void LocalAgentProcessManager::beginStartup(StartupSource source)
{
    bumpGenerations();
    lastStartupSource_ = source;
    state_.lastError.reset();
    state_.failedAfterRunning = false;
    state_.startupPhase = StartupPhase::preparing;
    state_.runtimeIssue.reset();
    clearHealthSnapshots();
    announce();
}

// Common end of a start that did not succeed or was not allowed. It does not end the process: a
// tracked runtime may live on until the next start replaces it or someone calls stop(). Without a
// source, the previous one is kept. The caller has to announce.
void LocalAgentProcessManager::settle(std::optional<StartupSource> source, Status status, StartupPhase phase,
                                      const QString& message, RuntimeIssue issue)
{
    bumpGenerations();
    if (source)
        lastStartupSource_ = source;
    state_.status = status;
    state_.startupPhase = phase;
    state_.lastError = message;
    state_.runtimeIssue = issue;
    state_.failedAfterRunning = false;
    isRunning_ = false;
    state_.loadedTools.reset();
    clearHealthSnapshots();
}

void LocalAgentProcessManager::failStartup(const QString& message, std::optional<StartupSource> source, RuntimeIssue issue,
                                           bool afterRunning)
{
    settle(source, Status::error, StartupPhase::failed, message, issue);
    // Set after settle(), which resets it to false.
    state_.failedAfterRunning = afterRunning;
    LogLine(QStringLiteral("[ploxen-agent]"), QString(), LogLevel::Warning)
        .text(QStringLiteral("startup failed"))
        .kv(QStringLiteral("source"), sourceName(lastStartupSource_))
        .kv(QStringLiteral("message"), message);
    announce();
}

// Reached from startup polling, a status refresh, a waiting command or the provisioner, whichever
// sees a healthy answer first. A second call for the same launch does no harm: it renews the times
// and the health timer is not doubled.
void LocalAgentProcessManager::finishStartupReady(const QDateTime& checkedAt)
{
    state_.status = Status::ready;
    state_.startupPhase = StartupPhase::ready;
    isRunning_ = true;
    provisioned_ = true;
    // Tells onFinished whether this launch ever worked, so that "stopped after running" and "never
    // came up" can be told apart.
    launchAnswered_ = true;
    lastSuccessfulHealthCheckAt_ = checkedAt;
    state_.lastSuccessfulCoreHealthCheckAt = checkedAt;
    consecutiveCoreHealthFailures_ = 0;
    state_.lastError.reset();
    state_.failedAfterRunning = false;
    // A broken MCP configuration is reported beside the ready state, not instead of it:
    // isCoreServiceOnline does not look at runtimeIssue.
    state_.runtimeIssue = settings_.hasInvalidCustomMCPServerConfigs() ? std::optional(RuntimeIssue::mcpConfigInvalid) : std::nullopt;
    provisioner_->clearTransientFailure();
    ensureSteadyHealthPolling();
    announce();
}

void LocalAgentProcessManager::markLocalRuntimeDisabled(std::optional<StartupSource> source)
{
    settle(source, Status::notInstalled, StartupPhase::idle, localRuntimeDisabledMessage, RuntimeIssue::localRuntimeDisabled);
    announce();
}

// More than a test: when the local runtime is switched off it also records that state and ends
// whatever is running. Callers return at once on false and must not touch the tracked process
// afterwards.
bool LocalAgentProcessManager::guardLocalRuntimeEnabled(std::optional<StartupSource> source)
{
    if (localRuntimeFeatureEnabled())
        return true;
    count(QStringLiteral("AgentProcessManager.start"), QStringLiteral("blocked_local_runtime_disabled"));
    logLine(QStringLiteral("start blocked"), source, QStringLiteral("local_runtime_disabled"));
    markLocalRuntimeDisabled(source);
    if (tracked_)
        retire(std::move(tracked_), QStringLiteral("local runtime off"));
    // The process just retired is still named in the pid file; terminateLeftoverRuntime finds it
    // in `retired_` and leaves it to its own grace period.
    terminateLeftoverRuntime();
    return false;
}

// The handles are replaced by empty ones after cancelling, because ensureSteadyHealthPolling takes
// a valid handle for a running timer.
void LocalAgentProcessManager::cancelTimers()
{
    healthTimer_.cancel();
    healthTimer_ = {};
    configurationRefresh_.cancel();
    configurationRefresh_ = {};
    idleStop_.cancel();
    idleStop_ = {};
}

// Returns nothing: the outcome is found in the state, either at once (a failed check) or later,
// when polling ends. The cheap checks come first, so a start that cannot work does not reach the
// steps that end an older runtime's process.
void LocalAgentProcessManager::start(StartupSource source)
{
    const QString counter = QStringLiteral("AgentProcessManager.start");
    count(counter, sourceName(source));
    logLine(QStringLiteral("start requested"), source);
    if (!isUserRequested(source)) {
        count(counter, QStringLiteral("blocked_non_user_requested_source"));
        logLine(QStringLiteral("start blocked"), source, QStringLiteral("non_user_requested_source"));
        return;
    }
    if (!guardLocalRuntimeEnabled(source))
        return;
    // Covers a launch that still waits for the port as well, since the phase stays at preparing
    // until then. A second request therefore never queues a second launch.
    if (state_.startupPhase == StartupPhase::preparing || state_.startupPhase == StartupPhase::launching
        || state_.startupPhase == StartupPhase::healthChecking) {
        count(counter, QStringLiteral("ignored_startup_in_progress"));
        logLine(QStringLiteral("start ignored"), source, QStringLiteral("startup_in_progress"));
        return;
    }
    // After a health timeout the process may still be alive while the status is error. Such a
    // process is replaced here, whereas one that works or is still starting is kept.
    if (tracked_ && !tracked_->exited) {
        if (isOperational() || state_.status == Status::starting) {
            logLine(QStringLiteral("start ignored"), source, QStringLiteral("tracked_process_running"));
            return;
        }
        // Alive but not healthy: replaced by a fresh launch.
        retire(std::move(tracked_), QStringLiteral("replaced by a fresh launch: not healthy"));
        isRunning_ = false;
    }
    // An error text means that the generated files are not in the state the launch needs, so
    // nothing is started with them.
    if (auto error = provisioner_->syncProjectFilesIfNeeded()) {
        failStartup(QStringLiteral("Assistant files could not refresh: ") + *error, source, RuntimeIssue::staleGeneratedAgent);
        return;
    }
    if (!QFileInfo::exists(AgentRuntimeLaunch::entryFile(setup_.runtimeFolder))) {
        failStartup(QStringLiteral("Assistant runtime is missing or outdated. Turn the agent on again to refresh it."), source,
                    RuntimeIssue::staleGeneratedAgent);
        return;
    }
    beginStartup(source);
    state_.status = Status::starting;
    state_.loadedTools.reset();
    // finishStartupReady starts the steady timer again; until then only startup polling asks the
    // runtime.
    healthTimer_.cancel();
    healthTimer_ = {};
    logLine(QStringLiteral("start prepared"), source);
    // Has to come before the launch, so that the runtime reads the starter integrations when it
    // comes up.
    ensureStarterPack(settings_, setup_.home);
    logLine(QStringLiteral("starter tools ensured"), source);
    // The launch below reads the configuration as it is now: a stop asked for by an earlier change
    // (the starter merge's included) would only end the runtime that already has it.
    configurationRefresh_.cancel();
    configurationRefresh_ = {};
    // Must precede the next call, which looks at the list of runtimes still ending to decide
    // whether it may launch at once.
    terminateLeftoverRuntime();
    launchOnceThePortIsFree(source);
}

// Counts both our own retired children and runtimes of an earlier run. An invalid handle counts as
// ended, so it cannot hold up a launch.
bool LocalAgentProcessManager::isEndingARuntime() const
{
    const auto running = [](const AgentRuntimeProcesses::ProcessHandle& handle) { return handle.isValid() && !handle.hasExited(); };
    return std::any_of(retired_.cbegin(), retired_.cend(), [&](const auto& tracked) { return !tracked->exited && running(tracked->handle); })
           || std::any_of(leaving_.cbegin(), leaving_.cend(), [&](const auto& leaving) { return running(*leaving->handle); });
}

void LocalAgentProcessManager::launchOnceThePortIsFree(StartupSource source)
{
    if (!isEndingARuntime()) {
        launch(source);
        return;
    }
    LogLine(QStringLiteral("[ploxen-agent]")).text(QStringLiteral("launch waits for the runtime being stopped to end"));
    // The generation is stored with the request: a stop() or failure in the meantime raises the
    // counter, and the launch is then dropped instead of carried out.
    pendingLaunch_ = PendingLaunch{source, startupGeneration_};
    // Each of them is killed after the grace period; one that outlasts even that does not hold
    // the launch for ever (the new runtime then says the port is taken).
    pendingLaunchDeadline_.cancel();
    std::weak_ptr<bool> alive = alive_;
    // Three times the grace period: with a grace of 2 seconds, SIGKILL goes out after 2 and the
    // launch goes ahead after 6 at the latest.
    pendingLaunchDeadline_ = scheduler_.schedule(setup_.timing.killGrace * 3, [this, alive] {
        if (!alive.expired())
            launchPendingIfThePortIsFree(true);
    });
}

// Called each time a runtime has ended, and once by the deadline with `evenIfNot` set. With two
// runtimes ending, the first call finds the other still running and returns; the second one
// launches.
void LocalAgentProcessManager::launchPendingIfThePortIsFree(bool evenIfNot)
{
    if (!pendingLaunch_)
        return;
    if (pendingLaunch_->generation != startupGeneration_) {
        pendingLaunch_.reset();
        pendingLaunchDeadline_.cancel();
        return;
    }
    if (!evenIfNot && isEndingARuntime())
        return;
    // Copied and cleared before launch(), so that an end reported from now on cannot trigger the
    // same launch again.
    const StartupSource source = pendingLaunch_->source;
    pendingLaunch_.reset();
    pendingLaunchDeadline_.cancel();
    pendingLaunchDeadline_ = {};
    launch(source);
}

// Differs from start() in switching the agent on if it is off; without that switch isOperational()
// would stay false however healthy the runtime is. The guard comes first, so the switch is not
// touched while the local runtime is disabled.
void LocalAgentProcessManager::startIfEnabled(StartupSource source)
{
    count(QStringLiteral("AgentProcessManager.startIfEnabled"), sourceName(source));
    LogLine(QStringLiteral("[ploxen-agent]"))
        .text(QStringLiteral("startIfEnabled"))
        .kv(QStringLiteral("source"), sourceName(source))
        .kv(QStringLiteral("proModeEnabled"), settings_.proModeEnabled() ? QStringLiteral("true") : QStringLiteral("false"));
    if (!isUserRequested(source)) {
        logLine(QStringLiteral("start skipped"), source, QStringLiteral("non_user_requested_source"));
        return;
    }
    if (!guardLocalRuntimeEnabled(source))
        return;
    if (!settings_.proModeEnabled()) {
        logLine(QStringLiteral("enabling assistant automatically"), source);
        settings_.proModeEnabled.set(true);
    }
    start(source);
}

// Runs to the end without returning to the event loop. Up to waitForStarted, a failure leaves no
// process behind; from there on `tracked_` owns it and onFinished reports its end.
void LocalAgentProcessManager::launch(StartupSource source)
{
    const auto node = AgentRuntimeLaunch::findNode(setup_.home, setup_.environment);
    if (!node) {
        failStartup(AgentRuntimeLaunch::nodeMissingMessage, source, RuntimeIssue::nodeMissing);
        return;
    }
    const QString entry = AgentRuntimeLaunch::entryFile(setup_.runtimeFolder);
    // start() has looked for the same file, but the launch may have waited for the port since
    // then.
    if (!QFileInfo::exists(entry)) {
        failStartup(AgentRuntimeLaunch::missingEntryMessage, source, RuntimeIssue::staleGeneratedAgent);
        return;
    }
    // The runtime calls back into the application: without that service it cannot work, so the
    // start fails rather than run a runtime that looks ready and is not.
    if (ops_.startLocalAPI) {
        // An error text means that the service did not start; an empty optional means that it is
        // running. It comes before the process so that the runtime finds the service when it calls
        // back.
        if (auto error = ops_.startLocalAPI(setup_.localAPIPort)) {
            state_.localAPIRunning = false;
            state_.localAPIError = error;
            // The operation's text says what failed, on which port.
            failStartup(*error, source, RuntimeIssue::localAPIFailed);
            return;
        }
        state_.localAPIRunning = true;
        state_.localAPIError.reset();
    }

    auto tracked = std::make_unique<Tracked>();
    // The same token goes into the child's environment and into runtimeEndpoint, so requests made
    // for this launch match what this runtime expects.
    tracked->token = TuskelLocalAgentAuth::makeToken();
    AgentRuntimeLaunch::Inputs inputs;
    inputs.inherited = setup_.environment;
    inputs.home = setup_.home;
    inputs.provider = settings_.effectiveAgentLLMProvider();
    inputs.model = settings_.effectiveAgentLLMModel();
    inputs.localAPIToken = TuskelLocalAgentAuth::sharedToken();
    inputs.agentToken = tracked->token;
    inputs.runtimePort = setup_.runtimePort;
    inputs.localAPIPort = setup_.localAPIPort;
    const QProcessEnvironment environment = AgentRuntimeLaunch::environment(inputs);

    tracked->process = std::make_unique<QProcess>();
    QProcess* process = tracked->process.get();
    process->setProgram(*node);
    process->setArguments({entry});
    process->setWorkingDirectory(setup_.runtimeFolder);
    process->setProcessEnvironment(environment);
    // Standard output and errors share one channel, so the kept tail shows both in the order they
    // arrived.
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Taken before the fork, because in the child getpid() would give the child's own number.
    const pid_t parent = getpid();
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed: no
    // allocation, logging or Qt.
    process->setChildProcessModifier([parent] {
        // A group of its own, so that a stop reaches the servers it starts; and it ends when the
        // application does, even when the application is killed.
        setpgid(0, 0);
        // Linux ties this signal to the thread that created the child, so launch() has to run on a
        // thread that lasts as long as the application.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the application died between the fork and the prctl call, the signal would never
        // come. A changed parent shows this, and the child leaves without starting the runtime.
        if (getppid() != parent)
            _exit(70);
    });
    // The runtime's output is drained; only its end is kept, for the line that tells how it ended.
    connect(process, &QProcess::readyRead, process, [process, output = tracked->output] { keepOutputTail(*output, process->readAll()); });
    process->start();
    // Blocks the calling thread for up to five seconds.
    if (!process->waitForStarted(5000)) {
        const QString reason = process->errorString();
        // The service was started for this runtime only a moment ago, so it goes down with it.
        if (ops_.stopLocalAPI)
            ops_.stopLocalAPI();
        state_.localAPIRunning = false;
        failStartup(QStringLiteral("Agent process failed to launch: ") + reason, source, RuntimeIssue::launchFailed);
        return;
    }
    tracked->pid = pid_t(process->processId());
    // Opened while the child has not been reaped yet, so the pid cannot have passed to another
    // process.
    tracked->handle = AgentRuntimeProcesses::ProcessHandle::open(tracked->pid);
    launchAnswered_ = false;
    // Copied for the handler: once the process has finished, processId() gives 0.
    const pid_t pid = tracked->pid;
    connect(process, &QProcess::finished, this, [this, process, pid, source](int exitCode, QProcess::ExitStatus status) {
        onFinished(process, pid, source, exitCode, status == QProcess::CrashExit);
    });
    // The start time goes into the file with the pid. A later run can then tell this process from
    // another one that has been given the same number.
    if (const auto entryInfo = AgentRuntimeProcesses::processEntry(pid))
        AgentRuntimeProcesses::writePidFile(setup_.pidFile, {pid, entryInfo->startTime});
    LogLine(QStringLiteral("[ploxen-agent]")).text(QStringLiteral("managed process launched")).kv(QStringLiteral("pid"), int(pid));
    count(QStringLiteral("AgentProcessManager.processLaunched"), sourceName(source), QStringLiteral("pid=%1").arg(pid));
    // Ownership moves only after the launch has succeeded; on the earlier returns the local
    // pointer destroys the record.
    tracked_ = std::move(tracked);
    isRunning_ = true;
    state_.startupPhase = StartupPhase::launching;
    announce();
    startHealthPolling(source, startupGeneration_);
}

// Takes ownership and returns at once; the process may run on for a while. It gets SIGTERM now and
// SIGKILL after the grace period if it is still there. The record stays in `retired_` until
// onFinished removes it. A process that has already ended is simply dropped.
void LocalAgentProcessManager::retire(std::unique_ptr<Tracked> tracked, const QString& reason)
{
    if (!tracked || tracked->exited)
        return;
    LogLine(QStringLiteral("[ploxen-agent]"))
        .text(QStringLiteral("stopping managed process"))
        .kv(QStringLiteral("pid"), int(tracked->pid))
        .kv(QStringLiteral("reason"), reason);
    // Given here, the reason turns the final log line from a warning into an ordinary one.
    tracked->stopReason = reason;
    if (tracked->pid > 0)
        intentionalStopPIDs_.insert(tracked->pid);
    tracked->handle.signal(SIGTERM);
    // Used by the timer only after the same address has been found in `retired_`, since the record
    // may have been freed long before the timer fires.
    Tracked* raw = tracked.get();
    retired_.push_back(std::move(tracked));
    std::weak_ptr<bool> alive = alive_;
    scheduler_.schedule(setup_.timing.killGrace, [this, alive, raw] {
        if (alive.expired())
            return;
        for (const auto& candidate : retired_) {
            if (candidate.get() == raw && !raw->exited && raw->handle.isAlive())
                raw->handle.signal(SIGKILL);
        }
    });
}

// Ends a runtime that an earlier run left behind, and does nothing when the file names a process
// this object already tracks or is ending. It does not wait: isEndingARuntime reports the process
// until its pidfd says that it has gone.
void LocalAgentProcessManager::terminateLeftoverRuntime()
{
    // Only the runtime our own pid file names, and only when that very process (same start time)
    // still runs: nothing is chosen by what its command line says.
    const auto entry = AgentRuntimeProcesses::readPidFile(setup_.pidFile);
    if (!entry || entry->pid == trackedPid())
        return;
    for (const auto& retired : retired_) {
        if (retired->pid == entry->pid)
            return;
    }
    auto handle = std::make_shared<AgentRuntimeProcesses::ProcessHandle>(
        AgentRuntimeProcesses::ProcessHandle::open(entry->pid, entry->startTime));
    // Removed even when the handle turns out invalid, since the entry then points to a process
    // that no longer exists.
    QFile::remove(setup_.pidFile);
    if (!handle->isValid())
        return;
    LogLine(QStringLiteral("[ploxen-agent]")).text(QStringLiteral("ending runtime left by an earlier run")).kv(QStringLiteral("pid"), int(entry->pid));
    handle->signal(SIGTERM);
    // Holds its own share of the handle and does not check `alive_`, so the kill does not depend
    // on the manager still being there.
    scheduler_.schedule(setup_.timing.killGrace, [handle] {
        if (handle->isAlive())
            handle->signal(SIGKILL);
    });
    // Watched until it has ended: it may hold the runtime's port until then.
    auto leaving = std::make_unique<Leaving>();
    leaving->handle = handle;
    leaving->ended = std::make_unique<QSocketNotifier>(handle->descriptor(), QSocketNotifier::Read);
    Leaving* raw = leaving.get();
    // The descriptor stays readable after the end and would fire again and again, so the notifier
    // is switched off. It is the sender of this signal and is therefore deleted later, not here.
    connect(leaving->ended.get(), &QSocketNotifier::activated, this, [this, raw] {
        const auto it = std::find_if(leaving_.begin(), leaving_.end(), [raw](const auto& candidate) { return candidate.get() == raw; });
        if (it == leaving_.end())
            return;
        (*it)->ended->setEnabled(false);
        (*it)->ended.release()->deleteLater();
        // Erased before the launch is tried, so this runtime no longer counts among those still
        // ending.
        leaving_.erase(it);
        launchPendingIfThePortIsFree();
    });
    leaving_.push_back(std::move(leaving));
}

// Sorts an end into three cases: a retired process, whose end was asked for; the tracked one,
// whose end is a failure unless its pid is marked as intended; and an unknown one, which is
// ignored.
void LocalAgentProcessManager::onFinished(QProcess* process, pid_t pid, StartupSource source, int exitCode, bool crashed)
{
    const int status = exitCode;
    // A retired process: its end was asked for.
    for (auto it = retired_.begin(); it != retired_.end(); ++it) {
        // Compared by process object, not by pid, because the system can hand out a number again.
        if ((*it)->process.get() == process) {
            keepOutputTail(*(*it)->output, process->readAll());
            logProcessEnd(pid, exitCode, crashed, (*it)->stopReason, *(*it)->output);
            (*it)->exited = true;
            (*it)->process.release()->deleteLater();
            // The iterator is invalid from here on, and each path below returns before the loop
            // goes on. The loopback service is left running, because a runtime that follows may
            // need it; stop() ends it itself.
            retired_.erase(it);
            intentionalStopPIDs_.remove(pid);
            if (pendingLaunch_ && pendingLaunch_->generation == startupGeneration_) {
                launchPendingIfThePortIsFree();
                return;
            }
            // Goes to idle only when no newer runtime is tracked and no failure is shown;
            // otherwise the late end of an old process would overwrite the state of the current
            // one.
            if (state_.status != Status::ready && state_.startupPhase != StartupPhase::failed && !tracked_)
                state_.startupPhase = StartupPhase::idle;
            announce();
            return;
        }
    }
    if (!tracked_ || tracked_->process.get() != process)
        return;
    // Read before the process object is released: the last lines often arrive together with the
    // end, without a readyRead of their own.
    keepOutputTail(*tracked_->output, process->readAll());
    logProcessEnd(pid, exitCode, crashed, tracked_->stopReason, *tracked_->output);
    tracked_->exited = true;
    tracked_->process.release()->deleteLater();
    tracked_.reset();
    QFile::remove(setup_.pidFile);
    isRunning_ = false;
    if (intentionalStopPIDs_.remove(pid)) {
        if (state_.status != Status::ready)
            state_.startupPhase = StartupPhase::idle;
        announce();
        return;
    }
    if (ops_.stopLocalAPI)
        ops_.stopLocalAPI();
    state_.localAPIRunning = false;
    // Both are read before failStartup, which sets the status to error.
    const bool wasReady = state_.status == Status::ready;
    const bool ran = launchAnswered_;
    // A SIGTERM that retire() did not send came from outside, so the text says "terminated"
    // instead of giving an exit code.
    if (crashed && status == SIGTERM) {
        failStartup(wasReady ? QStringLiteral("Agent was terminated. Restart it from Assistant settings when needed.")
                             : terminatedMessage,
                    source, RuntimeIssue::launchFailed, ran);
        return;
    }
    // A crash reports the signal that ended it; a plain exit its code, 0 included: the runtime
    // never ends on its own, so any end the manager did not ask for is a failure.
    const int reported = crashed ? 128 + status : status;
    if (reported != 0)
        count(QStringLiteral("AgentProcessManager.processExited"), QStringLiteral("unexpected_nonzero"),
              QStringLiteral("exit=%1").arg(reported));
    LogLine(QStringLiteral("[ploxen-agent]"), QString(), LogLevel::Warning)
        .text(QStringLiteral("process exited unexpectedly"))
        .kv(QStringLiteral("exit"), status)
        .kv(QStringLiteral("signal"), crashed)
        .kv(QStringLiteral("autoRestart"), 0);
    // The runtime's own code for a port it cannot listen on: it never ran, so it did not "stop".
    if (!crashed && status == portInUseExitCode && !wasReady) {
        failStartup(portInUseMessage(setup_.runtimePort), source, RuntimeIssue::launchFailed);
        return;
    }
    failStartup(QStringLiteral("Agent stopped unexpectedly (exit code %1). Restart it from Assistant settings or press %2 again.")
                    .arg(reported)
                    .arg(ShortcutCaptions::action(ShortcutAction::agentMode)),
                source, RuntimeIssue::launchFailed, ran);
}

// All three are needed. An answer can be healthy but not ready yet, or come from a program that is
// not the expected runtime.
bool LocalAgentProcessManager::isCoreHealthy(const HealthStatus& health)
{
    return health.isHealthy && health.isReady && health.isOpenDozuveRuntime();
}

// Gives an endpoint only when the tracked process or one of its descendants is listening on the
// port. Another program that holds the port is therefore not asked and does not receive the token.
// Descendants count because the listener may be a process that the runtime started.
std::optional<AgentProcessManager::RuntimeEndpoint> LocalAgentProcessManager::runtimeEndpoint() const
{
    if (!tracked_ || tracked_->exited || tracked_->pid <= 0)
        return std::nullopt;
    QSet<pid_t> ours = AgentRuntimeProcesses::descendants(tracked_->pid, AgentRuntimeProcesses::processTable());
    ours.insert(tracked_->pid);
    if (!AgentRuntimeProcesses::isListeningOn(ours, setup_.runtimePort))
        return std::nullopt;
    return RuntimeEndpoint{setup_.runtimePort, tracked_->token};
}

// Calls `done` with an empty, unhealthy status when there is nobody to ask, so callers need no
// case of their own for a missing runtime. If the manager is destroyed first, `done` is not called
// at all.
void LocalAgentProcessManager::probe(std::function<void(HealthStatus)> done)
{
    const auto endpoint = runtimeEndpoint();
    if (!endpoint || !ops_.healthStatus) {
        std::weak_ptr<bool> alive = alive_;
        scheduler_.schedule(Duration::zero(), [alive, done = std::move(done)] {
            if (!alive.expired())
                done(HealthStatus{});
        });
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    ops_.healthStatus(*endpoint, [alive, done = std::move(done)](HealthStatus health) {
        if (!alive.expired())
            done(health);
    });
}

void LocalAgentProcessManager::startHealthPolling(StartupSource source, quint64 generation)
{
    if (generation != startupGeneration_)
        return;
    state_.startupPhase = StartupPhase::healthChecking;
    announce();
    // The deadline counts from here, so time spent waiting for an older runtime to free the port
    // is not taken from it.
    pollHealth(setup_.timing.firstProbe, scheduler_.clock().now() + setup_.timing.startupDeadline, source, generation);
}

// Doubles the gap up to a limit. With a first gap of 1 second, a longest gap of 4 and a deadline
// of 10, probes go out at about 1, 3, 7 and 10 seconds; if the last one fails too, so does the
// start.
void LocalAgentProcessManager::pollHealth(Duration gap, SteadyTime deadline, StartupSource source, quint64 generation)
{
    std::weak_ptr<bool> alive = alive_;
    scheduler_.schedule(gap, [this, alive, gap, deadline, source, generation] {
        if (alive.expired() || generation != startupGeneration_)
            return;
        probe([this, gap, deadline, source, generation](HealthStatus health) {
            // Checked a second time, because a stop or a new start may have come between sending
            // the probe and its answer.
            if (generation != startupGeneration_)
                return;
            // Looked at before the deadline, so a healthy answer that arrives at the last moment
            // still counts.
            if (isCoreHealthy(health)) {
                finishStartupReady(scheduler_.clock().wallNow());
                refreshMCPStatus({});
                return;
            }
            const SteadyTime now = scheduler_.clock().now();
            if (now >= deadline) {
                // Ends the polling but not the process: it stays tracked, a later healthy refresh
                // can still make it ready, and the next start() replaces it.
                failStartup(notRespondingMessage(setup_.runtimePort), source, RuntimeIssue::healthTimeout);
                return;
            }
            // The last probe falls on the deadline itself.
            const Duration next = std::min({gap * 2, setup_.timing.longestProbeGap,
                                            std::chrono::duration_cast<Duration>(deadline - now)});
            pollHealth(next, deadline, source, generation);
        });
    });
}

void LocalAgentProcessManager::ensureSteadyHealthPolling()
{
    if (healthTimer_.isValid())
        return;
    std::weak_ptr<bool> alive = alive_;
    // The function refers to itself weakly, and the timer waiting to run it holds the strong
    // reference. A strong one inside would keep it alive for ever; this way, cancelling the timer
    // lets go of it.
    auto tick = std::make_shared<std::function<void()>>();
    *tick = [this, alive, weakTick = std::weak_ptr<std::function<void()>>(tick)] {
        if (alive.expired())
            return;
        refreshMCPStatus({});
        // Scheduled without waiting for the refresh to answer. If an answer takes longer than the
        // interval, the next refresh raises the generation and the slow one is dropped.
        if (auto next = weakTick.lock())
            healthTimer_ = scheduler_.schedule(setup_.timing.steadyInterval, [next] { (*next)(); });
    };
    healthTimer_ = scheduler_.schedule(setup_.timing.steadyInterval, [tick] { (*tick)(); });
}

// Two steps: a health probe, then, only if that is good, the report on loaded tools. While the
// manager exists `done` is called on every path, also when a newer refresh has taken over, so it
// means "finished", not "succeeded".
void LocalAgentProcessManager::refreshMCPStatus(std::function<void()> done)
{
    const auto finished = [done = std::move(done)] {
        if (done)
            done();
    };
    if (!settings_.proModeEnabled() || !localRuntimeFeatureEnabled()) {
        // Raised here too, so that a refresh already under way cannot put tools back after they
        // have been cleared.
        ++mcpRefreshGeneration_;
        state_.loadedTools.reset();
        if (settings_.proModeEnabled())
            markLocalRuntimeDisabled(lastStartupSource_);
        else
            announce();
        finished();
        return;
    }
    const quint64 generation = ++mcpRefreshGeneration_;
    // Successes are dated to when the check began, not to when its answer came, so a slow answer
    // does not look fresher than it is.
    const QDateTime startedAt = scheduler_.clock().wallNow();
    probe([this, generation, startedAt, finished](HealthStatus health) {
        if (generation != mcpRefreshGeneration_) {
            finished();
            return;
        }
        if (!isCoreHealthy(health)) {
            // A check that began later, or startup polling, may have succeeded while this one was
            // waiting; its result then counts for more than this failure.
            const auto& last = state_.lastSuccessfulCoreHealthCheckAt;
            const bool starting = state_.status == Status::starting || state_.startupPhase == StartupPhase::preparing
                                  || state_.startupPhase == StartupPhase::launching
                                  || state_.startupPhase == StartupPhase::healthChecking;
            // Only a launched runtime can stop answering: with none running (never started, or
            // ended, its end already told) a failed check says nothing about a health check,
            // and the settings page asks while the agent is merely switched on.
            const bool launched = tracked_ && !tracked_->exited;
            if ((last && *last >= startedAt) || starting || !launched) {
                finished();
                return;
            }
            ++consecutiveCoreHealthFailures_;
            // Both conditions must hold: a third failure in a row, and a last success older than
            // the freshness limit. One or two missed checks change nothing that the user sees.
            if (!hasFreshCoreHealthCheck() && consecutiveCoreHealthFailures_ > 2) {
                LogLine(QStringLiteral("[ploxen-agent]"), QString(), LogLevel::Warning)
                    .text(QStringLiteral("runtime stopped answering its health checks"))
                    .kv(QStringLiteral("pid"), int(tracked_->pid))
                    .kv(QStringLiteral("failures"), consecutiveCoreHealthFailures_);
                state_.loadedTools.reset();
                state_.status = Status::error;
                state_.startupPhase = StartupPhase::failed;
                clearHealthSnapshots();
                state_.runtimeIssue = RuntimeIssue::healthTimeout;
                state_.failedAfterRunning = launchAnswered_;
                // The process answers but is not ready or is not the expected runtime, so "not
                // responding" would be wrong.
                if (health.isHealthy)
                    state_.lastError = staleRuntimeMessage;
                else if (!state_.lastError || state_.lastError->isEmpty())
                    state_.lastError = notRespondingMessage(setup_.runtimePort);
                announce();
            }
            finished();
            return;
        }
        consecutiveCoreHealthFailures_ = 0;
        // For a runtime that is already ready, only the times move on. In every other state this
        // good answer completes the start or ends an earlier failure.
        if (state_.status == Status::ready && state_.startupPhase == StartupPhase::ready && !state_.lastError) {
            lastSuccessfulHealthCheckAt_ = startedAt;
            state_.lastSuccessfulCoreHealthCheckAt = startedAt;
            provisioner_->clearTransientFailure();
        } else {
            finishStartupReady(startedAt);
        }
        // With an invalid configuration the tool report is not asked for, and the counter for
        // missing reports starts afresh.
        if (settings_.hasInvalidCustomMCPServerConfigs()) {
            state_.loadedTools.reset();
            consecutiveMCPStatusFailures_ = 0;
            state_.runtimeIssue = RuntimeIssue::mcpConfigInvalid;
            announce();
            finished();
            return;
        }
        // Looked up again, since the runtime may have ended or stopped listening while the probe
        // was under way.
        const auto endpoint = runtimeEndpoint();
        const auto applyReport = [this, generation, startedAt, finished](std::optional<AgentRuntimeHealthCheck::ToolReport> report) {
            if (generation != mcpRefreshGeneration_) {
                finished();
                return;
            }
            if (report) {
                state_.loadedTools = report->tools;
                state_.lastSuccessfulMCPStatusCheckAt = startedAt;
                consecutiveMCPStatusFailures_ = 0;
                // Both the filesystem and the fetch tool must be there, and the report must carry
                // no error text; otherwise the issue stays at "tools loading", while the runtime
                // itself remains ready.
                const bool toolsLoaded = ProModeRecommendedTools::isFilesystemToolLoaded(state_.loadedTools)
                                         && ProModeRecommendedTools::isFetchToolLoaded(state_.loadedTools);
                const bool noError = !report->errorMessage || report->errorMessage->trimmed().isEmpty();
                state_.runtimeIssue = toolsLoaded && noError ? std::nullopt : std::optional(RuntimeIssue::mcpToolsLoading);
            } else {
                state_.loadedTools.reset();
                // The first missing report leaves the issue as it was; from the second in a row it
                // becomes a timeout.
                if (++consecutiveMCPStatusFailures_ >= 2)
                    state_.runtimeIssue = RuntimeIssue::mcpStatusTimeout;
            }
            announce();
            finished();
        };
        if (!endpoint || !ops_.toolReport) {
            // A missing endpoint takes the same path as a missing report, so it counts towards the
            // timeout as well.
            applyReport(std::nullopt);
            return;
        }
        std::weak_ptr<bool> alive = alive_;
        ops_.toolReport(*endpoint, [alive, applyReport](std::optional<AgentRuntimeHealthCheck::ToolReport> report) {
            if (!alive.expired())
                applyReport(std::move(report));
        });
    });
}

// Only asks: the answer goes to the caller, and neither state nor failure counters change.
void LocalAgentProcessManager::healthStatus(std::function<void(HealthStatus)> done)
{
    probe(std::move(done));
}

// Can be called at any time, with or without a runtime. It returns before the process has ended; a
// start() that follows at once waits for that in launchOnceThePortIsFree.
void LocalAgentProcessManager::stop()
{
    cancelTimers();
    bumpGenerations();
    // Without this, the end of the runtime being stopped would set off the launch that was waiting
    // for it.
    pendingLaunch_.reset();
    pendingLaunchDeadline_.cancel();
    pendingLaunchDeadline_ = {};
    if (tracked_)
        retire(std::move(tracked_), QStringLiteral("asked to stop"));
    terminateLeftoverRuntime();
    // retire() leaves the file alone, and terminateLeftoverRuntime skips a retired pid before it
    // gets to the removal, so the file is removed here.
    QFile::remove(setup_.pidFile);
    if (ops_.stopLocalAPI)
        ops_.stopLocalAPI();
    state_.localAPIRunning = false;
    isRunning_ = false;
    // The same status as for a runtime that was never set up; state() tells the two apart by
    // `provisioned_`.
    state_.status = Status::notInstalled;
    state_.startupPhase = StartupPhase::idle;
    state_.loadedTools.reset();
    state_.lastError.reset();
    state_.failedAfterRunning = false;
    clearHealthSnapshots();
    state_.runtimeIssue.reset();
    announce();
}

void LocalAgentProcessManager::clearProvisionerError()
{
    provisioner_->clearTransientFailure();
}

// The runtime's own error comes first, then the provisioner's; the fallback is used only when both
// are missing or empty.
QString LocalAgentProcessManager::failureMessage(const QString& fallback) const
{
    if (state_.lastError && !state_.lastError->isEmpty())
        return *state_.lastError;
    if (provisioner_->errorMessage() && !provisioner_->errorMessage()->isEmpty())
        return *provisioner_->errorMessage();
    return fallback;
}

// Three ways: a check younger than quickReadiness is taken as good without asking again, an older
// one is confirmed by a probe, and a runtime that is not operational goes straight to
// continueReadiness.
void LocalAgentProcessManager::ensureReadyForUserCommand(double timeoutSeconds, bool requiresModelProvider,
                                                         std::function<void(UserCommandReadiness)> done)
{
    const auto& last = state_.lastSuccessfulCoreHealthCheckAt;
    if (isOperational() && last
        && last->msecsTo(scheduler_.clock().wallNow())
               <= std::chrono::duration_cast<std::chrono::milliseconds>(setup_.timing.quickReadiness).count()) {
        // Answered through the scheduler, as the quick answers in continueReadiness are, so the
        // caller is not called back from inside its own call.
        scheduler_.schedule(Duration::zero(), [done = std::move(done)] { done(UserCommandReadiness::ready()); });
        return;
    }
    if (!isOperational()) {
        continueReadiness(requiresModelProvider, timeoutSeconds, std::move(done));
        return;
    }
    probe([this, requiresModelProvider, timeoutSeconds, done = std::move(done)](HealthStatus health) mutable {
        if (isCoreHealthy(health)) {
            done(UserCommandReadiness::ready());
            return;
        }
        // What the state said is stale: the start that follows replaces the tracked process.
        state_.status = Status::notInstalled;
        // Clearing the phase, the check time and the status makes isOperational() false. Otherwise
        // continueReadiness would answer "ready" for the runtime that has just failed its probe,
        // and start() would keep it.
        state_.startupPhase = StartupPhase::idle;
        state_.loadedTools.reset();
        clearHealthSnapshots();
        state_.runtimeIssue.reset();
        announce();
        continueReadiness(requiresModelProvider, timeoutSeconds, std::move(done));
    });
}

// Goes through the obstacles in order: runtime disabled, agent off, provider key missing. Then it
// waits for a set-up under way, begins one, or starts the runtime. Each path ends in `done`, which
// logs the answer before passing it on.
void LocalAgentProcessManager::continueReadiness(bool requiresModelProvider, double timeoutSeconds,
                                                 std::function<void(UserCommandReadiness)> asked)
{
    // What a command or the set-up waited for, and how it ended: a start that fails says why in
    // the log as well as on screen.
    LogLine(QStringLiteral("[ploxen-agent]"))
        .text(QStringLiteral("readiness requested"))
        .kv(QStringLiteral("timeoutSeconds"), timeoutSeconds)
        .kv(QStringLiteral("provisioned"), provisioner_->isAlreadyProvisioned())
        .kv(QStringLiteral("provisioning"), provisioner_->isProvisioning());
    std::function<void(UserCommandReadiness)> done = [asked = std::move(asked)](UserCommandReadiness readiness) {
        LogLine line(QStringLiteral("[ploxen-agent]"), QString(),
                     readiness.kind() == UserCommandReadiness::Kind::ready ? LogLevel::Info : LogLevel::Warning);
        line.text(QStringLiteral("readiness answered")).kv(QStringLiteral("result"), readinessName(readiness.kind()));
        if (readiness.kind() != UserCommandReadiness::Kind::ready)
            line.kv(QStringLiteral("message"), readiness.userMessage());
        asked(std::move(readiness));
    };
    const auto answer = [this](std::function<void(UserCommandReadiness)> done, UserCommandReadiness readiness) {
        scheduler_.schedule(Duration::zero(), [done = std::move(done), readiness] { done(readiness); });
    };
    if (!localRuntimeFeatureEnabled()) {
        markLocalRuntimeDisabled(StartupSource::manualStart);
        if (tracked_)
            retire(std::move(tracked_), QStringLiteral("local runtime off"));
        terminateLeftoverRuntime();
        answer(std::move(done), UserCommandReadiness::notConfigured(localRuntimeDisabledMessage));
        return;
    }
    // The Agent switch is the user's: a command never turns it on behind their back (nor installs
    // the runtime on a home where it was never turned on); it says so, and nothing starts.
    if (!settings_.proModeEnabled()) {
        answer(std::move(done), UserCommandReadiness::agentOff());
        return;
    }
    // Comes before the check for a missing key, so that a key already available elsewhere is not
    // reported as missing.
    settings_.populateProModeProviderKeysFromAvailable();
    if (requiresModelProvider && !(ops_.hasKeylessModelLane && ops_.hasKeylessModelLane())) {
        if (auto missing = settings_.missingProModeProviderKeyMessage(QStringLiteral("then start the agent again"))) {
            // Recorded as a failure as well as answered, so the settings page shows the same
            // reason as the command.
            failStartup(*missing, StartupSource::manualStart, RuntimeIssue::launchFailed);
            answer(std::move(done), UserCommandReadiness::notConfigured(*missing));
            return;
        }
    }
    if (isOperational()) {
        answer(std::move(done), UserCommandReadiness::ready());
        return;
    }
    // A negative timeout counts as 0, which waitForOperationalReadiness answers as a failure
    // without probing.
    const SteadyTime deadline = scheduler_.clock().now() + secondsToDuration(std::max(0.0, timeoutSeconds));
    // A set-up already under way is not begun a second time; the command only waits for its
    // runtime, up to its own deadline.
    if (provisioner_->isProvisioning()) {
        waitForOperationalReadiness(deadline, std::move(done));
        return;
    }
    if (!provisioner_->isAlreadyProvisioned()) {
        std::weak_ptr<bool> alive = alive_;
        // This path does not use the deadline: the answer comes when the provisioner is done, and
        // isOperational() then decides between ready and failed.
        provisioner_->provision(requiresModelProvider, [this, alive, done = std::move(done)] {
            if (alive.expired())
                return;
            done(isOperational() ? UserCommandReadiness::ready()
                                 : UserCommandReadiness::failed(failureMessage(QStringLiteral("Agent not started. Setup did not complete."))));
        });
        return;
    }
    start(StartupSource::manualStart);
    waitForOperationalReadiness(deadline, std::move(done));
}

// A loop made of scheduled calls: each round checks the deadline, then the state, then probes,
// then waits readinessPoll. It runs beside startup polling, and whichever sees a healthy runtime
// first makes it ready.
void LocalAgentProcessManager::waitForOperationalReadiness(SteadyTime deadline, std::function<void(UserCommandReadiness)> done)
{
    std::weak_ptr<bool> alive = alive_;
    scheduler_.schedule(Duration::zero(), [this, alive, deadline, done = std::move(done)]() mutable {
        if (alive.expired())
            return;
        // The failure text prefers a recorded error, so a start that failed for a known reason is
        // answered with that reason and not with the general advice.
        if (scheduler_.clock().now() >= deadline) {
            done(UserCommandReadiness::failed(
                failureMessage(QStringLiteral("Agent not started. Open Assistant settings and press Restart agent."))));
            return;
        }
        if (isOperational()) {
            done(UserCommandReadiness::ready());
            return;
        }
        probe([this, alive, deadline, done = std::move(done)](HealthStatus health) mutable {
            if (isCoreHealthy(health)) {
                finishStartupReady(scheduler_.clock().wallNow());
                refreshMCPStatus({});
                done(UserCommandReadiness::ready());
                return;
            }
            // The lambda is mutable so that `done` can be moved on to the next round; a const
            // capture would be copied instead.
            scheduler_.schedule(setup_.timing.readinessPoll, [this, alive, deadline, done = std::move(done)]() mutable {
                if (!alive.expired())
                    waitForOperationalReadiness(deadline, std::move(done));
            });
        });
    });
}

void LocalAgentProcessManager::startForProvisioner(std::function<void(std::optional<QString>)> done)
{
    // A start that fails at once reports it only through the state, which the first round of
    // checkForProvisioner then reads.
    start(StartupSource::manualStart);
    checkForProvisioner(setup_.timing.provisionProbes, std::move(done));
}

// `left` is the number of probes still allowed, this one included. With 3, a silent runtime is
// asked three times, one provisionProbe apart, and the third failure gives the message. The
// provisioner receives an empty optional for success and a text for failure.
void LocalAgentProcessManager::checkForProvisioner(int left, std::function<void(std::optional<QString>)> done)
{
    std::weak_ptr<bool> alive = alive_;
    scheduler_.schedule(setup_.timing.provisionProbe, [this, alive, left, done = std::move(done)]() mutable {
        if (alive.expired())
            return;
        if (isOperational()) {
            done(std::nullopt);
            return;
        }
        // A start that failed says why (a port in use, the loopback API, Node.js), in its own words:
        // waiting on for an answer would only end in a vaguer text.
        if (state_.status == Status::error && state_.startupPhase == StartupPhase::failed) {
            if (state_.lastError && !state_.lastError->trimmed().isEmpty())
                done(state_.lastError);
            else
                done(state_.runtimeIssue ? headline(*state_.runtimeIssue) : setUpNotAnsweredMessage(setup_.runtimePort));
            return;
        }
        probe([this, left, done = std::move(done)](HealthStatus health) mutable {
            if (isCoreHealthy(health)) {
                // Startup polling may have reached ready while this probe was under way; the state
                // is then left as it is.
                if (!isOperational())
                    finishStartupReady(scheduler_.clock().wallNow());
                done(std::nullopt);
            } else if (left <= 1) {
                done(setUpNotAnsweredMessage(setup_.runtimePort));
            } else {
                checkForProvisioner(left - 1, std::move(done));
            }
        });
    });
}

// Only cancels the countdown. It has to be set again with scheduleIdleStopAfterUserCommand once
// the command is over, or the runtime keeps running.
void LocalAgentProcessManager::noteUserCommandActivity()
{
    idleStop_.cancel();
    idleStop_ = {};
}

void LocalAgentProcessManager::scheduleIdleStopAfterUserCommand(std::optional<double> delaySeconds)
{
    // A delay of zero or less stops the runtime at once; no value means the configured idle time.
    const Duration delay = delaySeconds ? secondsToDuration(*delaySeconds) : setup_.timing.idleStop;
    if (delay <= Duration::zero()) {
        stop();
        return;
    }
    // Remembered so that a countdown begun for one runtime cannot stop another that was started
    // since.
    const quint64 generation = startupGeneration_;
    idleStop_.cancel();
    std::weak_ptr<bool> alive = alive_;
    idleStop_ = scheduler_.schedule(delay, [this, alive, generation] {
        if (alive.expired() || generation != startupGeneration_ || !tracked_ || tracked_->exited)
            return;
        LogLine(QStringLiteral("[ploxen-agent]")).text(QStringLiteral("idle timeout reached after user command; stopping managed runtime"));
        stop();
    });
}

void LocalAgentProcessManager::scheduleConfigurationRefresh(double delaySeconds)
{
    // Provisioning settles the agent's model and integrations itself, after the runtime it starts
    // has read them.
    if (!settings_.proModeEnabled() || !localRuntimeFeatureEnabled() || provisioner_->isProvisioning())
        return;
    // A new request replaces the one still waiting, so several changes in quick succession stop
    // the runtime once, counted from the last of them.
    configurationRefresh_.cancel();
    std::weak_ptr<bool> alive = alive_;
    configurationRefresh_ = scheduler_.schedule(secondsToDuration(delaySeconds), [this, alive] {
        if (alive.expired())
            return;
        // Looked at when the timer fires, not when it is set: a runtime that has ended in the
        // meantime needs no stop and gets no message.
        if (isRunning_ || state_.startupPhase == StartupPhase::ready) {
            LogLine(QStringLiteral("[ploxen-agent]")).text(QStringLiteral("agent configuration changed; stopping managed runtime"));
            // Must come before the message is set, since stop() clears lastError and runtimeIssue.
            // Nothing is started again here; the next user command does that and reads the new
            // configuration.
            stop();
            state_.lastError = configChangedMessage;
            state_.runtimeIssue = RuntimeIssue::launchFailed;
            announce();
        }
    });
}

}  // namespace ploxen
