#pragma once

#include "settings/HotkeyType.h"
#include "settings/ShortcutBinding.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <set>

namespace ploxen {

class KeychainManager;
struct WakeWordConfig;
enum class SoundScope;
enum class STTProviderType;
enum class LocalLLMModel;
struct LocalLLMStatus;

// The services that keep their own copies of preferences, as the settings store sees them. Each
// is filled by its own subsystem; a null pointer means the service does not exist in this process
// (tests, or a subsystem not started), and the store then skips the push.

class TranscriptionSettingsTarget {
public:
    virtual ~TranscriptionSettingsTarget() = default;
    virtual void setUseOnDevice(bool value) = 0;
    virtual void setUseCloud(bool value) = 0;
    virtual void setGroqApiKey(const QString& value) = 0;
    virtual void setLanguage(const QString& value) = 0;
};

class SoundSettingsTarget {
public:
    virtual ~SoundSettingsTarget() = default;
    // Without a sound manager nothing plays, so there is nothing to set.
    virtual void setEnabled(bool /*enabled*/) {}
    virtual void setSoundEffect(const QString& /*name*/) {}
    virtual void setOutputVolume(float /*volume*/) {}
    virtual void setScopeEnabled(SoundScope /*scope*/, bool /*enabled*/) {}
};

class WakeWordSettingsTarget {
public:
    virtual ~WakeWordSettingsTarget() = default;
    virtual void updateConfiguration(const WakeWordConfig& config) = 0;
};

class ProviderSettingsTarget {
public:
    virtual ~ProviderSettingsTarget() = default;
    virtual void setSelectedProviderType(STTProviderType type) = 0;
    virtual void updateLanguageForAllProviders(const QString& language) = 0;
    // Closes the local recognizer's failure circuit and re-publishes its status.
    virtual void resetAdminSonvaleCircuit() = 0;
};

class LaunchAtLoginService {
public:
    virtual ~LaunchAtLoginService() = default;
    virtual bool isEnabled() const = 0;
    // False when the change could not be made.
    virtual bool setEnabled(bool enabled) = 0;
};

// The cloud speech provider's readiness check (re-run when a key or an own-key setting changes).
class ProviderStatusTarget {
public:
    virtual ~ProviderStatusTarget() = default;
    virtual void refreshProviderStatus(STTProviderType type) = 0;
};

// The local agent runtime as the settings store sees it: whether it is being installed, and a
// delayed reconfiguration (it stops a running runtime, which then starts with the new settings).
class AgentRuntimeSettingsTarget {
public:
    virtual ~AgentRuntimeSettingsTarget() = default;
    virtual bool isProvisioning() const = 0;
    virtual void scheduleConfigurationRefresh(std::chrono::nanoseconds delay) = 0;
};

// The managed cloud backend: the functions configuration the application ships with, and the
// managed proxy credentials kept in the Keychain.
struct BackendFunctionsConfig {
    std::optional<QString> functionsURL;
    std::optional<QString> anonKey;
};
class ManagedCloudCredentials {
public:
    virtual ~ManagedCloudCredentials() = default;
    virtual BackendFunctionsConfig loadFunctionsConfig() const = 0;
    // Loads the persisted credentials once per process; later calls do nothing.
    virtual void restoreCredentialsFromKeychainIfNeeded() = 0;
    virtual bool hasManagedProxyCredentials() const = 0;
};

class HotkeySettingsTarget {
public:
    virtual ~HotkeySettingsTarget() = default;
    virtual void setHotkey(HotkeyType hotkey) = 0;
    virtual void setShortcutBindings(const ShortcutBindings& bindings) = 0;
};

// The local language-model runtime, as far as the settings areas use it.
class LocalLLMRuntimeService {
public:
    virtual ~LocalLLMRuntimeService() = default;
    // Deletes the downloaded files of every model outside `keeping`; the runtime also keeps the
    // store's resolved model and the model it has loaded. Returns the removed locations.
    virtual QStringList pruneDownloadedArtifacts(const std::set<LocalLLMModel>& keeping) = 0;
    virtual LocalLLMStatus status(LocalLLMModel model) const = 0;
};

// The maintenance calls of the performance settings page.
// The memory manager: the application's resident memory, read and judged, and its clean-up.
// Without one, the process's own resident memory is still read; clean-up does nothing.
struct MemoryStatus;
class MemoryManagerService {
public:
    virtual ~MemoryManagerService() = default;
    // The resident size in megabytes ("117.7 MB").
    virtual QString formattedMemoryUsage() const;
    virtual MemoryStatus memoryStatus() const;
    virtual void performCleanup(bool /*aggressive*/) {}
};

// The audio engine's folder of saved dictation recordings for the current account.
class SavedRecordingsService {
public:
    virtual ~SavedRecordingsService() = default;
    // Deletes the folder; failures are logged by the engine.
    virtual void clearSavedRecordings() = 0;
    // Total bytes stored there; 0 when there is no folder.
    virtual qint64 savedRecordingsSize() const = 0;
};

// The speech recogniser's caches: cached network responses and the on-device model folders.
class SpeechCacheMaintenance {
public:
    virtual ~SpeechCacheMaintenance() = default;
    virtual void clearTranscriptionCache() = 0;
    // Deletes the cached speech-model folders of every version but `keepingVersion`.
    virtual void pruneObsoleteASRCache(int keepingVersion) = 0;
};

// The assistant's memory of the current account: events it may recall later. Main thread.
class AssistantMemoryEvents {
public:
    virtual ~AssistantMemoryEvents() = default;
    // Ignored when the body is blank after trimming; failures are the memory's own concern.
    virtual void recordEvent(const QString& source, const QString& title, const QString& body,
                             const QMap<QString, QString>& metadata) = 0;
};

// What is being processed for the user while a key is read from a keyring only they can open (a
// dictation being transcribed): it waits on the user's answer in the keyring's window, so it is not
// counted as stalled meanwhile. The call returned ends the wait, once.
class UserAnswerWaitTarget {
public:
    virtual ~UserAnswerWaitTarget() = default;
    virtual std::function<void()> holdWhileTheUserAnswers() = 0;
};

struct SettingsServices {
    HotkeySettingsTarget* hotkeys = nullptr;
    TranscriptionSettingsTarget* transcription = nullptr;
    SoundSettingsTarget* sound = nullptr;
    WakeWordSettingsTarget* wakeWord = nullptr;
    ProviderSettingsTarget* providers = nullptr;
    LaunchAtLoginService* launchAtLogin = nullptr;
    KeychainManager* keychain = nullptr;
    ProviderStatusTarget* providerStatus = nullptr;
    AgentRuntimeSettingsTarget* agentRuntime = nullptr;
    ManagedCloudCredentials* managedCloud = nullptr;
    LocalLLMRuntimeService* localLLM = nullptr;
    MemoryManagerService* memoryManager = nullptr;
    SavedRecordingsService* savedRecordings = nullptr;
    SpeechCacheMaintenance* speechCaches = nullptr;
    AssistantMemoryEvents* assistantMemory = nullptr;
    UserAnswerWaitTarget* userAnswerWait = nullptr;
    bool isTestHost = false;

    // The services of this process as far as they exist.
    static SettingsServices live();
};

}  // namespace ploxen
