#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

// The cloud text-model vocabulary: which cloud model the clean-up, transforms and long-form
// writing use, and how it is reached (managed backend or the user's own provider key).

enum class CloudTextPreset {
    openAIManagedGPT54Mini,  // "openai-managed-gpt-5.4-mini"
    openAIByokGPT54Mini,     // "openai-byok-gpt-5.4-mini"
    groqLlama70B,            // "groq-llama-70b"
    groqGPTOSS120B,          // "groq-gpt-oss-120b"
};

namespace CloudTextPresets {
// Every preset, in the order the settings offer them.
QList<CloudTextPreset> allCases();
// The raw value, which is also the preset's id.
QString rawValue(CloudTextPreset preset);
// Only the four raw values exactly; everything else goes through the store's preset normaliser.
std::optional<CloudTextPreset> fromRawValue(const QString& raw);
QString provider(CloudTextPreset preset);  // "openai" or "groq"
QString model(CloudTextPreset preset);
QString displayName(CloudTextPreset preset);
QString detailText(CloudTextPreset preset);
QString brainDisplayName(CloudTextPreset preset);
QString fallbackBrainDisplayName(CloudTextPreset preset);
bool allowsCloudQualityContextMVP(CloudTextPreset preset);
bool isGroq(CloudTextPreset preset);
}  // namespace CloudTextPresets

enum class CloudTextCredentialMode {
    managedProxy,  // "managed-proxy"
    directBYOK,    // "direct-byok"
};
QString toString(CloudTextCredentialMode mode);

// The kind of work a caller asks a model for. It changes neither the model, nor the fallback
// order, nor the configuration; callers pass it so that they could in future.
enum class CloudTextTaskProfile { dictationCleanup, fastTransform, longForm };

enum class CloudDictationPostProcessingMode { fast, balanced, quality };

namespace CloudDictationPostProcessingModes {
QList<CloudDictationPostProcessingMode> allCases();
QString rawValue(CloudDictationPostProcessingMode mode);
std::optional<CloudDictationPostProcessingMode> fromRawValue(const QString& raw);
QString displayName(CloudDictationPostProcessingMode mode);
QString detailText(CloudDictationPostProcessingMode mode);
}  // namespace CloudDictationPostProcessingModes

// A ready-to-use chat configuration: callers take these and never read keys or addresses
// themselves. `apiKey` and `baseURL` are empty for the managed proxy.
struct CloudTextChatConfiguration {
    QString provider;
    QString apiKey;
    QString baseURL;
    QString model;
    // Stable code for logs and reports: "openai-managed-proxy", "openai-byok-direct",
    // "groq-managed-proxy" or "groq-byok-direct".
    QString tokenSource;
    CloudTextCredentialMode credentialMode = CloudTextCredentialMode::managedProxy;

    bool operator==(const CloudTextChatConfiguration&) const = default;
};

// One resolved list per task profile.
struct CloudTextChatConfigurationGroups {
    QList<CloudTextChatConfiguration> dictationCleanup;
    QList<CloudTextChatConfiguration> fastTransform;
    QList<CloudTextChatConfiguration> longForm;

    bool operator==(const CloudTextChatConfigurationGroups&) const = default;
};

}  // namespace ploxen
