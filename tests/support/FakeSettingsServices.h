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
    void setUseOnDevice(bool v) override;
    void setUseCloud(bool v) override;
    void setGroqApiKey(const QString& v) override;
    void setLanguage(const QString& v) override;
    ServiceJournal& journal;
    std::optional<bool> useOnDevice, useCloud;
    std::optional<QString> groqApiKey, language;
};

struct FakeSoundTarget : SoundSettingsTarget {
    explicit FakeSoundTarget(ServiceJournal& j) : journal(j) {}
    void setEnabled(bool v) override;
    void setSoundEffect(const QString& v) override;
    void setOutputVolume(float v) override;
    void setScopeEnabled(SoundScope s, bool v) override;
    ServiceJournal& journal;
};

struct FakeWakeWordTarget : WakeWordSettingsTarget {
    explicit FakeWakeWordTarget(ServiceJournal& j) : journal(j) {}
    void updateConfiguration(const WakeWordConfig& c) override;
    ServiceJournal& journal;
    std::vector<WakeWordConfig> configs;
};

// The provider registry: its selection and language, and the status and circuit of its local
// recognizer (one object behind both interfaces, as in the application).
struct FakeProviderTarget : ProviderSettingsTarget, ProviderStatusTarget {
    explicit FakeProviderTarget(ServiceJournal& j) : journal(j) {}
    void resetAdminSonvaleCircuit() override;
    void refreshProviderStatus(STTProviderType t) override;
    void setSelectedProviderType(STTProviderType t) override;
    void updateLanguageForAllProviders(const QString& l) override;
    ServiceJournal& journal;
    std::optional<STTProviderType> selected;
    QStringList languages;
};

struct FakeHotkeyTarget : HotkeySettingsTarget {
    explicit FakeHotkeyTarget(ServiceJournal& j) : journal(j) {}
    void setHotkey(HotkeyType k) override;
    void setShortcutBindings(const ShortcutBindings& b) override;
    ServiceJournal& journal;
    std::optional<ShortcutBindings> last;
};

struct FakeLaunchAtLogin : LaunchAtLoginService {
    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool v) override;
    bool enabled = false;
    bool failChanges = false;
};

struct FakeLocalLLMRuntime : LocalLLMRuntimeService {
    QStringList pruneDownloadedArtifacts(const std::set<LocalLLMModel>& keeping) override;
    LocalLLMStatus status(LocalLLMModel model) const override;
    std::map<LocalLLMModel, LocalLLMStatus> statuses;
    std::vector<std::set<LocalLLMModel>> pruneRequests;
};

struct FakeMemoryManager : MemoryManagerService {
    explicit FakeMemoryManager(ServiceJournal& j) : journal(j) {}
    QString formattedMemoryUsage() const override { return usage; }
    MemoryStatus memoryStatus() const override { return status; }
    void performCleanup(bool aggressive) override;
    ServiceJournal& journal;
    QString usage = QStringLiteral("117.7 MB");
    MemoryStatus status = MemoryStatus::forResidentBytes(120 * MemoryStatus::kMebibyte);
};

struct FakeSavedRecordings : SavedRecordingsService {
    explicit FakeSavedRecordings(ServiceJournal& j) : journal(j) {}
    void clearSavedRecordings() override;
    qint64 savedRecordingsSize() const override { return size; }
    ServiceJournal& journal;
    qint64 size = 0;
};

struct FakeSpeechCaches : SpeechCacheMaintenance {
    explicit FakeSpeechCaches(ServiceJournal& j) : journal(j) {}
    void clearTranscriptionCache() override;
    void pruneObsoleteASRCache(int keepingVersion) override;
    ServiceJournal& journal;
};

// The local agent runtime: whether it is being provisioned, and the reconfigurations asked for.
struct FakeAgentRuntime : AgentRuntimeSettingsTarget {
    explicit FakeAgentRuntime(ServiceJournal& j) : journal(j) {}
    bool isProvisioning() const override { return provisioning; }
    void scheduleConfigurationRefresh(std::chrono::nanoseconds delay) override;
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
                     const QMap<QString, QString>& metadata) override;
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
    // The keychain manager the store is given when a test brings its own (over a keyring's gate).
    KeychainManager* keychainInUse = nullptr;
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
    bool markMigrationsDone();

    SettingsServices services();
    SettingsStore& make(bool synchronizeManagers = true);
    // Lets every debounced save and main-thread task run.
    void settle();
};

// A harness with one account signed in before the store is built.
struct SignedIn {
    SettingsStoreHarness h;
    QUuid account = QUuid::createUuid();

    SignedIn() { h.scope.transition(account); }
    std::shared_ptr<UserDefaults> suite(const QUuid& id) { return h.domain.suite(AccountDataScope::suiteName(id)); }
    std::shared_ptr<UserDefaults> suite() { return suite(account); }
    // Builds the store and lets its load-time saves run.
    SettingsStore& make();
};

// Compact JSON bytes of an array or object, as the store writes collections.
QByteArray json(const QJsonValue& value);

// The JSON stored under `key`, undefined when nothing is stored there.
QJsonValue storedJson(UserDefaults& suite, const QString& key);

}  // namespace ploxen::test
