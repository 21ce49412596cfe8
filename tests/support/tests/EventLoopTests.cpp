#include "support/EventLoop.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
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

// A look that costs time (the application describing its whole UI, a program started) run back to
// back would keep the application it asks busy all the time: the wait rests as long as the look
// took before the next, and events that come meanwhile (a log line) do not bring it forward.
TEST(WaitUntilTest, RestsAfterACostlyLookAsLongAsItTook)
{
    QTimer chatter;
    chatter.start(1);
    qint64 looking = 0;
    qint64 longest = 0;
    int looks = 0;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(waitUntil(
        [&] {
            QElapsedTimer look;
            look.start();
            ++looks;
            std::this_thread::sleep_for(25ms);
            looking += look.elapsed();
            longest = std::max(longest, look.elapsed());
            return false;
        },
        600ms));
    const qint64 waited = clock.elapsed();
    EXPECT_GE(looks, 3) << "the wait stopped looking";
    // Each look is followed by a rest as long, but for the last two (cut short by the time limit).
    EXPECT_LE(looking, waited / 2 + longest) << looks << " looks took " << looking << " ms of " << waited;
}

TEST(PauseForTest, WakesForEventsAndLastsItsTime)
{
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    pauseFor(100ms);
    EXPECT_GE(clock.elapsed(), 100);
    EXPECT_TRUE(fired);
}

}  // namespace
}  // namespace ploxen::test
