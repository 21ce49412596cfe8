#include "platform/MainThread.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

using namespace ploxen;

namespace {

TEST(MainThread, KnowsWhichThreadIsMain)
{
    EXPECT_TRUE(isMainThread());
    bool workerIsMain = true;
    std::thread worker([&] { workerIsMain = isMainThread(); });
    worker.join();
    EXPECT_FALSE(workerIsMain);
}

TEST(MainThread, PostRunsOnTheMainThreadLater)
{
    std::atomic<int> runs{0};
    std::atomic<bool> ranOnMain{false};
    std::thread worker([&] {
        postToMainThread([&] {
            ranOnMain = isMainThread();
            ++runs;
        });
    });
    worker.join();
    EXPECT_EQ(runs.load(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return runs.load() == 1; }));
    EXPECT_TRUE(ranOnMain.load());

    // From the main thread too it runs after the current work, not inside the call.
    bool ran = false;
    postToMainThread([&] { ran = true; });
    EXPECT_FALSE(ran);
    test::processEvents();
    EXPECT_TRUE(ran);
}

TEST(MainThread, RunAndWaitBlocksTheWorkerUntilTheWorkIsDone)
{
    // Main runs at once.
    bool ranInline = false;
    runOnMainThreadAndWait([&] { ranInline = true; });
    EXPECT_TRUE(ranInline);

    std::atomic<bool> workerDone{false};
    bool ranOnMain = false;
    int seenByWorker = 0;
    int value = 0;
    std::thread worker([&] {
        runOnMainThreadAndWait([&] {
            ranOnMain = isMainThread();
            value = 42;
        });
        seenByWorker = value;  // written on main before the call returned here
        workerDone = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return workerDone.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnMain);
    EXPECT_EQ(seenByWorker, 42);
}

TEST(MainThreadDeathTest, AssertMainThreadStopsAWrongThreadCall)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    assertMainThread("MainThreadDeathTest");  // fine on main
    EXPECT_DEATH(
        {
            std::thread worker([] { assertMainThread("SettingsStore::save"); });
            worker.join();
        },
        "SettingsStore::save must be called on the main thread");
}

}  // namespace
