// The session key monitor over the real X11 listener (Xvfb with XInput2 and XTEST): an Escape
// pressed through XTEST, by its keysym as a desktop tool sends it, reaches a global monitor as
// the key down of key code 53.
#include "platform/SessionKeyEventMonitor.h"

#include "platform/InMemoryKeyEventMonitor.h"
#include "platform/InMemoryWorkspace.h"
#include "platform/x11/X11GlobalKeyListener.h"

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/LogCapture.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace ploxen {
namespace {

TEST(SessionKeyEventMonitorOnX11, HearsEscapeOfOtherApplications)
{
    test::XvfbServer server;
    if (!server.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(server.whyUnavailable());
    test::LogCapture log;
    InMemoryKeyEventMonitor application;
    InMemoryWorkspace workspace;  // no application is frontmost
    SessionKeyEventMonitor monitor(application,
                                   std::make_unique<X11GlobalKeyListener>(X11GlobalKeyListener::Options{server.display(), {}, nullptr}),
                                   workspace, 1);
    std::vector<MonitoredKeyEvent> heard;
    monitor.addMonitor(KeyEventMonitor::Scope::global, [&](const MonitoredKeyEvent& event) { heard.push_back(event); });
    ASSERT_TRUE(monitor.hearsOtherApplications());

    Display* display = XOpenDisplay(server.display().toLocal8Bit().constData());
    ASSERT_NE(display, nullptr);
    const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
    XTestFakeKeyEvent(display, escape, True, CurrentTime);
    XTestFakeKeyEvent(display, escape, False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);

    ASSERT_TRUE(test::waitUntil([&] { return heard.size() >= 2; }));
    EXPECT_EQ(heard[0].type, MonitoredKeyEvent::Type::keyDown);
    EXPECT_EQ(heard[0].keyCode, 53);
    EXPECT_EQ(heard[0].modifierFlags, 0u);
    EXPECT_EQ(heard[1].type, MonitoredKeyEvent::Type::keyUp);
}

}  // namespace
}  // namespace ploxen
