/*
 * Checks how the pill answers the pointer and when it hides at rest. One test probes the capsule
 * geometry alone; the others build a harness, feed pointer, click, focus or state events to the
 * window, then read what it asked of the fake host and what its view aims for. Time is virtual:
 * advance() runs animations and countdowns, and settle() lets queued callbacks run. The fake
 * host's cursor has to be set before an enter or exit event is sent, because the window weighs the
 * event against where the pointer really is.
 */
#include "ui/overlay/OverlayWindowTestSupport.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::OverlayWindowHarness;
using S = OverlayState;

struct CapsuleCase {
    QPointF point;
    bool inside;
};

TEST(OverlayCapsule, OnlyTheRoundedEndsAndTheMiddleCount)
{
    const QRectF pill(100, 40, 200, 20);  // radius 10
    // The end caps are centred on (110, 50) and (290, 50). (101, 50) is 9 from its centre and
    // counts, while (100.5, 41) is 9.5 across and 9 up, about 13.1 away, so it misses although the
    // bounding rectangle holds it.
    const CapsuleCase cases[] = {
        {{200, 50}, true},   {{110, 50}, true},  {{101, 50}, true},  {{100.5, 41}, false},  // a corner
        {{299, 59}, false},  {{290, 59}, true},  {{99, 50}, false},  {{200, 61}, false},
    };
    for (const CapsuleCase& c : cases)
        EXPECT_EQ(OverlayWindow::capsuleContains(c.point, pill), c.inside) << c.point.x() << "," << c.point.y();
    // A pill without width contains nothing, not even the point at its own origin.
    EXPECT_FALSE(OverlayWindow::capsuleContains(QPointF(0, 0), QRectF(0, 0, 0, 10)));
}

TEST(OverlayPointer, TheWindowTakesTheMouseOnlyOverThePillAndFourPointsAround)
{
    OverlayWindowHarness h;
    const QRectF pill = h.view().pillRect();
    EXPECT_EQ(h.window->interactionMode(), OverlayWindow::InteractionMode::pillOnlyInteractive);
    EXPECT_TRUE(h.host.inputRegion.contains(pill.center().toPoint()));
    // The probes 3 and 10 points out sit on either side of the four-point margin, far enough from
    // it that qRound cannot tip the result.
    EXPECT_TRUE(h.host.inputRegion.contains(QPoint(qRound(pill.left() - 3), qRound(pill.center().y()))));
    EXPECT_FALSE(h.host.inputRegion.contains(QPoint(qRound(pill.left() - 10), qRound(pill.center().y()))));
    EXPECT_FALSE(h.host.inputRegion.contains(QPoint(10, 10)));

    // Hovering grows the pill, and the region follows it.
    h.pointerOnPill();
    h.host.events->handleMouseEntered(h.host.cursor);
    h.advance(2);
    EXPECT_EQ(h.view().currentSize(), QSizeF(200, 25));
    // x = 105 is 95 left of the middle of the 400-wide window: inside a pill 200 wide, but far
    // outside the resting one, which reaches only 20 plus the margin. It passes only if the region
    // was renewed after the growth.
    EXPECT_TRUE(h.host.inputRegion.contains(QPoint(200 - 95, 46)));

    h.window->setAIPresentationHidden(true);
    EXPECT_TRUE(h.host.inputRegion.isEmpty());
}

TEST(OverlayPointer, HoverWidensOnlyTheRestingPillAndTheLockedOneWithoutSlack)
{
    OverlayWindowHarness h;
    h.pointerOnPill();
    h.host.events->handleMouseEntered(h.host.cursor);
    EXPECT_TRUE(h.window->isHovered());
    EXPECT_EQ(h.view().targetSize(), QSizeF(200, 25));
    EXPECT_TRUE(h.log.contains(QStringLiteral("🖱️ [OverlayWindow] Mouse entered")));
    // A leave while still over the pill is ignored.
    h.host.events->handleMouseExited(h.host.cursor);
    EXPECT_TRUE(h.window->isHovered());
    // The cursor must leave before the exit event, or this exit would be ignored like the one
    // above.
    h.pointerAway();
    h.host.events->handleMouseExited(h.host.cursor);
    EXPECT_FALSE(h.window->isHovered());
    EXPECT_EQ(h.view().targetSize(), QSizeF(40, 14));

    h.window->setState(S::processing);
    h.pointerOnPill();
    h.host.events->handleMouseEntered(h.host.cursor);
    // The expected width is computed from the status text, so this shows that hovering leaves a
    // processing pill at its own width.
    EXPECT_EQ(h.view().targetSize().width(), h.view().statusPillWidth(h.view().processingStatusText()));

    h.window->setState(S::locked);
    h.view().setLockedMode(true);
    const QRectF pill = h.view().pillRect();
    const auto moveTo = [&](QPointF viewPoint) {
        // The host's cursor is in screen coordinates and the move event in view coordinates, so
        // both are set to describe the same spot.
        h.host.cursor = viewPoint + h.host.frame.topLeft();
        h.host.events->handleMouseMoved(viewPoint);
    };
    // Two points out would still be within the margin that takes the mouse, yet it must not count
    // as hovering once the pill is locked.
    moveTo(QPointF(pill.left() - 2, pill.center().y()));
    EXPECT_FALSE(h.window->isHovered());
    moveTo(pill.center());
    EXPECT_TRUE(h.window->isHovered());
    EXPECT_EQ(h.view().targetSize(), QSizeF(196, 29));
}

