// The real `ploxen` on small screens under openbox (see support/PloxenOnDesktop.h): the main
// window a new user gets at launch lies with its whole frame, title bar and close button
// included, on the screen; maximised, it lies below the resting pill, whose strip the window
// manager keeps free as it does a top panel's. A quick answer's panel that comes up while the main
// window shows leaves it on the screen, with what the user had begun in it.

#include "support/DesktopScreen.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/ResearchPanelOnDesktop.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

TEST(WindowsOnDesktop, TheMainWindowAtLaunchHasItsTitleBarAndFrameOnTheScreenAndMaximisedBelowThePill)
{
    for (const QSize screen : {QSize(1024, 768), QSize(1280, 800)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
        test::PloxenOnDesktop desktop(screen);
        PLOXEN_NEEDS_DESKTOP(desktop);
        // A fresh home: the main window shows itself at launch.
        ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Settings window shown"), 30s)) << desktop.logText().toStdString();
        // It rises into place once its first frame is drawn, which a software renderer may take a
        // while to do.
        ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Settings window in place"), 30s)) << desktop.logText().toStdString();
        // Where it settles (after it rises into place and is placed again with its frame): a loaded
        // machine can take seconds over the second placement, so the frame is watched until it
        // lies on the screen or the time is up, and then it must stand still there.
        std::optional<QRect> frame;
        bool settled = false;
        for (int look = 0; look < 50 && !settled; ++look) {
            const std::optional<QRect> before = frame;
            test::waitUntil([] { return false; }, 300ms);
            frame = desktop.windowFrame(QStringLiteral("Ploxen"));
            settled = frame && before == frame && frame->height() > 400 && QRect(QPoint(), screen).contains(*frame);
        }
        if (!settled)
            frame = desktop.windowFrame(QStringLiteral("Ploxen"));
        ASSERT_TRUE(frame && frame->height() > 400) << "no main window";
        const auto client = desktop.windowClientArea(QStringLiteral("Ploxen"));
        ASSERT_TRUE(client);
        EXPECT_GT(client->top(), frame->top()) << "no title bar above the client area";
        EXPECT_TRUE(QRect(QPoint(), screen).contains(*frame))
            << "frame " << frame->x() << "," << frame->y() << " " << frame->width() << "x" << frame->height();

        // The resting pill shows once the launch greeting has gone, its window cut to the pill.
        std::optional<QRegion> pill;
        test::waitUntil([&] {
            pill = desktop.windowShape(QStringLiteral("Ploxen recording pill"));
            return pill && !pill->isEmpty() && pill->boundingRect().width() < 100;
        }, 30s);
        ASSERT_TRUE(pill && !pill->isEmpty() && pill->boundingRect().width() < 100) << "no resting pill";
        const QRect pillRect = pill->boundingRect();
        // Placed at launch, the window already sits below the pill's strip.
        EXPECT_FALSE(frame->intersects(pillRect))
            << "launch frame top " << frame->top() << ", pill " << pillRect.top() << ".." << pillRect.bottom();
        ASSERT_TRUE(desktop.maximizeWindow(QStringLiteral("Ploxen")));
        std::optional<QRect> maximised;
        // The frame takes the full width before the window manager has set its final height.
        test::waitUntil([&] {
            maximised = desktop.windowFrame(QStringLiteral("Ploxen"));
            return maximised && maximised->width() == screen.width() && maximised->bottom() == screen.height() - 1;
        }, 10s);
        ASSERT_TRUE(maximised && maximised->width() == screen.width()) << "the main window was not maximised";
        test::keepScreenshot(desktop.screenshot(), QStringLiteral("maximised-under-pill-%1").arg(screen.width()));
        EXPECT_FALSE(maximised->intersects(pillRect))
            << "frame top " << maximised->top() << ", pill " << pillRect.top() << ".." << pillRect.bottom();
        EXPECT_EQ(maximised->bottom(), screen.height() - 1) << "the maximised window leaves the bottom free";
        // The pill stayed where it was: its strip does not push it down.
        EXPECT_EQ(desktop.windowShape(QStringLiteral("Ploxen recording pill"))->boundingRect(), pillRect);
    }
}

TEST(WindowsOnDesktop, AQuickAnswersPanelLeavesTheMainWindowAsTheUserHadIt)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const test::ResearchPanelOnDesktop panel(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString mainWindow = QStringLiteral("Ploxen");
    const QStringList field{QStringLiteral("text")};
    const QStringList button{QStringLiteral("push button")};
    // The main window on the screen (the tray's icon window is titled the same, and small).
    const auto mainWindowShows = [&] {
        const std::optional<QRect> frame = desktop.windowFrame(mainWindow);
        return frame && frame->height() > 400;
    };

    // The main window from the tray, a new word begun on its dictionary page.
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil(mainWindowShows, 30s)) << log();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("page tab"), QStringLiteral("push button")}, QStringLiteral("Dictionary"), 20s))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(button, QStringLiteral("New word"), 20s)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(field, QStringLiteral("Add word"), 10s)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(QStringLiteral("Harbourside"))) << desktop.error().toStdString();

    // Back in the field (its window low on the screen, clear of where the panel comes), a quick
    // answer on the AI chord: its panel comes up beside both.
    ASSERT_TRUE(desktop.moveWindow(QStringLiteral("Target"), QPoint(20, desktop.screenSize().height() / 2 + 40)))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("What's a 12 percent tip on 75 dollars?"))) << desktop.error().toStdString();
    ASSERT_TRUE(panel.figureIs(QStringLiteral("9"))) << panel.text().toStdString() << log();
    ASSERT_TRUE(panel.cameUpBesideTheField()) << desktop.activeWindowTitle().toStdString();
    EXPECT_TRUE(mainWindowShows()) << "the main window went off the screen as the panel came";

    // The panel put away by a click into the field: the main window is still there as it was.
    const std::optional<QRect> fieldFrame = desktop.fieldFrame();
    ASSERT_TRUE(fieldFrame) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickAt(fieldFrame->center())) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(test::ResearchPanelOnDesktop::title()).has_value(); }, 10s)) << log();
    EXPECT_TRUE(mainWindowShows()) << "the main window stayed off the screen";
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(field, QStringLiteral("Add word")).has_value(); }, 10s))
        << "the word begun in it is gone: " << desktop.ownElementNames(field).join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
