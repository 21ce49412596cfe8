// The local agent runtime's manager: with the shipped runtime, provisioned by the real npm and run
// by the real node on a free port; and with a small stand-in runtime under virtual time for the
// timers (start-up probes, readiness deadline, idle stop).

#include "agent/LocalAgentProcessManager.h"
#include "agent/TuskelLocalAgentAuth.h"
#include "records/ProModeRecommendedTools.h"
#include "settings/SettingsStore.h"
#include "settings/ShortcutCaptions.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/ProcessSignals.h"
#include "support/RealComponents.h"
#include "support/ReservedLoopbackPorts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <csignal>

namespace ploxen {
namespace localAgentManagerTest {

using Manager = LocalAgentProcessManager;
using Status = AgentProcessManager::Status;
using Issue = AgentProcessManager::RuntimeIssue;
using Source = AgentProcessManager::StartupSource;

// Whether `pid` names a process that has not ended (a zombie has).
bool processExists(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

// Node.js 18 or later on PATH, or the reason it is missing.
std::optional<QString> localAgentMissingNode()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty())
        return QStringLiteral("node and npm on PATH (apt install nodejs npm)");
    QProcess version;
    version.start(node, {QStringLiteral("--version")});
    version.waitForFinished(10000);
    const auto number = QVersionNumber::fromString(QString::fromLatin1(version.readAllStandardOutput()).trimmed().mid(1));
    if (number.majorVersion() < 18)
        return QStringLiteral("Node.js 18 or later");
    return std::nullopt;
}

class LocalAgentManagerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        if (auto missing = localAgentMissingNode())
            PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(*missing);
        ASSERT_TRUE(home_.isValid());
        settings_ = &harness_.make();
        settings_->proModeEnabled.set(true);
        port_ = test::heldLoopbackPort();
        ASSERT_NE(port_, 0);
    }

    Manager::Setup setup(const QString& templateFolder) const
    {
        Manager::Setup s;
        s.runtimeFolder = home_.filePath(QStringLiteral("data/tuskel-agent"));
        s.home = home_.path();
        s.pidFile = home_.filePath(QStringLiteral("run/agent-runtime.pid"));
        s.environment = QProcessEnvironment::systemEnvironment();
        s.environment.insert(QStringLiteral("HOME"), home_.path());
        s.environment.insert(QStringLiteral("npm_config_cache"), home_.filePath(QStringLiteral("npm-cache")));
        s.environment.insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
        s.runtimePort = port_;
        s.templateFolder = templateFolder;
        return s;
    }

    static std::optional<UserCommandReadiness> ready(Manager& manager, double timeout, bool requiresProvider,
                                                     std::chrono::milliseconds wait = std::chrono::seconds(30))
    {
        std::optional<UserCommandReadiness> answer;
        manager.ensureReadyForUserCommand(timeout, requiresProvider, [&answer](UserCommandReadiness r) { answer = r; });
        test::waitUntil([&answer] { return answer.has_value(); }, wait);
        return answer;
    }

    QTemporaryDir home_;
    test::SettingsStoreHarness harness_;
    SettingsStore* settings_ = nullptr;
    quint16 port_ = 0;
};

// The runtime as shipped, installed by npm from the application's resources.
class LocalAgentShippedRuntime : public LocalAgentManagerFixture {
protected:
    std::unique_ptr<Manager> make(Manager::Operations ops = Manager::httpOperations())
    {
        Manager::Setup s = setup(QStringLiteral(":/agent-runtime"));
        s.timing.provisionProbe = std::chrono::milliseconds(200);
        s.timing.provisionProbes = 60;
        return std::make_unique<Manager>(*settings_, Scheduler::main(), s, std::move(ops));
    }
};

TEST_F(LocalAgentShippedRuntime, AUserCommandProvisionsStartsAndStopsTheRuntime)
{
    auto manager = make();
    const auto answer = ready(*manager, 14, false);
    ASSERT_TRUE(answer.has_value()) << "no answer";
    ASSERT_EQ(*answer, UserCommandReadiness::ready()) << qPrintable(answer->userMessage());
    EXPECT_TRUE(QFileInfo::exists(home_.filePath(QStringLiteral("data/tuskel-agent/node_modules/tuskel-agent-support"))));
    EXPECT_TRUE(manager->isOperational());
    EXPECT_EQ(manager->provisioner().currentStep(), AgentRuntimeProvisioner::Step::done);
    const pid_t pid = manager->trackedPid();
    ASSERT_TRUE(processExists(pid));
    const auto endpoint = manager->runtimeEndpoint();
    ASSERT_TRUE(endpoint.has_value());
    EXPECT_EQ(endpoint->port, port_);
    EXPECT_EQ(endpoint->token.size(), 44);
    EXPECT_NE(endpoint->token, TuskelLocalAgentAuth::sharedToken()) << "one token per direction";
    EXPECT_TRUE(QFileInfo::exists(home_.filePath(QStringLiteral("run/agent-runtime.pid"))));

    manager->stop();
    EXPECT_EQ(manager->state().status, Status::notInstalled);
    EXPECT_FALSE(manager->runtimeEndpoint().has_value());
    EXPECT_TRUE(test::waitUntil([pid] { return !processExists(pid); })) << "the runtime outlived its stop";
    EXPECT_FALSE(QFileInfo::exists(home_.filePath(QStringLiteral("run/agent-runtime.pid"))));
    EXPECT_FALSE(manager->state().lastError.has_value()) << "an asked-for stop is no failure";
}

