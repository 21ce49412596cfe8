#include "ui/overlay/OverlayWindowTestSupport.h"
#include "platform/InMemoryScreenEdgeReservation.h"
#include "ui/overlay/OverlayPillFonts.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::OverlayWindowHarness;
using S = OverlayState;

TEST(OverlayWindowPlacement, TopEdgeSitsTwentyThreePointsAboveTheAvailableAreaCentredAcross)
{
    EXPECT_EQ(OverlayWindow::topCenterPosition(QRect(0, 30, 1512, 952)), QPoint(556, 7));
    EXPECT_EQ(OverlayWindow::topCenterPosition(QRect(1920, 0, 1280, 1024)), QPoint(1920 + 440, -23));
    OverlayWindowHarness h;
    EXPECT_EQ(h.host.frame.topLeft(), QPoint(556, 7));
    EXPECT_TRUE(h.host.visible);
    EXPECT_TRUE(h.log.contains(QStringLiteral("[OverlayWindow] Ploxen overlay initialized with mini state")));
}

TEST(OverlayWindowPlacement, TheStripKeptForThePillIsAsWideAsItsWindowAndReachesBelowItsTallestLook)
{
    struct Case {
        QRect available;
        QRect strip;
    };
    const Case cases[] = {
        {QRect(0, 0, 1280, 800), QRect(440, 0, 400, 38)},
        {QRect(0, 30, 1512, 952), QRect(556, 30, 400, 38)},
        {QRect(1920, 0, 1280, 1024), QRect(1920 + 440, 0, 400, 38)},
    };
    for (const Case& c : cases) {
        const ScreenEdgeReservation::TopStrip strip = OverlayWindow::topStripFor(c.available);
        EXPECT_EQ(strip.area, c.available);
        EXPECT_EQ(strip.rect(), c.strip);
    }
    // Every look the pill takes at rest or while recording lies inside it.
    OverlayWindowHarness h;
    const QRect strip = OverlayWindow::topStripFor(*h.host.screen).rect();
    for (const S state : {S::mini, S::idle, S::listening, S::locked}) {
        h.window->setState(state);
        h.view().setHovered(true);
        h.settle();
        h.advance(1);
        const QRectF pill = h.window->pillRectOnScreen();
        EXPECT_TRUE(QRectF(strip).contains(pill)) << toString(state).toStdString() << " " << pill.top() << ".." << pill.bottom();
    }
}

// The desktop's usable area counts the pill's strip once the window manager took it in; placed by
// that area, the pill would move down under its own strip, and the strip with it, each time.
TEST(OverlayWindowPlacement, ThePillKeepsItsStripAndItsPlaceOnceTheDesktopCountsTheStrip)
{
    const QRect screen(0, 0, 1280, 800);
    InMemoryScreenEdgeReservation edge;
    OverlayWindowHarness h(true, true, false, 5, nullptr, &edge);
    h.host.screen = screen;
    h.window->resetToMini(false);
    ASSERT_TRUE(edge.reserved());
    EXPECT_EQ(edge.reserved()->rect(), QRect(440, 0, 400, 38));
    const QPoint placed = h.host.frame.topLeft();
    EXPECT_EQ(placed, QPoint(440, -23));
    const int reservations = edge.reserveCount();

    // The window manager now reports the area below the strip.
    h.host.screen = edge.availableArea(screen);
    ASSERT_EQ(h.host.screen->top(), 38);
    for (const S state : {S::listening, S::processing, S::success, S::mini}) {
        h.window->setState(state);
        h.advance(1);
    }
    h.window->resetToMini(false);
    EXPECT_EQ(h.host.frame.topLeft(), placed);
    EXPECT_EQ(edge.reserved()->rect(), QRect(440, 0, 400, 38));
    EXPECT_EQ(edge.reserveCount(), reservations);  // never moved meanwhile

    // A top panel the desktop adds later, taller or shorter than the strip: the pill goes under it.
    edge.addOthersTopEdge(24, 0, 1279);
    h.host.screen = edge.availableArea(screen);
    h.window->resetToMini(false);
    EXPECT_EQ(h.host.frame.topLeft(), QPoint(440, 24 - 23));
    EXPECT_EQ(edge.reserved()->rect(), QRect(440, 24, 400, 38));
    h.host.screen = edge.availableArea(screen);
    h.window->resetToMini(false);
    EXPECT_EQ(h.host.frame.topLeft(), QPoint(440, 24 - 23));
}

