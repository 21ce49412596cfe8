// The see-through floating windows on an X server without a compositor, read back from the screen
// as a person sees it (one GetImage of the root window) over a plain red window: around each card
// the screen keeps the window beneath instead of the black of the clear pixels.

#include "platform/Clipboard.h"
#include "support/DesktopScreen.h"
#include "support/EventLoop.h"
#include "support/RealComponents.h"
#include "support/WindowBeneath.h"
#include "support/XTestKeys.h"
#include "ui/notch/NotchCompactController.h"
#include "ui/notch/NotchLaunchIntroController.h"
#include "ui/overlay/CommandHintBanner.h"
#include "ui/overlay/QuickNodePreviewPanel.h"
#include "ui/overlay/TranslationResultPanel.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

namespace ploxen {
namespace {


struct ShownWindow {
    std::shared_ptr<QObject> owner;
    QQuickWindow* window = nullptr;
};

struct SeeThroughCase {
    const char* kind;
    std::function<ShownWindow(test::VirtualTime&)> show;
    // In window coordinates: a point the card paints, and points inside the window outside the card.
    QPoint painted;
    QList<QPoint> around;
    // The least opacity (of 255) the card paints on purpose; below it a pixel is clear or an edge
    // only partly covered. A card's fill may be a little see-through (0.96), a border more.
    int leastPaintedAlpha = 1;
};

void PrintTo(const SeeThroughCase& c, std::ostream* out)
{
    *out << c.kind;
}

ShownWindow showCard(const char* qml, QSizeF size)
{
    auto card = std::make_shared<FloatingCardWindow>(
        FloatingCardWindow::Options{QUrl(QString::fromLatin1(qml)), QStringLiteral("card"), size, false});
    card->setFrame(QRectF(QPointF(120, 140), size), 1);
    card->orderFront();
    return {card, card->window()};
}

class SeeThroughWindowsOnX11 : public ::testing::TestWithParam<SeeThroughCase> {
protected:
    SeeThroughWindowsOnX11() { setUiFrameSchedulerForTesting(&time.scheduler()); }
    ~SeeThroughWindowsOnX11() override { setUiFrameSchedulerForTesting(nullptr); }

    // Shows a red window over the whole screen, beneath everything shown later.
    void showBeneath() { test::showWindowBeneath(beneath); }

    // Waits until the card shows at `painted`, the window beneath at every point of `around`, and
    // nothing the card leaves clear or half clear hides the window beneath (the screen catches up
    // with a new shape a little later), then says what stayed wrong.
    void expectBeneathAround(QQuickWindow& window, QPoint painted, const QList<QPoint>& around, int leastPaintedAlpha = 1)
    {
        const QString display = qEnvironmentVariable("DISPLAY");
        QImage screen;
        const auto at = [&](QPoint inWindow) { return screen.pixelColor(window.geometry().topLeft() + inWindow); };
        const auto cardShown = [&] { return window.isExposed() && at(painted) != test::kWindowBeneathColour; };
        const auto beneathAround = [&] {
            return std::all_of(around.begin(), around.end(), [&](QPoint p) { return at(p) == test::kWindowBeneathColour; });
        };
        test::HiddenBeneath uncovered;
        test::waitUntil([&] {
            time.advance(std::chrono::milliseconds(50));
            screen = test::grabScreen(display);
            if (screen.isNull() || !cardShown() || !beneathAround())
                return false;
            uncovered = test::pixelsHidingTheWindowBeneath(window, screen, leastPaintedAlpha);
            return uncovered.count == 0;
        });
        ASSERT_FALSE(screen.isNull());
        ASSERT_TRUE(cardShown()) << "the card never reached the screen";
        for (const QPoint inWindow : around)
            EXPECT_EQ(at(inWindow).name(), test::kWindowBeneathColour.name()) << "at " << inWindow.x() << "," << inWindow.y();
        const QString testName = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        test::keepScreenshot(screen.copy(window.geometry()), QStringLiteral("see-through-") + QString(testName).replace(QLatin1Char('/'), QLatin1Char('-')));
        EXPECT_EQ(uncovered.count, 0) << "pixels the window leaves clear or half clear hide the window beneath, the first at "
                                      << uncovered.first.x() << "," << uncovered.first.y();
    }