TEST_F(LocalAgentShippedRuntime, AKilledRuntimeIsReportedOnceAndTheNextCommandStartsAfresh)
{
    auto manager = make();
    ASSERT_EQ(ready(*manager, 14, false), UserCommandReadiness::ready());
    const pid_t first = manager->trackedPid();
    const QString firstToken = manager->runtimeEndpoint().value_or(AgentProcessManager::RuntimeEndpoint{}).token;
    int failures = 0;
    Status last = Status::ready;
    QObject::connect(manager.get(), &AgentProcessManager::changed, manager.get(), [&] {
        const Status now = manager->state().status;
        if (now == Status::error && last != Status::error)
            ++failures;
        last = now;
    });
    ASSERT_TRUE(test::signalProcess(first, SIGKILL)) << "the first runtime (" << first << ") is not running";
    ASSERT_TRUE(test::waitUntil([&] { return manager->state().status == Status::error; }));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(manager->state().runtimeIssue, Issue::launchFailed);
    EXPECT_TRUE(manager->state().lastError.value_or(QString()).contains(QStringLiteral("exit code 137")))
        << qPrintable(manager->state().lastError.value_or(QString()));
    // The way back names the agent shortcut as this desktop's keys read, not the Mac's.
    EXPECT_TRUE(manager->state().lastError.value_or(QString()).endsWith(
        QStringLiteral("press %1 again.").arg(ShortcutCaptions::action(ShortcutAction::agentMode))))
        << qPrintable(manager->state().lastError.value_or(QString()));
    EXPECT_FALSE(manager->isOperational());

    const auto again = ready(*manager, 14, false);
    ASSERT_EQ(again, UserCommandReadiness::ready()) << qPrintable(again ? again->userMessage() : QString());
    EXPECT_NE(manager->trackedPid(), first);
    EXPECT_NE(manager->runtimeEndpoint().value_or(AgentProcessManager::RuntimeEndpoint{}).token, firstToken)
        << "a fresh token per launch";
    EXPECT_EQ(failures, 1);
}

TEST_F(LocalAgentShippedRuntime, AStartFailsWhenTheLoopbackAPICannotListen)
{
    Manager::Operations ops = Manager::httpOperations();
    ops.startLocalAPI = [](quint16) { return std::optional<QString>(QStringLiteral("port 3142 is in use")); };
    auto manager = make(ops);
    manager->start(Source::manualStart);
    const auto state = manager->state();
    EXPECT_EQ(state.status, Status::error);
    EXPECT_EQ(state.runtimeIssue, Issue::localAPIFailed);
    EXPECT_EQ(state.localAPIError, QStringLiteral("port 3142 is in use"));
    EXPECT_EQ(manager->trackedPid(), 0) << "no runtime without its call-back service";
}

// A stand-in runtime: prints the lines of FAKE_RUNTIME_SAY, listens on its port (exiting with 3,
// as the runtime does, when it is taken) and runs until it is signalled (or exits at once with
// the code in FAKE_RUNTIME_EXIT, or runs without listening with FAKE_RUNTIME_SILENT). With
// FAKE_RUNTIME_SLOW_STOP it goes on listening that many milliseconds after a SIGTERM, as a busy
// runtime does.
const char* const localAgentFakeRuntime = R"(
if (process.env.FAKE_RUNTIME_SAY) process.stderr.write(process.env.FAKE_RUNTIME_SAY + '\n');
const code = process.env.FAKE_RUNTIME_EXIT;
if (code !== undefined) process.exit(Number(code));
if (process.env.FAKE_RUNTIME_SLOW_STOP)
  process.on('SIGTERM', () => setTimeout(() => process.exit(0), Number(process.env.FAKE_RUNTIME_SLOW_STOP)));
if (process.env.FAKE_RUNTIME_SILENT) setInterval(() => {}, 1000);
else require('net').createServer()
  .on('error', (error) => process.exit(error.code === 'EADDRINUSE' ? 3 : 1))
  .listen(Number(process.env.TUSKEL_AGENT_PORT), '127.0.0.1');
)";

class LocalAgentStandInRuntime : public LocalAgentManagerFixture {
protected:
    void SetUp() override
    {
        LocalAgentManagerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString folder = home_.filePath(QStringLiteral("template"));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/dist")));
        // Installed already: the template's entry in place beside node_modules.
        const QString installed = home_.filePath(QStringLiteral("data/tuskel-agent"));
        ASSERT_TRUE(QDir().mkpath(installed + QStringLiteral("/dist")));
        ASSERT_TRUE(QDir().mkpath(installed + QStringLiteral("/node_modules")));
        for (const QString& target : {folder, installed}) {
            QFile entry(target + QStringLiteral("/dist/index.js"));
            ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
            entry.write(localAgentFakeRuntime);
        }
        setup_ = setup(folder);
        setup_.timing.readinessPoll = std::chrono::milliseconds(550);
    }

    std::unique_ptr<Manager> make()
    {
        Manager::Operations ops;
        ops.healthStatus = [this](const AgentProcessManager::RuntimeEndpoint&, std::function<void(AgentProcessManager::HealthStatus)> done) {
            ++healthRequests_;
            done(health_);
        };
        ops.toolReport = [](const AgentProcessManager::RuntimeEndpoint&,
                            std::function<void(std::optional<AgentRuntimeHealthCheck::ToolReport>)> done) { done(std::nullopt); };
        return std::make_unique<Manager>(*settings_, time_.scheduler(), setup_, std::move(ops));
    }

    // Starts the stand-in and lets its first probe find it healthy.
    void startReady(Manager& manager)
    {
        manager.start(Source::manualStart);
        ASSERT_TRUE(test::waitUntil([&manager] { return manager.runtimeEndpoint().has_value(); }));
        time_.advance(std::chrono::milliseconds(100));
        ASSERT_TRUE(manager.isOperational());
    }

