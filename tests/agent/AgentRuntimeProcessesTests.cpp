// The runtime's processes as /proc shows them, the pid file of a launch, and the provisioner's
// handling of a failed npm run.

#include "agent/AgentRuntimeProcesses.h"
#include "agent/AgentRuntimeProvisioner.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <csignal>

#include <unistd.h>

namespace ploxen {
namespace agentRuntimeProcessesTest {

using namespace AgentRuntimeProcesses;

TEST(AgentRuntimeProcesses, DescendantsFollowEveryGenerationAndSurviveACycle)
{
    // Each pair is a pid and its parent. From 10 the walk finds 11, 12 and 13, one generation
    // after another. 30 and 31 name each other as parent, so a walk that did not remember visited
    // pids would never end.
    const QList<ProcessEntry> table{{10, 1}, {11, 10}, {12, 11}, {13, 12}, {20, 1}, {21, 20}, {30, 31}, {31, 30}};
    EXPECT_EQ(descendants(10, table), (QSet<pid_t>{11, 12, 13}));
    EXPECT_EQ(descendants(13, table), QSet<pid_t>());
    // The process asked about is left out of its own descendants, even where the cycle leads back
    // to it.
    EXPECT_EQ(descendants(30, table), QSet<pid_t>{31});
    EXPECT_EQ(descendants(0, table), QSet<pid_t>());
}

TEST(AgentRuntimeProcesses, AListenerCountsOnlyForTheProcessThatHoldsIt)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    EXPECT_TRUE(isListeningOn({getpid()}, server.serverPort()));
    // Same port, different pid: that something listens on the port is not enough.
    EXPECT_FALSE(isListeningOn({getppid()}, server.serverPort())) << "another process's listener taken for ours";
    server.close();
    EXPECT_FALSE(isListeningOn({getpid()}, server.serverPort()));
}

// A pid can be given to another process after the first one ends. The start time recorded beside
// it tells the two apart, both in the file and when a handle is opened.
TEST(AgentRuntimeProcesses, APidFileOpensOnlyTheProcessThatStartedThen)
{
    QTemporaryDir folder;
    QProcess child;
    // The sleep outlasts the checks and is ended by the SIGTERM below. If an assertion leaves the
    // test early, the QProcess destructor kills it.
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const pid_t pid = pid_t(child.processId());
    const auto entry = processEntry(pid);
    ASSERT_TRUE(entry.has_value());
    // The folder "run" does not exist yet, so writing the file has to create it.
    const QString path = folder.filePath(QStringLiteral("run/agent.pid"));
    ASSERT_TRUE(writePidFile(path, {pid, entry->startTime}));
    // Masks out the group and other read bits; neither may be set.
    EXPECT_EQ(QFile(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    const auto read = readPidFile(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->pid, pid);

    // The pid is alive and correct here, so the start time alone, off by one, must make the open
    // fail.
    EXPECT_FALSE(ProcessHandle::open(pid, entry->startTime + 1).isValid()) << "a process with another start time was opened";
    ProcessHandle handle = ProcessHandle::open(pid, entry->startTime);
    ASSERT_TRUE(handle.isAlive());
    EXPECT_TRUE(handle.signal(SIGTERM));
    // This reaps the child. From here on the kernel may hand out the pid again, so the handle must
    // report the process dead and refuse to signal.
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_FALSE(handle.isAlive());
    EXPECT_FALSE(handle.signal(SIGKILL)) << "a signal reached past the end of the process";
}

TEST(AgentRuntimeProcesses, MalformedPidFilesNameNoProcess)
{
    QTemporaryDir folder;
    // In order: an empty file, a pid that is no number, pid 1, a missing start time and a negative
    // pid. The last two numeric pids matter because 1 is the init process and kill() reads a
    // negative number as a process group.
    for (const QByteArray& content : {QByteArray(), QByteArray("abc 12"), QByteArray("1 5"), QByteArray("42"), QByteArray("-7 9")}) {
        const QString path = folder.filePath(QStringLiteral("agent.pid"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        EXPECT_FALSE(readPidFile(path).has_value()) << content.constData();
    }
}

// A template whose dependency is in no cache: npm install --offline exits with an error.
TEST(AgentRuntimeProvisioning, AFailedNpmInstallStopsTheRunWithItsReason)
{
    const QString npm = QStandardPaths::findExecutable(QStringLiteral("npm"));
    if (npm.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        GTEST_SKIP() << "node and npm on PATH";
    QTemporaryDir home;
    const QString templateFolder = home.filePath(QStringLiteral("template"));
    ASSERT_TRUE(QDir().mkpath(templateFolder + QStringLiteral("/dist")));
    QFile package(templateFolder + QStringLiteral("/package.json"));
    ASSERT_TRUE(package.open(QIODevice::WriteOnly));
    package.write(R"({"name":"broken","version":"1.0.0","dependencies":{"tuskel-absent-package":"^1.0.0"}})");
    package.close();
    QFile entry(templateFolder + QStringLiteral("/dist/index.js"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("\n");
    entry.close();

    AgentRuntimeProvisioner::Setup setup;
    setup.templateFolder = templateFolder;
    setup.runtimeFolder = home.filePath(QStringLiteral("tuskel-agent"));
    setup.home = home.path();
    setup.environment = QProcessEnvironment::systemEnvironment();
    // A home and an npm cache of its own keep the outcome from depending on packages the machine's
    // user has cached or configured.
    setup.environment.insert(QStringLiteral("HOME"), home.path());
    setup.environment.insert(QStringLiteral("npm_config_cache"), home.filePath(QStringLiteral("npm-cache")));
    bool started = false;
    AgentRuntimeProvisioner::Checks checks;
    // This check would report no error at once, so a run that wrongly got this far would be caught
    // by the flag rather than by a delay.
    checks.startRuntime = [&started](std::function<void(std::optional<QString>)> done) {
        started = true;
        done(std::nullopt);
    };
    AgentRuntimeProvisioner provisioner(setup, checks);
    bool finished = false;
    provisioner.provision(true, [&finished] { finished = true; });
    ASSERT_TRUE(test::waitUntil([&finished] { return finished; }, std::chrono::seconds(60)));
    EXPECT_FALSE(started) << "a failed install went on to start the runtime";
    EXPECT_FALSE(provisioner.isProvisioning());
    // The step stays at the one that failed, so the state tells where the run stopped.
    EXPECT_EQ(provisioner.currentStep(), AgentRuntimeProvisioner::Step::installingDeps);
    EXPECT_TRUE(provisioner.errorMessage().value_or(QString()).startsWith(QStringLiteral("npm install failed (exit code ")))
        << qPrintable(provisioner.errorMessage().value_or(QString()));
    // The files were laid out and kept for the next run.
    EXPECT_TRUE(QFileInfo::exists(setup.runtimeFolder + QStringLiteral("/package.json")));
    // No value means that the laid-out files match the template; a failed install must not count
    // as a damaged file.
    EXPECT_FALSE(provisioner.verifyIntegrity().has_value());
}

TEST(AgentRuntimeProvisioning, ADriftedFileIsLaidOutAgainAndAnExtraFolderSurvives)
{
    QTemporaryDir home;
    AgentRuntimeProvisioner::Setup setup;
    setup.runtimeFolder = home.filePath(QStringLiteral("tuskel-agent"));
    setup.home = home.path();
    // No template folder is set, so the files come from the setup's default. The first sync fills
    // a runtime folder that does not exist yet.
    AgentRuntimeProvisioner provisioner(setup, {});
    ASSERT_FALSE(provisioner.syncProjectFilesIfNeeded().has_value());
    ASSERT_FALSE(provisioner.verifyIntegrity().has_value());
    QFile package(setup.runtimeFolder + QStringLiteral("/package.json"));
    // One added space leaves the JSON valid and its meaning unchanged, so the drift can be noticed
    // only by comparing the file's content.
    ASSERT_TRUE(package.open(QIODevice::Append));
    package.write(" ");
    package.close();
    // Stands for an installed package: it is not part of the template, so laying the files out
    // again must leave it alone.
    ASSERT_TRUE(QDir().mkpath(setup.runtimeFolder + QStringLiteral("/node_modules/kept")));
    EXPECT_EQ(provisioner.verifyIntegrity(), QStringLiteral("Bundled Ploxen agent runtime integrity check failed for package.json."));
    ASSERT_FALSE(provisioner.syncProjectFilesIfNeeded().has_value());
    EXPECT_FALSE(provisioner.verifyIntegrity().has_value());
    EXPECT_TRUE(QFileInfo::exists(setup.runtimeFolder + QStringLiteral("/node_modules/kept")));
    EXPECT_TRUE(QFileInfo::exists(setup.runtimeFolder + QStringLiteral("/.npmrc"))) << "hidden template files are installed";
}

}  // namespace agentRuntimeProcessesTest
}  // namespace ploxen
