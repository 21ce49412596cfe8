#pragma once

// The desktop's default keyring as the Secret Service shows it. Its state is asked without ever
// raising a prompt; `askUser` is the one operation that shows the desktop's own window, to unlock
// a locked keyring or to create the first one. Calls may come from any thread.

#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace ploxen {

enum class KeyringState {
    ready,         // the default keyring is there and unlocked
    locked,        // it is there but locked: using its items needs the user's password
    missing,       // the Secret Service runs but has no default keyring yet: storing needs one made
    absent,        // no Secret Service answers on the bus (another backend, or none, decides)
    notAnswering,  // the Secret Service is there but did not answer in time
};

const char* keyringStateName(KeyringState state);

class Keyring {
public:
    virtual ~Keyring() = default;

    virtual KeyringState state() = 0;
    // Whether an item of `service` and `account` exists only in a locked keyring, so that reading
    // or removing it would need the user.
    virtual bool holdsLockedItem(const QString& service, const QString& account) = 0;
    // Shows the desktop's window that unlocks the default keyring (`locked`) or creates it
    // (`missing`). `answered` is told once, on any thread, when the window is closed or could not
    // be shown; it gets no verdict: the keyring's state afterwards says what the user chose.
    virtual void askUser(KeyringState state, std::function<void()> answered) = 0;
    // From now on, `unlocked` is told (on any thread) each time the default keyring is found
    // unlocked after a change of it, whoever unlocked it: its window, the user's login, another
    // program. It may also be told when nothing changed.
    virtual void watchUnlock(std::function<void()> unlocked) = 0;
};

// Real form: org.freedesktop.secrets on the session bus. `timeoutMs` bounds each question.
class SecretServiceKeyring final : public Keyring {
public:
    explicit SecretServiceKeyring(int timeoutMs = 5000);
    ~SecretServiceKeyring() override;

    KeyringState state() override;
    bool holdsLockedItem(const QString& service, const QString& account) override;
    void askUser(KeyringState state, std::function<void()> answered) override;
    // Listens to the Secret Service's CollectionChanged signal on the keyring's own thread.
    void watchUnlock(std::function<void()> unlocked) override;

private:
    int timeoutMs_;
};

// In-memory form for tests: a keyring in a given state whose windows the test answers.
class InMemoryKeyring final : public Keyring {
public:
    explicit InMemoryKeyring(KeyringState state = KeyringState::ready);

    KeyringState state() override;
    bool holdsLockedItem(const QString& service, const QString& account) override;
    void askUser(KeyringState state, std::function<void()> answered) override;
    void watchUnlock(std::function<void()> unlocked) override;

    // A state that turns `ready` tells the watchers, as an unlock elsewhere does.
    void setState(KeyringState state);
    void addLockedItem(const QString& service, const QString& account);
    // Every window asked for so far, by the state it was asked in.
    std::vector<KeyringState> asked() const;
    // Closes the open windows: `unlocked` leaves the keyring ready (and tells the watchers first,
    // as the Secret Service signals the change before the window's answer), otherwise as it was.
    void answer(bool unlocked);

private:
    void tellWatchers();

    mutable std::mutex mutex_;
    KeyringState state_;
    std::set<std::pair<QString, QString>> lockedItems_;
    std::vector<KeyringState> asked_;
    std::vector<std::function<void()>> open_;
    std::vector<std::function<void()>> watchers_;
};

}  // namespace ploxen
