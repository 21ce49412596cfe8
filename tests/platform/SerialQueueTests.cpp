#include "platform/SerialQueue.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <mutex>
#include <vector>

using namespace ploxen;
using namespace std::chrono_literals;

TEST(ThreadSerialQueue, RunsJobsInOrderOnOneWorkerThread)
{
    ThreadSerialQueue queue(QStringLiteral("test.order"));
    std::vector<int> order;
    std::vector<Qt::HANDLE> threads;
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            order.push_back(i);
            threads.push_back(QThread::currentThreadId());
        });
    }
    queue.sync([] {});
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    for (auto t : threads) {
        EXPECT_EQ(t, threads.front());
        EXPECT_NE(t, QThread::currentThreadId());
    }
}

TEST(ThreadSerialQueue, SyncInsideAJobRunsAtOnceInsteadOfDeadlocking)
{
    ThreadSerialQueue queue(QStringLiteral("test.reentrant"));
    bool inner = false;
    bool current = false;
    queue.sync([&] {
        current = queue.isCurrent();
        queue.sync([&] { inner = true; });
    });
    EXPECT_TRUE(inner);
    EXPECT_TRUE(current);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(ThreadSerialQueue, DelayedJobRunsAfterItsDelayAndCancelledOneNever)
{
    ThreadSerialQueue queue(QStringLiteral("test.delay"));
    std::atomic<bool> ran{false};
    std::atomic<bool> cancelledRan{false};
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> ranAfterMs{-1};
    queue.asyncAfter(30ms, [&] {
        ranAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        ran = true;
    });
    WorkItem cancelled = queue.asyncAfter(10ms, [&] { cancelledRan = true; });
    cancelled.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return ran.load(); }, 2000ms));
    EXPECT_GE(ranAfterMs.load(), 30);
    EXPECT_FALSE(cancelledRan.load());
}

TEST(ThreadSerialQueue, DestroyingRunsDueJobsAndDropsDelayedOnes)
{
    std::atomic<int> due{0};
    std::atomic<bool> delayed{false};
    {
        ThreadSerialQueue queue(QStringLiteral("test.shutdown"));
        for (int i = 0; i < 50; ++i)
            queue.async([&] { ++due; });
        queue.asyncAfter(1h, [&] { delayed = true; });
    }
    EXPECT_EQ(due.load(), 50);
    EXPECT_FALSE(delayed.load());
}

TEST(ManualSerialQueue, DebounceWithVirtualTime)
{
    // The pattern every debounced save uses: each change cancels the pending job and queues a new
    // one; only the last runs, once the delay has passed since that change.
    test::VirtualTime time;
    auto& queue = time.queue(QStringLiteral("test.debounce"));
    WorkItem pending;
    std::vector<int> saved;
    auto change = [&](int value) {
        pending.cancel();
        pending = queue.asyncAfter(500ms, [&saved, value] { saved.push_back(value); });
    };
    change(1);
    time.advance(400ms);
    change(2);
    time.advance(499ms);
    EXPECT_TRUE(saved.empty());
    time.advance(1ms);
    ASSERT_EQ(saved, std::vector<int>{2});
    EXPECT_EQ(queue.pendingCount(), 0);
}

TEST(ManualSerialQueue, OrdersByDueTimeThenQueueOrderAndSharesTimeWithTimers)
{
    test::VirtualTime time;
    auto& queue = time.queue(QStringLiteral("test.order"));
    QStringList events;
    queue.asyncAfter(20ms, [&] { events << QStringLiteral("q20"); });
    time.scheduler().schedule(10ms, [&] { events << QStringLiteral("t10"); });
    queue.async([&] { events << QStringLiteral("q0a"); });
    queue.async([&] {
        events << QStringLiteral("q0b");
        queue.async([&] { events << QStringLiteral("q0c"); });
    });
    queue.asyncAfter(20ms, [&] { events << QStringLiteral("q20b"); });
    time.advance(25ms);
    const QStringList expected{QStringLiteral("q0a"), QStringLiteral("q0b"), QStringLiteral("q0c"),
                                        QStringLiteral("t10"), QStringLiteral("q20"), QStringLiteral("q20b")};
    EXPECT_EQ(events, expected);
}

TEST(ManualSerialQueue, SyncRunsDueWorkFirstButNotFutureWork)
{
    test::VirtualTime time;
    auto& queue = time.queue(QStringLiteral("test.sync"));
    std::vector<int> order;
    queue.async([&] { order.push_back(1); });
    queue.asyncAfter(1s, [&] { order.push_back(3); });
    queue.sync([&] {
        EXPECT_TRUE(queue.isCurrent());
        order.push_back(2);
    });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.pendingCount(), 1);
}

TEST(ThreadSerialQueue, QueueingWhileTheWorkerWaitsForADelayedJobIsSafe)
{
    // The worker waits for the earliest delayed job with the queue unlocked; jobs queued meanwhile
    // grow the queue's storage, which must not pull the waited-for time from under it.
    ThreadSerialQueue queue(QStringLiteral("test.grow-while-waiting"));
    std::atomic<bool> ran{false};
    queue.asyncAfter(20ms, [&] { ran = true; });
    queue.sync([] {});
    for (int i = 0; i < 2000; ++i)
        queue.asyncAfter(1h, [] {});
    ASSERT_TRUE(test::waitUntil([&] { return ran.load(); }, 2000ms));
}
