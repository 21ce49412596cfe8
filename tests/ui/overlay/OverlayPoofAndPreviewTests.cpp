#include "ui/overlay/OverlayPoofView.h"
#include "ui/overlay/OverlayWindowTestSupport.h"
#include "ui/theme/SpringValue.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::OverlayWindowHarness;
using S = OverlayState;

struct PoofFrameCase {
    const char* label;
    QRectF pill;
    QRect screen;
    QRect expected;
};

class OverlayPoofFrame : public ::testing::TestWithParam<PoofFrameCase> {};

TEST_P(OverlayPoofFrame, ThePoofWindowCentresOnThePillFourPointsInsideTheScreen)
{
    EXPECT_EQ(OverlayWindow::poofFrame(GetParam().pill, GetParam().screen), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, OverlayPoofFrame,
    ::testing::Values(PoofFrameCase{"centre", QRectF(702, 40, 108, 25), QRect(0, 30, 1512, 952), QRect(406, -128, 700, 360)},
                      PoofFrameCase{"left_edge", QRectF(20, 40, 108, 25), QRect(0, 30, 1512, 952), QRect(4, -128, 700, 360)},
                      PoofFrameCase{"right_edge", QRectF(1450, 40, 40, 14), QRect(0, 30, 1512, 952), QRect(808, -133, 700, 360)},
                      PoofFrameCase{"low_pill", QRectF(700, 900, 100, 20), QRect(0, 0, 1512, 982), QRect(400, 618, 700, 360)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(OverlayPoof, ALaterPoofsCompletionLeavesTheNewerOneAlone)
{
    OverlayWindowHarness h;
    h.window->triggerConfirmationPoof(std::nullopt);
    h.settle();
    ASSERT_EQ(h.host.poofs.size(), 1u);
    EXPECT_DOUBLE_EQ(h.host.poofs[0].duration, 0.55);
    h.window->triggerConfirmationPoof(0.02);
    h.settle();
    ASSERT_EQ(h.host.poofs.size(), 2u);
    EXPECT_DOUBLE_EQ(h.host.poofs[1].duration, 0.05);  // at least 0.05 s
    const int stops = h.host.poofStops;
    h.host.poofs[0].onComplete();  // the first ends late: its token is stale
    EXPECT_EQ(h.host.poofStops, stops);
    h.host.poofs[1].onComplete();
    EXPECT_EQ(h.host.poofStops, stops + 1);
    h.window.reset();
    EXPECT_TRUE(h.host.poofDestroyed);
}

TEST(OverlayPoof, WithoutASeparateWindowTheConfirmationDissolvesTheRingInThePill)
{
    OverlayWindowHarness h(/*separatePoof*/ false);
    h.window->setState(S::processing);
    h.window->triggerConfirmationPoof(std::nullopt);
    h.settle();
    EXPECT_TRUE(h.host.poofs.empty());
    EXPECT_TRUE(h.view().isBorderDissolving());
    EXPECT_NEAR(h.window->releasePoofRemainingDuration(), 0.75, 1e-9);
    h.advance(1);
    EXPECT_EQ(h.window->releasePoofRemainingDuration(), 0);
}

TEST(OverlayPoofView, TheGlowFadesOutAndNeverShowsAboveOrThroughThePill)
{
    const QRectF pill(296, 167.5, 108, 25);
    const auto frameAt = [&](double t) {
        QImage image(700, 360, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        OverlayPoofView::paintPoof(painter, QRectF(0, 0, 700, 360), pill, t);
        return image;
    };
    const QImage start = frameAt(0);
    EXPECT_GT(qAlpha(start.pixel(350, 200)), 40);   // just under the pill
    EXPECT_EQ(qAlpha(start.pixel(350, 180)), 0);    // the pill itself stays clear
    EXPECT_EQ(qAlpha(start.pixel(350, 150)), 0);    // above its top edge + 9
    EXPECT_EQ(qAlpha(frameAt(1).pixel(350, 200)), 0);
    EXPECT_LT(qAlpha(frameAt(0.6).pixel(350, 200)), qAlpha(start.pixel(350, 200)));
}

TEST(OverlayPoofView, RunsForItsDurationAndCompletesOnceUnlessStopped)
{
    test::VirtualTime time;
    setUiFrameSchedulerForTesting(&time.scheduler());
    {
        OverlayPoofView view;
        int completions = 0;
        view.duration = 0.75;
        view.onComplete = [&] { ++completions; };
        view.start();
        view.start();  // a restart leaves one timer
        time.advance(std::chrono::milliseconds(760));
        time.settle();
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(view.isRunning());
        view.start();
        time.advance(std::chrono::milliseconds(300));
        view.stop();
        time.advance(std::chrono::seconds(1));
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(time.scheduler().pendingCount(), 0);
    }
    setUiFrameSchedulerForTesting(nullptr);
}

TEST(OverlayPreview, ACardSlidesInUnderThePillAndOutAfterItsDuration)
{
    OverlayWindowHarness h;
    h.window->showNotePreview(QStringLiteral("  Buy milk  "), std::nullopt, std::nullopt, [] {});
    EXPECT_TRUE(h.panel.visible);
    EXPECT_EQ(h.panel.text, QStringLiteral("Buy milk"));
    EXPECT_FALSE(h.panel.takesClicks);  // a note without its id cannot be opened
    ASSERT_EQ(h.panel.moves.size(), 1u);
    const QRectF placed = h.panel.moves[0].frame;
    EXPECT_NEAR(placed.center().x(), h.window->pillRectOnScreen().center().x(), 1e-9);
    EXPECT_NEAR(placed.top(), h.host.frame.y() + 50, 1e-9);
    EXPECT_EQ(h.panel.moves[0].curve, (CubicBezier{0.16, 1, 0.3, 1}));
    EXPECT_DOUBLE_EQ(h.panel.moves[0].duration, 0.2);

    h.advance(4.01);
    ASSERT_EQ(h.panel.moves.size(), 2u);
    EXPECT_NEAR(h.panel.moves[1].frame.top(), placed.top() - 14, 1e-9);
    EXPECT_EQ(h.panel.moves[1].opacity, 0);
    h.panel.moves[1].completion();
    EXPECT_FALSE(h.panel.visible);
}

TEST(OverlayPreview, TheLayoutLearnsWhatThePillCoversAndTheCardAndTimerPillStayClearOfIt)
{
    TopOfScreenLayout layout;
    OverlayWindowHarness h(true, true, false, 5, &layout);
    h.window->setState(OverlayState::listening);
    h.window->setModeBadge(QStringLiteral("AI Command"), std::nullopt);
    h.advance(0.5);
    // The recording pill with its badge under it.
    ASSERT_TRUE(layout.pillFrame().has_value());
    EXPECT_GT(layout.pillFrame()->bottom(), h.window->pillRectOnScreen().bottom() + 15);
    const double centre = h.window->pillRectOnScreen().center().x();
    const QRectF timerOwn(centre - 114, h.host.frame.y() + 23, 228, 32);
    const QRectF timer = layout.place(TopOfScreenLayout::Surface::timerPill, timerOwn);
    EXPECT_GT(timer.top(), layout.pillFrame()->bottom());

    // The pill rests: the timer pill comes up to just under it, and the card goes under that.
    h.window->resetToMini(false);
    h.advance(1);
    ASSERT_TRUE(layout.frame(TopOfScreenLayout::Surface::timerPill).has_value());
    EXPECT_DOUBLE_EQ(layout.frame(TopOfScreenLayout::Surface::timerPill)->top(), layout.pillFrame()->bottom() + TopOfScreenLayout::gap);
    h.window->showReminderPreview(QStringLiteral("drink water"), 4.0, [] {});
    ASSERT_FALSE(h.panel.moves.empty());
    EXPECT_GE(h.panel.moves.back().frame.top(), layout.frame(TopOfScreenLayout::Surface::timerPill)->bottom());
    EXPECT_FALSE(h.panel.moves.back().frame.intersects(*layout.pillFrame()));

    // Once it has slid out its place is free again.
    h.advance(4.01);
    h.panel.moves.back().completion();
    EXPECT_FALSE(layout.frame(TopOfScreenLayout::Surface::previewCard).has_value());
}

// The pill comes back after the launch kept it away (or after any hiding): the layout learns where
// it rests as it shows, so a timer or reminder pill placed then goes under it instead of at the top
// with the resting pill drawn over it.
TEST(OverlayPreview, ThePillShowingAgainIsPlacedInTheLayoutAtOnce)
{
    TopOfScreenLayout layout;
    OverlayWindowHarness h(true, true, false, 5, &layout);
    h.window->setAIPresentationHidden(true);
    h.advance(0.5);
    ASSERT_FALSE(layout.pillFrame().has_value());
    h.window->setAIPresentationHidden(false);
    h.window->resetToMini(false);
    ASSERT_TRUE(layout.pillFrame().has_value()) << "the layout does not know the pill shows";
    EXPECT_TRUE(layout.pillFrame()->intersects(h.window->pillRectOnScreen()));
    const double centre = h.window->pillRectOnScreen().center().x();
    const QRectF timer = layout.place(TopOfScreenLayout::Surface::timerPill, QRectF(centre - 114, h.host.frame.y(), 228, 32));
    EXPECT_FALSE(timer.intersects(h.window->pillRectOnScreen()));

    h.window->setAIPresentationHidden(true);
    EXPECT_FALSE(layout.pillFrame().has_value()) << "a hidden pill keeps its place";
}

// A reminder fell due, and a note card comes while its alert shows: the alert goes under the card,
// clear of the whole way the card slides in, so that neither covers the other at any step.
TEST(OverlayPreview, ACardSlidingInNeverCoversTheDueAlertUnderIt)
{
    TopOfScreenLayout layout;
    OverlayWindowHarness h(true, true, false, 5, &layout);
    h.window->resetToMini(false);
    h.advance(1);
    const double centre = h.window->pillRectOnScreen().center().x();
    layout.place(TopOfScreenLayout::Surface::dueAlert, QRectF(centre - 210, h.host.frame.y() + 48, 420, 150));
    h.window->showNotePreview(QStringLiteral("buy oat milk"), QUuid::createUuid(), 4.0, [] {});
    ASSERT_TRUE(h.panel.visible);
    ASSERT_FALSE(h.panel.moves.empty());
    const std::optional<QRectF> alert = layout.frame(TopOfScreenLayout::Surface::dueAlert);
    ASSERT_TRUE(alert.has_value());
    const QRectF from = h.panel.shownAt;
    const QRectF to = h.panel.moves.back().frame;
    EXPECT_GT(from.top(), to.top()) << "it slides up into its place";
    EXPECT_FALSE(from.united(to).intersects(*alert)) << "the alert under the card is covered while it slides in";
}

// A user reaching for "Open note" keeps the card while the pointer rests on it; it goes once the
// pointer leaves, and a card the pointer left in time goes at its time.
TEST(OverlayPreview, AClickableCardStaysWhileThePointerRestsOnIt)
{
    OverlayWindowHarness h;
    h.window->showNotePreview(QStringLiteral("Idea"), QUuid::createUuid(), 4.0, [] {});
    ASSERT_EQ(h.panel.moves.size(), 1u);
    h.advance(3);
    h.panel.point(true);
    h.advance(30);
    EXPECT_EQ(h.panel.moves.size(), 1u) << "it slid out under the pointer";
    EXPECT_TRUE(h.panel.visible);
    h.panel.point(false);
    ASSERT_EQ(h.panel.moves.size(), 2u);
    EXPECT_EQ(h.panel.moves[1].opacity, 0);
    h.panel.moves[1].completion();
    EXPECT_FALSE(h.panel.visible);

    h.window->showNotePreview(QStringLiteral("Another"), QUuid::createUuid(), 4.0, [] {});
    h.panel.point(true);
    h.panel.point(false);
    h.advance(4.01);
    EXPECT_EQ(h.panel.moves.size(), 4u);
    EXPECT_EQ(h.panel.moves.back().opacity, 0);
}

TEST(OverlayPreview, ACardShownDuringASlideOutStays)
{
    OverlayWindowHarness h;
    h.window->showReminderPreview(QStringLiteral("Call Anna"), 1.0, {});
    h.advance(1.01);
    ASSERT_EQ(h.panel.moves.size(), 2u);  // sliding out
    h.window->showReminderPreview(QStringLiteral("Pay rent"), 4.0, {});
    h.panel.moves[1].completion();  // the old slide-out ends after the new card came
    EXPECT_TRUE(h.panel.visible);
    EXPECT_EQ(h.panel.text, QStringLiteral("Pay rent"));
}

TEST(OverlayPreview, AClickableCardHidesItselfThenOpensAndBlankTextsShowNothing)
{
    OverlayWindowHarness h;
    int opened = 0;
    h.window->showNotePreview(QStringLiteral("Idea"), QUuid::createUuid(), 0.0, [&] {
        EXPECT_FALSE(h.panel.visible);
        ++opened;
    });
    EXPECT_TRUE(h.panel.takesClicks);
    h.panel.onTap();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(h.panel.takesClicks);

    const int changes = h.panel.contentChanges;
    h.window->showReminderPreview(QStringLiteral("   "), std::nullopt, {});
    EXPECT_EQ(h.panel.contentChanges, changes);
}

TEST(OverlayPreview, AResetKeepsTheCardUnderThePillOnlyWhenAskedTo)
{
    OverlayWindowHarness h;
    h.window->showReminderPreview(QStringLiteral("Stand up"), 4.0, {});
    h.host.screen = QRect(100, 30, 1512, 952);  // the screen moved: the pill and card follow
    h.window->resetToMini(true);
    EXPECT_TRUE(h.panel.visible);
    EXPECT_NEAR(h.panel.frame.center().x(), h.window->pillRectOnScreen().center().x(), 1e-9);
    h.window->resetToMini(false);
    EXPECT_FALSE(h.panel.visible);
}

}  // namespace
}  // namespace ploxen
