#pragma once

#include <QString>
#include <QUuid>

#include <memory>
#include <mutex>
#include <optional>

namespace ploxen {

class DefaultsDomain;
class NotificationCenter;
class UserDefaults;

// Identifies the account partition current when it was taken. Work that outlives a moment
// (network calls, queued writes) takes a lease first and drops its result when the lease is no
// longer current.
struct AccountDataLease {
    std::optional<QUuid> accountID;
    QUuid generation;

    bool operator==(const AccountDataLease&) const = default;
};

// The current account partition. Every change happens on the main thread; `current` and
// `isCurrent` may be read from any thread.
class AccountDataScope {
public:
    // Name of the notification posted (sender = the scope) when the account really changes.
    static const QString kAccountDataDidChange;
    // Prefix of the per-account defaults suite; the account id follows in lower case.
    static const QString kSuitePrefix;

    AccountDataScope(DefaultsDomain& domain, NotificationCenter& notifications);

    static AccountDataScope& shared();

    AccountDataLease current() const;
    bool isCurrent(const AccountDataLease& lease) const;
    // The account's own defaults suite for `lease`; none when nobody is signed in.
    std::shared_ptr<UserDefaults> defaults(const AccountDataLease& lease) const;
    // Switches to `accountID` (none = signed out). Nothing happens for the same account;
    // otherwise a new generation starts and kAccountDataDidChange is posted.
    void transition(const std::optional<QUuid>& accountID);

    static QString suiteName(const QUuid& accountID);
    // Where kAccountDataDidChange is posted.
    NotificationCenter& notificationCenter() const { return notifications_; }

private:
    DefaultsDomain& domain_;
    NotificationCenter& notifications_;
    mutable std::mutex mutex_;
    AccountDataLease lease_;
};

}  // namespace ploxen
