/*
 * Holds one lease naming the signed-in account and derives each account's defaults suite and
 * folder from a lease. `transition` swaps the lease under the mutex and then posts the change;
 * readers copy it and later compare that copy through `isCurrent`. Suite and folder names share
 * one spelling of the id.
 */
#include "settings/AccountDataScope.h"

#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace ploxen {

const QString AccountDataScope::kAccountDataDidChange = QStringLiteral("tuskelAccountDataDidChange");
const QString AccountDataScope::tuskelAccountDataDidChange = QStringLiteral("tuskelAccountDataDidChange");
const QString AccountDataScope::kSuitePrefix = QStringLiteral("com.tuskel.account.v1.");
const QString AccountDataScope::kAccountsFolderName = QStringLiteral("Accounts");

namespace {

FileDefaultsDomain& processDefaultsDomain()
{
    // Constructed before the shared scope that refers to it is complete, so it is also destroyed
    // after that scope.
    static FileDefaultsDomain domain;
    return domain;
}

QString lowerCaseIdentifier(const QUuid& accountID)
{
    // Stored suites and folders are found by this spelling; changing it would leave existing data
    // behind.
    return accountID.toString(QUuid::WithoutBraces).toLower();
}

}  // namespace

AccountDataScope::AccountDataScope()
    : AccountDataScope(processDefaultsDomain(), NotificationCenter::shared())
{
}

AccountDataScope::AccountDataScope(DefaultsDomain& domain, NotificationCenter& notifications)
    : domain_(domain)
    , notifications_(notifications)
{
    // Signed out also gets a real generation, so a default-constructed lease does not compare as
    // current.
    lease_.generation = QUuid::createUuid();
}

AccountDataScope& AccountDataScope::shared()
{
    static AccountDataScope scope;
    return scope;
}

AccountDataLease AccountDataScope::current() const
{
    std::lock_guard lock(mutex_);
    return lease_;
}

bool AccountDataScope::isCurrent(const AccountDataLease& lease) const
{
    // Off the main thread, a transition may follow right after this answer.
    return current() == lease;
}

QString AccountDataScope::suiteName(const QUuid& accountID)
{
    return kSuitePrefix + lowerCaseIdentifier(accountID);
}

std::shared_ptr<UserDefaults> AccountDataScope::defaults(const AccountDataLease& lease) const
{
    if (!lease.accountID)
        return nullptr;
    return domain_.suite(suiteName(*lease.accountID));
}

std::optional<QString> AccountDataScope::directory(const QString& base, const AccountDataLease& lease)
{
    // An empty base would put the folder at the root of the file system.
    if (!lease.accountID || base.isEmpty())
        return std::nullopt;
    QString folder = base;
    // "/data" and "/data/" both give "/data/Accounts/<id>".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + kAccountsFolderName + QLatin1Char('/') + lowerCaseIdentifier(*lease.accountID);
}

void AccountDataScope::transition(const std::optional<QUuid>& accountID)
{
    assertMainThread("AccountDataScope::transition");
    {
        std::lock_guard lock(mutex_);
        if (lease_.accountID == accountID)
            return;
        // Signing out of A and back into A still invalidates leases from A's first session.
        lease_ = AccountDataLease{accountID, QUuid::createUuid()};
    }
    notifications_.post(kAccountDataDidChange, this);
}

}  // namespace ploxen