    test::VirtualTime time;
    QQuickWindow beneath;
};

TEST_P(SeeThroughWindowsOnX11, WithoutACompositorTheScreenAroundTheCardShowsTheWindowBeneath)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb();
    showBeneath();
    const SeeThroughCase& c = GetParam();
    const ShownWindow shown = c.show(time);
    ASSERT_NE(shown.window, nullptr);
    expectBeneathAround(*shown.window, c.painted, c.around, c.leastPaintedAlpha);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SeeThroughWindowsOnX11,
    ::testing::Values(
        // Rounded corners of 18.
        SeeThroughCase{"timerPanel", [](test::VirtualTime&) { return showCard("qrc:/qml/timers/NotchTimerPanel.qml", {360, 182}); },
                       {180, 8}, {{1, 1}, {358, 1}, {1, 180}, {358, 180}}, 200},
        // The notch capsule: its overshoot margins, beside its body under the shoulders, and the
        // empty row under the notch.
        SeeThroughCase{"notchCompact",
                       [](test::VirtualTime&) {
                           auto compact = std::make_shared<NotchCompactController>(
                               NotchCompactController::Services{[] { return QRectF(400, 0, 300, 38); }, nullptr});
                           NotchCompactModel model;
                           model.trailingText = QStringLiteral("Countdown 02:00");
                           compact->show(model, false, nullptr, nullptr);
                           return ShownWindow{compact, compact->window()->window()};
                       },
                       {250, 19}, {{1, 19}, {6, 30}, {250, 50}, {250, 63}}, 200},
        // The launch greeting's shell: the shoulders' curves beside its top edge, its empty sides.
        SeeThroughCase{"launchGreeting",
                       [](test::VirtualTime&) {
                           NotchLaunchIntroController::Services services;
                           services.hasCompletedOnboarding = [] { return true; };
                           services.notchArea = [] { return QRectF(400, 0, 300, 38); };
                           auto intro = std::make_shared<NotchLaunchIntroController>(std::move(services));
                           intro->showIfNeeded();
                           return ShownWindow{intro, intro->window()->window()};
                       },
                       // Painted once the shell has dropped down.
                       {270, 200}, {{2, 40}, {537, 40}, {270, 250}}, 200},
        // A reminder's due alert: the card 8 and 6 in from the window's edges, corners of 12, a
        // border 0.3 opaque.
        SeeThroughCase{"reminderDueAlert",
                       [](test::VirtualTime&) { return showCard("qrc:/qml/reminders/ReminderDueAlertView.qml", {420, 150}); },
                       {210, 20}, {{3, 75}, {417, 75}, {210, 2}, {210, 147}}, 64},
        // The card inset by 10 and 8 from the window's edges.
        SeeThroughCase{"countdownAlert", [](test::VirtualTime&) { return showCard("qrc:/qml/timers/CountdownDueAlert.qml", {430, 170}); },
                       {215, 12}, {{4, 85}, {426, 85}, {215, 3}, {215, 166}}},
        // A scaled card 6 points in from the sides, its border 0.3 opaque.
        SeeThroughCase{"nodePreview",
                       [](test::VirtualTime&) {
                           auto panel = std::make_shared<QuickNodePreviewPanel>();
                           panel->setContent(NodePreviewType::note, QStringLiteral("Buy oat milk"), {});
                           panel->setFrame(QRectF(120, 140, 334.56, 128), 1);
                           panel->orderFront();
                           return ShownWindow{panel, panel->window()};
                       },
                       {167, 64}, {{2, 64}, {332, 64}}, 64},
        SeeThroughCase{"translationPanel",
                       [](test::VirtualTime&) {
                           static InMemoryClipboard clipboard;
                           TranslationResultPanel::Services services;
                           services.clipboard = &clipboard;
                           services.screenArea = [] { return std::optional<QRect>(QGuiApplication::primaryScreen()->geometry()); };
                           auto panel = std::make_shared<TranslationResultPanel>(std::move(services));
                           panel->show(QStringLiteral("Guten Morgen"), QStringLiteral("de"));
                           return ShownWindow{panel, panel->window()};
                       },
                       {380, 6}, {{1, 1}, {758, 1}, {1, 468}, {758, 468}}},
        // Rounded corners of 12, one point in from the window's edges.
        SeeThroughCase{"hintBanner",
                       [](test::VirtualTime& time) {
                           auto banner = std::make_shared<CommandHintBanner>(time.scheduler());
                           banner->show(QStringLiteral("Copied. Ready to paste."), 30);
                           return ShownWindow{banner, banner->window()};
                       },
                       {40, 3}, {{0, 0}, {2, 2}}}),
    [](const ::testing::TestParamInfo<SeeThroughCase>& info) { return std::string(info.param.kind); });

TEST_F(SeeThroughWindowsOnX11, TheClearedAreaFollowsTheCardsNewSize)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb();
    showBeneath();
    const ShownWindow shown = showCard("qrc:/qml/timers/NotchTimerPanel.qml", {360, 182});
    auto* card = static_cast<FloatingCardWindow*>(shown.owner.get());
    expectBeneathAround(*shown.window, {180, 8}, {{1, 180}});
    card->setFrame(QRectF(120, 140, 300, 120), 1);
    // The new bottom corners, inside the first shape.
    expectBeneathAround(*shown.window, {150, 8}, {{1, 118}, {298, 118}});
}

