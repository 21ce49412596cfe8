#include "ui/theme/AccessibilityBridgeStart.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QMetaObject>

namespace ploxen::AccessibilityBridgeStart {

namespace {

// Read by the bridge the first time it looks at the bus's launcher.
const char* const kAlwaysOn = "QT_LINUX_ACCESSIBILITY_ALWAYS_ON";
const QString kLauncher = QStringLiteral("org.a11y.Bus");

// The variable was set here rather than by the user, and is to be taken back.
bool& setHere()
{
    static bool here = false;
    return here;
}

}  // namespace

void prepare()
{
    if (qEnvironmentVariableIsSet(kAlwaysOn))
        return;
    qputenv(kAlwaysOn, "1");
    setHere() = true;
}

void start()
{
    // The bridge starts now and, where the bus's launcher runs already, reads the variable at once.
    QAccessible::isActive();
    if (!setHere() || !QCoreApplication::instance())
        return;
    setHere() = false;
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected() || session.interface()->isServiceRegistered(kLauncher)) {
        qunsetenv(kAlwaysOn);
        return;
    }
    // A launcher that comes later is looked at by the bridge as it comes: the variable stays until then.
    auto* launcher = new QDBusServiceWatcher(kLauncher, session, QDBusServiceWatcher::WatchForRegistration, QCoreApplication::instance());
    QObject::connect(launcher, &QDBusServiceWatcher::serviceRegistered, launcher, [launcher] {
        // After the bridge's own look, which the same announcement wakes.
        QMetaObject::invokeMethod(launcher, [launcher] {
            qunsetenv(kAlwaysOn);
            launcher->deleteLater();
        }, Qt::QueuedConnection);
    });
}

}  // namespace ploxen::AccessibilityBridgeStart