TEST(OverlayWindowPlacement, ThePillGivesItsStripBackWhileItHidesForInactivityAndWhenItCloses)
{
    InMemoryScreenEdgeReservation edge;
    OverlayWindowHarness h(true, true, false, 5, nullptr, &edge);
    ASSERT_TRUE(edge.reserved());
    h.advance(5 * 60 + 1);
    ASSERT_TRUE(h.window->isIdleHiddenDueToInactivity());
    EXPECT_FALSE(edge.reserved());
    // The next recording shows it, and its strip, again.
    h.window->setState(S::listening);
    EXPECT_TRUE(h.host.visible);
    ASSERT_TRUE(edge.reserved());
    EXPECT_EQ(edge.reserved()->rect(), OverlayWindow::topStripFor(*h.host.screen).rect());
    // The notch taking the screen for a moment keeps it: windows would jump each time.
    h.window->setAIPresentationHidden(true);
    EXPECT_TRUE(edge.reserved());
    h.window->setAIPresentationHidden(false);
    h.window->close();
    EXPECT_FALSE(edge.reserved());
    h.window->resetToMini(false);
    EXPECT_FALSE(edge.reserved());
    EXPECT_EQ(edge.releaseCount(), 2);
}

TEST(OverlayWindowStates, AFreshWindowRestsInMiniAndTheIdleLookApplies)
{
    OverlayWindowHarness h;
    // The window and its view agree from the start, so text-field focus at launch shows idle.
    EXPECT_EQ(h.window->runtimeState(), S::mini);
    EXPECT_EQ(h.view().state(), S::mini);
    h.window->setState(S::idle);
    EXPECT_EQ(h.window->runtimeState(), S::idle);
    EXPECT_EQ(h.view().state(), S::idle);
}

// The dictation cycle tells "Still setting up" as a toast right after resetting the pill to
// mini; the toast must be readable, not cut into the 40-point pill.
TEST(OverlayWindowStates, AToastOnARestingPillWidensItUntilTheToastEnds)
{
    OverlayWindowHarness h;
    const QString text = QStringLiteral("Still setting up");
    h.window->showProcessingPill(QStringLiteral("Setting up speech recognition..."));
    h.advance(0.2);
    h.window->resetToMini(false);
    h.window->showToast(text, 3.0);
    h.advance(1.5);
    EXPECT_EQ(h.window->runtimeState(), S::mini);
    EXPECT_TRUE(h.view().isToastActive());
    EXPECT_NEAR(h.view().currentSize().width(), h.view().toastPillWidth(text), 0.5);
    // Room for the whole text in the toast's font between its 10-point insets.
    const QFontMetricsF toastFont(OverlayPillFonts::font(10, QFont::DemiBold));
    EXPECT_GE(h.view().toastPillWidth(text) - 20, toastFont.horizontalAdvance(text));
    h.advance(3);
    EXPECT_FALSE(h.view().isToastActive());
    EXPECT_NEAR(h.view().currentSize().width(), 40, 0.5);
    EXPECT_NEAR(h.view().currentSize().height(), 14, 0.5);

    // A toast over a recording look leaves its size alone.
    h.window->setState(S::listening);
    h.advance(1);
    h.window->showToast(text, 2.0);
    h.advance(0.5);
    EXPECT_NEAR(h.view().currentSize().width(), 108, 0.5);
}