    // A template npm installs offline (nothing to fetch), and an installed folder without its
    // dependencies yet: the next user command provisions.
    void needProvisioning()
    {
        QFile manifest(home_.filePath(QStringLiteral("template/package.json")));
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
        manifest.write(R"({"name":"stand-in","version":"1.0.0","private":true,"scripts":{"build":"node -e \"\""}})");
        manifest.close();
        ASSERT_TRUE(QDir(home_.filePath(QStringLiteral("data/tuskel-agent/node_modules"))).removeRecursively());
    }

    // A user command's answer, with time passing as it waits.
    std::optional<UserCommandReadiness> readyAsTimePasses(Manager& manager)
    {
        std::optional<UserCommandReadiness> answer;
        manager.ensureReadyForUserCommand(14, false, [&answer](UserCommandReadiness r) { answer = r; });
        test::waitUntil(
            [&] {
                time_.advance(std::chrono::milliseconds(100));
                return answer.has_value();
            },
            std::chrono::seconds(60));
        return answer;
    }

    test::VirtualTime time_;
    Manager::Setup setup_;
    AgentProcessManager::HealthStatus health_{true, true, QStringLiteral("open-dozuve")};
    int healthRequests_ = 0;
};

TEST_F(LocalAgentStandInRuntime, TheIdleStopCountsFromTheEndOfTheLastCommand)
{
    auto manager = make();
    startReady(*manager);
    const pid_t pid = manager->trackedPid();
    EXPECT_FALSE(manager->state().restsUntilNextRequest) << "a running runtime is not at rest";
    manager->scheduleIdleStopAfterUserCommand();
    time_.advance(std::chrono::seconds(60));
    manager->noteUserCommandActivity();
    manager->scheduleIdleStopAfterUserCommand();
    time_.advance(std::chrono::seconds(119));
    EXPECT_EQ(manager->trackedPid(), pid) << "stopped before 120 s had passed since the last command";
    time_.advance(std::chrono::seconds(1));
    EXPECT_EQ(manager->trackedPid(), 0);
    EXPECT_EQ(manager->state().status, Status::notInstalled);
    // Set up and stopped with nothing wrong: the next request starts it by itself.
    EXPECT_TRUE(manager->state().restsUntilNextRequest);
    EXPECT_TRUE(test::waitUntil([pid] { return !processExists(pid); })) << "node still runs after the idle stop";
    // Switched off, it rests no more: a request is answered that the agent is off.
    settings_->proModeEnabled.set(false);
    EXPECT_FALSE(manager->state().restsUntilNextRequest);
}

// Installed and not yet started since launch, the runtime rests until a request starts it; one
// never installed needs its set-up first.
TEST_F(LocalAgentStandInRuntime, AnInstalledRuntimeRestsFromLaunchAndAMissingOneDoesNot)
{
    EXPECT_TRUE(make()->state().restsUntilNextRequest);
    ASSERT_TRUE(QDir(home_.filePath(QStringLiteral("data/tuskel-agent"))).removeRecursively());
    EXPECT_FALSE(make()->state().restsUntilNextRequest);
}

TEST_F(LocalAgentStandInRuntime, AnIdleStopArmedBeforeARestartSparesTheRestartedRuntime)
{
    auto manager = make();
    startReady(*manager);
    manager->scheduleIdleStopAfterUserCommand();
    manager->stop();
    startReady(*manager);
    const pid_t restarted = manager->trackedPid();
    time_.advance(std::chrono::seconds(121));
    EXPECT_EQ(manager->trackedPid(), restarted);
    EXPECT_TRUE(manager->isOperational());
}

TEST_F(LocalAgentStandInRuntime, AForeignRuntimeNeverBecomesReadyAndTimesOutAfterItsProbes)
{
    health_.runtimeId = QStringLiteral("someone-elses-runtime");
    auto manager = make();
    manager->start(Source::manualStart);
    ASSERT_TRUE(test::waitUntil([&] { return manager->runtimeEndpoint().has_value(); }));
    time_.advance(std::chrono::milliseconds(12900));
    EXPECT_EQ(manager->state().startupPhase, AgentProcessManager::StartupPhase::healthChecking);
    const int asked = healthRequests_;
    EXPECT_GE(asked, 28) << "probes half a second apart at most";
    time_.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(healthRequests_, asked + 1) << "one last probe at the deadline";
    EXPECT_EQ(manager->state().runtimeIssue, Issue::healthTimeout);
    EXPECT_EQ(manager->state().lastError, Manager::notRespondingMessage(port_));
    EXPECT_FALSE(manager->state().restsUntilNextRequest) << "a failed start is no rest";
    // The text names the port this runtime was started on, whatever port is set.
    EXPECT_TRUE(manager->state().lastError.value_or(QString()).contains(QStringLiteral("on port %1.").arg(port_)));
}

TEST_F(LocalAgentStandInRuntime, ARuntimeThatAnswersAtOnceIsReadyAfterTheFirstQuickProbes)
{
    health_ = {};
    auto manager = make();
    manager->start(Source::manualStart);
    ASSERT_TRUE(test::waitUntil([&] { return manager->runtimeEndpoint().has_value(); }));
    time_.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(healthRequests_, 2) << "probes 20 ms after the launch, then 40 ms later";
    EXPECT_FALSE(manager->isOperational());
    health_ = {true, true, QStringLiteral("open-dozuve")};
    time_.advance(std::chrono::milliseconds(40));
    EXPECT_TRUE(manager->isOperational()) << "ready 140 ms after its launch, not after seconds";
}