TEST(OverlayPointer, ClicksGoToTheOwnerAndTheLockedPillOnlyAnswersItsStopButton)
{
    OverlayWindowHarness h;
    int clicks = 0;
    int stops = 0;
    h.window->setOnClicked([&] { ++clicks; });
    h.window->setOnStopRecording([&] { ++stops; });
    const QRectF pill = h.view().pillRect();
    // Ten points out is past the margin, so of these two presses only the second may reach the
    // owner.
    h.host.events->handleMouseDown(QPointF(pill.left() - 10, pill.center().y()));
    h.host.events->handleMouseDown(pill.center());
    EXPECT_EQ(clicks, 0);  // dispatched on the next turn
    h.settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(h.log.contains(QStringLiteral("Mouse clicked - opening settings or locking")));

    h.window->setState(S::listening);
    h.window->setLockedMode(true);
    h.settle();
    h.view().setHovered(true);
    h.advance(1);  // grown to its hovered width
    // The button rectangle is set by hand, so the test knows its place without painting: x from
    // 250 to 284 and y from 36 to 56 takes in (260, 46) but not (200, 46).
    h.view().setStopButtonRect(QRectF(250, 36, 34, 20));
    h.host.events->handleMouseDown(QPointF(200, 46));  // on the pill, not on the button
    h.host.events->handleMouseDown(QPointF(260, 46));
    h.settle();
    // Still the one click from before locking: neither press on the locked pill went to the click
    // handler.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(h.log.contains(QStringLiteral("🖱️ [OverlayWindow] Locked mode button clicked: stop")));
}

TEST(OverlayPointer, AClickOnTheBadgeOpensTheTranslationMenu)
{
    OverlayWindowHarness h;
    QStringList chosen;
    h.window->setState(S::listening);
    h.window->setTranslationTargetPicker({{QStringLiteral("en"), QStringLiteral("English")}, {QStringLiteral("de"), QStringLiteral("German")}},
                                         QStringLiteral("de"), [&](const QString& code) { chosen << code; });
    h.view().setModeBadgeRect(QRectF(150, 69, 100, 21));
    h.host.events->handleMouseDown(QPointF(160, 75));
    ASSERT_EQ(h.host.lastMenu.size(), 2);
    EXPECT_TRUE(h.host.lastMenu[1].checked);
    // The menu opens at the badge's left edge, 3 points below its bottom (69 + 21 + 3 = 93),
    // shifted by the window's origin into screen coordinates.
    EXPECT_EQ(h.host.lastMenuPosition, h.host.frame.topLeft() + QPoint(150, 93));
    h.host.menuChoice(QStringLiteral("en"));
    EXPECT_EQ(chosen, QStringList{QStringLiteral("en")});
}

TEST(OverlayIdlePresence, ARestingPillHidesAfterItsIdleMinutesAndComesBackOnAnyState)
{
    OverlayWindowHarness h(true, true, false, /*idleMinutes*/ 5);
    // Five minutes are 300 seconds, so the pill is checked at 299 and at 301.
    h.advance(299);
    EXPECT_TRUE(h.host.visible);
    h.advance(2);
    EXPECT_FALSE(h.host.visible);
    EXPECT_TRUE(h.window->isIdleHiddenDueToInactivity());
    EXPECT_TRUE(h.log.contains(QStringLiteral("💤 [OverlayWindow] Auto-hid idle pill after 5 min inactivity (init)")));
    h.window->setState(S::listening);
    EXPECT_TRUE(h.host.visible);
    EXPECT_FALSE(h.window->isIdleHiddenDueToInactivity());
    // Only a resting pill counts down; a leftover timer could hide it in the middle of a
    // recording.
    EXPECT_FALSE(h.window->isIdleAutoHideScheduled());

    // A setting of one minute acts as two: the pill still shows after 119 seconds and is gone
    // after 121.
    OverlayWindowHarness shortSetting(true, true, false, /*idleMinutes*/ 1);
    shortSetting.advance(119);
    EXPECT_TRUE(shortSetting.host.visible);
    shortSetting.advance(2);
    EXPECT_FALSE(shortSetting.host.visible);
    // Pointer contact brings it back and restarts the countdown.
    shortSetting.pointerOnPill();
    shortSetting.host.events->handleMouseEntered(shortSetting.host.cursor);
    EXPECT_TRUE(shortSetting.host.visible);
    EXPECT_TRUE(shortSetting.log.contains(QStringLiteral("👁️ [OverlayWindow] Restored idle pill visibility (mouseEntered)")));
}

TEST(OverlayIdlePresence, TextFieldFocusTurnsTheRestingPillIdleAndIsKeptForTheNextReset)
{
    OverlayWindowHarness h;
    ASSERT_TRUE(h.focusReport);
    h.focusReport(true);  // no owner handler: the window follows the report itself
    EXPECT_EQ(h.window->runtimeState(), S::idle);
    EXPECT_TRUE(h.log.contains(QStringLiteral("Passive input focus -> active (accessibilityFallback)")));

    QList<bool> reports;
    h.window->setOnPassiveInputFocusChanged([&](bool focused) { reports << focused; });
    // With a handler installed the report is only passed on, so the state stays idle even though
    // the focus was lost.
    h.focusReport(false);
    EXPECT_EQ(reports, QList<bool>{false});
    EXPECT_EQ(h.window->runtimeState(), S::idle);  // the owner decides

    h.window->setState(S::listening);
    h.focusReport(true);  // not resting: ignored
    EXPECT_EQ(reports.size(), 1);
    // The focus is stored without disturbing the recording; resetToMini() then reads it and lands
    // in idle.
    h.window->setPassiveInputFocusActive(true, QString());
    EXPECT_EQ(h.window->runtimeState(), S::listening);
    h.window->resetToMini(false);
    EXPECT_EQ(h.window->runtimeState(), S::idle);
}

}  // namespace
}  // namespace ploxen
