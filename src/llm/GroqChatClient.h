#pragma once

// One-shot chat completions against OpenAI-compatible models, on one of two routes:
//  - direct: the body posted to a chat-completions endpoint with an API key as Bearer token (by
//    default Groq's endpoint with the user's own Groq key);
//  - managed: the same conversation through the managed backend's chat function with the device
//    credentials, after the readiness decision (which obtains missing credentials for the
//    signed-in account).
// The automatic route takes an own Groq key when one is saved, otherwise the managed backend.
//
// A key only ever goes to its own provider's endpoint: a direct route whose base address is not a
// valid https address fails (code -2) instead of falling back to another endpoint, and a key with
// a control character is refused (code -3) before any request. Error bodies are never logged.

#include "llm/GroqChatWire.h"
#include "llm/ProxyError.h"
#include "platform/CancellationToken.h"
#include "platform/HttpClient.h"
#include "platform/Result.h"

#include <QString>
#include <QUrl>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

namespace ploxen {

class Clock;
class KeychainManager;
class ManagedCloudAccount;
class ProxyClient;
class SettingsStore;

class GroqChatClient {
public:
    using Model = GroqChat::Model;
    using Role = GroqChat::Role;
    using Message = GroqChat::Message;
    using Request = GroqChat::Request;
    using Response = GroqChat::Response;
    using WebSearchResult = GroqChat::WebSearchResult;

    static const QString kDefaultEndpoint;  // Groq's chat-completions endpoint
    static const QString kErrorDomain;      // "GroqChatClient"

    // A failure of a completion. Errors the client makes carry the domain, a code and the text
    // users see; the network, unreadable answers and cancellation come as their own kinds.
    struct Error {
        enum class Kind { client, transport, decoding, cancelled };
        Kind kind = Kind::client;
        int code = -1;
        QString description;
        HttpError transport;
        QString domain() const { return kErrorDomain; }
    };
    template <typename T>
    using ChatResult = Result<T, Error>;

    struct CompletionRoute {
        enum class Kind { automatic, managedCloudOnly, direct };
        Kind kind = Kind::automatic;
        QString apiKey;
        std::optional<QString> baseURL;
        QString tokenSource;
        static CompletionRoute automatic() { return {}; }
        static CompletionRoute managedCloudOnly() { return {Kind::managedCloudOnly, {}, {}, {}}; }
        static CompletionRoute direct(QString key, std::optional<QString> base, QString source)
        {
            return {Kind::direct, std::move(key), std::move(base), std::move(source)};
        }
    };

    struct CompletionMetadata {
        QString model;
        QString tokenSource;
        std::optional<int> httpStatus;
        std::optional<QString> finishReason;
        bool isPartial = false;
    };

    struct CompletionPayload {
        QString text;
        CompletionMetadata metadata;
    };

    enum class ManagedCloudReadinessReason {
        ok,
        missingByokAndProxy,
        proxyAuthExpired,
        managedCloudUnavailable,
        signInRequired,
        // No backend project is configured on this computer.
        managedCloudNotConfigured,
    };
    struct ManagedCloudReadiness {
        bool canUseProxy = false;
        ManagedCloudReadinessReason reason = ManagedCloudReadinessReason::managedCloudUnavailable;
    };
    static QString rawValue(ManagedCloudReadinessReason reason);
    static std::optional<ManagedCloudReadinessReason> readinessReasonFromRawValue(const QString& text);
    static QString description(ManagedCloudReadinessReason reason);
    static bool shouldForceRefreshAndRetry(ManagedCloudReadinessReason reason)
    {
        return reason == ManagedCloudReadinessReason::proxyAuthExpired;
    }
    // The reason a managed backend error gives.
    static ManagedCloudReadinessReason readinessReason(const ProxyError& error);

    struct Dependencies {
        SettingsStore& settings;
        KeychainManager& keychain;
        ProxyClient& proxy;
        HttpClient& http;
        const Clock& clock;
        // The signed-in account; null answers as signed out.
        std::function<ManagedCloudAccount*()> account;
        QString defaultEndpoint = kDefaultEndpoint;
    };

    explicit GroqChatClient(Dependencies dependencies);
    static GroqChatClient& shared();

