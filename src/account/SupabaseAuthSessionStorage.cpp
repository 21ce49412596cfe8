/*
 * Keeps each key's value in memory in front of the keychain, with `resolvedKeys_` marking the keys
 * whose answer is final for this run. The first `retrieve` of a key searches the keychain and then
 * the defaults, and settles the key even when nothing is found; `store` and `remove` settle it
 * directly. A caller that may meet a locked keyring therefore asks `retrieveNeedsUser` and
 * `openForUser` before `retrieve`, since both skip settled keys. One mutex guards the cache and
 * the settled set.
 */
#include "account/SupabaseAuthSessionStorage.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "settings/KeychainManager.h"

namespace ploxen {

const QString SupabaseAuthSessionStorage::kCodeVerifierSuffix = QStringLiteral("-code-verifier");

SupabaseAuthSessionStorage::KeychainBackend SupabaseAuthSessionStorage::KeychainBackend::live(KeychainManager& keychain)
{
    // The lambdas copy this pointer, not the manager, so the manager must outlive the backend and
    // every copy of it.
    KeychainManager* k = &keychain;
    return KeychainBackend{
        [k](const QString& key, const QByteArray& value, const QString& service) { return k->saveData(key, value, service); },
        [k](const QString& key, const QString& service) { return k->loadData(key, service); },
        [k](const QString& key, const QString& service) { return k->remove(key, service); },
        [k](const QString& key, const QString& service) { return k->onlyUserCanRead(key, service); },
        [k](const QString& key, const QString& service, std::chrono::milliseconds limit) { return k->openForUser(key, service, limit); },
    };
}

SupabaseAuthSessionStorage::SupabaseAuthSessionStorage(std::shared_ptr<UserDefaults> defaults, QString namespace_,
                                                       std::optional<QStringList> legacyNamespaces, KeychainBackend keychain)
    : defaults_(std::move(defaults))
    , namespace_(std::move(namespace_))
    , keychain_(std::move(keychain))
{
    // A given list wins even when empty, which turns the older services off. `this->` is needed
    // because the parameter of the same name has already been moved from.
    if (legacyNamespaces)
        legacyNamespaces_ = *legacyNamespaces;
    else if (this->namespace_ == KeychainManager::accountSessionService)
        legacyNamespaces_ = KeychainManager::legacyAccountSessionServices;
}

bool SupabaseAuthSessionStorage::store(const QString& key, const QByteArray& value)
{
    std::lock_guard lock(mutex_);
    // Cached and settled before the keychain is tried, so a refused write still leaves the new
    // value for later reads.
    memoryCache_.insert(key, value);
    resolvedKeys_.insert(key);
    if (keychain_.saveData(key, value, namespace_)) {
        if (defaults_)
            defaults_->remove(defaultsKey(namespace_, key));
        return true;
    }
    // An older copy in the defaults stays as it was: only a value the keyring took replaces it.
    LogLine("[SupabaseAuthSessionStorage]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Keychain write failed for %1; keeping session in memory only").arg(key));
    return false;
}

