// The real executable on a small X screen: a first launch shows the main window whole on the
// screen, and a launch after onboarding opens no window by itself beside its greeting and the pill.

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/ProcessSignals.h"
#include "support/RealComponents.h"
#include "support/RealExecutable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// Windows come and go while they are listed; a request about one that has gone fails, and the
// default handler would end this process.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

struct MappedWindow {
    QRect rect;  // on the root window
    QString name;
};

// The mapped top-level windows of the display.
std::vector<MappedWindow> mappedTopLevelWindowsNamed(const QString& displayName)
{
    std::vector<MappedWindow> out;
    XSetErrorHandler(ignoreXError);
    Display* display = XOpenDisplay(displayName.toLocal8Bit().constData());
    if (!display)
        return out;
    ::Window root = DefaultRootWindow(display);
    ::Window rootReturn = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
                && attributes.c_class == InputOutput && attributes.width > 1 && attributes.height > 1) {
                char* name = nullptr;
                XFetchName(display, children[i], &name);
                out.push_back({QRect(attributes.x, attributes.y, attributes.width, attributes.height),
                               name ? QString::fromUtf8(name) : QString()});
                if (name)
                    XFree(name);
            }
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return out;
}

std::vector<QRect> mappedTopLevelWindows(const QString& displayName)
{
    std::vector<QRect> out;
    for (const MappedWindow& window : mappedTopLevelWindowsNamed(displayName))
        out.push_back(window.rect);
    return out;
}

class AppWindowsOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfb.available())
            PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(xvfb.whyUnavailable());
        ASSERT_TRUE(home.isValid());
        binary = test::ploxenUnderOwnPath(home.path());
        ASSERT_FALSE(binary.isEmpty()) << "build the ploxen target first";
        environment = test::isolatedPloxenEnvironment(home.path());
        ASSERT_FALSE(environment.isEmpty());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), xvfb.display());
    }

    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(15000)) {
                // One that does not answer its end is ended for sure: none outlives its test.
                process.kill();
                process.waitForFinished(30000);
            }
        }
    }

    void markOnboarded()
    {
        const QJsonObject defaults{
            {QStringLiteral("hasCompletedOnboarding"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("bool")}, {QStringLiteral("value"), true}}}};
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("config/Ploxen")));
        QFile file(home.path() + QStringLiteral("/config/Ploxen/defaults.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(defaults).toJson());
    }

    void launch()
    {
        QObject::connect(&process, &QProcess::readyReadStandardError, [this] { log += process.readAllStandardError(); });
        process.setProcessEnvironment(environment);
        process.setProgram(binary);
        process.start();
        ASSERT_TRUE(process.waitForStarted(10000));
        ASSERT_TRUE(test::waitUntil([this] { return logText().contains(QStringLiteral("Started successfully!")); }, 30s))
            << logText().toStdString();
    }

    QString logText() const { return QString::fromUtf8(log); }
    // What it said and, while it still runs, what each of its threads is doing: an application that
    // stopped on its way is told where it stands.
    std::string logAndStacks()
    {
        QString told = logText();
        if (process.state() == QProcess::Running)
            told += QStringLiteral("\nits threads:\n") + test::stacksOfRunningProcess(process.processId());
        return told.toStdString();
    }

    test::XvfbServer xvfb{kScreenWidth, kScreenHeight};
    QTemporaryDir home;
    QString binary;
    QProcessEnvironment environment;
    QProcess process;
    QByteArray log;
};

