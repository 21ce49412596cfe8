#pragma once

// Chat completions through the managed cloud backend, with the device credentials the backend
// client holds. The cloud client subsystem implements it; the default bodies answer as an absent
// backend ("not configured").

#include "text/CloudCallFailure.h"
#include "platform/CancellationToken.h"
#include "platform/Result.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace ploxen {

class ManagedChatCompletionService {
public:
    struct Completion {
        QString model;
        // Each message with the keys "role" and "content".
        QList<QMap<QString, QString>> messages;
        double temperature = 0;
        qint64 maxTokens = 0;
        bool jsonMode = false;
        qint64 timeoutMs = 1;

        friend bool operator==(const Completion&, const Completion&) = default;
    };

    virtual ~ManagedChatCompletionService() = default;

    // The response body of a 200 reply (a chat-completions body).
    virtual QCoro::Task<Result<QByteArray, CloudCallFailure>> chatCompletion(Completion, CancellationToken)
    {
        co_return failure(CloudCallFailure(ManagedBackendError{ManagedBackendError::Kind::notConfigured, 0, {}, {}}));
    }
    // The same through the backend's OpenAI route.
    virtual QCoro::Task<Result<QByteArray, CloudCallFailure>> openAIChatCompletion(Completion, CancellationToken)
    {
        co_return failure(CloudCallFailure(ManagedBackendError{ManagedBackendError::Kind::notConfigured, 0, {}, {}}));
    }
};

}  // namespace ploxen
