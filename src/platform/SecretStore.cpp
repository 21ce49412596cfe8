/*
 * Turns store errors into sentences and keeps secrets in memory, keyed by service and account
 * together. One mutex guards the items, the write count and the failure set through setFailure,
 * which read, write and remove return before touching the items.
 */
#include "platform/SecretStore.h"

namespace ploxen {

QString describe(SecretStoreError error)
{
    switch (error) {
    case SecretStoreError::NotFound: return QStringLiteral("No saved item was found in secure storage.");
    case SecretStoreError::Unavailable: return QStringLiteral("Secure storage is not available on this system.");
    case SecretStoreError::NoKeyring: return QStringLiteral("No keyring was made to keep secrets in.");
    case SecretStoreError::Denied: return QStringLiteral("Access to secure storage was denied.");
    case SecretStoreError::TimedOut: return QStringLiteral("Secure storage did not respond in time.");
    case SecretStoreError::Failed: return QStringLiteral("Secure storage could not complete the request.");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new error lacks a sentence.
    return QStringLiteral("Secure storage could not complete the request.");
}

Result<QString, SecretStoreError> InMemorySecretStore::read(const QString& service, const QString& account)
{
    std::lock_guard lock(mutex_);
    if (failure_)
        return failure(*failure_);
    const auto it = items_.find({service, account});
    if (it == items_.end())
        return failure(SecretStoreError::NotFound);
    return it->second;
}

Result<void, SecretStoreError> InMemorySecretStore::write(const QString& service, const QString& account,
                                                          const QString& secret)
{
    std::lock_guard lock(mutex_);
    // Counted before the failure check, so a refused write still raises the count.
    ++writes_;
    if (failure_)
        return failure(*failure_);
    items_[{service, account}] = secret;
    return {};
}

Result<void, SecretStoreError> InMemorySecretStore::remove(const QString& service, const QString& account)
{
    std::lock_guard lock(mutex_);
    if (failure_)
        return failure(*failure_);
    // Erasing a key that is not there does nothing, so removing twice succeeds, while reading it
    // gives NotFound.
    items_.erase({service, account});
    return {};
}

void InMemorySecretStore::setFailure(std::optional<SecretStoreError> error)
{
    std::lock_guard lock(mutex_);
    failure_ = error;
}

std::optional<QString> InMemorySecretStore::stored(const QString& service, const QString& account) const
{
    // A set failure is ignored here, so the contents can be inspected while read() is failing.
    std::lock_guard lock(mutex_);
    const auto it = items_.find({service, account});
    if (it == items_.end())
        return std::nullopt;
    return it->second;
}

int InMemorySecretStore::itemCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(items_.size());
}

int InMemorySecretStore::writeCount() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

}  // namespace ploxen
