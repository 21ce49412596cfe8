#include "ui/notch/NotchLaunchIntroController.h"

#include "support/EventLoop.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QPointer>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(LaunchIntroPolicy, PlaysOnlyAfterOnboardingOnceAndNeverUnderATestHost)
{
    for (int bits = 0; bits < 8; ++bits) {
        const bool onboarded = bits & 1, shown = bits & 2, testing = bits & 4;
        EXPECT_EQ(LaunchIntroPolicy::shouldShowLaunchIntro(onboarded, shown, testing), onboarded && !shown && !testing) << bits;
    }
}

class NotchLaunchIntroTest : public ::testing::Test {
protected:
    NotchLaunchIntroTest()
    {
        setUiFrameSchedulerForTesting(&time.scheduler());
        intro = std::make_unique<NotchLaunchIntroController>(NotchLaunchIntroController::Services{
            [this] { return onboarded; }, false, [this] { ++sounds; }, [notch = notch] { return notch; }, &layout});
        intro->setOnHide([this] { ++hidden; });
    }
    ~NotchLaunchIntroTest() override
    {
        intro.reset();
        setUiFrameSchedulerForTesting(nullptr);
    }
    void advance(double seconds) { time.advance(secondsToDuration(seconds)); }
    QString phase() const { return intro->window()->card()->property("introPhase").toString(); }

    test::VirtualTime time;
    TopOfScreenLayout layout;
    QRectF notch{490, 24, 300, 38};
    bool onboarded = true;
    int sounds = 0;
    int hidden = 0;
    std::unique_ptr<NotchLaunchIntroController> intro;
};

TEST_F(NotchLaunchIntroTest, PlaysOncePerProcessAtTheNotchAndFoldsBackAfterItsTime)
{
    intro->showIfNeeded();
    ASSERT_TRUE(intro->isVisible());
    ASSERT_NE(intro->window()->card(), nullptr) << intro->window()->buildError().toStdString();
    EXPECT_EQ(sounds, 1);
    // 300 + 240 = 540 wide, 220 below the notch, hanging from its top.
    EXPECT_EQ(intro->window()->frame(), QRectF(370, 24, 540, 258));
    EXPECT_FALSE(intro->window()->takesClicks());
    EXPECT_EQ(phase(), QStringLiteral("stretching"));

    advance(3.3);
    EXPECT_TRUE(intro->isVisible()) << "the content folds first";
    advance(0.4);
    EXPECT_FALSE(intro->isVisible());
    EXPECT_EQ(hidden, 1);

    intro->showIfNeeded();
    EXPECT_FALSE(intro->isVisible());
    EXPECT_EQ(sounds, 1) << "no second sound";
}

// On a busy machine drawing in software the event loop comes round a few times a second, not 60:
// the fades still take their time, not nine of those turns each.
TEST_F(NotchLaunchIntroTest, GoesOnTimeWhenTheFrameClockTicksLate)
{
    const double turn = 0.25;
    const auto nextTurn = [&] {
        time.clock().advance(secondsToDuration(turn));
        time.scheduler().runDue();
    };
    intro->showIfNeeded();
    nextTurn();
    EXPECT_EQ(intro->window()->opacity(), 1) << "faded in within its first late tick";
    const double due = NotchLaunchIntroController::autoHideAfter + NotchLaunchIntroController::closeDelay
                       + NotchLaunchIntroController::fadeSeconds;
    for (double elapsed = turn; elapsed < due + 2 * turn && intro->window(); elapsed += turn)
        nextTurn();
    EXPECT_EQ(intro->window(), nullptr) << "still showing " << 2 * turn << " s after it was due";
    nextTurn();
    EXPECT_EQ(hidden, 1);
}

TEST_F(NotchLaunchIntroTest, AnImmediateHideTakesItDownAtOnceAndRunsTheHandlerOnceOnALaterTurn)
{
    intro->showIfNeeded();
    intro->hideIfVisible(true);
    EXPECT_FALSE(intro->isVisible());
    EXPECT_EQ(hidden, 0) << "not inside the call";
    time.settle();
    EXPECT_EQ(hidden, 1);
    intro->hideIfVisible(true);
    advance(4);
    EXPECT_EQ(hidden, 1);
}

// Put away mid-reveal (the user pressed the hotkey), the greeting's window hides with its orb
// still revealed: nothing may keep ticking on the frame clock for a window nobody sees.
TEST_F(NotchLaunchIntroTest, AGreetingPutAwayMidRevealLeavesNothingTicking)
{
    intro->showIfNeeded();
    // The view's own short steps run on Qt's timers; its springs on the frame clock.
    ASSERT_TRUE(test::waitUntil([this] { return phase() == QStringLiteral("expanded"); }, std::chrono::seconds(5)));
    advance(0.2);
    QPointer<QObject> orb = intro->window()->card()->findChild<QObject*>(QStringLiteral("introOrb"));
    QPointer<FloatingCardWindow> window = intro->window();
    ASSERT_NE(orb, nullptr);
    ASSERT_TRUE(orb->property("clockRunning").toBool());
    intro->hideIfVisible(true);
    EXPECT_TRUE(!orb || !orb->property("clockRunning").toBool());
    advance(5);
    EXPECT_EQ(time.scheduler().pendingCount(), 0);
    // It plays once per process, so nothing of it is kept.
    test::processEvents();
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(intro->window(), nullptr);
}

// The resting pill lies inside the strip the greeting hangs from: the greeting goes under it, what
// comes while it shows goes under the greeting, and its place is free again once it is gone.
TEST_F(NotchLaunchIntroTest, TheGreetingNeitherCoversThePillNorIsCoveredByWhatComesWhileItShows)
{
    using Surface = TopOfScreenLayout::Surface;
    const QRectF restingPill(620, 40, 40, 14);
    const QRectF recordingPill(586, 34, 108, 60);
    const QRectF alert(430, 72, 420, 150);
    const double g = TopOfScreenLayout::gap;
    layout.setPillFrame(restingPill);
    intro->showIfNeeded();
    ASSERT_TRUE(intro->isVisible());
    EXPECT_EQ(intro->window()->frame(), QRectF(370, restingPill.bottom() + g, 540, 258));

    // The pill grows while the greeting fades in: it moves under it and still fades in whole.
    layout.setPillFrame(recordingPill);
    advance(0.3);
    const QRectF greeting = intro->window()->frame();
    EXPECT_EQ(greeting, QRectF(370, recordingPill.bottom() + g, 540, 258));
    EXPECT_EQ(intro->window()->opacity(), 1);

    EXPECT_EQ(layout.place(Surface::dueAlert, alert).top(), greeting.bottom() + g);
    advance(4);
    ASSERT_EQ(intro->window(), nullptr) << "gone after its time";
    EXPECT_FALSE(layout.frame(Surface::launchGreeting).has_value());
    EXPECT_EQ(layout.frame(Surface::dueAlert), alert.translated(0, recordingPill.bottom() + g - alert.top())) << "under the pill alone again";
}

TEST_F(NotchLaunchIntroTest, NothingPlaysBeforeOnboarding)
{
    onboarded = false;
    intro->showIfNeeded();
    EXPECT_EQ(intro->window(), nullptr);
    EXPECT_FALSE(intro->didPresentThisSession());
}

}  // namespace
}  // namespace ploxen
