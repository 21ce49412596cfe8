#include "app/settings/SettingsStore.h"

#include "account/KeychainManager.h"
#include "app/AccountDataScope.h"
#include "app/LaunchAtLoginHelper.h"
#include "app/live/LiveSettingsTargets.h"
#include "app/settings/SettingsServices.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"

namespace ploxen {

SettingsStore::SettingsStore(std::shared_ptr<UserDefaults> defaults, AccountDataScope& accountScope,
                             bool synchronizeManagers, const SettingsServices& services, SerialQueue& saveQueue,
                             Scheduler& scheduler)
    : QObject(nullptr)
    , SettingsStoreCore(std::move(defaults), accountScope, synchronizeManagers, services, saveQueue, scheduler)
    , ShortcutPreferences(*this)
    , DictationPreferences(*this)
    , ApiKeyPreferences(*this)
    , CloudTextPreferences(*this)
    , AgentModePreferences(*this)
    , IntegrationServerPreferences(*this)
    , SpeechProviderPreferences(*this)
    , LocalModelPreferences(*this)
    , TranslationTargetPreferences(*this)
    , InterfacePreferences(*this)
    , PersonalDictionaryStore(*this)
    , HistoryStore(*this)
    , AccountCollections(*this)
    , SettingsMigrations(*this)
{
    // Steps 1 to 4 (initial values, arguments, the construction lease and the test-host check)
    // are the members' initialisation. The areas' loading follows in its fixed order.
    runSteps(Sequence::Construction);

    // Account changes replace the per-account collections; only this store's scope counts.
    accountDataObserver_ = accountScope.notificationCenter().addObserver(
        AccountDataScope::kAccountDataDidChange, &accountScope,
        [this](const Notification&) { replaceAccountData(); }, this);

    if (synchronizesManagers()) {
        registerStep(Sequence::Finish, 33.5, [this] { syncToManagers(); });
        runSteps(Sequence::Finish);
    }
}

SettingsStore::~SettingsStore() = default;

SettingsStore& SettingsStore::shared()
{
    static ThreadSerialQueue saveQueue(QStringLiteral("com.ploxen.settings.save"));
    // One defaults domain per folder and process: the scope's, so that suites and the standard
    // domain are never written by two objects at once.
    AccountDataScope& scope = AccountDataScope::shared();
    static SettingsStore store(scope.defaultsDomain().standard(), scope, true, SettingsServices::live(),
                               saveQueue, Scheduler::main());
    return store;
}

void SettingsStore::replaceAccountData()
{
    assertMainThread("SettingsStore::replaceAccountData");
    isReplacingAccountData_ = true;
    runSteps(Sequence::AccountSwitch);
    isReplacingAccountData_ = false;
}

void SettingsStore::syncToManagers()
{
    runSteps(Sequence::SyncToManagers);
}

SettingsServices SettingsServices::live()
{
    // Filled in as the subsystems that hold copies of preferences come to exist.
    SettingsServices services;
    services.keychain = &KeychainManager::shared();
    services.launchAtLogin = &LaunchAtLoginHelper::shared();
    services.sound = &LiveSettingsTargets::sound();
    services.memoryManager = &LiveSettingsTargets::memoryManager();
    services.isTestHost = isRunningUnderTestHost();
    return services;
}

}  // namespace ploxen
