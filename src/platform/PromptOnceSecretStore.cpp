#include "platform/PromptOnceSecretStore.h"

#include "platform/Log.h"
#include "platform/MainThread.h"

#include <utility>

namespace ploxen {

namespace {

void logAnsweredAtOnce(bool& logged, const char* why, KeyringState state)
{
    // Once per reason: a hydration alone asks for nine items.
    if (std::exchange(logged, true))
        return;
    LogLine(QStringLiteral("[SecretStore]"), QStringLiteral("🔐"))
        .text(QStringLiteral("Keyring not asked again: %1").arg(QLatin1String(why)))
        .kv(QStringLiteral("keyring"), keyringStateName(state));
}

}  // namespace

PromptOnceSecretStore::PromptOnceSecretStore(SecretStore& inner, Keyring& keyring, std::chrono::milliseconds waitForUser)
    : inner_(inner)
    , keyring_(keyring)
    , waitForUser_(waitForUser)
{
}

PromptOnceSecretStore::~PromptOnceSecretStore() = default;

PromptOnceSecretStore& PromptOnceSecretStore::shared()
{
    static KeychainSecretStore keychain;
    static SecretServiceKeyring keyring;
    static PromptOnceSecretStore store(keychain, keyring, std::chrono::seconds(10));
    return store;
}

Result<QString, SecretStoreError> PromptOnceSecretStore::read(const QString& service, const QString& account)
{
    if (const auto answer = gate(Operation::read, service, account))
        return failure(*answer);
    auto result = inner_.read(service, account);
    if (!result)
        remember(result.error());
    return result;
}

Result<void, SecretStoreError> PromptOnceSecretStore::write(const QString& service, const QString& account, const QString& secret)
{
    if (const auto answer = gate(Operation::write, service, account))
        return failure(*answer);
    auto result = inner_.write(service, account, secret);
    if (!result)
        remember(result.error());
    return result;
}

Result<void, SecretStoreError> PromptOnceSecretStore::remove(const QString& service, const QString& account)
{
    if (const auto answer = gate(Operation::remove, service, account))
        return failure(*answer);
    auto result = inner_.remove(service, account);
    if (!result)
        remember(result.error());
    return result;
}

Result<void, SecretStoreError> PromptOnceSecretStore::removeWithoutAsking(const QString& service, const QString& account)
{
    if (const auto answer = gate(Operation::removeWithoutAsking, service, account))
        return failure(*answer);
    auto result = inner_.remove(service, account);
    if (!result)
        remember(result.error());
    return result;
}

void PromptOnceSecretStore::setOpenedHandler(std::function<void()> opened)
{
    std::lock_guard lock(mutex_);
    opened_ = std::move(opened);
}

bool PromptOnceSecretStore::waitForUserAnswer(std::chrono::milliseconds limit)
{
    {
        std::unique_lock lock(mutex_);
        if (asked_)
            return closed_.wait_for(lock, limit, [&] { return !windowOpen_; });
        if (refusedUnseen_ != SecretStoreError::TimedOut)
            return false;
    }
    // A keyring whose state is not seen here (the bus this process reaches is not the one the
    // secret service library reaches) shows its own window for the call that timed out: that
    // call's end is the user's answer, and a call refused after it is not asked again.
    if (!inner_.waitForUserAnswer(limit))
        return false;
    const auto late = inner_.lateFailure();
    std::lock_guard lock(mutex_);
    if (refusedUnseen_ == SecretStoreError::TimedOut)
        refusedUnseen_ = late && late != SecretStoreError::NotFound ? std::optional(SecretStoreError::Denied) : std::nullopt;
    return true;
}

std::optional<SecretStoreError> PromptOnceSecretStore::gate(Operation operation, const QString& service, const QString& account)
{
    {
        // A service that let one question go unanswered is not waited for again this run.
        std::lock_guard lock(mutex_);
        if (loggedUnanswered_)
            return SecretStoreError::TimedOut;
    }
    const KeyringState state = keyring_.state();
    switch (state) {
    case KeyringState::ready:
        return std::nullopt;
    case KeyringState::notAnswering: {
        std::lock_guard lock(mutex_);
        if (!std::exchange(loggedUnanswered_, true))
            LogLine(QStringLiteral("[SecretStore]"), QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("The Secret Service does not answer; secrets are kept for this run only"));
        return SecretStoreError::TimedOut;
    }
    case KeyringState::absent: {
        // Another backend (or none): only its own answers tell what it refused.
        std::lock_guard lock(mutex_);
        return refusedUnseen_;
    }
    case KeyringState::locked:
        watchForUnlock();
        // A missing item is read (as missing) and removed (as nothing) without the user.
        if (operation != Operation::write && !keyring_.holdsLockedItem(service, account))
            return std::nullopt;
        if (operation == Operation::removeWithoutAsking)
            return SecretStoreError::Denied;
        return needsUser(operation, state);
    case KeyringState::missing:
        // No keyring holds nothing: a read is answered here, never by a Secret Service that may
        // still be starting (it can leave a read unanswered for the whole time limit).
        if (operation == Operation::read)
            return SecretStoreError::NotFound;
        if (operation != Operation::write)
            return std::nullopt;
        return needsUser(operation, state);
    }
    return std::nullopt;
}

bool PromptOnceSecretStore::onlyUserCanRead(const QString& service, const QString& account)
{
    {
        std::lock_guard lock(mutex_);
        if (loggedUnanswered_)
            return false;
    }
    if (keyring_.state() != KeyringState::locked)
        return false;
    watchForUnlock();
    return keyring_.holdsLockedItem(service, account);
}

UserOpening PromptOnceSecretStore::openForUser(const QString& service, const QString& account, std::chrono::milliseconds limit)
{
    if (!onlyUserCanRead(service, account))
        return UserOpening::open;
    raiseOnce(KeyringState::locked);
    {
        std::unique_lock lock(mutex_);
        if (!closed_.wait_for(lock, limit, [&] { return !windowOpen_; }))
            return UserOpening::waiting;
    }
    return keyring_.state() == KeyringState::ready ? UserOpening::open : UserOpening::refused;
}

bool PromptOnceSecretStore::raiseOnce(KeyringState state)
{
    {
        std::lock_guard lock(mutex_);
        if (asked_)
            return false;
        asked_ = true;
        windowOpen_ = true;
        raisedAt_ = std::chrono::steady_clock::now();
    }
    keyring_.askUser(state, [this] { windowClosed(); });
    return true;
}

std::optional<SecretStoreError> PromptOnceSecretStore::needsUser(Operation operation, KeyringState state)
{
    const bool raise = raiseOnce(state);

    std::unique_lock lock(mutex_);
    // A read is what a caller cannot go on without (the saved sign-in at launch): off the main
    // thread it waits for the user's answer, but never past the one wait the window was given.
    // A write's value serves the run from memory either way, and the main thread never waits.
    if (windowOpen_ && operation == Operation::read && !isMainThread())
        closed_.wait_until(lock, raisedAt_ + waitForUser_, [&] { return !windowOpen_; });
    if (windowOpen_) {
        if (!raise)
            logAnsweredAtOnce(loggedWaiting_, "its window is up", state);
        return SecretStoreError::TimedOut;
    }
    lock.unlock();
    // Closed: what the user chose is what the keyring is now.
    const KeyringState now = keyring_.state();
    if (now == KeyringState::ready)
        return std::nullopt;
    lock.lock();
    logAnsweredAtOnce(loggedRefused_, "the user left it closed", now);
    // A keyring left locked refuses; with none made the service runs but has nowhere to keep a
    // secret, which is not the same as no service at all (the user can still make one).
    return now == KeyringState::missing ? SecretStoreError::NoKeyring : SecretStoreError::Denied;
}

void PromptOnceSecretStore::remember(std::optional<SecretStoreError> error)
{
    if (error != SecretStoreError::Denied && error != SecretStoreError::TimedOut)
        return;
    if (keyring_.state() != KeyringState::absent)
        return;
    std::lock_guard lock(mutex_);
    refusedUnseen_ = error;
}

void PromptOnceSecretStore::windowClosed()
{
    {
        std::lock_guard lock(mutex_);
        windowOpen_ = false;
    }
    closed_.notify_all();
    const KeyringState now = keyring_.state();
    LogLine(QStringLiteral("[SecretStore]"), QStringLiteral("🔐"))
        .text(QStringLiteral("Keyring answered"))
        .kv(QStringLiteral("keyring"), keyringStateName(now));
    // Also for a service that signals no change of its keyrings.
    if (now == KeyringState::ready)
        tellOpened();
}

void PromptOnceSecretStore::watchForUnlock()
{
    {
        std::lock_guard lock(mutex_);
        if (std::exchange(watchingUnlock_, true))
            return;
    }
    keyring_.watchUnlock([alive = std::weak_ptr<PromptOnceSecretStore*>(self_)] {
        if (const auto self = alive.lock())
            (*self)->tellOpened();
    });
}

void PromptOnceSecretStore::tellOpened()
{
    std::function<void()> opened;
    {
        std::lock_guard lock(mutex_);
        opened = opened_;
    }
    if (opened)
        opened();
}

}  // namespace ploxen
