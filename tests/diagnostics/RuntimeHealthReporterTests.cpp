/*
 * Runs the health monitor and its reporter against a temporary folder in virtual time. A snapshot
 * goes to the reporter, which decides by trigger, age and changed state whether to write the file,
 * and the monitor logs the result. Tests either call the reporter directly to inspect its outcome
 * or go through the monitor to inspect its log lines. Work is queued, so time has to be settled
 * before a file, log line or outcome is examined.
 */
#include "diagnostics/RuntimeHealthMonitor.h"

#include "support/EventLoop.h"
#include "support/FileHelpers.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <chrono>

using namespace ploxen;
using namespace std::chrono_literals;
using Kind = RuntimeHealthReportOutcome::Kind;

namespace {

// The fixture's fields act as the outside world: the monitor's callbacks read path, autorun and
// payload on each call, so a test can change them between reports.
class RuntimeHealthMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        payload.hotkey_state = QStringLiteral("ready_event_tap");
        payload.cloud_state = QStringLiteral("unauthenticated");
        payload.transcription_state = QStringLiteral("ready");
        payload.effective_transcription_provider = QStringLiteral("sonvale-parakeet");
        payload.effective_transcription_status = QStringLiteral("Ready");
    }

    // The monitor is built on first use, so a test can still set heartbeatSeconds beforehand. That
    // value is copied into the dependencies here, and changing it later has no effect.
    RuntimeHealthMonitor& monitor()
    {
        if (!monitor_) {
            RuntimeHealthReporter::Dependencies reporter{time.scheduler(), time.queue(QStringLiteral("health")),
                                                         [this](bool host) { return host ? hostPath : path; },
                                                         [](std::function<void()> work) { work(); }};
            reporter.heartbeatSeconds = heartbeatSeconds;
            monitor_ = std::make_unique<RuntimeHealthMonitor>(RuntimeHealthMonitor::Dependencies{
                reporter, time.clock(), [this](const QDateTime& now) {
                    // The snapshot is a copy stamped with the given time, so the shared payload
                    // keeps the timestamp it had.
                    RuntimeHealthPayload p = payload;
                    p.timestamp = RuntimeHealthPayload::formatInstant(now);
                    return p;
                },
                [this] { return autorun; }, {}});
        }
        return *monitor_;
    }

    // Reports with `trigger` after `after` and returns what happened.
    RuntimeHealthReportOutcome reportAfter(Duration after, const QString& trigger)
    {
        // Time moves before the report, so the duration passed in is the gap since the previous
        // step of the test.
        time.advance(after);
        std::optional<RuntimeHealthReportOutcome> outcome;
        const RuntimeHealthPayload p = payload;
        // This bypasses updateRuntimeHealthFile and hands over the payload as it stands, so the
        // outcome can be checked without the monitor's own logging rule.
        monitor().reporter().report(p, trigger, autorun, time.clock().now(), [&](const RuntimeHealthReportOutcome& o) { outcome = o; });
        // The callback holds a reference to the local outcome, so it has to run before this
        // function returns.
        time.settle();
        EXPECT_TRUE(outcome);
        // EXPECT_TRUE does not stop the test, so a missing outcome must still yield a value here.
        return outcome.value_or(RuntimeHealthReportOutcome{});
    }

    // The folder is declared first because both paths are initialised from it, and it is removed
    // last, after everything that may use its files.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("health.json"));
    QString hostPath = folder.filePath(QStringLiteral("tuskel-qa-health-4242.json"));
    bool autorun = false;
    double heartbeatSeconds = RuntimeHealthReporter::heartbeatIntervalSeconds;
    test::VirtualTime time;
    test::LogCapture logs;
    RuntimeHealthPayload payload;
    // Declared last and so destroyed first, while the virtual time and the fields its callbacks
    // use still exist.
    std::unique_ptr<RuntimeHealthMonitor> monitor_;
};

}  // namespace

