#include "dictation/CommandHotkeyLifecycleCoordinator.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

using Mode = CommandHotkeyLifecycleCoordinator::Mode;
using ReleaseDecision = CommandHotkeyLifecycleCoordinator::ReleaseDecision;

// The chord delays the trigger-key handlers use.
constexpr std::uint64_t kStartDelayNs = 220'000'000;
constexpr std::uint64_t kReleaseDelayNs = 240'000'000;

TEST(CommandHotkeyLifecycleCoordinator, ARearmedStartRunsOnlyTheLastCallbackOnceAfterItsFullDelay)
{
    test::VirtualTime time;
    CommandHotkeyLifecycleCoordinator lifecycle(time.scheduler());
    std::vector<int> fired;
    lifecycle.armStart(Mode::aiCommand, kStartDelayNs, [&fired] { fired.push_back(1); });
    const auto firstToken = lifecycle.pendingStartToken(Mode::aiCommand);
    time.advance(200ms);
    lifecycle.armStart(Mode::aiCommand, kStartDelayNs, [&fired] { fired.push_back(2); });
    ASSERT_TRUE(firstToken && lifecycle.pendingStartToken(Mode::aiCommand));
    EXPECT_NE(*firstToken, *lifecycle.pendingStartToken(Mode::aiCommand)) << "each arming has its own token";
    time.advance(219ms);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(lifecycle.hasAnyPendingStart({Mode::translate, Mode::aiCommand}));
    EXPECT_FALSE(lifecycle.hasAnyPendingStart({Mode::translate, Mode::agentCommand}));
    time.advance(1ms);
    EXPECT_EQ(fired, std::vector<int>{2});
    EXPECT_FALSE(lifecycle.hasPendingStart(Mode::aiCommand));
    EXPECT_FALSE(lifecycle.pendingStartToken(Mode::aiCommand));
    time.advance(1s);
    EXPECT_EQ(fired, std::vector<int>{2});
    EXPECT_FALSE(lifecycle.cancelPendingStart(Mode::aiCommand)) << "an activated start leaves nothing to cancel";
}

TEST(CommandHotkeyLifecycleCoordinator, ACancelledStartNeverRunsAndLeavesNothingBehind)
{
    test::VirtualTime time;
    CommandHotkeyLifecycleCoordinator lifecycle(time.scheduler());
    int fired = 0;
    EXPECT_FALSE(lifecycle.cancelPendingStart(Mode::translate)) << "nothing armed";
    lifecycle.armStart(Mode::translate, kStartDelayNs, [&fired] { ++fired; });
    lifecycle.armStart(Mode::agentCommand, kStartDelayNs, [&fired] { fired += 100; });
    time.advance(100ms);
    // A release before the start activated.
    ASSERT_EQ(lifecycle.releaseDecision(Mode::translate, {}), ReleaseDecision::cancelPendingStart);
    EXPECT_TRUE(lifecycle.cancelPendingStart(Mode::translate));
    EXPECT_FALSE(lifecycle.hasPendingStart(Mode::translate));
    EXPECT_FALSE(lifecycle.cancelPendingStart(Mode::translate));
    time.advance(1s);
    EXPECT_EQ(fired, 100) << "only the other mode's start ran";
    EXPECT_EQ(time.scheduler().pendingCount(), 0);
}

TEST(CommandHotkeyLifecycleCoordinator, TasksOfADestroyedCoordinatorEndWithoutEffect)
{
    test::VirtualTime time;
    int fired = 0;
    {
        CommandHotkeyLifecycleCoordinator lifecycle(time.scheduler());
        lifecycle.armStart(Mode::aiCommand, kStartDelayNs, [&fired] { ++fired; });
        lifecycle.scheduleReleaseStop(Mode::translate, kReleaseDelayNs, [] { return true; }, [&fired] { fired += 10; });
    }
    time.advance(1s);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(time.scheduler().pendingCount(), 0);
}

