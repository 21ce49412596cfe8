#pragma once

// The OpenAI-compatible chat-completions client as the text polisher uses it: one completion
// posted straight to a provider with the user's own key. The running application binds it to the
// chat-completions client; the default body answers as an absent client.

#include "text/CloudCallFailure.h"
#include "platform/CancellationToken.h"
#include "platform/Result.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QList>
#include <QString>

namespace ploxen {

class PolishChatCompletionClient {
public:
    struct Message {
        enum class Role { system, user, assistant };
        Role role = Role::user;
        QString content;

        friend bool operator==(const Message&, const Message&) = default;
    };

    // One completion over the direct route: the key as bearer credential, posted to `baseURL`
    // (used as is when it already ends with "/chat/completions").
    struct Completion {
        QString modelName;
        QList<Message> messages;
        double temperature = 0;
        qint64 maxTokens = 0;
        bool jsonMode = false;
        QString apiKey;
        qint64 timeoutMs = 0;
        QString baseURL;
        QString tokenSource;
        // 0: an answer cut off by the token limit is not continued.
        int continueOnLengthStops = 0;

        friend bool operator==(const Completion&, const Completion&) = default;
    };

    struct Payload {
        QString text;
        QString provider;
        QString model;
        QString route;
    };

    virtual ~PolishChatCompletionClient() = default;

    virtual QCoro::Task<Result<Payload, CloudCallFailure>> completeDetailed(Completion, CancellationToken)
    {
        co_return failure(CloudCallFailure(ChatClientError{-1, QStringLiteral("The chat-completions client is not available.")}));
    }
};

QString toString(PolishChatCompletionClient::Message::Role role);

}  // namespace ploxen