TEST_F(RuntimeHealthMonitorTest, WriteRuleInVirtualTime)
{
    const RuntimeHealthReportOutcome first = reportAfter(0s, QStringLiteral("periodic"));
    EXPECT_EQ(first.kind, Kind::written);
    EXPECT_TRUE(first.shouldLog) << "the first report of a process writes and logs";
    EXPECT_EQ(test::modeOf(path), 0600);

    // Ten seconds after the write an unchanged state is not due. The next report comes 10 + 21 =
    // 31 s after that write, and then age alone is enough.
    EXPECT_EQ(reportAfter(10s, QStringLiteral("periodic")).kind, Kind::skipped);
    const RuntimeHealthReportOutcome aged = reportAfter(21s, QStringLiteral("periodic"));
    EXPECT_EQ(aged.kind, Kind::written);
    EXPECT_FALSE(aged.shouldLog) << "a periodic rewrite of an unchanged state is silent";

    // Only 5 s have passed since the last write, so it is the changed state that makes this
    // periodic report due and worth a log line.
    payload.transcription_state = QStringLiteral("recording");
    const RuntimeHealthReportOutcome changed = reportAfter(5s, QStringLiteral("periodic"));
    EXPECT_EQ(changed.kind, Kind::written);
    EXPECT_TRUE(changed.shouldLog);

    // Nothing has changed and a single second has passed: a trigger other than periodic writes and
    // logs regardless.
    const RuntimeHealthReportOutcome event = reportAfter(1s, QStringLiteral("proxyAuthChanged"));
    EXPECT_EQ(event.kind, Kind::written);
    EXPECT_TRUE(event.shouldLog);
    // The signatures and the times are equal, so only the trigger can cause this write. The
    // capital letter means it does not count as the periodic one.
    EXPECT_TRUE(RuntimeHealthReporter::shouldWrite(QStringLiteral("Periodic"), QStringLiteral("s"), QStringLiteral("s"), SteadyTime(1s),
                                                   SteadyTime(1s)));
}

TEST_F(RuntimeHealthMonitorTest, AFailedWriteLeavesTheWriteStateAtTheLastSuccess)
{
    EXPECT_EQ(reportAfter(0s, QStringLiteral("launchBootstrap")).kind, Kind::written);
    const QByteArray written = test::readAll(path);
    // A link where the file should be: nothing is written through it.
    const QString victim = folder.filePath(QStringLiteral("victim"));
    QFile target(victim);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("keep");
    target.close();
    ASSERT_TRUE(QFile::remove(path));
    // The first argument is the target and the second the name of the link, so the health path now
    // points to the victim.
    ASSERT_TRUE(QFile::link(victim, path));
    // The state must change, or the periodic report one second after a write would be skipped and
    // never reach the link.
    payload.cloud_state = QStringLiteral("ready");
    const RuntimeHealthReportOutcome refused = reportAfter(1s, QStringLiteral("periodic"));
    EXPECT_EQ(refused.kind, Kind::failed);
    EXPECT_EQ(test::readAll(victim), QByteArray("keep"));

    // The write state still describes the first write: the changed state is due at once.
    ASSERT_TRUE(QFile::remove(path));
    // This comes 2 s after the first write, too soon for age to count. Had the failed attempt
    // stored its signature, the state would look unchanged and the report would be skipped.
    const RuntimeHealthReportOutcome retried = reportAfter(1s, QStringLiteral("periodic"));
    EXPECT_EQ(retried.kind, Kind::written);
    EXPECT_TRUE(retried.shouldLog);
    EXPECT_NE(test::readAll(path), written);
}

TEST_F(RuntimeHealthMonitorTest, UpdateLogsTheWriteAndTheFailure)
{
    monitor().updateRuntimeHealthFile(QStringLiteral("launchBootstrap"));
    time.settle();
    EXPECT_TRUE(logs.contains(QStringLiteral("🩺 [Ploxen] Runtime health updated | trigger=launchBootstrap | hotkey=ready_event_tap | "
                                             "cloud=unauthenticated | stt=sonvale-parakeet Ready | path=")
                              + path + QStringLiteral(" | exists=true")));
    const QJsonObject document = QJsonDocument::fromJson(test::readAll(path)).object();
    // The stamp comes from the virtual clock, which still stands at its starting time.
    EXPECT_EQ(document.value(QStringLiteral("timestamp")).toString(), QStringLiteral("2026-01-01T09:00:00Z"));

    // health.json is a regular file by now, so nothing can be created beneath it and the write
    // must fail. The existing monitor picks up the new path through its callback.
    path = folder.filePath(QStringLiteral("health.json/inside"));
    monitor().updateRuntimeHealthFile(QStringLiteral("pendingRecordingQueued"));
    time.settle();
    EXPECT_TRUE(logs.contains(QStringLiteral("⚠️ [Ploxen] Failed to write runtime health file (pendingRecordingQueued): ")));
}

