#include "app/shell/TimerPresentation.h"

#include "app/shell/WorkTimerMenu.h"

#include "audio/SoundLoopService.h"
#include "records/AppNotifications.h"
#include "notes/timers/CountdownTimerEngine.h"
#include "notes/timers/TimerDuration.h"
#include "notes/timers/WorkTimerEngine.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"
#include "ui/notch/TimerNotch.h"
#include "ui/timers/CountdownDuePopup.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace ploxen;

namespace {

struct RecordingPopup : CountdownDuePopup {
    QStringList& calls;
    std::function<void()> onStopSound;
    std::function<void()> onDismiss;
    std::function<void(AlertCardDeparture)> onWentAway;
    explicit RecordingPopup(QStringList& journal) : calls(journal) {}
    void showDueAlert(const QString& label, bool playSound, DueAlertOpening opening, std::function<void()> stopSound,
                      std::function<void()> dismiss, std::function<void(AlertCardDeparture)> wentAway) override
    {
        calls << QStringLiteral("popup.show(%1, %2%3)")
                     .arg(label, playSound ? "sound" : "silent", opening == DueAlertOpening::byTheUser ? ", with the keyboard" : "");
        onStopSound = std::move(stopSound);
        onDismiss = std::move(dismiss);
        onWentAway = std::move(wentAway);
    }
    void hide() override { calls << QStringLiteral("popup.hide"); }
};

struct RecordingNotch : TimerNotch {
    QStringList& calls;
    Action onPause;
    Action onResume;
    Action onStop;
    explicit RecordingNotch(QStringList& journal) : calls(journal) {}
    void showCountdownCompact(const std::optional<QString>& label, WorkTimerState state, double seconds, Action pause, Action resume,
                              Action stop) override
    {
        calls << QStringLiteral("notch.countdown(%1, %2, %3)").arg(label.value_or("-"), toString(state), TimerDuration::formatDuration(seconds));
        keep(std::move(pause), std::move(resume), std::move(stop));
    }
    void showWorkTimerCompact(const QString& task, WorkTimerState state, double seconds, Action pause, Action resume, Action stop) override
    {
        calls << QStringLiteral("notch.work(%1, %2, %3)").arg(task, toString(state), TimerDuration::formatDuration(seconds));
        keep(std::move(pause), std::move(resume), std::move(stop));
    }
    void showFinishedCountdownCompact(const QString& label, Action, Action stop) override
    {
        calls << QStringLiteral("notch.finished(%1)").arg(label);
        keep({}, {}, std::move(stop));
    }
    void hideWorkTimerCompact(bool) override { calls << QStringLiteral("notch.hide"); }
    void showReminderCompact(const QString&, double, std::optional<Date>, Action, Action) override {}
    void hideReminderCompact(bool) override {}
    void keep(Action pause, Action resume, Action stop)
    {
        onPause = std::move(pause);
        onResume = std::move(resume);
        onStop = std::move(stop);
    }
};

struct RecordingLoops : SoundLoopService {
    QStringList& calls;
    explicit RecordingLoops(QStringList& journal) : calls(journal) {}
    void stopLoop(std::optional<LoopOwner> owner) override
    {
        calls << (owner == LoopOwner::countdownDue ? QStringLiteral("stopLoop(countdown)") : QStringLiteral("stopLoop(reminder)"));
    }
};

// The two real engines of a signed-in account on virtual time, and the presentation over them.
struct Timers {
    test::SignedIn t;
    SettingsStore& store = t.make();
    CountdownTimerEngine countdown{CountdownTimerEngine::Services{
        .settings = &store, .accountScope = &t.h.scope, .notifications = &t.h.notifications, .scheduler = &t.h.time.scheduler()}};
    WorkTimerEngine work{WorkTimerEngine::Services{.settings = &store, .accountScope = &t.h.scope, .scheduler = &t.h.time.scheduler()}};
    QStringList calls;
    RecordingPopup popup{calls};
    RecordingNotch notch{calls};
    RecordingLoops loops{calls};
    bool recording = false;
    bool workTimerEnabled = true;
    int menuUpdates = 0;
    TimerPresentation presentation{TimerPresentation::Services{
        .countdown = [this] { return &countdown; },
        .work = [this] { return &work; },
        .scheduler = &t.h.time.scheduler(),
        .now = [this] { return now(); },
        .popup = &popup,
        .notch = &notch,
        .sounds = &loops,
        .toast = [this](const QString& message) { calls << QStringLiteral("toast(%1)").arg(message); },
        .isRecording = [this] { return recording; },
        .workTimerEnabled = [this] { return workTimerEnabled; },
        .updateMenuItems = [this] { ++menuUpdates; },
    }};

