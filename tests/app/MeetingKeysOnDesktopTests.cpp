// The Meetings page from the keyboard, through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): the user reaches the page with Tab and Return, as a keyboard's user
// does, at a person's pace. Space presses the control that has the keyboard, the sidebar's as
// much as the dock's, and never starts, pauses or resumes a meeting from there; Return on the
// dock's Record starts the meeting and Return on its Stop ends it. Judged by what a screen reader
// reads of the focused control and the page, and by the log's meeting lines.

#include "MeetingsPageOnDesktop.h"
#include "support/EventLoop.h"
#include "support/KeyboardWalk.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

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

}  // namespace
