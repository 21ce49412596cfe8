/*
 * Drives the notch pill and the card it opens on virtual time, with an in-memory pointer and one
 * fixed notch rectangle given to both. A call to the countdown helper stands for one beat of the
 * timer, and the tests check whether that beat lands on the pill or on the open card. The button
 * closures append their names to a shared list, so a press on the card can be traced to the
 * closure passed in with the beat. Taps are made by invoking the pill card's "tapped" by name.
 */
#include "ui/notch/NotchTimerPresentation.h"

#include "platform/InMemoryGlobalPointerMonitor.h"
#include "support/EventLoop.h"
#include "ui/notch/NotchGeometry.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/FloatingCardWindow.h"
#include "ui/timers/NotchTimerPanelController.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

const QRectF kNotch(700, 0, 200, 32);

class NotchTimerPresentationTest : public ::testing::Test {
protected:
    NotchTimerPresentationTest()
    {
        // Installed before the panel and the presentation are built, so what they schedule from
        // their construction on runs on virtual time.
        setUiFrameSchedulerForTesting(&time.scheduler());
        panel = std::make_unique<NotchTimerPanelController>(NotchTimerPanelController::Services{&pointer, [] { return kNotch; }});
        notch = std::make_unique<NotchTimerPresentation>(NotchTimerPresentation::Services{panel.get(), [] { return kNotch; }});
    }
    ~NotchTimerPresentationTest() override
    {
        // The presentation holds a plain pointer to the panel, so it goes first. The scheduler is
        // withdrawn last, while the time member that owns it still exists.
        notch.reset();
        panel.reset();
        setUiFrameSchedulerForTesting(nullptr);
    }
    void advance(double seconds) { time.advance(secondsToDuration(seconds)); }
    // Reads the property by name from the pill's item. An unknown name gives an empty string, so a
    // renamed property shows up as a mismatch.
    QString pill(const char* property) const { return notch->pill()->card()->property(property).toString(); }
    // The title is two spaces, which the pill shows as "Countdown" and the card as "Countdown
    // Timer".
    void countdown(double seconds)
    {
        notch->showCountdownCompact(QStringLiteral("  "), WorkTimerState::running, seconds, [this] { calls << "pause"; },
                                    [this] { calls << "resume"; }, [this] { calls << "stop"; });
    }

    test::VirtualTime time;
    InMemoryGlobalPointerMonitor pointer;
    std::unique_ptr<NotchTimerPanelController> panel;
    std::unique_ptr<NotchTimerPresentation> notch;
    QStringList calls;
};

TEST_F(NotchTimerPresentationTest, ThePillOpensTheCardWhichTakesTheUpdatesUntilItClosesAndThePillReturns)
{
    countdown(125);
    ASSERT_TRUE(notch->isPillVisible());
    ASSERT_NE(notch->pill()->card(), nullptr);
    EXPECT_EQ(notch->pill()->frame(), NotchGeometry::notchPanelFrame(kNotch, 228));
    EXPECT_EQ(pill("name"), QStringLiteral("Countdown"));
    // 125 seconds are 2 minutes and 5 seconds, hence 02:05.
    EXPECT_EQ(pill("timeText"), QStringLiteral("02:05"));
    EXPECT_EQ(pill("symbol"), QStringLiteral("hourglass"));

    QMetaObject::invokeMethod(notch->pill()->card(), "tapped");
    EXPECT_FALSE(notch->isPillVisible());
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(*panel->retractAnchorFrame(), notch->pill()->frame()) << "the card grows out of the pill";
    advance(0.3);

    // The next beat goes to the card, whose buttons act on the countdown.
    countdown(124);
    EXPECT_FALSE(notch->isPillVisible());
    EXPECT_EQ(panel->viewModel()->timeText(), QStringLiteral("02:04"));
    EXPECT_EQ(panel->viewModel()->title(), QStringLiteral("Countdown Timer"));
    panel->viewModel()->trigger(QStringLiteral("pause"));
    EXPECT_EQ(calls, QStringList{"pause"});

    // Closed: the pill is back with the next beat.
    panel->close(false);
    countdown(123);
    EXPECT_TRUE(notch->isPillVisible());
    EXPECT_EQ(pill("timeText"), QStringLiteral("02:03"));

    // Closed before any beat reached the card: the pill is back at once, as it was.
    QMetaObject::invokeMethod(notch->pill()->card(), "tapped");
    ASSERT_TRUE(panel->isVisible());
    // No beat came between the tap and this close, so the pill still reads 02:03.
    panel->close(false);
    EXPECT_TRUE(notch->isPillVisible());
    EXPECT_EQ(pill("timeText"), QStringLiteral("02:03"));

    notch->hideWorkTimerCompact(true);
    EXPECT_FALSE(notch->isPillVisible());
}

TEST_F(NotchTimerPresentationTest, AReminderShowsWithItsBellAndGoesToTheOpenCardAsAReminder)
{
    notch->showReminderCompact(QStringLiteral("Call Anna"), 0, [this] { calls << "snooze"; }, [this] { calls << "done"; });
    EXPECT_TRUE(notch->isPillVisible());
    EXPECT_EQ(pill("symbol"), QStringLiteral("bell.badge.fill"));
    QMetaObject::invokeMethod(notch->pill()->card(), "tapped");
    ASSERT_TRUE(panel->isVisible());
    // The reminder was shown with 0 as its second argument, and the card reports that time is up.
    EXPECT_TRUE(panel->viewModel()->showsTimeIsUp());
    panel->viewModel()->trigger(QStringLiteral("snooze"));
    EXPECT_EQ(calls, QStringList{"snooze"});
    advance(0.3);
    // Snooze does two things: it runs the closure and it closes the card, which is gone after 0.3
    // virtual seconds.
    EXPECT_FALSE(panel->isVisible());

    // The timers' refresh finding no timer leaves a reminder alone; hiding a reminder leaves a
    // timer alone.
    notch->showReminderCompact(QStringLiteral("Call Anna"), 30, {}, {});
    notch->hideWorkTimerCompact(true);
    EXPECT_TRUE(notch->isPillVisible());
    // The countdown takes over the pill from the reminder, so the reminder's hide that follows
    // must have no effect. Once a reminder is shown again, the same call clears the pill.
    countdown(60);
    notch->hideReminderCompact(true);
    EXPECT_TRUE(notch->isPillVisible());
    notch->showReminderCompact(QStringLiteral("Call Anna"), 30, {}, {});
    notch->hideReminderCompact(true);
    EXPECT_FALSE(notch->isPillVisible());
}

}  // namespace
}  // namespace ploxen
