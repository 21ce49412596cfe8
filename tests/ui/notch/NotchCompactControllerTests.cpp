/*
 * Exercises the compact capsule alone and wired to the real timer card through the presentation
 * coordinator, all on virtual time. Direct calls check its frame, click-through, fading, pending
 * hides and the release of its window. The countdown and reminder tests go through the
 * coordinator, which feeds the capsule and, on a tap, opens the card in its place. Taps are sent
 * straight to the view, and results are read back from its properties, so both need a window that
 * is currently built.
 */
#include "ui/notch/NotchCompactController.h"

#include "platform/InMemoryGlobalPointerMonitor.h"
#include "support/EventLoop.h"
#include "ui/notch/NotchGeometry.h"
#include "ui/notch/NotchPresentationCoordinator.h"
#include "ui/theme/PlatformVisuals.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/FloatingCardWindow.h"
#include "ui/timers/NotchTimerPanelController.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

const QRectF kNotch(490, 24, 300, 38);

NotchCompactModel statusModel(const QString& text, bool expandable = false)
{
    NotchCompactModel m;
    m.leadingIcon = QStringLiteral("magnifyingglass");
    m.trailingText = text;
    m.isExpandable = expandable;
    return m;
}

class NotchCompactControllerTest : public ::testing::Test {
protected:
    // The windows' frame clock is taken when they are built: virtual time first.
    NotchCompactControllerTest()
    {
        setUiFrameSchedulerForTesting(&time.scheduler());
        compact = std::make_unique<NotchCompactController>(NotchCompactController::Services{[] { return kNotch; }, nullptr});
        panel = std::make_unique<NotchTimerPanelController>(NotchTimerPanelController::Services{&pointer, [] { return kNotch; }});
        NotchPresentationCoordinator::Services s;
        s.compact = compact.get();
        s.scheduler = &time.scheduler();
        // Asked on each call, so the coordinator goes by what the card is doing at that moment,
        // even after a test has closed the card directly.
        s.timerPanelVisible = [this] { return panel->isVisible(); };
        // Hands everything on to the real card, including the source frame, which the card keeps
        // as the place it grows out of and retracts to.
        s.showTimerPanel = [this](const QString& name, NotchTimerMode mode, WorkTimerState state, double seconds,
                                  std::optional<QRectF> source, auto onPause, auto onResume, auto onStop, auto onDidClose) {
            panel->showIfNeeded(name, mode, state, seconds, source, onPause, onResume, onStop, onDidClose);
        };
        // Constant, so a reminder counts as active in the countdown tests too.
        s.hasActiveReminder = [] { return true; };
        notch = std::make_unique<NotchPresentationCoordinator>(s);
    }
    ~NotchCompactControllerTest() override
    {
        // The coordinator goes first because it holds a bare pointer to the capsule and callbacks
        // into the card. The frame scheduler is withdrawn last, once the windows built on it are
        // gone.
        notch.reset();
        panel.reset();
        compact.reset();
        setUiFrameSchedulerForTesting(nullptr);
    }
    void advance(double seconds) { time.advance(secondsToDuration(seconds)); }
    // Looked up afresh each time, since a released window is later replaced by another with its
    // own card. It must not be called while window() is null.
    QQuickItem* view() const { return compact->window()->card(); }
    QString shown(const char* property) const { return view()->property(property).toString(); }
    // Reaches the view without going through the window's input handling, so it arrives even at a
    // capsule that lets clicks pass. That makes it a test of what the controller does with a tap,
    // not of whether the window would receive one.
    void tap() { QMetaObject::invokeMethod(view(), "tapped"); }
    // One beat of the work timer: a test calls it again with fewer seconds, as a running countdown
    // would. Each button callback logs its name in calls.
    void countdown(double seconds)
    {
        notch->showCountdownCompact(std::nullopt, WorkTimerState::running, seconds, [this] { calls << "pause"; },
                                    [this] { calls << "resume"; }, [this] { calls << "stop"; });
    }

    test::VirtualTime time;
    InMemoryGlobalPointerMonitor pointer;
    std::unique_ptr<NotchCompactController> compact;
    std::unique_ptr<NotchTimerPanelController> panel;
    std::unique_ptr<NotchPresentationCoordinator> notch;
    QStringList calls;
};

