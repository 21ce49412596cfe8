#pragma once

// The reminders' notification centre on a desktop whose notification server shows at once and
// keeps no schedule: pending requests wait here on wall-clock time, are handed to the server when
// due, and are remembered as delivered until the server reports them closed. The waits are short
// (at most an hour) and measured against the wall clock, so a suspend or a clock change delays a
// notification by at most that, and `resynchronize` (on wake) catches up at once.
//
// A desktop has no notification permission: showing is authorised while a server runs or the bus
// can start one, and denied otherwise. Held in memory: after a restart the scheduler adds the
// requests again, but closes no notification the earlier process showed.

#include "notes/reminders/ReminderNotificationCenterClient.h"
#include "platform/Date.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QObject>
#include <QSet>

namespace ploxen {

class DesktopNotifications;

class DesktopReminderNotificationCenter final : public QObject, public ReminderNotificationCenterClient {
    Q_OBJECT
public:
    DesktopReminderNotificationCenter(DesktopNotifications& notifications, Scheduler& scheduler, QObject* parent = nullptr);
    ~DesktopReminderNotificationCenter() override;

    void authorizationState(std::function<void(ReminderNotificationAuthorizationState)> completion) override;
    void requestAuthorization(std::function<void(bool)> completion) override;
    void pendingNotificationRequests(std::function<void(QList<ReminderNotificationRequest>)> completion) override;
    void add(const ReminderNotificationRequest& request, std::function<void(std::optional<QString>)> completion) override;
    void removePendingNotificationRequests(const QStringList& identifiers) override;
    void deliveredNotificationIdentifiers(std::function<void(QStringList)> completion) override;
    void removeDeliveredNotifications(const QStringList& identifiers) override;

    // Looks at the wall clock again now (after a wake from sleep).
    void resynchronize();

    // The longest a wait lasts before the wall clock is read again.
    static constexpr Duration kLongestWait = std::chrono::hours(1);

private:
    struct Pending {
        ReminderNotificationRequest request;
        Date fireAt;
    };

    Date wallNow() const;
    void arm();
    void deliverDue();
    void serverClosed(quint32 id);

    DesktopNotifications& notifications_;
    Scheduler& scheduler_;
    QList<Pending> pending_;
    QHash<QString, quint32> delivered_;
    // Handed to the server, its id not known yet; a removal meanwhile closes it once it is.
    QSet<QString> showing_;
    QSet<QString> removedWhileShowing_;
    TimerHandle wake_;
};

}  // namespace ploxen
