// The notch presentation through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): after onboarding, the launch introduction plays once at the top
// centre of the screen, passes clicks through, and folds away by itself.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kIntro = QStringLiteral("Ploxen intro");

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
    EXPECT_TRUE(test::waitUntil([&] { return !shows(); }, 10s)) << "it folds away by itself";
    // Once per launch.
    EXPECT_FALSE(test::waitUntil(shows, 3s));
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
