// The Meetings page from the keyboard, through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): the user reaches the page with Tab and Return, as a keyboard's user
// does, at a person's pace. Space presses the control that has the keyboard, the sidebar's as
// much as the dock's, and never starts, pauses or resumes a meeting from there; Return on the
// dock's Record starts the meeting and Return on its Stop ends it. During a meeting, an Escape
// that a popup of ours or another application takes is theirs alone, and only one pressed on the
// meeting's screen with nothing of ours open stops it. An Escape there while an alert card that came
// due during the meeting shows is that card's: the card goes, the meeting records on. Judged by
// what a screen reader reads of the focused control and the page, and by the log's meeting lines.

#include "MeetingsPageOnDesktop.h"
#include "support/EventLoop.h"
#include "support/KeyboardWalk.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

TEST(MeetingKeysOnDesktop, SpacePressesTheFocusedSidebarEntryAndReturnOnTheDocksRecordAndStopRunsTheMeeting)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString started = QStringLiteral("[StreamingTranscriber] Starting session");
    const auto onTheMeetingsPage = [&] { return desktop.ownElementFrame(test::kMeetingsPageTab, QStringLiteral("Recent")).has_value(); };
    const auto press = [&](const char* key) {
        const bool pressed = desktop.tapKey(QString::fromLatin1(key));
        test::pauseFor(250ms);  // a person's pace between two keys
        return pressed;
    };

    // The main window from the tray, and the sidebar's Meetings with Tab and Return.
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.settledWindowFrame(QStringLiteral("Ploxen")).has_value()) << "the main window did not come to rest";
    ASSERT_TRUE(test::tabTo(desktop, QStringLiteral("Meetings")));
    ASSERT_TRUE(press("Return"));
    ASSERT_TRUE(test::waitUntil(onTheMeetingsPage, 30s)) << desktop.ownElementNames(test::kMeetingsPageTab).join(QStringLiteral(", ")).toStdString();

    // Space on the sidebar's Home goes Home, and records nothing.
    ASSERT_TRUE(test::tabTo(desktop, QStringLiteral("Home")));
    ASSERT_TRUE(press("space"));
    EXPECT_TRUE(test::waitUntil([&] { return !onTheMeetingsPage(); }, 20s)) << "Space on Home did not go Home";
    EXPECT_FALSE(desktop.logText().contains(started)) << "Space on Home started a meeting\n" << log();

    // Back on the Meetings page, Return on the dock's Record starts the meeting.
    ASSERT_TRUE(test::tabTo(desktop, QStringLiteral("Meetings")));
    ASSERT_TRUE(press("Return"));
    ASSERT_TRUE(test::waitUntil(onTheMeetingsPage, 30s));
    ASSERT_TRUE(test::tabTo(desktop, QStringLiteral("Record")));
    ASSERT_TRUE(press("Return"));
    ASSERT_TRUE(desktop.waitForLog(started, 30s)) << "Return on Record started no meeting\n" << log();
    // The same control, now the meeting's Stop, keeps the keyboard; Return on it ends the meeting.
    const auto focusedName = [&] {
        const std::optional<test::FocusedControl> focused = desktop.ownFocus();
        return focused ? focused->name : QStringLiteral("(none)");
    };
    ASSERT_TRUE(test::waitUntil([&] { return focusedName() == QStringLiteral("Stop"); }, 20s)) << focusedName().toStdString();
    ASSERT_TRUE(press("Return"));
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Session ended"), 30s)) << "Return on Stop did not stop\n" << log();
    EXPECT_EQ(desktop.logText().count(started), 1) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// In the main window, where the keyboard always arrives on a control (the sidebar's Meetings),
