// The X11 window list against a real X server with no window manager: windows come from the
// root's children, pictures from the server's frame buffer.
#include "platform/x11/X11WindowList.h"

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/LogCapture.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ploxen {
namespace {

TEST(X11WindowList, ListsMappedWindowsFrontToBackAndTakesTheirOnScreenPart)
{
    test::LogCapture log;
    auto server = std::make_unique<test::XvfbServer>(640, 480);
    if (!server->available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(server->whyUnavailable());
    Display* display = XOpenDisplay(server->display().toLocal8Bit().constData());
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    auto makeWindow = [&](int x, int y, int width, int height, unsigned long pixel, long pid, const char* title) {
        const Window window = XCreateSimpleWindow(display, root, x, y, unsigned(width), unsigned(height), 0, 0, pixel);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        XStoreName(display, window, title);
        XMapWindow(display, window);
        return window;
    };
    const Window back = makeWindow(10, 10, 300, 200, 0x00ff00, 501, "back");
    const Window front = makeWindow(-50, 300, 250, 150, 0xff0000, 502, "front");  // partly off screen
    const Window hidden = XCreateSimpleWindow(display, root, 0, 0, 100, 100, 0, 0, 0);  // never mapped
    XSync(display, False);

    QString error;
    auto list = X11WindowList::create(server->display(), &error);
    ASSERT_TRUE(list) << qPrintable(error);
    const auto windows = list->onScreenWindows();
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->size(), 2u);
    EXPECT_EQ((*windows)[0], (WindowListEntry{quint32(front), 502, 0, 250, 150, std::nullopt, QStringLiteral("front")}));
    EXPECT_EQ((*windows)[1], (WindowListEntry{quint32(back), 501, 0, 300, 200, std::nullopt, QStringLiteral("back")}));

    const QImage green = list->windowImage(quint32(back));
    ASSERT_EQ(green.size(), QSize(300, 200));
    EXPECT_EQ(green.pixel(150, 100), qRgb(0, 255, 0));
    const QImage red = list->windowImage(quint32(front));
    EXPECT_EQ(red.size(), QSize(200, 150));  // the 50 pixels left of the screen cannot be read
    EXPECT_EQ(red.pixel(100, 75), qRgb(255, 0, 0));
    EXPECT_TRUE(list->windowImage(quint32(hidden)).isNull());
    EXPECT_TRUE(list->windowImage(0x7fffff).isNull());  // no such window: an error, not a crash

    XCloseDisplay(display);
    server.reset();
    EXPECT_TRUE(test::waitUntil([&] { return !list->onScreenWindows(); }));
    EXPECT_TRUE(list->windowImage(quint32(back)).isNull());
}

}  // namespace
}  // namespace ploxen
