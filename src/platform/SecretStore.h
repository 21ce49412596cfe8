#pragma once

#include "platform/Result.h"

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace ploxen {

enum class SecretStoreError {
    NotFound,     // no item for this service and account
    Unavailable,  // no secret service runs (or it refuses to store without a prompt)
    NoKeyring,    // the service runs, but has no keyring to keep it in: the user made none
    Denied,       // the service refused access (locked collection, cancelled prompt)
    TimedOut,     // the service did not answer in time
    Failed,       // any other failure
};

QString describe(SecretStoreError error);

// What came of asking the user to open an item only they can open (see SecretStore::openForUser).
enum class UserOpening {
    open,     // a read now answers without the user: the item's keyring is open, or never needed them
    refused,  // the user left the keyring closed: reading the item fails at once this run
    waiting,  // the keyring's window is still up: nothing was decided yet
};

// Generic-password items by service and account. Calls block until the secret service answers or
// a time limit passes, and may be made from any thread; keep them off the main thread where they
// can be slow. A failure is always reported: nothing falls back to storing a secret in the clear.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual Result<QString, SecretStoreError> read(const QString& service, const QString& account) = 0;
    virtual Result<void, SecretStoreError> write(const QString& service, const QString& account, const QString& secret) = 0;
    // Removing an item that does not exist succeeds.
    virtual Result<void, SecretStoreError> remove(const QString& service, const QString& account) = 0;
    // Waits until the keyring window this store raised for the user is closed, at most `limit`;
    // true when one was raised and is closed. A store that raises no window of its own answers
    // false at once (its next call waits behind whatever the service shows).
    virtual bool waitForUserAnswer(std::chrono::milliseconds limit)
    {
        (void)limit;
        return false;
    }
    // After `waitForUserAnswer` said true for a call that outlived its time limit: how the last
    // such call ended, nullopt when it succeeded. What the user chose in a window only the
    // secret service saw.
    virtual std::optional<SecretStoreError> lateFailure() { return std::nullopt; }
    // `remove` for a clean-up nobody is waiting for: a store that would have to ask the user
    // (a locked keyring) refuses with Denied instead of asking. Others remove as `remove` does.
    virtual Result<void, SecretStoreError> removeWithoutAsking(const QString& service, const QString& account)
    {
        return remove(service, account);
    }
    // Whether the item is there but only the user can open it (it sits in a locked keyring), asked
    // without raising any window. A store that never needs the user answers false.
    virtual bool onlyUserCanRead(const QString& service, const QString& account)
    {
        (void)service;
        (void)account;
        return false;
    }
    // The user did something that needs the item: where only they can open it, the keyring's
    // window is raised (at most once per launch, as for any call) and its answer awaited for at
    // most `limit`. Not on the main thread. A store that never needs the user answers open.
    virtual UserOpening openForUser(const QString& service, const QString& account, std::chrono::milliseconds limit)
    {
        (void)service;
        (void)account;
        (void)limit;
        return UserOpening::open;
    }
    // `opened` is told, on any thread, each time a keyring that needed the user may be used again
    // (unlocked through its window or elsewhere); empty lets go of it. One handler per store; a
    // store that never needs the user never tells.
    virtual void setOpenedHandler(std::function<void()> opened) { (void)opened; }
};

// Real form over qtkeychain (the desktop's Secret Service), insecure fallback off. The jobs run on
// one keychain thread shared by every instance: qtkeychain queues all jobs of the process through
// one internal executor bound to the thread that started the first job, so that thread must stay
// alive and be the only one starting jobs. A call that outlives `timeout` reports TimedOut; its
// job may still finish later, as when the secret service shows the user a window of its own (a
// new keyring's password): `waitForUserAnswer` waits for such jobs, `lateFailure` tells how the
// last one ended.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~KeychainSecretStore() override;

    Result<QString, SecretStoreError> read(const QString& service, const QString& account) override;
    Result<void, SecretStoreError> write(const QString& service, const QString& account, const QString& secret) override;
    Result<void, SecretStoreError> remove(const QString& service, const QString& account) override;
    // True once no job that outlived its time limit is still running, when one did.
    bool waitForUserAnswer(std::chrono::milliseconds limit) override;
    std::optional<SecretStoreError> lateFailure() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// In-memory form for tests: inspectable, and able to fail on demand.
class InMemorySecretStore final : public SecretStore {
public:
    Result<QString, SecretStoreError> read(const QString& service, const QString& account) override;
    Result<void, SecretStoreError> write(const QString& service, const QString& account, const QString& secret) override;
    Result<void, SecretStoreError> remove(const QString& service, const QString& account) override;

    // Every later call fails with `error` until cleared with std::nullopt.
    void setFailure(std::optional<SecretStoreError> error);
    std::optional<QString> stored(const QString& service, const QString& account) const;
    int itemCount() const;
    // Calls of `write`, failed ones included (so a test can see that a write was attempted).
    int writeCount() const;

private:
    mutable std::mutex mutex_;
    std::map<std::pair<QString, QString>, QString> items_;
    std::optional<SecretStoreError> failure_;
    int writes_ = 0;
};

}  // namespace ploxen
