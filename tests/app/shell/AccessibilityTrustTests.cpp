#include "app/shell/AccessibilityTrust.h"

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/LogCapture.h"
#include "support/RealComponents.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSemaphore>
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
    std::atomic<bool> enabled_{false};
};

TEST(AtSpiAccessibilityTrust, FollowsTheAccessibilityBusSwitchAndTheRequestTurnsItOn)
{
    test::PrivateSessionBus bus;
    if (!bus.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(bus.whyUnavailable());

    QThread serviceThread;
    serviceThread.start();
    FakeA11yStatus status;
    status.moveToThread(&serviceThread);
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("a11y-service"));
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/a11y/bus"), &status, QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.a11y.Bus")));

    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("a11y-client"));
    ASSERT_TRUE(client.isConnected());
    AtSpiAccessibilityTrust trust(QStringLiteral("a11y-client"));
    // Screens that show the switch follow its changes, never a poll.
    QList<bool> announced;
    QObject::connect(&trust, &AtSpiAccessibilityTrust::trustChanged, [&](bool trusted) { announced << trusted; });
    EXPECT_FALSE(trust.isTrusted());
    trust.requestTrust();
    EXPECT_TRUE(test::waitUntil([&] { return trust.isTrusted(); }));
    EXPECT_TRUE(status.isEnabled());

    // Switched off behind its back (no change announced): a later check notices.
    status.setEnabled(false);
    EXPECT_TRUE(test::waitUntil([&] { return !trust.isTrusted(); }));

    // A change the bus announces is taken at once: with the service too busy to answer any
    // question (and its own value still false), only the announcement can make it true.
    QSemaphore busy, release;
    QMetaObject::invokeMethod(&status, [&] {
        busy.release();
        release.acquire();
    });
    busy.acquire();
    QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("PropertiesChanged"));
    changed << QStringLiteral("org.a11y.Status") << QVariantMap{{QStringLiteral("IsEnabled"), true}} << QStringList();
    ASSERT_TRUE(service.send(changed));
    EXPECT_TRUE(test::waitUntil([&] { return trust.isTrusted(); }));
    release.release();
    EXPECT_EQ(announced, (QList<bool>{true, false, true}));

    service.unregisterObject(QStringLiteral("/org/a11y/bus"));
    QDBusConnection::disconnectFromBus(QStringLiteral("a11y-service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("a11y-client"));
    serviceThread.quit();
    serviceThread.wait();
}

// A bus launcher too busy to answer a check in time has not switched the bus off: the last answer
// heard stands, nobody is told of a change, and the next check answered is taken.
TEST(AtSpiAccessibilityTrust, ACheckTheBusDoesNotAnswerInTimeKeepsTheLastAnswer)
{
    test::PrivateSessionBus bus;
    if (!bus.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(bus.whyUnavailable());
    QThread serviceThread;
    serviceThread.start();
    FakeA11yStatus status;
    status.setEnabled(true);
    status.moveToThread(&serviceThread);
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("a11y-busy-service"));
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/a11y/bus"), &status, QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.a11y.Bus")));
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("a11y-busy-client"));
    ASSERT_TRUE(client.isConnected());

    AtSpiAccessibilityTrust trust(QStringLiteral("a11y-busy-client"), nullptr, std::chrono::milliseconds(200));
    ASSERT_TRUE(test::waitUntil([&] { return trust.isTrusted(); }));
    QList<bool> announced;
    QObject::connect(&trust, &AtSpiAccessibilityTrust::trustChanged, [&](bool trusted) { announced << trusted; });
    test::LogCapture logs;
    QSemaphore busy, release;
    QMetaObject::invokeMethod(&status, [&] {
        busy.release();
        release.acquire();
    });
    busy.acquire();
    // Asked while the launcher answers nothing: each look asks again once the last check ended.
    EXPECT_TRUE(test::waitUntil([&] {
        trust.isTrusted();
        return logs.contains(QStringLiteral("Accessibility bus did not answer in time"));
    }));
    EXPECT_TRUE(trust.isTrusted());
    release.release();
    status.setEnabled(false);
    EXPECT_TRUE(test::waitUntil([&] { return !trust.isTrusted(); }));
    EXPECT_EQ(announced, QList<bool>{false});

    service.unregisterObject(QStringLiteral("/org/a11y/bus"));
    QDBusConnection::disconnectFromBus(QStringLiteral("a11y-busy-service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("a11y-busy-client"));
    serviceThread.quit();
    serviceThread.wait();
}

TEST(AtSpiAccessibilityTrust, NoSessionBusMeansNotTrusted)
{
    test::LogCapture logs;
    AtSpiAccessibilityTrust withoutBus(QStringLiteral("never-connected"));
    EXPECT_FALSE(withoutBus.isTrusted());
    withoutBus.requestTrust();
    test::processEvents();
    EXPECT_FALSE(withoutBus.isTrusted());
    EXPECT_EQ(logs.count({QStringLiteral("Accessibility bus unreachable: no session bus")}), 1);
}

}  // namespace
}  // namespace ploxen

#include "AccessibilityTrustTests.moc"
