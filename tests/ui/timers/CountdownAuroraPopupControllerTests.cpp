#include "ui/timers/CountdownAuroraPopupController.h"

#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/reminders/ReminderAuroraPopupController.h"

#include "platform/Date.h"
#include "platform/InMemoryGlobalPointerMonitor.h"
#include "support/EventLoop.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

const QRectF kCountdownScreen(0, 0, 1600, 1000);

class CountdownAuroraPopupControllerTest : public ::testing::Test {
protected:
    CountdownAuroraPopupControllerTest()
    {
        setUiFrameSchedulerForTesting(&time.scheduler());
        CountdownAuroraPopupController::Services s;
        s.playAlarmLoop = [this] { calls << "playLoop"; };
        s.stopAlarmLoop = [this] { calls << "stopLoop"; };
        s.pointer = &pointer;
        s.visibleFrame = [] { return std::optional<QRectF>(kCountdownScreen); };
        popup = std::make_unique<CountdownAuroraPopupController>(std::move(s));
    }
    ~CountdownAuroraPopupControllerTest() override
    {
        popup.reset();
        setUiFrameSchedulerForTesting(nullptr);
    }
    void show(const QString& label, bool playSound)
    {
        popup->showDueAlert(label, playSound, DueAlertOpening::byItself, [this] { calls << "onStopSound"; }, [this] { calls << "onDismiss"; },
                            [this](AlertCardDeparture way) { calls << QStringLiteral("onWentAway ") + toString(way); });
        advance(0.3);
    }
    void advance(double seconds) { time.advance(secondsToDuration(seconds)); }
    QString label() const { return popup->window()->card()->property("label").toString(); }

    test::VirtualTime time;
    InMemoryGlobalPointerMonitor pointer;
    std::unique_ptr<CountdownAuroraPopupController> popup;
    QStringList calls;
};

TEST(CountdownAuroraPopupPlacement, CentredWithItsCentre190PointsAboveTheScreenCentre)
{
    EXPECT_EQ(CountdownAuroraPopupController::cardFrame(kCountdownScreen), QRectF(800 - 215, 500 - 190 - 85, 430, 170));
    EXPECT_EQ(CountdownAuroraPopupController::shownLabel(QStringLiteral("  \n ")), QStringLiteral("Countdown"));
    EXPECT_EQ(CountdownAuroraPopupController::shownLabel(QStringLiteral(" Tea\n")), QStringLiteral("Tea"));
}

