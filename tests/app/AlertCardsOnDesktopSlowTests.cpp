// Alert cards put away without one of their buttons, through the real `ploxen` on a real desktop
// (see support/PloxenOnDesktop.h). A reminder said on the AI chord comes due and its card rings;
// the user clicks somewhere else (a row of the Reminders page, the sidebar, an empty part of the
// page) and the card goes with its alarm; two minutes later, left open, the reminder rings again
// with its card. A finished countdown's card put away without an answer (an answer panel over it,
// a click elsewhere, an Escape pressed in the user's field, the window manager's close) is
// silenced and goes, but the countdown stays pending: the notch says "Countdown Finished" and the
// tray menu's line says it has finished, and choosing either brings its own card back, with the
// keyboard, to be answered. Only the user's answer on the card (Done, or Escape once the user
// turned to it) ends it; Done on a reminder's card beside it answers the reminder alone. With an
// answer panel up too, Escape in the field puts away the newer of the two first. Judged by the
// windows on screen, what they show and the log.
//
// A finished countdown left waiting waits again after Ploxen ends however it ends and starts again,
// and goes and comes back with the account that had it.
//
// Slow: a reminder left unanswered rings again only after its two quiet minutes.

#include "support/DesktopScreen.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/ResearchPanelOnDesktop.h"
#include "support/QtPrinters.h"
#include "support/UiSnapshot.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kReminderCard = QStringLiteral("Reminder");
const QString kCountdownCard = QStringLiteral("Countdown Finished");
const QString kNotch = QStringLiteral("Ploxen status");
const QString kTimerCard = QStringLiteral("Ploxen timer panel");
const QString kMainWindow = QStringLiteral("Ploxen");
// What the notch says of a finished countdown that waits for its answer, and of a work timer.
const QString kFinishedAtTheNotch = QStringLiteral("Countdown Finished");
const QString kWorkTimerAtTheNotch = QStringLiteral("Work Timer");

// A point of `area` the card does not cover, nearest its centre along its own row.
QPoint outside(const QRect& area, const std::optional<QRect>& card)
{
    const QPoint centre = area.center();
    if (!card || !card->contains(centre))
        return centre;
    return QPoint(card->left() - 8 > area.left() ? card->left() - 8 : card->right() + 8, centre.y());
}

TEST(AlertCardsOnDesktop, AReminderCardClickedAwayRingsAgainWhenItsQuietTimeIsOver)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto alarms = [&] { return desktop.logText().count(QStringLiteral("Playing loop: timerAlarm owner=reminder-due")); };
    const auto cardText = [&] {
        return desktop.windowFrame(kReminderCard) ? test::UiSnapshot::windowText(socket, kReminderCard) : QString();
    };
    const auto notchText = [&] {
        return desktop.windowFrame(kNotch) ? test::UiSnapshot::windowText(socket, kNotch) : QString();
    };
    const auto putAway = [&] { return desktop.logText().count(QStringLiteral("Due alert put away without an answer way=click_outside")); };
    const QStringList label{QStringLiteral("label"), QStringLiteral("static"), QStringLiteral("text")};
    const QStringList tab{QStringLiteral("page tab"), QStringLiteral("push button")};

    ASSERT_TRUE(desktop.clickOwnElement(tab, QStringLiteral("Reminders"), 20s)) << desktop.error().toStdString();

    // Each said on the AI chord, each left ringing until the user clicks elsewhere in the window
    // in front: where it was put away, and when.
    struct Ringing {
        QString what;
        QElapsedTimer sincePutAway;
    };
    std::vector<Ringing> reminders;
    const auto ringThenClickElsewhere = [&](const QString& what, const std::function<std::optional<QPoint>(const QRect& card)>& where) {
        const qsizetype rang = alarms();
        const qsizetype away = putAway();
        if (!desktop.sayReminder(what, 10))
            return testing::AssertionFailure() << "not set: " << desktop.error().toStdString();
        // The page in front, as the user has it while waiting.
        if (!desktop.focusWindow(kMainWindow))
            return testing::AssertionFailure() << desktop.error().toStdString();
        if (!test::waitUntil([&] { return cardText().contains(what) && alarms() > rang && notchText().contains(kReminderCard); }, 60s))
            return testing::AssertionFailure() << "never rang: " << cardText().toStdString() << " | " << notchText().toStdString();
        const std::optional<QRect> card = desktop.settledWindowFrame(kReminderCard);
        if (!card)
            return testing::AssertionFailure() << "the card did not come to rest";
        const std::optional<QPoint> point = where(*card);
        if (!point || card->contains(*point))
            return testing::AssertionFailure() << "no place outside the card to click";
        if (!desktop.clickAt(*point))
            return testing::AssertionFailure() << desktop.error().toStdString();
        reminders.push_back({what, {}});
        reminders.back().sincePutAway.start();
        if (!test::waitUntil([&] { return !desktop.windowFrame(kReminderCard) && putAway() > away; }, 10s))
            return testing::AssertionFailure() << "the card stayed, or went untold: " << cardText().toStdString();
        // The notch no longer shows the reminder either.
        if (!test::waitUntil([&] { return !notchText().contains(kReminderCard); }, 10s))
            return testing::AssertionFailure() << "the notch still shows it: " << notchText().toStdString();
        return testing::AssertionSuccess();
    };

    // A row of the Reminders page: the reminder's own.
    ASSERT_TRUE(ringThenClickElsewhere(QStringLiteral("stretch"), [&](const QRect& card) -> std::optional<QPoint> {
        const std::optional<QRect> row = desktop.ownElementFrame(label, QStringLiteral("stretch"));
        return row ? std::optional<QPoint>(outside(*row, card)) : std::nullopt;
    })) << log();
    // The sidebar: its Reminders tab, the page already open.
    ASSERT_TRUE(ringThenClickElsewhere(QStringLiteral("drink water"), [&](const QRect& card) -> std::optional<QPoint> {
        const std::optional<QRect> reminders = desktop.ownElementFrame(tab, QStringLiteral("Reminders"));
        return reminders ? std::optional<QPoint>(outside(*reminders, card)) : std::nullopt;
    })) << log();
    // An empty part of the page: low in the window, right of the rows' buttons.
    ASSERT_TRUE(ringThenClickElsewhere(QStringLiteral("call Ana"), [&](const QRect&) -> std::optional<QPoint> {
        const std::optional<QRect> window = desktop.windowClientArea(kMainWindow);
        return window ? std::optional<QPoint>(QPoint(window->center().x(), window->bottom() - 24)) : std::nullopt;
    })) << log();
    std::printf("[look] %s\n", test::keepScreenshot(desktop.screenshot(), QStringLiteral("reminder-cards-put-away")).toStdString().c_str());

    // Each comes back with its alarm two minutes after it was put away, not before, in the order
    // they were put away; Done on its card answers it.
    for (Ringing& reminder : reminders) {
        const qsizetype rang = alarms();
        ASSERT_TRUE(test::waitUntil([&] { return cardText().contains(reminder.what) && alarms() > rang; }, 180s))
            << reminder.what.toStdString() << " never came back: " << cardText().toStdString() << log();
        EXPECT_GE(reminder.sincePutAway.elapsed(), 115'000) << reminder.what.toStdString() << " came back before its quiet time";
        EXPECT_TRUE(test::waitUntil([&] { return notchText().contains(kReminderCard); }, 10s)) << notchText().toStdString();
        const std::optional<QRect> card = desktop.settledWindowFrame(kReminderCard);
        ASSERT_TRUE(card);
        std::optional<QRect> done;
        for (const QRect& frame : desktop.ownElementFrames({QStringLiteral("push button")}, QStringLiteral("Done"))) {
            if (card->contains(frame.center()))
                done = frame;
        }
        ASSERT_TRUE(done) << "no Done on the card";
        ASSERT_TRUE(desktop.clickAt(done->center())) << desktop.error().toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return !cardText().contains(reminder.what); }, 10s)) << log();
    }
    EXPECT_TRUE(test::waitUntil([&] { return !desktop.ownElementFrame(label, QStringLiteral("call Ana")); }, 15s))
        << "the last one answered is still open on the page";
    ASSERT_TRUE(desktop.stopPloxen());
}

