// Windows of ours that a chord or a spoken command brings up while the user types in another
// application, through the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h): the
// meeting chord opens the main window on its Meetings page, the agent's answer about itself opens
// the chat, a spoken "show timer" the timer page. Each comes up in front without the keyboard:
// what the user goes on typing, word by word at a person's pace, lands in the field they were in,
// and none of it reaches our window (where Space would pause the meeting). A click on the window
// then gives it the keyboard.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

TEST(ChordWindowsOnDesktop, KeysTypedAfterAChordThatBringsUpOurWindowReachTheFieldAndAClickGivesTheWindowTheKeyboard)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto since = [&](qsizetype at) { return desktop.logText().mid(at); };
    const QString mainWindow = QStringLiteral("Ploxen");
    const auto shows = [&](const QStringList& roles, const QString& name) {
        return [&desktop, roles, name] { return desktop.ownElementFrame(roles, name).has_value(); };
    };
    const QStringList tabs{QStringLiteral("page tab"), QStringLiteral("push button")};
    // What the user types, a word at a time as a person does, while our window comes up.
    QString written;
    const auto typeOn = [&](const QString& words) {
        for (const QString& word : words.split(QLatin1Char(' '))) {
            const QString typed = written.isEmpty() ? word : QLatin1Char(' ') + word;
            if (!desktop.typeText(typed))
                return false;
            written += typed;
            test::pauseFor(150ms);  // a person's pace between words
        }
        return true;
    };

    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(typeOn(QStringLiteral("Dear Anna,"))) << desktop.error().toStdString();

    struct Row {
        const char* name;
        std::function<bool()> chord;
        // What our window shows once it is up.
        std::function<bool()> up;
        QString typedAfter;
    };
    const std::vector<Row> rows{
        {"the meeting chord, starting a meeting", [&] { return desktop.meetingChord(); }, shows(tabs, QStringLiteral("Recent")),
         QStringLiteral("the harbour fees are due on Friday")},
        {"the meeting chord, stopping it", [&] { return desktop.meetingChord(); }, shows(tabs, QStringLiteral("Recent")),
         QStringLiteral("and the mooring is paid")},
        {"the agent telling what it can do, in the chat", [&] { return desktop.sayAsAgentCommandWhereFocused(QStringLiteral("what can you do")); },
         [&] { return desktop.ownElementNames({}).contains(QStringLiteral("Mark response as helpful")); },
         QStringLiteral("so the boat can stay")},
        {"a spoken show timer", [&] { return desktop.sayWithChord(QStringLiteral("Control_L"), QStringLiteral("show timer")); },
         [&] { return desktop.logText().contains(QStringLiteral("presentation=timer_panel")) && desktop.windowFrame(QStringLiteral("Ploxen")); },
         QStringLiteral("until the spring")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype at = desktop.logText().size();
        // Where a row before took the keyboard, the user goes back to the field's window.
        if (desktop.activeWindowTitle() != QStringLiteral("Target"))
            ASSERT_TRUE(desktop.focusWindow(QStringLiteral("Target"))) << desktop.error().toStdString();
        ASSERT_TRUE(row.chord()) << desktop.error().toStdString();
        ASSERT_TRUE(typeOn(row.typedAfter)) << desktop.error().toStdString();
        EXPECT_TRUE(test::waitUntil(row.up, 60s)) << "our window did not come up\n" << since(at).toStdString();
        EXPECT_TRUE(desktop.windowFrame(mainWindow).has_value()) << since(at).toStdString();
        EXPECT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return desktop.fieldText() == written; }, 10s))
            << "typed: \"" << desktop.fieldText().toStdString() << "\"\nin front: " << desktop.activeWindowTitle().toStdString() << "\n"
            << since(at).toStdString();
        EXPECT_EQ(desktop.activeWindowTitle(), QStringLiteral("Target")) << since(at).toStdString();
        EXPECT_FALSE(since(at).contains(QStringLiteral("Active app changed: Ploxen"))) << since(at).toStdString();
        EXPECT_FALSE(since(at).contains(QStringLiteral("Pausing recording"))) << since(at).toStdString();
    }
    // One meeting, started and stopped by its chords: the typing started none and paused none.
    EXPECT_EQ(desktop.logText().count(QStringLiteral("[StreamingTranscriber] Starting session")), 1) << log();
    EXPECT_TRUE(desktop.logText().contains(QStringLiteral("[StreamingTranscriber] Session ended"))) << log();

    // A click on the main window's title bar gives it the keyboard.
    const std::optional<QRect> frame = desktop.windowFrame(mainWindow);
    ASSERT_TRUE(frame.has_value());
    ASSERT_TRUE(desktop.clickAt(QPoint(frame->center().x(), frame->top() + 8))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.activeWindowTitle() == mainWindow; }, 10s)) << desktop.activeWindowTitle().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
    EXPECT_EQ(desktop.fieldText(), written);
}

}  // namespace