// Without a compositor half a card's opacity would show it half black: fading, it shows whole,
// and at none it shows nothing, not a black box.
TEST_F(SeeThroughWindowsOnX11, AFadingCardShowsWholeOrNotAtAll)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb();
    showBeneath();
    const ShownWindow shown = showCard("qrc:/qml/timers/NotchTimerPanel.qml", {360, 182});
    auto* card = static_cast<FloatingCardWindow*>(shown.owner.get());
    expectBeneathAround(*shown.window, {180, 8}, {{1, 1}});
    const QString display = qEnvironmentVariable("DISPLAY");
    const QPoint middle = shown.window->geometry().topLeft() + QPoint(180, 8);
    const QColor whole = test::grabScreen(display).pixelColor(middle);
    const auto screenShows = [&](const QColor& colour) {
        return test::waitUntil([&] {
            time.advance(std::chrono::milliseconds(50));
            const QImage screen = test::grabScreen(display);
            return !screen.isNull() && screen.pixelColor(middle) == colour;
        }, std::chrono::milliseconds(2000));
    };

    card->setFrame(card->frame(), 0);
    EXPECT_TRUE(screenShows(test::kWindowBeneathColour)) << "a clear card shows " << test::grabScreen(display).pixelColor(middle).name().toStdString();
    card->setFrame(card->frame(), 0.5);
    EXPECT_TRUE(screenShows(whole)) << "half faded, the card shows " << test::grabScreen(display).pixelColor(middle).name().toStdString()
                                    << " instead of " << whole.name().toStdString();
}

// The greeting's shell is black and empty until its content drops in; on a slow start that took a
// while, an empty black box at the top of the screen. Nothing of it shows until its content is drawn.
TEST_F(SeeThroughWindowsOnX11, TheLaunchGreetingShowsNothingUntilItsContentIsDrawn)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb();
    showBeneath();
    NotchLaunchIntroController::Services services;
    services.hasCompletedOnboarding = [] { return true; };
    services.notchArea = [] { return QRectF(400, 0, 300, 38); };
    NotchLaunchIntroController intro(std::move(services));
    intro.showIfNeeded();
    QQuickWindow* window = intro.window()->window();
    int swapped = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++swapped; }, Qt::QueuedConnection);
    // Faded in at once: the frame clock stands still, so the content never drops into the shell.
    intro.window()->setFrame(intro.window()->frame(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return window->isExposed() && swapped > 0; }, std::chrono::seconds(10)));
    const QString display = qEnvironmentVariable("DISPLAY");
    const QImage screen = test::grabScreen(display);
    ASSERT_FALSE(screen.isNull());
    const QPoint shell = window->geometry().topLeft() + QPoint(270, 19);
    EXPECT_EQ(screen.pixelColor(shell).name(), test::kWindowBeneathColour.name()) << "the empty shell shows";
    // Its content drops in and shows, the screen around it still the window beneath.
    expectBeneathAround(*window, {270, 200}, {{2, 40}, {537, 40}, {270, 250}}, 200);
}

// A window beneath that counts the presses reaching it.
class PressCountingWindow : public QWindow {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(ClickThroughWindowsOnX11, ACardThatTakesNoClicksPassesThemThroughWhereItDraws)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb();
    test::VirtualTime time;
    setUiFrameSchedulerForTesting(&time.scheduler());
    {
        PressCountingWindow beneath;
        beneath.setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        beneath.setGeometry(QGuiApplication::primaryScreen()->geometry());
        beneath.show();
        FloatingCardWindow card(FloatingCardWindow::Options{QUrl(QStringLiteral("qrc:/qml/timers/NotchTimerPanel.qml")),
                                                            QStringLiteral("card"), QSizeF(360, 182), false, false, false});
        card.setFrame(QRectF(120, 140, 360, 182), 1);
        card.orderFront();
        ASSERT_TRUE(test::waitUntil([&] { return card.window()->isExposed() && !card.window()->mask().isEmpty(); }, std::chrono::seconds(5)))
            << "the card is cut to its drawing";
        // The middle of the drawn card.
        ASSERT_TRUE(test::sendXTestPointer(QString::fromLocal8Bit(qgetenv("DISPLAY")), QPoint(300, 230), true));
        EXPECT_TRUE(test::waitUntil([&] { return beneath.presses > 0; }, std::chrono::seconds(5)));
    }
    setUiFrameSchedulerForTesting(nullptr);
}

}  // namespace
}  // namespace ploxen
