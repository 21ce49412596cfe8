/*
 * Drives the work timer engine through starts, pauses, stops, restarts and account switches on
 * virtual time, against a signed-in settings store. A test builds a WorkTimer, whose make()
 * connects an engine to the store, the account scope and the scheduler, then either passes the
 * time of an action itself or moves the clock. Changes show in the store at once but reach the
 * account's suite only when the save queue runs, so stored() runs the queue before it reads. Tests
 * that expect no write empty the queue first and then look for a pending count of zero.
 */
#include "notes/timers/WorkTimerEngine.h"

#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ploxen;
using test::storedJson;

namespace {

// Both strings must equal the keys the settings store uses, since the tests read and plant raw
// records under them.
const QString kWorkTimerEngineSnapshotKey = QStringLiteral("activeWorkTimerSnapshot");
const QString kWorkTimerEngineSessionsKey = QStringLiteral("workTimerSessions");

// A signed-in settings store on virtual time, and the engine over it, with the sounds it asks for.
struct WorkTimer {
    // Member order matters here. The store is obtained through this object, so it has to be
    // declared after it.
    test::SignedIn t;
    SettingsStore& store = t.make();
    int timerStartedSounds = 0;
    // Declared last and so destroyed first, while the store, scope and scheduler it was given
    // pointers to still exist.
    std::unique_ptr<WorkTimerEngine> engine;

    WorkTimerEngine& make()
    {
        // The sound callback captures this, so the WorkTimer must stay where it is while the
        // engine lives. Calling make() again would build the new engine before the old one is
        // destroyed, and both would exist for a moment.
        engine = std::make_unique<WorkTimerEngine>(WorkTimerEngine::Services{
            .settings = &store,
            .accountScope = &t.h.scope,
            .scheduler = &t.h.time.scheduler(),
            .playTimerStarted = [this] { ++timerStartedSounds; },
        });
        return *engine;
    }

    Date now() { return Date::fromDateTime(t.h.time.clock().wallNow()); }
    void advance(double seconds) { t.h.time.advance(secondsToDuration(seconds)); }
    // What the account's suite holds under `key` once every queued write has run.
    QJsonValue stored(const QString& key = kWorkTimerEngineSnapshotKey)
    {
        // Running the queue is a side effect to keep in mind: after this call the pending count no
        // longer tells whether an action queued a write. A key that was removed reads as
        // undefined.
        t.h.saveQueue.runUntilIdle();
        return storedJson(*t.suite(), key);
    }
};

// Instants on one morning: at(10, 20) is 10:20:00.
Date at(int hour, int minute)
{
    // These instants have no connection to the virtual clock behind now(). Only the distances
    // between them count, so tests use them with actions that take their time as an argument and
    // not with ticks. For example, at(10, 20) minus at(10, 0) is 1200 s.
    return Date(790000000 + hour * 3600.0 + minute * 60.0);
}

// The paused seconds are set without a matching entry in pauses. Elapsed time is therefore
// expected to come from the stored sum and not from adding up the list.
WorkTimerSnapshot makeWorkTimerSnapshot(Date startedAt, double pausedSeconds = 0, std::optional<Date> pauseStartedAt = std::nullopt)
{
    return WorkTimerSnapshot{.id = QUuid::createUuid(),
                             .taskName = QStringLiteral("Write report"),
                             .projectName = QStringLiteral("Client work"),
                             .categoryName = QStringLiteral("Writing"),
                             .startedAt = startedAt,
                             .accumulatedPausedSeconds = pausedSeconds,
                             .pauses = {},
                             .pauseStartedAt = pauseStartedAt};
}

}  // namespace

TEST(WorkTimerEngine, StatesHaveTheirRawValues)
{
    for (WorkTimerState state : {WorkTimerState::idle, WorkTimerState::running, WorkTimerState::paused})
        EXPECT_EQ(workTimerStateFromString(toString(state)), state);
    EXPECT_EQ(toString(WorkTimerState::running), QStringLiteral("running"));
    // Matching is exact: another case, an unknown word and an empty string all give no state
    // instead of falling back to idle.
    for (const char* other : {"Running", "stopped", ""})
        EXPECT_EQ(workTimerStateFromString(QString::fromLatin1(other)), std::nullopt) << other;
}

