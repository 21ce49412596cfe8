#pragma once

#include "settings/KeychainManager.h"
#include "settings/AccountDataScope.h"
#include "records/MemoryStatus.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "records/SoundScope.h"
#include "records/LocalLLMModel.h"
#include "records/LocalLLMStatus.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "records/STTProviderType.h"
#include "records/WakeWordConfig.h"
#include "support/EventLoop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace ploxen::test {

// Recording fakes of the services the settings store pushes preferences to. Every call is
// appended to one shared journal so tests can assert order across services.
struct ServiceJournal {
    QStringList calls;
};

struct FakeTranscriptionTarget : TranscriptionSettingsTarget {
    explicit FakeTranscriptionTarget(ServiceJournal& j) : journal(j) {}
    void setUseOnDevice(bool v) override { useOnDevice = v; journal.calls << QStringLiteral("transcription.useOnDevice=%1").arg(v); }
    void setUseCloud(bool v) override { useCloud = v; journal.calls << QStringLiteral("transcription.useCloud=%1").arg(v); }
    void setGroqApiKey(const QString& v) override { groqApiKey = v; journal.calls << QStringLiteral("transcription.groqApiKey"); }
    void setLanguage(const QString& v) override { language = v; journal.calls << QStringLiteral("transcription.language=%1").arg(v); }
    ServiceJournal& journal;
    std::optional<bool> useOnDevice, useCloud;
    std::optional<QString> groqApiKey, language;
};

struct FakeSoundTarget : SoundSettingsTarget {
    explicit FakeSoundTarget(ServiceJournal& j) : journal(j) {}
    void setEnabled(bool v) override { journal.calls << QStringLiteral("sound.enabled=%1").arg(v); }
    void setSoundEffect(const QString& v) override { journal.calls << QStringLiteral("sound.effect=%1").arg(v); }
    void setOutputVolume(float v) override { journal.calls << QStringLiteral("sound.volume=%1").arg(v); }
    void setScopeEnabled(SoundScope s, bool v) override
    {
        journal.calls << QStringLiteral("sound.scope%1=%2").arg(static_cast<int>(s)).arg(v);
    }
    ServiceJournal& journal;
};

struct FakeWakeWordTarget : WakeWordSettingsTarget {
    explicit FakeWakeWordTarget(ServiceJournal& j) : journal(j) {}
    void updateConfiguration(const WakeWordConfig& c) override
    {
        configs.push_back(c);
        journal.calls << QStringLiteral("wake.update");
    }
    ServiceJournal& journal;
    std::vector<WakeWordConfig> configs;
};

// The provider registry: its selection and language, and the status and circuit of its local
// recognizer (one object behind both interfaces, as in the application).
struct FakeProviderTarget : ProviderSettingsTarget, ProviderStatusTarget {
    explicit FakeProviderTarget(ServiceJournal& j) : journal(j) {}
    void resetAdminSonvaleCircuit() override { journal.calls << QStringLiteral("providers.resetCircuit"); }
    void refreshProviderStatus(STTProviderType t) override
    {
        journal.calls << QStringLiteral("providers.refreshStatus=%1").arg(STTProvider::persistedRawValue(t));
    }
    void setSelectedProviderType(STTProviderType t) override
    {
        selected = t;
        journal.calls << QStringLiteral("providers.selected=%1").arg(STTProvider::persistedRawValue(t));
    }
    void updateLanguageForAllProviders(const QString& l) override
    {
        languages << l;
        journal.calls << QStringLiteral("providers.language=%1").arg(l);
    }
    ServiceJournal& journal;
    std::optional<STTProviderType> selected;
    QStringList languages;
};

struct FakeHotkeyTarget : HotkeySettingsTarget {
    explicit FakeHotkeyTarget(ServiceJournal& j) : journal(j) {}
    void setHotkey(HotkeyType k) override { journal.calls << QStringLiteral("hotkeys.setHotkey=%1").arg(toString(k)); }
    void setShortcutBindings(const ShortcutBindings& b) override
    {
        last = b;
        journal.calls << QStringLiteral("hotkeys.setShortcutBindings");
    }
    ServiceJournal& journal;
    std::optional<ShortcutBindings> last;
};

