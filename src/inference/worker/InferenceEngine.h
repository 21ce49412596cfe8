#pragma once

// One engine of the worker: it answers requests addressed to its name. Requests run one at a time
// on the worker's engine thread; `isCancelled` tells whether the application called the request
// off, and `partial` sends an interim result back at once.

#include "inference/InferenceMessage.h"

#include <functional>

namespace ploxen {

struct InferenceEngineReply {
    bool ok = true;
    QJsonObject params;
    QByteArray payload;
    // For a failure: a stable type name and a message for logs (never user content).
    QString errorType;
    QString message;

    static InferenceEngineReply failure(QString errorType, QString message)
    {
        InferenceEngineReply reply;
        reply.ok = false;
        reply.errorType = std::move(errorType);
        reply.message = std::move(message);
        return reply;
    }
};

class InferenceEngine {
public:
    using Partial = std::function<void(const QJsonObject& params, const QByteArray& payload)>;

    virtual ~InferenceEngine() = default;
    virtual QString name() const = 0;
    virtual InferenceEngineReply handle(const InferenceMessage& request, const std::function<bool()>& isCancelled,
                                        const Partial& partial) = 0;
};

}  // namespace ploxen
