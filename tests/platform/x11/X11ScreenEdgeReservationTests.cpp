// The top strip over X11 with openbox managing the server: the window manager takes the strip
// out of the work area it announces, and gives it back on release; another panel's strut is
// read, ours is not.
#include "platform/x11/X11ScreenEdgeReservation.h"

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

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

// A strut counts from the top of the whole X screen: kept for a screen with another above it, it
// would take that screen's rows too. Qt's screens come from the offscreen platform, which a test
// process lays out once, at its start: the layout of two is tried in a child run of this binary.
TEST(X11ScreenEdgeReservation, NoStripIsKeptOnAScreenWithAnotherAboveIt)
{
    test::XvfbServer xvfb(1280, 960);
    if (!xvfb.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(xvfb.whyUnavailable());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile layout(folder.filePath(QStringLiteral("screens.json")));
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    // One screen above the left half of a wider one.
    layout.write(R"({"screens": [
        {"name": "Upper", "x": 0, "y": 0, "width": 640, "height": 480, "logicalDpiX": 96, "logicalDpiY": 96, "dpr": 1},
        {"name": "Lower", "x": 0, "y": 480, "width": 1280, "height": 480, "logicalDpiX": 96, "logicalDpiY": 96, "dpr": 1}]})");
    layout.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + layout.fileName());
    environment.insert(QStringLiteral("DISPLAY"), xvfb.display());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=X11ScreenEdgeReservationChild.DISABLED_OnTwoStackedScreens"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    const bool ended = child.waitForFinished(120000);
    if (!ended)
        child.kill();
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_TRUE(ended && child.exitCode() == 0 && output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
}

TEST(X11ScreenEdgeReservationChild, DISABLED_OnTwoStackedScreens)
{
    const QRect upper(0, 0, 640, 480);
    const QRect lower(0, 480, 1280, 480);
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    for (const QRect& screen : {upper, lower}) {
        ASSERT_TRUE(QGuiApplication::screenAt(screen.center()));
        ASSERT_EQ(QGuiApplication::screenAt(screen.center())->geometry(), screen);
    }
    QString error;
    auto edge = X11ScreenEdgeReservation::create(qEnvironmentVariable("DISPLAY"), &error);
    ASSERT_TRUE(edge) << qPrintable(error);
    const struct {
        const char* name;
        ScreenEdgeReservation::TopStrip strip;
        bool kept;
    } cases[] = {
        {"on the upper screen", {upper, 38, 120, 519}, true},
        {"on the lower screen, under the upper one", {lower, 38, 120, 519}, false},
        {"on the lower screen, beside the upper one", {lower, 38, 760, 1159}, true},
        {"under the upper one by a single column", {lower, 38, 639, 1038}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edge->reserveTop(c.strip);
        EXPECT_EQ(edge->reserved().has_value(), c.kept);
        EXPECT_EQ(edge->window() != 0, c.kept);
        edge->release();
    }
}

}  // namespace
}  // namespace ploxen