struct FakeLaunchAtLogin : LaunchAtLoginService {
    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool v) override
    {
        if (failChanges)
            return false;
        enabled = v;
        return true;
    }
    bool enabled = false;
    bool failChanges = false;
};

struct FakeLocalLLMRuntime : LocalLLMRuntimeService {
    QStringList pruneDownloadedArtifacts(const std::set<LocalLLMModel>& keeping) override
    {
        pruneRequests.push_back(keeping);
        return {};
    }
    LocalLLMStatus status(LocalLLMModel model) const override
    {
        const auto it = statuses.find(model);
        return it == statuses.end() ? LocalLLMStatus::notLoaded() : it->second;
    }
    std::map<LocalLLMModel, LocalLLMStatus> statuses;
    std::vector<std::set<LocalLLMModel>> pruneRequests;
};

struct FakeMemoryManager : MemoryManagerService {
    explicit FakeMemoryManager(ServiceJournal& j) : journal(j) {}
    QString formattedMemoryUsage() const override { return usage; }
    MemoryStatus memoryStatus() const override { return status; }
    void performCleanup(bool aggressive) override { journal.calls << QStringLiteral("memory.cleanup=%1").arg(aggressive); }
    ServiceJournal& journal;
    QString usage = QStringLiteral("117.7 MB");
    MemoryStatus status = MemoryStatus::forResidentBytes(120 * MemoryStatus::kMebibyte);
};

struct FakeSavedRecordings : SavedRecordingsService {
    explicit FakeSavedRecordings(ServiceJournal& j) : journal(j) {}
    void clearSavedRecordings() override
    {
        size = 0;
        journal.calls << QStringLiteral("recordings.clear");
    }
    qint64 savedRecordingsSize() const override { return size; }
    ServiceJournal& journal;
    qint64 size = 0;
};

struct FakeSpeechCaches : SpeechCacheMaintenance {
    explicit FakeSpeechCaches(ServiceJournal& j) : journal(j) {}
    void clearTranscriptionCache() override { journal.calls << QStringLiteral("speech.clearCache"); }
    void pruneObsoleteASRCache(int keepingVersion) override
    {
        journal.calls << QStringLiteral("speech.pruneASRCache=%1").arg(keepingVersion);
    }
    ServiceJournal& journal;
};

// The local agent runtime: whether it is being provisioned, and the reconfigurations asked for.
struct FakeAgentRuntime : AgentRuntimeSettingsTarget {
    explicit FakeAgentRuntime(ServiceJournal& j) : journal(j) {}
    bool isProvisioning() const override { return provisioning; }
    void scheduleConfigurationRefresh(std::chrono::nanoseconds delay) override
    {
        refreshDelays.push_back(delay);
        journal.calls << QStringLiteral("agent.refresh");
    }
    ServiceJournal& journal;
    bool provisioning = false;
    std::vector<std::chrono::nanoseconds> refreshDelays;
};

// The managed cloud backend's configuration and proxy credentials.
struct FakeManagedCloud : ManagedCloudCredentials {
    BackendFunctionsConfig loadFunctionsConfig() const override { return config; }
    void restoreCredentialsFromKeychainIfNeeded() override { ++restoreCalls; }
    bool hasManagedProxyCredentials() const override { return hasCredentials; }
    BackendFunctionsConfig config;
    bool hasCredentials = false;
    int restoreCalls = 0;
};

// The assistant's memory: the events recorded, in order.
struct FakeAssistantMemory : AssistantMemoryEvents {
    struct Event {
        QString source, title, body;
        QMap<QString, QString> metadata;
    };
    void recordEvent(const QString& source, const QString& title, const QString& body,
                     const QMap<QString, QString>& metadata) override
    {
        events.push_back({source, title, body, metadata});
    }
    std::vector<Event> events;
};

