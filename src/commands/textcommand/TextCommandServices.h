#pragma once

// What the text command runner's lanes reach: the settings that plan them, the managed cloud
// backend, the user's own cloud keys and Anthropic key, the on-device model and the clock that
// bounds on-device runs. `live` binds them to the application's services; tests give in-memory
// or loopback ones. Every member is called on the main thread.

#include "commands/TextCommandRunner.h"
#include "llm/GroqChatClient.h"
#include "llm/LocalLLMProcessor.h"
#include "llm/ProxyError.h"
#include "platform/SecretStore.h"

#include <QByteArray>
#include <QJsonObject>

#include <functional>
#include <optional>

namespace ploxen {

class HttpClient;
class ProxyClient;
class Scheduler;
class SettingsStore;

struct TextCommandServices {
    // The two chat messages (system, user) or a continuation's four, as role and content.
    using ChatMessages = QList<GroqChatClient::Message>;

    // One managed backend chat call: provider "openai" goes to the OpenAI function, any other to
    // the Groq one.
    struct ManagedChatCall {
        QString provider;
        QString model;
        ChatMessages messages;
        double temperature = 0.1;
        int maxTokens = 1024;
        bool jsonMode = false;
        int timeoutMs = 8000;
    };

    // Whether a selected on-device model exists and whether it is warm.
    struct LocalModelReadiness {
        bool hasSelectedModel = false;
        bool isReady = false;
    };

    Scheduler* scheduler = nullptr;
    // The runner's session for the own-key and Anthropic lanes.
    HttpClient* http = nullptr;

    std::function<TextCommandRunner::LaneSettings()> laneSettings;
    // The cloud text configuration of the stored preset, with the provider keys read again.
    std::function<std::optional<CloudTextChatConfiguration>(CloudTextTaskProfile)> cloudTextConfiguration;
    // The agent's Anthropic key, read again and trimmed; none when empty or unavailable.
    std::function<std::optional<QString>()> claudeAPIKey;
    // A lane is about to use the user's own key of `provider` ("groq", "openai", "anthropic"): a
    // key the locked keyring keeps is read now, its window coming once per launch. None: keys are
    // read as they are.
    std::function<QCoro::Task<UserOpening>(QString provider)> openWaitingKeys;
    // Anthropic's API base (its messages endpoint is base + "/v1/messages").
    QString anthropicBaseURL = QStringLiteral("https://api.anthropic.com");
    // Replaces the OpenAI API base of an own-key OpenAI configuration (base + "/chat/completions").
    std::optional<QString> openAIBaseURL;

    std::function<bool()> hasManagedProxyCredentials;
    std::function<bool()> isSignedIn;
    std::function<QCoro::Task<GroqChatClient::ManagedCloudReadiness>(bool forceRefresh)> ensureManagedCloudReady;
    std::function<QCoro::Task<ManagedResult<QByteArray>>(ManagedChatCall call, CancellationToken token)> managedChat;

    std::function<LocalModelReadiness()> localModelReadiness;
    // Loads and primes the selected model when it may; returns in every case.
    std::function<QCoro::Task<void>()> prepareLocalModel;
    // One generation with the selected model, stopped when the token is cancelled. With
    // `requireReady` a model that is not loaded fails instead of being loaded.
    std::function<QCoro::Task<Result<QString, LocalLLMError>>(LocalLLMPolishRequest request, bool requireReady,
                                                                CancellationToken token)>
        generateLocally;
    // The identifier of the on-device model a generation uses now; none when none is selected.
    std::function<std::optional<QString>()> onDeviceModelName;

    // Provider API bases other than the public ones (a proxy, a test server); each is used only
    // when `isAllowedProviderURL` accepts it.
    struct ProviderHosts {
        std::optional<QString> anthropic;
        std::optional<QString> openAI;
        std::optional<QString> google;
        // From PLOXEN_ANTHROPIC_API_URL, PLOXEN_OPENAI_API_URL and PLOXEN_GOOGLE_API_URL.
        static ProviderHosts fromEnvironment();
    };

    // The application's services. `localModel` may be null (no on-device runtime): the on-device
    // lanes are then unavailable or fail.
    static TextCommandServices live(SettingsStore& settings, ProxyClient& proxy, GroqChatClient& chat,
                                    LocalLLMProcessor* localModel, HttpClient& http, Scheduler& scheduler,
                                    const ProviderHosts& hosts = {});

    // Binds the on-device members to `localModel` (may be null: no runtime) and the user's
    // selection.
    static void bindOnDeviceModel(TextCommandServices& services, LocalLLMProcessor* localModel,
                                  std::function<std::optional<LocalLLMModel>()> selectedModel);

    // Whether `url` may carry a key: https with a host, or http to this computer only.
    static bool isAllowedProviderURL(const QUrl& url);
};

}  // namespace ploxen
