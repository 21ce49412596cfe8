/*
 * Scheduled callbacks record when they ran, and the tests compare that with the delays they asked
 * for. With the virtual clock, time moves when a test calls advance, so exact times can be
 * expected; the Qt scheduler runs on real time, so its test waits on the event loop and checks a
 * lower bound.
 */
#include "platform/Scheduler.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace ploxen;
using namespace std::chrono_literals;

TEST(VirtualScheduler, RunsCallsAtTheirDueTimeAndSkipsCancelledOnes)
{
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    const SteadyTime start = clock.now();
    std::vector<std::pair<int, Duration>> ran;
    // Queued before the 100 ms call on purpose, so the recorded order shows due time deciding and
    // not order of scheduling.
    scheduler.schedule(300ms, [&] { ran.push_back({3, clock.now() - start}); });
    scheduler.schedule(100ms, [&] { ran.push_back({1, clock.now() - start}); });
    auto cancelled = scheduler.schedule(200ms, [&] { ran.push_back({2, clock.now() - start}); });
    cancelled.cancel();
    scheduler.advance(250ms);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].first, 1);
    // The callback reads 100 ms although the advance goes to 250 ms: the clock has to stop at each
    // due time before it moves on.
    EXPECT_EQ(ran[0].second, Duration(100ms));
    EXPECT_EQ(clock.now() - start, Duration(250ms));
    // 250 + 50 lands exactly on the 300 ms due time, which counts as due.
    scheduler.advance(50ms);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1].first, 3);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(VirtualScheduler, ZeroDelayRunsLaterNotInsideTheCall)
{
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    bool ran = false;
    scheduler.schedule(0ms, [&] { ran = true; });
    EXPECT_FALSE(ran);
    scheduler.runDue();
    EXPECT_TRUE(ran);
}

TEST(VirtualClock, WallTimeMovesWithSteadyTime)
{
    VirtualClock clock;
    const QDateTime before = clock.wallNow();
    clock.advance(90s);
    EXPECT_EQ(before.secsTo(clock.wallNow()), 90);
}

TEST(VirtualClock, ManySmallStepsDoNotDriftWallTimeBehind)
{
    VirtualClock clock;
    const QDateTime before = clock.wallNow();
    // 42.667 ms, the length of one 2048-frame buffer at 48 kHz, rounded down would lose 0.667 ms
    // per step.
    for (int i = 0; i < 750; ++i) clock.advance(std::chrono::microseconds(42667));
    // 750 steps of 42.667 ms make 32000.25 ms, while whole milliseconds per step would give 750 ×
    // 42 = 31500.
    EXPECT_EQ(before.msecsTo(clock.wallNow()), 32000);
    clock.setWallNow(before);
    clock.advance(1500ms);
    EXPECT_EQ(before.msecsTo(clock.wallNow()), 1500);
}

TEST(QtScheduler, FiresNoEarlierThanItsDelayAndCancelStopsIt)
{
    QtScheduler scheduler;
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 firedAfter = -1;
    bool cancelledFired = false;
    scheduler.schedule(120ms, [&] { firedAfter = elapsed.elapsed(); });
    // Due long before the 120 ms call, so it would have fired by the time the wait below ends.
    scheduler.schedule(10ms, [&] { cancelledFired = true; }).cancel();
    ASSERT_TRUE(test::waitUntil([&] { return firedAfter >= 0; }));
    EXPECT_GE(firedAfter, 120);
    EXPECT_FALSE(cancelledFired);
}