// Tab goes on to the page itself, which a screen reader hears as the meeting's panel that tells
// what Space does; there Space starts the meeting, pauses it and resumes it, the page keeping the
// keyboard, and Escape stops it.
TEST(MeetingKeysOnDesktop, TabReachesTheMeetingsPageItselfWhoseSpaceStartsPausesAndResumesTheMeeting)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString started = QStringLiteral("[StreamingTranscriber] Starting session");
    const QStringList panel{QStringLiteral("panel")};
    const auto onThePage = [&] {
        const std::optional<test::FocusedControl> at = desktop.ownFocus();
        return at && at->name == QLatin1String("Meeting") && panel.contains(at->role);
    };
    const auto focusText = [&] {
        const std::optional<test::FocusedControl> at = desktop.ownFocus();
        return at ? at->describe().toStdString() : std::string("nothing");
    };

    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.settledWindowFrame(QStringLiteral("Ploxen")).has_value()) << "the main window did not come to rest";
    ASSERT_TRUE(test::tabTo(desktop, QStringLiteral("Meetings"), test::kMeetingsPageTab)) << focusText();
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Return")));
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(test::kMeetingsPageTab, QStringLiteral("Recent")).has_value(); }, 30s));

    // The page itself, Tab's next stop after the sidebar: heard as it takes the focus, with what
    // its Space does.
    const qsizetype focusEventsBefore = desktop.ownStateChanges(QStringLiteral("focused")).size();
    ASSERT_TRUE(test::tabTo(desktop, QStringLiteral("Meeting"), panel, 20)) << "Tab never reaches the page; the focus is on " << focusText();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownStateChanges(QStringLiteral("focused")).mid(focusEventsBefore).contains(QStringLiteral("Meeting: focused")); }, 10s))
        << desktop.ownStateChanges(QStringLiteral("focused")).mid(focusEventsBefore).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(desktop.ownFocus()->description.contains(QStringLiteral("Space"))) << desktop.ownFocus()->description.toStdString();

    // Space: the meeting starts, then pauses (the dock offers Resume), then resumes (it offers
    // Pause again); the page keeps the keyboard throughout.
    struct Press {
        const char* what;
        std::function<bool()> done;
    };
    const Press presses[] = {
        {"starts", [&] { return desktop.logText().contains(started); }},
        {"pauses", [&] { return desktop.ownElementFrame({QStringLiteral("push button")}, QStringLiteral("Resume")).has_value(); }},
        {"resumes", [&] { return desktop.ownElementFrame({QStringLiteral("push button")}, QStringLiteral("Pause")).has_value(); }},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.what);
        ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("space")));
        EXPECT_TRUE(test::waitUntil(press.done, 30s)) << "Space on the page did not do it\n" << log();
        EXPECT_TRUE(test::settledFocus(desktop) && onThePage()) << "the focus is on " << focusText();
    }
    EXPECT_EQ(desktop.logText().count(started), 1) << log();
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Escape")));
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("[StreamingTranscriber] Session ended"), 30s)) << "Escape on the page did not stop\n" << log();
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

// The meeting chord starts a meeting and puts the main window on its Meetings page. There, from
// the keyboard, each popup of ours closes with Escape and hands the keyboard back to its opener:
// the page's "How to" (opened with Space), the sidebar's Help and Settings (opened with Return);
// then Escape typed in another application's dialog closes that dialog alone. The meeting records on
// through all of them, and an Escape on the meeting's screen with nothing of ours open stops it.
TEST(MeetingKeysOnDesktop, AnEscapeAPopupOfOursOrAnotherApplicationTakesLeavesTheMeetingRecording)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString started = QStringLiteral("[StreamingTranscriber] Starting session");
    const QString ended = QStringLiteral("[StreamingTranscriber] Session ended");
    const auto focusedName = [&] {
        const std::optional<test::FocusedControl> focused = desktop.ownFocus();
        return focused ? focused->name : QString();
    };
    const auto press = [&](const char* key) { return test::pressAtAPersonsPace(desktop, QString::fromLatin1(key)); };
    // The meeting records: every session started is still going, and the dock offers its Stop.
    const auto recording = [&] {
        const QString all = desktop.logText();
        return all.count(started) > all.count(ended) && desktop.ownElementFrame({QStringLiteral("push button")}, QStringLiteral("Stop")).has_value();
    };
    // A meeting from the chord, on the Meetings page where the chord puts the main window. A row
    // after one whose Escape stopped the meeting starts another, so each row is judged alone.
    const auto meetingByTheChord = [&]() -> ::testing::AssertionResult {
        const qsizetype before = desktop.logText().count(started);
        if (!desktop.meetingChord())
            return ::testing::AssertionFailure() << desktop.error().toStdString();
        if (!test::waitUntil([&] { return desktop.logText().count(started) > before; }, 30s))
            return ::testing::AssertionFailure() << "the chord started no meeting\n" << log();
        if (!test::waitUntil([&] { return desktop.ownElementFrame(test::kMeetingsPageTab, QStringLiteral("Recent")).has_value(); }, 30s))
            return ::testing::AssertionFailure() << desktop.ownElementNames(test::kMeetingsPageTab).join(QStringLiteral(", ")).toStdString();
        if (!test::waitUntil(recording, 20s))
            return ::testing::AssertionFailure() << "the meeting does not record\n" << log();
        return ::testing::AssertionSuccess();
    };
    const auto stopped = [&] { return desktop.ownElementFrame({QStringLiteral("push button")}, QStringLiteral("Record")).has_value(); };
    const auto againIfStopped = [&]() -> ::testing::AssertionResult {
        if (recording())
            return ::testing::AssertionSuccess();
        if (!test::waitUntil(stopped, 60s))
            return ::testing::AssertionFailure() << "the stopped meeting was never saved\n" << log();
        return meetingByTheChord();
    };

    ASSERT_TRUE(meetingByTheChord());

    struct Popup {
        const char* opener;
        const char* opens;
        // What shows while it is open; none where it shows nothing of its own on the bus.
        const char* shows;
    };
    const Popup popups[] = {
        {"How to", "space", nullptr},
        {"Help", "Return", nullptr},
        {"Settings", "Return", "Close settings"},
    };
    for (const Popup& popup : popups) {
        ASSERT_TRUE(againIfStopped()) << popup.opener;
        const QString opener = QString::fromLatin1(popup.opener);
        ASSERT_TRUE(test::tabTo(desktop, opener)) << popup.opener;
        ASSERT_TRUE(press(popup.opens)) << desktop.error().toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return focusedName() != opener; }, 15s)) << popup.opener << " did not open";
        if (popup.shows)
            ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame({QStringLiteral("push button")}, QString::fromLatin1(popup.shows)).has_value(); }, 15s))
                << popup.opener;
        ASSERT_TRUE(press("Escape")) << desktop.error().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return focusedName() == opener; }, 15s))
            << popup.opener << ": the keyboard did not go back to it, it is on " << focusedName().toStdString();
        if (popup.shows)
            EXPECT_TRUE(test::waitUntil([&] { return !desktop.ownElementFrame({QStringLiteral("push button")}, QString::fromLatin1(popup.shows)).has_value(); }, 15s))
                << popup.opener << " did not close";
        EXPECT_TRUE(recording()) << "Escape closing " << popup.opener << " stopped the meeting\n" << log();
    }

    // Escape typed in another application's dialog, which closes it.
    ASSERT_TRUE(againIfStopped());
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("agenda"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == QStringLiteral("agenda"); }, 15s)) << desktop.fieldText().toStdString();
    ASSERT_TRUE(press("Escape")) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.targetProcessId() == 0; }, 15s)) << "the other application's dialog stayed";

    // Back on the meeting's screen, nothing of ours open: Escape there is the meeting's.
    ASSERT_TRUE(desktop.focusWindow(QStringLiteral("Ploxen"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !focusedName().isEmpty(); }, 15s));
    EXPECT_TRUE(recording()) << "Escape in the other application's dialog stopped the meeting\n" << log();
    EXPECT_EQ(desktop.logText().count(started), 1) << "an Escape for a popup stopped the meeting\n" << log();
    ASSERT_TRUE(press("Escape")) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.logText().count(ended) == desktop.logText().count(started); }, 30s))
        << "Escape on the meeting's screen did not stop it\n" << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// A reminder and a countdown said before a meeting come due while it records from the Meetings page,
