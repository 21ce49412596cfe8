#include "notes/timers/TimeCommandBindings.h"

#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"
#include "notes/timers/CountdownTimerEngine.h"
#include "notes/timers/WorkTimerEngine.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The real timer engines over a signed-in store on virtual time, reached by the coordinator
// through the bindings while `present` holds.
struct BoundTimers {
    test::SignedIn t;
    SettingsStore& store = t.make();
    CountdownTimerEngine engine{CountdownTimerEngine::Services{
        .settings = &store,
        .accountScope = &t.h.scope,
        .notifications = &t.h.notifications,
        .scheduler = &t.h.time.scheduler(),
        .playTimerStarted = {},
    }};
    WorkTimerEngine work{WorkTimerEngine::Services{
        .settings = &store,
        .accountScope = &t.h.scope,
        .scheduler = &t.h.time.scheduler(),
        .playTimerStarted = {},
    }};
    bool present = true;

    TimeCommandCoordinator coordinator()
    {
        TimeCommandCoordinator::Operations operations;
        const auto now = [this] { return Date::fromDateTime(t.h.time.clock().wallNow()); };
        TimeCommandBindings::bindCountdown(operations, [this] { return present ? &engine : nullptr; }, now);
        TimeCommandBindings::bindWorkTimer(operations, [this] { return present ? &work : nullptr; }, now);
        return TimeCommandCoordinator(std::move(operations));
    }

    QString say(const TimerIntentAction& action)
    {
        const auto outcome = test::finishOn(t.h.time, coordinator().executeFirst(std::nullopt, std::nullopt, TimerIntent{action}));
        return outcome ? outcome->finalText : QStringLiteral("<no outcome>");
    }
};

}  // namespace

TEST(TimeCommandBindings, SpokenCountdownCommandsDriveTheEngine)
{
    BoundTimers c;
    const auto started =
        test::finishOn(c.t.h.time, c.coordinator().executeFirst(CountdownTimerIntent{300, QStringLiteral("Tea")}, std::nullopt, std::nullopt));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->finalText, "Countdown started: 05:00");
    ASSERT_TRUE(c.engine.activeSnapshot());
    EXPECT_EQ(c.engine.activeSnapshot()->label, "Tea");

    c.t.h.time.advance(60s);
    EXPECT_EQ(c.say(TimerIntentAction::status()), "Countdown 04:00");
    EXPECT_EQ(c.say(TimerIntentAction::pause()), "Countdown paused");
    EXPECT_EQ(c.engine.state(), CountdownTimerState::paused);
    EXPECT_EQ(c.say(TimerIntentAction::resume()), "Countdown resumed");
    EXPECT_EQ(c.say(TimerIntentAction::stop()), "Countdown stopped");
    EXPECT_EQ(c.engine.state(), CountdownTimerState::idle);
}

TEST(TimeCommandBindings, WithTheEngineGoneCommandsAnswerWithFallbacksAndTouchNothing)
{
    BoundTimers c;
    test::finishOn(c.t.h.time, c.coordinator().executeFirst(CountdownTimerIntent{300, std::nullopt}, std::nullopt, std::nullopt));
    c.present = false;

    EXPECT_EQ(c.say(TimerIntentAction::startCountdown(60)), "Invalid timer duration");
    // Seen as idle, a pause goes to the work timer, which is gone too.
    EXPECT_EQ(c.say(TimerIntentAction::pause()), "No active timer to pause");
    EXPECT_EQ(c.say(TimerIntentAction::startWork()), "Timer unavailable");
    EXPECT_EQ(c.work.state(), WorkTimerState::idle);
    EXPECT_EQ(c.engine.state(), CountdownTimerState::running);
    EXPECT_EQ(c.engine.activeSnapshot()->totalSeconds, 300);
}

TEST(TimeCommandBindings, AnActiveCountdownTakesTheCommandsUntilItStopsThenTheWorkTimerDoes)
{
    BoundTimers c;
    EXPECT_EQ(c.say(TimerIntentAction::startWork()), "Timer started: Untitled Task");
    c.t.h.time.advance(90s);
    EXPECT_EQ(c.say(TimerIntentAction::status()), QString::fromUtf8("Untitled Task \u2022 01:30"));
    EXPECT_EQ(c.say(TimerIntentAction::startCountdown(60)), "Countdown started: 01:00");

    EXPECT_EQ(c.say(TimerIntentAction::pause()), "Countdown paused");
    EXPECT_EQ(c.work.state(), WorkTimerState::running);
    EXPECT_EQ(c.say(TimerIntentAction::stop()), "Countdown stopped");
    EXPECT_EQ(c.say(TimerIntentAction::stop()), "Timer stopped: Untitled Task");
    EXPECT_EQ(c.say(TimerIntentAction::status()), "No active timer");
}
