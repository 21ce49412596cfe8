#pragma once

// Mirrors the signed-in account's open future reminders into the notification centre, so each is
// announced at its due time, independently of the in-application alert. It owns every request
// whose identifier begins with "tuskel-reminder-": after every change of the reminders the pending
// ones are removed and the open future ones added afresh; requests of another account or an
// earlier account generation are removed, pending and delivered. Each synchronisation and each
// account change starts a new revision, and every asynchronous continuation of an older one ends
// without effect. Main thread only.

#include "notes/reminders/ReminderNotificationCenterClient.h"
#include "platform/Date.h"
#include "platform/NotificationCenter.h"
#include "records/ReminderEntry.h"
#include "settings/AccountDataScope.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

class SettingsStore;

class ReminderNotificationScheduler final : public QObject {
    Q_OBJECT
public:
    static const QString kIdentifierPrefix;  // "tuskel-reminder-"
    static const QString kTitle;             // "Reminder"

    ReminderNotificationScheduler(ReminderNotificationCenterClient& center, std::function<Date()> nowProvider,
                                  AccountDataScope& accountScope, QObject* parent = nullptr);
    ~ReminderNotificationScheduler() override;

    // Follows the store's reminders from now on and synchronises at once.
    void start(SettingsStore& settings);
    // Makes the centre's pending reminder requests match `reminders`.
    void sync(const QList<ReminderEntry>& reminders);
    // "tuskel-reminder-", then "<ACCOUNT>-" and "<GENERATION>-" when given, then the reminder id,
    // each as upper-case UUID text: 126 characters for a signed-in account.
    static QString identifier(const QUuid& reminderId, const std::optional<QUuid>& accountID,
                              const std::optional<QUuid>& generation);
    // Ends every continuation in flight and follows the store no more.
    void stopForTesting();

private:
    struct Schedule {
        QList<ReminderEntry> reminders;
        AccountDataLease owner;
        QUuid revision;
    };

    void scheduleWhenPermitted(const QList<ReminderEntry>& reminders, const AccountDataLease& owner, const QUuid& revision);
    void requestAuthorizationThenSchedule(const AccountDataLease& owner);
    void addRequests(const QList<ReminderEntry>& reminders, const AccountDataLease& owner, const QUuid& revision);
    void removeOtherAccountNotifications();
    QStringList obsoleteIdentifiers(const QStringList& identifiers) const;
    void accountDataDidChange();
    void stopFollowingStore();
    // Runs `work` on a later turn of the main thread's loop, while this scheduler exists.
    void onMain(std::function<void()> work);

    ReminderNotificationCenterClient& center_;
    std::function<Date()> nowProvider_;
    AccountDataScope& accountScope_;
    QPointer<SettingsStore> settings_;
    std::optional<quint64> remindersObserver_;
    bool isRequestingAuthorization_ = false;
    std::optional<QUuid> authorizationRequestID_;
    std::optional<Schedule> latestSchedule_;
    NotificationCenter::Token accountObserver_;
    QUuid syncRevision_ = QUuid::createUuid();
};

}  // namespace ploxen
