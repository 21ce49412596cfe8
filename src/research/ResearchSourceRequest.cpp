/*
 * Fetches from a public source, giving either the body's bytes or a ResearchError. `get` refuses a
 * missing address before any request, then loads with the raised timeout and the built headers,
 * and passes a failed load through `error`.
 */
#include "research/ResearchSourceRequest.h"

#include <QNetworkAccessManager>

#include <algorithm>

namespace ploxen::ResearchSourceRequest {

std::chrono::milliseconds idleTimeout(int timeoutMs)
{
    // 500 becomes 2000, while 6000 stays as it is.
    return std::chrono::milliseconds(std::max(timeoutMs, 2000));
}

QByteArray userAgent(const QString& purpose)
{
    return QByteArrayLiteral("Ploxen/1.0 (") + purpose.toUtf8() + ')';
}

PublicDataHeaders headers(const QString& purpose, const PublicDataHeaders& extra)
{
    // Extras are appended, so one named User-Agent would join this entry, not replace it.
    PublicDataHeaders out{{QByteArrayLiteral("User-Agent"), userAgent(purpose)}};
    out.append(extra);
    return out;
}

ResearchError error(const PublicDataFetchError& fetchError)
{
    using Kind = PublicDataFetchError::Kind;
    switch (fetchError.kind) {
    case Kind::badURL: return ResearchError::service(ResearchServiceError::invalidQuery());
    case Kind::badServerResponse:
        // 429 gets its own error; 503 keeps its number, and a status of 0 or below becomes -1.
        if (fetchError.status == 429)
            return ResearchError::service(ResearchServiceError::rateLimited());
        return ResearchError::service(ResearchServiceError::requestFailed(fetchError.status > 0 ? fetchError.status : -1));
    case Kind::timedOut: return ResearchError::other(QStringLiteral("The request timed out."));
    case Kind::transport: break;
    }
    return ResearchError::other(QStringLiteral("The network connection failed (%1).").arg(fetchError.detail));
}

ResearchError decodingError(const QString& what)
{
    return ResearchError::other(QStringLiteral("The data couldn’t be read because it isn’t in the correct format (%1).").arg(what));
}

QCoro::Task<Result<QByteArray, ResearchError>> get(QNetworkAccessManager& network, std::optional<QUrl> url,
                                                   QString purpose, int timeoutMs, PublicDataHeaders extra)
{
    using R = Result<QByteArray, ResearchError>;
    if (!url)
        co_return R(failure(ResearchError::service(ResearchServiceError::invalidQuery())));
    // `network` is held by reference across the suspension and must outlive the task; the by-value
    // arguments live in the coroutine frame.
    auto loaded = co_await PublicDataFetch::load(network, std::move(*url), idleTimeout(timeoutMs), headers(purpose, extra));
    if (!loaded)
        co_return R(failure(error(loaded.error())));
    co_return R(std::move(loaded).value());
}

}  // namespace ploxen::ResearchSourceRequest
