#include "app/shell/WorkTimerMenu.h"

#include "notes/timers/CountdownTimerEngine.h"
#include "notes/timers/WorkTimerEngine.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// The two real engines of a signed-in account on virtual time, and the menu over them with the
// toasts and refreshes it asks for.
struct TimerMenu {
    test::SignedIn t;
    SettingsStore& store = t.make();
    CountdownTimerEngine countdown{CountdownTimerEngine::Services{
        .settings = &store, .accountScope = &t.h.scope, .notifications = &t.h.notifications, .scheduler = &t.h.time.scheduler()}};
    WorkTimerEngine work{WorkTimerEngine::Services{.settings = &store, .accountScope = &t.h.scope, .scheduler = &t.h.time.scheduler()}};
    std::optional<QString> pendingAlert;
    QStringList toasts;
    int refreshes = 0;
    int alarmsStopped = 0;
    int alertsCleared = 0;
    WorkTimerMenu menu{WorkTimerMenu::Services{
        .countdown = [this] { return &countdown; },
        .work = [this] { return &work; },
        .now = [this] { return now(); },
        .pendingCountdownAlertLabel = [this] { return pendingAlert; },
        .clearPendingCountdownAlert = [this] { ++alertsCleared; pendingAlert.reset(); },
        .showPendingCountdownAlert = [] {},
        .stopAlarms = [this] { ++alarmsStopped; },
        .toast = [this](const QString& message) { toasts << message; },
        .refresh = [this] { ++refreshes; },
    }};

    Date now() { return Date::fromDateTime(t.h.time.clock().wallNow()); }
    void advance(double seconds) { t.h.time.advance(secondsToDuration(seconds)); }
};

enum class TimerSetup { nothing, workRunning, workPaused, countdownRunning, countdownPaused, unlabelledCountdown, alertPending };

void prepare(TimerMenu& m, TimerSetup setup)
{
    switch (setup) {
    case TimerSetup::nothing: return;
    case TimerSetup::workRunning:
    case TimerSetup::workPaused:
        m.work.start(QStringLiteral("Write report"), std::nullopt, std::nullopt, m.now());
        m.advance(65);
        if (setup == TimerSetup::workPaused)
            m.work.pause(m.now());
        return;
    case TimerSetup::countdownRunning:
    case TimerSetup::countdownPaused:
        // A work timer under a countdown: the countdown comes first.
        m.work.start(QStringLiteral("Write report"), std::nullopt, std::nullopt, m.now());
        m.countdown.start(300, QStringLiteral("Tea"), m.now());
        m.advance(60);
        if (setup == TimerSetup::countdownPaused)
            m.countdown.pause(m.now());
        return;
    case TimerSetup::unlabelledCountdown: m.countdown.start(90, std::nullopt, m.now()); return;
    case TimerSetup::alertPending: m.pendingAlert = QStringLiteral("Tea"); return;
    }
}

TEST(WorkTimerMenu, TheEntriesFollowTheTimers)
{
    struct Case {
        TimerSetup setup;
        WorkTimerMenuState expected;
    };
    const Case cases[] = {
        // Nothing to pause or stop: no blank titles, nothing to choose.
        {TimerSetup::nothing, {QStringLiteral("Work Timer: Inactive"), QStringLiteral("Pause Timer"), false, false}},
        {TimerSetup::workRunning, {QStringLiteral("Work Timer: Write report 01:05"), QStringLiteral("Pause Timer"), true, true}},
        {TimerSetup::workPaused, {QStringLiteral("Work Timer: Write report (Paused)"), QStringLiteral("Resume Timer"), true, true}},
        {TimerSetup::countdownRunning, {QStringLiteral("Timer: Tea 04:00"), QStringLiteral("Pause Timer"), true, true}},
        {TimerSetup::countdownPaused, {QStringLiteral("Timer: Tea 04:00"), QStringLiteral("Resume Timer"), true, true}},
        {TimerSetup::unlabelledCountdown, {QStringLiteral("Timer: Countdown 01:30"), QStringLiteral("Pause Timer"), true, true}},
        // The status line of a finished countdown can be chosen: it shows the countdown's card.
        {TimerSetup::alertPending, {QStringLiteral("Timer: Finished (Tea)"), QStringLiteral("Pause Timer"), false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.setup));
        TimerMenu m;
        prepare(m, c.setup);
        EXPECT_EQ(m.menu.menuState(), c.expected) << m.menu.menuState().statusTitle.toStdString();
    }
}

TEST(WorkTimerMenu, PauseResumeAndStopActOnTheFirstActiveTimerAndToastTheOutcome)
{
    TimerMenu m;
    m.menu.togglePauseResume();
    m.menu.stop();
    EXPECT_EQ(m.toasts, (QStringList{QStringLiteral("No active timer"), QStringLiteral("No active timer")}));
    EXPECT_EQ(m.refreshes, 2);

    prepare(m, TimerSetup::countdownRunning);
    m.toasts.clear();
    m.menu.togglePauseResume();
    EXPECT_EQ(m.countdown.state(), CountdownTimerState::paused);
    EXPECT_EQ(m.work.state(), WorkTimerState::running) << "only the countdown is paused";
    m.menu.togglePauseResume();
    EXPECT_EQ(m.countdown.state(), CountdownTimerState::running);
    m.menu.stop();
    EXPECT_EQ(m.countdown.state(), CountdownTimerState::idle);
    EXPECT_EQ(m.work.state(), WorkTimerState::running);
    m.menu.togglePauseResume();
    EXPECT_EQ(m.work.state(), WorkTimerState::paused);
    m.menu.stop();
    EXPECT_EQ(m.work.state(), WorkTimerState::idle);
    ASSERT_EQ(m.toasts.size(), 5);
    for (const QString& toast : m.toasts)
        EXPECT_FALSE(toast.isEmpty() || toast == QLatin1String("No active timer")) << toast.toStdString();
    EXPECT_EQ(m.alarmsStopped, 3);
    EXPECT_EQ(m.menu.menuState().stopEnabled, false);
}

// Stop dismisses the finished countdown its line shows, and only that one (another waiting comes
// next): one Stop acts on one timer, so a timer running beside it runs on for its own Stop.
TEST(WorkTimerMenu, StopDismissesAFinishedCountdownsAlertAndNothingElse)
{
    const struct {
        const char* name;
        TimerSetup beside;
        QString toast;
    } cases[] = {
        {"nothing running beside it", TimerSetup::nothing, QStringLiteral("Countdown alert dismissed")},
        {"a countdown running beside it", TimerSetup::countdownRunning, QStringLiteral("Countdown alert dismissed")},
        {"a work timer running beside it", TimerSetup::workRunning, QStringLiteral("Countdown alert dismissed")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimerMenu m;
        prepare(m, c.beside);
        prepare(m, TimerSetup::alertPending);
        m.menu.stop();
        EXPECT_EQ(m.alertsCleared, 1) << "another finished countdown would have been dismissed with it";
        ASSERT_EQ(m.toasts.size(), 1);
        EXPECT_EQ(m.toasts.first(), c.toast);
        EXPECT_EQ(m.countdown.state() != CountdownTimerState::idle, c.beside == TimerSetup::countdownRunning) << "the Stop stopped the countdown beside it";
        EXPECT_EQ(m.work.state() != WorkTimerState::idle, c.beside != TimerSetup::nothing) << "the Stop stopped the work timer beside it";
        EXPECT_EQ(m.menu.menuState().statusTitle.contains(QStringLiteral("Finished")), false);
    }
}

}  // namespace
