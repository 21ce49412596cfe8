// The floating due alert of a reminder: where it rests, what it shows, the order of alarm, action
// and fade for each answer, the ways it is put away without an answer, and a presentation made
// during an earlier fade-out.

#include "ui/reminders/ReminderAuroraPopupController.h"

#include "platform/InMemoryGlobalPointerMonitor.h"
#include "platform/LocaleDateText.h"
#include "support/EventLoop.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

const QRectF kScreen(0, 0, 1512, 982);

// Drives the popup on virtual time with an in-memory pointer and a fixed screen and locale, so
// fades and placement give the same result on each run. Alarm calls and callbacks go into one
// list, which shows their order.
class ReminderPopupTest : public ::testing::Test {
protected:
    ReminderPopupTest()
    {
        setUiFrameSchedulerForTesting(&time.scheduler());
        ReminderAuroraPopupController::Services s;
        s.playAlarmLoop = [this] { calls << "playLoop"; };
        s.stopAlarmLoop = [this] { calls << "stopLoop"; };
        s.pointer = &pointer;
        s.visibleFrame = [] { return std::optional<QRectF>(kScreen); };
        s.locale = QLocale(QLocale::German, QLocale::Germany);
        popup = std::make_unique<ReminderAuroraPopupController>(std::move(s));
    }
    ~ReminderPopupTest() override
    {
        // The popup goes first, while its scheduler is still installed. calls is declared after
        // popup and would be destroyed before it, so leaving this to member order could let a stop
        // callback write to a dead list.
        popup.reset();
        setUiFrameSchedulerForTesting(nullptr);
    }
    void show(const QString& text, bool playSound, std::function<void()> onDone = {})
    {
        // Local time in and out keeps the shown 15:45 independent of the machine's time zone.
        popup->showDueAlert(text, Date::fromDateTime(QDateTime(QDate(2026, 12, 19), QTime(15, 45), Qt::LocalTime)), playSound,
                            onDone ? onDone : [this] { calls << "onDone"; }, [this] { calls << "onSnooze"; },
                            [this] { calls << "onDismiss"; },
                            [this](AlertCardDeparture way) { calls << QStringLiteral("onWentAway ") + toString(way); });
        // Runs past the fade-in, so a test starts from a settled card at full opacity.
        advance(0.3);
    }
    void advance(double seconds) { time.advance(secondsToDuration(seconds)); }
    QQuickItem* card() const { return popup->window()->card(); }

    test::VirtualTime time;
    InMemoryGlobalPointerMonitor pointer;
    std::unique_ptr<ReminderAuroraPopupController> popup;
    QStringList calls;
};

TEST(ReminderPopupPlacement, CentredWithItsCentre100PointsAboveTheUpperThird)
{
    // x is (1512 - 420) / 2 = 546. The centre lies 982 / 3 - 100 = 227.33 from the top, and taking
    // off half the height, 75, puts the top edge at 152.33.
    const QRectF frame = ReminderAuroraPopupController::frameForPopup(QSizeF(420, 150), kScreen);
    EXPECT_DOUBLE_EQ(frame.x(), 546);
    EXPECT_NEAR(frame.y(), 982.0 / 3 - 100 - 75, 1e-9);  // 679.67 from the bottom edge
    EXPECT_NEAR(982 - frame.bottom(), 679.67, 0.005);
    EXPECT_EQ(frame.size(), QSizeF(420, 150));
}

// The alert writes the due time as the reminder's chips and answers do: the locale's short time
// of day, never with seconds.
TEST(ReminderDueAlertText, TheScheduledTimeIsTheShortTimeTheChipsUse)
{
    // The 13 seconds are there to show up if a style with seconds were used.
    const Date due = Date::fromDateTime(QDateTime(QDate(2026, 12, 19), QTime(21, 0, 13), Qt::LocalTime));
    const struct {
        QLocale locale;
        const char* text;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "Scheduled 9:00\u202FPM"},
        {QLocale::c(), "Scheduled 9:00\u202FPM"},
        {QLocale(QLocale::German, QLocale::Germany), "Scheduled 21:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReminderAuroraPopupController::scheduledText(due, c.locale), QString::fromUtf8(c.text)) << c.locale.name().toStdString();
        // The literals fix the exact characters, including the narrow no-break space U+202F before
        // PM; this comparison ties the text to the shared formatter.
        EXPECT_EQ(ReminderAuroraPopupController::scheduledText(due, c.locale),
                  QStringLiteral("Scheduled ") + localeDateText(due, LocaleDateStyle::shortTime, c.locale).value_or(QString()));
    }
}

TEST_F(ReminderPopupTest, ShowsTheTrimmedTextAndScheduledTimeAndLoopsOnlyWhenAsked)
{
    // With nothing left after trimming, no window is built and the alarm is not started, though it
    // was asked for.
    show(QStringLiteral("  \n "), true);
    EXPECT_EQ(popup->window(), nullptr);
    EXPECT_TRUE(calls.isEmpty());

    show(QStringLiteral("  Stretch <now>\n"), true);
    ASSERT_NE(card(), nullptr) << popup->window()->buildError().toStdString();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(card()->property("text").toString(), QStringLiteral("Stretch <now>"));
    EXPECT_EQ(card()->property("scheduledText").toString(), QStringLiteral("Scheduled 15:45"));
    EXPECT_EQ(popup->window()->frame(), ReminderAuroraPopupController::frameForPopup(QSizeF(420, 150), kScreen));
    EXPECT_DOUBLE_EQ(popup->window()->opacity(), 1);
    EXPECT_EQ(calls, QStringList{"playLoop"});

    // A blank alert leaves the one on screen as it was.
    calls.clear();
    show(QStringLiteral(" "), false);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(card()->property("text").toString(), QStringLiteral("Stretch <now>"));
    EXPECT_TRUE(calls.isEmpty());
}

