// The notch presentation through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): after onboarding, the launch introduction plays once at the top
// centre of the screen, passes clicks through, and folds away by itself.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// Xlib last: its macros clash with the Qt headers above.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kIntro = QStringLiteral("Ploxen intro");

// Whether the screen's top-level window holding the window titled `title` takes no pointer input
// anywhere (an empty input shape); none when no such window is found.
std::optional<bool> passesEveryClick(const QString& display, const QString& title)
{
    Display* x = XOpenDisplay(display.toLocal8Bit().constData());
    if (!x)
        return std::nullopt;
    const std::function<bool(::Window)> holds = [&](::Window w) {
        char* name = nullptr;
        const bool named = XFetchName(x, w, &name) && name && QString::fromUtf8(name) == title;
        if (name)
            XFree(name);
        if (named)
            return true;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x, w, &root, &parent, &children, &count))
            return false;
        bool found = false;
        for (unsigned int i = 0; i < count && !found; ++i)
            found = holds(children[i]);
        if (children)
            XFree(children);
        return found;
    };
    std::optional<bool> result;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count);
    for (unsigned int i = 0; i < count && !result; ++i) {
        if (!holds(children[i]))
            continue;
        int rectangles = 0, ordering = 0;
        XRectangle* shape = XShapeGetRectangles(x, children[i], ShapeInput, &rectangles, &ordering);
        if (shape)
            XFree(shape);
        result = rectangles == 0;
    }
    if (children)
        XFree(children);
    XCloseDisplay(x);
    return result;
}

TEST(NotchOnDesktop, AfterOnboardingTheLaunchIntroPlaysOnceAtTheTopCentreAndFoldsAway)
{
    test::PloxenOnDesktop desktop;
    if (!desktop.available())
        PLOXEN_MISSING_REAL_COMPONENT() << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    const auto shows = [&] { return desktop.windowFrame(kIntro).has_value(); };
    ASSERT_TRUE(test::waitUntil(shows, 15s)) << desktop.logText().toStdString();
    const QRect intro = *desktop.windowFrame(kIntro);
    EXPECT_LT(intro.top(), 60) << "it hangs at the top of the screen";
    EXPECT_NEAR(intro.center().x(), desktop.screenSize().width() / 2, 2);
    EXPECT_EQ(intro.width(), 540) << "the 300-point notch strip and 240 more";
    EXPECT_EQ(passesEveryClick(desktop.environment().value(QStringLiteral("DISPLAY")), kIntro), std::optional(true))
        << "clicks reach what lies beneath";
    EXPECT_TRUE(test::waitUntil([&] { return !shows(); }, 10s)) << "it folds away by itself";
    // Once per launch.
    EXPECT_FALSE(test::waitUntil(shows, 3s));
    ASSERT_TRUE(desktop.stopPloxen());
}

// Xvfb's OpenGL is Mesa's software rasterizer, which crashed when the greeting and the settings
// window swapped frames at once on render threads of their own.
TEST(NotchOnDesktop, UnderSoftwareOpenGLTheGreetingAndTheSettingsWindowDrawOnTheMainThread)
{
    test::PloxenOnDesktop desktop;
    if (!desktop.available())
        PLOXEN_MISSING_REAL_COMPONENT() << desktop.error().toStdString();
    desktop.environment().insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
    desktop.environment().insert(QStringLiteral("LP_NUM_THREADS"), QStringLiteral("1"));
    desktop.environment().remove(QStringLiteral("QSG_RENDER_LOOP"));
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.windowFrame(kIntro).has_value(); }, 15s)) << desktop.logText().toStdString();
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    // Both windows have drawn: a render thread of their own would be running by now.
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Settings window first frame"), 30s)) << desktop.logText().toStdString();
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(desktop.ploxenProcessId()));
    QStringList threads;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            threads << QString::fromUtf8(comm.readAll()).trimmed();
    }
    ASSERT_TRUE(threads.contains(QStringLiteral("llvmpipe-0"))) << "it draws through the software rasterizer: "
                                                                << threads.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(threads.contains(QStringLiteral("QSGRenderThread"))) << threads.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