TEST_F(NotchCompactControllerTest, GrowsInsideAFixedWindowAtTheNotchAndSettlesAtItsFrame)
{
    compact->show(statusModel(QStringLiteral("Finding…")), true, nullptr, nullptr);
    ASSERT_NE(view(), nullptr) << compact->window()->buildError().toStdString();
    ASSERT_TRUE(compact->isVisible());
    const QRectF frame = compact->frameFor(compact->currentModel());
    EXPECT_EQ(frame.top(), kNotch.top()) << "flush with the notch area's top";
    EXPECT_EQ(frame.height(), kNotch.height() + NotchCompactController::detailRowHeight);
    EXPECT_DOUBLE_EQ(frame.center().x(), kNotch.center().x());
    const QRectF window = compact->window()->frame();
    // Three points on either side and one below let the body swing past its final size without
    // being cut off; none is added above, where it stays flush.
    EXPECT_EQ(window, frame.adjusted(-3, 0, 3, 1)) << "room for the overshoot";
    EXPECT_LT(compact->bodyFrame().width(), frame.width()) << "starts smaller";

    // Named for what it is to a user (a window list, a screen reader), not for another computer's notch.
    EXPECT_EQ(compact->window()->window()->title(), QStringLiteral("Ploxen status"));

    advance(0.1);
    EXPECT_EQ(compact->window()->frame(), window) << "the window itself never moves while the body grows";
    // Now 0.4 s after the show, by when the growth has ended and the body has to match its frame,
    // not just come near it.
    advance(0.3);
    EXPECT_EQ(compact->bodyFrame(), frame);
    EXPECT_EQ(shown("trailingText"), QStringLiteral("Finding…"));
    EXPECT_TRUE(view()->property("shimmerActive").toBool());
}

