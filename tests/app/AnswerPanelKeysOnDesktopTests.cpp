// The quick answer's panel of the real `ploxen` on a desktop of its own (support/PloxenOnDesktop.h),
// reached as a keyboard user who reads the screen over the accessibility bus reaches it: it comes
// up by itself while the user types in another application's field and leaves the keyboard there;
// Alt+Tab reaches it, as it reaches the alert cards; Tab walks its buttons, each named as the reader
// hears the focus come to it; Return or Space presses one ("Open search in browser", "Open in
// Workspace"), and Escape closes it.

#include "support/EventLoop.h"
#include "support/KeyboardWalk.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/ResearchPanelOnDesktop.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

TEST(AnswerPanelKeysOnDesktop, AKeyboardUserReachesTheAnswerThatCameUpByItselfWithAltTabAndPressesItsButtons)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const test::ResearchPanelOnDesktop panel(desktop);
    const QString title = test::ResearchPanelOnDesktop::title();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.listenToOwnAnnouncements()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QStringList button{QStringLiteral("push button")};
    // What the browser stand-in was last asked to open.
    const auto opened = [&] {
        QFile file(desktop.workPath(QStringLiteral("opened-url.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    };
    // The reader is told the focus came to `name`: a focus event, not only a state read later.
    const auto focusToldOn = [&](const QString& name) { return desktop.ownStateChanges(QStringLiteral("focused")).count(name + QStringLiteral(": focused")); };
    // The answer comes up while the user is in the field, which keeps the keyboard; Alt+Tab from
    // there gives the panel the keyboard.
    const auto answerReachedWithAltTab = [&](const QString& asked) -> ::testing::AssertionResult {
        if (!desktop.focusTarget() || !desktop.sayAsAiCommand(asked))
            return ::testing::AssertionFailure() << desktop.error().toStdString();
        if (!panel.cameUpBesideTheField())
            return ::testing::AssertionFailure() << "the panel took the keyboard or never came: " << desktop.activeWindowTitle().toStdString();
        if (!test::waitUntil([&] { return desktop.ownElementFrame(button, QStringLiteral("Open in Workspace")).has_value(); }, 30s))
            return ::testing::AssertionFailure() << "no Open in Workspace: " << panel.text().toStdString();
        if (!desktop.pressKey(QStringLiteral("alt+Tab")))
            return ::testing::AssertionFailure() << desktop.error().toStdString();
        if (!test::waitUntil([&] { return desktop.activeWindowTitle() == title && desktop.ownActiveWindows().contains(title); }, 10s))
            return ::testing::AssertionFailure() << "Alt+Tab went to " << desktop.activeWindowTitle().toStdString();
        return ::testing::AssertionSuccess();
    };
    struct Press {
        const char* name;   // the button, reached with Tab
        const char* key;    // what presses it
        std::function<bool()> done;  // what pressing it does
    };
    const Press presses[] = {
        {"Open search in browser", "Return",
         // The search engine's page for the question asked.
         [&] { return test::waitUntil([&] { return opened().startsWith(QStringLiteral("https://")) && opened().contains(QStringLiteral("12%20percent%20tip")); }, 15s); }},
        {"Open in Workspace", "space",
         [&] {
             return desktop.waitForLog(QStringLiteral("Summary workspace page shows the document"), 60s)
                    && test::waitUntil([&] { return !desktop.windowFrame(title).has_value(); }, 15s);
         }},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.name);
        ASSERT_TRUE(answerReachedWithAltTab(QStringLiteral("What's a 12 percent tip on 75 dollars?"))) << log();
        const QString name = QString::fromUtf8(press.name);
        const qsizetype told = focusToldOn(name);
        ASSERT_TRUE(test::tabTo(desktop, name, button, 12)) << "Tab never reaches " << press.name;
        EXPECT_TRUE(test::waitUntil([&] { return focusToldOn(name) > told; }, 10s))
            << "no focus event: " << desktop.ownStateChanges(QStringLiteral("focused")).join(QStringLiteral(" | ")).toStdString();
        ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QString::fromUtf8(press.key)));
        EXPECT_TRUE(press.done()) << press.key << " did not press it: " << opened().toStdString() << "\n" << log();
        if (desktop.windowFrame(title)) {
            ASSERT_TRUE(desktop.focusWindow(title)) << desktop.error().toStdString();
            ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Escape")));
            ASSERT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(title).has_value(); }, 15s)) << "Escape left it up";
        }
        ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();
    }

    // Reached and closed with Escape alone: the keyboard is the field's again.
    ASSERT_TRUE(answerReachedWithAltTab(QStringLiteral("What's 15 percent of 80?"))) << log();
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop, QStringLiteral("Escape")));
    EXPECT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(title).has_value(); }, 15s)) << "Escape left it up";
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
