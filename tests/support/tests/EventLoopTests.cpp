#include "support/EventLoop.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ploxen::test {
namespace {

using namespace std::chrono_literals;

// A waiting test must leave the processor to the programs it waits for: between looks the wait
// sleeps in the event loop instead of asking again and again.
TEST(WaitUntilTest, LooksAboutOnceATickWhileNothingHappens)
{
    int looks = 0;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(waitUntil([&] { return ++looks < 0; }, 300ms));
    EXPECT_GE(clock.elapsed(), 300);
    // 30 ticks of 10 ms; a spinning wait looks hundreds of thousands of times.
    EXPECT_LE(looks, 100) << "the wait spins";
    EXPECT_GE(looks, 3);
}

TEST(WaitUntilTest, HandlesEventsAndSeesWhatTheyChange)
{
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    EXPECT_TRUE(waitUntil([&] { return fired; }, 5s));
}

TEST(WaitUntilTest, SeesAChangeThatComesWithoutAnEvent)
{
    std::atomic<bool> done{false};
    std::thread other([&] {
        std::this_thread::sleep_for(30ms);
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    const bool seen = waitUntil([&] { return done.load(); }, 10s);
    other.join();
    EXPECT_TRUE(seen);
    EXPECT_LT(clock.elapsed(), 5000) << "only the time limit ended the wait";
}

}  // namespace
}  // namespace ploxen::test
