// Escape through the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h): while the
// user dictates into a GTK field, held or hands-free, Escape pressed in that other application
// cancels the recording, and nothing reaches the field or the history.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

TEST(EscapeOnDesktop, EscapeInAnotherApplicationCancelsAHeldAndAHandsFreeRecording)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto cancellations = [&] { return int(desktop.logText().count(QStringLiteral("Recording cancelled - ready for new recording"))); };
    ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.installTinyModel()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    EXPECT_TRUE(desktop.logText().contains(QStringLiteral("ESC key monitor setup"))) << log();
    EXPECT_TRUE(desktop.logText().contains(QStringLiteral("Text editing key monitor setup"))) << log();
    ASSERT_TRUE(desktop.signIn()) << desktop.error().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForOnDeviceModel()) << log();

    // Held: Escape while the trigger key is still down.
    ASSERT_TRUE(desktop.triggerKey(true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Recording started"), 15s)) << log();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return cancellations() == 1; }, 15s)) << log();
    ASSERT_TRUE(desktop.triggerKey(false)) << desktop.error().toStdString();

    // Hands-free: a quick tap locks the recording; Escape ends it.
    ASSERT_TRUE(desktop.triggerKey(true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.triggerKey(false)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Fn quick tap locked active dictation"), 15s)) << log();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return cancellations() == 2; }, 15s)) << log();

    ASSERT_TRUE(desktop.stopPloxen());
    EXPECT_TRUE(desktop.fieldText().isEmpty());
    EXPECT_TRUE(desktop.historyEntries().isEmpty()) << log();
    EXPECT_EQ(desktop.logText().count(QStringLiteral("Cancelling recording")), 2) << log();
    // An onboarded home: no first-run setup took over the prompts.
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("Onboarding now owns permission prompting"))) << log();
}

}  // namespace