TEST_F(LocalAgentStandInRuntime, AnUnaskedExitWithCodeZeroIsAFailure)
{
    setup_.environment.insert(QStringLiteral("FAKE_RUNTIME_EXIT"), QStringLiteral("0"));
    auto manager = make();
    manager->start(Source::manualStart);
    ASSERT_TRUE(test::waitUntil([&] { return manager->state().status == Status::error; }))
        << "an exit 0 left the runtime looking as if it were starting";
    EXPECT_EQ(manager->state().runtimeIssue, Issue::launchFailed);
    EXPECT_TRUE(manager->state().lastError.value_or(QString()).contains(QStringLiteral("exit code 0")));
    EXPECT_FALSE(manager->isRunning());
}

// Every end of the runtime is in the log: its exit status, whether the manager asked for it, and
// the last lines the runtime printed.
TEST_F(LocalAgentStandInRuntime, EveryEndOfTheRuntimeIsLoggedWithItsStatusAndTheEndOfItsOutput)
{
    test::LogCapture log;
    setup_.environment.insert(QStringLiteral("FAKE_RUNTIME_SAY"), QStringLiteral("starting up\ncannot read the tool list"));
    setup_.environment.insert(QStringLiteral("FAKE_RUNTIME_EXIT"), QStringLiteral("5"));
    auto failing = make();
    failing->start(Source::manualStart);
    ASSERT_TRUE(test::waitUntil([&] { return failing->state().status == Status::error; }));
    EXPECT_EQ(log.count({QStringLiteral("managed process ended"), QStringLiteral("exit=5"), QStringLiteral("requested=no"),
                         QStringLiteral("output=starting up ⏎ cannot read the tool list")}),
              1)
        << qPrintable(log.texts().join(QLatin1Char('\n')));

    setup_.environment.remove(QStringLiteral("FAKE_RUNTIME_EXIT"));
    setup_.environment.insert(QStringLiteral("FAKE_RUNTIME_SAY"), QStringLiteral("listening"));
    auto manager = make();
    startReady(*manager);
    const pid_t pid = manager->trackedPid();
    manager->stop();
    ASSERT_TRUE(test::waitUntil([&] {
        return log.count({QStringLiteral("managed process ended"), QStringLiteral("pid=%1").arg(pid)}) == 1;
    })) << qPrintable(log.texts().join(QLatin1Char('\n')));
    EXPECT_EQ(log.count({QStringLiteral("stopping managed process"), QStringLiteral("pid=%1").arg(pid), QStringLiteral("reason=asked to stop")}), 1);
    EXPECT_EQ(log.count({QStringLiteral("managed process ended"), QStringLiteral("pid=%1").arg(pid),
                         QStringLiteral("signal=%1").arg(SIGTERM), QStringLiteral("requested=asked to stop"), QStringLiteral("output=listening")}),
              1)
        << qPrintable(log.texts().join(QLatin1Char('\n')));
}

// At quit the manager goes at once: the runtime's end is still logged with its status, whether it
// was being stopped already or was running.
TEST_F(LocalAgentStandInRuntime, TheRuntimesEndAtQuitIsLoggedWithItsStatus)
{
    test::LogCapture log;
    setup_.environment.insert(QStringLiteral("FAKE_RUNTIME_SAY"), QStringLiteral("listening"));
    for (const bool stoppedFirst : {false, true}) {
        auto manager = make();
        startReady(*manager);
        const pid_t pid = manager->trackedPid();
        if (stoppedFirst)
            manager->stop();
        manager.reset();
        EXPECT_EQ(log.count({QStringLiteral("managed process ended"), QStringLiteral("pid=%1").arg(pid), QStringLiteral("signal="),
                             stoppedFirst ? QStringLiteral("requested=asked to stop") : QStringLiteral("requested=application quit"),
                             QStringLiteral("output=listening")}),
                  1)
            << stoppedFirst << qPrintable(log.texts().join(QLatin1Char('\n')));
    }
}

TEST_F(LocalAgentStandInRuntime, AFreshHealthCheckAnswersReadyWithoutAskingAndAnOlderOneAsksOnce)
{
    auto manager = make();
    startReady(*manager);
    const auto answer = [&] {
        std::optional<UserCommandReadiness> result;
        manager->ensureReadyForUserCommand(14, false, [&result](UserCommandReadiness r) { result = r; });
        time_.settle();
        return result;
    };
    healthRequests_ = 0;
    time_.advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(answer(), UserCommandReadiness::ready());
    EXPECT_EQ(healthRequests_, 0);
    time_.advance(std::chrono::milliseconds(3500));
    EXPECT_EQ(answer(), UserCommandReadiness::ready());
    EXPECT_EQ(healthRequests_, 1);
}

TEST_F(LocalAgentStandInRuntime, ARuntimeThatStopsAnsweringFailsAtTheThirdSteadyCheckOnceItsLastSuccessIsOld)
{
    auto manager = make();
    startReady(*manager);
    health_ = {};
    time_.advance(std::chrono::seconds(16));
    EXPECT_EQ(manager->state().status, Status::ready) << "two failed checks already failed the runtime";
    time_.advance(std::chrono::seconds(8));
    EXPECT_EQ(manager->state().status, Status::error);
    EXPECT_EQ(manager->state().runtimeIssue, Issue::healthTimeout);
    EXPECT_EQ(manager->state().lastError, Manager::notRespondingMessage(port_));

    health_ = {true, true, QStringLiteral("open-dozuve")};
    time_.advance(std::chrono::seconds(8));
    EXPECT_EQ(manager->state().status, Status::ready) << "a healthy check did not bring the runtime back";
    EXPECT_TRUE(manager->isOperational());
}

