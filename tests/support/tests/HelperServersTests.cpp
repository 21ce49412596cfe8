#include "support/HelperServers.h"
#include "support/RealComponents.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>

#include <gtest/gtest.h>

namespace ploxen::test {
namespace {

TEST(HelperServersTest, PrivateBusAcceptsAConnectionAndNameRegistration)
{
    PrivateSessionBus bus;
    if (!bus.available()) PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(bus.whyUnavailable());
    {
        auto connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("helper-test"));
        ASSERT_TRUE(connection.isConnected()) << qPrintable(connection.lastError().message());
        EXPECT_TRUE(connection.registerService(QStringLiteral("org.example.PloxenHelperTest")));
        EXPECT_TRUE(connection.interface()->isServiceRegistered(QStringLiteral("org.example.PloxenHelperTest")).value());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("helper-test"));
}

TEST(HelperServersTest, XvfbServesItsDisplay)
{
    XvfbServer x;
    if (!x.available()) PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(x.whyUnavailable());
    EXPECT_TRUE(x.display().startsWith(':'));
}

TEST(HelperServersTest, PulseAudioHasTheNullSinkMonitorAsDefaultSource)
{
    PulseAudioServer pulse;
    if (!pulse.available()) PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(pulse.whyUnavailable());
    EXPECT_TRUE(pulse.pactl({QStringLiteral("get-default-source")}).contains(QStringLiteral("ploxen_test_sink.monitor")))
        << qPrintable(pulse.pactl({QStringLiteral("info")}));
}

}  // namespace
}  // namespace ploxen::test
