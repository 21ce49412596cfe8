#include "speech/LiveSpeechSettingsTargets.h"

#include "platform/Async.h"
#include "speech/ProviderManager.h"
#include "speech/SonvaleModelCache.h"
#include "speech/SpeechRecognitionStack.h"

namespace ploxen::LiveSpeechSettingsTargets {

namespace {

class RegistryProviderSettings final : public ProviderSettingsTarget, public ProviderStatusTarget, public SpeechCacheMaintenance {
public:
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
    // Transcription keeps no response cache of its own.
    void clearTranscriptionCache() override {}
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
