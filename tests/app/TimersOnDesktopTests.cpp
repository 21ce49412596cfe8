// Spoken timers through the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h): a
// work timer shows in the tray and on its page and its stop adds a session; a
// countdown shows its pill at the top of the screen and pastes nothing into the field the user
// works in; the pill opens the timer card, which takes no focus, stays on every desktop and goes
// on a click elsewhere; a countdown that ends raises the "Countdown Finished" card, which "Done"
// answers; a click elsewhere puts the card away, and the finished countdown waits at the notch,
// whose pill brings its card back to be answered.

#include "support/AnswersOnDesktop.h"
#include "support/DesktopScreen.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/StoredHistory.h"
#include "support/UiSnapshot.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kTimerPill = QStringLiteral("Ploxen status");
const QString kTimerCard = QStringLiteral("Ploxen timer panel");
const QString kCountdownFinished = QStringLiteral("Countdown Finished");

class TimersOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        PLOXEN_NEEDS_DESKTOP(desktop);
        ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
        desktop.enableAutomation();
        ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.signIn()) << desktop.error().toStdString() << "\n" << log();
    }

    // What the user says, as the recogniser would hand it over.
    bool say(const QString& text)
    {
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text));
        return desktop.openUrl(QStringLiteral("ploxen://qa/dictation?text=%1&targetbundle=Zenity").arg(encoded));
    }

    // A window property as xprop prints it.
    QString windowProperty(const QString& title, const QString& property)
    {
        QProcess xprop;
        xprop.setProcessEnvironment(desktop.environment());
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-name"), title, property});
        return xprop.waitForFinished(10000) ? QString::fromUtf8(xprop.readAllStandardOutput()) : QString();
    }

    // The window manager keeps the window on every desktop (the desktop "all", 0xFFFFFFFF).
    bool onEveryDesktop(const QString& title)
    {
        return windowProperty(title, QStringLiteral("_NET_WM_DESKTOP")).trimmed().endsWith(QStringLiteral("= 4294967295"));
    }

    bool shows(const QString& title) const { return desktop.windowFrame(title).has_value(); }
    std::string log() const { return desktop.logText().toStdString(); }

    test::PloxenOnDesktop desktop;
};