// The virtual-input notice comes with the release, and the short dictation it belongs to ends
// a quarter of a second later with the pill's reset to mini: the notice keeps its own time over
// that reset, whole, and goes when its time is up. A cancel puts it away at once.
TEST(OverlayWindowStates, ANoticeKeepsItsTimeOverTheResetThatEndsItsDictation)
{
    OverlayWindowHarness h;
    const QString notice = QStringLiteral("Virtual audio input detected. Checking for speech\u2026");
    const QSizeF whole(h.view().toastPillWidth(notice), h.view().toastPillHeight(notice));
    h.window->setState(S::listening);
    h.advance(1);
    h.window->setState(S::processing);
    h.window->showToast(notice, 2.2);
    h.advance(0.25);
    h.window->resetToMini(false);
    EXPECT_EQ(h.window->runtimeState(), S::mini);
    for (int step = 0; step < 19; ++step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(h.view().toastText(), notice);
        EXPECT_GE(h.view().currentSize().width() + 1e-6, whole.width());
        EXPECT_GE(h.view().currentSize().height() + 1e-6, whole.height());
        h.advance(0.1);
    }
    h.advance(0.1);
    EXPECT_FALSE(h.view().isToastActive());
    h.advance(3);
    EXPECT_NEAR(h.view().currentSize().width(), 40, 0.5);
    EXPECT_NEAR(h.view().currentSize().height(), 14, 0.5);

    h.window->showToast(notice, 2.2);
    h.advance(0.25);
    h.window->dismissToast();
    h.window->resetToMini(false);
    h.advance(0.05);
    EXPECT_FALSE(h.view().isToastActive());
    // A toast that lasts until it is replaced still goes with the reset.
    h.window->showToast(notice, 0);
    h.advance(0.25);
    h.window->resetToMini(false);
    EXPECT_FALSE(h.view().isToastActive());
}

TEST(OverlayWindowStates, ReleaseIntoProcessingWaitsForTheDissolveAndIsGuarded)
{
    OverlayWindowHarness h;
    h.window->setState(S::listening);
    h.window->setState(S::processing);
    EXPECT_EQ(h.window->runtimeState(), S::listening);
    EXPECT_TRUE(h.view().isBorderDissolving());
    ASSERT_EQ(h.host.poofs.size(), 1u);
    EXPECT_DOUBLE_EQ(h.host.poofs[0].duration, 0.75);
    EXPECT_TRUE(h.log.contains(QStringLiteral("State -> processing (with 0.8s border dissolve animation)")));

    h.window->setState(S::processing);
    EXPECT_TRUE(h.log.contains(QStringLiteral("Ignoring duplicate listening->processing transition")));
    h.window->setState(S::listening);  // unchanged: does not stop the switch
    h.advance(0.74);
    EXPECT_EQ(h.window->runtimeState(), S::listening);
    h.advance(0.02);
    EXPECT_EQ(h.window->runtimeState(), S::processing);
    EXPECT_EQ(h.view().state(), S::processing);
    EXPECT_TRUE(h.log.contains(QStringLiteral("Border dissolve complete - now switching to processing state")));
    EXPECT_GE(h.host.poofStops, 1);

    // Processing reached on release is guarded like any other.
    EXPECT_TRUE(h.window->isStuckStateGuardArmed());
    h.advance(60);
    EXPECT_EQ(h.window->runtimeState(), S::mini);
    EXPECT_TRUE(h.log.contains(QStringLiteral("Stuck state safety: auto-resetting from processing after 60s")));
}

struct OverlayCancelCase {
    const char* label;
    std::function<void(OverlayWindow&)> interrupt;
    OverlayState expected;
};

class OverlayWindowDelayedSwitchCancel : public ::testing::TestWithParam<OverlayCancelCase> {};

TEST_P(OverlayWindowDelayedSwitchCancel, AnotherStateOrAResetWithinTheDelayWins)
{
    OverlayWindowHarness h;
    h.window->setState(S::listening);
    h.window->setState(S::processing);
    h.advance(0.3);
    GetParam().interrupt(*h.window);
    h.advance(2);
    EXPECT_EQ(h.window->runtimeState(), GetParam().expected);
    EXPECT_FALSE(h.window->isPendingProcessingTransition());
}

INSTANTIATE_TEST_SUITE_P(
    Interrupts, OverlayWindowDelayedSwitchCancel,
    ::testing::Values(OverlayCancelCase{"mini", [](OverlayWindow& w) { w.setState(S::mini); }, S::mini},
                      OverlayCancelCase{"reset", [](OverlayWindow& w) { w.resetToMini(false); }, S::mini},
                      OverlayCancelCase{"success", [](OverlayWindow& w) { w.setState(S::success); }, S::success},
                      OverlayCancelCase{"error", [](OverlayWindow& w) { w.setState(S::error); }, S::error}),
    [](const auto& info) { return std::string(info.param.label); });