// The settings page renews the tool report every few seconds whatever runs. With no runtime
// launched, or after the launched one ended, a failed check times nothing out: the state says
// what really happened (nothing yet, or how the runtime ended).
TEST_F(LocalAgentStandInRuntime, HealthChecksWithNoRuntimeRunningNeverClaimAHealthTimeout)
{
    auto manager = make();
    const auto pageRefreshes = [&] {
        for (int i = 0; i < 4; ++i) {
            manager->refreshMCPStatus({});
            time_.advance(std::chrono::seconds(8));
        }
    };
    pageRefreshes();
    EXPECT_EQ(manager->state().status, Status::notInstalled);
    EXPECT_EQ(manager->state().runtimeIssue, std::nullopt);
    EXPECT_EQ(manager->state().lastError, std::nullopt);

    startReady(*manager);
    ASSERT_TRUE(test::signalProcess(manager->trackedPid(), SIGKILL)) << "no runtime runs (tracked id " << manager->trackedPid() << ")";
    ASSERT_TRUE(test::waitUntil([&] { return manager->state().status == Status::error; }));
    const std::optional<QString> ended = manager->state().lastError;
    ASSERT_TRUE(ended.value_or(QString()).contains(QStringLiteral("exit code 137"))) << qPrintable(ended.value_or(QString()));
    pageRefreshes();
    EXPECT_EQ(manager->state().runtimeIssue, Issue::launchFailed);
    EXPECT_EQ(manager->state().lastError, ended);
}

TEST_F(LocalAgentStandInRuntime, ConfigurationChangesWithinTheDelayStopARunningRuntimeOnce)
{
    auto manager = make();
    manager->scheduleConfigurationRefresh();
    time_.advance(std::chrono::seconds(1));
    EXPECT_EQ(manager->state().lastError, std::nullopt) << "a change with nothing running did something";

    startReady(*manager);
    // Counted on the way into the stopped state: the stopped process's exit arrives later, at a
    // time of the system's choosing, and announces the same state again.
    int stops = 0;
    bool stopped = false;
    QObject::connect(manager.get(), &AgentProcessManager::changed, manager.get(), [&] {
        const bool now = manager->state().lastError == Manager::configChangedMessage && manager->trackedPid() == 0;
        if (now && !stopped)
            ++stops;
        stopped = now;
    });
    for (int i = 0; i < 3; ++i) {
        manager->scheduleConfigurationRefresh();
        time_.advance(std::chrono::milliseconds(300));
    }
    EXPECT_EQ(stops, 0);
    time_.advance(std::chrono::milliseconds(600));
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(manager->state().runtimeIssue, Issue::launchFailed);
    EXPECT_EQ(manager->trackedPid(), 0);
}

TEST_F(LocalAgentStandInRuntime, AStartEndsTheRuntimeItsPidFileNamesAndNoOtherProcess)
{
    QProcess leftover;
    leftover.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    QProcess bystander;
    bystander.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(leftover.waitForStarted() && bystander.waitForStarted());
    const pid_t pid = pid_t(leftover.processId());
    const auto entry = AgentRuntimeProcesses::processEntry(pid);
    ASSERT_TRUE(entry.has_value());
    ASSERT_TRUE(AgentRuntimeProcesses::writePidFile(setup_.pidFile, {pid, entry->startTime}));

    auto manager = make();
    startReady(*manager);
    EXPECT_TRUE(test::waitUntil([&leftover] { return leftover.state() == QProcess::NotRunning; }))
        << "the runtime of an earlier run kept running";
    EXPECT_EQ(bystander.state(), QProcess::Running);
    // The pid file now names the new runtime.
    EXPECT_EQ(AgentRuntimeProcesses::readPidFile(setup_.pidFile).value_or(AgentRuntimeProcesses::PidFileEntry{}).pid,
              manager->trackedPid());
    bystander.kill();
    bystander.waitForFinished();
}

TEST_F(LocalAgentStandInRuntime, APidFileWhoseProcessStartedAtAnotherTimeEndsNothing)
{
    QProcess reused;
    reused.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(reused.waitForStarted());
    const pid_t pid = pid_t(reused.processId());
    const auto entry = AgentRuntimeProcesses::processEntry(pid);
    ASSERT_TRUE(entry.has_value());
    ASSERT_TRUE(AgentRuntimeProcesses::writePidFile(setup_.pidFile, {pid, entry->startTime + 7}));
    auto manager = make();
    startReady(*manager);
    time_.advance(std::chrono::seconds(1));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(reused.state(), QProcess::Running) << "a process that merely reuses the recorded id was ended";
    reused.kill();
    reused.waitForFinished();
}

TEST_F(LocalAgentStandInRuntime, NoTokenGoesToAProcessThatTookTheRuntimesPort)
{
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, port_));
    setup_.environment.insert(QStringLiteral("FAKE_RUNTIME_SILENT"), QStringLiteral("1"));
    auto manager = make();
    manager->start(Source::manualStart);
    ASSERT_GT(manager->trackedPid(), 0);
    time_.advance(std::chrono::seconds(14));
    EXPECT_EQ(healthRequests_, 0) << "the runtime's token was offered to a listener that is not the runtime";
    EXPECT_FALSE(manager->runtimeEndpoint().has_value());
    EXPECT_EQ(manager->state().runtimeIssue, Issue::healthTimeout);
    EXPECT_FALSE(squatter.hasPendingConnections());
}

