#include "ui/timers/NotchTimerPanelController.h"

#include "platform/InMemoryGlobalPointerMonitor.h"
#include "support/EventLoop.h"
#include "ui/notch/NotchGeometry.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

const QRectF kPanelNotch(700, 0, 200, 32);

class NotchTimerPanelControllerTest : public ::testing::Test {
protected:
    // The card's frame clock is taken when it is built: virtual time first.
    NotchTimerPanelControllerTest()
    {
        setUiFrameSchedulerForTesting(&time.scheduler());
        panel = std::make_unique<NotchTimerPanelController>(NotchTimerPanelController::Services{&pointer, [] { return kPanelNotch; }});
    }
    ~NotchTimerPanelControllerTest() override
    {
        panel.reset();
        setUiFrameSchedulerForTesting(nullptr);
    }

    void open(std::optional<QRectF> source = std::nullopt)
    {
        panel->showIfNeeded(QStringLiteral("Report"), NotchTimerMode::work, WorkTimerState::running, 62, source, [this] { calls << "pause"; },
                            [this] { calls << "resume"; }, [this] { calls << "stop"; }, [this] { calls << "didClose"; });
    }
    void advance(double seconds) { time.advance(secondsToDuration(seconds)); }
    QString shown(const char* objectName) const
    {
        auto* item = panel->window()->card()->findChild<QQuickItem*>(QString::fromLatin1(objectName));
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }

    test::VirtualTime time;
    InMemoryGlobalPointerMonitor pointer;
    std::unique_ptr<NotchTimerPanelController> panel;
    QStringList calls;
    const QRectF final = QRectF(800 - 180, 32 + 126, 360, 182);
};

TEST_F(NotchTimerPanelControllerTest, GrowsOutOfTheNotchStripUnderTheNotchAndShrinksBackIntoIt)
{
    open();
    ASSERT_NE(panel->window()->card(), nullptr);
    EXPECT_TRUE(panel->isVisible());
    // It never takes the keyboard focus from the application the user works in.
    EXPECT_TRUE(panel->window()->window()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // Without a source frame: the notch-sized strip at least 228 points wide.
    const QRectF anchor = NotchGeometry::notchPanelFrame(kPanelNotch, 228);
    EXPECT_EQ(*panel->retractAnchorFrame(), anchor);
    EXPECT_EQ(panel->window()->frame(), anchor);
    advance(0.3);
    EXPECT_EQ(panel->window()->frame(), final);
    EXPECT_DOUBLE_EQ(panel->window()->opacity(), 1);
    EXPECT_EQ(shown("panelTitle"), QStringLiteral("Work Timer"));
    EXPECT_EQ(shown("panelTime"), QStringLiteral("01:02"));

    panel->close(true);
    EXPECT_TRUE(calls.isEmpty());
    advance(0.25);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->window()->frame(), anchor);
    EXPECT_EQ(calls, QStringList{"didClose"});
    EXPECT_FALSE(pointer.isActive());
}

TEST_F(NotchTimerPanelControllerTest, AnUpdateInPlaceChangesTimeAndActionsButNotThePlaceAndReplacesTheCloseCallback)
{
    const QRectF pill(686, 0, 228, 32);
    open(pill);
    EXPECT_EQ(*panel->retractAnchorFrame(), pill);
    advance(0.3);
    panel->showIfNeeded(QStringLiteral("Report"), NotchTimerMode::work, WorkTimerState::paused, 63, QRectF(0, 0, 10, 10),
                        [this] { calls << "pause2"; }, [this] { calls << "resume2"; }, [this] { calls << "stop2"; }, nullptr);
    EXPECT_EQ(panel->window()->frame(), final);
    EXPECT_EQ(*panel->retractAnchorFrame(), pill);
    EXPECT_EQ(shown("panelTime"), QStringLiteral("01:03"));
    EXPECT_EQ(shown("panelState"), QStringLiteral("Paused"));
    panel->viewModel()->trigger(QStringLiteral("stop"));
    advance(0.25);
    // The stored close callback was replaced by none.
    EXPECT_EQ(calls, QStringList{"stop2"});
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(NotchTimerPanelControllerTest, APressInsideLeavesItOpenAPressOutsideOrEscapeClosesIt)
{
    open();
    advance(0.3);
    ASSERT_TRUE(pointer.press(final.center().toPoint()));
    advance(0.25);
    EXPECT_TRUE(panel->isVisible());
    ASSERT_TRUE(pointer.press(QPoint(10, 700)));
    advance(0.25);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(calls, QStringList{"didClose"});

    open();
    advance(0.3);
    Q_EMIT panel->window()->escapePressed(true);
    advance(0.25);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(NotchTimerPanelControllerTest, ClosingWithoutAnimationOrdersOutAtOnceAndClosingAHiddenCardDoesNothing)
{
    panel->close(false);
    EXPECT_TRUE(calls.isEmpty());
    open();
    panel->close(false);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(calls, QStringList{"didClose"});
    panel->close(false);
    panel->close(true);
    advance(0.3);
    EXPECT_EQ(calls, QStringList{"didClose"});
}

}  // namespace
}  // namespace ploxen
