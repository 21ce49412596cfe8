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

// The reader that keeps the microphone ticking takes the sink's audio as it is: a stream in another
// format is resampled on every period for as long as the desktop runs.
TEST(HelperServersTest, TheMicrophonesClockReaderIsNotResampled)
{
    PulseAudioServer pulse;
    if (!pulse.available()) PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(pulse.whyUnavailable());
    ASSERT_TRUE(pulse.addMicrophone(std::chrono::milliseconds(50))) << qPrintable(pulse.whyUnavailable());
    const QString outputs = pulse.pactl({QStringLiteral("list"), QStringLiteral("source-outputs")});
    ASSERT_TRUE(outputs.contains(QStringLiteral("ploxen-test-clock"))) << qPrintable(outputs);
    EXPECT_TRUE(outputs.contains(QStringLiteral("Resample method: n/a"))) << qPrintable(outputs);
    EXPECT_FALSE(outputs.contains(QStringLiteral("speex"))) << qPrintable(outputs);
}

}  // namespace
}  // namespace ploxen::test
