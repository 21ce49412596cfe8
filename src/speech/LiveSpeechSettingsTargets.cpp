#include "speech/LiveSpeechSettingsTargets.h"

#include "platform/Async.h"
#include "speech/ProviderManager.h"
#include "speech/SonvaleModelCache.h"
#include "speech/SpeechRecognitionStack.h"
#include "speech/TranscriptionManager.h"

namespace ploxen::LiveSpeechSettingsTargets {

namespace {

class RegistryProviderSettings final : public ProviderSettingsTarget,
                                       public ProviderStatusTarget,
                                       public SpeechCacheMaintenance,
                                       public TranscriptionSettingsTarget,
                                       public WakeWordSettingsTarget {
public:
    TranscriptionManager* transcriptionManager = nullptr;
    WakeWordSettingsTarget* wakeWordListener = nullptr;

    void setSelectedProviderType(STTProviderType type) override
    {
        if (ProviderManager* manager = SpeechRecognitionStack::current())
            manager->setSelectedProviderType(type);
    }
    void updateLanguageForAllProviders(const QString& language) override
    {
        if (ProviderManager* manager = SpeechRecognitionStack::current())
            manager->updateLanguageForAllProviders(language);
    }
    void resetAdminSonvaleCircuit() override
    {
        if (ProviderManager* manager = SpeechRecognitionStack::current())
            manager->resetAdminSonvaleCircuit();
    }
    void refreshProviderStatus(STTProviderType type) override
    {
        if (ProviderManager* manager = SpeechRecognitionStack::current())
            startDetached(manager->refreshProviderStatus(type), QStringLiteral("ProviderManager.refreshProviderStatus"));
    }
    void clearTranscriptionCache() override
    {
        if (transcriptionManager)
            transcriptionManager->clearCache();
    }
    // The transcription manager's mirrors of the preferences.
    void setUseOnDevice(bool value) override
    {
        if (transcriptionManager)
            transcriptionManager->useOnDevice = value;
    }
    void setUseCloud(bool value) override
    {
        if (transcriptionManager)
            transcriptionManager->useCloud = value;
    }
    void setGroqApiKey(const QString& value) override
    {
        if (transcriptionManager)
            transcriptionManager->groqApiKey = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    }
    void setLanguage(const QString& value) override
    {
        if (transcriptionManager)
            transcriptionManager->language = value;
    }
    void updateConfiguration(const WakeWordConfig& config) override
    {
        if (wakeWordListener)
            wakeWordListener->updateConfiguration(config);
    }
    void pruneObsoleteASRCache(int keepingVersion) override
    {
        if (ProviderManager* manager = SpeechRecognitionStack::current())
            manager->modelCache().pruneObsoleteASRCache(keepingVersion == 2 ? ParakeetVersion::v2 : ParakeetVersion::v3);
    }
};

RegistryProviderSettings& registryProviderSettings()
{
    static RegistryProviderSettings settings;
    return settings;
}

}  // namespace

TranscriptionSettingsTarget& transcription()
{
    return registryProviderSettings();
}

WakeWordSettingsTarget& wakeWord()
{
    return registryProviderSettings();
}

void registerTranscriptionManager(TranscriptionManager* manager)
{
    registryProviderSettings().transcriptionManager = manager;
}

void registerWakeWordListener(WakeWordSettingsTarget* listener)
{
    registryProviderSettings().wakeWordListener = listener;
}

ProviderSettingsTarget& providers()
{
    return registryProviderSettings();
}

ProviderStatusTarget& providerStatus()
{
    return registryProviderSettings();
}

SpeechCacheMaintenance& speechCaches()
{
    return registryProviderSettings();
}

}  // namespace ploxen::LiveSpeechSettingsTargets