TEST_F(TimersOnDesktop, ACountdownShowsItsPillAndCardAndAFinishedOneItsAlert)
{
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    const QString field = desktop.activeWindowTitle();

    // "set a timer for two minutes" starts a countdown whose pill shows; nothing is pasted.
    ASSERT_TRUE(say(QStringLiteral("set a timer for two minutes")));
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Time command ran presentation=toast"), 30s)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return shows(kTimerPill); }, 10s)) << log();

    // The pill opens the timer card under it: on every desktop, and the field keeps the focus.
    // The capsule grows into its place over 0.3 s after it appears, and stands lower while the
    // recording pill above it shows the command's result (0.35 s); a user's click comes once it
    // stands still, where it is then.
    const std::optional<QRect> settledPill = desktop.settledWindowFrame(kTimerPill);
    ASSERT_TRUE(settledPill) << "the timer pill did not come to rest\n" << log();
    const QRect pill = *settledPill;
    EXPECT_LT(pill.top(), 60) << "the pill hangs at the top of the screen";
    EXPECT_NEAR(pill.center().x(), desktop.screenSize().width() / 2, 2);
    ASSERT_TRUE(desktop.clickAt(pill.center()));
    ASSERT_TRUE(test::waitUntil([&] { return shows(kTimerCard); }, 10s)) << log();
    EXPECT_TRUE(onEveryDesktop(kTimerCard)) << windowProperty(kTimerCard, QStringLiteral("_NET_WM_DESKTOP")).toStdString();
    EXPECT_EQ(desktop.activeWindowTitle(), field);
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();

    // A click elsewhere closes the card, and the pill comes back.
    ASSERT_TRUE(desktop.clickAt(QPoint(20, desktop.screenSize().height() - 20)));
    EXPECT_TRUE(test::waitUntil([&] { return !shows(kTimerCard); }, 10s));
    EXPECT_TRUE(test::waitUntil([&] { return shows(kTimerPill); }, 10s));

    // A countdown of five seconds replaces it and, when it ends, the alert card says so.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(say(QStringLiteral("set a timer for 5 seconds")));
    ASSERT_TRUE(test::waitUntil([&] { return shows(kCountdownFinished); }, 40s)) << log();
    EXPECT_TRUE(desktop.logText().contains(QStringLiteral("Countdown completed - refreshing notch UI"))) << log();
    EXPECT_TRUE(onEveryDesktop(kCountdownFinished));
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Done"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !shows(kCountdownFinished); }, 10s));
    EXPECT_TRUE(test::waitUntil([&] { return !shows(kTimerPill); }, 10s)) << "nothing is left to show at the notch";
    // Shown again for the next one, still on every desktop; a click elsewhere puts the card away
    // but not the finished countdown, which waits at the notch until the user answers its card.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(say(QStringLiteral("set a timer for 3 seconds")));
    ASSERT_TRUE(test::waitUntil([&] { return shows(kCountdownFinished); }, 40s)) << log();
    EXPECT_TRUE(onEveryDesktop(kCountdownFinished));
    EXPECT_TRUE(shows(kTimerPill));
    ASSERT_TRUE(desktop.clickAt(QPoint(20, desktop.screenSize().height() - 20)));
    EXPECT_TRUE(test::waitUntil([&] { return !shows(kCountdownFinished); }, 10s));
    EXPECT_TRUE(shows(kTimerPill)) << "the finished countdown still waits at the notch\n" << log();
    const std::optional<QRect> waiting = desktop.settledWindowFrame(kTimerPill);
    ASSERT_TRUE(waiting && desktop.clickAt(waiting->center())) << log();
    ASSERT_TRUE(test::waitUntil([&] { return shows(kCountdownFinished); }, 10s)) << "the pill brings its card back\n" << log();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Done"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !shows(kCountdownFinished); }, 10s));
    EXPECT_TRUE(test::waitUntil([&] { return !shows(kTimerPill); }, 10s)) << log();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

TEST_F(TimersOnDesktop, ASpokenWorkTimerShowsInTheTrayAndOnItsPageAndStoppingItAddsASession)
{
    const QStringList label{QStringLiteral("label"), QStringLiteral("static")};
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(say(QStringLiteral("start a work timer for writing")));
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Time command ran presentation=toast"), 30s)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return shows(kTimerPill); }, 10s)) << log();

    // The tray's entry opens the work timer page, where the timer runs.
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Open Work Timer"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(label, QStringLiteral("0 sessions")).has_value(); }, 20s)) << log();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(label, QStringLiteral("writing")).has_value(); }, 15s));

    // Stopped by voice: the timer leaves the notch and the page counts its session.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(say(QStringLiteral("stop timer")));
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(label, QStringLiteral("1 session")).has_value(); }, 30s)) << log();
    EXPECT_TRUE(test::waitUntil([&] { return !shows(kTimerPill); }, 10s));
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// A countdown and the work timer both running, each spoken on the AI chord: every command reaches
// the timer it names, judged by the command's answer in history, the work sessions the account
// stores, the work timer page and the countdown's pill, which stays while only the work timer stops.
TEST(SpokenTimersOnDesktop, EachCommandReachesTheTimerItNames)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto storedSessions = [&] {
        QTemporaryDir copy;
        return copy.isValid() && desktop.copyHomeTo(copy.path()) ? test::storedHistoryEntries(copy.path(), QStringLiteral("workTimerSessions"))
                                                                 : QList<QJsonObject>{};
    };

    ASSERT_TRUE(test::sayAndHear(desktop, QStringLiteral("start the work timer for the quarterly figures"),
                                 QStringLiteral("Timer started: the quarterly figures")))
        << test::newestAnswer(desktop).toStdString() << log();
    ASSERT_TRUE(test::sayAndHear(desktop, QStringLiteral("set a timer for 20 minutes"), QStringLiteral("Countdown started: 20:00")))
        << test::newestAnswer(desktop).toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.windowFrame(kTimerPill).has_value(); }, 10s)) << log();

    // Named, the work timer pauses and stops while the countdown runs on.
    EXPECT_TRUE(test::sayAndHear(desktop, QStringLiteral("pause my work session"), QStringLiteral("Timer paused")))
        << test::newestAnswer(desktop).toStdString() << log();
    EXPECT_TRUE(test::sayAndHear(desktop, QStringLiteral("end my focus session"), QStringLiteral("Timer stopped: the quarterly figures")))
        << test::newestAnswer(desktop).toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return storedSessions().size() == 1; }, 15s)) << log();
    if (const QList<QJsonObject> sessions = storedSessions(); !sessions.isEmpty())
        EXPECT_EQ(sessions.first().value(QStringLiteral("taskName")).toString(), QStringLiteral("the quarterly figures"));
    EXPECT_TRUE(desktop.windowFrame(kTimerPill).has_value()) << "the countdown still runs";
    EXPECT_TRUE(test::sayAndHear(desktop, QStringLiteral("how much time is left on the countdown"), QStringLiteral("Countdown ")))
        << test::newestAnswer(desktop).toStdString() << log();
    EXPECT_FALSE(test::newestAnswer(desktop).contains(QStringLiteral("stopped"))) << test::newestAnswer(desktop).toStdString();

    // The work timer page counts the one session.
    const QStringList label{QStringLiteral("label"), QStringLiteral("static")};
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Open Work Timer"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(label, QStringLiteral("1 session")).has_value(); }, 20s)) << log();

    // Named, the countdown goes and takes its pill with it; with no work timer running, a work
    // timer command says so instead of touching anything else.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    EXPECT_TRUE(test::sayAndHear(desktop, QStringLiteral("ditch the countdown"), QStringLiteral("Countdown stopped")))
        << test::newestAnswer(desktop).toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(kTimerPill).has_value(); }, 10s)) << log();
    EXPECT_TRUE(test::sayAndHear(desktop, QStringLiteral("stop the focus timer"), QStringLiteral("No active timer")))
        << test::newestAnswer(desktop).toStdString() << log();
    EXPECT_EQ(storedSessions().size(), 1);
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Two countdowns said on the AI chord ten seconds apart. One countdown runs at a time: the second
// takes the first's place, and the pill says so in words a screen reader reads too, for long
// enough to read them; the countdown left is the four-minute one, and History keeps the words.
TEST(SpokenTimersOnDesktop, ASecondCountdownSaysOnScreenThatItReplacesTheFirst)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString socket = test::inspectWindows(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    // The seconds the timer pill shows left, none while it shows no countdown.
    const auto pillSecondsLeft = [&]() -> std::optional<int> {
        const QRegularExpressionMatch time = QRegularExpression(QStringLiteral("Countdown (\\d\\d):(\\d\\d)"))
                                                 .match(test::UiSnapshot::windowText(socket, kTimerPill));
        if (!time.hasMatch())
            return std::nullopt;
        return time.captured(1).toInt() * 60 + time.captured(2).toInt();
    };

    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("put a timer on for two minutes"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return test::newestAnswer(desktop) == QStringLiteral("Countdown started: 02:00"); }, 30s))
        << test::newestAnswer(desktop).toStdString() << log();
    // Ten seconds on, as the pill counts them.
    ASSERT_TRUE(test::waitUntil([&] { return pillSecondsLeft().value_or(120) <= 110; }, 30s))
        << test::UiSnapshot::windowText(socket, kTimerPill).toStdString() << log();

    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("get a four minute timer going"))) << desktop.error().toStdString();
    const QString replacing = QStringLiteral("Countdown started: 04:00, replacing the running countdown (01:");
    const auto onScreen = [&] {
        for (const QString& name : desktop.ownElementNames({QStringLiteral("label"), QStringLiteral("static")})) {
            if (name.startsWith(replacing) && name.endsWith(QStringLiteral(" left)")))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(test::waitUntil(onScreen, 30s))
        << desktop.ownElementNames({QStringLiteral("label"), QStringLiteral("static")}).join(QStringLiteral(" | ")).toStdString() << log();
    QElapsedTimer shownFor;
    shownFor.start();
    std::printf("[look] %s\n", test::keepScreenshot(desktop.screenshot(), QStringLiteral("countdown-replaced")).toStdString().c_str());
    EXPECT_TRUE(test::waitUntil([&] { return !onScreen(); }, 15s));
    EXPECT_GE(shownFor.elapsed(), 2500) << "the words went before they could be read";
    EXPECT_TRUE(test::newestAnswer(desktop).startsWith(replacing)) << test::newestAnswer(desktop).toStdString();

    // One countdown is left, the four-minute one.
    EXPECT_TRUE(test::waitUntil([&] { return pillSecondsLeft().value_or(0) > 200; }, 10s))
        << test::UiSnapshot::windowText(socket, kTimerPill).toStdString();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// Timer commands said with padding, and a countdown said with its reason: the reason starts the
// countdown, and each padded command reaches the timer it names.
TEST(SpokenTimersOnDesktop, PaddedCommandsAndACountdownWithItsReasonReachTheirTimer)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };

    ASSERT_TRUE(test::sayAndHear(desktop, QStringLiteral("Okay, start the work timer for the invoices, please."),
                                 QStringLiteral("Timer started: the invoices")))
        << test::newestAnswer(desktop).toStdString() << log();
    ASSERT_TRUE(test::sayAndHear(desktop, QStringLiteral("Set a timer for 12 minutes so the rice doesn't burn."),
                                 QStringLiteral("Countdown started: 12:00")))
        << test::newestAnswer(desktop).toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.windowFrame(kTimerPill).has_value(); }, 10s)) << log();

    EXPECT_TRUE(test::sayAndHear(desktop, QStringLiteral("Please stop my work timer now, thank you."), QStringLiteral("Timer stopped: the invoices")))
        << test::newestAnswer(desktop).toStdString() << log();
    EXPECT_TRUE(desktop.windowFrame(kTimerPill).has_value()) << "the countdown still runs";
    EXPECT_TRUE(test::sayAndHear(desktop, QStringLiteral("Oh never mind, cancel the countdown."), QStringLiteral("Countdown stopped")))
        << test::newestAnswer(desktop).toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(kTimerPill).has_value(); }, 10s)) << log();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

