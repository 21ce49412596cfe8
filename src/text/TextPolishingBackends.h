#pragma once

// The four backends a model pass of the text polisher goes to, all of one shape: a request and a
// deadline in, the model's answer out (trimmed, never empty), every failure as a
// `TextPolishingBackendError`. None retries or logs.
//  - DirectOpenAICompatibleTextPolishingClient: an own-key chat completion this application posts
//    itself (any provider but Groq), HTTPS only.
//  - GroqTextPolishingBackendAdapter: the same through the shared chat-completions client.
//  - ManagedProxyTextPolishingBackendAdapter: a chat completion through the managed cloud backend.
//  - LocalTextPolishingBackendAdapter: the on-device model, raced against the deadline.
// Main thread; a cancelled token ends a call with `cancelled`.

#include "text/PolishChatCompletionClient.h"
#include "text/LocalModelPolishRuntime.h"
#include "text/ManagedChatCompletionService.h"
#include "platform/CancellationToken.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "records/CloudTextPreset.h"
#include "text/TextPolishingBackendError.h"
#include "text/TextPolishingDeadline.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QList>
#include <QMap>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace ploxen {

using ChatMessageMap = QMap<QString, QString>;  // "role" and "content"
using TextPolishingBackendAnswer = Result<QString, TextPolishingBackendError>;

struct CloudTextPolishingBackendRequest {
    CloudTextChatConfiguration configuration;
    QList<ChatMessageMap> messages;
    double temperature = 0;
    qint64 maxTokens = 0;
    bool jsonMode = false;

    friend bool operator==(const CloudTextPolishingBackendRequest&, const CloudTextPolishingBackendRequest&) = default;
};

using LocalTextPolishingBackendRequest = LocalModelPolishRequest;

class CloudTextPolishingBackend {
public:
    virtual ~CloudTextPolishingBackend() = default;
    virtual QCoro::Task<TextPolishingBackendAnswer> complete(CloudTextPolishingBackendRequest request,
                                                             TextPolishingDeadline deadline, CancellationToken token) = 0;
};

class DirectOpenAICompatibleTextPolishingClient final : public CloudTextPolishingBackend {
public:
    // `network` lives as long as the client. `ssl`, when given, is used for every request (tests
    // trust their own certificate with it). Deadlines are timed on `scheduler`.
    DirectOpenAICompatibleTextPolishingClient(QNetworkAccessManager* network, Scheduler* scheduler,
                                              std::optional<QSslConfiguration> ssl = std::nullopt);

    QCoro::Task<TextPolishingBackendAnswer> complete(CloudTextPolishingBackendRequest request, TextPolishingDeadline deadline,
                                                     CancellationToken token) override;

    // The JSON body of a request (exposed for its tests).
    static QByteArray requestBody(const CloudTextPolishingBackendRequest& request);

private:
    QNetworkAccessManager* network_;
    Scheduler* scheduler_;
    std::optional<QSslConfiguration> ssl_;
};

class GroqTextPolishingBackendAdapter final : public CloudTextPolishingBackend {
public:
    explicit GroqTextPolishingBackendAdapter(PolishChatCompletionClient* client);

    QCoro::Task<TextPolishingBackendAnswer> complete(CloudTextPolishingBackendRequest request, TextPolishingDeadline deadline,
                                                     CancellationToken token) override;

private:
    PolishChatCompletionClient* client_;
};

class ManagedProxyTextPolishingBackendAdapter final : public CloudTextPolishingBackend {
public:
    struct Call {
        QString provider;
        QString model;
        QList<ChatMessageMap> messages;
        double temperature = 0;
        qint64 maxTokens = 0;
        bool jsonMode = false;
        qint64 timeoutMs = 1;
    };
    using Completion = std::function<QCoro::Task<Result<QByteArray, CloudCallFailure>>(Call, CancellationToken)>;

    // The default completion: the managed backend's OpenAI route for the provider "openai" exactly,
    // its general chat route otherwise.
    explicit ManagedProxyTextPolishingBackendAdapter(ManagedChatCompletionService* service);
    explicit ManagedProxyTextPolishingBackendAdapter(Completion completion);

    QCoro::Task<TextPolishingBackendAnswer> complete(CloudTextPolishingBackendRequest request, TextPolishingDeadline deadline,
                                                     CancellationToken token) override;

private:
    Completion completion_;
};

class LocalTextPolishingBackendAdapter {
public:
    using Completion = std::function<QCoro::Task<Result<QString, LocalModelPolishFailure>>(LocalTextPolishingBackendRequest, CancellationToken)>;
    using Cancellation = std::function<void()>;

    // The runtime's polish generation and its deadline stop, raced on `scheduler`.
    LocalTextPolishingBackendAdapter(LocalModelPolishRuntime* runtime, Scheduler* scheduler);
    LocalTextPolishingBackendAdapter(Completion completion, Cancellation cancellation, Scheduler* scheduler);

    QCoro::Task<TextPolishingBackendAnswer> complete(LocalTextPolishingBackendRequest request, TextPolishingDeadline deadline,
                                                     CancellationToken token = {}) const;

private:
    Completion completion_;
    Cancellation cancellation_;
    Scheduler* scheduler_;
};

}  // namespace ploxen