// The settings page's Restart stops the runtime and starts it at once. A runtime busy when it was
// told to stop goes on holding its port for a moment: the new one is launched once it has let go,
// never onto a port still taken (where it would exit at once).
TEST_F(LocalAgentStandInRuntime, ARestartLaunchesTheNewRuntimeOnceTheStoppedOneHasLetGoOfThePort)
{
    setup_.environment.insert(QStringLiteral("FAKE_RUNTIME_SLOW_STOP"), QStringLiteral("400"));
    auto manager = make();
    startReady(*manager);
    const pid_t first = manager->trackedPid();
    manager->stop();
    manager->start(Source::manualStart);
    ASSERT_TRUE(test::waitUntil([&] {
        return manager->state().status == Status::error || (manager->trackedPid() != 0 && manager->runtimeEndpoint().has_value());
    })) << "the new runtime never listened";
    EXPECT_EQ(manager->state().lastError, std::nullopt);
    EXPECT_NE(manager->trackedPid(), first);
    EXPECT_FALSE(processExists(first));
    time_.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(manager->isOperational());
}

// The runtime of an earlier run, busy when it is told to stop, holds the port a moment longer.
TEST_F(LocalAgentStandInRuntime, AStartWaitsForTheRuntimeOfAnEarlierRunToLetGoOfThePort)
{
    QProcessEnvironment environment = setup_.environment;
    environment.insert(QStringLiteral("TUSKEL_AGENT_PORT"), QString::number(port_));
    environment.insert(QStringLiteral("FAKE_RUNTIME_SLOW_STOP"), QStringLiteral("400"));
    QProcess earlier;
    earlier.setProcessEnvironment(environment);
    earlier.start(QStandardPaths::findExecutable(QStringLiteral("node")), {setup_.runtimeFolder + QStringLiteral("/dist/index.js")});
    ASSERT_TRUE(earlier.waitForStarted());
    const pid_t pid = pid_t(earlier.processId());
    ASSERT_TRUE(test::waitUntil([&] { return AgentRuntimeProcesses::isListeningOn({pid}, port_); }));
    const auto entry = AgentRuntimeProcesses::processEntry(pid);
    ASSERT_TRUE(entry.has_value());
    ASSERT_TRUE(AgentRuntimeProcesses::writePidFile(setup_.pidFile, {pid, entry->startTime}));

    auto manager = make();
    manager->start(Source::manualStart);
    ASSERT_TRUE(test::waitUntil([&] {
        return manager->state().status == Status::error || (manager->trackedPid() != 0 && manager->runtimeEndpoint().has_value());
    })) << "the new runtime never listened";
    EXPECT_EQ(manager->state().lastError, std::nullopt);
    EXPECT_EQ(earlier.state(), QProcess::NotRunning);
    time_.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(manager->isOperational());
}

// Whether the runtime that failed had run and answered, for the texts that say how it ended: a
// runtime that exits before its first answer never ran; one killed, or silent, after it answered had.
TEST_F(LocalAgentStandInRuntime, TheStateSaysWhetherTheRuntimeThatFailedHadRun)
{
    setup_.environment.insert(QStringLiteral("FAKE_RUNTIME_EXIT"), QStringLiteral("1"));
    auto early = make();
    early->start(Source::manualStart);
    ASSERT_TRUE(test::waitUntil([&] { return early->state().status == Status::error; }));
    EXPECT_FALSE(early->state().failedAfterRunning) << "an exit before the first answer counted as a run";

    setup_.environment.remove(QStringLiteral("FAKE_RUNTIME_EXIT"));
    auto killed = make();
    startReady(*killed);
    ASSERT_TRUE(test::signalProcess(killed->trackedPid(), SIGKILL)) << "no runtime runs (tracked id " << killed->trackedPid() << ")";
    ASSERT_TRUE(test::waitUntil([&] { return killed->state().status == Status::error; }));
    EXPECT_TRUE(killed->state().failedAfterRunning);
    startReady(*killed);
    EXPECT_FALSE(killed->state().failedAfterRunning) << "the fresh runtime's state kept the old failure";

    auto silent = make();
    startReady(*silent);
    health_ = {};
    time_.advance(std::chrono::seconds(24));
    ASSERT_EQ(silent->state().runtimeIssue, Issue::healthTimeout);
    EXPECT_TRUE(silent->state().failedAfterRunning);
}

// Another program holds the runtime's port: the runtime never ran, and the state says why.
TEST_F(LocalAgentStandInRuntime, ARuntimeWhosePortIsTakenSaysSoInsteadOfThatItStopped)
{
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, port_));
    auto manager = make();
    manager->start(Source::manualStart);
    ASSERT_TRUE(test::waitUntil([&] { return manager->state().status == Status::error; }));
    EXPECT_EQ(manager->state().lastError, Manager::portInUseMessage(port_));
    EXPECT_EQ(manager->state().runtimeIssue, Issue::launchFailed);
    EXPECT_FALSE(manager->state().failedAfterRunning);
}

struct LocalAgentReadinessCase {
    const char* name;
    bool agentOn;
    // The runtime was installed, and for `ranBefore` ran until the user switched the agent off.
    bool installed;
    bool ranBefore;
    bool runtimeAllowed;
    bool requiresProvider;
    double timeout;
    UserCommandReadiness expected;
    int healthRequests;
};

