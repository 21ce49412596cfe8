// The first seconds of the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h), the
// user's own way: started again while it runs, it opens its main window and the second process
// ends; a trigger key another program's shortcut holds is warned about on the pill at launch; and
// while the on-device speech model still loads after launch, the pill says "Ploxen Loading" until
// the model is ready.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kStartUpMainWindow = QStringLiteral("Ploxen");

// Whether the pill's pixels show `words` (lower case); `shown` keeps the last reading.
bool pillShows(const test::PloxenOnDesktop& desktop, const QString& words, QString* shown)
{
    *shown = desktop.pillWordsOnScreen();
    return shown->contains(words);
}

// The user closes the main window and later starts Ploxen again (from the desktop's launcher,
// which runs the executable): the running copy opens its main window, and the second process
// ends by itself.
TEST(StartUpOnDesktop, StartingPloxenAgainWhileItRunsOpensTheMainWindowAndTheSecondLaunchEnds)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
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

// Another program's desktop shortcut holds the trigger key when the user, set up already, starts
// Ploxen: once the launch greeting has gone the pill says so and what to do.
TEST(StartUpOnDesktop, ATriggerKeyAnotherShortcutHoldsIsWarnedAboutOnThePillAtLaunch)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const auto log = [&desktop] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.grabTriggerKeyElsewhere()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    // Its words fit the pill whole.
    const QString warning = QStringLiteral("another shortcut uses your trigger key; remove the shortcut.");
    QString shown;
    EXPECT_TRUE(test::waitUntil([&] { return pillShows(desktop, warning, &shown); }, 30s)) << shown.toStdString() << "\n" << log();
    EXPECT_EQ(desktop.logText().count(QStringLiteral("Launch AppleFnUsageType=Used by another shortcut")), 1) << log();
}

// Set up for on-device transcription, the user starts Ploxen while its speech model is still
// loading (the recognizer's worker held back until the test lets it go): once the greeting has
// gone the pill says "Ploxen Loading", and it stops saying so once the model has loaded.
TEST(StartUpOnDesktop, ThePillSaysPloxenLoadingWhileTheSpeechModelLoadsAndStopsOnceItIsReady)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const auto log = [&desktop] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(desktop.installTinyModel()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.holdBackInferenceWorker()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    const QString loading = QStringLiteral("ploxen loading");
    QString shown;
    ASSERT_TRUE(test::waitUntil([&] { return pillShows(desktop, loading, &shown); }, 30s)) << shown.toStdString() << "\n" << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("Background local transcription preparation completed")));

    ASSERT_TRUE(desktop.letInferenceWorkerGo()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForOnDeviceModel()) << desktop.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return !pillShows(desktop, loading, &shown); }, 10s)) << shown.toStdString();
    EXPECT_TRUE(desktop.logText().contains(QStringLiteral("Startup warmup status flow completed ready=1 shown=1"))) << log();
}

}  // namespace
