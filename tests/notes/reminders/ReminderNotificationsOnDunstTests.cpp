// A reminder reaches a real notification server (dunst on Xvfb, on a private bus) when it falls
// due, and signing out takes it away again.

#include "notes/reminders/DesktopReminderNotificationCenter.h"
#include "notes/reminders/ReminderNotificationScheduler.h"

#include "platform/FreedesktopNotifications.h"
#include "support/FakeSettingsServices.h"
#include "support/HelperServers.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(ReminderNotificationsOnDunst, ADueReminderIsShownAndSigningOutClosesIt)
{
    test::XvfbServer xvfb;
    if (!xvfb.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "Xvfb: " << qPrintable(xvfb.whyUnavailable());
    // The bus has to exist before dunst starts, because dunst is given its address along with the
    // Xvfb display.
    test::IsolatedSessionBus bus(QProcessEnvironment::systemEnvironment());
    if (!bus.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(bus.whyUnavailable());
    test::DunstServer dunst(bus.address(), xvfb.display());
    if (!dunst.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "dunst: " << qPrintable(dunst.whyUnavailable());
    // Asks the running dunst how many notifications are on screen; trimming drops the line break
    // after the number.
    const auto displayed = [&] {
        return test::dunstctl(bus.address(), {QStringLiteral("count"), QStringLiteral("displayed")}).trimmed();
    };

    // Declared outside the block below, so the connection can be closed by name after the objects
    // using it are destroyed.
    const QString connection = QStringLiteral("reminders-on-dunst");
    {
        test::SignedIn t;
        SettingsStore& store = t.make();
        FreedesktopNotifications notifications(QDBusConnection::connectToBus(bus.address(), connection), QStringLiteral("Ploxen"));
        // Runs on the virtual scheduler, so the reminder falls due when the test advances time,
        // while the exchange with dunst takes real time.
        DesktopReminderNotificationCenter center(notifications, t.h.time.scheduler());
        const auto now = [&] { return Date::fromDateTime(t.h.time.clock().wallNow()); };
        ReminderNotificationScheduler scheduler(center, now, t.h.scope);
        scheduler.start(store);
        ASSERT_TRUE(store.addReminder(QStringLiteral("Stretch & breathe"), now().addingSeconds(5)));
        // The scheduler asks the real server whether it may show anything before it adds.
        ASSERT_TRUE(test::waitUntil([&] {
            bool pending = false;
            center.pendingNotificationRequests([&](QList<ReminderNotificationRequest> r) { pending = !r.isEmpty(); });
            test::processEvents();
            return pending;
        }));
        // Four of the five seconds pass and nothing may show yet; the fifth makes the reminder
        // due.
        t.h.time.advance(std::chrono::seconds(4));
        test::processEvents();
        EXPECT_EQ(displayed(), QStringLiteral("0"));
        t.h.time.advance(std::chrono::seconds(1));
        // Dunst is a separate process, so its count is polled until it catches up.
        ASSERT_TRUE(test::waitUntil([&] { return displayed() == QStringLiteral("1"); }));

        t.h.scope.transition(std::nullopt);
        EXPECT_TRUE(test::waitUntil([&] { return displayed() == QStringLiteral("0"); }));
        // Closed notifications go to dunst's history, where the body still shows the ampersand
        // escaped for markup.
        EXPECT_TRUE(test::dunstctl(bus.address(), {QStringLiteral("history")}).contains(QStringLiteral("Stretch &amp; breathe")));
    }
    QDBusConnection::disconnectFromBus(connection);
}
