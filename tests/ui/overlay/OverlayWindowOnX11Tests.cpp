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

const QColor kBeneathColour(200, 40, 40);

// A plain red window over the whole screen, beneath everything shown later.
void showBeneath(QQuickWindow& beneath)
{
    beneath.setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    beneath.setColor(kBeneathColour);
    beneath.setGeometry(QGuiApplication::primaryScreen()->geometry());
    beneath.show();
}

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

// A badge under a recording pill that stops showing (a toast takes the pill's place) leaves the
// screen beneath it, not the black box of a window shape kept from the last frame drawn.
TEST(OverlayWindowOnX11, ABadgeThatStopsShowingLeavesNoBoxBehind)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb();
    test::VirtualTime time;
    setUiFrameSchedulerForTesting(&time.scheduler());
    const QColor beneathColour = kBeneathColour;
    QQuickWindow beneath;
    showBeneath(beneath);

    OverlayWindow::Services services;
    services.scheduler = &time.scheduler();
    auto host = std::make_unique<QuickOverlayWindowHost>(false);
    QuickOverlayWindowHost* quickHost = host.get();
    services.host = std::move(host);
    auto window = std::make_unique<OverlayWindow>(std::move(services), true, false);
    window->setState(OverlayState::listening);
    window->setModeBadge(QStringLiteral("AI Command"), std::nullopt);
    time.advance(std::chrono::milliseconds(300));

    const QString display = qEnvironmentVariable("DISPLAY");
    // The badge's middle, 15 points under the pill near the bottom of the window.
    const QPoint badge = quickHost->frame().topLeft() + QPoint(200, 79);
    QImage screen;
    ASSERT_TRUE(test::waitUntil([&] {
        time.advance(std::chrono::milliseconds(20));
        screen = test::grabScreen(display);
        return !screen.isNull() && screen.pixelColor(badge) != beneathColour;
    })) << "the badge never showed";

    window->showToast(QStringLiteral("Virtual audio input detected. Checking for speech…"), 5.0);
    const bool cleared = test::waitUntil([&] {
        time.advance(std::chrono::milliseconds(20));
        screen = test::grabScreen(display);
        return !screen.isNull() && screen.pixelColor(badge) == beneathColour;
    }, std::chrono::milliseconds(2000));
    EXPECT_TRUE(cleared) << "under the pill shows " << screen.pixelColor(badge).name().toStdString();

    window.reset();
    setUiFrameSchedulerForTesting(nullptr);
}

// The reminder card after an AI command: shown clickable under a pill that has just finished
// (its success look), then the pill rests. The card must show its text, not a black box.
TEST(OverlayWindowOnX11, TheReminderCardUnderAFinishedPillDrawsItsText)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb();
    test::VirtualTime time;
    setUiFrameSchedulerForTesting(&time.scheduler());
    QQuickWindow beneath;
    showBeneath(beneath);

    OverlayWindow::Services services;
    services.scheduler = &time.scheduler();
    services.host = std::make_unique<QuickOverlayWindowHost>(false);
    auto panel = std::make_unique<QuickNodePreviewPanel>();
    QuickNodePreviewPanel* card = panel.get();
    services.previewPanel = std::move(panel);
    auto window = std::make_unique<OverlayWindow>(std::move(services), true, false);
    window->setModeBadge(QStringLiteral("AI Command"), std::nullopt);
    window->setState(OverlayState::listening);
    time.advance(std::chrono::milliseconds(300));
    window->setState(OverlayState::processing);
    time.advance(std::chrono::milliseconds(900));
    // The command's effects show the card; then the cycle ends and the pill rests, keeping it.
    window->setState(OverlayState::success);
    window->showReminderPreview(QStringLiteral("drink water"), 4.0, [] {});
    window->resetToMini(true);
    time.advance(std::chrono::milliseconds(400));

    const QString display = qEnvironmentVariable("DISPLAY");
    QImage screen;
    const auto lightPixels = [&] {
        const QRect frame = card->window()->geometry();
        int light = 0;
        for (int y = frame.top(); y <= frame.bottom(); ++y)
            for (int x = frame.left(); x <= frame.right(); ++x)
                if (screen.pixelColor(x, y).lightness() > 150)
                    ++light;
        return light;
    };
    const bool drawn = test::waitUntil([&] {
        time.advance(std::chrono::milliseconds(20));
        screen = test::grabScreen(display);
        return !screen.isNull() && lightPixels() > 30;
    }, std::chrono::milliseconds(2000));
    EXPECT_TRUE(drawn) << "the card shows no text";

    window.reset();
    setUiFrameSchedulerForTesting(nullptr);
}

}  // namespace
}  // namespace ploxen
