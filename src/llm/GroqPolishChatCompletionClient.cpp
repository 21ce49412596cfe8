#include "llm/GroqPolishChatCompletionClient.h"

#include <QMetaEnum>

namespace ploxen {

namespace {

GroqChat::Role groqPolishRole(PolishChatCompletionClient::Message::Role role)
{
    switch (role) {
    case PolishChatCompletionClient::Message::Role::system: return GroqChat::Role::system;
    case PolishChatCompletionClient::Message::Role::assistant: return GroqChat::Role::assistant;
    case PolishChatCompletionClient::Message::Role::user: return GroqChat::Role::user;
    }
    return GroqChat::Role::user;
}

// The transport error by the name the HTTP client keeps of it ("ConnectionRefusedError", ...).
QNetworkReply::NetworkError groqPolishNetworkError(const QString& name)
{
    bool ok = false;
    const int value = QMetaEnum::fromType<QNetworkReply::NetworkError>().keyToValue(name.toLatin1().constData(), &ok);
    return ok ? QNetworkReply::NetworkError(value) : QNetworkReply::UnknownNetworkError;
}

}  // namespace

CloudCallFailure GroqPolishChatCompletionClient::callFailure(const GroqChatClient::Error& error)
{
    switch (error.kind) {
    case GroqChatClient::Error::Kind::cancelled: return CallCancelled{};
    case GroqChatClient::Error::Kind::decoding: return ChatClientError{-1, error.description};
    case GroqChatClient::Error::Kind::client: return ChatClientError{error.code, error.description};
    case GroqChatClient::Error::Kind::transport:
        switch (error.transport.kind) {
        case HttpError::Kind::timedOut: return TransportFailure{QNetworkReply::TimeoutError};
        case HttpError::Kind::cancelled: return CallCancelled{};
        case HttpError::Kind::invalidRequest: return ChatClientError{-2, error.transport.description()};
        case HttpError::Kind::responseTooLarge: return ChatClientError{-1, error.transport.description()};
        case HttpError::Kind::transport: return TransportFailure{groqPolishNetworkError(error.transport.detail)};
        }
    }
    return ChatClientError{-1, error.description};
}

GroqPolishChatCompletionClient::GroqPolishChatCompletionClient(GroqChatClient& client) : client_(client) {}

QCoro::Task<Result<PolishChatCompletionClient::Payload, CloudCallFailure>> GroqPolishChatCompletionClient::completeDetailed(
    Completion completion, CancellationToken token)
{
    using Answer = Result<Payload, CloudCallFailure>;
    if (token.isCancelled())
        co_return Answer(failure(CloudCallFailure(CallCancelled{})));
    QList<GroqChat::Message> messages;
    for (const Message& message : completion.messages)
        messages.append(GroqChat::Message(groqPolishRole(message.role), message.content));
    const auto route = GroqChatClient::CompletionRoute::direct(completion.apiKey, completion.baseURL, completion.tokenSource);
    auto reply = co_await client_.completeDetailed(completion.modelName, std::move(messages), completion.temperature,
                                                   int(completion.maxTokens), completion.jsonMode, completion.apiKey,
                                                   int(completion.timeoutMs), route, completion.continueOnLengthStops);
    if (token.isCancelled())
        co_return Answer(failure(CloudCallFailure(CallCancelled{})));
    if (!reply.ok())
        co_return Answer(failure(callFailure(reply.error())));
    co_return Answer(Payload{reply.value().text, QStringLiteral("groq"), reply.value().metadata.model, QStringLiteral("direct")});
}

}  // namespace ploxen
