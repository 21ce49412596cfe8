/*
 * Checks, with real processes, that RunningApplicationDirectory describes an application by
 * process id only after seeing it and only while its process runs. The workspace supplies the
 * descriptions, while the operating system decides whether a process still counts as running.
 */
#include "input/capture/CaptureFakes.h"
#include "input/capture/RunningApplicationDirectory.h"
#include "support/QtPrinters.h"

#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(RunningApplicationDirectory, RemembersSeenApplicationsWhileTheirProcessRuns)
{
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const qint64 childPid = child.processId();
    const qint64 ownPid = QCoreApplication::applicationPid();

    InMemoryWorkspace workspace;
    workspace.setFrontmost(test::app(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), ownPid));
    RunningApplicationDirectory directory(workspace);
    EXPECT_EQ(directory.application(ownPid)->bundleIdentifier, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(directory.application(childPid), std::nullopt);  // never seen

    workspace.userActivates(test::app(QStringLiteral("org.example.Mail"), QStringLiteral("Mail"), childPid));
    // With nothing in front, Mail can only come from what the directory remembered.
    workspace.setFrontmost(std::nullopt);
    EXPECT_EQ(directory.application(childPid)->localizedName, QStringLiteral("Mail"));
    EXPECT_TRUE(RunningApplicationDirectory::isProcessRunning(childPid));

    child.kill();
    // Waiting also collects the child, so its id is gone altogether and not merely a zombie's.
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_FALSE(RunningApplicationDirectory::isProcessRunning(childPid));
    EXPECT_EQ(directory.application(childPid), std::nullopt);
    // For kill(), process id 0 means the caller's own group, so a plain signal probe would succeed
    // here.
    EXPECT_FALSE(RunningApplicationDirectory::isProcessRunning(0));
}

// A process that has ended runs no more, also while its parent has not yet collected it (a
// zombie keeps its id, and a signal still reaches it): an application that quit is not taken
// for one whose windows can be read.
TEST(RunningApplicationDirectory, AProcessThatEndedIsNotRunningBeforeItsParentCollectsIt)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Leaves at once, without running the exit handlers inherited from the test process.
    if (child == 0)
        ::_exit(0);
    const auto ended = [child] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        // The state letter follows the command name in parentheses, as in "123 (name) Z 1".
        return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
    };
    const bool zombie = test::waitUntil(ended, std::chrono::seconds(10));
    // Asked before waitpid() removes the zombie; the assertions wait until after it, so a failure
    // doesn't leave the child uncollected.
    const bool running = RunningApplicationDirectory::isProcessRunning(child);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(zombie) << "the child never ended";
    EXPECT_FALSE(running);
    EXPECT_FALSE(RunningApplicationDirectory::isProcessRunning(child)) << "collected";
    EXPECT_TRUE(RunningApplicationDirectory::isProcessRunning(QCoreApplication::applicationPid()));
}

}  // namespace
}  // namespace ploxen