// A work timer runs when the user starts a meeting with its chord: while the meeting records, the
// notch shows the meeting and its running time, never the work timer, whose every refresh would
// take it back; once the meeting has been saved, the work timer's pill is back.
TEST(SpokenTimersOnDesktop, WhileAMeetingRecordsTheNotchShowsTheMeetingNotTheWorkTimer)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    // What the notch's pill says, as a screen reader reads it.
    const auto atTheNotch = [&](const QString& pattern) {
        const QRegularExpression shown(pattern);
        const QStringList names = desktop.ownElementNames({QStringLiteral("push button")});
        return std::any_of(names.begin(), names.end(), [&](const QString& name) { return shown.match(name).hasMatch(); });
    };
    const QString workTimer = QStringLiteral("^Work Timer \\d{2}:\\d{2}$");

    ASSERT_TRUE(test::sayAndHear(desktop, QStringLiteral("start the work timer for the quarterly figures"),
                                 QStringLiteral("Timer started: the quarterly figures")))
        << test::newestAnswer(desktop).toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return atTheNotch(workTimer); }, 15s)) << "the work timer never showed at the notch\n" << log();
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();

    ASSERT_TRUE(desktop.meetingChord()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Starting session"), 30s)) << log();
    // Its running time has gone on through several of the work timer's refreshes.
    EXPECT_TRUE(test::waitUntil([&] { return atTheNotch(QStringLiteral("^Meeting 00:0[4-9]$")); }, 30s))
        << "the notch did not show the meeting: " << desktop.ownElementNames({QStringLiteral("push button")}).join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(atTheNotch(workTimer)) << "the work timer's pill shows beside the meeting";

    ASSERT_TRUE(desktop.meetingChord()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Session ended"), 60s)) << log();
    EXPECT_TRUE(test::waitUntil([&] { return atTheNotch(workTimer); }, 20s)) << "the work timer did not come back after the meeting\n" << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// A finished countdown rings, unanswered, while the user starts another on the AI chord, in
// English and in German: the first waits on, its card up and its alarm on. When the second finishes
// too, it takes the card; its Done brings the first one's card back, ringing, and only that one's
// own Done silences it. Then "stop the timer", said while only a finished countdown waits, ends it
// and says so, instead of saying no timer runs.
TEST(SpokenTimersOnDesktop, AFinishedCountdownWaitsForItsOwnAnswerWhateverIsStartedOrStoppedBesideIt)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto alarmPlays = [&] {
        return desktop.pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")})
            .contains(QStringLiteral("application.process.id = \"%1\"").arg(desktop.ploxenProcessId()));
    };
    const auto cardShows = [&] { return desktop.windowFrame(kCountdownFinished).has_value(); };
    const auto completions = [&] { return desktop.logText().count(QStringLiteral("Countdown completed - refreshing notch UI")); };
    const auto ringingCard = [&] {
        if (!test::waitUntil([&] { return cardShows() && alarmPlays(); }, 40s))
            return testing::AssertionFailure() << "no ringing card";
        if (!desktop.settledWindowFrame(kCountdownFinished))
            return testing::AssertionFailure() << "the card never came to rest";
        return testing::AssertionSuccess();
    };
    const auto done = [&] {
        const std::optional<QRect> card = desktop.settledWindowFrame(kCountdownFinished);
        for (const QRect& button : desktop.ownElementFrames({QStringLiteral("push button")}, QStringLiteral("Done"))) {
            if (card && card->contains(button.center()))
                return desktop.clickAt(button.center());
        }
        return false;
    };

    const struct {
        const char* language;
        QString startsAnother;
    } rounds[] = {
        {"English", QStringLiteral("set a timer for 8 seconds")},
        {"German", QStringLiteral("stell einen Timer auf acht Sekunden")},
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.language);
        ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("set a timer for 3 seconds"))) << desktop.error().toStdString();
        ASSERT_TRUE(ringingCard()) << log();
        ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();
        const qsizetype finished = completions();
        ASSERT_TRUE(test::sayAndHear(desktop, round.startsAnother, QStringLiteral("Countdown started: 00:08")))
            << test::newestAnswer(desktop).toStdString() << log();
        EXPECT_TRUE(cardShows() && alarmPlays()) << "starting another countdown put the finished one's card away or silenced it\n" << log();

        // The second one finishes: the card rings for it, the first waiting behind.
        ASSERT_TRUE(test::waitUntil([&] { return completions() > finished; }, 30s)) << log();
        ASSERT_TRUE(ringingCard()) << log();
        const qsizetype stillWaits = desktop.logText().count(QStringLiteral("Another finished countdown still waits"));
        ASSERT_TRUE(done()) << "no Done on the card";
        EXPECT_TRUE(test::waitUntil([&] { return desktop.logText().count(QStringLiteral("Another finished countdown still waits")) > stillWaits; }, 10s))
            << "the first one went with the second's answer\n" << log();
        EXPECT_TRUE(ringingCard()) << "the first one's card did not come back ringing\n" << log();
        ASSERT_TRUE(done()) << "no Done on the card";
        EXPECT_TRUE(test::waitUntil([&] { return !cardShows() && !alarmPlays(); }, 10s)) << "its own Done did not end it\n" << log();
        ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();
    }

    // "stop the timer" with a finished countdown waiting and no timer running.
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("set a timer for 3 seconds"))) << desktop.error().toStdString();
    ASSERT_TRUE(ringingCard()) << log();
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();
    EXPECT_TRUE(test::sayAndHear(desktop, QStringLiteral("stop the timer"), QStringLiteral("Countdown alert dismissed")))
        << test::newestAnswer(desktop).toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return !cardShows() && !alarmPlays(); }, 10s)) << log();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();

    // The same with the work timer running beside it: one command, one timer. The finished
    // countdown is answered and the work timer runs on, until both are asked for.
    ASSERT_TRUE(test::sayAndHear(desktop, QStringLiteral("start the work timer for the quarterly figures"),
                                 QStringLiteral("Timer started: the quarterly figures")))
        << test::newestAnswer(desktop).toStdString() << log();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("set a timer for 3 seconds"))) << desktop.error().toStdString();
    ASSERT_TRUE(ringingCard()) << log();
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();
    EXPECT_TRUE(test::sayAndHear(desktop, QStringLiteral("stop the timer"), QStringLiteral("Countdown alert dismissed")))
        << test::newestAnswer(desktop).toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return !cardShows() && !alarmPlays(); }, 10s)) << log();
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();
    EXPECT_TRUE(test::sayAndHear(desktop, QStringLiteral("how long have I been working"), QStringLiteral("the quarterly figures")))
        << "the work timer stopped with the finished countdown: " << test::newestAnswer(desktop).toStdString() << log();
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();
    ASSERT_TRUE(test::sayAndHear(desktop, QStringLiteral("set a timer for 5 minutes"), QStringLiteral("Countdown started: 05:00")))
        << test::newestAnswer(desktop).toStdString() << log();
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();
    EXPECT_TRUE(test::sayAndHear(desktop, QStringLiteral("stop the countdown and the work timer"), QStringLiteral("Countdown stopped. Timer stopped: the quarterly figures")))
        << test::newestAnswer(desktop).toStdString() << log();
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();
    EXPECT_TRUE(test::sayAndHear(desktop, QStringLiteral("stop the timer"), QStringLiteral("No active timer")))
        << "a timer still runs: " << test::newestAnswer(desktop).toStdString() << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
