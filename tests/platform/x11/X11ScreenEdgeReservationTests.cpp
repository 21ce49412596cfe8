// The top strip over X11 with openbox managing the server: the window manager takes the strip
// out of the work area it announces, and gives it back on release; another panel's strut is
// read, ours is not.
#include "platform/x11/X11ScreenEdgeReservation.h"

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

// The top of the work area openbox announces for the first desktop; -1 when none.
long workAreaTop(Display* display)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long top = -1;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_WORKAREA", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &items, &after, &data)
            == Success
        && data && items >= 4)
        top = reinterpret_cast<long*>(data)[1];
    if (data)
        XFree(data);
    return top;
}

// A panel of another program: a mapped dock keeping `height` rows along the top.
Window mapPanel(Display* display, long height)
{
    const Window panel = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 640, unsigned(height), 0, 0, 0);
    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    const long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, 639, 0, 0};
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    XMapWindow(display, panel);
    XSync(display, False);
    return panel;
}

TEST(X11ScreenEdgeReservation, TheWindowManagerKeepsTheStripFreeUntilItIsReleased)
{
    auto server = std::make_unique<test::XvfbServer>(640, 480);
    if (!server->available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(server->whyUnavailable());
    auto manager = std::make_unique<test::OpenboxWindowManager>(server->display());
    if (!manager->available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(manager->whyUnavailable());
    Display* display = XOpenDisplay(server->display().toLocal8Bit().constData());
    ASSERT_NE(display, nullptr);
    const auto topIs = [display](long top) { return test::waitUntil([&] { return workAreaTop(display) == top; }, 5s); };
    // A panel of 24 rows first: once the manager keeps it free, it manages what is mapped. A
    // manager still starting up may miss the first request to map it.
    const Window panel = mapPanel(display, 24);
    bool managing = false;
    for (int attempt = 0; attempt < 10 && !managing; ++attempt) {
        XMapWindow(display, panel);
        XSync(display, False);
        managing = test::waitUntil([&] { return workAreaTop(display) == 24; }, 500ms);
    }
    ASSERT_TRUE(managing) << workAreaTop(display);

    QString error;
    auto edge = X11ScreenEdgeReservation::create(server->display(), &error);
    ASSERT_TRUE(edge) << qPrintable(error);
    const QRect screen(0, 0, 640, 480);
    const QRect belowPanel(0, 24, 640, 456);
    edge->reserveTop({belowPanel, 38, 120, 519});
    EXPECT_TRUE(topIs(62)) << workAreaTop(display);
    // The panel's edge is read, ours is not; what the desktop counts now is handed back without it.
    EXPECT_EQ(edge->othersTopEdge(screen), 24);
    EXPECT_EQ(edge->withoutOwnStrip(QRect(0, 62, 640, 418)), belowPanel);

    edge->release();
    EXPECT_EQ(edge->window(), 0u);
    EXPECT_TRUE(topIs(24)) << workAreaTop(display);
    XDestroyWindow(display, panel);
    XSync(display, False);
    EXPECT_TRUE(topIs(0)) << workAreaTop(display);
    XCloseDisplay(display);
}

}  // namespace
}  // namespace ploxen
