/*
 * Listens on the accessibility bus the way a screen reader does and keeps what it heard for tests
 * to query. listen() finds the bus through the session bus, moves the object to its own thread,
 * subscribes to the signals and then asks the registry for the events. From then on heard() and
 * renamed() run on that thread, ask the sending application for names and roles, and store the
 * results under `lock_`. The `...From` methods take the same lock from the test's thread and
 * return copies in order of arrival.
 */
#include "support/BusAnnouncements.h"

#include <QDBusReply>
#include <QDBusVariant>
#include <QUuid>

#include <optional>

namespace ploxen::test {

// Returns null on failure with the reason in `*error`, which is written without a check and so
// must point to a string.
std::unique_ptr<BusAnnouncements> BusAnnouncements::listen(const QDBusConnection& sessionBus, QString* error)
{
    const QDBusReply<QString> address = sessionBus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    if (!address.isValid() || address.value().isEmpty()) {
        *error = QStringLiteral("no accessibility bus: ") + address.error().message();
        return nullptr;
    }
    // Qt keeps connections by name and the destructor closes this one by name, so each listener
    // needs a name of its own; a shared one would be closed under the other listener.
    QDBusConnection bus =
        QDBusConnection::connectToBus(address.value(), QStringLiteral("announcement-listener-") + QUuid::createUuid().toString(QUuid::Id128));
    if (!bus.isConnected()) {
        *error = QStringLiteral("the accessibility bus refused the listener: ") + bus.lastError().message();
        return nullptr;
    }
    // Owned from here on, so that the failure returns below run the destructor, which also stops
    // the started thread.
    std::unique_ptr<BusAnnouncements> listener(new BusAnnouncements(bus));
    // The slot runs on the reader's thread, which asks the application at once.
    listener->reader_.start();
    // Done before subscribing, so even the first signal is handled on the reader's thread and the
    // calling thread needs no event loop for it.
    listener->moveToThread(&listener->reader_);
    if (!bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"), listener.get(),
                     SLOT(heard(QDBusMessage)))) {
        *error = QStringLiteral("no state changes to listen to");
        return nullptr;
    }
    if (!bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"), listener.get(),
                     SLOT(renamed(QDBusMessage)))) {
        *error = QStringLiteral("no property changes to listen to");
        return nullptr;
    }
    // Applications send state changes only once someone asked the registry for them.
    QDBusMessage registration = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                                                               QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
    // These are the states heard() has a branch for, plus the name change renamed() takes. A
    // further state needs both an entry here and a branch there.
    for (const QString& event : {QStringLiteral("object:state-changed:showing"), QStringLiteral("object:state-changed:checked"),
                                 QStringLiteral("object:state-changed:enabled"), QStringLiteral("object:state-changed:expanded"),
                                 QStringLiteral("object:state-changed:focused"), QStringLiteral("object:state-changed:selected"),
                                 QStringLiteral("object:property-change:accessible-name")}) {
        registration.setArguments({event});
        if (bus.call(registration).type() != QDBusMessage::ReplyMessage) {
            // A registry that refuses the event name alone is asked again with an empty list and
            // an empty string added; only a second refusal counts as failure.
            registration.setArguments({event, QStringList(), QString()});
            if (bus.call(registration).type() != QDBusMessage::ReplyMessage) {
                *error = QStringLiteral("the registry took no listener for ") + event;
                return nullptr;
            }
        }
    }
    return listener;
}

// The order matters. Unsubscribing stops new signals, then the thread is ended and waited for so
// that no slot still uses the lists or `bus_`, and only then is the connection closed. The wait
// can last as long as the slot in progress, whose calls may each block for 2 seconds.
BusAnnouncements::~BusAnnouncements()
{
    bus_.disconnect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"), this,
                    SLOT(heard(QDBusMessage)));
    bus_.disconnect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"), this,
                    SLOT(renamed(QDBusMessage)));
    reader_.quit();
    reader_.wait();
    QDBusConnection::disconnectFromBus(bus_.name());
}

QStringList BusAnnouncements::heardFrom(const QString& service) const
{
    return heardFrom(QStringList{service});
}

QStringList BusAnnouncements::heardFrom(const QStringList& services) const
{
    const QMutexLocker held(&lock_);
    QStringList words;
    for (const auto& [from, said] : heard_) {
        // Senders are recorded by their unique bus name, such as `:1.42`, so `services` has to
        // hold those; a well-known name matches nothing.
        if (services.contains(from))
            words.append(said);
    }
    return words;
}

QStringList BusAnnouncements::checkedChangesFrom(const QString& service) const
{
    return checkedChangesFrom(QStringList{service});
}

QStringList BusAnnouncements::checkedChangesFrom(const QStringList& services) const
{
    const QMutexLocker held(&lock_);
    QStringList changes;
    for (const auto& [from, change] : checkedChanges_) {
        if (services.contains(from))
            changes.append(change);
    }
    return changes;
}

QStringList BusAnnouncements::enabledChangesFrom(const QString& service) const
{
    return stateChangesFrom(service, QStringLiteral("enabled"));
}

QStringList BusAnnouncements::stateChangesFrom(const QString& service, const QString& state) const
{
    return stateChangesFrom(QStringList{service}, state);
}

// Covers `enabled`, `expanded`, `focused` and `selected`. Changes of `checked` are stored in a
// list of their own, so asking for that state here returns nothing; use checkedChangesFrom.
QStringList BusAnnouncements::stateChangesFrom(const QStringList& services, const QString& state) const
{
    const QMutexLocker held(&lock_);
    QStringList changes;
    for (const auto& [from, which, change] : stateChanges_) {
        if (services.contains(from) && which == state)
            changes.append(change);
    }
    return changes;
}

