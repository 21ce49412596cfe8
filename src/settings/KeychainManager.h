#pragma once

#include "platform/Result.h"
#include "platform/SecretStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QJsonArray>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class QProcessEnvironment;

namespace ploxen {

class SecretStore;
class UserDefaults;

// Keys, the account session and managed-cloud credentials as generic-password items. A failed
// save or delete is logged and reported to the caller, never taken as success; nothing falls back
// to storing a secret in the clear. Calls block on the secret service (see SecretStore): callers
// that can keep them off the main thread do. A save there that meets the keyring's window (asked
// for by it or by an earlier call) waits for the user's answer and is made again: what the user
// saved while the desktop asked for its keyring is in the keyring once they made or unlocked it.
//
// A delete the keyring refuses (locked, its window cancelled, no answer) still ends the item for
// Ploxen: its service and name (never its value) are remembered in the defaults, it is never read
// again, and it is deleted as soon as that needs nobody: at its next load, once in every run
// when the keyring first answers, and whenever a keyring that was locked is unlocked. A later
// save of the item forgets the mark.
class KeychainManager {
public:
    static const QString kDefaultService;  // "com.ploxen.app.v2": provider keys
    static const QString accountSessionService;  // "com.tuskel.account.session.v1"
    // Services of earlier versions, read only to move a stored session: v4, then v3.
    static const QStringList legacyAccountSessionServices;
    static const QString proxyCredentialService;  // "com.ploxen.proxy.credentials.v1"

    // The defaults key of the items whose delete waits for the keyring.
    static const QString pendingRemovalsKey;  // "com.ploxen.keychain.pendingRemovals"

    // `isTestHost`: under a test host the secret service is never touched: saves report false,
    // loads nothing, deletes true. `defaults`: where the refused deletes are remembered across
    // launches (the standard defaults); none keeps them for this process only.
    KeychainManager(SecretStore& store, bool isTestHost, std::shared_ptr<UserDefaults> defaults = {});
    ~KeychainManager();
    KeychainManager(const KeychainManager&) = delete;
    KeychainManager& operator=(const KeychainManager&) = delete;

    static KeychainManager& shared();

    // A save off the main thread that finds the keyring's window up waits for the user's answer,
    // at most this long, and is made again (see `write`).
    static constexpr std::chrono::milliseconds waitForUserOnSave{10000};

    bool save(const QString& key, const QString& value, const QString& service = kDefaultService);
    // `save` telling why it failed (a test host reports Unavailable); `remove` alike.
    Result<void, SecretStoreError> write(const QString& key, const QString& value, const QString& service = kDefaultService);
    // A refused delete is reported (and the item is then ended as above).
    Result<void, SecretStoreError> erase(const QString& key, const QString& service = kDefaultService);
    // The item's text; none when there is no such item, it cannot be read (logged) or its delete
    // waits for the keyring.
    std::optional<QString> load(const QString& key, const QString& service = kDefaultService);
    bool remove(const QString& key, const QString& service = kDefaultService);

    // Whether the item is there but only the user can open it (it sits in a locked keyring), asked
    // without raising a window; an item whose delete waits is not there. False under a test host.
    bool onlyUserCanRead(const QString& key, const QString& service = kDefaultService);
    // Whether the item holds a value that is not blank, never raising a window: one only the user
    // can open counts as holding one (items are never saved blank), and is not read.
    bool holdsValue(const QString& key, const QString& service = kDefaultService);
    // The user did something that needs the item: see SecretStore::openForUser. Not on the main
    // thread.
    UserOpening openForUser(const QString& key, const QString& service, std::chrono::milliseconds limit);

    // Whether the item was deleted here but is still in the keyring, waiting to be deleted there.
    bool isRemovalPending(const QString& key, const QString& service = kDefaultService) const;
    // Deletes every item whose delete waited, where that needs nobody; those the keyring still
    // refuses stay marked.
    void removePendingItems();

    // Bytes are stored as their UTF-8 text: bytes that are not valid UTF-8 are refused (false).
    bool saveData(const QString& key, const QByteArray& value, const QString& service = kDefaultService);
    std::optional<QByteArray> loadData(const QString& key, const QString& service = kDefaultService);

    struct Telemetry {
        qint64 reads = 0;
        qint64 writes = 0;
        qint64 deletes = 0;
        qint64 queries = 0;
    };
    // The calls made so far (outside a test host), read together.
    Telemetry telemetrySnapshot() const;

private:
    QJsonArray pendingLocked() const;
    void setPendingLocked(const QJsonArray& pending);
    bool isPendingLocked(const QString& service, const QString& key) const;
    void markPendingLocked(const QString& service, const QString& key, bool pending);
    // One attempt of `write`, holding a marked item against a sweep meanwhile.
    Result<void, SecretStoreError> writeOnce(const QString& key, const QString& value, const QString& service);
    // The store answered a call: the first time in the run, what earlier runs left goes first.
    void storeAnswered(std::optional<SecretStoreError> error);

    SecretStore& store_;
    bool isTestHost_;
    std::shared_ptr<UserDefaults> defaults_;
    std::atomic<qint64> reads_{0};
    std::atomic<qint64> writes_{0};
    std::atomic<qint64> deletes_{0};
    // Guards the marks, and holds a store call on a marked item against a sweep of it.
    mutable std::mutex pendingMutex_;
    QJsonArray pendingInMemory_;
    std::atomic<bool> sweptOnce_{false};
    // A save found no window of the store's to wait for, or waited and the user had not answered
    // by then: later saves do not wait.
    std::atomic<bool> noUserAnswerToWaitFor_{false};
};

// True under a test host: one of its environment keys is present, or the process name's last
// "/"-separated component is "xctest" in any case.
bool isRunningUnderXCTest(const QProcessEnvironment& environment, const QString& processName);

// True when this process runs under a test host (the markers a test runner sets).
bool isRunningUnderTestHost();

}  // namespace ploxen