TEST(AlertCardsOnDesktop, AFinishedCountdownPutAwayWithoutAnAnswerWaitsAtTheNotchUntilTheUserAnswersItsCard)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const test::ResearchPanelOnDesktop panel(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString display = desktop.environment().value(QStringLiteral("DISPLAY"));
    const auto notchText = [&] {
        return desktop.windowFrame(kNotch) ? test::UiSnapshot::windowText(panel.socket(), kNotch) : QString();
    };
    const auto putAway = [&](const QString& way) {
        return desktop.logText().count(QStringLiteral("Countdown alert put away without an answer way=") + way);
    };
    const auto cardShows = [&] { return desktop.windowFrame(kCountdownCard).has_value(); };
    // A countdown said on the AI chord (three seconds unless told), until its card shows with
    // the alarm and the notch says the countdown has finished.
    const auto finishedCountdown = [&](const QString& said) {
        const qsizetype rang = desktop.logText().count(QStringLiteral("Playing loop: timerAlarm owner=countdown-due"));
        if (!desktop.sayAsAiCommand(said))
            return testing::AssertionFailure() << desktop.error().toStdString();
        if (!test::waitUntil([&] {
                return cardShows() && desktop.logText().count(QStringLiteral("Playing loop: timerAlarm owner=countdown-due")) > rang
                       && notchText().contains(kFinishedAtTheNotch);
            }, 40s))
            return testing::AssertionFailure() << "no finished countdown: " << notchText().toStdString();
        return testing::AssertionSuccess();
    };
    const QString threeSeconds = QStringLiteral("set a timer for 3 seconds");
    // The card went `way` and told so; the countdown still waits for its answer: the notch says it
    // has finished, as the tray menu's line does (choosing which brings the card back).
    const auto goneButPending = [&](const QString& way, qsizetype before) {
        if (!test::waitUntil([&] { return !cardShows() && putAway(way + QStringLiteral(" pending=yes")) == before + 1; }, 15s))
            return testing::AssertionFailure() << "the card stayed, or went untold, or ended the countdown";
        if (!test::waitUntil([&] { return notchText().contains(kFinishedAtTheNotch); }, 10s))
            return testing::AssertionFailure() << "the notch let the countdown go: " << notchText().toStdString();
        return testing::AssertionSuccess();
    };
    const auto broughtBackFromTheTray = [&] {
        if (!desktop.chooseTrayMenuItem(QStringLiteral("Timer: Finished (Countdown)")))
            return testing::AssertionFailure() << "no finished countdown in the tray menu: " << desktop.error().toStdString();
        if (!test::waitUntil(cardShows, 10s))
            return testing::AssertionFailure() << "the finished countdown's card did not come back";
        return testing::AssertionSuccess();
    };
    const auto broughtBackAtTheNotch = [&] {
        const std::optional<QRect> pill = desktop.settledWindowFrame(kNotch);
        if (!pill || !desktop.clickAt(pill->center()))
            return testing::AssertionFailure() << "no pill to click";
        if (!test::waitUntil(cardShows, 10s))
            return testing::AssertionFailure() << "the finished countdown's card did not come back";
        return testing::AssertionSuccess();
    };
    // Nothing of the countdown is left at the notch.
    const auto over = [&] {
        return test::waitUntil([&] { return !cardShows() && (!desktop.windowFrame(kNotch) || !notchText().contains(QStringLiteral("Countdown"))); },
                               10s);
    };

    // An answer panel comes over the card: a question asked while it rings. The card goes with
    // its alarm, but the user has not answered the countdown: the notch keeps it. The answer
    // closed (the user turns to it and presses Escape), the notch still shows the finished
    // countdown, and the tray menu's line says it has finished.
    const auto coveredByAnAnswer = [&] {
        if (!finishedCountdown(threeSeconds))
            return testing::AssertionFailure() << "no finished countdown";
        const qsizetype covered = putAway(QStringLiteral("covered"));
        if (!desktop.sayAsAiCommand(QStringLiteral("What's a 12 percent tip on 75 dollars?")))
            return testing::AssertionFailure() << desktop.error().toStdString();
        if (!panel.figureIs(QStringLiteral("9")))
            return testing::AssertionFailure() << "no answer: " << panel.text().toStdString();
        if (!goneButPending(QStringLiteral("covered"), covered))
            return testing::AssertionFailure() << "covered";
        std::printf("[look] %s\n", test::keepScreenshot(desktop.screenshot(), QStringLiteral("countdown-under-answer")).toStdString().c_str());
        if (!panel.cameUpBesideTheField() || !panel.turnTo() || !desktop.pressKey(QStringLiteral("Escape")))
            return testing::AssertionFailure() << "the answer could not be closed: " << desktop.activeWindowTitle().toStdString();
        if (!test::waitUntil([&] { return !desktop.windowFrame(test::ResearchPanelOnDesktop::title()); }, 10s))
            return testing::AssertionFailure() << "the answer stayed";
        if (!test::waitUntil([&] { return notchText().contains(kFinishedAtTheNotch); }, 10s))
            return testing::AssertionFailure() << "the finished countdown left the notch: " << notchText().toStdString();
        return testing::AssertionSuccess();
    };
    // Its card shown again, never a timer card of an idle countdown; its Done ends the
    // countdown's alert, and the notch lets it go.
    const auto itsCardAnswered = [&] {
        if (desktop.windowFrame(kTimerCard))
            return testing::AssertionFailure() << "a timer card shows beside it";
        if (!desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Done"), 10s))
            return testing::AssertionFailure() << desktop.error().toStdString();
        if (!over())
            return testing::AssertionFailure() << "the notch still shows " << notchText().toStdString();
        return testing::AssertionSuccess();
    };

    // The user chooses it at the notch: a click on its pill; or in the tray menu.
    ASSERT_TRUE(coveredByAnAnswer()) << log();
    ASSERT_TRUE(broughtBackAtTheNotch()) << log();
    EXPECT_TRUE(itsCardAnswered()) << log();
    ASSERT_TRUE(coveredByAnAnswer()) << log();
    ASSERT_TRUE(broughtBackFromTheTray()) << log();
    EXPECT_TRUE(itsCardAnswered()) << log();

    // A click elsewhere on the screen puts the card away, unanswered.
    ASSERT_TRUE(finishedCountdown(threeSeconds)) << log();
    ASSERT_TRUE(desktop.clickAt(QPoint(20, desktop.screenSize().height() - 20))) << desktop.error().toStdString();
    EXPECT_TRUE(goneButPending(QStringLiteral("click_outside"), 0)) << log();

    // Shown again from the tray, the card comes with the keyboard; the user goes back to the field,
    // where Escape, meant for the card, puts it away unanswered, and the field's dialog stays.
    ASSERT_TRUE(broughtBackFromTheTray()) << log();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.activeWindowTitle() == kCountdownCard; }, 10s))
        << "chosen in the tray, it came without the keyboard: " << desktop.activeWindowTitle().toStdString();
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.settledWindowFrame(kCountdownCard)) << log();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape"))) << desktop.error().toStdString();
    EXPECT_TRUE(goneButPending(QStringLiteral("escape_elsewhere"), 0)) << log();
    EXPECT_NE(desktop.targetProcessId(), 0) << "the Escape reached the field's dialog";

    // The window manager's close.
    ASSERT_TRUE(broughtBackAtTheNotch()) << log();
    ASSERT_TRUE(test::askWindowManagerToClose(display, kCountdownCard));
    EXPECT_TRUE(goneButPending(QStringLiteral("window_manager_close"), 0)) << log();

    // A reminder falls due beside it: Done on the reminder's card answers the reminder only; the
    // countdown's card stays up, waiting, and its own Done ends it.
    ASSERT_TRUE(broughtBackFromTheTray()) << log();
    ASSERT_TRUE(desktop.sayReminder(QStringLiteral("water the plants"), 6)) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.windowFrame(kReminderCard).has_value(); }, 40s)) << log();
    ASSERT_TRUE(cardShows()) << "the reminder's card put the countdown's away" << log();
    const std::optional<QRect> reminderCard = desktop.settledWindowFrame(kReminderCard);
    ASSERT_TRUE(reminderCard && desktop.settledWindowFrame(kCountdownCard)) << log();
    std::optional<QRect> reminderDone;
    for (const QRect& frame : desktop.ownElementFrames({QStringLiteral("push button")}, QStringLiteral("Done"))) {
        if (reminderCard->contains(frame.center()))
            reminderDone = frame;
    }
    ASSERT_TRUE(reminderDone) << "no Done on the reminder's card";
    const qsizetype clickedAway = putAway(QStringLiteral("click_outside"));
    ASSERT_TRUE(desktop.clickAt(reminderDone->center())) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(kReminderCard); }, 10s)) << log();
    EXPECT_TRUE(cardShows()) << "Done on the reminder's card put the countdown's away" << log();
    EXPECT_EQ(putAway(QStringLiteral("click_outside")), clickedAway) << log();
    EXPECT_TRUE(notchText().contains(kFinishedAtTheNotch)) << notchText().toStdString();
    EXPECT_TRUE(itsCardAnswered()) << log();

    // An answer up, and the countdown finishes beside it: Escape in the field puts away the
    // newest, the card (the countdown still waits), then the answer.
    const qsizetype escapedAway = putAway(QStringLiteral("escape_elsewhere"));
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("set a timer for 15 seconds"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("What's a 12 percent tip on 75 dollars?"))) << desktop.error().toStdString();
    ASSERT_TRUE(panel.figureIs(QStringLiteral("9"))) << panel.text().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return cardShows() && notchText().contains(kFinishedAtTheNotch); }, 40s)) << log();
    ASSERT_TRUE(desktop.windowFrame(test::ResearchPanelOnDesktop::title())) << "the answer went as the card came";
    ASSERT_TRUE(desktop.settledWindowFrame(kCountdownCard)) << log();
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape"))) << desktop.error().toStdString();
    EXPECT_TRUE(goneButPending(QStringLiteral("escape_elsewhere"), escapedAway)) << log();
    EXPECT_TRUE(desktop.windowFrame(test::ResearchPanelOnDesktop::title())) << "the answer went before the newer card";
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(test::ResearchPanelOnDesktop::title()); }, 10s)) << log();
    EXPECT_NE(desktop.targetProcessId(), 0) << "an Escape reached the field's dialog";

    // Only the user's answer on the card ends it: Escape there. Brought back with the user's click
    // on the notch, the card comes with the keyboard (the field had it), so Escape is the card's.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(broughtBackAtTheNotch()) << log();
    ASSERT_TRUE(desktop.settledWindowFrame(kCountdownCard)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.activeWindowTitle() == kCountdownCard; }, 10s))
        << "brought back at the notch, it came without the keyboard: " << desktop.activeWindowTitle().toStdString();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return putAway(QStringLiteral("escape pending=no")) == 1; }, 10s)) << log();
    EXPECT_TRUE(over()) << "the notch still shows " << notchText().toStdString() << log();

    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// A finished countdown put away without an answer, and then Ploxen ends: killed outright, quit