// Holds only focus gained, with the role first, as in `push button “Copy”`. Focus lost is found
// through stateChangesFrom as `Copy: not focused`.
QStringList BusAnnouncements::focusEventsFrom(const QStringList& services) const
{
    const QMutexLocker held(&lock_);
    QStringList told;
    for (const auto& [from, focus] : focusEvents_) {
        if (services.contains(from))
            told.append(focus);
    }
    return told;
}

void BusAnnouncements::heard(const QDBusMessage& message)
{
    // (state, on, unused, any, properties)
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2)
        return;
    const QString state = arguments.at(0).toString();
    const bool on = arguments.at(1).toInt() == 1;
    // Asks the very object that sent the signal, and blocks the reader's thread for at most 2000
    // ms if the application does not answer.
    const auto ask = [&](const QString& interface, const QString& member, const QList<QVariant>& with = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(message.service(), message.path(), interface, member);
        call.setArguments(with);
        return bus_.call(call, QDBus::Block, 2000);
    };
    // No value means that the call failed, which differs from an empty name. The `showing` case
    // below depends on this; the other states treat both as empty.
    const auto nameNow = [&]() -> std::optional<QString> {
        const QDBusMessage name = ask(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                      {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
        if (name.type() != QDBusMessage::ReplyMessage || name.arguments().isEmpty())
            return std::nullopt;
        const QVariant value = name.arguments().first();
        return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant().toString() : value.toString();
    };
    if (state == QLatin1String("checked")) {
        // The name is fetched before the lock is taken, here and in the branches below, so a slow
        // application never holds up a test that is reading the lists.
        const QString change = nameNow().value_or(QString()) + (on ? QStringLiteral(": checked") : QStringLiteral(": unchecked"));
        const QMutexLocker held(&lock_);
        checkedChanges_.append({message.service(), change});
        return;
    }
    if (state == QLatin1String("enabled")) {
        const QString change = nameNow().value_or(QString()) + (on ? QStringLiteral(": enabled") : QStringLiteral(": disabled"));
        const QMutexLocker held(&lock_);
        stateChanges_.append({message.service(), state, change});
        return;
    }
    if (state == QLatin1String("expanded") || state == QLatin1String("focused") || state == QLatin1String("selected")) {
        const QString name = nameNow().value_or(QString());
        const QString change = name + (on ? QStringLiteral(": ") : QStringLiteral(": not ")) + state;
        // A reader says the role with the name of what the focus came to ("Copy, push button").
        QString focusTold;
        if (state == QLatin1String("focused") && on) {
            const QDBusMessage role = ask(QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRoleName"));
            const QString roleName = role.type() == QDBusMessage::ReplyMessage && !role.arguments().isEmpty() ? role.arguments().first().toString()
                                                                                                            : QString();
            focusTold = roleName + QStringLiteral(" \u201c") + name + QStringLiteral("\u201d");
        }
        const QMutexLocker held(&lock_);
        stateChanges_.append({message.service(), state, change});
        // Filled whenever focus was gained, even if role and name are both empty, because the
        // quotation marks are always added.
        if (!focusTold.isEmpty())
            focusEvents_.append({message.service(), focusTold});
        return;
    }
    if (state != QLatin1String("showing") || !on)
        return;
    // A reader asks an element its role once and keeps it (libatspi caches it, and this
    // desktop's bridge sends no change of a role): an element that took another role later is
    // still the one it was first read as. Its name it keeps as last read or sent as changed, and
    // an element that is gone as it shows (its page destroyed) is told from what was kept.
    const QString element = message.service() + message.path();
    QString roleName;
    {
        const QMutexLocker held(&lock_);
        roleName = roles_.value(element);
    }
    // Empty means not read yet. If the role cannot be read either, the event is dropped, since
    // nothing tells whether it was a notification.
    if (roleName.isEmpty()) {
        const QDBusMessage role = ask(QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRoleName"));
        if (role.type() != QDBusMessage::ReplyMessage || role.arguments().isEmpty())
            return;
        roleName = role.arguments().first().toString();
        const QMutexLocker held(&lock_);
        roles_.insert(element, roleName);
    }
    if (roleName != QLatin1String("notification"))
        return;
    const std::optional<QString> name = nameNow();
    const QMutexLocker held(&lock_);
    // A name just read replaces the kept one. If the element vanished first, the kept one stays:
    // after a change to "Saved", a failed read still records "Saved", and an element never named
    // records an empty text.
    if (name)
        names_.insert(element, *name);
    // A reader reads the name as the element shows; a notification without one is heard too.
    const QString said = names_.value(element);
    heard_.append({message.service(), said});
}

// Keeps names for elements of any role, because a name can arrive before the element shows and its
// role is asked.
void BusAnnouncements::renamed(const QDBusMessage& message)
{
    // (property, 0, 0, value, properties): a reader's kept name follows each change it is sent.
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 4 || arguments.at(0).toString() != QLatin1String("accessible-name"))
        return;
    const QVariant value = arguments.at(3);
    const QString name = value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant().toString() : value.toString();
    const QMutexLocker held(&lock_);
    // The key must be built as in heard(), from sender and path together, since two applications
    // can use the same object path.
    names_.insert(message.service() + message.path(), name);
}

}  // namespace ploxen::test
