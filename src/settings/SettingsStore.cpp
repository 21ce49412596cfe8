#include "settings/SettingsStore.h"

#include "settings/AccountDataScope.h"
#include "settings/SettingsServices.h"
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

}  // namespace ploxen