// which has the keyboard: each card comes up without taking it. The user presses Escape to put the
// card away: the card goes (the reminder rings again after its quiet time, the countdown waits at
// the notch), and the meeting records on until the chord ends it.
TEST(MeetingKeysOnDesktop, AnEscapeForAnAlertCardThatCameUpDuringAMeetingPutsTheCardAwayAndTheMeetingRecordsOn)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString started = QStringLiteral("[StreamingTranscriber] Starting session");
    const QString ended = QStringLiteral("[StreamingTranscriber] Session ended");
    const auto recording = [&] {
        const QString all = desktop.logText();
        return all.count(started) > all.count(ended) && desktop.ownElementFrame({QStringLiteral("push button")}, QStringLiteral("Stop")).has_value();
    };

    // Said before the meeting, due once it records.
    ASSERT_TRUE(desktop.sayReminder(QStringLiteral("stretch your legs"), 30)) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("set a timer for 45 seconds"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Time command ran presentation=toast"), 30s)) << log();
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();

    ASSERT_TRUE(desktop.meetingChord()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(started, 30s)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(test::kMeetingsPageTab, QStringLiteral("Recent")).has_value(); }, 30s)) << log();
    ASSERT_TRUE(test::waitUntil(recording, 20s)) << "the meeting does not record\n" << log();
    ASSERT_TRUE(desktop.focusWindow(QStringLiteral("Ploxen"))) << desktop.error().toStdString();

    struct Card {
        const char* name;
        QString title;
        // What the card's owner logs of a card put away by an Escape meant for it.
        QString putAway;
    };
    const Card cards[] = {
        {"the reminder's card", QStringLiteral("Reminder"), QStringLiteral("Due alert put away without an answer way=escape_elsewhere")},
        {"the finished countdown's card", QStringLiteral("Countdown Finished"),
         QStringLiteral("Countdown alert put away without an answer way=escape_elsewhere pending=yes")},
    };
    for (const Card& card : cards) {
        SCOPED_TRACE(card.name);
        ASSERT_TRUE(test::waitUntil([&] { return desktop.windowFrame(card.title).has_value(); }, 60s)) << "it never came up\n" << log();
        ASSERT_TRUE(desktop.settledWindowFrame(card.title)) << log();
        ASSERT_EQ(desktop.activeWindowTitle(), QStringLiteral("Ploxen")) << "the card took the keyboard from the Meetings page";
        ASSERT_TRUE(recording()) << log();
        const qsizetype putAway = desktop.logText().count(card.putAway);
        ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape"))) << desktop.error().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(card.title) && desktop.logText().count(card.putAway) > putAway; }, 15s))
            << "the Escape did not put the card away\n" << log();
        EXPECT_TRUE(recording()) << "the Escape meant for the card stopped the meeting\n" << log();
        EXPECT_EQ(desktop.logText().count(ended), 0) << log();
    }

    // The chord ends the meeting, which recorded through both.
    ASSERT_TRUE(desktop.meetingChord()) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.logText().count(ended) == desktop.logText().count(started); }, 60s)) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
