#include "diagnostics/RuntimeDiagnostics.h"

#include "diagnostics/DiagnosticsLogText.h"
#include "diagnostics/RuntimeDiagnosticsLogFile.h"
#include "support/EventLoop.h"
#include "support/FileHelpers.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <chrono>

#include <sys/wait.h>
#include <unistd.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

class RuntimeDiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    RuntimeDiagnostics& diagnostics()
    {
        if (!diagnostics_) {
            diagnostics_ = std::make_unique<RuntimeDiagnostics>(RuntimeDiagnostics::Dependencies{
                time.queue(QStringLiteral("diagnostics")), time.clock(), logPath(), limit, [this] { return resident; },
                [this] { return answer; }});
        }
        return *diagnostics_;
    }

    QString logPath() const { return folder.filePath(QStringLiteral("runtime-diagnostics.log")); }

    // The lines written so far, without their time stamps.
    QStringList lines()
    {
        time.settle();
        QStringList out;
        for (const QString& line : QString::fromUtf8(test::readAll(logPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            EXPECT_TRUE(line.startsWith(QStringLiteral("[2026-01-01T"))) << line.toStdString();
            out << line.mid(line.indexOf(QStringLiteral("] ")) + 2);
        }
        return out;
    }

    QTemporaryDir folder;
    test::VirtualTime time;
    test::LogCapture logs;
    qint64 limit = RuntimeDiagnosticsLogFile::defaultRotationLimitBytes;
    quint64 resident = 300 * 1024 * 1024 + 5;
    std::optional<RuntimeDiagnostics::MainThreadFigures> answer = RuntimeDiagnostics::MainThreadFigures{2, 1, true};
    std::unique_ptr<RuntimeDiagnostics> diagnostics_;
};

}  // namespace

TEST_F(RuntimeDiagnosticsTest, CountersCountPerKeyAndCarryExtraTextOnlyWhenGiven)
{
    diagnostics().bump(QStringLiteral("applicationDidFinishLaunching"), std::nullopt, std::nullopt);
    diagnostics().bump(QStringLiteral("applicationDidFinishLaunching"), std::nullopt, std::nullopt);
    diagnostics().bump(QStringLiteral("AgentProcessManager.processExited"), QStringLiteral("unexpected_nonzero"), QStringLiteral("code=3"));
    EXPECT_FALSE(QFile::exists(logPath())) << "callers never touch the disk";
    EXPECT_EQ(lines(), (QStringList{
                           QStringLiteral("BUMP applicationDidFinishLaunching count=1 residentMB=300"),
                           QStringLiteral("BUMP applicationDidFinishLaunching count=2 residentMB=300"),
                           QStringLiteral("BUMP AgentProcessManager.processExited|unexpected_nonzero count=1 residentMB=300 extra=code=3"),
                       }));
    EXPECT_EQ(test::modeOf(logPath()), 0600);
}

