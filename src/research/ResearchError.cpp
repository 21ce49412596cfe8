/*
 * Builds the values that carry a research failure: each factory starts from a blank error, fills
 * in the user-facing text and, except in `other`, the one member that tells its kind apart.
 */
#include "research/ResearchError.h"

namespace ploxen {

QString errorDescription(ResearchHistoryRetryError error)
{
    switch (error) {
    case ResearchHistoryRetryError::unavailable:
        return QStringLiteral("Retry is unavailable right now.");
    }
    // Reached only by a value outside the enumerators; the text is then a null string.
    return {};
}

ResearchError ResearchError::cancellation(QString description)
{
    ResearchError error;
    error.cancelled_ = true;
    // A cancellation without its own text gets this one, so its description is never empty.
    error.description_ = description.isEmpty() ? QStringLiteral("The operation was cancelled.") : std::move(description);
    return error;
}

ResearchError ResearchError::service(ResearchServiceError serviceError)
{
    ResearchError error;
    error.description_ = serviceError.errorDescription();
    error.service_ = serviceError;
    return error;
}

ResearchError ResearchError::proxy(ResearchProxyError proxyError)
{
    ResearchError error;
    // Copied before the next statement moves `proxyError`; in the reverse order the text could be
    // lost.
    error.description_ = proxyError.description;
    error.proxy_ = std::move(proxyError);
    return error;
}

ResearchError ResearchError::historyRetry(ResearchHistoryRetryError retryError)
{
    ResearchError error;
    error.description_ = errorDescription(retryError);
    error.historyRetry_ = retryError;
    return error;
}

ResearchError ResearchError::other(QString description)
{
    ResearchError error;
    error.description_ = std::move(description);
    return error;
}

QString ResearchError::description() const
{
    return description_;
}

}  // namespace ploxen