    Date now() { return Date::fromDateTime(t.h.time.clock().wallNow()); }
    void advance(double seconds) { t.h.time.advance(secondsToDuration(seconds)); }
    // What the refresh shows at the notch, which it does after the current call.
    QString refreshedNotch()
    {
        calls.clear();
        presentation.refreshWorkTimerUI();
        t.h.time.settle();
        return calls.join(QStringLiteral("; "));
    }
};

TEST(TimerPresentation, TheNotchShowsTheFirstTimerThatMatters)
{
    Timers m;
    EXPECT_EQ(m.refreshedNotch(), QStringLiteral("notch.hide"));

    m.work.start(QStringLiteral("Report"), std::nullopt, std::nullopt, m.now());
    m.advance(62);
    EXPECT_EQ(m.refreshedNotch(), QStringLiteral("notch.work(Report, running, 01:02)"));

    // A countdown comes before the work timer.
    m.countdown.start(300, QStringLiteral("Tea"), m.now());
    m.countdown.pause(m.now());
    EXPECT_EQ(m.refreshedNotch(), QStringLiteral("notch.countdown(Tea, paused, 05:00)"));

    // While recording, and with the work timer switched off, the pill stays hidden; the menu
    // still follows.
    m.recording = true;
    const int menuUpdates = m.menuUpdates;
    EXPECT_EQ(m.refreshedNotch(), QStringLiteral("notch.hide"));
    EXPECT_EQ(m.menuUpdates, menuUpdates + 1);
    m.recording = false;
    m.workTimerEnabled = false;
    EXPECT_EQ(m.refreshedNotch(), QStringLiteral("notch.hide"));
}

TEST(TimerPresentation, AFinishedCountdownIsAnnouncedOnceAndWaitsUntilDismissed)
{
    Timers m;
    m.countdown.start(5, QStringLiteral("  \n"), m.now());
    m.presentation.refreshWorkTimerUI();
    EXPECT_TRUE(m.presentation.isPulseRunning());
    m.advance(6);
    m.calls.clear();
    // What the application does on the completion notification and, once more, at launch.
    m.presentation.presentCountdownCompletionAlert(true);
    m.presentation.presentCountdownCompletionAlert(false);
    m.t.h.time.settle();
    EXPECT_EQ(m.calls.count(QStringLiteral("popup.show(Countdown, sound)")), 1) << m.calls.join("\n").toStdString();
    EXPECT_FALSE(m.calls.contains(QStringLiteral("popup.show(Countdown, silent)")));
    EXPECT_EQ(m.presentation.pendingCountdownCompletionLabel(), QStringLiteral("Countdown"));
    EXPECT_TRUE(m.calls.contains(QStringLiteral("notch.finished(Countdown)")));
    EXPECT_TRUE(m.presentation.isPulseRunning()) << "the pulse lives while the alert waits";

    // "Stop Sound" silences its own alarm (a reminder's waits for the reminder's answer) and
    // leaves the alert.
    m.calls.clear();
    m.popup.onStopSound();
    EXPECT_EQ(m.calls, (QStringList{"stopLoop(countdown)"}));
    EXPECT_TRUE(m.presentation.pendingCountdownCompletionLabel());

    // "Done": the alert goes, its card is hidden after the call, the alarm silenced, the pulse ends.
    m.calls.clear();
    m.popup.onDismiss();
    EXPECT_FALSE(m.presentation.pendingCountdownCompletionLabel());
    EXPECT_TRUE(m.calls.contains(QStringLiteral("stopLoop(countdown)")));
    EXPECT_FALSE(m.calls.contains(QStringLiteral("popup.hide")));
    m.t.h.time.settle();
    EXPECT_TRUE(m.calls.contains(QStringLiteral("popup.hide")));
    EXPECT_FALSE(m.presentation.isPulseRunning());
    EXPECT_EQ(m.calls.last(), QStringLiteral("notch.hide"));
}

TEST(TimerPresentation, ThePulseRefreshesEverySecondWhileATimerRunsAndEndsWithIt)
{
    Timers m;
    m.presentation.startWorkTimerPulseTimer();
    EXPECT_FALSE(m.presentation.isPulseRunning());
    m.work.start(QStringLiteral("Report"), std::nullopt, std::nullopt, m.now());
    m.presentation.startWorkTimerPulseTimer();
    ASSERT_TRUE(m.presentation.isPulseRunning());
    const int before = m.menuUpdates;
    m.advance(3);
    EXPECT_EQ(m.menuUpdates, before + 3);
    EXPECT_EQ(m.calls.last(), QStringLiteral("notch.work(Report, running, 00:03)"));

    // The notch's stop ends the timer, says so, and the refresh it makes ends the pulse.
    m.calls.clear();
    m.notch.onStop();
    EXPECT_EQ(m.work.state(), WorkTimerState::idle);
    EXPECT_TRUE(m.calls.contains(QStringLiteral("toast(Timer stopped: Report)"))) << m.calls.join("\n").toStdString();
    EXPECT_FALSE(m.presentation.isPulseRunning());
    const int after = m.menuUpdates;
    m.advance(3);
    EXPECT_EQ(m.menuUpdates, after);
}

TEST(TimerPresentation, TheNotchActsOnTheCountdownItShows)
{
    Timers m;
    m.countdown.start(120, QStringLiteral("Tea"), m.now());
    m.refreshedNotch();
    m.calls.clear();
    m.notch.onPause();
    EXPECT_EQ(m.countdown.state(), CountdownTimerState::paused);
    EXPECT_TRUE(m.calls.contains(QStringLiteral("toast(Countdown paused)")));
    m.t.h.time.settle();
    m.notch.onResume();
    EXPECT_EQ(m.countdown.state(), CountdownTimerState::running);
    m.t.h.time.settle();
    m.calls.clear();
    m.notch.onStop();
    EXPECT_EQ(m.countdown.state(), CountdownTimerState::idle);
    EXPECT_EQ(m.calls.mid(0, 1), (QStringList{"toast(Countdown stopped)"}));
    // The alarms are those of alerts that wait for their own answers: a reminder's, a finished
    // countdown's.
    EXPECT_TRUE(m.calls.filter(QStringLiteral("stopLoop")).isEmpty()) << m.calls.join(QStringLiteral("; ")).toStdString();
}

TEST(TimerPresentation, ATimerStartedAnywhereShowsWithoutWaitingForARefresh)
{
    Timers m;
    m.presentation.observe(m.countdown, m.work);
    // As the work timer page starts one: straight on the engine.
    m.work.start(QStringLiteral("Report"), std::nullopt, std::nullopt, m.now());
    m.calls.clear();
    m.t.h.time.settle();
    EXPECT_EQ(m.calls, QStringList{"notch.work(Report, running, 00:00)"});
    EXPECT_TRUE(m.presentation.isPulseRunning());
    // Its ticks change nothing of its state: the pulse alone refreshes, once a second.
    const int updates = m.menuUpdates;
    m.advance(2);
    EXPECT_EQ(m.menuUpdates, updates + 2);
    m.work.stop(m.now());
    m.t.h.time.settle();
    EXPECT_EQ(m.calls.last(), QStringLiteral("notch.hide"));
    EXPECT_FALSE(m.presentation.isPulseRunning());
}

// One run of the application over the account's stored data: the store, the two engines, the
// presentation and the tray menu's timer lines, built as the start-up builds them, and the
// delegate's answer to a finished countdown. The data on disk is what the save queue wrote before
// the process ended; nothing else of the run survives. The account is current from the start, or
// (`sessionRestoredLater`) once its saved session is restored after the start-up.
struct Launch {
    test::SignedIn& t;
    bool signedInLater;
    QUuid restoredAccount;
    bool signedOut = (signedInLater ? (t.h.scope.transition(std::nullopt), true) : false);
    SettingsStore& store;
    CountdownTimerEngine countdown;
    WorkTimerEngine work;
    QStringList calls;
    RecordingPopup popup{calls};
    RecordingNotch notch{calls};
    RecordingLoops loops{calls};
    TimerPresentation presentation;
    WorkTimerMenu menu;
    NotificationCenter::Token completed;

