#pragma once

// The application's secret store on a desktop keyring. A locked keyring, or none yet, can only be
// used once the user answers the desktop's own window (unlock, or choose a password for a new
// keyring), and that window takes the whole screen's keyboard and pointer while it is up. So the
// user is asked at most once per launch: the first call that needs the keyring raises the window,
// every later call while it is up answers at once that the keyring waits for the user, and once
// it is closed a keyring still locked answers every such call at once as refused (still missing:
// as having no keyring), for the rest of the run. Nothing waits on the window on the main thread; a read on
// another thread waits for the answer only until `waitForUser` after the window was raised.
// Calls that need no user (an unlocked keyring, an item that is not there) go to `inner`, as do
// those of a keyring whose state cannot be seen: after one of them timed out, the others answer
// at once as timed out until it ends, and a refusal it ended with stands for the run. A
// Secret Service that does not answer a question about its state is not asked again this run.
// A removal without asking (a clean-up) never raises the window, nor does asking whether only the
// user can open an item; opening it for the user raises it as the first call that needs it would. Once a locked keyring was met,
// its unlock is watched for, and the opened handler hears of it (and of a window the user
// answered by unlocking).

#include "platform/Keyring.h"
#include "platform/SecretStore.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace ploxen {

class PromptOnceSecretStore final : public SecretStore {
public:
    PromptOnceSecretStore(SecretStore& inner, Keyring& keyring, std::chrono::milliseconds waitForUser);
    // The keyring may outlive it (a test's next launch): its watch then tells nobody.
    ~PromptOnceSecretStore() override;

    // The process's store: qtkeychain over the Secret Service, asked through this gate.
    static PromptOnceSecretStore& shared();

    Result<QString, SecretStoreError> read(const QString& service, const QString& account) override;
    Result<void, SecretStoreError> write(const QString& service, const QString& account, const QString& secret) override;
    Result<void, SecretStoreError> remove(const QString& service, const QString& account) override;
    bool waitForUserAnswer(std::chrono::milliseconds limit) override;
    Result<void, SecretStoreError> removeWithoutAsking(const QString& service, const QString& account) override;
    void setOpenedHandler(std::function<void()> opened) override;
    bool onlyUserCanRead(const QString& service, const QString& account) override;
    UserOpening openForUser(const QString& service, const QString& account, std::chrono::milliseconds limit) override;

private:
    enum class Operation { read, write, remove, removeWithoutAsking };
    // nullopt: `inner` may be asked; otherwise the answer to give at once.
    std::optional<SecretStoreError> gate(Operation operation, const QString& service, const QString& account);
    std::optional<SecretStoreError> needsUser(Operation operation, KeyringState state);
    // Raises the window unless it was raised this launch; true when this call raised it.
    bool raiseOnce(KeyringState state);
    void remember(std::optional<SecretStoreError> error);
    void windowClosed();
    void watchForUnlock();
    void tellOpened();

    SecretStore& inner_;
    Keyring& keyring_;
    std::chrono::milliseconds waitForUser_;

    std::mutex mutex_;
    std::condition_variable closed_;
    bool asked_ = false;       // the window was raised this launch
    bool windowOpen_ = false;  // and is still up
    std::chrono::steady_clock::time_point raisedAt_;
    // What a keyring that does not tell its state (another backend) refused or left unanswered.
    std::optional<SecretStoreError> refusedUnseen_;
    bool loggedUnanswered_ = false;  // the service let a question go unanswered: not asked again
    bool loggedWaiting_ = false;
    bool loggedRefused_ = false;
    bool watchingUnlock_ = false;
    std::function<void()> opened_;
    std::shared_ptr<PromptOnceSecretStore*> self_ = std::make_shared<PromptOnceSecretStore*>(this);
};

}  // namespace ploxen
