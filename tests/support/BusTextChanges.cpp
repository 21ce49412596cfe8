/*
 * Finds the accessibility bus through the session bus, opens a connection of its own there and
 * subscribes before asking the registry to have text changes sent. Qt then delivers each signal to
 * a private slot, which appends sender and text to a list that is later filtered by sender. That
 * list has no lock, so read it on the listener's own thread, whose event loop must run for
 * anything to arrive.
 */
#include "support/BusTextChanges.h"

#include <QDBusReply>
#include <QDBusVariant>
#include <QUuid>

namespace ploxen::test {

std::unique_ptr<BusTextChanges> BusTextChanges::listen(const QDBusConnection& sessionBus, QString* error)
{
    const QDBusReply<QString> address = sessionBus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    if (!address.isValid() || address.value().isEmpty()) {
        *error = QStringLiteral("no accessibility bus: ") + address.error().message();
        return nullptr;
    }
    // The UUID keeps connections apart: connectToBus hands back the existing connection for a name
    // already in use, and one listener's destructor would then cut off another.
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("text-listener-") + QUuid::createUuid().toString(QUuid::Id128));
    if (!bus.isConnected()) {
        *error = QStringLiteral("the accessibility bus refused the listener: ") + bus.lastError().message();
        return nullptr;
    }
    std::unique_ptr<BusTextChanges> listener(new BusTextChanges(bus));
    // Empty service and path match every sender and object. From here on an early return destroys
    // the listener, whose destructor closes the connection.
    if (!bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("TextChanged"), listener.get(),
                     SLOT(heard(QDBusMessage)))) {
        *error = QStringLiteral("no text changes to listen to");
        return nullptr;
    }
    // Applications send text changes only once someone asked the registry for them.
    QDBusMessage registration = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                                                               QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
    registration.setArguments({QStringLiteral("object:text-changed")});
    if (bus.call(registration).type() != QDBusMessage::ReplyMessage) {
        registration.setArguments({QStringLiteral("object:text-changed"), QStringList(), QString()});
        if (bus.call(registration).type() != QDBusMessage::ReplyMessage) {
            *error = QStringLiteral("the registry took no listener for text changes");
            return nullptr;
        }
    }
    return listener;
}

BusTextChanges::~BusTextChanges()
{
    QDBusConnection::disconnectFromBus(bus_.name());
}

QStringList BusTextChanges::heardFrom(const QString& service) const
{
    QStringList texts;
    for (const auto& [from, text] : heard_) {
        if (from == service)
            texts.append(text);
    }
    return texts;
}

void BusTextChanges::heard(const QDBusMessage& message)
{
    // (detail, start, length, the text, properties)
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 4)
        return;
    // The text comes wrapped in a D-Bus variant; toString on the wrapper itself would give an
    // empty string.
    const QVariant text = arguments.at(3).canConvert<QDBusVariant>() ? arguments.at(3).value<QDBusVariant>().variant() : arguments.at(3);
    heard_.append({message.service(), text.toString()});
}

}  // namespace ploxen::test
