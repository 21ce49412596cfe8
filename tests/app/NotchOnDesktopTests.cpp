// The notch presentation through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): after onboarding, the launch introduction plays once at the top
// centre of the screen, passes clicks through, and folds away by itself; while the agent works on
// a spoken request, the notch shows it at work until the run ends.

#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Xlib last: its macros clash with the Qt headers above.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kIntro = QStringLiteral("Ploxen intro");
const QString kAgentAtWork = QStringLiteral("Ploxen agent");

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
    PLOXEN_NEEDS_DESKTOP(desktop);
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
    PLOXEN_NEEDS_DESKTOP(desktop);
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

// A spoken agent request whose model turn the backend holds back: the notch shows the agent at
// work at the top centre of the screen the whole time the run waits, and goes once it has ended.
TEST(NotchOnDesktop, WhileTheAgentWorksOnASpokenRequestTheNotchShowsItUntilTheRunEnds)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() || QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << "node and npm";
    desktop.environment().insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true)) << desktop.error().toStdString();
    const auto turn = [](const QJsonObject& content) {
        return test::FakeSupabaseBackend::chatReply(QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
    };
    ASSERT_TRUE(QDir(desktop.environment().value(QStringLiteral("HOME"))).mkpath(QStringLiteral("Documents")));
    // The classifier of native operations (no plan) answers; the runtime's first model turn (list
    // the folder) waits, then it answers.
    desktop.backend().setChatReplies({turn({}),
                                      turn({{QStringLiteral("tool"), QStringLiteral("list_directory")},
                                            {QStringLiteral("args"), QJsonObject{{QStringLiteral("path"), QStringLiteral("~/Documents")}}}}),
                                      turn({{QStringLiteral("answer"), QStringLiteral("Your Documents folder is empty.")}})});
    const auto released = std::make_shared<std::atomic<bool>>(false);
    desktop.backend().holdChatReplies([released](int index) { return index == 0 || released->load(); });
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto shows = [&] { return desktop.windowFrame(kAgentAtWork).has_value(); };
    EXPECT_FALSE(shows()) << "nothing works before the request";

    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("what is in my Documents"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.backend().requestsTo("/functions/v1/agent-openai/v1/chat/completions").isEmpty(); },
                                90s))
        << "the runtime never asked its model\n" << log();
    ASSERT_TRUE(test::waitUntil(shows, 10s)) << log();
    const QRect atWork = *desktop.windowFrame(kAgentAtWork);
    EXPECT_LT(atWork.top(), 60) << "it hangs from the top of the screen";
    EXPECT_NEAR(atWork.center().x(), desktop.screenSize().width() / 2, 2);
    // Still there while the run waits for its model.
    EXPECT_FALSE(test::waitUntil([&] { return !shows(); }, 2s)) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("completedWithoutInjection")));

    released->store(true);
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Cycle finished outcome=completedWithoutInjection(success=true)"), 60s)) << log();
    EXPECT_TRUE(test::waitUntil([&] { return !shows(); }, 10s)) << "the notch still shows the agent at work\n" << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
