/*
 * Checks that the warm-up action runs once however many callers ask, on their own thread or in the
 * background, and again only after rearm. Atomics count the runs, and promises hold a warm-up open
 * so that a second request can be observed meanwhile. The last test passes no action and so warms
 * the real pipeline.
 */
#include "text/DictationTextPipelinePrewarmer.h"

#include "platform/Log.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace ploxen {
namespace {

TEST(DictationTextPipelinePrewarmer, RunsItsActionOnceForConcurrentCallers)
{
    std::atomic<int> runs{0};
    DictationTextPipelinePrewarmer prewarmer([&runs] { ++runs; });
    QStringList lines;
    // The sink writes to a local list, so it is taken out again once the threads are joined and
    // before that list goes out of scope.
    Log::setSinkForTesting([&lines](LogLevel, const QString& line) { lines << line; });
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&prewarmer] { prewarmer.prewarmIfNeeded(QStringLiteral("recording_start")); });
    for (std::thread& thread : threads)
        thread.join();
    Log::setSinkForTesting({});
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(prewarmer.didComplete());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("[DictationTextPipelinePrewarmer] Ready reason=recording_start durationMs=")));
}

TEST(DictationTextPipelinePrewarmer, ARecordingStartingDuringTheBackgroundWarmUpIsNotHeldUp)
{
    // These locals stand before the prewarmer because its action refers to them and its destructor
    // waits for a running action; locals are destroyed in reverse order.
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> runs{0};
    DictationTextPipelinePrewarmer prewarmer([&] {
        ++runs;
        // A promise can be set only once, so a second run of the action would throw here.
        entered.set_value();
        released.wait();
    });
    prewarmer.prewarmInBackground(QStringLiteral("recording_start"));
    // Without this wait the second request could come before the action had begun.
    entered.get_future().wait();

    // The next recording asks again while the first warm-up still runs.
    auto again = std::async(std::launch::async, [&prewarmer] {
        prewarmer.prewarmInBackground(QStringLiteral("recording_start"));
        return prewarmer.didComplete();
    });
    const bool answered = again.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Has to come before the assertion, which leaves the test on failure: the async future and the
    // prewarmer both wait in their destructors and would hang while the action is still blocked.
    release.set_value();
    ASSERT_TRUE(answered) << "the second request waited for the running warm-up";
    EXPECT_FALSE(again.get());
    EXPECT_TRUE(test::waitUntil([&prewarmer] { return prewarmer.didComplete(); }, std::chrono::milliseconds(10000)));
    EXPECT_EQ(runs.load(), 1);
}

// Once what the warm-up built was let go at rest, the next recording's start warms again, once.
TEST(DictationTextPipelinePrewarmer, ARearmedWarmUpRunsAgainOnceAtTheNextStart)
{
    std::atomic<int> runs{0};
    DictationTextPipelinePrewarmer prewarmer([&runs] { ++runs; });
    prewarmer.prewarmIfNeeded(QStringLiteral("recording_start"));
    prewarmer.prewarmInBackground(QStringLiteral("recording_start"));
    EXPECT_EQ(runs.load(), 1);

    prewarmer.rearm();
    EXPECT_FALSE(prewarmer.didComplete());
    prewarmer.prewarmInBackground(QStringLiteral("recording_start"));
    prewarmer.prewarmInBackground(QStringLiteral("recording_start"));
    EXPECT_TRUE(test::waitUntil([&prewarmer] { return prewarmer.didComplete(); }, std::chrono::milliseconds(10000)));
    // The two background calls made one run between them, and this call finds the work done, so
    // the total is one run before the rearm and one after.
    prewarmer.prewarmIfNeeded(QStringLiteral("recording_start"));
    EXPECT_EQ(runs.load(), 2);
}

TEST(DictationTextPipelinePrewarmer, DestroyingItWaitsForTheBackgroundWarmUpUnderWay)
{
    std::atomic<bool> finished{false};
    {
        DictationTextPipelinePrewarmer prewarmer([&finished] {
            // The pause makes it likely that the scope ends while the action still runs; a
            // destructor that did not wait would then leave the flag false.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            finished = true;
        });
        prewarmer.prewarmInBackground(QStringLiteral("recording_start"));
    }
    EXPECT_TRUE(finished.load());
}

TEST(DictationTextPipelinePrewarmer, BackgroundWarmUpOfTheRealPipelineCompletes)
{
    DictationTextPipelinePrewarmer prewarmer;
    prewarmer.prewarmInBackground(QStringLiteral("qa_recording_window"));
    EXPECT_TRUE(test::waitUntil([&prewarmer] { return prewarmer.didComplete(); }, std::chrono::milliseconds(20000)));
}

}  // namespace
}  // namespace ploxen
