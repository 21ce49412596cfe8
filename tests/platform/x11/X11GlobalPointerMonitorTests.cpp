// The X11 pointer monitor against a real X server (Xvfb with XInput2 and XTEST): button presses
// sent through XTEST come back with the pointer's position on the screen.
#include "platform/x11/X11GlobalPointerMonitor.h"

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/LogCapture.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace ploxen {
namespace {

class X11GlobalPointerMonitorTest : public testing::Test {
protected:
    void SetUp() override
    {
        server_ = std::make_unique<test::XvfbServer>();
        if (!server_->available())
            PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(server_->whyUnavailable());
        display_ = XOpenDisplay(server_->display().toLocal8Bit().constData());
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override
    {
        if (display_)
            XCloseDisplay(display_);
    }

    // Moves the pointer to `at` and clicks `button` there.
    void click(QPoint at, unsigned int button)
    {
        XTestFakeMotionEvent(display_, 0, at.x(), at.y(), CurrentTime);
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
        XSync(display_, False);
    }

    test::LogCapture log_;
    std::unique_ptr<test::XvfbServer> server_;
    Display* display_ = nullptr;
};

TEST_F(X11GlobalPointerMonitorTest, HearsPrimaryAndSecondaryPressesWhereThePointerIsButNotTheWheel)
{
    X11GlobalPointerMonitor monitor(server_->display());
    std::vector<QPoint> presses;
    ASSERT_TRUE(monitor.start([&](QPoint at) { presses.push_back(at); }));
    EXPECT_TRUE(monitor.isActive());

    // The position is asked of the server when a press is read: each click waits for the one before.
    click({120, 40}, 1);
    ASSERT_TRUE(test::waitUntil([&] { return presses.size() >= 1; }));
    click({300, 200}, 4);  // wheel up
    click({640, 400}, 3);
    ASSERT_TRUE(test::waitUntil([&] { return presses.size() >= 2; }));
    test::processEvents();
    EXPECT_EQ(presses, (std::vector<QPoint>{{120, 40}, {640, 400}}));
}

TEST_F(X11GlobalPointerMonitorTest, AHandlerMayStopTheMonitorMidDelivery)
{
    X11GlobalPointerMonitor watcher(server_->display());
    int watched = 0;
    ASSERT_TRUE(watcher.start([&](QPoint) { ++watched; }));
    X11GlobalPointerMonitor monitor(server_->display());
    int heard = 0;
    ASSERT_TRUE(monitor.start([&](QPoint) {
        ++heard;
        monitor.stop();
    }));

    click({10, 10}, 1);
    click({20, 20}, 1);  // two presses in one read
    ASSERT_TRUE(test::waitUntil([&] { return watched >= 2; }));
    test::processEvents();
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(monitor.isActive());
}

TEST(X11GlobalPointerMonitor, StartRefusesWhereNoDisplayIsReachable)
{
    test::LogCapture log;
    X11GlobalPointerMonitor monitor(QStringLiteral(":1987"));
    EXPECT_FALSE(monitor.start([](QPoint) {}));
    EXPECT_FALSE(monitor.isActive());
    EXPECT_EQ(log.count({QStringLiteral("Pointer monitor unavailable"), QStringLiteral(":1987")}), 1);
}

}  // namespace
}  // namespace ploxen
