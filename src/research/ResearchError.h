#pragma once

// The errors that reach the research flow, as values: a cancelled task, an error of the research
// sources, an error of the managed-backend client, the history retry's own error, or any other
// error known by its user-facing description. Asynchronous research operations are QCoro tasks
// whose failures come back as these values (`ResearchTask<T>`), not as exceptions.

#include "platform/Result.h"
#include "research/ResearchRecords.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>

#include <optional>

namespace ploxen {

// The managed-backend client's error, as far as research tells its cases apart: rejected
// credentials, no managed credentials at all, and everything else (registration, transcription,
// screen analysis, HTTP failures, invalid responses...). The client itself lives with the cloud
// backend; it reports its errors to research in this form.
struct ResearchProxyError {
    enum class Kind { notAuthenticated, notConfigured, other };

    Kind kind = Kind::other;
    QString description;

    friend bool operator==(const ResearchProxyError&, const ResearchProxyError&) = default;
};

// The error of a research retry for which no handler is available.
enum class ResearchHistoryRetryError { unavailable };
QString errorDescription(ResearchHistoryRetryError error);

class ResearchError {
public:
    // A cancelled task. `description` is what the cancelling layer said, if anything.
    static ResearchError cancellation(QString description = {});
    static ResearchError service(ResearchServiceError error);
    static ResearchError proxy(ResearchProxyError error);
    static ResearchError historyRetry(ResearchHistoryRetryError error);
    // Any other error, known only by its user-facing description.
    static ResearchError other(QString description);

    bool isCancellation() const { return cancelled_; }
    std::optional<ResearchServiceError> serviceError() const { return service_; }
    std::optional<ResearchProxyError> proxyError() const { return proxy_; }
    std::optional<ResearchHistoryRetryError> historyRetryError() const { return historyRetry_; }

    // The text a user sees for it.
    QString description() const;

    friend bool operator==(const ResearchError&, const ResearchError&) = default;

private:
    ResearchError() = default;

    bool cancelled_ = false;
    std::optional<ResearchServiceError> service_;
    std::optional<ResearchProxyError> proxy_;
    std::optional<ResearchHistoryRetryError> historyRetry_;
    QString description_;
};

template <typename T>
using ResearchTask = QCoro::Task<Result<T, ResearchError>>;

}  // namespace ploxen
