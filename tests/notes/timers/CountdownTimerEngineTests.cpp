/*
 * Drives the countdown engine through starts, pauses, resumes, stops, restarts and account
 * switches on virtual time, and checks its state, its sentences, its stored snapshot and its
 * announcements. `Countdown` holds a signed-in settings store and builds the engine over that
 * store's services. Time moves through `advance`, which lets due ticks fire, and the engine's
 * writes wait in the save queue until a test drains it. A countdown meant to exist at start-up
 * must be in the store before `make`; one meant for an account switch must be in that account's
 * suite before the transition.
 */
#include "notes/timers/CountdownTimerEngine.h"

#include "records/AppNotifications.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"
#include "notes/timers/TimerDuration.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace ploxen;
using namespace std::chrono_literals;
using test::storedJson;

namespace {

// The key of the countdown in an account's suite, used both to plant a snapshot and to read back
// what the engine stored.
const QString kCountdownTimerEngineSnapshotKey = QStringLiteral("activeCountdownSnapshot");

// A signed-in settings store on virtual time, and the engine over it, with the sounds it asks for
// and what observers saw when each completion was announced.
struct Countdown {
    // Copied while the completion is being announced, so a test can check what an observer would
    // find in the engine at that moment and not just the state left afterwards.
    struct Completion {
        CountdownTimerState state;
        std::optional<CountdownTimerSnapshot> snapshot;
        double remaining;
        std::optional<QUuid> token;
        std::optional<QString> label;
    };

    test::SignedIn t;
    SettingsStore& store = t.make();
    int timerStartedSounds = 0;
    std::vector<Completion> completions;
    NotificationCenter::Token completionObserver;
    // Declared last and so destroyed first, while the store, scope, notifications and scheduler it
    // points to still exist.
    std::unique_ptr<CountdownTimerEngine> engine;

    // Builds the engine, which restores the store's countdown at once. The observer is added after
    // that, so a completion during construction does not reach `completions`; tests of a restart
    // look at `lastCompletionToken` instead.
    CountdownTimerEngine& make()
    {
        engine = std::make_unique<CountdownTimerEngine>(CountdownTimerEngine::Services{
            .settings = &store,
            .accountScope = &t.h.scope,
            .notifications = &t.h.notifications,
            .scheduler = &t.h.time.scheduler(),
            .playTimerStarted = [this] { ++timerStartedSounds; },
        });
        completionObserver = t.h.notifications.addObserver(QString(AppNotifications::countdownTimerCompleted), nullptr,
                                                           [this](const Notification&) {
                                                               completions.push_back({engine->state(), engine->activeSnapshot(),
                                                                                      engine->remainingSeconds(),
                                                                                      engine->lastCompletionToken(),
                                                                                      engine->lastCompletionLabel()});
                                                           });
        return *engine;
    }

    Date now() { return Date::fromDateTime(t.h.time.clock().wallNow()); }
    // Keeps fractions of a second, which the tests of tick timing depend on.
    void advance(double seconds) { t.h.time.advance(secondsToDuration(seconds)); }
    // The countdown stored in the account's suite once every queued write has run.
    QJsonValue stored()
    {
        // Without draining the queue the suite could still hold the previous snapshot.
        t.h.saveQueue.runUntilIdle();
        return storedJson(*t.suite(), kCountdownTimerEngineSnapshotKey);
    }
    // Writes straight to the suite and past the save queue, so the countdown is there when a
    // transition loads the account.
    void storeSnapshot(UserDefaults& suite, const CountdownTimerSnapshot& snapshot)
    {
        suite.setData(kCountdownTimerEngineSnapshotKey, test::json(snapshot.toJson()));
    }
};

// With `endAt` the snapshot is of a running countdown, without it of a paused one. The total is
// 600 whatever the remainder, so a test can tell which of the two the engine used.
CountdownTimerSnapshot makeCountdownSnapshot(double remaining, std::optional<Date> endAt, std::optional<QString> label = QStringLiteral("Tea"))
{
    return CountdownTimerSnapshot{.id = QUuid::createUuid(),
                                  .label = std::move(label),
                                  .totalSeconds = 600,
                                  .remainingSeconds = remaining,
                                  .endAt = endAt,
                                  .startedAt = Date(788000000)};
}

}  // namespace

