/*
 * Passes chat completions to the ProxyClient and translates their outcome for the caller. Both
 * coroutines await the client, return the body bytes unchanged on success and send a failure
 * through callFailure(), which picks one of three results: a backend error, a cancellation or a
 * transport failure. The service holds just a reference to the client, so the client must outlive
 * it and the calls still waiting.
 */
#include "llm/ProxyManagedChatCompletionService.h"

#include "llm/ProxyClient.h"

#include <QJsonObject>
#include <QMetaEnum>

namespace ploxen {

namespace {

// Maps the cases one to one by name instead of casting, so the two enums may be ordered
// differently. The switch has no default label, which lets a compiler warn when a case is added;
// the last return covers values outside the enum.
ManagedBackendError::Kind proxyManagedChatKind(ProxyError::Case kind)
{
    switch (kind) {
    case ProxyError::Case::notAuthenticated: return ManagedBackendError::Kind::notAuthenticated;
    case ProxyError::Case::registrationFailed: return ManagedBackendError::Kind::registrationFailed;
    case ProxyError::Case::transcriptionFailed: return ManagedBackendError::Kind::transcriptionFailed;
    case ProxyError::Case::screenAnalysisFailed: return ManagedBackendError::Kind::screenAnalysisFailed;
    case ProxyError::Case::httpFailure: return ManagedBackendError::Kind::httpFailure;
    case ProxyError::Case::feedbackFailed: return ManagedBackendError::Kind::feedbackFailed;
    case ProxyError::Case::invalidResponse: return ManagedBackendError::Kind::invalidResponse;
    case ProxyError::Case::notConfigured: return ManagedBackendError::Kind::notConfigured;
    }
    return ManagedBackendError::Kind::invalidResponse;
}

QNetworkReply::NetworkError proxyManagedChatNetworkError(const HttpError& error)
{
    switch (error.kind) {
    case HttpError::Kind::timedOut: return QNetworkReply::TimeoutError;
    case HttpError::Kind::cancelled: return QNetworkReply::OperationCanceledError;
    // The other kinds are told apart by their detail text below.
    default: break;
    }
    bool ok = false;
    // The detail is looked up as the name of a Qt enumerator: "ConnectionRefusedError" gives that
    // very value. A text that names no enumerator leaves ok false and becomes UnknownNetworkError.
    const int value = QMetaEnum::fromType<QNetworkReply::NetworkError>().keyToValue(error.detail.toLatin1().constData(), &ok);
    return ok ? QNetworkReply::NetworkError(value) : QNetworkReply::UnknownNetworkError;
}

}  // namespace

CloudCallFailure ProxyManagedChatCompletionService::callFailure(const ManagedCallError& error)
{
    switch (error.kind) {
    case ManagedCallError::Kind::proxy: {
        ManagedBackendError backend;
        backend.kind = proxyManagedChatKind(error.proxy.kind);
        backend.statusCode = error.proxy.statusCode;
        if (error.proxy.authCode)
            backend.authCode = ProxyAuthCodes::rawValue(*error.proxy.authCode);
        // An absent message and an empty one are the same from here on.
        backend.serverMessage = error.proxy.serverMessage.value_or(QString());
        return backend;
    }
    case ManagedCallError::Kind::cancelled: return CallCancelled{};
    case ManagedCallError::Kind::transport: return TransportFailure{proxyManagedChatNetworkError(error.transport)};
    // These kinds have no counterpart on the other side, so they share invalidResponse with status
    // 0 and empty texts; their detail is dropped here.
    case ManagedCallError::Kind::decoding:
    case ManagedCallError::Kind::encoding:
    case ManagedCallError::Kind::providersExhausted:
        return ManagedBackendError{ManagedBackendError::Kind::invalidResponse, 0, {}, {}};
    }
    return ManagedBackendError{ManagedBackendError::Kind::invalidResponse, 0, {}, {}};
}

ProxyManagedChatCompletionService::ProxyManagedChatCompletionService(ProxyClient& client) : client_(client) {}

QCoro::Task<Result<QByteArray, CloudCallFailure>> ProxyManagedChatCompletionService::chatCompletion(Completion completion,
                                                                                                     CancellationToken token)
{
    using Answer = Result<QByteArray, CloudCallFailure>;
    auto reply = co_await client_.chatCompletion(completion.model, completion.messages, completion.temperature,
                                                 int(completion.maxTokens), completion.jsonMode, int(completion.timeoutMs),
                                                 std::move(token));
    if (!reply.ok())
        co_return Answer(failure(callFailure(reply.error())));
    co_return Answer(reply.value());
}

QCoro::Task<Result<QByteArray, CloudCallFailure>> ProxyManagedChatCompletionService::openAIChatCompletion(Completion completion,
                                                                                                           CancellationToken token)
{
    using Answer = Result<QByteArray, CloudCallFailure>;
    // The client's call takes JSON objects, so each map of strings is copied key by key. The order
    // of the messages is kept, which matters because it is the order of the conversation.
    QList<QJsonObject> messages;
    for (const QMap<QString, QString>& message : completion.messages) {
        QJsonObject object;
        for (auto it = message.cbegin(); it != message.cend(); ++it)
            object.insert(it.key(), it.value());
        messages.append(object);
    }
    // The token is moved into the client's call, so cancelling is handled there and comes back as
    // a failure of the cancelled kind.
    auto reply = co_await client_.openAIChatCompletion(completion.model, std::move(messages), completion.temperature,
                                                       int(completion.maxTokens), completion.jsonMode, int(completion.timeoutMs),
                                                       std::move(token));
    if (!reply.ok())
        co_return Answer(failure(callFailure(reply.error())));
    co_return Answer(reply.value());
}

}  // namespace ploxen
