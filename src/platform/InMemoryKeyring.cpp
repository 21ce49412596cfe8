#include "platform/Keyring.h"

namespace ploxen {

InMemoryKeyring::InMemoryKeyring(KeyringState state)
    : state_(state)
{
}

KeyringState InMemoryKeyring::state()
{
    std::lock_guard lock(mutex_);
    return state_;
}

bool InMemoryKeyring::holdsLockedItem(const QString& service, const QString& account)
{
    std::lock_guard lock(mutex_);
    return state_ == KeyringState::locked && lockedItems_.count({service, account}) > 0;
}

void InMemoryKeyring::askUser(KeyringState state, std::function<void()> answered)
{
    std::lock_guard lock(mutex_);
    asked_.push_back(state);
    open_.push_back(std::move(answered));
}

void InMemoryKeyring::watchUnlock(std::function<void()> unlocked)
{
    std::lock_guard lock(mutex_);
    watchers_.push_back(std::move(unlocked));
}

void InMemoryKeyring::setState(KeyringState state)
{
    bool opened = false;
    {
        std::lock_guard lock(mutex_);
        opened = state == KeyringState::ready && state_ != KeyringState::ready;
        state_ = state;
    }
    if (opened)
        tellWatchers();
}

void InMemoryKeyring::tellWatchers()
{
    std::vector<std::function<void()>> watchers;
    {
        std::lock_guard lock(mutex_);
        watchers = watchers_;
    }
    for (auto& unlocked : watchers)
        unlocked();
}

void InMemoryKeyring::addLockedItem(const QString& service, const QString& account)
{
    std::lock_guard lock(mutex_);
    lockedItems_.insert({service, account});
}

std::vector<KeyringState> InMemoryKeyring::asked() const
{
    std::lock_guard lock(mutex_);
    return asked_;
}

void InMemoryKeyring::answer(bool unlocked)
{
    std::vector<std::function<void()>> open;
    bool opened = false;
    {
        std::lock_guard lock(mutex_);
        opened = unlocked && state_ != KeyringState::ready;
        if (unlocked)
            state_ = KeyringState::ready;
        open.swap(open_);
    }
    if (opened)
        tellWatchers();
    for (auto& answered : open)
        answered();
}

}  // namespace ploxen