// Every direct switch: into loading or processing it arms the 60 s guard, any other disarms it.
class OverlayWindowStuckGuard : public ::testing::TestWithParam<OverlayState> {};

TEST_P(OverlayWindowStuckGuard, DirectSwitchesArmTheGuardOnlyForBusyStates)
{
    const OverlayState target = GetParam();
    OverlayWindowHarness h;
    h.window->setState(S::loading);
    ASSERT_TRUE(h.window->isStuckStateGuardArmed());
    h.window->setState(S::locked);  // any state but listening goes straight on
    h.window->setState(target);
    const bool busy = target == S::loading || target == S::processing;
    EXPECT_EQ(h.window->isStuckStateGuardArmed(), busy) << toString(target).toStdString();
    h.advance(61);
    if (busy) {
        EXPECT_EQ(h.window->runtimeState(), S::mini);
    } else if (target != S::mini) {
        EXPECT_EQ(h.window->runtimeState(), target);
    }
}

INSTANTIATE_TEST_SUITE_P(AllStates, OverlayWindowStuckGuard,
                         ::testing::Values(S::mini, S::idle, S::loading, S::listening, S::processing, S::success,
                                           S::recoverable, S::error),
                         [](const auto& info) { return toString(info.param).toStdString(); });

TEST(OverlayWindowStates, ErrorShakesAboutHalfASecondAndEndsExactlyInPlace)
{
    OverlayWindowHarness h;
    const QPoint placed = h.host.frame.topLeft();
    h.window->setState(S::error);
    EXPECT_TRUE(h.window->isShaking());
    h.advance(0.1);
    EXPECT_NE(h.host.frame.topLeft(), placed);
    EXPECT_EQ(h.host.frame.y(), placed.y());
    h.advance(0.5);
    EXPECT_FALSE(h.window->isShaking());
    EXPECT_EQ(h.host.frame.topLeft(), placed);

    h.window->setState(S::error);  // unchanged state: no second shake
    h.window->setState(S::mini);
    h.window->setState(S::error);
    h.advance(0.1);
    h.window->setState(S::success);  // a new state stops the shake
    EXPECT_FALSE(h.window->isShaking());
    EXPECT_EQ(h.host.frame.topLeft(), placed);
}

TEST(OverlayWindowStates, EnqueuedTextAppliesAfterAStateSetInTheSameTurn)
{
    OverlayWindowHarness h;
    h.window->setTranscribedText(QStringLiteral("a"));
    h.window->setState(S::success);
    EXPECT_EQ(h.view().state(), S::success);
    EXPECT_TRUE(h.view().transcribedText().isEmpty());
    h.settle();
    // Success shows texts, so the enqueued one lands after the state.
    EXPECT_EQ(h.view().transcribedText(), QStringLiteral("a"));
}

TEST(OverlayWindowStates, WhileTheNotchOwnsTheScreenThePillStaysOutUntilTheNextState)
{
    OverlayWindowHarness h;
    h.window->setAIPresentationHidden(true);
    EXPECT_FALSE(h.host.visible);
    EXPECT_TRUE(h.log.contains(QStringLiteral("🧭 [Ploxen][AI_UI] overlayHidden=1")));
    h.window->setState(S::listening);
    EXPECT_FALSE(h.host.visible);
    EXPECT_EQ(h.window->runtimeState(), S::listening);
    // Hidden: toasts and status texts are dropped.
    h.window->showToast(QStringLiteral("Saved"), std::nullopt);
    h.window->setProcessingStatus(QStringLiteral("Working"));
    h.settle();
    EXPECT_FALSE(h.view().toastText().has_value());

    h.window->setAIPresentationHidden(false);
    EXPECT_FALSE(h.host.visible);
    h.window->setState(S::locked);
    EXPECT_TRUE(h.host.visible);
}

TEST(OverlayWindowStates, RecordingLooksShowAtTheirSizeOnTheFirstFrameAndMarkTheLatencyTrace)
{
    OverlayWindowHarness h;
    const int displays = h.host.displayNowCount;
    h.window->setState(S::listening);
    EXPECT_EQ(h.view().currentSize(), QSizeF(108, 25));
    EXPECT_GT(h.host.displayNowCount, displays);
    EXPECT_EQ(h.latencyMarks, (QStringList{QStringLiteral("overlay_order_front:listening"),
                                            QStringLiteral("overlay_first_frame_flushed:listening")}));
}