// A store over in-memory defaults, virtual time and recording services.
struct SettingsStoreHarness {
    VirtualTime time;
    ManualSerialQueue& saveQueue = time.queue(QStringLiteral("com.ploxen.settings.save"));
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    ServiceJournal journal;
    FakeTranscriptionTarget transcription{journal};
    FakeSoundTarget sound{journal};
    FakeWakeWordTarget wakeWord{journal};
    FakeProviderTarget providers{journal};
    FakeLocalLLMRuntime localLLM;
    FakeLaunchAtLogin launchAtLogin;
    FakeMemoryManager memoryManager{journal};
    FakeSavedRecordings savedRecordings{journal};
    FakeSpeechCaches speechCaches{journal};
    FakeHotkeyTarget hotkeys{journal};
    InMemorySecretStore secrets;
    KeychainManager keychain{secrets, /*isTestHost*/ false};
    FakeAgentRuntime agentRuntime{journal};
    FakeManagedCloud managedCloud;
    FakeAssistantMemory assistantMemory;
    bool isTestHost = false;
    std::unique_ptr<SettingsStore> store;

    std::shared_ptr<UserDefaults> standard() { return domain.standard(); }

    // The migrations rewrite several preferences on a first launch; area tests read what is
    // stored, so the harness starts as an install that has had them (the migrations' own tests
    // remove the marks).
    bool migrationsMarkedDone = markMigrationsDone();
    bool markMigrationsDone()
    {
        standard()->setBool(SettingsMigrations::kRoutingMarkerKey, true);
        standard()->setInteger(SettingsMigrations::kProductionQualityProfileKey,
                               SettingsMigrations::kProductionQualityProfileVersion);
        standard()->setInteger(SettingsMigrations::kLocalLLMModelMigrationKey,
                               SettingsMigrations::kLocalLLMModelMigrationVersion);
        return true;
    }

    SettingsServices services()
    {
        SettingsServices s;
        s.hotkeys = &hotkeys;
        s.keychain = &keychain;
        s.agentRuntime = &agentRuntime;
        s.managedCloud = &managedCloud;
        s.transcription = &transcription;
        s.sound = &sound;
        s.wakeWord = &wakeWord;
        s.providers = &providers;
        s.providerStatus = &providers;
        s.localLLM = &localLLM;
        s.launchAtLogin = &launchAtLogin;
        s.memoryManager = &memoryManager;
        s.savedRecordings = &savedRecordings;
        s.speechCaches = &speechCaches;
        s.assistantMemory = &assistantMemory;
        s.isTestHost = isTestHost;
        return s;
    }

    SettingsStore& make(bool synchronizeManagers = true)
    {
        store = std::make_unique<SettingsStore>(domain.standard(), scope, synchronizeManagers, services(), saveQueue,
                                                time.scheduler());
        return *store;
    }

    // Lets every debounced save and main-thread task run.
    void settle() { time.advance(std::chrono::seconds(2)); }
};

// A harness with one account signed in before the store is built.
struct SignedIn {
    SettingsStoreHarness h;
    QUuid account = QUuid::createUuid();

    SignedIn() { h.scope.transition(account); }
    std::shared_ptr<UserDefaults> suite(const QUuid& id) { return h.domain.suite(AccountDataScope::suiteName(id)); }
    std::shared_ptr<UserDefaults> suite() { return suite(account); }
    // Builds the store and lets its load-time saves run.
    SettingsStore& make()
    {
        auto& store = h.make();
        h.settle();
        return store;
    }
};

// Compact JSON bytes of an array or object, as the store writes collections.
inline QByteArray json(const QJsonValue& value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// The JSON stored under `key`, undefined when nothing is stored there.
inline QJsonValue storedJson(UserDefaults& suite, const QString& key)
{
    const auto bytes = suite.dataValue(key);
    if (!bytes)
        return QJsonValue::Undefined;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

}  // namespace ploxen::test
