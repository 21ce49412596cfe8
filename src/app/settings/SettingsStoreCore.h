#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace ploxen {

class AccountDataScope;
class Scheduler;
class SerialQueue;
class SettingsSaveEngine;
class UserDefaults;
struct SettingsServices;

// The state every area of the settings store shares: the standard defaults domain, the account
// scope, the save engine and the services that keep copies of preferences. The preference areas
// reach the rest of the store through it.
class SettingsStoreCore {
public:
    // The one per-account key of the debounced save; it goes to the account's suite at once.
    static const QString kCustomNoteCategoriesKey;

    UserDefaults& defaults() const { return *defaults_; }
    AccountDataScope& accountScope() const { return accountScope_; }
    SettingsSaveEngine& saveEngine() const { return *saveEngine_; }
    const SettingsServices& services() const { return *services_; }
    Scheduler& scheduler() const { return scheduler_; }
    bool synchronizesManagers() const { return synchronizesManagers_; }
    bool isTestHost() const { return isTestHost_; }
    bool isReplacingAccountData() const { return isReplacingAccountData_; }

    // The current account's suite, or none with nobody signed in.
    std::shared_ptr<UserDefaults> currentAccountSuite() const;

    // Saves a preference: standard keys through the debounced flush; "customNoteCategories"
    // at once into the current account's suite (nowhere with nobody signed in or while the
    // account data is being replaced).
    void debouncedSave(const QString& key, const QVariant& value);
    // Writes everything pending synchronously (at termination).
    void forceSave();

protected:
    SettingsStoreCore(std::shared_ptr<UserDefaults> defaults, AccountDataScope& accountScope,
                      bool synchronizeManagers, const SettingsServices& services, SerialQueue& saveQueue,
                      Scheduler& scheduler);
    ~SettingsStoreCore();

    // The history persistence snapshot for the forced save, taken on the main thread: a write of
    // the history and word total into the current account's suite to run on the save queue, or
    // empty when there is nothing to write there.
    virtual std::function<void()> historyPersistenceWrite() { return {}; }

    bool isReplacingAccountData_ = false;

private:
    std::shared_ptr<UserDefaults> defaults_;
    AccountDataScope& accountScope_;
    bool synchronizesManagers_;
    std::unique_ptr<SettingsServices> services_;
    std::unique_ptr<SettingsSaveEngine> saveEngine_;
    Scheduler& scheduler_;
    bool isTestHost_;
};

}  // namespace ploxen
