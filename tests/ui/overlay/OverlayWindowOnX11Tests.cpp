// The real pill window on an X server without a compositor, read back from the screen as a person
// sees it (one GetImage of the root window). Screenshot tools that put the picture together window
// by window (xwd, for windows of other visuals) ignore the window's shape and show a black box
// around the pill that the screen does not have.

#include "ui/overlay/OverlayWindow.h"

#include "support/DesktopScreen.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/RealComponents.h"
#include "support/WindowBeneath.h"
#include "support/XTestKeys.h"
#include "ui/notch/NotchCompactController.h"
#include "ui/overlay/OverlayPillPainter.h"
#include "ui/overlay/QuickNodePreviewPanel.h"
#include "ui/overlay/QuickOverlayWindowHost.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>

// Xlib last: its macros clash with the Qt headers above.

namespace ploxen {
namespace {

std::string rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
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

// Each window draws a frame of what it shows now, and its shape follows the frame (see
// WindowShapeClip): the screen then shows this moment, not an older one.
void drawNow(const QList<QQuickWindow*>& windows)
{
    QList<int> swapped(windows.size(), 0);
    QList<QMetaObject::Connection> connections;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        // Queued after the shape's own answer to the same frame.
        connections << QObject::connect(windows[i], &QQuickWindow::frameSwapped, windows[i], [&swapped, i] { ++swapped[i]; },
                                        Qt::QueuedConnection);
        windows[i]->update();
    }
    test::waitUntil([&] { return std::all_of(swapped.begin(), swapped.end(), [](int n) { return n > 0; }); },
                    std::chrono::milliseconds(2000));
    for (const QMetaObject::Connection& connection : std::as_const(connections))
        QObject::disconnect(connection);
    test::processEvents();
}

// How a recording whose pill carries a badge ends, as the recording cycle tells the pill.
struct BadgeEnd {
    const char* kind;
    const char* badge;
    bool locked = false;
    std::function<void(OverlayWindow&, test::VirtualTime&)> end;
};

void PrintTo(const BadgeEnd& c, std::ostream* out)
{
    *out << c.kind;
}

// A held recording let go: the pill turns to processing, a dictation keeping its badge label.
void released(OverlayWindow& pill, const QString& badge)
{
    pill.setState(OverlayState::processing);
    pill.setModeBadge(badge, std::nullopt);
    pill.setLockedMode(false);
}

// XTest's pointer on the display the test runs on.
void pointerTo(QPoint onScreen, bool click)
{
    test::sendXTestPointer(QString::fromLocal8Bit(qgetenv("DISPLAY")), onScreen, click);
}

class BadgeEndsOnX11 : public ::testing::TestWithParam<BadgeEnd> {};

// The badge under a recording pill goes when the recording ends or a toast takes the pill: for a
// second after, the screen in the pill's window shows the window beneath wherever the pill draws
// nothing, not the black box of a window shape kept from an older frame.
TEST_P(BadgeEndsOnX11, ThePillsWindowShowsNothingWhereThePillDrawsNothing)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb();
    const BadgeEnd& c = GetParam();
    test::VirtualTime time;
    setUiFrameSchedulerForTesting(&time.scheduler());
    QQuickWindow beneath;
    test::showWindowBeneath(beneath);

    OverlayWindow::Services services;
    services.scheduler = &time.scheduler();
    auto host = std::make_unique<QuickOverlayWindowHost>(false);
    QuickOverlayWindowHost* quickHost = host.get();
    services.host = std::move(host);
    auto window = std::make_unique<OverlayWindow>(std::move(services), true, false);
    window->setState(OverlayState::listening);
    window->setModeBadge(QString::fromLatin1(c.badge), std::nullopt);
    if (c.locked)
        window->setLockedMode(true);
    time.advance(std::chrono::milliseconds(300));

    const QString display = qEnvironmentVariable("DISPLAY");
    const std::optional<QRectF> badgeRect = OverlayPillPainter::modeBadgeRect(window->view());
    ASSERT_TRUE(badgeRect.has_value());
    const QPoint badge = quickHost->frame().topLeft() + badgeRect->center().toPoint();
    QImage screen;
    ASSERT_TRUE(test::waitUntil([&] {
        time.advance(std::chrono::milliseconds(20));
        screen = test::grabScreen(display);
        return !screen.isNull() && screen.pixelColor(badge) != test::kWindowBeneathColour;
    })) << "the badge never showed";

