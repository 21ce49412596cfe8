#include "app/shell/AccessibilityTrust.h"

#include "platform/Log.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

namespace ploxen {

namespace {

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kStatusInterface = QStringLiteral("org.a11y.Status");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIsEnabled = QStringLiteral("IsEnabled");
constexpr int kTimeoutMs = 1000;

}  // namespace

AtSpiAccessibilityTrust::AtSpiAccessibilityTrust(QString connectionName)
    : connectionName_(std::move(connectionName))
{
}

bool AtSpiAccessibilityTrust::isTrusted() const
{
    QDBusConnection bus = connectionName_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(connectionName_);
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
    call << kStatusInterface << kIsEnabled;
    const QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, kTimeoutMs);
    if (!reply.isValid())
        return false;
    return reply.value().variant().toBool();
}

void AtSpiAccessibilityTrust::requestTrust()
{
    QDBusConnection bus = connectionName_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(connectionName_);
    if (!bus.isConnected()) {
        LogLine(QStringLiteral("[Tuskel]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Accessibility bus unreachable: no session bus"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Set"));
    call << kStatusInterface << kIsEnabled << QVariant::fromValue(QDBusVariant(true));
    // Not waited for: the answer shows in the next trust check.
    bus.asyncCall(call, kTimeoutMs);
}

}  // namespace ploxen
