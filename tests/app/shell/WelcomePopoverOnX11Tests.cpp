// The welcome at the tray icon, shown for real on an X server that openbox manages while another
// application's window (an xterm) has the keyboard, as it has while the user types there: the
// welcome comes up by itself (setup finished, the application became active) and leaves the
// keyboard in that field; Escape pressed there puts it away, as for the other windows of ours
// that come up by themselves.

#include "app/shell/QmlWelcomePopover.h"
#include "platform/InMemoryKeyEventMonitor.h"
#include "platform/InMemoryWorkspace.h"
#include "platform/SessionKeyEventMonitor.h"
#include "platform/x11/X11GlobalKeyListener.h"
#include "support/DesktopScreen.h"
#include "support/EventLoop.h"
#include "support/RealComponents.h"
#include "support/XTestKeys.h"
#include "ui/theme/EscapeWithoutTheKeyboard.h"

#include <QCoreApplication>
#include <QProcess>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

TEST(WelcomePopoverOnX11, ComingUpLeavesTheKeyboardInTheFieldTheUserIsInAndEscapeThereHidesIt)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb(true);
    const QString display = qEnvironmentVariable("DISPLAY");
    // Escape kept as the application keeps it: by the session's key listener.
    InMemoryKeyEventMonitor ownWindows;
    InMemoryWorkspace workspace;
    SessionKeyEventMonitor keys(ownWindows, std::make_unique<X11GlobalKeyListener>(X11GlobalKeyListener::Options{display, {}, nullptr}),
                                workspace, QCoreApplication::applicationPid());
    EscapeWithoutTheKeyboard::shared().bind(&keys);

    const QString fieldTitle = QStringLiteral("Field");
    QProcess field;
    field.start(QStringLiteral("xterm"), {QStringLiteral("-T"), fieldTitle, QStringLiteral("-geometry"), QStringLiteral("80x20+40+420")});
    ASSERT_TRUE(field.waitForStarted());
    ASSERT_TRUE(test::waitUntil([&] { return test::findScreenWindow(display, fieldTitle).has_value(); }, 20s)) << "the field never showed";
    ASSERT_TRUE(test::sendXTestClick(display, test::findScreenWindow(display, fieldTitle)->client.center(), 1));
    ASSERT_TRUE(test::waitUntil([&] { return test::activeWindowTitle(display) == fieldTitle; }, 10s));

    QmlWelcomePopover popover;
    ASSERT_NE(popover.window(), nullptr);
    popover.show(QRect(), true);
    ASSERT_TRUE(test::waitUntil([&] {
        const std::optional<QRegion> drawn = test::shownRegion(display, popover.window()->title());
        return drawn && !drawn->isEmpty();
    }, 20s)) << "never came up";
    ASSERT_TRUE(test::windowManagerCaughtUp(display));
    EXPECT_EQ(test::activeWindowTitle(display), fieldTitle) << "took the keyboard as it came up";

    ASSERT_TRUE(test::sendXTestChord(display, QStringLiteral("Escape"), true, true));
    EXPECT_TRUE(test::waitUntil([&] { return !popover.isShown(); }, 10s)) << "Escape did not put it away";
    EscapeWithoutTheKeyboard::shared().bind(nullptr);
    field.kill();
    field.waitForFinished(3000);
}

}  // namespace
}  // namespace ploxen
