#pragma once

// Where the backend client keeps its state: the signed-in session and, during a browser or e-mail
// sign-in, the one-time PKCE verifier. Everything goes to the secret store under the account
// session service; repeated reads come from memory; the first read of a key moves a copy left by
// earlier versions (two older services, or the user defaults) into the current service, deleting
// the source only once the copy reads back equal. A write the secret store refuses (no keyring
// running, or one that is locked) keeps the value in memory for this run only and is reported:
// nothing is ever written in the clear, and the caller tells the user that the sign-in will not
// be remembered after quitting.
//
// Every operation holds the instance's lock from start to end and may block on the secret
// service: call it off the main thread.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/SecretStore.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace ploxen {

class KeychainManager;
class UserDefaults;

class SupabaseAuthSessionStorage {
public:
    static const QString kCodeVerifierSuffix;  // "-code-verifier"

    struct KeychainBackend {
        std::function<bool(const QString& key, const QByteArray& value, const QString& service)> saveData;
        std::function<std::optional<QByteArray>(const QString& key, const QString& service)> loadData;
        std::function<bool(const QString& key, const QString& service)> remove;
        // Whether only the user can open the item (a locked keyring), asked without a window;
        // empty: never. And the user's opening of it (see SecretStore::openForUser); empty: open.
        std::function<bool(const QString& key, const QString& service)> onlyUserCanRead = {};
        std::function<UserOpening(const QString& key, const QString& service, std::chrono::milliseconds limit)> openForUser = {};

        static KeychainBackend live(KeychainManager& keychain);
    };

    // `legacyNamespaces` none: the account session service's older services when `namespace_` is
    // that service, else none.
    SupabaseAuthSessionStorage(std::shared_ptr<UserDefaults> defaults, QString namespace_,
                               std::optional<QStringList> legacyNamespaces, KeychainBackend keychain);

    // The value serves this run either way; true when the secret store holds it too (it outlives
    // the run), false when it refused it.
    [[nodiscard]] bool store(const QString& key, const QByteArray& value);
    std::optional<QByteArray> retrieve(const QString& key);
    // Forgets the key here at once; true when the secret store deleted it too, false when a delete
    // waits for the keyring (the keychain manager then never reads it back, and deletes it once
    // the keyring opens).
    bool remove(const QString& key);
    // Whether the first read of `key` would have to wait for the user: its item, in the current
    // service or an older one, sits in a keyring only they can open. False once the key is
    // settled in this run. Raises no window.
    bool retrieveNeedsUser(const QString& key);
    // The user needs `key`: its keyring's window is raised where only they can open it, and its
    // answer awaited for at most `limit`. The key stays unsettled, so a read after it reads.
    UserOpening openForUser(const QString& key, std::chrono::milliseconds limit);

private:
    // The services a read of `key` looks in, in order.
    QStringList servicesRead(const QString& key) const;
    QString defaultsKey(const QString& prefix, const QString& key) const { return prefix + QLatin1Char('.') + key; }

    std::shared_ptr<UserDefaults> defaults_;
    QString namespace_;
    QStringList legacyNamespaces_;
    KeychainBackend keychain_;
    std::mutex mutex_;
    QHash<QString, std::optional<QByteArray>> memoryCache_;
    QSet<QString> resolvedKeys_;
};

}  // namespace ploxen
