#include "app/settings/SettingsStoreCore.h"

#include "app/AccountDataScope.h"
#include "app/settings/SettingsSaveEngine.h"
#include "app/settings/SettingsServices.h"
#include "platform/MainThread.h"
#include "platform/UserDefaults.h"

namespace ploxen {

const QString SettingsStoreCore::kCustomNoteCategoriesKey = QStringLiteral("customNoteCategories");

SettingsStoreCore::SettingsStoreCore(std::shared_ptr<UserDefaults> defaults, AccountDataScope& accountScope,
                                     bool synchronizeManagers, const SettingsServices& services,
                                     SerialQueue& saveQueue, Scheduler& scheduler)
    : defaults_(std::move(defaults))
    , accountScope_(accountScope)
    , synchronizesManagers_(synchronizeManagers)
    , services_(std::make_unique<SettingsServices>(services))
    , saveEngine_(std::make_unique<SettingsSaveEngine>(defaults_, saveQueue))
    , scheduler_(scheduler)
    , isTestHost_(services.isTestHost)
{
}

SettingsStoreCore::~SettingsStoreCore() = default;

std::shared_ptr<UserDefaults> SettingsStoreCore::currentAccountSuite() const
{
    return accountScope_.defaults(accountScope_.current());
}

void SettingsStoreCore::debouncedSave(const QString& key, const QVariant& value)
{
    if (key == kCustomNoteCategoriesKey) {
        if (isReplacingAccountData_)
            return;
        saveEngine_->saveToSuite(currentAccountSuite(), key, value);
        return;
    }
    saveEngine_->debouncedSave(key, value);
}

void SettingsStoreCore::forceSave()
{
    // The snapshot is read on the main thread, where the history lives.
    std::function<void()> historyWrite;
    runOnMainThreadAndWait([&] { historyWrite = historyPersistenceWrite(); });
    saveEngine_->forceSave(historyWrite);
}

}  // namespace ploxen
