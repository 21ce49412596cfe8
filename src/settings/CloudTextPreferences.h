#pragma once

#include "records/CloudTextPreset.h"
#include "settings/Published.h"

#include <QString>

#include <optional>

namespace ploxen {

class SettingsStore;

// Which cloud model every cloud language-model caller uses and how it is reached: the stored
// preset and post-processing mode, the normalisation of stored and legacy identifiers, and the
// resolution of ready-to-use chat configurations in a fixed fallback order.
class CloudTextPreferences {
public:
    static const QString defaultCloudTextProvider;             // "groq"
    static const QString defaultCloudTextPreset;               // "groq-gpt-oss-120b"
    static const QString defaultCloudTextOpenAIModel;          // "gpt-5.4-mini"
    static const QString defaultCloudTextOpenAIManagedModel;   // "gpt-5.4-mini"
    static const QString defaultCloudTextOpenAIByokModel;      // "gpt-5.4-mini"
    static const QString defaultCloudTextGroqFastModel;        // "llama-3.3-70b-versatile"
    static const QString defaultCloudTextGroqLongModel;        // "openai/gpt-oss-120b"
    static const QString defaultCloudTextGroqCleanupModel;     // the long model
    static const QString defaultCloudDictationPostProcessingMode;  // "fast"
    // OpenAI's API root, where an own OpenAI key is sent.
    static const QString openAIAPIRoot;
    // The process environment variable that overrides the post-processing mode.
    static const char* const postProcessingModeEnvironmentVariable;

    // In memory each property keeps the text that was assigned; what is saved and what every
    // reader sees goes through the normalisers below.
    Published<QString> cloudTextPreset{QStringLiteral("cloudTextPreset"), defaultCloudTextPreset};
    Published<QString> cloudTextProvider{QStringLiteral("cloudTextProvider"), defaultCloudTextProvider};
    Published<QString> cloudTextOpenAIModel{QStringLiteral("cloudTextOpenAIModel"), defaultCloudTextOpenAIModel};
    Published<QString> cloudTextGroqModel{QStringLiteral("cloudTextGroqModel"), QString()};
    Published<QString> cloudDictationPostProcessingMode{QStringLiteral("cloudDictationPostProcessingMode"),
                                                        defaultCloudDictationPostProcessingMode};
    Published<bool> cloudQualityContextMVPEnabled{QStringLiteral("cloudQualityContextMVPEnabled"), false};

    // Pure normalisers and lookups.
    static QString normalizedCloudTextPresetID(const QString& identifier);
    static QString normalizedCloudTextProviderID(const QString& identifier);
    static QString normalizedCloudDictationPostProcessingModeID(const QString& identifier);
    // The normalised identifier as a preset (the Groq 120B preset when nothing matches).
    static CloudTextPreset cloudTextPresetFor(const QString& identifier);
    static QString cloudTextProviderID(const QString& presetIdentifier);
    static CloudTextPreset legacyCloudTextPreset(const QString& provider, const QString& groqModel);
    static CloudDictationPostProcessingMode resolvedCloudDictationPostProcessingMode(
        const QString& currentValue, const std::optional<QString>& environmentOverride);
    static QString resolvedCloudTextModel(CloudTextPreset preset, CloudTextTaskProfile profile);
    static QString defaultCloudTextModel(const QString& provider, CloudTextTaskProfile profile);
    static QList<CloudTextPreset> cloudTextPresetFallbackOrder(CloudTextPreset preset);

    CloudTextPreset normalizedCloudTextPreset() const;
    QString normalizedCloudTextProvider() const;
    // The Keychain items an own-key cloud text model of `provider` ("groq", "openai") takes its
    // key from, in order.
    QStringList cloudTextKeyItems(const QString& provider) const;
    QString cloudTextModel(CloudTextTaskProfile profile) const;
    // `fast` in privacy mode; otherwise the stored mode, overridden by the environment variable.
    CloudDictationPostProcessingMode normalizedCloudDictationPostProcessingMode() const;

    // A two-choice view of the preset for the assistant settings: the Groq 120B preset or the
    // managed OpenAI one.
    QString brenvikBrainPresetSelection() const;
    void setBrenvikBrainPresetSelection(const QString& identifier);

    // Keys and addresses for the cloud text models. Each endpoint gets only its own provider's
    // key: the own key (`byokApiKey`) counts as a Groq key only when the own-key provider is Groq,
    // and the own base address is used for Groq only then.
    QString resolvedCloudTextOpenAIKey() const;
    QString resolvedCloudTextGroqKey() const;
    QString resolvedCloudTextGroqBaseURL() const;

    // The configuration of one preset, without reading the Keychain into the properties; none for
    // the own-key OpenAI preset without a key.
    std::optional<CloudTextChatConfiguration> resolvedCloudTextChatConfiguration(CloudTextPreset preset,
                                                                                 CloudTextTaskProfile profile) const;
    // These re-read the provider keys from the Keychain first. Resolving only reads: it never
    // reconfigures the agent runtime.
    std::optional<CloudTextChatConfiguration> resolvedCloudTextChatConfiguration(CloudTextTaskProfile profile);
    QList<CloudTextChatConfiguration> resolvedCloudTextChatConfigurations(CloudTextTaskProfile profile);
    CloudTextChatConfigurationGroups resolvedCloudTextChatConfigurationGroups();
    // Own keys on: the resolved groups; off: the managed list three times, without the Keychain.
    CloudTextChatConfigurationGroups resolvedCloudTextChatConfigurationGroupsForActiveCredentialMode();

protected:
    explicit CloudTextPreferences(SettingsStore& store);

private:
    void load();
    void installChangeHandling();
    void hydrateKeysForResolution();
    QList<CloudTextChatConfiguration> resolvedList(CloudTextTaskProfile profile) const;
    QList<CloudTextChatConfiguration> resolvedManagedCloudTextChatConfigurations(CloudTextTaskProfile profile) const;

    SettingsStore& store_;
};

}  // namespace ploxen
