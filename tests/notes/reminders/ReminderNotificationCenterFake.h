#pragma once

// A notification centre for the reminder scheduler's tests: pending requests and delivered
// identifiers the test can set and read, every call recorded, and completions held until the
// test releases them, in any order it chooses.

#include "notes/reminders/ReminderNotificationCenterClient.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace ploxen::test {

class ReminderNotificationCenterFake final : public ReminderNotificationCenterClient {
public:
    ReminderNotificationAuthorizationState state = ReminderNotificationAuthorizationState::authorized;
    bool grantOnRequest = true;
    QList<ReminderNotificationRequest> pending;
    QStringList delivered;
    int authorizationRequests = 0;
    int authorizationQueries = 0;
    QList<ReminderNotificationRequest> added;  // every add, in order
    // Held completions, oldest first; `runAll` releases them until none is left.
    QList<std::function<void()>> held;

    void authorizationState(std::function<void(ReminderNotificationAuthorizationState)> completion) override
    {
        ++authorizationQueries;
        held.append([this, completion] { completion(state); });
    }
    void requestAuthorization(std::function<void(bool)> completion) override
    {
        ++authorizationRequests;
        held.append([this, completion] {
            if (grantOnRequest)
                state = ReminderNotificationAuthorizationState::authorized;
            completion(grantOnRequest);
        });
    }
    void pendingNotificationRequests(std::function<void(QList<ReminderNotificationRequest>)> completion) override
    {
        held.append([this, completion] { completion(pending); });
    }
    // Set: an add takes effect only when its completion is released, and its notification counts
    // as already shown then (an add racing something else).
    bool addLandsLate = false;

    void add(const ReminderNotificationRequest& request, std::function<void(std::optional<QString>)> completion) override
    {
        if (addLandsLate) {
            added.append(request);
            held.append([this, request, completion] {
                pending.append(request);
                delivered.append(request.identifier);
                if (completion)
                    completion(std::nullopt);
            });
            return;
        }
        pending.removeIf([&](const ReminderNotificationRequest& r) { return r.identifier == request.identifier; });
        pending.append(request);
        added.append(request);
        if (completion)
            held.append([completion] { completion(std::nullopt); });
    }
    void removePendingNotificationRequests(const QStringList& identifiers) override
    {
        pending.removeIf([&](const ReminderNotificationRequest& r) { return identifiers.contains(r.identifier); });
    }
    void deliveredNotificationIdentifiers(std::function<void(QStringList)> completion) override
    {
        held.append([this, completion] { completion(delivered); });
    }
    void removeDeliveredNotifications(const QStringList& identifiers) override
    {
        delivered.removeIf([&](const QString& id) { return identifiers.contains(id); });
    }

    QStringList pendingIdentifiers() const
    {
        QStringList ids;
        for (const ReminderNotificationRequest& r : pending)
            ids << r.identifier;
        return ids;
    }
    // Releases the held completion at `index`.
    void runAt(qsizetype index) { held.takeAt(index)(); }
    // Releases the oldest held completion; false when none is held.
    bool runNext()
    {
        if (held.isEmpty())
            return false;
        held.takeFirst()();
        return true;
    }
};

}  // namespace ploxen::test
