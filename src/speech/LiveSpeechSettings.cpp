// The settings speech recognition reads, from the application's settings store.

#include "settings/SettingsStore.h"
#include "speech/SpeechSettings.h"

namespace ploxen {

namespace {

class SettingsStoreSpeechSettings final : public SpeechSettings {
public:
    explicit SettingsStoreSpeechSettings(SettingsStore& store) : store_(store) {}

    QString language() const override { return store_.language(); }
    bool localPrivacyModeEnabled() const override { return store_.localPrivacyModeEnabled(); }
    STTProviderType selectedProvider() const override { return store_.selectedProvider(); }
    bool temporaryCloudTranscriptionFallback() const override { return store_.temporaryCloudTranscriptionFallback(); }
    void resolveTemporaryCloudTranscriptionFallbackToLocal() override { store_.resolveTemporaryCloudTranscriptionFallbackToLocal(); }
    bool liveStreamingEnabled() const override { return store_.enableLiveStreamingDictation(); }
    QStringList effectivePersonalDictionary(const std::optional<DictationVocabularyResolutionContext>& context) const override
    {
        return store_.effectivePersonalDictionary(context);
    }
    bool useOwnApiKey() const override { return store_.useOwnApiKey(); }
    void hydrateApiKeysFromKeychainIfNeeded(bool force) override
    {
        store_.hydrateApiKeysFromKeychainIfNeeded(force, ApiKeyPreferences::KeyHydrationEffect::readOnly);
    }
    QString byokProvider() const override { return store_.byokProvider(); }
    QString byokPreset() const override { return store_.byokPreset(); }
    QString byokBaseURL() const override { return store_.byokBaseURL(); }
    QString byokTranscriptionModel() const override { return store_.byokTranscriptionModel(); }
    QString byokApiKey() const override { return store_.byokApiKey(); }
    QString groqApiKey() const override { return store_.groqApiKey(); }
    QString openaiApiKey() const override { return store_.openaiApiKey(); }
    bool keyWaitsForKeyring(SavedKey key) const override
    {
        switch (key) {
        case SavedKey::byok: return store_.keyWaitsForKeyring(store_.byokApiKey);
        case SavedKey::openai: return store_.keyWaitsForKeyring(store_.openaiApiKey);
        case SavedKey::groq: return store_.keyWaitsForKeyring(store_.groqApiKey);
        }
        return false;
    }
    QCoro::Task<UserOpening> openWaitingKeys() override
    {
        return store_.openWaitingKeys({store_.byokApiKey.name(), store_.openaiApiKey.name(), store_.groqApiKey.name()});
    }
    ManagedTranscriptionEngine managedTranscriptionEngine() const override { return store_.managedTranscriptionEngine(); }
    bool wakeWordEnabled() const override { return store_.wakeWordEnabled(); }
    bool enableWorkTimer() const override { return store_.enableWorkTimer(); }

private:
    SettingsStore& store_;
};

}  // namespace

std::unique_ptr<SpeechSettings> SpeechSettings::over(SettingsStore& store)
{
    return std::make_unique<SettingsStoreSpeechSettings>(store);
}

}  // namespace ploxen
