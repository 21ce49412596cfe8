#pragma once

#include <QString>

#include <functional>

namespace ploxen {

class KeychainManager;
struct WakeWordConfig;
enum class SoundScope;
enum class STTProviderType;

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
    virtual void setEnabled(bool enabled) = 0;
    virtual void setSoundEffect(const QString& name) = 0;
    virtual void setOutputVolume(float volume) = 0;
    virtual void setScopeEnabled(SoundScope scope, bool enabled) = 0;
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
};

class LaunchAtLoginService {
public:
    virtual ~LaunchAtLoginService() = default;
    virtual bool isEnabled() const = 0;
    // False when the change could not be made.
    virtual bool setEnabled(bool enabled) = 0;
};

class HotkeySettingsTarget;

struct SettingsServices {
    HotkeySettingsTarget* hotkeys = nullptr;
    TranscriptionSettingsTarget* transcription = nullptr;
    SoundSettingsTarget* sound = nullptr;
    WakeWordSettingsTarget* wakeWord = nullptr;
    ProviderSettingsTarget* providers = nullptr;
    LaunchAtLoginService* launchAtLogin = nullptr;
    KeychainManager* keychain = nullptr;
    bool isTestHost = false;

    // The services of this process as far as they exist.
    static SettingsServices live();
};

}  // namespace ploxen