std::optional<QByteArray> SupabaseAuthSessionStorage::retrieve(const QString& key)
{
    std::lock_guard lock(mutex_);
    // A settled key may hold nullopt, a remembered absence, which is returned without asking the
    // keychain again.
    if (resolvedKeys_.contains(key))
        return memoryCache_.value(key);
    resolvedKeys_.insert(key);
    if (auto current = keychain_.loadData(key, namespace_)) {
        memoryCache_.insert(key, *current);
        return current;
    }
    // A verifier belongs to the one sign-in that made it: an old one is never adopted.
    if (!key.endsWith(kCodeVerifierSuffix)) {
        // The first service holding the key wins; later ones are neither read nor deleted here.
        for (const QString& legacy : legacyNamespaces_) {
            if (legacy == namespace_)
                continue;
            auto found = keychain_.loadData(key, legacy);
            if (!found)
                continue;
            memoryCache_.insert(key, *found);
            // A missing read-back is nullopt and compares unequal to `found`, so it counts as a
            // failed copy just like different bytes. The value is returned in either case.
            const bool copied = keychain_.saveData(key, *found, namespace_) && keychain_.loadData(key, namespace_) == found;
            if (copied) {
                keychain_.remove(key, legacy);
                LogLine("[SupabaseAuthSessionStorage]").text(QStringLiteral("Migrated %1 from %2 to %3").arg(key, legacy, namespace_));
            } else {
                LogLine("[SupabaseAuthSessionStorage]", QStringLiteral("⚠️"), LogLevel::Warning)
                    .text(QStringLiteral("Could not verify migration for %1 from %2; source preserved").arg(key, legacy));
            }
            return found;
        }
    }
    if (defaults_) {
        // The current prefix comes first, so its copy is preferred to one under an older name.
        QStringList prefixes{namespace_};
        prefixes += legacyNamespaces_;
        for (const QString& prefix : prefixes) {
            const auto found = defaults_->dataValue(defaultsKey(prefix, key));
            if (!found)
                continue;
            memoryCache_.insert(key, *found);
            if (keychain_.saveData(key, *found, namespace_) && keychain_.loadData(key, namespace_) == found) {
                defaults_->remove(defaultsKey(prefix, key));
                LogLine("[SupabaseAuthSessionStorage]").text(QStringLiteral("Migrated %1 from UserDefaults to Keychain").arg(key));
            }
            return found;
        }
    }
    // Remembers the miss, so later reads in this run return nothing until `store` supplies a
    // value.
    memoryCache_.insert(key, std::nullopt);
    return std::nullopt;
}

// Reads only members fixed by the constructor, which lets `openForUser` call it without the mutex.
QStringList SupabaseAuthSessionStorage::servicesRead(const QString& key) const
{
    QStringList services{namespace_};
    // A verifier belongs to the one sign-in that made it: an old one is never adopted.
    if (!key.endsWith(kCodeVerifierSuffix)) {
        for (const QString& legacy : legacyNamespaces_) {
            if (legacy != namespace_)
                services << legacy;
        }
    }
    return services;
}

bool SupabaseAuthSessionStorage::retrieveNeedsUser(const QString& key)
{
    std::lock_guard lock(mutex_);
    if (resolvedKeys_.contains(key) || !keychain_.onlyUserCanRead)
        return false;
    for (const QString& service : servicesRead(key)) {
        if (keychain_.onlyUserCanRead(key, service))
            return true;
    }
    return false;
}

UserOpening SupabaseAuthSessionStorage::openForUser(const QString& key, std::chrono::milliseconds limit)
{
    {
        std::lock_guard lock(mutex_);
        if (resolvedKeys_.contains(key) || !keychain_.openForUser)
            return UserOpening::open;
    }
    // Not held while the user answers: settling no other key waits for that.
    for (const QString& service : servicesRead(key)) {
        // Stops at the first service that does not open and passes on its outcome; the remaining
        // ones are not asked.
        const UserOpening opening = keychain_.openForUser(key, service, limit);
        if (opening != UserOpening::open)
            return opening;
    }
    return UserOpening::open;
}

bool SupabaseAuthSessionStorage::remove(const QString& key)
{
    std::lock_guard lock(mutex_);
    memoryCache_.insert(key, std::nullopt);
    resolvedKeys_.insert(key);
    bool removed = keychain_.remove(key, namespace_);
    if (defaults_)
        defaults_->remove(defaultsKey(namespace_, key));
    // Older copies must go too, or the first read of a later run would find one and bring the
    // removed value back.
    for (const QString& legacy : legacyNamespaces_) {
        if (legacy == namespace_)
            continue;
        // The call stands before `&& removed` so that an earlier failure cannot skip it: if the
        // current service fails and an older one succeeds, the older copy is still deleted and the
        // result is false.
        removed = keychain_.remove(key, legacy) && removed;
        if (defaults_)
            defaults_->remove(defaultsKey(legacy, key));
    }
    if (!removed)
        LogLine("[SupabaseAuthSessionStorage]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Keychain delete failed for %1; it is forgotten here and deleted once the keyring opens").arg(key));
    return removed;
}

}  // namespace ploxen