// "Stop Sound" is there while the card rings: a reminder shown silently (due before Ploxen watched)
// has no sound to stop, and offers its snooze and done alone.
TEST_F(ReminderPopupTest, OffersStopSoundOnlyWhileItsAlarmRings)
{
    const auto buttons = [this] {
        QStringList shown;
        // A std::function because the lambda calls itself. isVisible() is also false under a
        // hidden parent, and the names are sorted later so the layout order does not matter.
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName().startsWith(QStringLiteral("reminderAlert_")) && item->isVisible())
                shown << item->objectName();
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(card());
        shown.sort();
        return shown;
    };
    // The same popup is reused without hiding it, so the stop button must go and come back as
    // alerts replace each other.
    for (const bool ringing : {true, false, true}) {
        SCOPED_TRACE(ringing ? "with its alarm" : "silently");
        show(QStringLiteral("Stretch"), ringing);
        ASSERT_NE(card(), nullptr);
        EXPECT_EQ(buttons(), ringing ? QStringList({"reminderAlert_done", "reminderAlert_snooze", "reminderAlert_stop"})
                                     : QStringList({"reminderAlert_done", "reminderAlert_snooze"}));
    }
}

TEST_F(ReminderPopupTest, EachAnswerStopsTheAlarmThenActsThenFadesOut)
{
    const std::pair<const char*, const char*> answers[] = {
        {"doneClicked", "onDone"}, {"snoozeClicked", "onSnooze"}, {"closeClicked", "onDismiss"}};
    for (const auto& [signal, action] : answers) {
        SCOPED_TRACE(signal);
        show(QStringLiteral("Stretch"), true);
        calls.clear();
        QMetaObject::invokeMethod(card(), signal);
        // Compares just the first two calls: the order of stop and action is fixed, while anything
        // the fade adds later is left open.
        EXPECT_EQ(calls.mid(0, 2), (QStringList{"stopLoop", action}));
        EXPECT_TRUE(popup->isVisible());  // fading
        // The fade-out must be over within 0.19 s, and the pointer monitor let go with it.
        advance(0.19);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_FALSE(pointer.isActive());
    }

    // "Stop Sound" silences only; the alert stays.
    show(QStringLiteral("Stretch"), true);
    calls.clear();
    QMetaObject::invokeMethod(card(), "stopSoundClicked");
    advance(0.3);
    // The whole list is compared here, so an answer or an onWentAway call would fail it.
    EXPECT_EQ(calls, QStringList{"stopLoop"});
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(ReminderPopupTest, EscapeAndAPressOutsideHideAndTellTheCallerHow)
{
    show(QStringLiteral("Stretch"), true);
    calls.clear();
    ASSERT_TRUE(pointer.press(popup->window()->frame().center().toPoint()));
    advance(0.3);
    EXPECT_TRUE(popup->isVisible());
    // The card spans x 546 to 966 and y 152 to 302: the press at its centre left it up, while (5,
    // 970) is on the screen but outside the card.
    ASSERT_TRUE(pointer.press(QPoint(5, 970)));
    advance(0.3);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(calls.mid(0, 2), (QStringList{"stopLoop", "onWentAway click_outside"}));

    show(QStringLiteral("Stretch"), false);
    calls.clear();
    Q_EMIT popup->window()->escapePressed(true);
    advance(0.3);
    EXPECT_FALSE(popup->isVisible());
    // This alert was silent, yet stopLoop still comes first: putting a visible card away stops the
    // alarm whether or not it rang.
    EXPECT_EQ(calls.mid(0, 2), (QStringList{"stopLoop", "onWentAway escape"}));

    // Hiding a hidden panel touches nothing, not even an alarm.
    calls.clear();
    popup->hide();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(ReminderPopupTest, AnAlertShownDuringAnEarlierFadeOutStays)
{
    show(QStringLiteral("First"), true);
    popup->hide();
    advance(0.05);
    // The action of an answer may itself show the next due reminder.
    show(QStringLiteral("Second"), true);
    // Longer than the fade begun for First. If the end of that fade still took effect, it would
    // hide Second or release the pointer monitor.
    advance(1);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(card()->property("text").toString(), QStringLiteral("Second"));
    EXPECT_TRUE(pointer.isActive());

    // So does one the answer's action shows.
    show(QStringLiteral("Third"), false, [this] {
        // Shown from inside Third's done action, before that answer's own fade-out, which must
        // then leave the new alert up.
        popup->showDueAlert(QStringLiteral("Fourth"), Date(800000000), false, {}, {}, {}, {});
    });
    QMetaObject::invokeMethod(card(), "doneClicked");
    advance(1);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(card()->property("text").toString(), QStringLiteral("Fourth"));
}

}  // namespace
}  // namespace ploxen