TEST_F(RuntimeDiagnosticsTest, CallerTextsCannotForgeLinesOrLeakTokens)
{
    diagnostics().bump(QStringLiteral("AuthManager.callback"), QStringLiteral("failed\n[2026-01-01T00:00:00.000Z] BUMP forged count=1"),
                       QStringLiteral("Authorization: Bearer abcdefghijklmnopqrstuvwxyz0123456789"));
    const QStringList written = lines();
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written.front().contains(QStringLiteral("failed\\n[2026-01-01T00:00:00.000Z] BUMP forged")));
    EXPECT_FALSE(written.front().contains(QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789")));
    EXPECT_EQ(DiagnosticsLogText::escaped(QStringLiteral("a\\b\tc\u2028d\x01")), QStringLiteral("a\\\\b\\tc\\u2028d\\u0001"));
    EXPECT_EQ(DiagnosticsLogText::escaped(QString(2000, QLatin1Char('x'))).size(), DiagnosticsLogText::maximumCharacters + 1);
}

TEST_F(RuntimeDiagnosticsTest, SnapshotsListTheTwelveHighestCountersAndTheLastWarmupDecision)
{
    diagnostics().emitSnapshotNow(QStringLiteral("launch"));
    time.settle();
    for (int key = 0; key < 13; ++key) {
        for (int n = 0; n <= key; ++n)
            diagnostics().bump(QStringLiteral("k%1").arg(key, 2, 10, QLatin1Char('0')), std::nullopt, std::nullopt);
    }
    diagnostics().recordWarmupDecision(QStringLiteral("memory_pressure"), QStringLiteral("tuskel-small"), false, QStringLiteral("rss high"),
                                       512, 64, 1, 0, 2048);
    answer.reset();
    diagnostics().emitSnapshotNow(QStringLiteral("manual"));
    QStringList written = lines();
    EXPECT_EQ(written.front(), QStringLiteral("SNAPSHOT trigger=launch residentMB=300 counters={}"));
    EXPECT_EQ(written.at(1), QStringLiteral("SNAPSHOT_AUG loadedModels=2 inFlightLoads=1 sonvaleInitInFlight=1"));
    EXPECT_EQ(written.at(written.size() - 3),
              QStringLiteral("WARMUP_DECISION allowed=0 reason=memory_pressure detail=rss high model=tuskel-small appRSSMB=512 "
                             "sidecarRSSMB=64 loadedModels=1 inFlightLoads=0 cacheLimitMB=2048"));
    EXPECT_EQ(written.at(written.size() - 2),
              QStringLiteral("SNAPSHOT trigger=manual residentMB=300 counters={k12=13 k11=12 k10=11 k09=10 k08=9 k07=8 k06=7 k05=6 k04=5 "
                             "k03=4 k02=3 k01=2} warmupDecision={allowed=0 reason=memory_pressure detail=rss high model=tuskel-small "
                             "appRSSMB=512 sidecarRSSMB=64 loadedModels=1 inFlightLoads=0 cacheLimitMB=2048}"));
    EXPECT_EQ(written.back(), QStringLiteral("SNAPSHOT_AUG main_thread_unresponsive=1"));
}

TEST_F(RuntimeDiagnosticsTest, TimerBoostsEverySecondForAMinuteThenEveryFifteen)
{
    diagnostics().startSnapshotTimerIfNeeded();
    diagnostics().startSnapshotTimerIfNeeded();
    time.advance(59s);
    QStringList written = lines();
    EXPECT_EQ(written.front(), QStringLiteral("SNAPSHOT_TIMER_STARTED mode=boost interval=1s duration=60s"));
    EXPECT_EQ(written.count(QStringLiteral("SNAPSHOT_TIMER_STARTED mode=boost interval=1s duration=60s")), 1);
    EXPECT_EQ(written.filter(QStringLiteral("SNAPSHOT trigger=tick")).size(), 59);

    time.advance(1s);
    written = lines();
    EXPECT_EQ(written.at(written.size() - 3), QStringLiteral("SNAPSHOT_TIMER_MODE_CHANGE mode=steady interval=15s"));
    EXPECT_TRUE(written.at(written.size() - 2).startsWith(QStringLiteral("SNAPSHOT trigger=tick")));
    EXPECT_EQ(written.filter(QStringLiteral("SNAPSHOT trigger=tick")).size(), 60);

    time.advance(14s);
    EXPECT_EQ(lines().filter(QStringLiteral("SNAPSHOT trigger=tick")).size(), 60);
    time.advance(1s);
    EXPECT_EQ(lines().filter(QStringLiteral("SNAPSHOT trigger=tick")).size(), 61);
    time.advance(30s);
    EXPECT_EQ(lines().filter(QStringLiteral("SNAPSHOT trigger=tick")).size(), 63);
    EXPECT_EQ(lines().filter(QStringLiteral("MODE_CHANGE")).size(), 1);
}

TEST_F(RuntimeDiagnosticsTest, RotatesOnlyAboveTheLimitAndRecreatesAMissingFile)
{
    limit = 200;
    QFile file(logPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(200, 'a'));
    file.close();
    QFile old(RuntimeDiagnosticsLogFile::rotatedPath(logPath()));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    diagnostics().bump(QStringLiteral("a"), std::nullopt, std::nullopt);
    time.settle();
    EXPECT_EQ(test::readAll(RuntimeDiagnosticsLogFile::rotatedPath(logPath())), QByteArray("old")) << "exactly the limit stays";
    diagnostics().bump(QStringLiteral("b"), std::nullopt, std::nullopt);
    time.settle();
    EXPECT_TRUE(test::readAll(RuntimeDiagnosticsLogFile::rotatedPath(logPath())).startsWith(QByteArray(200, 'a')));
    EXPECT_TRUE(lines().front().startsWith(QStringLiteral("BUMP b count=1")));
    EXPECT_EQ(lines().size(), 1);

    ASSERT_TRUE(QFile::remove(logPath()));
    diagnostics().bump(QStringLiteral("c"), std::nullopt, std::nullopt);
    EXPECT_EQ(lines().size(), 1);
}

TEST_F(RuntimeDiagnosticsTest, ALinkPlantedAtTheLogIsNotFollowed)
{
    const QString victim = folder.filePath(QStringLiteral("victim"));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    ASSERT_TRUE(QFile::link(victim, logPath()));
    diagnostics().bump(QStringLiteral("a"), std::nullopt, std::nullopt);
    diagnostics().flush();
    time.settle();
    EXPECT_EQ(test::readAll(victim), QByteArray("keep"));
    EXPECT_TRUE(logs.contains(QStringLiteral("Diagnostics line not written")));
}

TEST_F(RuntimeDiagnosticsTest, TwoProcessesAppendingAndRotatingLoseNoLine)
{
    constexpr int kLines = 300;
    // About 36 KB in all: one rotation at 20 KB, so every line is in one of the two files.
    constexpr qint64 kLimit = 20 * 1024;
    const auto writeAll = [&](const char* writer) {
        int failures = 0;
        for (int n = 0; n < kLines; ++n) {
            const QByteArray line = QByteArray(writer) + ' ' + QByteArray::number(n) + ' ' + QByteArray(40, 'x');
            failures += RuntimeDiagnosticsLogFile::append(logPath(), line, kLimit).ok() ? 0 : 1;
        }
        return failures;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(writeAll("child") == 0 ? 0 : 1);
    EXPECT_EQ(writeAll("parent"), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    QSet<QByteArray> seen;
    for (const QString& path : {RuntimeDiagnosticsLogFile::rotatedPath(logPath()), logPath()}) {
        for (const QByteArray& line : test::readAll(path).split('\n')) {
            if (line.isEmpty())
                continue;
            EXPECT_TRUE(line.endsWith(QByteArray(40, 'x'))) << "lines never interleave";
            seen.insert(line);
        }
    }
    EXPECT_EQ(seen.size(), 2 * kLines);
}
