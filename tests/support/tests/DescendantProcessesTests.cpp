#include "support/DescendantProcesses.h"
#include "support/EventLoop.h"
#include "support/ProcessSignals.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <optional>

#include <unistd.h>

namespace ploxen::test {
namespace {

std::optional<DescendantProcess> childNamed(const std::vector<DescendantProcess>& processes, qint64 parent, const QString& name)
{
    for (const DescendantProcess& process : processes)
        if (process.parent == parent && process.name == name)
            return process;
    return std::nullopt;
}

TEST(DescendantProcesses, TheTreeBelowAProcessAtAnyDepthWithEndedOnesMarked)
{
    // A shell waiting for its sleep (a grandchild of this process), and one whose ended child is
    // never waited for: the shell becomes a sleep that does not reap it.
    QProcess waiting;
    waiting.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 60 & wait")});
    QProcess leaving;
    leaving.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("/bin/true & exec sleep 61")});
    ASSERT_TRUE(waiting.waitForStarted(5000));
    ASSERT_TRUE(leaving.waitForStarted(5000));
    std::vector<DescendantProcess> below;
    const auto settled = [&] {
        below = descendantProcesses();
        const auto ended = childNamed(below, leaving.processId(), QStringLiteral("true"));
        return childNamed(below, waiting.processId(), QStringLiteral("sleep")) && ended && ended->zombie
               && childNamed(below, ::getpid(), QStringLiteral("sleep"));
    };
    ASSERT_TRUE(waitUntil(settled));

    // Named by the executable: sh is a link to the shell's program.
    const QString shell = QFileInfo(QStandardPaths::findExecutable(QStringLiteral("sh"))).canonicalFilePath().section(QLatin1Char('/'), -1);
    const auto waitingShell = childNamed(below, ::getpid(), shell);
    ASSERT_TRUE(waitingShell);
    EXPECT_EQ(waitingShell->pid, waiting.processId());
    EXPECT_FALSE(waitingShell->zombie);
    const qint64 grandchild = childNamed(below, waiting.processId(), QStringLiteral("sleep"))->pid;
    EXPECT_FALSE(childNamed(below, waiting.processId(), QStringLiteral("sleep"))->zombie);
    // Below the waiting shell: its sleep alone.
    EXPECT_EQ(descendantProcesses(waiting.processId()).size(), 1u);

    // The running ones by name: both sleeps, not the ended child.
    EXPECT_EQ(runningDescendantsNamed({QStringLiteral("sleep")}).size(), 2u);
    EXPECT_TRUE(runningDescendantsNamed({QStringLiteral("tru")}).empty());
    EXPECT_EQ(runningDescendantsNamed({QStringLiteral("sle"), shell}).size(), 3u);

    EXPECT_GT(processMemory(waiting.processId()).rssMb, 0);
    EXPECT_GT(processMemory(waiting.processId()).pssMb, 0);
    EXPECT_EQ(processMemory(childNamed(below, leaving.processId(), QStringLiteral("true"))->pid).rssMb, 0);

    signalProcess(grandchild, SIGKILL);
    for (QProcess* process : {&waiting, &leaving}) {
        process->kill();
        process->waitForFinished(5000);
    }
}

}  // namespace
}  // namespace ploxen::test
