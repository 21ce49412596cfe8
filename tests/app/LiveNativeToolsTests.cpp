// The agent's reminder tool through the application's own notification centre, on a real
// notification server (dunst on Xvfb, on a private bus): said, added, shown when due.

#include "app/live/LiveNativeTools.h"

#include "notes/reminders/DesktopReminderNotificationCenter.h"
#include "platform/FreedesktopNotifications.h"
#include "support/FakeSettingsServices.h"
#include "support/HelperServers.h"
#include "support/RealComponents.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace ploxen;

TEST(LiveNativeTools, ASpokenReminderIsShownByTheNotificationServerWhenDue)
{
    test::XvfbServer xvfb;
    if (!xvfb.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "Xvfb: " << qPrintable(xvfb.whyUnavailable());
    test::IsolatedSessionBus bus(QProcessEnvironment::systemEnvironment());
    if (!bus.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(bus.whyUnavailable());
    test::DunstServer dunst(bus.address(), xvfb.display());
    if (!dunst.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "dunst: " << qPrintable(dunst.whyUnavailable());
    const auto displayed = [&] {
        return test::dunstctl(bus.address(), {QStringLiteral("count"), QStringLiteral("displayed")}).trimmed();
    };
    const QString connection = QStringLiteral("native-reminders-on-dunst");
    {
        test::SignedIn t;
        t.make();
        FreedesktopNotifications notifications(QDBusConnection::connectToBus(bus.address(), connection), QStringLiteral("Ploxen"));
        DesktopReminderNotificationCenter center(notifications, t.h.time.scheduler());
        NativeToolDispatcher::Environment environment = *liveNativeTools(&center);
        QTemporaryDir home;
        environment.home = home.path();
        const NativeToolDispatcher dispatcher(environment);
        TaskStateStore store(home.filePath(QStringLiteral("tasks.json")));
        AgentVoiceControlPlan plan;
        plan.operation = QStringLiteral("create_reminder");
        plan.entities = {QStringLiteral("Stretch")};
        const auto said = test::finishOnEventLoop(
            dispatcher.dispatch(QStringLiteral("remind me to stretch in 5 seconds"), plan, store, nullptr, {}));
        EXPECT_EQ(said.task.lifecycle, TaskLifecycle::done) << said.task.errorMessage.value_or(QString()).toStdString();
        EXPECT_TRUE(said.response.startsWith(QStringLiteral("Reminder set: Stretch at "))) << said.response.toStdString();
        EXPECT_EQ(displayed(), QStringLiteral("0"));
        t.h.time.advance(std::chrono::seconds(4));
        test::processEvents();
        EXPECT_EQ(displayed(), QStringLiteral("0"));
        t.h.time.advance(std::chrono::seconds(2));
        EXPECT_TRUE(test::waitUntil([&] { return displayed() == QStringLiteral("1"); }));
    }
    QDBusConnection::disconnectFromBus(connection);
}