    c.end(*window, time);
    const QString name = QStringLiteral("badge-end-") + QString::fromLatin1(c.kind);
    QStringList faults;
    for (int step = 1; step <= 20; ++step) {
        time.advance(std::chrono::milliseconds(50));
        drawNow({quickHost->window()});
        // The screen beneath catches up a moment later.
        // Where the pill draws nothing now: an empty black box, or what an older frame drew.
        test::HiddenBeneath stray;
        const bool clean = test::waitUntil([&] {
            screen = test::grabScreen(display);
            if (screen.isNull())
                return false;
            stray = test::pixelsHidingTheWindowBeneath(*quickHost->window(), screen);
            return stray.count == 0;
        }, std::chrono::milliseconds(1000));
        if (clean)
            continue;
        faults << QStringLiteral("%1 ms after: %2 pixels show where the pill draws nothing, the first at %3,%4")
                      .arg(step * 50).arg(stray.count).arg(stray.first.x()).arg(stray.first.y());
        test::keepScreenshot(screen.copy(quickHost->frame().intersected(screen.rect())), name + QStringLiteral("-%1ms").arg(step * 50));
    }
    test::keepScreenshot(screen.copy(quickHost->frame().intersected(screen.rect())), name);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(screen.pixelColor(badge).name(), test::kWindowBeneathColour.name()) << "the badge still shows";

    window.reset();
    setUiFrameSchedulerForTesting(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, BadgeEndsOnX11,
    ::testing::Values(
        BadgeEnd{"toast", "AI Research", false,
                 [](OverlayWindow& pill, test::VirtualTime&) {
                     pill.showToast(QStringLiteral("Virtual audio input detected. Checking for speech…"), 5.0);
                 }},
        // The pill plays its release for a moment before it shows processing, the badge with it.
        BadgeEnd{"dictationReleased", "Dictating", false,
                 [](OverlayWindow& pill, test::VirtualTime&) { released(pill, QStringLiteral("Dictating")); }},
        // A command's badge goes at the release, while the release still plays.
        BadgeEnd{"aiCommandReleased", "AI Research", false, [](OverlayWindow& pill, test::VirtualTime&) { released(pill, QString()); }},
        // A hands-free recording stops at a click on the stop button its pill shows under the pointer.
        BadgeEnd{"lockedStoppedByATap", "Dictating", true,
                 [](OverlayWindow& pill, test::VirtualTime& time) {
                     pill.setOnStopRecording([&pill] { released(pill, QStringLiteral("Dictating")); });
                     const QPoint origin = pill.host().frame().topLeft();
                     pointerTo(pill.pillRectOnScreen().center().toPoint(), false);
                     ASSERT_TRUE(test::waitUntil([&] {
                         time.advance(std::chrono::milliseconds(20));
                         return pill.view().stopButtonRect().has_value();
                     }, std::chrono::seconds(5))) << "the stop button never showed";
                     pointerTo(origin + pill.view().stopButtonRect()->center().toPoint(), true);
                     ASSERT_TRUE(test::waitUntil([&] {
                         time.advance(std::chrono::milliseconds(20));
                         return pill.runtimeState() == OverlayState::processing;
                     }, std::chrono::seconds(5))) << "the click did not stop the recording";
                 }}),
    [](const ::testing::TestParamInfo<BadgeEnd>& info) { return std::string(info.param.kind); });

// What of `window` the screen shows: its mask (none: all of it), where it lies.
QRegion shownOnScreen(const QWindow& window)
{
    if (!window.isVisible())
        return {};
    const QRegion mask = window.mask().isEmpty() ? QRegion(QRect(QPoint(0, 0), window.size())) : window.mask();
    return mask.translated(window.position()).intersected(window.geometry());
}

// What the pill does while a countdown shows under it, from the resting pill; then the pill rests again.
struct PillOverCountdown {
    const char* kind;
    std::function<void(OverlayWindow&)> change;
    std::chrono::milliseconds lasting;
};

void PrintTo(const PillOverCountdown& c, std::ostream* out)
{
    *out << c.kind;
}

class PillOverCountdownOnX11 : public ::testing::TestWithParam<PillOverCountdown> {};

// Without a compositor the window above hides the one beneath where both show: at every frame,
// while the pill grows, shrinks and comes to rest again, the timer pill lies clear of it.
TEST_P(PillOverCountdownOnX11, ThePillNeverCoversTheTimerPill)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb();
    const PillOverCountdown& c = GetParam();
    test::VirtualTime time;
    setUiFrameSchedulerForTesting(&time.scheduler());
    QQuickWindow beneath;
    test::showWindowBeneath(beneath);
    TopOfScreenLayout layout;

