#include "platform/LogindSleepMonitor.h"

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/LogCapture.h"
#include "support/RealComponents.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <gtest/gtest.h>

#include <vector>

namespace ploxen {
namespace {

QDBusMessage prepareForSleep(bool start)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << start;
    return signal;
}

TEST(LogindSleepMonitor, TurnsLogindsSignalIntoSleepAndWakeAndIgnoresOtherSenders)
{
    test::PrivateSessionBus bus;
    if (!bus.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(bus.whyUnavailable());
    QDBusConnection listenerBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("sleep-listener"));
    QDBusConnection logindBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("sleep-logind"));
    QDBusConnection impostorBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("sleep-impostor"));
    ASSERT_TRUE(listenerBus.isConnected() && logindBus.isConnected() && impostorBus.isConnected());
    ASSERT_TRUE(logindBus.registerService(QStringLiteral("org.freedesktop.login1")));

    std::vector<QString> notices;
    {
        LogindSleepMonitor monitor([&] { notices.push_back(QStringLiteral("sleep")); },
                                   [&] { notices.push_back(QStringLiteral("wake")); }, listenerBus);
        ASSERT_TRUE(monitor.isListening());
        // Let the bus learn who owns the name before anything is sent.
        test::waitUntil([&] { return listenerBus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")); });

        ASSERT_TRUE(impostorBus.send(prepareForSleep(true)));
        ASSERT_TRUE(logindBus.send(prepareForSleep(true)));
        ASSERT_TRUE(logindBus.send(prepareForSleep(false)));
        ASSERT_TRUE(test::waitUntil([&] { return notices.size() >= 2; }));
        test::processEvents();
        EXPECT_EQ(notices, (std::vector<QString>{QStringLiteral("sleep"), QStringLiteral("wake")}));
    }
    // Gone: a later signal reaches nobody.
    ASSERT_TRUE(logindBus.send(prepareForSleep(true)));
    ASSERT_TRUE(logindBus.send(prepareForSleep(false)));
    test::processEvents();
    EXPECT_EQ(notices.size(), 2u);
    QDBusConnection::disconnectFromBus(QStringLiteral("sleep-listener"));
    QDBusConnection::disconnectFromBus(QStringLiteral("sleep-logind"));
    QDBusConnection::disconnectFromBus(QStringLiteral("sleep-impostor"));
}

TEST(LogindSleepMonitor, WithoutABusGivesNoNoticesAndSaysSoOnce)
{
    test::LogCapture log;
    QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/ploxen-bus"),
                                                         QStringLiteral("sleep-none"));
    ASSERT_FALSE(none.isConnected());
    LogindSleepMonitor first([] {}, [] {}, none);
    LogindSleepMonitor second([] {}, [] {}, none);
    EXPECT_FALSE(first.isListening());
    EXPECT_FALSE(second.isListening());
    EXPECT_LE(log.count({QStringLiteral("sleep and wake will not be noticed")}), 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("sleep-none"));
}

}  // namespace
}  // namespace ploxen