TEST_F(AppWindowsOnX11, AFirstLaunchShowsTheMainWindowWholeOnASmallScreen)
{
    launch();
    ASSERT_TRUE(test::waitUntil([this] { return logText().contains(QStringLiteral("Settings window shown")); }, 15s))
        << logAndStacks();
    // The reveal rises into place over a fraction of a second once the window's first frame is
    // drawn, which on a loaded machine can take seconds; then the whole window is on screen.
    ASSERT_TRUE(test::waitUntil([this] { return logText().contains(QStringLiteral("Settings window in place")); }, 60s))
        << logAndStacks();
    // The recording pill's 400 x 92 window reaches 23 points above the top edge by design; the pill
    // drawn in its middle is on screen.
    const QRect screen(0, 0, kScreenWidth, kScreenHeight);
    const auto isPillWindow = [](const QRect& w) { return w.size() == QSize(400, 92); };
    const auto onScreen = [&](const QRect& w) {
        return isPillWindow(w) ? screen.contains(QRect(w.center() - QPoint(54, 14), QSize(108, 29))) : screen.contains(w);
    };
    std::vector<QRect> windows;
    test::waitUntil([&] {
        windows = mappedTopLevelWindows(xvfb.display());
        return !windows.empty() && std::all_of(windows.begin(), windows.end(), onScreen);
    }, 10s);
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(), isPillWindow), 1);
    for (const QRect& window : windows)
        EXPECT_TRUE(onScreen(window)) << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
}

TEST_F(AppWindowsOnX11, ALaunchAfterOnboardingOpensNoWindowByItself)
{
    markOnboarded();
    launch();
    // The start-up's delayed steps (prewarming, the reveal check) all run within a few seconds. What
    // a launch shows by itself is the greeting at the top of the screen, which goes by itself a few
    // seconds later and gives the top back to the recording pill; no other window opens.
    const QString greeting = QStringLiteral("Ploxen intro");
    const QString pill = QStringLiteral("Ploxen recording pill");
    QStringList others;
    bool greeted = false;
    bool greetingGone = false;
    QElapsedTimer watched;
    watched.start();
    test::waitUntil([&] {
        bool greetingShows = false;
        for (const MappedWindow& window : mappedTopLevelWindowsNamed(xvfb.display())) {
            if (window.name == greeting)
                greeted = greetingShows = true;
            else if (window.name != pill && !others.contains(window.name))
                others << window.name;
        }
        greetingGone = greeted && !greetingShows;
        return watched.elapsed() >= 6000 && greetingGone;
    }, 15s);
    EXPECT_FALSE(logText().contains(QStringLiteral("Settings window shown"))) << logText().toStdString();
    EXPECT_TRUE(others.isEmpty()) << others.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(greeted);
    EXPECT_TRUE(greetingGone);
}

// On a display without a session bus, where none can be launched either (no `dbus-launch`), the
// bus is looked for at the user's bus's place and nowhere else: libdbus would otherwise fork a
// launcher from a thread of a busy process at each connection, and under the sanitizers a child
// forked so can hang before it runs anything, with the connection and the main thread waiting on it.
TEST_F(AppWindowsOnX11, WithoutASessionBusTheBusIsLookedForWhereTheUsersBusWouldBe)
{
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    launch();
    const QString told = QStringLiteral("No session bus to find or launch: only the user's bus is looked for address=unix:path=")
                         + home.path() + QStringLiteral("/runtime/bus");
    if (!QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty())
        EXPECT_FALSE(logText().contains(told)) << "a launcher is installed, and may start a bus";
    else
        EXPECT_TRUE(logText().contains(told)) << logText().toStdString();
    // And what needs the bus goes on without it: the launch ends with its window.
    EXPECT_TRUE(test::waitUntil([this] { return logText().contains(QStringLiteral("Settings window shown")); }, 30s))
        << logAndStacks();
}

// The windows draw with Qt Quick's software renderer, so the process holds no GL driver: no Mesa
// driver and no LLVM (tens of megabytes and a thread per core in an idle process). Nor does it map
// the web engine, whose summary workspace view runs in a process of its own.
// Neither the GL driver nor what loads on first use: the workspace's library, the PDF reader
// (poppler) and the wake-phrase spotter (pocketsphinx).
TEST_F(AppWindowsOnX11, ALaunchLoadsNoGLDriverNorWhatLoadsOnFirstUse)
{
    markOnboarded();
    launch();
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QString mapped = QString::fromUtf8(maps.readAll());
    for (const char* library : {"_dri.so", "libLLVM", "libGLX_mesa", "libQt6WebEngineCore", "libploxen_workspace", "libpoppler",
                                "libploxen_pdf", "libpocketsphinx"})
        EXPECT_FALSE(mapped.contains(QLatin1String(library))) << library;
}

}  // namespace
