#include "support/EventLoop.h"
#include "support/ProcessSignals.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <csignal>

namespace ploxen::test {
namespace {

// The state letter of /proc/<pid>/stat: 'T' while the process is stopped.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() ? '?' : line.at(close + 2);
}

TEST(ProcessSignals, AnEndedProgramsIdSignalsNobodyWhileALiveOneIsSignalled)
{
    // A stopped program of this test, in the process group it shares with the test (and, under
    // ctest, with every other test binary): a signal to the group would wake it.
    QProcess stopped;
    stopped.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(stopped.waitForStarted(5000));
    ASSERT_TRUE(signalProcess(stopped.processId(), SIGSTOP));
    ASSERT_TRUE(waitUntil([&] { return processState(stopped.processId()) == 'T'; }));

    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForFinished(5000));
    EXPECT_FALSE(signalProcess(ended.processId(), SIGCONT)) << "id " << ended.processId();
    EXPECT_EQ(processState(stopped.processId()), 'T') << "the signal for an ended program woke another";

    EXPECT_TRUE(signalProcess(stopped.processId(), SIGCONT));
    EXPECT_TRUE(waitUntil([&] { return processState(stopped.processId()) != 'T'; }));
    stopped.kill();
    stopped.waitForFinished(5000);
}

TEST(ProcessSignals, OnlyALiveProgramRuns)
{
    QProcess running;
    running.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted(5000));
    const qint64 id = running.processId();
    EXPECT_TRUE(processRuns(id));

    running.kill();
    ASSERT_TRUE(running.waitForFinished(5000));
    EXPECT_FALSE(processRuns(id)) << "an ended and reaped program still runs";
    // An ended QProcess reports the id 0, which kill(2) reads as the caller's whole group.
    EXPECT_FALSE(processRuns(running.processId()));
    EXPECT_FALSE(processRuns(-1));
}

}  // namespace
}  // namespace ploxen::test