// What a user command is answered before anything runs, by the switches and the runtime's past.
// With the Agent switch off (never turned on, or turned off later) the command starts nothing,
// installs nothing and leaves the switch off: the answer says the agent is off.
TEST_F(LocalAgentStandInRuntime, ReadinessAnswersByItsPreconditions)
{
    const QString missingKey = settings_->missingProModeProviderKeyMessage(QStringLiteral("then start the agent again")).value_or(QString());
    ASSERT_FALSE(missingKey.isEmpty());
    const UserCommandReadiness disabled = UserCommandReadiness::notConfigured(AgentProcessManager::localRuntimeDisabledMessage);
    const LocalAgentReadinessCase cases[] = {
        {"providerKeyMissing", true, true, false, true, true, 14, UserCommandReadiness::notConfigured(missingKey), 0},
        {"runtimeNotAllowed", true, true, false, false, true, 14, disabled, 0},
        {"zeroTimeoutFailsAtOnce", true, true, false, true, false, 0,
         UserCommandReadiness::failed(QStringLiteral("Agent not started. Open Assistant settings and press Restart agent.")), 0},
        {"agentNeverOn", false, false, false, true, false, 14, UserCommandReadiness::agentOff(), 0},
        {"agentNeverOnWithoutProviderKey", false, false, false, true, true, 14, UserCommandReadiness::agentOff(), 0},
        {"agentSwitchedOffAfterItRan", false, true, true, true, false, 14, UserCommandReadiness::agentOff(), 0},
        {"agentOffAndRuntimeNotAllowed", false, true, false, false, false, 14, disabled, 0},
    };
    const QString modules = home_.filePath(QStringLiteral("data/tuskel-agent/node_modules"));
    for (const LocalAgentReadinessCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.runtimeAllowed)
            setup_.environment.remove(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"));
        settings_->localAgentRuntimeEnabled.set(c.runtimeAllowed);
        ASSERT_TRUE(c.installed ? QDir().mkpath(modules) : QDir(modules).removeRecursively());
        settings_->proModeEnabled.set(true);
        auto manager = make();
        if (c.ranBefore) {
            startReady(*manager);
            // As the Agent switch does when the user turns it off.
            settings_->proModeEnabled.set(false);
            manager->stop();
        }
        settings_->proModeEnabled.set(c.agentOn);
        healthRequests_ = 0;
        std::optional<UserCommandReadiness> answer;
        manager->ensureReadyForUserCommand(c.timeout, c.requiresProvider, [&answer](UserCommandReadiness r) { answer = r; });
        time_.settle();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.expected) << qPrintable(answer->userMessage());
        EXPECT_EQ(healthRequests_, c.healthRequests);
        if (!c.agentOn) {
            EXPECT_FALSE(settings_->proModeEnabled()) << "a command turned the Agent switch on";
            EXPECT_EQ(manager->trackedPid(), 0) << "a runtime started with the agent off";
            EXPECT_EQ(QFileInfo::exists(modules), c.installed) << "the runtime was installed with the agent off";
            EXPECT_FALSE(manager->state().status == Status::error) << "an agent that is off counted as failed";
        }
        manager->stop();
        setup_.environment.insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
    }
    EXPECT_EQ(UserCommandReadiness::agentOff().userMessage(),
              QStringLiteral("Ploxen Agent is off. Turn it on in Settings → Assistant → Turn On Agent, then ask again."));
}

// Counts what the manager counts, as "event|reason extra".
class LocalAgentCountedEvents final : public RuntimeDiagnosticsService {
public:
    void bump(const QString& event, const std::optional<QString>& reason, const std::optional<QString>& extra) override
    {
        QString line = reason ? event + QLatin1Char('|') + *reason : event;
        if (extra)
            line += QLatin1Char(' ') + *extra;
        lines << line;
    }
    QStringList lines;
};

TEST_F(LocalAgentStandInRuntime, StartsAreCountedWithTheirSourceAndWhatEndedThem)
{
    LocalAgentCountedEvents counted;
    setup_.diagnostics = &counted;
    auto manager = make();
    manager->start(Source::appStart);
    manager->start(Source::restart);
    EXPECT_EQ(manager->state().startupPhase, AgentProcessManager::StartupPhase::idle);
    EXPECT_EQ(manager->trackedPid(), 0);
    manager->start(Source::manualStart);
    manager->start(Source::checkConnection);
    ASSERT_GT(manager->trackedPid(), 0);
    EXPECT_EQ(counted.lines, (QStringList{
                                 QStringLiteral("AgentProcessManager.start|appStart"),
                                 QStringLiteral("AgentProcessManager.start|blocked_non_user_requested_source"),
                                 QStringLiteral("AgentProcessManager.start|restart"),
                                 QStringLiteral("AgentProcessManager.start|blocked_non_user_requested_source"),
                                 QStringLiteral("AgentProcessManager.start|manualStart"),
                                 QStringLiteral("AgentProcessManager.processLaunched|manualStart pid=%1").arg(manager->trackedPid()),
                                 QStringLiteral("AgentProcessManager.start|checkConnection"),
                                 QStringLiteral("AgentProcessManager.start|ignored_startup_in_progress"),
                             }));

    counted.lines.clear();
    const pid_t pid = manager->trackedPid();
    ASSERT_TRUE(test::signalProcess(pid, SIGKILL)) << "no runtime runs (tracked id " << pid << ")";
    ASSERT_TRUE(test::waitUntil([&] { return manager->state().status == Status::error; }));
    EXPECT_EQ(counted.lines, QStringList{QStringLiteral("AgentProcessManager.processExited|unexpected_nonzero exit=137")});
}

TEST_F(LocalAgentStandInRuntime, StartIfEnabledSwitchesTheAgentOnOnlyForAUserAndOnlyWhereTheRuntimeMayRun)
{
    LocalAgentCountedEvents counted;
    setup_.diagnostics = &counted;
    settings_->proModeEnabled.set(false);
    auto manager = make();
    manager->startIfEnabled(Source::appStart);
    EXPECT_FALSE(settings_->proModeEnabled());
    EXPECT_EQ(manager->trackedPid(), 0);
    EXPECT_EQ(counted.lines, QStringList{QStringLiteral("AgentProcessManager.startIfEnabled|appStart")});

    manager->startIfEnabled(Source::manualStart);
    EXPECT_TRUE(settings_->proModeEnabled());
    ASSERT_GT(manager->trackedPid(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return manager->runtimeEndpoint().has_value(); }));
    time_.advance(std::chrono::seconds(3));
    EXPECT_TRUE(manager->isOperational());
    manager->stop();

    settings_->proModeEnabled.set(false);
    settings_->localAgentRuntimeEnabled.set(false);
    setup_.environment.insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("true"));
    auto refused = make();
    refused->startIfEnabled(Source::manualStart);
    EXPECT_FALSE(settings_->proModeEnabled()) << "switched on where the runtime may not run";
    EXPECT_EQ(refused->state().runtimeIssue, Issue::localRuntimeDisabled);
    EXPECT_EQ(refused->trackedPid(), 0);
}

