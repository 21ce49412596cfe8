#pragma once

#include "settings/Published.h"

#include <QString>

#include <optional>

namespace ploxen {

class SettingsStore;

// Agent mode: the local agent runtime's switches, its language-model provider and model, and its
// loopback address; and the answers the runtime and the assistant settings ask for before they
// start the agent (effective provider and model, the provider's key, what to tell the user when
// the key is missing). The agent keys themselves are own API keys.
class AgentModePreferences {
public:
    static const QString defaultProModeAgentURL;  // "http://127.0.0.1:3141"

    Published<bool> proModeEnabled{QStringLiteral("proModeEnabled"), false};
    Published<bool> localAgentRuntimeEnabled{QStringLiteral("localAgentRuntimeEnabled"), true};
    Published<bool> proModeOnboardingCompleted{QStringLiteral("proModeOnboardingCompleted"), false};
    Published<bool> proModeSettingsExpanded{QStringLiteral("proModeSettingsExpanded"), false};
    Published<bool> proModeAdvancedExpanded{QStringLiteral("proModeAdvancedExpanded"), false};
    Published<bool> proModeSafeAPIMode{QStringLiteral("proModeSafeAPIMode"), false};
    Published<bool> enableAssistant2Canary{QStringLiteral("enableAssistant2Canary"), false};
    Published<QString> proModeLLMProvider{QStringLiteral("proModeLLMProvider"), QStringLiteral("anthropic")};
    Published<QString> proModeLLMModel{QStringLiteral("proModeLLMModel"), QStringLiteral("claude-sonnet-4-20250514")};
    // Only loopback http(s) addresses are kept: the runtime behind it receives the user's keys.
    Published<QString> proModeAgentURL{QStringLiteral("proModeAgentURL"), defaultProModeAgentURL};

    // The trimmed address when it is http(s) on 127.0.0.1, ::1 or localhost without user
    // information; none otherwise.
    static std::optional<QString> validatedLoopbackAgentURL(const QString& text);

    // Each agent provider's key: the agent key first, then keys of the same provider kept for
    // other features, in memory and then in the Keychain.
    QString resolvedProModeAnthropicApiKey() const;
    QString resolvedProModeOpenAIApiKey() const;
    QString resolvedProModeGoogleApiKey() const;
    QString resolvedProModeGroqApiKey() const;
    // The Keychain items those read for a provider ("anthropic", "openai", "google", "groq").
    QStringList proModeProviderKeyItems(const QString& provider) const;
    // Whether the provider has a key, never reading one only the user can open: a key waiting in
    // the locked keyring counts.
    bool hasProModeProviderKey(const QString& provider) const;

    // Whether the managed backend is configured and its proxy credentials exist, in which case the
    // agent uses OpenAI through it.
    bool hasManagedAgentOpenAIProxyCredentials() const;
    QString effectiveAgentLLMProvider() const;
    QString effectiveAgentLLMModel() const;
    // "Agent not started. Add a <provider> API key <hint>." when the configured provider has no
    // key; none with managed credentials or a key.
    std::optional<QString> missingProModeProviderKeyMessage(const QString& actionHint) const;
    // Fills empty OpenAI and Groq agent keys from the other keys of the same provider.
    void populateProModeProviderKeysFromAvailable();
    // No key file is imported on this platform: always false, nothing changes.
    bool importProModeAnthropicKeyFromDocumentsIfAvailable() const { return false; }

protected:
    explicit AgentModePreferences(SettingsStore& store);

private:
    // The values and then the Keychain items a provider's key is taken from, in order.
    struct KeyCandidates {
        QStringList values;
        QStringList items;
    };
    KeyCandidates proModeKeyCandidates(const QString& provider) const;
    void load();
    void loadProviderAndModel();
    void installChangeHandling();

    SettingsStore& store_;
};

}  // namespace ploxen
