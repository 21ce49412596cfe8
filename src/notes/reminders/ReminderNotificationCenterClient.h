#pragma once

// The notification centre the reminder scheduler talks to: pending requests with a time trigger,
// the delivered notifications still shown, and the permission to show them. Completions may come
// from anywhere and at any time; the scheduler hops back to the main thread itself.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace ploxen {

enum class ReminderNotificationAuthorizationState { notDetermined, denied, authorized };

struct ReminderNotificationRequest {
    QString identifier;
    QString title;
    QString body;  // plain text
    QVariantMap userInfo;
    // Seconds from the moment it is added until it is shown; never repeats.
    double triggerInterval = 1;
    bool playsDefaultSound = true;

    bool operator==(const ReminderNotificationRequest&) const = default;
};

class ReminderNotificationCenterClient {
public:
    virtual ~ReminderNotificationCenterClient() = default;

    virtual void authorizationState(std::function<void(ReminderNotificationAuthorizationState)> completion) = 0;
    // True when granted.
    virtual void requestAuthorization(std::function<void(bool)> completion) = 0;
    virtual void pendingNotificationRequests(std::function<void(QList<ReminderNotificationRequest>)> completion) = 0;
    // The error, if any, is what the centre said; the scheduler ignores it.
    virtual void add(const ReminderNotificationRequest& request, std::function<void(std::optional<QString> error)> completion) = 0;
    virtual void removePendingNotificationRequests(const QStringList& identifiers) = 0;
    virtual void deliveredNotificationIdentifiers(std::function<void(QStringList)> completion) = 0;
    virtual void removeDeliveredNotifications(const QStringList& identifiers) = 0;
};

}  // namespace ploxen