TEST_F(LocalAgentStandInRuntime, AStartMergesTheStarterIntegrationAndTheChangeDoesNotStopTheRuntimeItLaunches)
{
    MCPServerConfig custom;
    custom.id = QUuid::createUuid();
    custom.name = QStringLiteral("Notes server");
    custom.command = QStringLiteral("/usr/bin/notes-mcp");
    settings_->mcpServerConfigs.set({custom});
    auto manager = make();
    // As the running application does: a change of the integrations asks for a refresh.
    const quint64 observer = settings_->mcpServerConfigs.observe([&manager](const auto&) { manager->scheduleConfigurationRefresh(); });
    startReady(*manager);
    const QList<MCPServerConfig> servers = settings_->mcpServerConfigs();
    ASSERT_EQ(servers.size(), 2);
    EXPECT_EQ(servers[0], custom);
    EXPECT_EQ(servers[1].name, QStringLiteral("Filesystem"));
    // The folders the runtime's own file tools cover; nothing to download.
    EXPECT_TRUE(servers[1].command.isEmpty());
    EXPECT_EQ(servers[1].args, (QStringList{home_.path(), home_.path() + QStringLiteral("/Documents"), home_.path() + QStringLiteral("/Downloads"),
                                            home_.path() + QStringLiteral("/Desktop")}));
    const pid_t pid = manager->trackedPid();
    time_.advance(std::chrono::seconds(2));
    EXPECT_EQ(manager->trackedPid(), pid) << "the merge before the launch stopped the runtime that read it";
    EXPECT_TRUE(manager->isOperational());

    manager->stop();
    startReady(*manager);
    EXPECT_EQ(settings_->mcpServerConfigs().size(), 2) << "merged twice";
    settings_->mcpServerConfigs.removeObserver(observer);
}

TEST_F(LocalAgentStandInRuntime, ProvisioningSettlesTheModelChoiceTheStarterIntegrationAndTheSetUpWithoutStoppingItsRuntime)
{
    needProvisioning();
    settings_->proModeLLMProvider.set(QStringLiteral("  Claude "));
    settings_->proModeLLMModel.set(QStringLiteral("gpt-4o"));
    settings_->proModeOnboardingCompleted.set(false);
    auto manager = make();
    const quint64 observer = settings_->proModeLLMModel.observe([&manager](const auto&) { manager->scheduleConfigurationRefresh(); });

    const std::optional<UserCommandReadiness> answer = readyAsTimePasses(*manager);
    ASSERT_TRUE(answer);
    ASSERT_EQ(*answer, UserCommandReadiness::ready()) << qPrintable(answer->userMessage());
    EXPECT_EQ(settings_->proModeLLMProvider(), QStringLiteral("anthropic"));
    EXPECT_EQ(settings_->proModeLLMModel(), ProModeRecommendedTools::defaultModel(QStringLiteral("anthropic")));
    EXPECT_TRUE(settings_->proModeOnboardingCompleted());
    ASSERT_EQ(settings_->mcpServerConfigs().size(), 1);
    EXPECT_TRUE(settings_->mcpServerConfigs().first().isStarterManagedServer());
    const pid_t pid = manager->trackedPid();
    time_.advance(std::chrono::seconds(2));
    EXPECT_EQ(manager->trackedPid(), pid) << "the settled settings stopped the runtime provisioning had just started";
    EXPECT_TRUE(manager->isOperational());
    settings_->proModeLLMModel.removeObserver(observer);
}

// A set-up whose runtime does not come up says why, naming the port it was to listen on: one taken
// by another program, or one the runtime never answered on. The state carries how far the run came.
TEST_F(LocalAgentStandInRuntime, ASetUpThatCannotStartTheRuntimeNamesThePort)
{
    struct Trouble {
        const char* name;
        bool portTaken;
        bool silent;
    };
    for (const Trouble& trouble : {Trouble{"port taken", true, false}, Trouble{"never answers", false, true}}) {
        SCOPED_TRACE(trouble.name);
        needProvisioning();
        QTcpServer squatter;
        if (trouble.portTaken)
            ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, port_));
        if (trouble.silent) {
            setup_.environment.insert(QStringLiteral("FAKE_RUNTIME_SILENT"), QStringLiteral("1"));
            health_ = {};
        }
        auto manager = make();
        const std::optional<UserCommandReadiness> answer = readyAsTimePasses(*manager);
        ASSERT_TRUE(answer);
        const QString error = manager->state().provisionerError.value_or(QString());
        if (trouble.portTaken)
            EXPECT_EQ(error, Manager::portInUseMessage(port_));
        else
            EXPECT_TRUE(error.contains(QStringLiteral("port %1").arg(port_))) << qPrintable(error);
        EXPECT_EQ(manager->state().provisionProgress, manager->provisioner().progress());
        EXPECT_GT(manager->state().provisionProgress, 0.0);
        setup_.environment.remove(QStringLiteral("FAKE_RUNTIME_SILENT"));
        health_ = {true, true, QStringLiteral("open-dozuve")};
    }
}

}  // namespace localAgentManagerTest
}  // namespace ploxen
