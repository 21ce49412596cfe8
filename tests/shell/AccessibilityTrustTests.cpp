/*
 * Checks that AtSpiAccessibilityTrust answers from the IsEnabled switch of a status object on
 * D-Bus, and that requesting trust turns that switch on. A private session bus carries a service
 * connection that exports the fake status and a client connection that the trust object finds by
 * its name. Without the service or the connection, the answer has to be no.
 */
#include "app/shell/AccessibilityTrust.h"

#include "support/EventLoop.h"
#include "support/HelperServers.h"

#include <QDBusConnection>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The accessibility bus's status object as the bus launcher exports it. It answers from its own
// thread, because the trust check waits for the reply on the main thread.
class FakeA11yStatus : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(bool ScreenReaderEnabled READ screenReaderEnabled)
public:
    bool isEnabled() const { return enabled_.load(); }
    void setEnabled(bool enabled) { enabled_.store(enabled); }
    bool screenReaderEnabled() const { return false; }

private:
    // Atomic because bus calls reach it on the service thread while the test reads and sets it
    // from the main thread.
    std::atomic<bool> enabled_{false};
};

TEST(AtSpiAccessibilityTrust, FollowsTheAccessibilityBusSwitchAndTheRequestTurnsItOn)
{
    test::PrivateSessionBus bus;
    if (!bus.available())
        GTEST_SKIP() << qPrintable(bus.whyUnavailable());

    QThread serviceThread;
    serviceThread.start();
    FakeA11yStatus status;
    status.moveToThread(&serviceThread);
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("a11y-service"));
    ASSERT_TRUE(service.isConnected());
    // The object is exported before the name is taken, so whoever sees the name on the bus also
    // finds the object.
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/a11y/bus"), &status, QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.a11y.Bus")));

    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("a11y-client"));
    ASSERT_TRUE(client.isConnected());
    AtSpiAccessibilityTrust trust(QStringLiteral("a11y-client"));
    EXPECT_FALSE(trust.isTrusted());
    trust.requestTrust();
    // Polled, because the switch need not be on yet when requestTrust() returns.
    EXPECT_TRUE(test::waitUntil([&] { return trust.isTrusted(); }));
    EXPECT_TRUE(status.isEnabled());

    // Turned off behind the trust object's back: the next answer must follow, so an earlier yes
    // may not be remembered.
    status.setEnabled(false);
    EXPECT_FALSE(trust.isTrusted());

    service.unregisterObject(QStringLiteral("/org/a11y/bus"));
    QDBusConnection::disconnectFromBus(QStringLiteral("a11y-service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("a11y-client"));
    // The thread must have finished before its QThread is destroyed, since Qt aborts the program
    // otherwise.
    serviceThread.quit();
    serviceThread.wait();
}

TEST(AtSpiAccessibilityTrust, NoBusMeansNotTrusted)
{
    test::PrivateSessionBus bus;
    if (!bus.available())
        GTEST_SKIP() << qPrintable(bus.whyUnavailable());
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("a11y-lonely"));
    ASSERT_TRUE(client.isConnected());
    AtSpiAccessibilityTrust withoutService(QStringLiteral("a11y-lonely"));
    EXPECT_FALSE(withoutService.isTrusted()) << "nobody owns org.a11y.Bus on this bus";
    AtSpiAccessibilityTrust withoutBus(QStringLiteral("not-connected"));
    EXPECT_FALSE(withoutBus.isTrusted());
    // Nothing is expected afterwards; the call only has to return without a connection.
    withoutBus.requestTrust();
    QDBusConnection::disconnectFromBus(QStringLiteral("a11y-lonely"));
}

}  // namespace
}  // namespace ploxen

#include "AccessibilityTrustTests.moc"
