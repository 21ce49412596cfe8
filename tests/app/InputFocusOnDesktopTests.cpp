// The resting pill follows the keyboard focus of the user's applications, through the real
// `ploxen` on a real desktop (see support/PloxenOnDesktop.h): in a terminal no text field has the
// focus and the pill rests small; a click into the GTK field gives it its focus look (a little
// taller, a little narrower), and a dictation said right after goes into that field, the pill
// coming back to its focus look once it is done.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The pill's size as the screen shows it (its window is cut to the pill without a compositor).
std::optional<QSize> shownPillSize(const test::PloxenOnDesktop& desktop)
{
    const std::optional<QRegion> shape = desktop.windowShape(QStringLiteral("Ploxen recording pill"));
    if (!shape || shape->isEmpty())
        return std::nullopt;
    return shape->boundingRect().size();
}

TEST(InputFocusOnDesktop, AFieldClickedIntoGivesThePillItsFocusLookAndTakesTheDictationSaidRightAfter)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.logText().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto pillSize = [&] { return shownPillSize(desktop).value_or(QSize()); };
    // The window is cut to the pixels the pill covers whole: 38 x 14 of the 40 x 14 resting
    // pill, 36 x 16 of the 38 x 16 focus look.
    const QSize resting(38, 14);
    const QSize focusLook(36, 16);

    // The user brings the field over the window the sign-in left open, then works in a terminal,
    // which offers no text field to the accessibility bus.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTerminal(desktop.workPath(QStringLiteral("terminal-output.txt")))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return pillSize() == resting; }, 10s))
        << pillSize().width() << "x" << pillSize().height() << "\n" << log();

    // Then into the field.
    const QString focusArrived = QStringLiteral("[OverlayWindow] Passive input focus -> active (accessibilityInputFocused)");
    const qsizetype arrivedBefore = desktop.logText().count(focusArrived);
    const std::optional<QRect> field = desktop.fieldFrame();
    ASSERT_TRUE(field) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickAt(field->center()));
    ASSERT_TRUE(test::waitUntil([&] { return desktop.activeWindowTitle() == QStringLiteral("Target"); }, 10s))
        << desktop.activeWindowTitle().toStdString() << " in front after a click at " << field->center().x() << ","
        << field->center().y() << "\n" << log();
    EXPECT_TRUE(test::waitUntil([&] { return pillSize() == focusLook; }, 10s))
        << pillSize().width() << "x" << pillSize().height() << "\n" << log();
    EXPECT_EQ(desktop.logText().count(focusArrived), arrivedBefore + 1) << log();

    // Right after, the user dictates there.
    const auto finishedCycles = [&] { return desktop.logText().count(QStringLiteral("Cycle finished outcome=")); };
    const qsizetype before = finishedCycles();
    ASSERT_TRUE(desktop.sayAsDictationWhereFocused(QStringLiteral("See you at noon."))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.fieldText() == QStringLiteral("See you at noon."); }, 30s))
        << desktop.fieldText().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return finishedCycles() > before; }, 60s)) << log();
    // Done, the pill rests again in its focus look: the field still has the focus.
    EXPECT_TRUE(test::waitUntil([&] { return pillSize() == focusLook; }, 20s))
        << pillSize().width() << "x" << pillSize().height() << "\n" << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