// from the tray menu, or stopped by the system (SIGTERM), with and without a work timer running.
// Started again, the countdown still waits for its answer: its card comes up by itself, ringing
// again (its Stop Sound there), leaving the keyboard in the field, the notch says "Countdown
// Finished" (before the work timer) and the tray menu has its line. Its Done ends it, and the next
// start brings nothing back.
TEST(AlertCardsOnDesktop, AFinishedCountdownLeftWaitingIsWaitingAgainAfterEveryEndingOfPloxen)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto notchText = [&] { return desktop.windowFrame(kNotch) ? test::UiSnapshot::windowText(socket, kNotch) : QString(); };
    const auto cardShows = [&] { return desktop.windowFrame(kCountdownCard).has_value(); };
    const auto alarms = [&] { return desktop.logText().count(QStringLiteral("Playing loop: timerAlarm owner=countdown-due")); };
    const QString trayLine = QStringLiteral("Timer: Finished (Countdown)");

    enum class Ending { killed, quitFromTheTray, stoppedBySystem };
    const struct {
        const char* name;
        Ending ending;
        bool working;
    } rows[] = {
        {"killed", Ending::killed, false},
        {"quit from the tray menu", Ending::quitFromTheTray, false},
        {"stopped by the system", Ending::stoppedBySystem, false},
        {"killed, a work timer running", Ending::killed, true},
        {"quit from the tray menu, a work timer running", Ending::quitFromTheTray, true},
        {"stopped by the system, a work timer running", Ending::stoppedBySystem, true},
    };
    bool working = false;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
        if (row.working && !working) {
            ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("start a work timer for the newsletter"))) << desktop.error().toStdString();
            ASSERT_TRUE(test::waitUntil([&] { return notchText().contains(kWorkTimerAtTheNotch); }, 30s))
                << "no work timer at the notch: " << notchText().toStdString() << log();
            ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();
            working = true;
        }
        // The countdown finishes while the user types in the field; a click elsewhere puts its card
        // away unanswered.
        const qsizetype rang = alarms();
        ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("set a timer for 3 seconds"))) << desktop.error().toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return cardShows() && alarms() > rang && notchText().contains(kFinishedAtTheNotch); }, 40s))
            << "no finished countdown: " << notchText().toStdString() << log();
        ASSERT_TRUE(desktop.settledWindowFrame(kCountdownCard)) << log();
        ASSERT_TRUE(desktop.clickAt(QPoint(20, desktop.screenSize().height() - 20))) << desktop.error().toStdString();
        ASSERT_TRUE(test::waitUntil([&] {
            return !cardShows() && desktop.logText().contains(QStringLiteral("Countdown alert put away without an answer way=click_outside pending=yes"));
        }, 15s)) << log();
        ASSERT_TRUE(test::waitUntil([&] { return notchText().contains(kFinishedAtTheNotch); }, 10s)) << notchText().toStdString();

        switch (row.ending) {
        case Ending::killed:
            ASSERT_TRUE(desktop.killPloxen()) << desktop.error().toStdString();
            break;
        case Ending::quitFromTheTray:
            ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Quit Ploxen"))) << desktop.error().toStdString();
            ASSERT_TRUE(test::waitUntil([&] { return !desktop.ploxenRunning(); }, 20s)) << "Quit did not end it: " << log();
            break;
        case Ending::stoppedBySystem:
            ASSERT_TRUE(desktop.stopPloxen()) << desktop.error().toStdString();
            break;
        }
        ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();

        // Back as the start-up shows a countdown that finished while Ploxen was not running.
        EXPECT_TRUE(test::waitUntil([&] { return cardShows() && notchText().contains(kFinishedAtTheNotch); }, 40s))
            << "not waiting after the start: " << notchText().toStdString() << log();
        ASSERT_TRUE(desktop.settledWindowFrame(kCountdownCard)) << log();
        EXPECT_TRUE(test::waitUntil([&] { return alarms() > 0; }, 10s)) << "it came back silent\n" << log();
        EXPECT_TRUE(desktop.ownElementFrame({QStringLiteral("push button")}, QStringLiteral("Stop Sound")))
            << "the ringing card offers no Stop Sound";
        EXPECT_EQ(desktop.activeWindowTitle(), QStringLiteral("Target")) << "it took the keyboard from the field";
        EXPECT_TRUE(desktop.chooseTrayMenuItem(trayLine)) << "no line in the tray menu: " << desktop.error().toStdString();
        ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Done"), 10s)) << desktop.error().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return !cardShows() && !notchText().contains(kFinishedAtTheNotch); }, 10s))
            << notchText().toStdString() << log();
        // The work timer, running all along, is at the notch again.
        if (working)
            EXPECT_TRUE(test::waitUntil([&] { return notchText().contains(kWorkTimerAtTheNotch); }, 10s)) << notchText().toStdString();
        ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();
    }

    // Answered, it stays answered: the next start brings nothing back.
    ASSERT_TRUE(desktop.killPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return notchText().contains(kWorkTimerAtTheNotch); }, 30s))
        << "the work timer is not at the notch: " << notchText().toStdString() << log();
    EXPECT_FALSE(cardShows()) << log();
    EXPECT_FALSE(notchText().contains(kFinishedAtTheNotch)) << notchText().toStdString();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Two people use Ploxen on one machine, signing in and out in the account popover from the tray.
