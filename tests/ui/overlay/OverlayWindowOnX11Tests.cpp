// The real pill window on an X server without a compositor, read back from the screen as a person
// sees it (one GetImage of the root window). Screenshot tools that put the picture together window
// by window (xwd, for windows of other visuals) ignore the window's shape and show a black box
// around the pill that the screen does not have.

#include "ui/overlay/OverlayWindow.h"

#include "support/DesktopScreen.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/RealComponents.h"
#include "ui/overlay/QuickNodePreviewPanel.h"
#include "ui/overlay/QuickOverlayWindowHost.h"
#include "ui/theme/SpringValue.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(OverlayWindowOnX11, WithoutACompositorTheScreenAroundThePillShowsTheWindowBeneath)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb();
    test::LogCapture log;
    test::VirtualTime time;
    setUiFrameSchedulerForTesting(&time.scheduler());

    // A plain red window under the top of the screen, where the pill sits (partly above the screen).
    const QColor beneathColour(200, 40, 40);
    QQuickWindow beneath;
    beneath.setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    beneath.setColor(beneathColour);
    beneath.setGeometry(QRect(QPoint(0, 0), QSize(QGuiApplication::primaryScreen()->geometry().width(), 200)));
    beneath.show();

    OverlayWindow::Services services;
    services.scheduler = &time.scheduler();
    auto host = std::make_unique<QuickOverlayWindowHost>(false);
    QuickOverlayWindowHost* quickHost = host.get();
    services.host = std::move(host);
    services.previewPanel = std::make_unique<QuickNodePreviewPanel>();
    auto window = std::make_unique<OverlayWindow>(std::move(services), true, false);
    window->setState(OverlayState::listening);
    time.advance(std::chrono::milliseconds(100));

    const QRect frame = quickHost->frame();
    const QString display = qEnvironmentVariable("DISPLAY");
    // The pill's dark surface, left of the waveform at its centre.
    const QPoint pillSurface = frame.topLeft() + QPoint(160, 46);
    QImage screen;
    const bool pillShown = test::waitUntil([&] {
        screen = test::grabScreen(display);
        return !screen.isNull() && screen.pixelColor(pillSurface).lightness() < 80;
    });
    ASSERT_TRUE(pillShown) << "the pill never reached the screen";
    // Beside the pill and above it, inside the pill window's rectangle but outside its shape.
    for (const QPoint inWindow : {QPoint(10, 40), QPoint(390, 80), QPoint(200, 26)}) {
        const QPoint onScreen = frame.topLeft() + inWindow;
        ASSERT_GE(onScreen.y(), 0);
        EXPECT_EQ(screen.pixelColor(onScreen).name(), beneathColour.name()) << "at " << inWindow.x() << "," << inWindow.y();
    }

    window.reset();
    setUiFrameSchedulerForTesting(nullptr);
}

}  // namespace
}  // namespace ploxen