    // `restored`: the account whose session is restored after the start-up (`t.account` when
    // none is named).
    Launch(test::SignedIn& signedIn, bool sessionRestoredLater, std::optional<QUuid> restored = std::nullopt)
        : t(signedIn)
        , signedInLater(sessionRestoredLater)
        , restoredAccount(restored.value_or(signedIn.account))
        , store(t.make())
        , countdown(CountdownTimerEngine::Services{
              .settings = &store, .accountScope = &t.h.scope, .notifications = &t.h.notifications, .scheduler = &t.h.time.scheduler()})
        , work(WorkTimerEngine::Services{.settings = &store, .accountScope = &t.h.scope, .scheduler = &t.h.time.scheduler()})
        , presentation(TimerPresentation::Services{
              .countdown = [this] { return &countdown; },
              .work = [this] { return &work; },
              .scheduler = &t.h.time.scheduler(),
              .now = [this] { return now(); },
              .popup = &popup,
              .notch = &notch,
              .sounds = &loops,
          })
        , menu(WorkTimerMenu::Services{
              .countdown = [this] { return &countdown; },
              .work = [this] { return &work; },
              .now = [this] { return now(); },
              .pendingCountdownAlertLabel = [this] { return presentation.pendingCountdownCompletionLabel(); },
          })
    {
        presentation.observe(countdown, work);
        completed = t.h.notifications.addObserver(QString(AppNotifications::countdownTimerCompleted), nullptr,
                                                  [this](const Notification&) { presentation.presentCountdownCompletionAlert(true); });
        // What the start-up does once its observers are in place.
        presentation.presentCountdownCompletionAlert(true);
        t.h.time.settle();
        if (signedInLater) {
            t.h.scope.transition(restoredAccount);
            t.h.time.settle();
        }
    }
    ~Launch() { t.h.saveQueue.runUntilIdle(); }
    Date now() { return Date::fromDateTime(t.h.time.clock().wallNow()); }
};

// A finished countdown whose alert the user has not answered is waiting at the next start of the
// application as one that finished while it was closed: its card (ringing), the notch and the tray
// menu's line, with or without a work timer running, whether the account is current at the start
// or comes with its restored session. An answered one is not back.
TEST(TimerPresentation, AFinishedCountdownLeftUnansweredWaitsAgainAtTheNextStartAndAnAnsweredOneDoesNot)
{
    struct Left {
        const char* how;
        std::function<void(Launch&)> leave;
        bool pending;
    };
    const Left lefts[] = {
        {"put away by a press elsewhere", [](Launch& r) { r.popup.onWentAway(AlertCardDeparture::clickOutside); }, true},
        {"covered by a panel", [](Launch& r) { r.popup.onWentAway(AlertCardDeparture::covered); }, true},
        {"left showing", [](Launch&) {}, true},
        {"answered with Done", [](Launch& r) { r.popup.onDismiss(); }, false},
        {"answered with Escape on its card", [](Launch& r) { r.popup.onWentAway(AlertCardDeparture::escape); }, false},
        {"dismissed at the notch", [](Launch& r) { r.notch.onStop(); }, false},
    };
    for (const bool later : {false, true})
    for (const bool working : {false, true}) {
        for (const Left& left : lefts) {
            SCOPED_TRACE(std::string(left.how) + (working ? ", a work timer running" : "")
                         + (later ? ", the session restored after the start" : ""));
            test::SignedIn t;
            {
                Launch first(t, false);
                if (working)
                    first.work.start(QStringLiteral("Report"), std::nullopt, std::nullopt, first.now());
                first.countdown.start(5, QStringLiteral("Tea"), first.now());
                first.t.h.time.advance(std::chrono::seconds(6));
                first.presentation.presentCountdownCompletionAlert(true);
                first.t.h.time.settle();
                ASSERT_TRUE(first.calls.contains(QStringLiteral("popup.show(Tea, sound)"))) << first.calls.join('\n').toStdString();
                left.leave(first);
                first.t.h.time.settle();
                ASSERT_EQ(first.presentation.pendingCountdownCompletionLabel().has_value(), left.pending);
            }

            {
                Launch next(t, later);
                const QString notch = next.calls.filter(QStringLiteral("notch.")).last();
                if (left.pending) {
                    EXPECT_EQ(next.calls.count(QStringLiteral("popup.show(Tea, sound)")), 1) << next.calls.join('\n').toStdString();
                    EXPECT_EQ(notch, QStringLiteral("notch.finished(Tea)"));
                    EXPECT_EQ(next.presentation.pendingCountdownCompletionLabel(), QStringLiteral("Tea"));
                    EXPECT_EQ(next.menu.menuState().statusTitle, QStringLiteral("Timer: Finished (Tea)"));
                    // Answered there, it is over for good.
                    next.popup.onDismiss();
                    next.t.h.time.settle();
                } else {
                    EXPECT_TRUE(next.calls.filter(QStringLiteral("popup.show")).isEmpty()) << next.calls.join('\n').toStdString();
                    EXPECT_FALSE(next.presentation.pendingCountdownCompletionLabel());
                    EXPECT_TRUE(working ? notch.startsWith(QStringLiteral("notch.work(Report, running")) : notch == QStringLiteral("notch.hide"))
                        << notch.toStdString();
                }
            }
            Launch last(t, later);
            EXPECT_TRUE(last.calls.filter(QStringLiteral("popup.show")).isEmpty()) << "answered, it came back";
            EXPECT_FALSE(last.presentation.pendingCountdownCompletionLabel());
        }
    }
}

// A finished countdown ("Tea") waits for its answer, ringing, while the user starts another
// ("Pasta"). The new one's start, its stop at the notch and its stop in the tray menu's line of it
// leave Tea waiting, its card up and its alarm on. When Pasta finishes too, it takes the card with
// its alarm; its own answer brings Tea's card back, ringing; and the next start of the application
// brings back whichever were left unanswered, each until its own answer.
TEST(TimerPresentation, EachFinishedCountdownWaitsForItsOwnAnswer)
{
    enum class Then { pastaFinishes, pastaStoppedAtTheNotch, pastaFinishesAndPloxenStartsAgain };
    const struct {
        const char* name;
        Then then;
    } rows[] = {
        {"the new one finishes too", Then::pastaFinishes},
        {"the new one is stopped at the notch", Then::pastaStoppedAtTheNotch},
        {"the new one finishes and Ploxen starts again", Then::pastaFinishesAndPloxenStartsAgain},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::SignedIn t;
        std::optional<Launch> run;
        run.emplace(t, false);
        run->countdown.start(5, QStringLiteral("Tea"), run->now());
        t.h.time.advance(std::chrono::seconds(6));
        t.h.time.settle();
        ASSERT_TRUE(run->calls.contains(QStringLiteral("popup.show(Tea, sound)"))) << run->calls.join('\n').toStdString();

        // Another countdown starts: Tea waits on, its card up, its alarm on.
        run->calls.clear();
        run->countdown.start(60, QStringLiteral("Pasta"), run->now());
        run->presentation.refreshWorkTimerUI();
        t.h.time.settle();
        EXPECT_EQ(run->presentation.pendingCountdownCompletionLabel(), QStringLiteral("Tea"));
        EXPECT_EQ(run->menu.menuState().statusTitle, QStringLiteral("Timer: Finished (Tea)"));
        EXPECT_FALSE(run->calls.contains(QStringLiteral("popup.hide")) || run->calls.contains(QStringLiteral("stopLoop(countdown)")))
            << run->calls.join('\n').toStdString();

        if (row.then == Then::pastaStoppedAtTheNotch) {
            ASSERT_TRUE(run->calls.filter(QStringLiteral("notch.")).last().startsWith(QStringLiteral("notch.countdown(Pasta")));
            run->calls.clear();
            run->notch.onStop();
            t.h.time.settle();
            EXPECT_EQ(run->countdown.state(), CountdownTimerState::idle);
            EXPECT_EQ(run->presentation.pendingCountdownCompletionLabel(), QStringLiteral("Tea")) << "stopping Pasta answered Tea";
            EXPECT_FALSE(run->calls.contains(QStringLiteral("popup.hide")) || run->calls.contains(QStringLiteral("stopLoop(countdown)")))
                << run->calls.join('\n').toStdString();
            EXPECT_EQ(run->calls.filter(QStringLiteral("notch.")).last(), QStringLiteral("notch.finished(Tea)"));
            run->popup.onDismiss();
            t.h.time.settle();
            EXPECT_FALSE(run->presentation.pendingCountdownCompletionLabel());
            continue;
        }

        // Pasta finishes: it takes the card with its alarm, Tea waiting behind it.
        run->calls.clear();
        t.h.time.advance(std::chrono::seconds(61));
        t.h.time.settle();
        EXPECT_TRUE(run->calls.contains(QStringLiteral("popup.show(Pasta, sound)"))) << run->calls.join('\n').toStdString();
        EXPECT_EQ(run->presentation.waitingCountdownCount(), 2);
        EXPECT_EQ(run->menu.menuState().statusTitle, QStringLiteral("Timer: Finished (Pasta)"));
        const bool relaunched = row.then == Then::pastaFinishesAndPloxenStartsAgain;
        if (relaunched) {
            t.h.saveQueue.runUntilIdle();
            run.reset();
            run.emplace(t, false);
            EXPECT_TRUE(run->calls.contains(QStringLiteral("popup.show(Pasta, sound)"))) << run->calls.join('\n').toStdString();
            EXPECT_EQ(run->presentation.waitingCountdownCount(), 2);
        }

        // Pasta's answer brings Tea's card back, ringing, after a relaunch too.
        run->calls.clear();
        run->popup.onDismiss();
        t.h.time.settle();
        EXPECT_TRUE(run->calls.contains(QStringLiteral("popup.show(Tea, sound)")))
            << run->calls.join('\n').toStdString();
        EXPECT_EQ(run->presentation.pendingCountdownCompletionLabel(), QStringLiteral("Tea"));
        EXPECT_EQ(run->calls.filter(QStringLiteral("notch.")).last(), QStringLiteral("notch.finished(Tea)"));
        run->popup.onDismiss();
        t.h.time.settle();
        EXPECT_FALSE(run->presentation.pendingCountdownCompletionLabel());
        EXPECT_TRUE(run->calls.contains(QStringLiteral("popup.hide")));
        t.h.saveQueue.runUntilIdle();
        EXPECT_FALSE(t.suite()->contains(QStringLiteral("finishedCountdownSnapshots"))) << "an answered one is kept";
        run.reset();
        Launch next(t, false);
        EXPECT_TRUE(next.calls.filter(QStringLiteral("popup.show")).isEmpty()) << "answered, one came back";
    }
}

// Two people sign in to the application on one machine, one after the other, over several runs of
// it. A finished countdown waiting for its answer belongs to the account that had it: while another
// account is signed in, or nobody is, it is off the notch, out of the tray menu and its card is
// gone; it is back (ringing) when its account signs in again, in the same run or after a relaunch;
// and an answer (on its card, even one given as the other account signs in) clears it for that
// account alone, never another's waiting one. Checked after every step against what each account
// has waiting, on screen and in each account's stored data.
TEST(TimerPresentation, AFinishedCountdownWaitingForItsAnswerBelongsToTheAccountThatHadIt)
{
    enum class Step {
        toGrace,
        toAda,
        signOut,
        relaunch,
        // Relaunched signed out, the current account's session restored after the start-up.
        relaunchRestoringLater,
        graceFinishes,
        // Done on the card showing for the account signed in.
        answerShown,
        // "stop the timer" said: the coordinator clears a finished countdown's alert.
        stopSaid,
        // Ada's card, up when Grace signs in, answered with Done as it fades.
        adaCardAnsweredAsGraceSignsIn,
    };
    using enum Step;
    const struct {
        const char* name;
        std::vector<Step> steps;
    } rows[] = {
        {"another account signs in, then the first again", {toGrace, toAda}},
        {"signed out, then in again", {signOut, toAda}},
        {"another account signs in, relaunched, the first again", {toGrace, relaunch, toAda}},
        {"signed out and relaunched, the first signs in after the start", {signOut, relaunchRestoringLater}},
        {"another account signs in and relaunches with its session restored late", {toGrace, relaunchRestoringLater, toAda}},
        {"each account its own", {toGrace, graceFinishes, toAda, answerShown, toGrace, relaunch, answerShown, toAda}},
        {"each account its own across relaunches", {toGrace, graceFinishes, relaunch, toAda, relaunch, toGrace, answerShown, toAda}},
        {"a stop said while another account's waits", {toGrace, stopSaid, toAda, relaunch}},
        {"the card answered as another account signs in", {adaCardAnsweredAsGraceSignsIn, toAda, relaunch}},
        {"the card answered as another account's own comes back", {toGrace, graceFinishes, toAda, adaCardAnsweredAsGraceSignsIn, relaunch, toAda}},
    };
    const auto named = [](Step step) {
        static const char* const names[] = {"to Grace", "to Ada", "sign out", "relaunch", "relaunch, session restored later",
                                            "Grace's countdown finishes", "answered on its card", "stop said",
                                            "Ada's card answered as Grace signs in"};
        return std::string(names[int(step)]);
    };

    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::SignedIn t;
        const QUuid ada = t.account;
        const QUuid grace = QUuid::createUuid();
        std::optional<QUuid> current = ada;
        // What each account has waiting, as the user left it.
        std::map<QUuid, QString> waiting;
        std::optional<Launch> run;
        run.emplace(t, false);
        const auto finish = [&](const QString& label) {
            run->countdown.start(5, label, run->now());
            t.h.time.advance(std::chrono::seconds(6));
            t.h.time.settle();
            t.h.saveQueue.runUntilIdle();
        };
        finish(QStringLiteral("Tea"));
        waiting[ada] = QStringLiteral("Tea");
        ASSERT_EQ(run->presentation.pendingCountdownCompletionLabel(), QStringLiteral("Tea"));

        std::string path = "Ada's countdown finishes";
        for (const Step step : row.steps) {
            path += " / " + named(step);
            SCOPED_TRACE(path);
            const std::optional<QString> before = current && waiting.count(*current) ? std::optional(waiting[*current]) : std::nullopt;
            run->calls.clear();
            switch (step) {
            case toGrace: current = grace; t.h.scope.transition(grace); break;
            case toAda: current = ada; t.h.scope.transition(ada); break;
            case signOut: current.reset(); t.h.scope.transition(std::nullopt); break;
            case relaunch: run.reset(); run.emplace(t, false); break;
            case relaunchRestoringLater: {
                const QUuid who = current.value_or(ada);
                current = who;
                run.reset();
                run.emplace(t, true, who);
                break;
            }
            case graceFinishes:
                finish(QStringLiteral("Eggs"));
                waiting[grace] = QStringLiteral("Eggs");
                break;
            case answerShown:
                run->popup.onDismiss();
                waiting.erase(*current);
                break;
            case stopSaid: run->presentation.clearCountdownCompletionAlert(true, false); break;
            case adaCardAnsweredAsGraceSignsIn: {
                ASSERT_EQ(current, ada);
                const std::function<void()> done = run->popup.onDismiss;
                current = grace;
                t.h.scope.transition(grace);
                done();
                waiting.erase(ada);
                break;
            }
            }
            t.h.time.settle();
            t.h.saveQueue.runUntilIdle();

            const std::optional<QString> wanted = current && waiting.count(*current) ? std::optional(waiting[*current]) : std::nullopt;
            const QString journal = run->calls.join(QStringLiteral("; "));
            EXPECT_EQ(run->presentation.pendingCountdownCompletionLabel(), wanted) << journal.toStdString();
            const QStringList notch = run->calls.filter(QStringLiteral("notch."));
            if (wanted) {
                EXPECT_TRUE(!notch.isEmpty() && notch.last() == QStringLiteral("notch.finished(%1)").arg(*wanted)) << journal.toStdString();
                EXPECT_EQ(run->menu.menuState().statusTitle, QStringLiteral("Timer: Finished (%1)").arg(*wanted));
            } else {
                EXPECT_FALSE(!notch.isEmpty() && notch.last().startsWith(QStringLiteral("notch.finished"))) << journal.toStdString();
                EXPECT_FALSE(run->menu.menuState().statusTitle.contains(QStringLiteral("Finished"))) << run->menu.menuState().statusTitle.toStdString();
            }
            // The card of one that waits comes up when its account comes, ringing: it still waits
            // for its answer; one of an account that went is put away and silenced.
            if (wanted && step != graceFinishes && (wanted != before || step == relaunch || step == relaunchRestoringLater))
                EXPECT_TRUE(run->calls.contains(QStringLiteral("popup.show(%1, sound)").arg(*wanted))) << journal.toStdString();
            if (before && !wanted)
                EXPECT_TRUE(run->calls.contains(QStringLiteral("popup.hide")) && run->calls.contains(QStringLiteral("stopLoop(countdown)")))
                    << journal.toStdString();
            // Each account's stored data keeps what it has waiting, and nothing else.
            for (const QUuid& who : {ada, grace})
                EXPECT_EQ(t.suite(who)->dataValue(QStringLiteral("finishedCountdownSnapshots")).has_value(), waiting.count(who) == 1)
                    << (who == ada ? "Ada" : "Grace");
        }
    }
}

}  // namespace