// Rounding comes before the split into fields: 59.5 becomes 60 and shows 01:00, and 3599.5 becomes
// 3600 and gains an hour field. Negative values and NaN show zero. Infinity is held at the largest
// signed 64-bit count, 9223372036854775807 seconds, which is 2562047788015215 hours, 30 minutes
// and 7 seconds.
TEST(CountdownTimerEngine, DurationTextRoundsHalvesUpAndShowsHoursFromOneHour)
{
    const std::pair<double, const char*> cases[] = {
        {0, "00:00"},          {0.4, "00:00"},        {59.5, "01:00"},     {299.4, "04:59"},
        {300, "05:00"},        {3599.4, "59:59"},     {3599.5, "01:00:00"}, {3661, "01:01:01"},
        {360000, "100:00:00"}, {-5, "00:00"},         {-0.4, "00:00"},     {std::nan(""), "00:00"},
        {std::numeric_limits<double>::infinity(), "2562047788015215:30:07"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(TimerDuration::formatDuration(seconds), QString::fromLatin1(text)) << seconds;
}

// Each state must survive the trip to text and back. Parsing is case-sensitive and gives no state
// for unknown or null text.
TEST(CountdownTimerEngine, StatesHaveTheirRawValues)
{
    for (CountdownTimerState state : {CountdownTimerState::idle, CountdownTimerState::running, CountdownTimerState::paused})
        EXPECT_EQ(countdownTimerStateFromString(toString(state)), state);
    EXPECT_EQ(toString(CountdownTimerState::paused), QStringLiteral("paused"));
    EXPECT_EQ(countdownTimerStateFromString(QStringLiteral("Running")), std::nullopt);
    EXPECT_EQ(countdownTimerStateFromString(QString()), std::nullopt);
}

TEST(CountdownTimerEngine, StartingRunsANewCountdownStoresItAndPlaysTheStartSoundOnce)
{
    Countdown c;
    auto& engine = c.make();
    EXPECT_EQ(engine.state(), CountdownTimerState::idle);
    EXPECT_FALSE(engine.isTicking());

    // Taken once, so the start and end instants in the snapshot can be compared exactly.
    const Date now = c.now();
    EXPECT_EQ(engine.start(300, QStringLiteral("Tea"), now), (CountdownTimerActionOutcome{true, QStringLiteral("Countdown started: 05:00")}));
    EXPECT_EQ(engine.state(), CountdownTimerState::running);
    EXPECT_TRUE(engine.isTicking());
    EXPECT_EQ(engine.remainingSeconds(), 300);
    ASSERT_TRUE(engine.activeSnapshot().has_value());
    const CountdownTimerSnapshot started = *engine.activeSnapshot();
    EXPECT_EQ(started.label, QStringLiteral("Tea"));
    EXPECT_EQ(started.totalSeconds, 300);
    EXPECT_EQ(started.remainingSeconds, 300);
    EXPECT_EQ(started.endAt, now.addingSeconds(300));
    EXPECT_EQ(started.startedAt, now);
    // The store has the snapshot at once, while the suite checked next gets it through the save
    // queue.
    EXPECT_EQ(c.store.activeCountdownSnapshot(), started);
    EXPECT_EQ(CountdownTimerSnapshot::fromJson(c.stored()), started);
    EXPECT_EQ(c.timerStartedSounds, 1);

    // Stopping first keeps the next message free of the part about a replaced countdown.
    engine.stop();
    EXPECT_EQ(engine.start(3600, std::nullopt, now).message, QStringLiteral("Countdown started: 01:00:00"));
    engine.stop();
    EXPECT_EQ(engine.start(59.5, std::nullopt, now).message, QStringLiteral("Countdown started: 01:00"));
}

TEST(CountdownTimerEngine, AStartReplacesTheRunningCountdownWithoutCompletingIt)
{
    Countdown c;
    auto& engine = c.make();
    engine.start(300, QStringLiteral("Tea"), c.now());
    // Kept to show that a replacement is a new countdown with its own id and not the old one with
    // new times.
    const QUuid first = engine.activeSnapshot()->id;
    c.advance(10);
    const Date now = c.now();
    engine.start(60, QStringLiteral("Eggs"), now);
    EXPECT_NE(engine.activeSnapshot()->id, first);
    EXPECT_EQ(engine.activeSnapshot()->totalSeconds, 60);
    EXPECT_EQ(engine.activeSnapshot()->endAt, now.addingSeconds(60));
    // The first countdown was cut off with 290 seconds left, which must not be announced as an
    // ending.
    EXPECT_TRUE(c.completions.empty());
    EXPECT_EQ(engine.lastCompletionToken(), std::nullopt);
}

// The countdown a new one replaces is never dropped without a word: the start says which one it
// took the place of and what it had left.
TEST(CountdownTimerEngine, AStartThatReplacesACountdownSaysSoWithTheTimeItHadLeft)
{
    struct Case {
        const char* name;
        bool pauseFirst;
        QString expected;
    };
    const Case cases[] = {
        {"running", false, QStringLiteral("Countdown started: 04:00, replacing the running countdown (01:50 left)")},
        {"paused", true, QStringLiteral("Countdown started: 04:00, replacing the paused countdown (01:50 left)")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Countdown c;
        auto& engine = c.make();
        engine.start(120, std::nullopt, c.now());
        // 120 seconds less 10 leaves 110, shown as 01:50.
        c.advance(10);
        if (k.pauseFirst) {
            engine.pause(c.now());
            // These 30 seconds pass while paused and must not count, so the paused case reports
            // the same 01:50 as the running one.
            c.advance(30);
        }
        EXPECT_EQ(engine.start(240, std::nullopt, c.now()), (CountdownTimerActionOutcome{true, k.expected}));
        EXPECT_EQ(engine.activeSnapshot()->totalSeconds, 240);
        // Once stopped, a start replaces nothing and says nothing of it.
        engine.stop();
        EXPECT_EQ(engine.start(240, std::nullopt, c.now()).message, QStringLiteral("Countdown started: 04:00"));
    }
}

TEST(CountdownTimerEngine, InvalidDurationsAreRefusedAndChangeNothing)
{
    Countdown c;
    auto& engine = c.make();
    engine.start(300, QStringLiteral("Tea"), c.now());
    const auto before = engine.activeSnapshot();
    // Empties the queue of the first start's write, so the zero count below proves that the
    // refused starts queued nothing.
    c.t.h.saveQueue.runUntilIdle();
    // Zero, negative, NaN and infinite durations are refused even while a countdown runs, and that
    // countdown must go on untouched.
    for (double seconds : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(engine.start(seconds, QStringLiteral("Bad"), c.now()),
                  (CountdownTimerActionOutcome{false, QStringLiteral("Invalid timer duration")}))
            << seconds;
    }
    EXPECT_EQ(engine.activeSnapshot(), before);
    EXPECT_EQ(c.t.h.saveQueue.pendingCount(), 0);
    // The one sound belongs to the valid start.
    EXPECT_EQ(c.timerStartedSounds, 1);
}

TEST(CountdownTimerEngine, ActionsThatDoNotApplyAreRefusedWithTheirSentence)
{
    enum class Setup { idle, running, paused };
    struct Case {
        Setup setup;
        // A plain function pointer is enough because the lambdas below capture nothing and convert
        // to it.
        CountdownTimerActionOutcome (*action)(CountdownTimerEngine&, Date);
        const char* message;
    };
    const auto pause = [](CountdownTimerEngine& e, Date now) { return e.pause(now); };
    const auto resume = [](CountdownTimerEngine& e, Date now) { return e.resume(now); };
    const auto stop = [](CountdownTimerEngine& e, Date) { return e.stop(); };
    const Case cases[] = {
        {Setup::idle, pause, "No active countdown"},        {Setup::idle, resume, "No active countdown"},
        {Setup::idle, stop, "No active countdown"},         {Setup::running, resume, "Countdown already running"},
        {Setup::paused, pause, "Countdown already paused"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        Countdown c;
        auto& engine = c.make();
        if (k.setup != Setup::idle)
            engine.start(300, std::nullopt, c.now());
        if (k.setup == Setup::paused)
            engine.pause(c.now());
        // Snapshot and state are taken before the action and the queue is drained, so a refusal
        // that changed or stored anything would show up below.
        const auto snapshot = engine.activeSnapshot();
        const auto state = engine.state();
        c.t.h.saveQueue.runUntilIdle();
        EXPECT_EQ(k.action(engine, c.now()), (CountdownTimerActionOutcome{false, QString::fromLatin1(k.message)}));
        EXPECT_EQ(engine.activeSnapshot(), snapshot);
        EXPECT_EQ(engine.state(), state);
        EXPECT_EQ(c.t.h.saveQueue.pendingCount(), 0);
    }
}

TEST(CountdownTimerEngine, PauseFreezesTheRemainderAndResumeRunsItFromTheResumeInstant)
{
    Countdown c;
    auto& engine = c.make();
    const Date start = c.now();
    engine.start(300, QStringLiteral("Tea"), start);
    const CountdownTimerSnapshot started = *engine.activeSnapshot();

    c.advance(100);
    EXPECT_EQ(engine.pause(c.now()), (CountdownTimerActionOutcome{true, QStringLiteral("Countdown paused")}));
    EXPECT_EQ(engine.state(), CountdownTimerState::paused);
    EXPECT_FALSE(engine.isTicking());
    // 300 seconds less the 100 that passed; the remainder is fixed in the snapshot because a
    // paused countdown has no end to work it out from.
    EXPECT_EQ(engine.activeSnapshot()->remainingSeconds, 200);
    EXPECT_EQ(engine.activeSnapshot()->endAt, std::nullopt);
    // The key is left out of the stored JSON altogether, and its absence is what marks the
    // countdown as paused after a restart.
    EXPECT_FALSE(c.stored().toObject().contains(QStringLiteral("endAt")));

    c.advance(50);
    EXPECT_EQ(engine.remainingSeconds(), 200);  // nothing ticks while paused
    // 200 seconds is 3 minutes 20, unchanged by the 50 seconds just passed.
    EXPECT_EQ(engine.statusMessage(), QStringLiteral("Countdown paused at 03:20"));
    const Date resumedAt = c.now();
    EXPECT_EQ(engine.resume(resumedAt), (CountdownTimerActionOutcome{true, QStringLiteral("Countdown resumed")}));
    EXPECT_TRUE(engine.isTicking());
    // Id, label, total and start time carry over from the first start; a resume changes just the
    // remainder and the end, which is now 200 seconds from the resume and not from the original
    // start.
    CountdownTimerSnapshot expected = started;
    expected.remainingSeconds = 200;
    expected.endAt = resumedAt.addingSeconds(200);
    EXPECT_EQ(engine.activeSnapshot(), expected);
    EXPECT_EQ(CountdownTimerSnapshot::fromJson(c.stored()), expected);

    // Ticks are counted from the resume. At 0.6 seconds none has come and the remainder still
    // reads 200; at 1.0 the first one recomputes it to 199, or 03:19.
    c.advance(0.6);
    EXPECT_DOUBLE_EQ(engine.remainingSeconds(), 200);  // the tick comes a second after the resume
    c.advance(0.4);
    EXPECT_DOUBLE_EQ(engine.remainingSeconds(), 199);
    EXPECT_EQ(engine.statusMessage(), QStringLiteral("Countdown 03:19"));
}

// The sentence follows the state: none, running, or paused. The remainder is rounded as in a
// duration text, so 299.4 seconds reads 04:59.
TEST(CountdownTimerEngine, StatusUsesTheRemainderAsLastRecomputed)
{
    Countdown c;
    auto& engine = c.make();
    EXPECT_EQ(engine.statusMessage(), QStringLiteral("No active countdown"));
    engine.start(299.4, std::nullopt, c.now());
    EXPECT_EQ(engine.statusMessage(), QStringLiteral("Countdown 04:59"));
    engine.start(61, std::nullopt, c.now());
    engine.pause(c.now());
    EXPECT_EQ(engine.statusMessage(), QStringLiteral("Countdown paused at 01:01"));
}

TEST(CountdownTimerEngine, ACountdownEndsAtTheFirstTickAtItsEndAndIsAnnouncedOnce)
{
    // Run with and without a label, since an unnamed countdown must be announced with no label and
    // not with an empty one.
    for (const std::optional<QString>& label : {std::optional<QString>(QStringLiteral("Tea")), std::optional<QString>()}) {
        SCOPED_TRACE(label.value_or(QStringLiteral("no label")).toStdString());
        Countdown c;
        auto& engine = c.make();
        engine.start(3, label, c.now());
        // Two ticks have come and one second is left; the third tick falls exactly on the end.
        c.advance(2);
        EXPECT_EQ(engine.remainingSeconds(), 1);
        EXPECT_TRUE(c.completions.empty());

        c.advance(1);
        // An assertion that ends the test here, because `front` on an empty vector is undefined
        // behaviour.
        ASSERT_EQ(c.completions.size(), 1u);
        const auto& seen = c.completions.front();
        // The engine is already idle and cleared when observers hear of the completion, while the
        // token and label are already set for them to read.
        EXPECT_EQ(seen.state, CountdownTimerState::idle);
        EXPECT_EQ(seen.snapshot, std::nullopt);
        EXPECT_EQ(seen.remaining, 0);
        EXPECT_TRUE(seen.token.has_value());
        EXPECT_EQ(seen.label, label);
        EXPECT_FALSE(engine.isTicking());
        EXPECT_EQ(c.store.activeCountdownSnapshot(), std::nullopt);
        EXPECT_TRUE(c.stored().isUndefined());

        // Further time brings no second announcement, and the empty scheduler shows that no tick
        // was left behind.
        c.advance(10);
        EXPECT_EQ(c.completions.size(), 1u);
        EXPECT_EQ(c.t.h.time.scheduler().pendingCount(), 0);
    }
}

// A stop is not a completion: the stored countdown goes away, but nothing is announced and the
// sound count stays at the one from the start.
TEST(CountdownTimerEngine, StoppingClearsEverythingAndPlaysNoSound)
{
    Countdown c;
    auto& engine = c.make();
    engine.start(300, QStringLiteral("Tea"), c.now());
    c.advance(5);
    EXPECT_EQ(engine.stop(), (CountdownTimerActionOutcome{true, QStringLiteral("Countdown stopped")}));
    EXPECT_EQ(engine.state(), CountdownTimerState::idle);
    EXPECT_EQ(engine.remainingSeconds(), 0);
    EXPECT_FALSE(engine.isTicking());
    EXPECT_TRUE(c.stored().isUndefined());
    EXPECT_EQ(c.timerStartedSounds, 1);
    EXPECT_TRUE(c.completions.empty());
}

TEST(CountdownTimerEngine, ACountdownPausedAfterItsEndHoldsZeroAndCompletesOnResume)
{
    Countdown c;
    auto& engine = c.make();
    engine.start(10, QStringLiteral("Tea"), c.now());
    // The caller's clock is past the end before any tick noticed.
    EXPECT_TRUE(engine.pause(c.now().addingSeconds(12)).didChange);
    // The pause came two seconds after the end, so the remainder of -2 is held at 0. Pausing does
    // not complete the countdown, even with nothing left.
    EXPECT_EQ(engine.state(), CountdownTimerState::paused);
    EXPECT_EQ(engine.activeSnapshot()->remainingSeconds, 0);
    EXPECT_TRUE(c.completions.empty());

    // With zero remaining the resume completes the countdown within the call, without waiting for
    // a tick.
    EXPECT_TRUE(engine.resume(c.now()).didChange);
    EXPECT_EQ(c.completions.size(), 1u);
    EXPECT_EQ(engine.state(), CountdownTimerState::idle);
    EXPECT_EQ(engine.lastCompletionLabel(), QStringLiteral("Tea"));
}

// A stored end decides over the stored remainder: with 600 remaining but an end 90 seconds away,
// the engine restores 90.
TEST(CountdownTimerEngine, ARestartRestoresTheStoredCountdownAgainstItsStoredTimes)
{
    struct Case {
        const char* name;
        double remaining;
        std::optional<double> endInSeconds;  // from now; absent = paused
        CountdownTimerState state;
        double expectedRemaining;
        bool completes;
    };
    const Case cases[] = {
        {"paused", 61, std::nullopt, CountdownTimerState::paused, 61, false},
        {"paused with a negative remainder", -3, std::nullopt, CountdownTimerState::paused, 0, false},
        {"running", 600, 90, CountdownTimerState::running, 90, false},
        {"ended while closed", 600, -30, CountdownTimerState::idle, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Countdown c;
        const Date now = c.now();
        const auto endAt = k.endInSeconds ? std::optional<Date>(now.addingSeconds(*k.endInSeconds)) : std::nullopt;
        const CountdownTimerSnapshot saved = makeCountdownSnapshot(k.remaining, endAt);
        // Has to come before `make`, since the engine picks up the store's countdown while it is
        // constructed.
        c.store.setActiveCountdownSnapshot(saved);  // as the store loaded it at start-up

        auto& engine = c.make();
        EXPECT_EQ(engine.state(), k.state);
        EXPECT_DOUBLE_EQ(engine.remainingSeconds(), k.expectedRemaining);
        EXPECT_EQ(engine.isTicking(), k.state == CountdownTimerState::running);
        // A countdown that ended while the engine did not exist completes during construction,
        // before the fixture observes anything, so the token is the evidence.
        EXPECT_EQ(engine.lastCompletionToken().has_value(), k.completes);
        if (k.completes) {
            EXPECT_EQ(engine.lastCompletionLabel(), QStringLiteral("Tea"));
            EXPECT_TRUE(c.stored().isUndefined());
        } else {
            // Restoring leaves the snapshot as it was stored. Even the remainder of -3 stays in
            // it, and only the engine's own remainder is raised to 0.
            EXPECT_EQ(engine.activeSnapshot(), saved);
        }
    }
}

TEST(CountdownTimerEngine, AnAccountSwitchLoadsThatAccountsCountdownAndForgetsTheCompletion)
{
    Countdown c;
    auto& engine = c.make();
    // Completes one countdown first, so there is a token and a label for the switch to forget.
    engine.start(2, QStringLiteral("Tea"), c.now());
    c.advance(2);
    ASSERT_TRUE(engine.lastCompletionToken().has_value());

    struct Case {
        const char* name;
        std::optional<CountdownTimerSnapshot> stored;
        CountdownTimerState state;
        double remaining;
    };
    const Date now = c.now();
    const Case cases[] = {
        {"paused", makeCountdownSnapshot(42, std::nullopt), CountdownTimerState::paused, 42},
        {"running", makeCountdownSnapshot(600, now.addingSeconds(125)), CountdownTimerState::running, 125},
        {"none", std::nullopt, CountdownTimerState::idle, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QUuid account = QUuid::createUuid();
        // In the last case nothing is written, so the new account's suite has no countdown.
        if (k.stored)
            c.storeSnapshot(*c.t.suite(account), *k.stored);
        c.t.h.scope.transition(account);
        // The loaded snapshot keeps its stored 600 in the running case, while the remainder
        // checked below is the 125 seconds up to its end.
        EXPECT_EQ(engine.activeSnapshot(), k.stored);
        EXPECT_EQ(engine.state(), k.state);
        EXPECT_DOUBLE_EQ(engine.remainingSeconds(), k.remaining);
        EXPECT_EQ(engine.isTicking(), k.state == CountdownTimerState::running);
        EXPECT_EQ(engine.lastCompletionToken(), std::nullopt);
        EXPECT_EQ(engine.lastCompletionLabel(), std::nullopt);
    }

    // With nobody signed in the engine goes idle but can still run a countdown.
    c.t.h.scope.transition(std::nullopt);
    EXPECT_EQ(engine.state(), CountdownTimerState::idle);
    EXPECT_EQ(engine.start(30, std::nullopt, c.now()).message, QStringLiteral("Countdown started: 00:30"));  // memory only
    EXPECT_EQ(engine.state(), CountdownTimerState::running);
}

// Unlike a restart, a switch to an account whose countdown has already ended does not complete it
// on the spot. It loads as running with nothing left, and the tick one second later announces it.
TEST(CountdownTimerEngine, AnExpiredCountdownOfTheNewAccountCompletesAtTheFirstTick)
{
    Countdown c;
    auto& engine = c.make();
    const QUuid account = QUuid::createUuid();
    c.storeSnapshot(*c.t.suite(account), makeCountdownSnapshot(600, c.now().addingSeconds(-5)));
    c.t.h.scope.transition(account);
    EXPECT_EQ(engine.state(), CountdownTimerState::running);
    EXPECT_EQ(engine.remainingSeconds(), 0);
    EXPECT_TRUE(c.completions.empty());

    c.advance(1);
    ASSERT_EQ(c.completions.size(), 1u);
    EXPECT_EQ(engine.state(), CountdownTimerState::idle);
    // The removal from the new account's suite goes through the save queue too, so it is drained
    // before looking.
    c.t.h.saveQueue.runUntilIdle();
    EXPECT_FALSE(c.t.suite(account)->contains(kCountdownTimerEngineSnapshotKey));
}

TEST(CountdownTimerEngine, AnUnreadableCountdownOfTheNewAccountCountsAsNoneAndIsLeftAlone)
{
    Countdown c;
    auto& engine = c.make();
    // A countdown running under the first account shows that the switch stops its ticking even
    // when the new account's data cannot be read.
    engine.start(300, std::nullopt, c.now());
    const QUuid account = QUuid::createUuid();
    // Valid JSON, but the id is not a UUID and the other fields are absent, so no snapshot can be
    // made from it.
    const QByteArray unreadable("{\"id\":\"x\"}");
    c.t.suite(account)->setData(kCountdownTimerEngineSnapshotKey, unreadable);
    c.t.h.scope.transition(account);
    EXPECT_EQ(engine.state(), CountdownTimerState::idle);
    EXPECT_FALSE(engine.isTicking());
    // Any write the switch queued has run by now, so unchanged bytes mean the engine neither
    // removed nor replaced what it could not read.
    c.t.h.saveQueue.runUntilIdle();
    EXPECT_EQ(c.t.suite(account)->dataValue(kCountdownTimerEngineSnapshotKey), unreadable);
}

TEST(CountdownTimerEngine, ADestroyedEngineLeavesNoTickAndNoObserver)
{
    Countdown c;
    // Counts are compared with these starting values because other parts of the fixture may hold
    // observers or scheduled work of their own.
    const int observersBefore = c.t.h.notifications.observerCount(AccountDataScope::tuskelAccountDataDidChange);
    const int pendingBefore = c.t.h.time.scheduler().pendingCount();
    auto& engine = c.make();
    engine.start(300, std::nullopt, c.now());
    c.t.h.saveQueue.runUntilIdle();
    EXPECT_EQ(c.t.h.notifications.observerCount(AccountDataScope::tuskelAccountDataDidChange), observersBefore + 1);
    // A running countdown keeps a single tick scheduled, not one for each remaining second.
    EXPECT_EQ(c.t.h.time.scheduler().pendingCount(), pendingBefore + 1);
    // Destroying the engine in mid-countdown has to cancel that tick and drop the account
    // observer, since both would call into freed memory.
    c.engine.reset();
    EXPECT_EQ(c.t.h.time.scheduler().pendingCount(), pendingBefore);
    EXPECT_EQ(c.t.h.notifications.observerCount(AccountDataScope::tuskelAccountDataDidChange), observersBefore);
    // Runs past the 300-second end, so both a leftover tick and a leftover completion would have
    // had time to fire.
    c.advance(400);  // nothing fires into the destroyed engine
}