// Ada's countdown finishes and she puts its card away without answering it; she signs out. Her
// countdown goes with her: its card and the notch's "Countdown Finished" go, and while Grace is
// signed in (in that run and after a kill and relaunch that restores her session) nothing of it
// is on screen: the notch shows Grace's own work timer, which a waiting countdown would come
// before. Ada signs in again and it is back waiting for her answer (ringing, at the notch and in the tray
// menu); her Done there ends it, and her next start brings nothing back.
TEST(AlertCardsOnDesktop, AFinishedCountdownWaitingForItsAnswerGoesAndComesBackWithItsAccount)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTarget() && desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("productionQualityProfileVersion"), QStringLiteral("integer"), 2)
                && desktop.setPreference(QStringLiteral("selectedProvider"), QStringLiteral("string"), QStringLiteral("groq-cloud")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
    const QString ada = QStringLiteral("ada@example.com");
    const QString grace = QStringLiteral("grace@example.com");
    desktop.backend().addUser(ada, QStringLiteral("correct horse"));
    desktop.backend().addUser(grace, QStringLiteral("battery staple"));
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString() << "\n" << log();
    const auto notchText = [&] { return desktop.windowFrame(kNotch) ? test::UiSnapshot::windowText(socket, kNotch) : QString(); };
    const auto cardShows = [&] { return desktop.windowFrame(kCountdownCard).has_value(); };
    const auto alarms = [&] { return desktop.logText().count(QStringLiteral("Playing loop: timerAlarm owner=countdown-due")); };
    const QString trayLine = QStringLiteral("Timer: Finished (Countdown)");
    const QStringList button{QStringLiteral("push button")};
    const auto signIn = [&](const QString& who, const QString& password) {
        return desktop.focusTarget() && desktop.signInWithPassword(who, password)
               && desktop.waitForLog(QStringLiteral("Post-auth refresh finished"), 30s);
    };
    const auto signOut = [&] {
        const qsizetype before = desktop.logText().count(QStringLiteral("Sign out successful"));
        if (!desktop.focusTarget() || !desktop.openAccountPopover() || !desktop.clickOwnElement(button, QStringLiteral("Sign Out"), 20s))
            return false;
        return test::waitUntil([&] { return desktop.logText().count(QStringLiteral("Sign out successful")) > before; }, 30s);
    };
    // Nothing of Ada's countdown while Grace is signed in: her work timer is what the notch shows.
    const auto gracesOwnTimerAtTheNotch = [&] {
        return test::waitUntil([&] { return notchText().contains(kWorkTimerAtTheNotch); }, 30s) && !cardShows()
               && !notchText().contains(kFinishedAtTheNotch);
    };

    ASSERT_TRUE(signIn(ada, QStringLiteral("correct horse"))) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("set a timer for 3 seconds"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return cardShows() && alarms() > 0 && notchText().contains(kFinishedAtTheNotch); }, 40s))
        << "no finished countdown: " << notchText().toStdString() << log();
    ASSERT_TRUE(desktop.settledWindowFrame(kCountdownCard)) << log();
    ASSERT_TRUE(desktop.clickAt(QPoint(20, desktop.screenSize().height() - 20))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] {
        return !cardShows() && desktop.logText().contains(QStringLiteral("Countdown alert put away without an answer way=click_outside pending=yes"));
    }, 15s)) << log();
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();

    // Ada signs out: her countdown goes with her.
    ASSERT_TRUE(signOut()) << desktop.error().toStdString() << "\n" << log();
    EXPECT_TRUE(test::waitUntil([&] { return !cardShows() && !notchText().contains(kFinishedAtTheNotch); }, 15s))
        << "still waiting after the sign-out: " << notchText().toStdString() << log();

    // Grace signs in and starts her own work timer; nothing of Ada's countdown, in this run and
    // after a kill and relaunch that restores her session.
    ASSERT_TRUE(signIn(grace, QStringLiteral("battery staple"))) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("start a work timer for the quarterly figures"))) << desktop.error().toStdString();
    EXPECT_TRUE(gracesOwnTimerAtTheNotch()) << "Ada's countdown is Grace's: " << notchText().toStdString() << log();
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();
    ASSERT_TRUE(desktop.killPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString() << "\n" << log();
    EXPECT_TRUE(gracesOwnTimerAtTheNotch()) << "Ada's countdown is Grace's after the relaunch: " << notchText().toStdString() << log();

    // Ada signs in again: her countdown is back waiting for her answer, ringing.
    ASSERT_TRUE(signOut()) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(signIn(ada, QStringLiteral("correct horse"))) << desktop.error().toStdString() << "\n" << log();
    EXPECT_TRUE(test::waitUntil([&] { return cardShows() && notchText().contains(kFinishedAtTheNotch); }, 30s))
        << "not back with Ada: " << notchText().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return alarms() > 0; }, 10s)) << "it came back silent\n" << log();
    ASSERT_TRUE(desktop.chooseTrayMenuItem(trayLine)) << "no line in the tray menu: " << desktop.error().toStdString();
    ASSERT_TRUE(desktop.settledWindowFrame(kCountdownCard)) << log();
    ASSERT_TRUE(desktop.clickOwnElement(button, QStringLiteral("Done"), 10s)) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !cardShows() && !notchText().contains(kFinishedAtTheNotch); }, 10s))
        << notchText().toStdString() << log();

    // Answered by Ada, it is over: her next start brings nothing back.
    ASSERT_TRUE(desktop.killPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("start a work timer for the invoices"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return notchText().contains(kWorkTimerAtTheNotch); }, 30s)) << notchText().toStdString() << log();
    EXPECT_FALSE(cardShows()) << log();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// The keyboard user: a reminder's card and a finished countdown's card come up while the user
