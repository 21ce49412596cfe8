/*
 * Keeps the signed-in account as a lease, an optional account id paired with a random generation,
 * behind one mutex. Long-running work takes a lease from current and asks isCurrent before using
 * its result. Each real transition makes a new generation, so a lease taken before signing out and
 * back in to the same account no longer matches.
 */
#include "app/AccountDataScope.h"

#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace ploxen {

const QString AccountDataScope::kAccountDataDidChange = QStringLiteral("tuskelAccountDataDidChange");
const QString AccountDataScope::kSuitePrefix = QStringLiteral("com.tuskel.account.v1.");

AccountDataScope::AccountDataScope(DefaultsDomain& domain, NotificationCenter& notifications)
    : domain_(domain)
    , notifications_(notifications)
{
    lease_.generation = QUuid::createUuid();
}

AccountDataScope& AccountDataScope::shared()
{
    static FileDefaultsDomain domain;
    static AccountDataScope scope(domain, NotificationCenter::shared());
    return scope;
}

AccountDataLease AccountDataScope::current() const
{
    std::lock_guard lock(mutex_);
    return lease_;
}

bool AccountDataScope::isCurrent(const AccountDataLease& lease) const
{
    std::lock_guard lock(mutex_);
    return lease_ == lease;
}

QString AccountDataScope::suiteName(const QUuid& accountID)
{
    return kSuitePrefix + accountID.toString(QUuid::WithoutBraces).toLower();
}

std::shared_ptr<UserDefaults> AccountDataScope::defaults(const AccountDataLease& lease) const
{
    if (!lease.accountID)
        return nullptr;
    return domain_.suite(suiteName(*lease.accountID));
}

void AccountDataScope::transition(const std::optional<QUuid>& accountID)
{
    assertMainThread("AccountDataScope::transition");
    {
        std::lock_guard lock(mutex_);
        if (lease_.accountID == accountID)
            return;
        lease_ = AccountDataLease{accountID, QUuid::createUuid()};
    }
    // Posted after the lock is released: std::mutex is not recursive, so a listener that runs
    // inside post and calls current would otherwise lock it twice on one thread.
    notifications_.post(kAccountDataDidChange, this);
}

}  // namespace ploxen