TEST(WorkTimerEngine, StartingCleansTheNamesStoresTheTimerAndPlaysTheStartSoundOnce)
{
    struct Case {
        QString task;
        std::optional<QString> project, category;
        QString expectedTask, expectedProject, expectedCategory;
    };
    // Missing names and names made only of whitespace lead to the same defaults, while real names
    // lose only their outer whitespace.
    const Case cases[] = {
        {"   ", std::nullopt, std::nullopt, "Untitled Task", "Uncategorized", "General"},
        {" \n", "  ", "\t", "Untitled Task", "Uncategorized", "General"},
        {"  Write report\n", " Client work ", "\tDeep work ", "Write report", "Client work", "Deep work"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(qPrintable(k.expectedTask + " / " + k.expectedProject));
        WorkTimer w;
        auto& engine = w.make();
        EXPECT_EQ(engine.state(), WorkTimerState::idle);
        EXPECT_FALSE(engine.isTicking());

        // Taken once and passed in, so that startedAt can be compared exactly further down.
        const Date now = w.now();
        const WorkTimerActionOutcome result = engine.start(k.task, k.project, k.category, now);
        EXPECT_TRUE(result.didChange);
        EXPECT_EQ(result.message, "Timer started: " + k.expectedTask);
        EXPECT_EQ(result.session, std::nullopt);
        EXPECT_EQ(engine.state(), WorkTimerState::running);
        EXPECT_TRUE(engine.isTicking());
        EXPECT_EQ(engine.elapsedSeconds(), 0);
        ASSERT_TRUE(engine.activeSnapshot().has_value());
        const WorkTimerSnapshot started = *engine.activeSnapshot();
        // The id is made inside start() and cannot be predicted, so it is copied from the result.
        // The comparison then checks every other field.
        EXPECT_EQ(started, (WorkTimerSnapshot{.id = started.id,
                                              .taskName = k.expectedTask,
                                              .projectName = k.expectedProject,
                                              .categoryName = k.expectedCategory,
                                              .startedAt = now,
                                              .accumulatedPausedSeconds = 0,
                                              .pauses = {},
                                              .pauseStartedAt = std::nullopt}));
        EXPECT_EQ(w.store.activeWorkTimerSnapshot(), started);
        const QJsonValue stored = w.stored();
        EXPECT_EQ(WorkTimerSnapshot::fromJson(stored), started);
        // A running timer must have no such key at all, as an open pause is what marks a timer as
        // paused.
        EXPECT_FALSE(stored.toObject().contains(QStringLiteral("pauseStartedAt")));
        EXPECT_EQ(w.timerStartedSounds, 1);
    }
}

TEST(WorkTimerEngine, AStartWhileATimerExistsIsRefusedAndOnlyTheSameTaskRefreshesTheFigures)
{
    struct Case {
        const char* name;
        bool paused;
        const char* task;
        double expectedElapsed;  // after a start 30 s later than the last action
    };
    // The 30 s between the two starts show up only for the running timer with the same task, whose
    // name is compared without regard to case. Another task leaves the old figure of 0 alone, and
    // the paused timer stays at 0 because it was paused at the moment it started.
    const Case cases[] = {
        {"running, other task", false, "Email", 0},
        {"running, same task in other case", false, "write REPORT", 30},
        {"paused, same task", true, "write report", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WorkTimer w;
        auto& engine = w.make();
        const Date start = w.now();
        engine.start(QStringLiteral("Write report"), std::nullopt, std::nullopt, start);
        if (k.paused)
            engine.pause(start);
        const auto before = engine.activeSnapshot();
        const WorkTimerState state = engine.state();
        // Empties the queue of the writes made by the first start and the pause, so the count
        // below concerns only the refused start.
        w.t.h.saveQueue.runUntilIdle();

        const WorkTimerActionOutcome result =
            engine.start(QString::fromLatin1(k.task), QStringLiteral("Other"), std::nullopt, start.addingSeconds(30));
        EXPECT_FALSE(result.didChange);
        EXPECT_EQ(result.message, QStringLiteral("Timer already running: Write report"));
        EXPECT_EQ(result.session, std::nullopt);
        EXPECT_EQ(engine.activeSnapshot(), before);
        EXPECT_EQ(engine.state(), state);
        EXPECT_DOUBLE_EQ(engine.elapsedSeconds(), k.expectedElapsed);
        EXPECT_EQ(w.t.h.saveQueue.pendingCount(), 0);
        // The one sound is from the first start; the refused one plays nothing.
        EXPECT_EQ(w.timerStartedSounds, 1);
    }
}

TEST(WorkTimerEngine, ActionsThatDoNotApplyAreRefusedWithTheirSentence)
{
    enum class Setup { idle, running, paused };
    struct Case {
        Setup setup;
        WorkTimerActionOutcome (*action)(WorkTimerEngine&, Date);
        const char* message;
    };
    // These lambdas capture nothing, which is what lets them convert to the plain function
    // pointers in the table.
    const auto pause = [](WorkTimerEngine& e, Date now) { return e.pause(now); };
    const auto resume = [](WorkTimerEngine& e, Date now) { return e.resume(now); };
    const auto stop = [](WorkTimerEngine& e, Date now) { return e.stop(now); };
    const Case cases[] = {
        {Setup::idle, pause, "No active timer to pause"},   {Setup::idle, resume, "No active timer to resume"},
        {Setup::idle, stop, "No active timer to stop"},     {Setup::running, resume, "Timer is not paused"},
        {Setup::paused, pause, "Timer already paused"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        WorkTimer w;
        auto& engine = w.make();
        if (k.setup != Setup::idle)
            engine.start(QStringLiteral("Review"), std::nullopt, std::nullopt, w.now());
        if (k.setup == Setup::paused)
            engine.pause(w.now());
        const auto snapshot = engine.activeSnapshot();
        const WorkTimerState state = engine.state();
        // The setup has queued writes of its own, and they have to be gone before the count can
        // show that the refused action added none.
        w.t.h.saveQueue.runUntilIdle();

        // Five seconds later than the setup, so a pause or resume that wrongly went through would
        // leave a different time in the snapshot.
        const WorkTimerActionOutcome result = k.action(engine, w.now().addingSeconds(5));
        EXPECT_FALSE(result.didChange);
        EXPECT_EQ(result.message, QString::fromLatin1(k.message));
        EXPECT_EQ(result.session, std::nullopt);
        EXPECT_EQ(engine.activeSnapshot(), snapshot);
        EXPECT_EQ(engine.state(), state);
        EXPECT_EQ(w.t.h.saveQueue.pendingCount(), 0);
        EXPECT_TRUE(w.store.workTimerSessions().isEmpty());
    }
}

TEST(WorkTimerEngine, PausesAreClosedOnResumeAndStopAndLeftOutOfTheWorkingTime)
{
    WorkTimer w;
    auto& engine = w.make();
    engine.start(QStringLiteral("Write report"), QStringLiteral("Client work"), std::nullopt, at(10, 0));
    // Kept now because the snapshot is gone after the stop, and the finished session must carry
    // the same id as the timer it came from.
    const QUuid id = engine.activeSnapshot()->id;

    EXPECT_EQ(engine.pause(at(10, 20)).message, QStringLiteral("Timer paused"));
    EXPECT_EQ(engine.state(), WorkTimerState::paused);
    EXPECT_FALSE(engine.isTicking());
    // From 10:00 to 10:20 is 1200 s. The figure is brought up to date by the pause itself, as no
    // tick has run in this test.
    EXPECT_EQ(engine.elapsedSeconds(), 1200);
    // An open pause lives only in pauseStartedAt. It moves into the list of pauses when a resume
    // or a stop closes it.
    EXPECT_EQ(engine.activeSnapshot()->pauseStartedAt, at(10, 20));
    EXPECT_EQ(WorkTimerSnapshot::fromJson(w.stored()), engine.activeSnapshot());

    const WorkTimerActionOutcome resumed = engine.resume(at(10, 25));
    EXPECT_TRUE(resumed.didChange);
    EXPECT_EQ(resumed.message, QStringLiteral("Timer resumed"));
    EXPECT_EQ(engine.state(), WorkTimerState::running);
    EXPECT_TRUE(engine.isTicking());
    // The pause from 10:20 to 10:25 adds 300 s to the sum and one interval to the list; the two
    // have to be updated together.
    EXPECT_EQ(engine.activeSnapshot()->accumulatedPausedSeconds, 300);
    EXPECT_EQ(engine.activeSnapshot()->pauses, (QList<WorkTimerPauseInterval>{{at(10, 20), at(10, 25)}}));
    EXPECT_EQ(engine.activeSnapshot()->pauseStartedAt, std::nullopt);
    const QJsonObject storedRunning = w.stored().toObject();
    EXPECT_FALSE(storedRunning.contains(QStringLiteral("pauseStartedAt")));
    // QJsonObject returns its keys sorted, so resumedAt comes before startedAt whatever order they
    // were written in.
    EXPECT_EQ(storedRunning.value(QStringLiteral("pauses")).toArray().first().toObject().keys(),
              (QStringList{"resumedAt", "startedAt"}));
    EXPECT_EQ(WorkTimerSnapshot::fromJson(storedRunning), engine.activeSnapshot());

    const WorkTimerActionOutcome stopped = engine.stop(at(10, 40));
    EXPECT_TRUE(stopped.didChange);
    EXPECT_EQ(stopped.message, QStringLiteral("Timer stopped: Write report"));
    // The session spans 10:00 to 10:40, or 2400 s. Taking off the 300 s of pause leaves 2100 s of
    // working time.
    const WorkTimerSession expected{.id = id,
                                    .taskName = QStringLiteral("Write report"),
                                    .projectName = QStringLiteral("Client work"),
                                    .categoryName = QStringLiteral("General"),
                                    .startedAt = at(10, 0),
                                    .endedAt = at(10, 40),
                                    .elapsedSeconds = 2100,
                                    .pauses = {{at(10, 20), at(10, 25)}}};
    EXPECT_EQ(stopped.session, expected);
    EXPECT_EQ(engine.state(), WorkTimerState::idle);
    EXPECT_EQ(engine.activeSnapshot(), std::nullopt);
    EXPECT_EQ(engine.elapsedSeconds(), 0);
    EXPECT_FALSE(engine.isTicking());
    // Undefined means the key was removed from the suite, so a restart after the stop would find
    // no timer to restore.
    EXPECT_TRUE(w.stored().isUndefined());
    EXPECT_EQ(WorkTimerSession::fromJson(w.stored(kWorkTimerEngineSessionsKey).toArray().first()), expected);
    EXPECT_EQ(w.timerStartedSounds, 1);  // stopping plays nothing

    // The next session goes first in the list.
    engine.start(QStringLiteral("Email"), std::nullopt, std::nullopt, at(11, 0));
    const auto second = engine.stop(at(11, 10)).session;
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(w.store.workTimerSessions(), (QList<WorkTimerSession>{*second, expected}));
}

TEST(WorkTimerEngine, StoppingWhilePausedClosesTheOpenPauseAtTheStop)
{
    WorkTimer w;
    auto& engine = w.make();
    engine.start(QStringLiteral("Review"), std::nullopt, std::nullopt, at(10, 0));
    engine.pause(at(10, 30));
    const auto session = engine.stop(at(11, 0)).session;
    ASSERT_TRUE(session.has_value());
    // The hour from 10:00 to 11:00 minus the pause from 10:30 leaves 1800 s. Without closing the
    // open pause at the stop, the session would count the full 3600 s.
    EXPECT_EQ(session->elapsedSeconds, 1800);
    EXPECT_EQ(session->pauses, (QList<WorkTimerPauseInterval>{{at(10, 30), at(11, 0)}}));
    EXPECT_EQ(w.store.workTimerSessions().first(), *session);
}

TEST(WorkTimerEngine, ABackwardClockAddsNoPauseAndNoNegativeTime)
{
    WorkTimer w;
    auto& engine = w.make();
    engine.start(QStringLiteral("Review"), std::nullopt, std::nullopt, at(10, 0));
    engine.pause(at(10, 30));
    EXPECT_TRUE(engine.resume(at(10, 20)).didChange);
    // The resume lies ten minutes before the pause. The sum takes 0 and not -600, which would
    // otherwise lengthen the working time, while the interval keeps both instants as they were
    // given.
    EXPECT_EQ(engine.activeSnapshot()->accumulatedPausedSeconds, 0);
    EXPECT_EQ(engine.activeSnapshot()->pauses, (QList<WorkTimerPauseInterval>{{at(10, 30), at(10, 20)}}));

    // 9:00 is an hour before the start, so the raw difference is -3600 s. Both the status text and
    // the finished session hold it at zero.
    EXPECT_EQ(engine.statusMessage(at(9, 0)), QStringLiteral("Review • 00:00"));
    EXPECT_EQ(engine.stop(at(9, 0)).session->elapsedSeconds, 0);
}

TEST(WorkTimerEngine, TheTickCountsRunningTimeAndAPausedTimerStandsStill)
{
    WorkTimer w;
    auto& engine = w.make();
    EXPECT_EQ(engine.statusMessage(w.now()), QStringLiteral("No active timer"));
    engine.start(QStringLiteral("Review"), std::nullopt, std::nullopt, w.now());

    w.advance(0.6);
    EXPECT_EQ(engine.elapsedSeconds(), 0);  // the first tick comes a second after the start
    // 0.6 s and 89.4 s together make 90 s, so the last tick falls exactly at the end of this step.
    // The comparison allows for rounding because the two steps are fractions.
    w.advance(89.4);
    EXPECT_DOUBLE_EQ(engine.elapsedSeconds(), 90);
    EXPECT_EQ(engine.statusMessage(w.now()), QStringLiteral("Review • 01:30"));

    engine.pause(w.now());
    // An hour passes on the clock while paused. Neither the stored figure nor the status text,
    // which is given the current time, may move.
    w.advance(3600);
    EXPECT_DOUBLE_EQ(engine.elapsedSeconds(), 90);
    EXPECT_EQ(engine.statusMessage(w.now()), QStringLiteral("Review • 01:30"));
    EXPECT_FALSE(engine.isTicking());

    engine.resume(w.now());
    w.advance(3600);
    // 90 s before the pause plus 3600 s after it make 3690 s; the hour spent paused is left out.
    // That is 1 h 1 min 30 s, and the text now has an hour field that the shorter time above did
    // not show.
    EXPECT_DOUBLE_EQ(engine.elapsedSeconds(), 3690);
    EXPECT_EQ(engine.statusMessage(w.now()), QStringLiteral("Review • 01:01:30"));
}

TEST(WorkTimerEngine, ARestartRestoresTheStoredTimerCountingTheTimeTheApplicationWasClosed)
{
    struct Case {
        const char* name;
        // A function and not a ready snapshot, because the times are relative to the clock of the
        // WorkTimer that each case builds for itself.
        WorkTimerSnapshot (*stored)(Date now);
        WorkTimerState state;
        double elapsed;
    };
    // The running timer began 7200 s ago with 600 s paused, which leaves 6600 s. The paused one
    // stopped counting 3600 s ago, so it has 7200 - 3600 - 600 = 3000 s, and the time since the
    // pause began adds nothing.
    const Case cases[] = {
        {"running", [](Date now) { return makeWorkTimerSnapshot(now.addingSeconds(-7200), 600); }, WorkTimerState::running, 6600},
        {"paused", [](Date now) { return makeWorkTimerSnapshot(now.addingSeconds(-7200), 600, now.addingSeconds(-3600)); },
         WorkTimerState::paused, 3000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WorkTimer w;
        const WorkTimerSnapshot saved = k.stored(w.now());
        // Must come before make(), since the engine picks up the store's timer when it is built.
        w.store.setActiveWorkTimerSnapshot(saved);  // as the store loaded it at start-up

        auto& engine = w.make();
        EXPECT_EQ(engine.activeSnapshot(), saved);
        EXPECT_EQ(engine.state(), k.state);
        EXPECT_DOUBLE_EQ(engine.elapsedSeconds(), k.elapsed);
        // Only a restored running timer starts ticking again; a paused one waits for a resume.
        EXPECT_EQ(engine.isTicking(), k.state == WorkTimerState::running);
    }
}

TEST(WorkTimerEngine, AnAccountSwitchLoadsThatAccountsTimer)
{
    WorkTimer w;
    auto& engine = w.make();
    engine.start(QStringLiteral("Mine"), std::nullopt, std::nullopt, w.now());
    const QUuid first = w.t.account;

    const Date now = w.now();
    struct Case {
        const char* name;
        // No value means the key is not planted at all, unlike the unreadable case, where bytes
        // are present but do not decode.
        std::optional<QByteArray> stored;
        std::optional<WorkTimerSnapshot> expected;
        WorkTimerState state;
        double elapsed;
    };
    const WorkTimerSnapshot running = makeWorkTimerSnapshot(now.addingSeconds(-125));
    // Started 500 s ago and paused 300 s ago gives 200 s up to the pause, and the 100 s paused
    // earlier leave 100 s.
    const WorkTimerSnapshot paused = makeWorkTimerSnapshot(now.addingSeconds(-500), 100, now.addingSeconds(-300));
    const Case cases[] = {
        {"running", test::json(running.toJson()), running, WorkTimerState::running, 125},
        {"paused", test::json(paused.toJson()), paused, WorkTimerState::paused, 100},
        {"none", std::nullopt, std::nullopt, WorkTimerState::idle, 0},
        {"unreadable", QByteArray("{\"id\":\"x\"}"), std::nullopt, WorkTimerState::idle, 0},
    };
    // One engine goes through all the cases, so each switch must also clear what the previous
    // account left behind. The case without a timer follows the paused one and would show a
    // leftover.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QUuid account = QUuid::createUuid();
        if (k.stored)
            w.t.suite(account)->setData(kWorkTimerEngineSnapshotKey, *k.stored);
        // The account's record is already in its suite at this point, because the switch is what
        // makes the engine load it. The checks follow directly, so the change must be complete
        // when transition() returns.
        w.t.h.scope.transition(account);
        EXPECT_EQ(engine.activeSnapshot(), k.expected);
        EXPECT_EQ(engine.state(), k.state);
        EXPECT_DOUBLE_EQ(engine.elapsedSeconds(), k.elapsed);
        EXPECT_EQ(engine.isTicking(), k.state == WorkTimerState::running);
        w.t.h.saveQueue.runUntilIdle();
        // The queue is run first, so a write caused by the loading would show up. Even the
        // unreadable bytes have to be left in place under their key.
        EXPECT_EQ(w.t.suite(account)->dataValue(kWorkTimerEngineSnapshotKey), k.stored);  // read, never rewritten
    }

    // The first account's timer is still there when it comes back.
    w.t.h.scope.transition(first);
    ASSERT_TRUE(engine.activeSnapshot().has_value());
    EXPECT_EQ(engine.activeSnapshot()->taskName, QStringLiteral("Mine"));
    EXPECT_EQ(engine.state(), WorkTimerState::running);
}

TEST(WorkTimerEngine, AStopWithNobodySignedInSaysTheSessionIsNotKept)
{
    WorkTimer w;
    auto& engine = w.make();
    // The engine exists before the sign-out, so it has to follow the scope to having no account
    // and not just begin that way.
    w.t.h.scope.transition(std::nullopt);
    EXPECT_EQ(engine.state(), WorkTimerState::idle);

    EXPECT_EQ(engine.start(QStringLiteral("Offline"), std::nullopt, std::nullopt, at(10, 0)).message,
              QStringLiteral("Timer started: Offline"));
    EXPECT_EQ(engine.state(), WorkTimerState::running);  // in memory only
    const WorkTimerActionOutcome stopped = engine.stop(at(10, 30));
    EXPECT_TRUE(stopped.didChange);
    // The stop counts as a change and returns the session, although it was not saved. The addition
    // to the message is how the user learns of it.
    EXPECT_EQ(stopped.message, QStringLiteral("Timer stopped: Offline (not saved: nobody is signed in)"));
    ASSERT_TRUE(stopped.session.has_value());
    EXPECT_EQ(stopped.session->elapsedSeconds, 1800);
    EXPECT_EQ(engine.state(), WorkTimerState::idle);
}

TEST(WorkTimerEngine, ADestroyedEngineLeavesNoTickAndNoObserver)
{
    WorkTimer w;
    // The store and the harness may have observers and scheduled work of their own, so the test
    // compares against the counts from before the engine existed and not against zero.
    const int observersBefore = w.t.h.notifications.observerCount(AccountDataScope::tuskelAccountDataDidChange);
    const int pendingBefore = w.t.h.time.scheduler().pendingCount();
    auto& engine = w.make();
    engine.start(QStringLiteral("Review"), std::nullopt, std::nullopt, w.now());
    w.t.h.saveQueue.runUntilIdle();
    EXPECT_EQ(w.t.h.notifications.observerCount(AccountDataScope::tuskelAccountDataDidChange), observersBefore + 1);
    // The one extra entry is the tick. The timer is left running on purpose, as an idle or paused
    // engine would have no tick to cancel.
    EXPECT_EQ(w.t.h.time.scheduler().pendingCount(), pendingBefore + 1);
    // From here on the local reference engine refers to a destroyed object, so the remaining
    // checks go through w only.
    w.engine.reset();
    EXPECT_EQ(w.t.h.time.scheduler().pendingCount(), pendingBefore);
    EXPECT_EQ(w.t.h.notifications.observerCount(AccountDataScope::tuskelAccountDataDidChange), observersBefore);
    // A tick that was left behind would run during these ten seconds and touch freed memory.
    w.advance(10);  // nothing fires into the destroyed engine
}
