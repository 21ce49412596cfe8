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

// Identifies the account partition current when it was taken: the signed-in account (none while
// signed out) and a random generation made anew at every account change. Work that outlives a
// moment (network calls, queued writes, recordings) takes a lease first and drops its result when
// the lease is no longer current. The generation carries no order: compare leases, never
// generations.
struct AccountDataLease {
    std::optional<QUuid> accountID;
    QUuid generation;

    bool operator==(const AccountDataLease&) const = default;
};

// Whose data is current, for the whole process. Every change happens on the main thread;
// `current`, `isCurrent`, `defaults` and `directory` may be called from any thread.
//
// Consumers keep to four rules: take `current()` when work starts and carry it; before a late
// effect, ask `isCurrent(lease)` and drop the effect silently when false; read and write
// per-account data only through `defaults(lease)` / `directory(base, lease)` of the lease the data
// belongs to (none = signed out: load nothing, save nothing); observe kAccountDataDidChange and
// reload from the new current lease.
class AccountDataScope {
public:
    // Name of the notification posted (sender = the scope) when the account really changes.
    static const QString kAccountDataDidChange;
    // The same name under the form the rest of the application declares its notifications.
    static const QString tuskelAccountDataDidChange;
    // Prefix of the per-account defaults suite; the account id follows in lower case.
    static const QString kSuitePrefix;
    // Folder below a caller's base folder that holds one folder per account.
    static const QString kAccountsFolderName;

    // A private scope over the process's defaults domain and notification center, for types that
    // take a scope in their own constructor and default it to `shared()`.
    AccountDataScope();
    AccountDataScope(DefaultsDomain& domain, NotificationCenter& notifications);
    AccountDataScope(const AccountDataScope&) = delete;
    AccountDataScope& operator=(const AccountDataScope&) = delete;

    // Made on first use, once, and never replaced.
    static AccountDataScope& shared();

    AccountDataLease current() const;
    bool isCurrent(const AccountDataLease& lease) const;
    // The account's own defaults suite for `lease`; none when nobody is signed in or the suite
    // cannot be opened. Depends on `lease` only: a stale lease still opens its own account's suite,
    // so data saved under its owner's lease lands in that account even after a switch.
    std::shared_ptr<UserDefaults> defaults(const AccountDataLease& lease) const;
    // The account's folder under `base` ("<base>/Accounts/<lower-case id>"); none when nobody is
    // signed in (or `base` is empty). Like `defaults`, it looks at `lease` only, and it creates
    // nothing on disk.
    static std::optional<QString> directory(const QString& base, const AccountDataLease& lease);
    // Switches to `accountID` (none = signed out). Nothing happens for the same account;
    // otherwise a new generation starts and kAccountDataDidChange is posted once the new lease is
    // visible and the lock is free, so observers may read the scope from their handler.
    // Main thread only, in every build.
    void transition(const std::optional<QUuid>& accountID);

    static QString suiteName(const QUuid& accountID);
    // The defaults domain the account suites come from (for the shared scope: the process's one
    // file-backed domain, which the settings store's standard domain also comes from).
    DefaultsDomain& defaultsDomain() const { return domain_; }
    // Where kAccountDataDidChange is posted.
    NotificationCenter& notificationCenter() const { return notifications_; }

private:
    DefaultsDomain& domain_;
    NotificationCenter& notifications_;
    // Guards `lease_` only, for a copy or a store; nothing is called while it is held.
    mutable std::mutex mutex_;
    AccountDataLease lease_;
};

}  // namespace ploxen