TEST(OverlayWindowLocking, LockRequestsCarryTheResetCountTheySaw)
{
    OverlayWindowHarness h;
    h.window->setState(S::listening);
    h.window->setLockedMode(true);
    h.window->resetToMini(false);  // runs first, inline
    h.settle();
    EXPECT_EQ(h.window->runtimeState(), S::mini);
    EXPECT_TRUE(h.log.contains(QStringLiteral("🧯 [OverlayWindow] Ignoring stale lock request (token 0 != current 1)")));

    h.window->setLockedMode(true);
    h.settle();
    EXPECT_TRUE(h.log.contains(QStringLiteral("Ignoring lock request outside recording state (state=mini)")));

    h.window->setState(S::listening);
    h.window->setLockedMode(true);
    h.settle();
    EXPECT_EQ(h.window->runtimeState(), S::locked);
    EXPECT_TRUE(h.view().isInLockedMode());
    EXPECT_EQ(h.view().targetSize(), QSizeF(108, 29));
    h.window->setLockedMode(false);
    h.settle();
    EXPECT_EQ(h.window->runtimeState(), S::listening);
    EXPECT_FALSE(h.view().isInLockedMode());
}

TEST(OverlayWindowLocking, TheLockedPillStopsItselfAfterFifteenMinutesEverySecondUntilStopped)
{
    OverlayWindowHarness h;
    int stops = 0;
    h.window->setOnStopRecording([&] { ++stops; });
    h.window->setState(S::listening);
    h.window->setLockedMode(true);
    h.settle();
    h.advance(900);
    EXPECT_EQ(stops, 0);  // exactly 900 s is not over the limit
    h.advance(1);
    EXPECT_EQ(stops, 1);
    h.advance(2);
    EXPECT_EQ(stops, 3);
    EXPECT_TRUE(h.log.contains(QStringLiteral("⚠️ [OverlayWindow] Max recording duration (900s) reached - auto-stopping")));
    h.window->setState(S::processing);
    h.advance(3);
    EXPECT_EQ(stops, 3);
}

TEST(OverlayWindowReset, ResetAlwaysRunsAndClearsTheViewCompletely)
{
    OverlayWindowHarness h;
    h.window->setState(S::listening);
    h.window->setModeBadge(QStringLiteral("Agent"), std::nullopt);
    h.window->setTranslationTargetPicker({{QStringLiteral("de"), QStringLiteral("German")}}, QStringLiteral("de"), {});
    h.settle();
    h.window->resetToMini(false);
    EXPECT_EQ(h.view().currentSize(), QSizeF(40, 14));
    EXPECT_FALSE(h.view().modeBadgeText().has_value());
    EXPECT_TRUE(h.view().translationTargets().isEmpty());
    EXPECT_EQ(h.window->overlaySessionToken(), 1u);
    h.window->resetToMini(false);  // already mini: still runs
    EXPECT_EQ(h.window->overlaySessionToken(), 2u);
    EXPECT_TRUE(h.log.contains(QStringLiteral("🔁 [OverlayWindow] overlaySessionToken=2 (resetToMini)")));
}

TEST(OverlayWindowLaunch, TheLaunchPulseWidensThePillBrieflyWithoutChangingItsState)
{
    OverlayWindowHarness h(true, /*suppressBoot*/ false);
    h.advance(0.31);
    EXPECT_EQ(h.view().state(), S::idle);
    EXPECT_EQ(h.window->runtimeState(), S::mini);
    h.advance(0.6);
    EXPECT_EQ(h.view().state(), S::mini);

    OverlayWindowHarness changed(true, false);
    changed.window->setState(S::listening);
    changed.advance(1);
    EXPECT_EQ(changed.view().state(), S::listening);
}

TEST(OverlayWindowLaunch, AStartHiddenWindowStaysOutAndRunsNoFrames)
{
    OverlayWindowHarness h(true, true, /*startHidden*/ true);
    EXPECT_FALSE(h.host.visible);
    EXPECT_EQ(h.view().runningAnimation(), OverlayPillView::FrameAnimation::none);
}

}  // namespace
}  // namespace ploxen
