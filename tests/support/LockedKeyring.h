#pragma once

// A login keyring that was locked when the user logged in, holding some of the user's own keys,
// put in front of a settings harness's secret store before its store is made; and the user who
// answers its window, once it comes up, from a thread of their own (the read that raised it holds
// the thread that runs the settings' queue).

#include "platform/Keyring.h"
#include "platform/PromptOnceSecretStore.h"
#include "settings/KeychainManager.h"
#include "support/FakeSettingsServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace ploxen::test {

class LockedKeyring {
public:
    // Each (item, key) is saved and kept locked; the harness's store will read through the keyring.
    LockedKeyring(SettingsStoreHarness& harness, const std::vector<std::pair<QString, QString>>& keys)
        : gate_(harness.secrets, keyring_, std::chrono::seconds(30)), keychain_(gate_, false, harness.standard())
    {
        for (const auto& [item, value] : keys) {
            EXPECT_TRUE(harness.secrets.write(KeychainManager::kDefaultService, item, value).ok());
            keyring_.addLockedItem(KeychainManager::kDefaultService, item);
        }
        harness.keychainInUse = &keychain_;
    }

    ~LockedKeyring()
    {
        finished_ = true;
        if (user_.joinable())
            user_.join();
    }

    // From now on the user answers the keyring's first window: unlocks it, or leaves it locked.
    void userAnswers(bool unlocks)
    {
        user_ = std::thread([this, unlocks] {
            while (!finished_ && keyring_.asked().empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!finished_)
                keyring_.answer(unlocks);
        });
    }

    KeychainManager& keychain() { return keychain_; }
    // How often the keyring's window came up.
    size_t windowsShown() const { return keyring_.asked().size(); }

private:
    InMemoryKeyring keyring_{KeyringState::locked};
    PromptOnceSecretStore gate_;
    KeychainManager keychain_;
    std::atomic<bool> finished_ = false;
    std::thread user_;
};

}  // namespace ploxen::test