TEST(CommandHotkeyLifecycleCoordinator, AReleaseStopAsksItsConditionOnceAfterTheDelay)
{
    test::VirtualTime time;
    CommandHotkeyLifecycleCoordinator lifecycle(time.scheduler());
    bool condition = false;
    int asked = 0;
    int stops = 0;
    auto shouldStop = [&] {
        ++asked;
        return condition;
    };
    auto onStop = [&stops] { ++stops; };

    lifecycle.scheduleReleaseStop(Mode::translate, kReleaseDelayNs, shouldStop, onStop);
    EXPECT_TRUE(lifecycle.hasReleaseStop(Mode::translate));
    time.advance(239ms);
    EXPECT_EQ(asked, 0);
    time.advance(1ms);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(stops, 0) << "the condition no longer held";
    EXPECT_FALSE(lifecycle.hasReleaseStop(Mode::translate)) << "the entry is gone either way";

    // Replacing and cancelling: only the stop still scheduled runs.
    condition = true;
    lifecycle.scheduleReleaseStop(Mode::aiCommand, kReleaseDelayNs, shouldStop, onStop);
    time.advance(100ms);
    lifecycle.scheduleReleaseStop(Mode::aiCommand, kReleaseDelayNs, shouldStop, onStop);
    lifecycle.scheduleReleaseStop(Mode::agentCommand, kReleaseDelayNs, shouldStop, onStop);
    lifecycle.cancelReleaseStop(Mode::agentCommand);
    time.advance(200ms);
    EXPECT_EQ(stops, 0) << "the replaced stop does not run at its old time";
    time.advance(40ms);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(asked, 2);
    time.advance(1s);
    EXPECT_EQ(stops, 1);
}

TEST(CommandHotkeyLifecycleCoordinator, StartsAndReleaseStopsAreCancelledSeparatelyOrTogether)
{
    test::VirtualTime time;
    CommandHotkeyLifecycleCoordinator lifecycle(time.scheduler());
    int fired = 0;
    lifecycle.cancelAll();  // nothing armed: harmless

    auto armEverything = [&] {
        for (Mode mode : CommandHotkeyLifecycleCoordinator::allModes) {
            lifecycle.armStart(mode, kStartDelayNs, [&fired] { ++fired; });
            lifecycle.scheduleReleaseStop(mode, kReleaseDelayNs, [] { return true; }, [&fired] { fired += 10; });
        }
    };
    armEverything();
    lifecycle.cancelAllReleaseStops();
    for (Mode mode : CommandHotkeyLifecycleCoordinator::allModes) {
        EXPECT_TRUE(lifecycle.hasPendingStart(mode));
        EXPECT_FALSE(lifecycle.hasReleaseStop(mode));
    }
    time.advance(1s);
    EXPECT_EQ(fired, 3) << "the starts ran, the stops did not";

    fired = 0;
    armEverything();
    lifecycle.cancelAllPendingStarts();
    time.advance(1s);
    EXPECT_EQ(fired, 30) << "the stops ran, the starts did not";

    fired = 0;
    armEverything();
    lifecycle.cancelAll();
    time.advance(1s);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(time.scheduler().pendingCount(), 0);
}

TEST(CommandHotkeyLifecycleCoordinator, ReleaseDecisionsFirstMatchWins)
{
    struct Case {
        const char* name;
        bool armed;
        CommandHotkeyLifecycleCoordinator::ReleaseContext context;  // queued start, recording, interaction token, locked
        ReleaseDecision expected;
    };
    const Case cases[] = {
        {"an armed start wins over everything", true, {true, true, true, true}, ReleaseDecision::cancelPendingStart},
        {"queued start, nothing recording", false, {true, false, true, false}, ReleaseDecision::cancelPendingRecordingStart},
        {"nothing queued, recording or held", false, {false, false, false, false}, ReleaseDecision::ignoreInactiveCycle},
        {"an interaction token alone still stops", false, {false, false, true, false}, ReleaseDecision::scheduleStop},
        {"a locked recording keeps running", false, {false, true, false, true}, ReleaseDecision::keepLockedRecording},
        {"a queued start while recording falls through to locked", false, {true, true, false, true}, ReleaseDecision::keepLockedRecording},
        {"a queued start while recording falls through to stop", false, {true, true, false, false}, ReleaseDecision::scheduleStop},
        {"a plain recording stops", false, {false, true, true, false}, ReleaseDecision::scheduleStop},
    };
    for (const Case& c : cases) {
        test::VirtualTime time;
        CommandHotkeyLifecycleCoordinator lifecycle(time.scheduler());
        if (c.armed)
            lifecycle.armStart(Mode::agentCommand, kStartDelayNs, [] {});
        // Another mode's armed start does not count.
        lifecycle.armStart(Mode::translate, kStartDelayNs, [] {});
        EXPECT_EQ(lifecycle.releaseDecision(Mode::agentCommand, c.context), c.expected) << c.name;
        lifecycle.cancelAll();
    }
}

}  // namespace