TEST_F(RuntimeHealthMonitorTest, RepeatedTriggersLogAnUnchangedStateOnce)
{
    // A retry tick reports twice with its own triggers; the state changes after three ticks.
    const QStringList tick = {QStringLiteral("retryTimer:onboardingPending:onboardingOwned"), QStringLiteral("retryTimer:onboardingPending")};
    // Four ticks with two triggers make eight updates but four log lines, one for each pair of
    // trigger and state. Remembering just the last line would not do, because the alternating
    // triggers would make each update look new.
    for (const char* hotkey : {"degraded", "degraded", "degraded", "ready_event_tap"}) {
        payload.hotkey_state = QString::fromLatin1(hotkey);
        for (const QString& trigger : tick) {
            monitor().updateRuntimeHealthFile(trigger);
            time.settle();
        }
    }
    for (const QString& trigger : tick) {
        for (const char* hotkey : {"degraded", "ready_event_tap"}) {
            // The closing bar in the pattern keeps a longer state name from matching.
            EXPECT_EQ(logs.count({QStringLiteral("Runtime health updated | trigger=%1 | hotkey=%2 |").arg(trigger, QString::fromLatin1(hotkey))}), 1)
                << trigger.toStdString() << " " << hotkey;
        }
    }
    EXPECT_EQ(logs.count({QStringLiteral("Runtime health updated")}), 4);
}

TEST_F(RuntimeHealthMonitorTest, AutorunHostsWriteTheirOwnFileAndTheHeartbeatRunsOnce)
{
    // The process number is part of the host's file name, so hosts running side by side do not
    // share a file.
    EXPECT_EQ(RuntimeHealthReporter::defaultFileURL(true, 4242), QStringLiteral("/tmp/tuskel-qa-health-4242.json"));
    EXPECT_TRUE(RuntimeHealthReporter::defaultFileURL(false).endsWith(QStringLiteral("/health.json")));
    autorun = true;
    monitor().updateRuntimeHealthFile(QStringLiteral("launchBootstrap"));
    time.settle();
    EXPECT_TRUE(QFile::exists(hostPath));
    EXPECT_FALSE(QFile::exists(path));

    int beats = 0;
    monitor().start([&] { ++beats; });
    // Stopping and starting again must leave one timer. A leftover one would double the count
    // below.
    monitor().stop();
    monitor().start([&] { ++beats; });
    // Nothing happens at 14 s. By 60 s there are four beats, which fits a period of 15 s: 15, 30,
    // 45 and 60.
    time.advance(14s);
    EXPECT_EQ(beats, 0);
    time.advance(46s);
    EXPECT_EQ(beats, 4);
    monitor().stop();
    time.advance(60s);
    EXPECT_EQ(beats, 4);
}

// A desktop test shortens the heartbeat (the application reads it from its environment): the
// periodic checks then come at that period, the first one period after the start.
TEST_F(RuntimeHealthMonitorTest, AShortenedHeartbeatBeatsAtItsOwnPeriod)
{
    // This must precede the first call of monitor(), which copies the value.
    heartbeatSeconds = 3;
    int beats = 0;
    monitor().start([&] { ++beats; });
    time.advance(2900ms);
    EXPECT_EQ(beats, 0);
    time.advance(100ms);
    EXPECT_EQ(beats, 1);
    // The total is now 9 s, so beats have come at 3, 6 and 9 s.
    time.advance(6s);
    EXPECT_EQ(beats, 3);
    monitor().stop();
}
