#pragma once

#include "app/settings/AccountCollections.h"
#include "app/settings/AgentModePreferences.h"
#include "app/settings/ApiKeyPreferences.h"
#include "app/settings/CloudTextPreferences.h"
#include "app/settings/DictationPreferences.h"
#include "app/settings/HistoryStore.h"
#include "app/settings/InterfacePreferences.h"
#include "app/settings/IntegrationServerPreferences.h"
#include "app/settings/LocalModelPreferences.h"
#include "app/settings/PersonalDictionaryStore.h"
#include "app/settings/SettingsMigrations.h"
#include "app/settings/SettingsStoreCore.h"
#include "app/settings/ShortcutPreferences.h"
#include "app/settings/SpeechProviderPreferences.h"
#include "app/settings/TranslationTargetPreferences.h"
#include "platform/NotificationCenter.h"

#include <QObject>

namespace ploxen {

// The one store of every user preference and of the signed-in account's data collections; every
// other part reads and changes them through it, on the main thread. Each preference is a
// `Published` member named like its storage key; assigning it runs its change handling (save,
// keep related preferences consistent, tell the services concerned).
//
// The store is assembled from preference areas: each area is a base class holding its published
// members, registering its load, account-switch and push steps with the core in its constructor
// (so the fixed construction order holds without this file knowing every key), and implementing
// its change handling in its own file.
class SettingsStore : public QObject,
                      public SettingsStoreCore,
                      public ShortcutPreferences,
                      public DictationPreferences,
                      public ApiKeyPreferences,
                      public CloudTextPreferences,
                      public AgentModePreferences,
                      public IntegrationServerPreferences,
                      public SpeechProviderPreferences,
                      public LocalModelPreferences,
                      public TranslationTargetPreferences,
                      public InterfacePreferences,
                      public PersonalDictionaryStore,
                      public HistoryStore,
                      public AccountCollections,
                      public SettingsMigrations {
    Q_OBJECT
public:
    SettingsStore(std::shared_ptr<UserDefaults> defaults, AccountDataScope& accountScope, bool synchronizeManagers,
                  const SettingsServices& services, SerialQueue& saveQueue, Scheduler& scheduler);
    ~SettingsStore() override;

    // The application's store: standard defaults, the shared account scope, the live services.
    static SettingsStore& shared();

private:
    std::function<void()> historyPersistenceWrite() override { return historySnapshotWriteForForcedSave(); }
    void replaceAccountData();
    void syncToManagers();

    NotificationCenter::Token accountDataObserver_;
};

}  // namespace ploxen