    OverlayWindow::Services services;
    services.scheduler = &time.scheduler();
    auto host = std::make_unique<QuickOverlayWindowHost>(false);
    QuickOverlayWindowHost* quickHost = host.get();
    services.host = std::move(host);
    services.topLayout = &layout;
    auto pill = std::make_unique<OverlayWindow>(std::move(services), true, false);
    NotchCompactController countdown(NotchCompactController::Services{{}, &layout});
    NotchCompactModel model;
    model.trailingText = QStringLiteral("Countdown 01:58");
    countdown.show(model, true, nullptr, nullptr);
    QWindow& timer = *countdown.window()->window();
    time.advance(std::chrono::milliseconds(500));
    ASSERT_TRUE(test::waitUntil([&] { return timer.isExposed() && quickHost->window()->isExposed(); }));

    const auto apart = [&] { return !shownOnScreen(*quickHost->window()).intersects(shownOnScreen(timer)); };
    const auto frames = [&](std::chrono::milliseconds lasting) -> std::optional<int> {
        for (int at = 0; at < lasting.count(); at += 16) {
            time.advance(std::chrono::milliseconds(16));
            drawNow({quickHost->window(), countdown.window()->window()});
            if (!apart())
                return at + 16;
        }
        return std::nullopt;
    };
    c.change(*pill);
    const std::optional<int> changing = frames(c.lasting);
    EXPECT_FALSE(changing) << "the pill covers the timer pill " << *changing << " ms after it changed, at "
                           << rectText(shownOnScreen(*quickHost->window()).intersected(shownOnScreen(timer)).boundingRect());
    pill->resetToMini(false);
    const std::optional<int> resting = frames(std::chrono::milliseconds(1500));
    EXPECT_FALSE(resting) << "the pill covers the timer pill " << *resting << " ms after it came to rest, at "
                          << rectText(shownOnScreen(*quickHost->window()).intersected(shownOnScreen(timer)).boundingRect());
    // And the timer pill has moved up to just under the resting pill.
    ASSERT_TRUE(countdown.currentFrame().has_value());
    EXPECT_NEAR(countdown.currentFrame()->top(), pill->pillRectOnScreen().bottom() + TopOfScreenLayout::gap, 1);
    const QImage screen = test::grabScreen(qEnvironmentVariable("DISPLAY"));
    test::keepScreenshot(screen.copy(0, 0, screen.width(), 160), QStringLiteral("pill-over-countdown-") + QString::fromLatin1(c.kind));

    pill.reset();
    setUiFrameSchedulerForTesting(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PillOverCountdownOnX11,
    ::testing::Values(
        PillOverCountdown{"recordingWithABadge",
                          [](OverlayWindow& pill) {
                              pill.setState(OverlayState::listening);
                              pill.setModeBadge(QStringLiteral("Dictating"), std::nullopt);
                          },
                          std::chrono::milliseconds(800)},
        PillOverCountdown{"recordingReleased",
                          [](OverlayWindow& pill) {
                              pill.setState(OverlayState::listening);
                              pill.setModeBadge(QStringLiteral("Dictating"), std::nullopt);
                              // Let go at once: the release plays while the pill still grows.
                              released(pill, QStringLiteral("Dictating"));
                          },
                          std::chrono::milliseconds(1500)},
        // The widest toast, on two lines.
        PillOverCountdown{"toast",
                          [](OverlayWindow& pill) { pill.showToast(QStringLiteral("Virtual audio input detected. Checking for speech…"), 2.2); },
                          std::chrono::milliseconds(3000)}),
    [](const ::testing::TestParamInfo<PillOverCountdown>& info) { return std::string(info.param.kind); });

// The reminder card after an AI command: shown clickable under a pill that has just finished
// (its success look), then the pill rests. The card must show its text, not a black box.
TEST(OverlayWindowOnX11, TheReminderCardUnderAFinishedPillDrawsItsText)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb();
    test::VirtualTime time;
    setUiFrameSchedulerForTesting(&time.scheduler());
    QQuickWindow beneath;
    test::showWindowBeneath(beneath);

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
