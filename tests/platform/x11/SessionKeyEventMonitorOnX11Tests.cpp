// The session key monitor over the real X11 listener (Xvfb with XInput2 and XTEST): an Escape
// pressed through XTEST, by its keysym as a desktop tool sends it, reaches a global monitor as
// the key down of key code 53. Escape kept from the other applications goes to the taker alone
// while it is kept, and to the global monitors again once let go or when another program holds
// the key.
#include "platform/SessionKeyEventMonitor.h"

#include "platform/InMemoryKeyEventMonitor.h"
#include "platform/InMemoryWorkspace.h"
#include "platform/x11/X11GlobalKeyListener.h"

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/LogCapture.h"
#include "support/RealComponents.h"
#include "support/XTestKeys.h"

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

TEST(SessionKeyEventMonitorOnX11, EscapeKeptGoesToTheTakerAloneUntilLetGoAndIsNotKeptWhereAnotherProgramHoldsIt)
{
    test::XvfbServer server;
    if (!server.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(server.whyUnavailable());
    test::LogCapture log;
    InMemoryKeyEventMonitor application;
    InMemoryWorkspace workspace;
    SessionKeyEventMonitor monitor(application,
                                   std::make_unique<X11GlobalKeyListener>(X11GlobalKeyListener::Options{server.display(), {}, nullptr}),
                                   workspace, 1);
    std::vector<MonitoredKeyEvent> heard;
    std::vector<MonitoredKeyEvent> taken;
    monitor.addMonitor(KeyEventMonitor::Scope::global, [&](const MonitoredKeyEvent& event) { heard.push_back(event); });
    const auto taker = [&](const MonitoredKeyEvent& event) {
        taken.push_back(event);
        return true;
    };
    const auto escape = [&] { return test::sendXTestChord(server.display(), QStringLiteral("Escape"), true, true); };

    ASSERT_TRUE(monitor.keepEscapeFromOtherApplications(taker));
    ASSERT_TRUE(escape());
    // Its release too, which the server does not report as a raw event while its grab holds it.
    ASSERT_TRUE(test::waitUntil([&] { return taken.size() >= 2; })) << taken.size() << " taken, " << heard.size() << " heard";
    EXPECT_EQ(taken[0].type, MonitoredKeyEvent::Type::keyDown);
    EXPECT_EQ(taken[0].keyCode, 53);
    EXPECT_TRUE(taken[0].keptFromOtherApplications);
    EXPECT_EQ(taken[1].type, MonitoredKeyEvent::Type::keyUp);
    // Another key is no one's to keep.
    ASSERT_TRUE(test::sendXTestChord(server.display(), QStringLiteral("x"), true, true));
    ASSERT_TRUE(test::waitUntil([&] { return heard.size() >= 2; }));
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_NE(heard[0].keyCode, 53);

    monitor.keepEscapeFromOtherApplications(nullptr);
    heard.clear();
    ASSERT_TRUE(escape());
    ASSERT_TRUE(test::waitUntil([&] { return heard.size() >= 2; }));
    EXPECT_EQ(heard[0].keyCode, 53);
    EXPECT_FALSE(heard[0].keptFromOtherApplications);
    EXPECT_EQ(taken.size(), 2u) << "let go, Escape still went to the taker";

    // A desktop shortcut holds Escape: it cannot be kept, and the monitors hear it as before.
    Display* display = XOpenDisplay(server.display().toLocal8Bit().constData());
    ASSERT_NE(display, nullptr);
    const KeyCode escapeKey = XKeysymToKeycode(display, XK_Escape);
    XCloseDisplay(display);
    test::ForeignKeyGrab shortcut(server.display(), escapeKey);
    ASSERT_TRUE(shortcut.held());
    EXPECT_FALSE(monitor.keepEscapeFromOtherApplications(taker));
    EXPECT_TRUE(log.contains(QStringLiteral("Escape cannot be kept from other applications"))) << log.texts().join(u'\n').toStdString();
    heard.clear();
    ASSERT_TRUE(escape());
    ASSERT_TRUE(test::waitUntil([&] { return heard.size() >= 2; }));
    EXPECT_FALSE(heard[0].keptFromOtherApplications);
    EXPECT_EQ(taken.size(), 2u);
}

}  // namespace
}  // namespace ploxen