// Under the pill the capsule can lie over another window's toolbar: one that only tells something
// (a meeting that could not start) must not eat the click meant for a button there.
TEST_F(NotchCompactControllerTest, OnlyACapsuleWithSomethingToOpenCancelOrShowTakesClicks)
{
    // The hover text has three states: absent, present but empty, and with words. Only the last
    // gives the user something to see, so only it makes the capsule take clicks.
    struct Case {
        const char* what;
        bool expandable;
        bool cancelable;
        std::optional<QString> hover;
        bool takesClicks;
    };
    // The cases run in this order on one capsule. The closing notice follows one that took clicks,
    // so it proves that click-through is switched back on and not just set when the window is
    // built.
    const Case cases[] = {
        {"a notice", false, false, std::nullopt, false},
        {"an empty hover text", false, false, QString(), false},
        {"an expandable status", true, false, std::nullopt, true},
        {"a cancelable countdown", false, true, std::nullopt, true},
        {"a hover text", false, false, QStringLiteral("Reminder: call"), true},
        {"a notice again", false, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        NotchCompactModel m = statusModel(QStringLiteral("Log in to transcribe meetings"), c.expandable);
        m.isTimerCancelable = c.cancelable;
        m.hoverHintText = c.hover;
        compact->update(m, false, nullptr, nullptr);
        EXPECT_EQ(compact->window()->takesClicks(), c.takesClicks) << c.what;
        // Checks the Qt flag on the real window as well as the wrapper's own answer, because the
        // flag is what lets input through to the window underneath.
        EXPECT_EQ(compact->window()->window()->flags().testFlag(Qt::WindowTransparentForInput), !c.takesClicks) << c.what;
    }
}

TEST_F(NotchCompactControllerTest, ALaterUpdateWinsOverAPendingHideAndAHiddenCapsuleIsQuiesced)
{
    int opened = 0;
    compact->show(statusModel(QStringLiteral("Listening"), true), false, [&] { ++opened; }, nullptr);
    compact->hide(2.5, true);
    advance(1);
    compact->update(statusModel(QStringLiteral("Collecting…"), true), false, [&] { ++opened; }, nullptr);
    // Four seconds after the hide was asked for, well past its 2.5, so a hide that the update had
    // not cancelled would have taken effect by now.
    advance(3);
    EXPECT_TRUE(compact->isVisible());
    tap();
    EXPECT_EQ(opened, 1);

    compact->update(statusModel(QStringLiteral("Done")), false, nullptr, nullptr);
    tap();
    EXPECT_EQ(opened, 1) << "not expandable";

    compact->hide(0, true);
    // A hide with no delay still fades when animated, and the capsule counts as visible until the
    // fade ends. Only then is its text cleared.
    EXPECT_TRUE(compact->isVisible()) << "fading";
    advance(0.3);
    EXPECT_FALSE(compact->isVisible());
    EXPECT_EQ(shown("trailingText"), QString());
    EXPECT_TRUE(compact->currentFrame().has_value()) << "the last frame stays known";
    // Hiding a capsule that is already hidden has to be harmless; afterwards the model's wave
    // level reads 0.
    compact->hide(0, false);
    EXPECT_EQ(compact->currentModel().leadingWaveLevel, 0);
}

// Half way through fading out: with a compositor the body is half see-through; without one a half
// opaque body would show as a black capsule with its content faded out of it, so it shows whole.
TEST_F(NotchCompactControllerTest, AFadingCapsuleShowsWholeWithoutACompositor)
{
    for (const bool compositor : {true, false}) {
        SCOPED_TRACE(compositor ? "with a compositor" : "without one");
        PlatformVisuals::setCompositorForTesting(compositor);
        // Built anew in each pass, after the compositor setting has been overridden, so that no
        // state from the other pass reaches it.
        NotchCompactController capsule(NotchCompactController::Services{[] { return kNotch; }, nullptr});
        capsule.show(statusModel(QStringLiteral("Reminder")), false, nullptr, nullptr);
        ASSERT_NE(capsule.window()->card(), nullptr);
        capsule.hide(0, true);
        // Falls inside the fade, where the two passes differ: with a compositor the opacity lies
        // strictly between 0 and 1, without one it is still exactly 1.
        advance(0.08);
        ASSERT_TRUE(capsule.isVisible());
        const double opacity = capsule.window()->card()->property("bodyOpacity").toDouble();
        if (compositor) {
            EXPECT_GT(opacity, 0);
            EXPECT_LT(opacity, 1);
        } else {
            EXPECT_EQ(opacity, 1);
        }
        advance(0.3);
        EXPECT_FALSE(capsule.isVisible());
    }
    // The override is static and would carry over into later tests in the same process, so it is
    // given back here.
    PlatformVisuals::setCompositorForTesting(std::nullopt);
}

TEST_F(NotchCompactControllerTest, AnUpdateOfAHiddenCapsuleKeepsTheCallbacksOfTheLastShow)
{
    int opened = 0;
    compact->show(statusModel(QStringLiteral("Listening"), true), false, [&] { ++opened; }, nullptr);
    // Without animation the capsule is hidden at once, so the update below already meets a hidden
    // one. Its null callback then leaves the stored one alone, whereas on a visible capsule it
    // would replace it.
    compact->hide(0, false);
    compact->update(statusModel(QStringLiteral("Again"), true), false, nullptr, nullptr);
    tap();
    EXPECT_EQ(opened, 1);
}

// At rest a hidden capsule lets go of its window (a QML engine of its own with its view), which a
// meeting or a countdown left until the application quit; never while it shows or fades out. The
// next update builds it again, with the callbacks of the last show.
TEST_F(NotchCompactControllerTest, AHiddenCapsuleLetsGoOfItsWindowAtRestAndTheNextUpdateBuildsItAgain)
{
    // The result tells whether a window was really let go, so it is false both when there is none
    // and when the capsule is still in use.
    EXPECT_FALSE(compact->releaseWhileHidden()) << "no window yet";
    int opened = 0;
    compact->show(statusModel(QStringLiteral("Meeting 0:12"), true), true, [&] { ++opened; }, nullptr);
    ASSERT_NE(view(), nullptr) << compact->window()->buildError().toStdString();
    const QPointer<QQuickWindow> first = compact->window()->window();
    EXPECT_FALSE(compact->releaseWhileHidden()) << "growing in";
    advance(0.5);
    EXPECT_FALSE(compact->releaseWhileHidden()) << "on screen";
    compact->hide(0, true);
    advance(0.08);
    EXPECT_FALSE(compact->releaseWhileHidden()) << "fading out";
    ASSERT_NE(compact->window(), nullptr);
    advance(0.3);
    ASSERT_FALSE(compact->isVisible());
    // Copied before the release, so that it can be compared with what the controller still knows
    // once the window is gone.
    const QRectF frame = *compact->currentFrame();

    EXPECT_TRUE(compact->releaseWhileHidden());
    EXPECT_EQ(compact->window(), nullptr);
    EXPECT_TRUE(first.isNull()) << "the window is gone, not only hidden";
    EXPECT_FALSE(compact->isVisible());
    EXPECT_EQ(compact->currentFrame(), frame) << "the last frame stays known";
    EXPECT_FALSE(compact->releaseWhileHidden()) << "nothing left to let go";
    // A hide with no window to fade must be tolerated, as must the time in which the fade would
    // have run; the update after it still builds a working capsule.
    compact->hide(0, true);
    advance(0.3);

    compact->update(statusModel(QStringLiteral("Meeting saved"), true), false, nullptr, nullptr);
    ASSERT_NE(compact->window(), nullptr);
    ASSERT_NE(view(), nullptr) << compact->window()->buildError().toStdString();
    EXPECT_TRUE(compact->isVisible());
    EXPECT_EQ(shown("trailingText"), QStringLiteral("Meeting saved"));
    EXPECT_EQ(compact->window()->frame(), compact->frameFor(compact->currentModel()).adjusted(-3, 0, 3, 1)) << "at the notch";
    // The update passed no callback, so the count of 1 comes from the one given to the first show,
    // which has outlived the window it was shown in.
    tap();
    EXPECT_EQ(opened, 1);
}

TEST_F(NotchCompactControllerTest, ACountdownCapsuleOpensTheCardWhichTakesTheBeatsWhileOpenAndTheCapsuleStaysAfterItCloses)
{
    // 125 seconds are 2 minutes and 5 seconds, shown as 02:05.
    countdown(125);
    ASSERT_TRUE(compact->isVisible());
    EXPECT_EQ(shown("trailingText"), QStringLiteral("Countdown 02:05"));
    advance(0.4);

    // The tap makes the coordinator swap the two: the capsule is hidden without a fade, and its
    // last frame, which stays known, becomes the card's source.
    tap();
    EXPECT_FALSE(compact->isVisible());
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(*panel->retractAnchorFrame(), *compact->currentFrame()) << "the card grows out of the capsule";
    advance(0.3);

    // The next beat goes to the card too, and the capsule is back at the notch above it.
    countdown(124);
    EXPECT_TRUE(compact->isVisible());
    EXPECT_EQ(shown("trailingText"), QStringLiteral("Countdown 02:04"));
    EXPECT_EQ(panel->viewModel()->timeText(), QStringLiteral("02:04"));
    // Pressing the card's button runs a callback that came in through countdown, which shows that
    // the coordinator passed it all the way to the card.
    panel->viewModel()->trigger(QStringLiteral("pause"));
    EXPECT_EQ(calls, QStringList{"pause"});

    // Closed behind the coordinator's back. The next beat must find the card gone and carry on in
    // the capsule alone, without opening the card again.
    panel->close(false);
    advance(0.4);
    countdown(123);
    EXPECT_TRUE(compact->isVisible());
    EXPECT_EQ(shown("trailingText"), QStringLiteral("Countdown 02:03"));

    notch->hideWorkTimerCompact(false);
    EXPECT_FALSE(compact->isVisible());
}

TEST_F(NotchCompactControllerTest, AReminderGoesToTheOpenCardAsAReminderAndTheTimersLeaveItAlone)
{
    // With 0 seconds left the capsule says Reminder instead of a remaining time, and the card it
    // opens is in its time-is-up state.
    notch->showReminderCompact(QStringLiteral("Call Anna"), 0, std::nullopt, [this] { calls << "snooze"; }, [this] { calls << "done"; });
    ASSERT_TRUE(compact->isVisible());
    EXPECT_EQ(shown("trailingText"), QStringLiteral("Reminder"));
    tap();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->viewModel()->showsTimeIsUp());
    panel->viewModel()->trigger(QStringLiteral("snooze"));
    EXPECT_EQ(calls, QStringList{"snooze"});
    // Long enough for the card to close after snooze; nothing else in the test asks it to.
    advance(0.5);
    EXPECT_FALSE(panel->isVisible());

    // This time the reminder still has 30 seconds to run and has no callbacks. The capsule now
    // belongs to it, so hiding the work timer must leave it up, and only the reminder's own hide
    // takes it down.
    notch->showReminderCompact(QStringLiteral("Call Anna"), 30, std::nullopt, {}, {});
    notch->hideWorkTimerCompact(true);
    EXPECT_TRUE(compact->isVisible());
    notch->hideReminderCompact(false);
    EXPECT_FALSE(compact->isVisible());
}

}  // namespace
}  // namespace ploxen
