#include "platform/MainThreadSerialQueue.h"

#include "platform/MainThread.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QThread>

#include <mutex>
#include <vector>

using namespace ploxen;
using namespace std::chrono_literals;

TEST(MainThreadSerialQueue, JobsFromSeveralThreadsRunOnTheMainThreadOnePerThreadInOrder)
{
    MainThreadSerialQueue queue(QStringLiteral("test.main"));
    std::vector<std::pair<int, int>> ran;  // (thread, index)
    bool allOnMain = true;
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < 3; ++t) {
        workers.emplace_back(QThread::create([&queue, &ran, &allOnMain, t] {
            for (int i = 0; i < 100; ++i)
                queue.async([&ran, &allOnMain, t, i] {
                    allOnMain = allOnMain && isMainThread();
                    ran.emplace_back(t, i);
                });
        }));
        workers.back()->start();
    }
    for (auto& worker : workers)
        worker->wait();
    ASSERT_TRUE(test::waitUntil([&] { return ran.size() == 300; }));
    EXPECT_TRUE(allOnMain);
    std::vector<int> next(3, 0);
    for (const auto& [t, i] : ran) {
        EXPECT_EQ(i, next[t]);
        next[t] = i + 1;
    }
}

TEST(MainThreadSerialQueue, IsCurrentOnlyInsideAJob)
{
    MainThreadSerialQueue queue(QStringLiteral("test.current"));
    bool inside = false;
    queue.async([&] { inside = queue.isCurrent(); });
    EXPECT_FALSE(queue.isCurrent());
    test::processEvents();
    EXPECT_TRUE(inside);
}

TEST(MainThreadSerialQueue, DelayedJobWaitsForItsDelayOnTheScheduler)
{
    test::VirtualTime time;
    MainThreadSerialQueue queue(QStringLiteral("test.delay"), time.scheduler());
    bool ran = false;
    bool cancelledRan = false;
    queue.asyncAfter(100ms, [&] { ran = true; });
    queue.asyncAfter(100ms, [&] { cancelledRan = true; }).cancel();
    time.advance(99ms);
    EXPECT_FALSE(ran);
    time.advance(1ms);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(cancelledRan);
}

TEST(MainThreadSerialQueue, JobsQueuedWhenTheQueueGoesAwayAreDropped)
{
    bool ran = false;
    {
        MainThreadSerialQueue queue(QStringLiteral("test.gone"));
        queue.async([&] { ran = true; });
    }
    test::processEvents();
    EXPECT_FALSE(ran);
}

TEST(MainThreadSerialQueue, SyncFromAWorkerWaitsForEarlierJobs)
{
    MainThreadSerialQueue queue(QStringLiteral("test.sync"));
    std::vector<int> order;
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        queue.async([&] { order.push_back(1); });
        queue.sync([&] { order.push_back(2); });
        done = true;
    }));
    worker->start();
    ASSERT_TRUE(test::waitUntil([&] { return done.load(); }));
    worker->wait();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}