// types in the field, and leave the keyboard there. Alt+Tab reaches each, as it reaches the main
// window; there Tab walks its buttons, Space or Return presses the one reached, and Escape closes
// the card as its close button does. The next card of the same kind opens as the first did, with
// no button holding the focus. Judged by the window with the keyboard, the control with the
// focus (as the application describes it), the cards on screen, the alarm's sound and the log.
TEST(AlertCardsOnDesktop, AKeyboardUserReachesACardThatCameUpByItselfWithAltTabAndAnswersItWithItsKeys)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto heard = [&] { return desktop.ownAnnouncements().join(QStringLiteral(" | ")).toStdString(); };
    // Said once since `before` announcements, after the card went.
    const auto saidOnce = [&](qsizetype before, const QString& words) {
        return test::waitUntil([&] { return desktop.ownAnnouncements().mid(before).count(words) == 1; }, 10s);
    };
    const auto notchText = [&] { return desktop.windowFrame(kNotch) ? test::UiSnapshot::windowText(socket, kNotch) : QString(); };
    const auto focusedIn = [&](const QString& title) {
        const std::optional<test::UiSnapshot> look = test::UiSnapshot::describe(socket);
        const test::UiWindow* window = look ? look->window(title) : nullptr;
        const test::UiItem* item = window ? window->focusItem() : nullptr;
        return item ? item->accessibleName : QString();
    };
    // The alarm as the sound server hears it: a stream of the application's.
    const auto alarmPlays = [&] {
        return desktop.pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")})
            .contains(QStringLiteral("application.process.id = \"%1\"").arg(desktop.ploxenProcessId()));
    };
    // What a screen reader is told has the focus in the card the keyboard reached: its element as
    // the bus gives it ("push button “Done”"), or nothing.
    const auto busFocus = [&] {
        std::optional<test::PloxenOnDesktop::OwnControl> at;
        // The bus tells the focus a moment after the window has the keyboard.
        test::waitUntil([&] { return (at = desktop.ownFocus()).has_value(); }, 5s);
        return at ? at->describe() : QStringLiteral("nothing");
    };
    // Up by itself while the user is in the field, which keeps the keyboard; Alt+Tab from there
    // gives it the keyboard.
    const auto reachedWithAltTab = [&](const QString& title) {
        if (!test::waitUntil([&] { return desktop.windowFrame(title).has_value(); }, 40s))
            return testing::AssertionFailure() << title.toStdString() << " never came up";
        if (!desktop.settledWindowFrame(title))
            return testing::AssertionFailure() << title.toStdString() << " never came to rest";
        if (desktop.activeWindowTitle() != QStringLiteral("Target"))
            return testing::AssertionFailure() << "the keyboard went to " << desktop.activeWindowTitle().toStdString();
        if (!desktop.pressKey(QStringLiteral("alt+Tab")))
            return testing::AssertionFailure() << desktop.error().toStdString();
        if (!test::waitUntil([&] { return desktop.activeWindowTitle() == title && desktop.ownActiveWindows().contains(title); }, 10s))
            return testing::AssertionFailure() << "Alt+Tab went to " << desktop.activeWindowTitle().toStdString();
        return testing::AssertionSuccess();
    };
    // Tab, at a person's pace, until the button named `name` has the focus.
    const auto tabTo = [&](const QString& title, const QString& name) {
        QStringList walked;
        for (int press = 0; press < 8; ++press) {
            if (focusedIn(title) == name)
                return testing::AssertionSuccess();
            const QString before = focusedIn(title);
            if (!desktop.tapKey(QStringLiteral("Tab")))
                return testing::AssertionFailure() << desktop.error().toStdString();
            test::waitUntil([&] { return focusedIn(title) != before; }, 3s);
            walked << focusedIn(title);
        }
        return testing::AssertionFailure() << "Tab never reached " << name.toStdString() << ": " << walked.join(", ").toStdString();
    };
    const auto reminderPutAway = [&] { return desktop.logText().count(QStringLiteral("Due alert put away without an answer")); };
    // The cards' buttons, each of which acts on a single key.
    const QStringList buttons{QStringLiteral("Stop Sound"), QStringLiteral("Snooze 10m"), QStringLiteral("Done"), QStringLiteral("Close")};

    // A reminder's card: Snooze 10m, pressed with Space. It opens with no button holding the focus.
    ASSERT_TRUE(desktop.sayReminder(QStringLiteral("stretch your legs"), 6)) << desktop.error().toStdString() << log();
    ASSERT_TRUE(reachedWithAltTab(kReminderCard)) << log();
    const QString reminderOpensOn = focusedIn(kReminderCard);
    const QString reminderHeardOn = busFocus();
    EXPECT_FALSE(buttons.contains(reminderOpensOn)) << "it opened on " << reminderOpensOn.toStdString();
    ASSERT_TRUE(tabTo(kReminderCard, QStringLiteral("Snooze 10m"))) << log();
    qsizetype said = desktop.ownAnnouncements().size();
    ASSERT_TRUE(desktop.tapKey(QStringLiteral("space"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(kReminderCard) && !notchText().contains(kReminderCard); }, 10s))
        << "Space did not snooze it: " << notchText().toStdString() << log();
    EXPECT_EQ(reminderPutAway(), 0) << "taken for a card put away";
    EXPECT_TRUE(saidOnce(said, QStringLiteral("Reminder snoozed for 10 minutes."))) << heard();

    // A reminder that falls due while another's card shows takes its place; snoozed there, the
    // first comes back on the card at once, as the card goes: it opens as the first card did,
    // not on the Snooze 10m just pressed.
    const auto cardShows = [&](const QString& words) {
        return test::waitUntil([&] { return desktop.windowFrame(kReminderCard) && test::UiSnapshot::windowText(socket, kReminderCard).contains(words); },
                               40s);
    };
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayReminder(QStringLiteral("feed the cat"), 12)) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.sayReminder(QStringLiteral("water the basil"), 12)) << desktop.error().toStdString() << log();
    ASSERT_TRUE(cardShows(QStringLiteral("feed the cat"))) << log();
    ASSERT_TRUE(cardShows(QStringLiteral("water the basil"))) << "the later reminder never took the card: " << log();
    ASSERT_TRUE(reachedWithAltTab(kReminderCard)) << log();
    ASSERT_TRUE(tabTo(kReminderCard, QStringLiteral("Snooze 10m"))) << log();
    ASSERT_TRUE(desktop.tapKey(QStringLiteral("space"))) << desktop.error().toStdString();
    ASSERT_TRUE(cardShows(QStringLiteral("feed the cat"))) << "the first reminder never came back: " << log();
    if (desktop.activeWindowTitle() != kReminderCard)
        ASSERT_TRUE(desktop.pressKey(QStringLiteral("alt+Tab"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.activeWindowTitle() == kReminderCard; }, 10s)) << desktop.activeWindowTitle().toStdString();
    EXPECT_EQ(focusedIn(kReminderCard), reminderOpensOn) << "the card that came back opened otherwise";
    EXPECT_EQ(busFocus(), reminderHeardOn) << "a reader hears the card that came back otherwise";
    ASSERT_TRUE(tabTo(kReminderCard, QStringLiteral("Done"))) << log();
    ASSERT_TRUE(desktop.tapKey(QStringLiteral("space"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(kReminderCard); }, 10s)) << log();

    // Another: it opens as the first did, not on the Snooze 10m pressed there (a Return at once
    // would snooze it), and a reader is told so; Escape on it closes it as its close button does
    // (it rings again later), and says so.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayReminder(QStringLiteral("drink some water"), 6)) << desktop.error().toStdString() << log();
    ASSERT_TRUE(reachedWithAltTab(kReminderCard)) << log();
    EXPECT_EQ(focusedIn(kReminderCard), reminderOpensOn) << "the next card opened otherwise";
    EXPECT_EQ(busFocus(), reminderHeardOn) << "a reader hears the next card otherwise";
    said = desktop.ownAnnouncements().size();
    ASSERT_TRUE(desktop.tapKey(QStringLiteral("Escape"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] {
        return !desktop.windowFrame(kReminderCard) && desktop.logText().contains(QStringLiteral("Due alert put away without an answer way=escape "));
    }, 10s)) << log();
    EXPECT_TRUE(saidOnce(said, QStringLiteral("Reminder put away; it comes back in 2 minutes."))) << heard();

    // One more after the card put away by Escape: it opens as the first did too.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayReminder(QStringLiteral("call the bakery"), 6)) << desktop.error().toStdString() << log();
    ASSERT_TRUE(reachedWithAltTab(kReminderCard)) << log();
    EXPECT_EQ(focusedIn(kReminderCard), reminderOpensOn) << "the card after an Escape opened otherwise";
    EXPECT_EQ(busFocus(), reminderHeardOn) << "a reader hears the card after an Escape otherwise";
    ASSERT_TRUE(tabTo(kReminderCard, QStringLiteral("Done"))) << log();
    said = desktop.ownAnnouncements().size();
    ASSERT_TRUE(desktop.tapKey(QStringLiteral("Return"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(kReminderCard); }, 10s)) << log();
    EXPECT_TRUE(saidOnce(said, QStringLiteral("Reminder marked done."))) << heard();

    // A finished countdown's card: Stop Sound with Return silences it and leaves the card up;
    // Done with Space ends the countdown.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("set a timer for 3 seconds"))) << desktop.error().toStdString();
    ASSERT_TRUE(reachedWithAltTab(kCountdownCard)) << log();
    const QString countdownOpensOn = focusedIn(kCountdownCard);
    const QString countdownHeardOn = busFocus();
    EXPECT_FALSE(buttons.contains(countdownOpensOn)) << "it opened on " << countdownOpensOn.toStdString();
    ASSERT_TRUE(test::waitUntil(alarmPlays, 10s)) << "no alarm";
    ASSERT_TRUE(tabTo(kCountdownCard, QStringLiteral("Stop Sound"))) << log();
    ASSERT_TRUE(desktop.tapKey(QStringLiteral("Return"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !alarmPlays(); }, 10s)) << "Return did not stop the sound";
    EXPECT_TRUE(desktop.windowFrame(kCountdownCard).has_value()) << "Stop Sound put the card away";
    ASSERT_TRUE(tabTo(kCountdownCard, QStringLiteral("Done"))) << log();
    said = desktop.ownAnnouncements().size();
    ASSERT_TRUE(desktop.tapKey(QStringLiteral("space"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(kCountdownCard) && !notchText().contains(QStringLiteral("Countdown")); }, 10s))
        << "Space did not answer it: " << notchText().toStdString() << log();
    EXPECT_TRUE(saidOnce(said, QStringLiteral("Countdown alert dismissed"))) << heard();

    // Another: it opens as the first did, not on the Done pressed there; Escape on it ends the
    // countdown.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("set a timer for 3 seconds"))) << desktop.error().toStdString();
    ASSERT_TRUE(reachedWithAltTab(kCountdownCard)) << log();
    EXPECT_EQ(focusedIn(kCountdownCard), countdownOpensOn) << "the next card opened otherwise";
    EXPECT_EQ(busFocus(), countdownHeardOn) << "a reader hears the next card otherwise";
    said = desktop.ownAnnouncements().size();
    ASSERT_TRUE(desktop.tapKey(QStringLiteral("Escape"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] {
        return !desktop.windowFrame(kCountdownCard) && !notchText().contains(QStringLiteral("Countdown"))
               && desktop.logText().contains(QStringLiteral("Countdown alert put away without an answer way=escape pending=no"));
    }, 10s)) << notchText().toStdString() << log();
    EXPECT_TRUE(saidOnce(said, QStringLiteral("Countdown alert dismissed"))) << heard();

    // One more after the card put away by Escape: it opens as the first did too.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("set a timer for 3 seconds"))) << desktop.error().toStdString();
    ASSERT_TRUE(reachedWithAltTab(kCountdownCard)) << log();
    EXPECT_EQ(focusedIn(kCountdownCard), countdownOpensOn) << "the card after an Escape opened otherwise";
    EXPECT_EQ(busFocus(), countdownHeardOn) << "a reader hears the card after an Escape otherwise";
    ASSERT_TRUE(tabTo(kCountdownCard, QStringLiteral("Done"))) << log();
    ASSERT_TRUE(desktop.tapKey(QStringLiteral("space"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(kCountdownCard); }, 10s)) << log();

    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
