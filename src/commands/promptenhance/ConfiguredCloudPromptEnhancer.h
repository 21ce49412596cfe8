#pragma once

// Prompt enhancement's cloud route with its configured rung: the provider and model the user set
// for the agent, with the agent's own key, asked directly (Anthropic's messages API, OpenAI's chat
// completions, Google's generateContent, or Groq through the chat client's direct route); the
// managed cloud answers when no key is saved or the provider fails. Keys travel only in headers
// (Google's too, never in its URL) to https addresses or this computer, and no log line carries a
// key, an address with one, a provider's error body or the user's text.

#include "commands/PromptEnhancer.h"
#include "commands/promptenhance/EnhancedPromptChecks.h"
#include "llm/GroqChatClient.h"
#include "platform/HttpClient.h"
#include "platform/SecretStore.h"
#include "records/TextCommandError.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace ploxen {

struct ConfiguredCloudTarget {
    enum class Provider { anthropic, openai, google, groq };
    Provider provider = Provider::anthropic;
    QString model;
    QString apiKey;
    // Groq's own-key base, when valid.
    std::optional<QString> baseURL;

    // "anthropic", "openai", "google", "groq".
    static QString code(Provider provider);
    // The target of the agent's provider and model settings and keys; none for an unknown provider.
    struct Settings {
        QString provider;
        QString model;
        QString anthropicKey, openAIKey, googleKey, groqKey;
        QString byokBaseURL;
    };
    static std::optional<ConfiguredCloudTarget> resolve(const Settings& settings);
};

class ConfiguredCloudPromptEnhancer final : public PromptEnhancer {
public:
    struct Services {
        // The settings as they are now (keys read again from the secret store).
        std::function<ConfiguredCloudTarget::Settings()> settings;
        // Before the settings are read: the configured provider's key, when the locked keyring
        // keeps it, is read now (its window coming once per launch). None: nothing to open.
        std::function<QCoro::Task<UserOpening>()> openWaitingKeys;
        HttpClient* http = nullptr;
        // API roots: Anthropic's (+ "/v1/messages"), OpenAI's (+ "/chat/completions"), Google's
        // (+ "/v1beta/models/{model}:generateContent").
        QString anthropicBaseURL = QStringLiteral("https://api.anthropic.com");
        QString openAIBaseURL = QStringLiteral("https://api.openai.com/v1");
        QString googleBaseURL = QStringLiteral("https://generativelanguage.googleapis.com");
        GroqChatClient* groq = nullptr;
    };

    ConfiguredCloudPromptEnhancer(Services services, TextPolisher::PromptEnhanceCloudRoute managedCloud);

    QCoro::Task<std::optional<Answer>> completeWithConfiguredCloud(Completion completion, CancellationToken token) override;

    // Prompt enhancement's first rung: the cleaned source rewritten by the configured provider
    // with the instruction text (0.15, 2400 tokens, 16 s up to 700 characters, else 20 s), kept
    // only when it passes the enhanced-prompt gate. None when no key is saved or the call fails.
    QCoro::Task<std::optional<PromptEnhancementResult>> rewriteViaConfiguredCloud(QString cleaned, QString systemPrompt,
                                                                                 CancellationToken token = {}) override;

    // The three direct requests and their answers (the reply text, or the provider's error).
    static std::optional<HttpRequest> anthropicRequest(const QString& base, const QString& model, const QString& key,
                                                       const Completion& completion);
    static std::optional<HttpRequest> openAIRequest(const QString& base, const QString& model, const QString& key,
                                                    const Completion& completion);
    static std::optional<HttpRequest> googleRequest(const QString& base, const QString& model, const QString& key,
                                                    const Completion& completion);
    static Result<QString, TextCommandError> readReply(ConfiguredCloudTarget::Provider provider, const HttpResponse& response);

private:
    QCoro::Task<Result<QString, TextCommandError>> ask(ConfiguredCloudTarget target, Completion completion, CancellationToken token);

    Services services_;
};

}  // namespace ploxen
