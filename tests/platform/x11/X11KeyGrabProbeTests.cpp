// The trigger key's grab probe against a real X server: free, then held by another client.
#include "platform/x11/X11KeyGrabProbe.h"

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <future>

namespace ploxen {
namespace {

// The application asks from a worker thread: the probe is a blocking round trip.
KeyGrabProbeResult probeOnWorkerThread(const QString& display, const QString& key)
{
    return std::async(std::launch::async, [&] { return probeFnKeyGrab(display, key); }).get();
}

TEST(X11KeyGrabProbe, TellsAFreeKeyFromOneAnotherClientHolds)
{
    test::XvfbServer server;
    if (!server.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(server.whyUnavailable());
    const QString key = QStringLiteral("Control_R");
    // Another client stays connected throughout, as a desktop session always has some: were the
    // probe's connection the last to close, the server would reset and refuse the next one for a
    // moment. A server under load may also take a moment before it takes connections at all.
    Display* other = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (other = XOpenDisplay(server.display().toLocal8Bit().constData())) != nullptr; },
                                std::chrono::seconds(15)));
    QString error;
    EXPECT_EQ(probeFnKeyGrab(server.display(), key, &error), KeyGrabProbeResult::free) << qPrintable(error);
    // The probe lets go: a second probe finds the key free again.
    EXPECT_EQ(probeFnKeyGrab(server.display(), key), KeyGrabProbeResult::free);

    const int keycode = XKeysymToKeycode(other, XK_Control_R);
    XGrabKey(other, keycode, ControlMask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    EXPECT_EQ(probeFnKeyGrab(server.display(), key), KeyGrabProbeResult::grabbedByAnotherClient);
    EXPECT_EQ(probeOnWorkerThread(server.display(), key), KeyGrabProbeResult::grabbedByAnotherClient);
    XUngrabKey(other, keycode, ControlMask, DefaultRootWindow(other));
    XSync(other, False);
    EXPECT_EQ(probeOnWorkerThread(server.display(), key), KeyGrabProbeResult::free);
    XCloseDisplay(other);
}

TEST(X11KeyGrabProbe, WithoutADisplayItSaysSo)
{
    QString error;
    EXPECT_EQ(probeFnKeyGrab(QStringLiteral(":987"), {}, &error), KeyGrabProbeResult::noDisplay);
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace ploxen
