/*
 * Runs commands through the coordinator and its bindings into the real countdown and work timer
 * engines, and checks both the spoken answer and the engines' state afterwards. The bindings look
 * an engine up through a function, so a test can make both engines disappear by clearing one flag
 * while they go on running. Every moment comes from one virtual time, which tests advance by hand,
 * so the remaining and elapsed times in the answers are exact. The last test starts from spoken
 * words and so covers the intent detector as well.
 */
#include "notes/timers/TimeCommandBindings.h"

#include "commands/TimerIntentDetector.h"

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
    // Members are initialised in declaration order and destroyed in reverse, so this and the store
    // must stay above the engines that are handed pointers to them.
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
    // Read at each lookup and not when a coordinator is built, so a change takes effect at once,
    // even for a coordinator that exists already.
    bool present = true;

    TimeCommandCoordinator coordinator()
    {
        TimeCommandCoordinator::Operations operations;
        // Takes the time from the same virtual source as the engines' scheduler, so advancing it
        // moves both together.
        const auto now = [this] { return Date::fromDateTime(t.h.time.clock().wallNow()); };
        TimeCommandBindings::bindCountdown(operations, [this] { return present ? &engine : nullptr; }, now);
        TimeCommandBindings::bindWorkTimer(operations, [this] { return present ? &work : nullptr; }, now);
        return TimeCommandCoordinator(std::move(operations));
    }

    QString say(const TimerIntentAction& action)
    {
        // Each call builds a new coordinator, so whatever carries over from one command to the
        // next lives in the engines. The temporary coordinator lasts until the end of this
        // statement, by which time finishOn has returned.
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
    // 300 seconds less the 60 that have passed leave 240, shown as 04:00.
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
    // Hides the engines from the bindings without stopping them; the state checks at the end of
    // the test depend on that.
    c.present = false;

    // Sixty seconds started a countdown in other tests, so this text is the answer for a missing
    // engine and not a verdict on the number.
    EXPECT_EQ(c.say(TimerIntentAction::startCountdown(60)), "Invalid timer duration");
    // Seen as idle, a pause goes to the work timer, which is gone too.
    EXPECT_EQ(c.say(TimerIntentAction::pause()), "No active timer to pause");
    EXPECT_EQ(c.say(TimerIntentAction::startWork()), "Timer unavailable");
    EXPECT_EQ(c.work.state(), WorkTimerState::idle);
    EXPECT_EQ(c.engine.state(), CountdownTimerState::running);
    // Still 300 and not 60: the start that failed did not replace the running countdown.
    EXPECT_EQ(c.engine.activeSnapshot()->totalSeconds, 300);
}

TEST(TimeCommandBindings, AnActiveCountdownTakesTheCommandsUntilItStopsThenTheWorkTimerDoes)
{
    BoundTimers c;
    EXPECT_EQ(c.say(TimerIntentAction::startWork()), "Timer started: Untitled Task");
    c.t.h.time.advance(90s);
    EXPECT_EQ(c.say(TimerIntentAction::status()), QString::fromUtf8("Untitled Task \u2022 01:30"));
    EXPECT_EQ(c.say(TimerIntentAction::startCountdown(60)), "Countdown started: 01:00");

    // The pause names no timer and goes to the countdown because one is active; the work timer
    // keeps running beside it.
    EXPECT_EQ(c.say(TimerIntentAction::pause()), "Countdown paused");
    EXPECT_EQ(c.work.state(), WorkTimerState::running);
    // A paused countdown still counts as active, so it takes the first stop. The second stop finds
    // it idle and reaches the work timer, after which nothing is left for the status to report.
    EXPECT_EQ(c.say(TimerIntentAction::stop()), "Countdown stopped");
    EXPECT_EQ(c.say(TimerIntentAction::stop()), "Timer stopped: Untitled Task");
    EXPECT_EQ(c.say(TimerIntentAction::status()), "No active timer");
}

// With a countdown and the work timer both running, each spoken command reaches the timer it
// names, read from the words as the detector reads them; "the timer" alone is the countdown
// while it runs.
TEST(TimeCommandBindings, EachSpokenCommandActsOnTheTimerItNames)
{
    BoundTimers c;
    // Words that the detector does not take for a timer command give a text that matches none of
    // the expected answers, so the step fails with a readable message.
    const auto said = [&c](const char* words) {
        const std::optional<TimerIntent> intent = TimerIntentDetector::shared().parse(QString::fromUtf8(words));
        return intent ? c.say(intent->action) : QStringLiteral("<not a timer command>");
    };
    // Both starts are asserted because the table below assumes that the two timers are running.
    ASSERT_EQ(said("start a work timer for the report"), "Timer started: the report");
    ASSERT_EQ(said("set a timer for ten minutes"), "Countdown started: 10:00");
    // The rows run in order on the same two timers, and the states in a row are those after its
    // command. Cancelling the countdown twice shows that a named countdown does not fall back to
    // the work timer: the second time it answers that none is active, and the work timer runs on.
    const struct {
        const char* words;
        const char* answer;
        CountdownTimerState countdown;
        WorkTimerState work;
    } steps[] = {
        {"Pause my focus timer", "Timer paused", CountdownTimerState::running, WorkTimerState::paused},
        {"resume the work timer", "Timer resumed", CountdownTimerState::running, WorkTimerState::running},
        {"hold the countdown", "Countdown paused", CountdownTimerState::paused, WorkTimerState::running},
        {"continue the 10 minute timer", "Countdown resumed", CountdownTimerState::running, WorkTimerState::running},
        {"stop the work timer", "Timer stopped: the report", CountdownTimerState::running, WorkTimerState::idle},
        {"start work timer", "Timer started: Untitled Task", CountdownTimerState::running, WorkTimerState::running},
        {"cancel the countdown", "Countdown stopped", CountdownTimerState::idle, WorkTimerState::running},
        {"cancel the countdown", "No active countdown", CountdownTimerState::idle, WorkTimerState::running},
        {"scrap my timer", "Timer stopped: Untitled Task", CountdownTimerState::idle, WorkTimerState::idle},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.words);
        // Nine rows of 5 seconds add up to 45, far below the ten minutes of the countdown, so it
        // cannot finish by itself midway.
        c.t.h.time.advance(5s);
        EXPECT_EQ(said(step.words), QString::fromUtf8(step.answer));
        EXPECT_EQ(c.engine.state(), step.countdown);
        EXPECT_EQ(c.work.state(), step.work);
    }
    // One session for the report, stopped in the fifth row, and one for Untitled Task, stopped in
    // the last; the pause and resume in between add none.
    EXPECT_EQ(c.store.workTimerSessions().size(), 2);
}
