// The first seconds of the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h), the
// user's own way: started again while it runs, it opens its main window and the second process
// ends.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kStartUpMainWindow = QStringLiteral("Ploxen");

// The user closes the main window and later starts Ploxen again (from the desktop's launcher,
// which runs the executable): the running copy opens its main window, and the second process
// ends by itself.
TEST(StartUpOnDesktop, StartingPloxenAgainWhileItRunsOpensTheMainWindowAndTheSecondLaunchEnds)
{
    test::PloxenOnDesktop desktop;
    if (!desktop.available())
        PLOXEN_MISSING_REAL_COMPONENT() << desktop.error().toStdString();
    const auto log = [&desktop] { return desktop.logText().toStdString(); };
    // A fresh home: the main window shows itself at launch, with the first-run setup over it,
    // which the user puts away.
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.dismissFirstRunSetup()) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.settledWindowFrame(kStartUpMainWindow)) << "no main window\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.activeWindowTitle() == kStartUpMainWindow; }, 10s))
        << desktop.activeWindowTitle().toStdString();
    // Closed with the window manager's shortcut, as its close button does.
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("alt+F4"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(kStartUpMainWindow); }, 10s)) << "the main window did not close";
    ASSERT_TRUE(desktop.ploxenRunning()) << desktop.ploxenEnding().toStdString();

    ASSERT_TRUE(desktop.launchAgain()) << desktop.error().toStdString();
    EXPECT_TRUE(desktop.secondLaunchOutput().contains(QStringLiteral("Told the running instance it was opened again")))
        << desktop.secondLaunchOutput().toStdString();
    EXPECT_FALSE(desktop.secondLaunchOutput().contains(QStringLiteral("AppDelegate init() called")));
    EXPECT_TRUE(desktop.settledWindowFrame(kStartUpMainWindow)) << "the main window did not open again\n" << log();
    EXPECT_TRUE(desktop.ploxenRunning()) << desktop.ploxenEnding().toStdString();
}

}  // namespace