    QCoro::Task<ChatResult<QString>> complete(Model model, QList<Message> messages, double temperature = 0.1,
                                              int maxTokens = 512, bool jsonMode = false,
                                              std::optional<QString> apiKey = std::nullopt, int timeoutMs = 10000);
    QCoro::Task<ChatResult<QString>> completeRawModel(QString modelName, QList<Message> messages, double temperature = 0.1,
                                                      int maxTokens = 512, bool jsonMode = false,
                                                      std::optional<QString> apiKey = std::nullopt, int timeoutMs = 10000);
    QCoro::Task<ChatResult<CompletionPayload>> completeDetailed(QString modelName, QList<Message> messages,
                                                                double temperature = 0.1, int maxTokens = 512,
                                                                bool jsonMode = false,
                                                                std::optional<QString> apiKey = std::nullopt,
                                                                int timeoutMs = 10000,
                                                                CompletionRoute route = CompletionRoute::automatic(),
                                                                int continueOnLengthStops = 0);
    QCoro::Task<ChatResult<QString>> answer(QString question,
                                            QString systemPrompt = QStringLiteral(
                                                "You are a helpful AI assistant. Answer concisely and accurately."),
                                            Model model = Model::llama_3_3_70b, double temperature = 0.1, int maxTokens = 512,
                                            std::optional<QString> apiKey = std::nullopt, int timeoutMs = 10000);

    // A completion whose reply arrives in pieces: on the direct route it is streamed (server-sent
    // events) and each piece of text is handed to `onDelta` as it comes; the managed route hands
    // over the whole reply as one piece. The result is the whole reply, trimmed.
    QCoro::Task<ChatResult<CompletionPayload>> completeStreamed(QString modelName, QList<Message> messages,
                                                                std::function<void(const QString&)> onDelta,
                                                                double temperature = 0.1, int maxTokens = 512,
                                                                std::optional<QString> apiKey = std::nullopt,
                                                                int timeoutMs = 10000,
                                                                CompletionRoute route = CompletionRoute::automatic(),
                                                                CancellationToken cancel = {});

    // Web-search answers from a model that searches by itself, with the sources it names.
    QCoro::Task<ChatResult<std::pair<QString, QList<WebSearchResult>>>> answerWithWebSearchAndSources(
        QString question,
        QString systemPrompt = QStringLiteral("You are a helpful AI assistant with access to live internet data. Provide "
                                              "accurate, up-to-date answers with citations."),
        Model model = Model::compound_mini, double temperature = 0.1, int maxTokens = 1024,
        std::optional<QString> apiKey = std::nullopt, int timeoutMs = 15000);
    QCoro::Task<ChatResult<QString>> answerWithWebSearch(
        QString question,
        QString systemPrompt = QStringLiteral("You are a helpful AI assistant with access to live internet data. Provide "
                                              "accurate, up-to-date answers with citations."),
        Model model = Model::compound_mini, double temperature = 0.1, int maxTokens = 512,
        std::optional<QString> apiKey = std::nullopt, int timeoutMs = 15000);

    // Whether the managed route may be used now, obtaining missing device credentials for the
    // signed-in account first. Never fails: every failure is a reason.
    QCoro::Task<ManagedCloudReadiness> ensureManagedCloudReadyIfNeeded(bool forceRefresh = false);

    // The Groq key for the default endpoint: the argument, then the own key while it is a Groq key,
    // then the saved Groq key. Empty when none is saved.
    QString resolvedApiKey(const std::optional<QString>& override) const;

private:
    struct RouteReply {
        Response response;
        QString text;
        CompletionMetadata metadata;
    };

    QCoro::Task<ChatResult<RouteReply>> runOnce(QString modelName, QList<Message> messages, double temperature, int maxTokens,
                                                bool jsonMode, std::optional<QString> apiKey, int timeoutMs,
                                                CompletionRoute route);
    QCoro::Task<ChatResult<RouteReply>> completeViaDirect(QString modelName, QList<Message> messages, double temperature,
                                                          int maxTokens, bool jsonMode, QString apiKey,
                                                          std::optional<QString> baseURL, QString tokenSource, int timeoutMs,
                                                          std::function<void(const QString&)> onDelta = {},
                                                          CancellationToken cancel = {});
    QCoro::Task<ChatResult<RouteReply>> completeViaManagedCloud(QString modelName, QList<Message> messages,
                                                                double temperature, int maxTokens, bool jsonMode,
                                                                int timeoutMs);
    // The endpoint of a direct request; none when a given base is unusable.
    std::optional<QUrl> directEndpoint(const std::optional<QString>& baseURL) const;
    bool hasConfiguredBYOK() const;
    ManagedCloudAccount* account() const { return account_ ? account_() : nullptr; }

    SettingsStore& settings_;
    KeychainManager& keychain_;
    ProxyClient& proxy_;
    HttpClient& http_;
    const Clock& clock_;
    std::function<ManagedCloudAccount*()> account_;
    QString defaultEndpoint_;
};

}  // namespace ploxen
