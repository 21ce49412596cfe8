#pragma once

// What a screen reader announces of the applications on a desktop's accessibility bus without
// being asked: an element of the notification role that comes to show is read out by its name, as
// it shows (Orca presents it at once, whichever window has the keyboard), also one without a name.
// The registry is asked for the showing changes; a thread of the listener's own reads each one's
// role and name as it comes, as a reader does, whatever the test's own thread is waiting for, and
// keeps each notification's words with the application's name on the bus. As a reader (libatspi)
// does, it keeps the role it first read of each element, and its name as last read or sent in a
// name change: an element that came to show as it went away is heard from what was kept. It also keeps every change of an
// element's checked state the applications send, with the element's name, as a reader hears a
// switch or a choice flip, every change of an element's enabled state, as a reader hears a
// control go dim or come back, and every change of the states a reader follows in a list (a combo
// box's expanded, the focused and selected option).

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>
#include <tuple>
#include <utility>

namespace ploxen::test {

class BusAnnouncements final : public QObject {
    Q_OBJECT
public:
    // Listens on the accessibility bus that `sessionBus` names; null with `error` set when it
    // cannot.
    static std::unique_ptr<BusAnnouncements> listen(const QDBusConnection& sessionBus, QString* error);
    ~BusAnnouncements() override;

    // The words `service` announced so far, in order; of `services`, as they came from any of them.
    QStringList heardFrom(const QString& service) const;
    QStringList heardFrom(const QStringList& services) const;
    // The checked-state changes `service` sent so far, in order, as "<name>: checked" or
    // "<name>: unchecked".
    QStringList checkedChangesFrom(const QString& service) const;
    QStringList checkedChangesFrom(const QStringList& services) const;
    // The enabled-state changes `service` sent so far, in order, as "<name>: enabled" or
    // "<name>: disabled".
    QStringList enabledChangesFrom(const QString& service) const;
    // The changes of `state` ("expanded", "focused", "selected") `service` sent so far, in order,
    // as "<name>: <state>" or "<name>: not <state>".
    QStringList stateChangesFrom(const QString& service, const QString& state) const;
    QStringList stateChangesFrom(const QStringList& services, const QString& state) const;
    // Each element the focus came to, as `services` sent it, as a reader says it: its role and
    // name as read when the event came, "push button “Copy”".
    QStringList focusEventsFrom(const QStringList& services) const;

private Q_SLOTS:
    void heard(const QDBusMessage& message);
    void renamed(const QDBusMessage& message);

private:
    explicit BusAnnouncements(QDBusConnection bus) : bus_(std::move(bus)) {}

    QDBusConnection bus_;
    QThread reader_;
    mutable QMutex lock_;
    QList<std::pair<QString, QString>> heard_;
    // What a reader keeps of each element it met (by service and path): its role as first read,
    // and its name as last read or sent.
    QHash<QString, QString> roles_;
    QHash<QString, QString> names_;
    QList<std::pair<QString, QString>> checkedChanges_;
    // (service, state, change)
    QList<std::tuple<QString, QString, QString>> stateChanges_;
    // (service, "role “name”")
    QList<std::pair<QString, QString>> focusEvents_;
};

}  // namespace ploxen::test