TEST_F(CountdownAuroraPopupControllerTest, ShowsTheLabelFadesInAndLoopsTheAlarmOnlyWhenAsked)
{
    show(QStringLiteral("   "), true);
    ASSERT_NE(popup->window()->card(), nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(label(), QStringLiteral("Countdown"));
    EXPECT_EQ(popup->window()->frame(), CountdownAuroraPopupController::cardFrame(kCountdownScreen));
    EXPECT_DOUBLE_EQ(popup->window()->opacity(), 1);
    EXPECT_EQ(calls, QStringList{"playLoop"});

    // The alert a launch finds pending comes without sound.
    calls.clear();
    show(QStringLiteral("Tea"), false);
    EXPECT_EQ(label(), QStringLiteral("Tea"));
    EXPECT_TRUE(calls.isEmpty());
}

// "Stop Sound" is there while the card rings: shown again silently (the user brought it back, or a
// launch found it waiting from an earlier run) it has no sound to stop, and "Done" is all it offers.
TEST_F(CountdownAuroraPopupControllerTest, OffersStopSoundOnlyWhileItsAlarmRings)
{
    const auto shows = [this](const char* objectName) {
        const QList<QQuickItem*> items = popup->window()->card()->findChildren<QQuickItem*>(QString::fromLatin1(objectName));
        return !items.isEmpty() && items.first()->isVisible();
    };
    for (const bool ringing : {true, false, true}) {
        SCOPED_TRACE(ringing ? "with its alarm" : "silently");
        show(QStringLiteral("Tea"), ringing);
        ASSERT_NE(popup->window()->card(), nullptr);
        EXPECT_EQ(shows("stopSoundButton"), ringing);
        EXPECT_TRUE(shows("doneButton"));
    }
}

TEST_F(CountdownAuroraPopupControllerTest, StopSoundKeepsTheCardDoneSilencesBeforeTheCallersDismiss)
{
    show(QStringLiteral("Tea"), true);
    calls.clear();
    QMetaObject::invokeMethod(popup->window()->card(), "stopSoundClicked");
    EXPECT_EQ(calls, (QStringList{"stopLoop", "onStopSound"}));
    advance(0.3);
    EXPECT_TRUE(popup->isVisible());

    calls.clear();
    QMetaObject::invokeMethod(popup->window()->card(), "closeClicked");
    EXPECT_EQ(calls, (QStringList{"stopLoop", "onDismiss"}));
}

TEST_F(CountdownAuroraPopupControllerTest, APressOutsideOrEscapeHidesSilencesAndTellsTheCallerHow)
{
    show(QStringLiteral("Tea"), true);
    calls.clear();
    ASSERT_TRUE(pointer.press(CountdownAuroraPopupController::cardFrame(kCountdownScreen).center().toPoint()));
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_TRUE(pointer.press(QPoint(5, 990)));
    advance(0.3);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(calls, (QStringList{"stopLoop", "onWentAway click_outside"}));
    EXPECT_FALSE(pointer.isActive());

    show(QStringLiteral("Tea"), false);
    calls.clear();
    Q_EMIT popup->window()->escapePressed(true);
    advance(0.3);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(calls, (QStringList{"stopLoop", "onWentAway escape"}));

    // Hiding a hidden card touches nothing, not even the alarm.
    calls.clear();
    popup->hide();
    EXPECT_TRUE(calls.isEmpty());
}

// A finished countdown's card and a reminder's due alert stacked at the top of the screen: when
// a surface comes above both, each moves down, the alert into the countdown's place an instant
// before the countdown moves on. Only a card that stays under another is covered.
TEST(CountdownUnderADueAlert, MovingDownTogetherCoversNothingAndACardThatStaysUnderIsCovered)
{
    test::VirtualTime time;
    setUiFrameSchedulerForTesting(&time.scheduler());
    {
        TopOfScreenLayout layout;
        InMemoryGlobalPointerMonitor pointer;
        QStringList calls;
        CountdownAuroraPopupController::Services c;
        c.pointer = &pointer;
        c.visibleFrame = [] { return std::optional<QRectF>(kCountdownScreen); };
        c.layout = &layout;
        CountdownAuroraPopupController countdown(std::move(c));
        ReminderAuroraPopupController::Services r;
        r.pointer = &pointer;
        r.visibleFrame = [] { return std::optional<QRectF>(kCountdownScreen); };
        r.layout = &layout;
        ReminderAuroraPopupController reminder(std::move(r));
        const auto advance = [&](double seconds) { time.advance(secondsToDuration(seconds)); };
        countdown.showDueAlert(QStringLiteral("Tea"), false, DueAlertOpening::byItself, [] {}, [] {}, [&](AlertCardDeparture way) { calls << toString(way); });
        advance(0.5);
        reminder.showDueAlert(QStringLiteral("Water the plants"), Date::fromDateTime(QDateTime(QDate(2026, 12, 19), QTime(15, 45), Qt::LocalTime)), false, [] {}, [] {}, [] {}, [](AlertCardDeparture) {});
        advance(0.5);
        ASSERT_TRUE(countdown.isVisible());
        ASSERT_TRUE(calls.isEmpty()) << calls.join(QLatin1Char(' ')).toStdString();

        layout.place(TopOfScreenLayout::Surface::hintBanner, QRectF(500, 0, 600, 400));
        advance(0.5);
        EXPECT_TRUE(countdown.isVisible());
        EXPECT_TRUE(calls.isEmpty()) << "moving down with the alert above it: " << calls.join(QLatin1Char(' ')).toStdString();
        layout.release(TopOfScreenLayout::Surface::hintBanner);
        advance(0.5);
        EXPECT_TRUE(calls.isEmpty()) << "moving up with the alert above it: " << calls.join(QLatin1Char(' ')).toStdString();

        // A panel that comes over the card and stays covers it.
        FloatingCardWindow::panelCameToFront(countdown.window()->restingFrame());
        advance(0.5);
        EXPECT_EQ(calls, QStringList{QStringLiteral("covered")});
    }
    setUiFrameSchedulerForTesting(nullptr);
}

}  // namespace
}  // namespace ploxen
