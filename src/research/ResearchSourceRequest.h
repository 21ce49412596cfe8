#pragma once

// The request every research source sends (one GET, no retry, an idle time-out taken from the
// caller's budget, a "Ploxen/1.0 (purpose)" User-Agent) and how its reply is judged: 2xx is read,
// 429 is rate limiting, any other status a failed request with that status.

#include "research/PublicDataFetch.h"
#include "research/ResearchError.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro6/qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace ploxen::ResearchSourceRequest {

// Never below two seconds, however small the budget.
std::chrono::milliseconds idleTimeout(int timeoutMs);
QByteArray userAgent(const QString& purpose);
// The headers of a request: the User-Agent first, then `extra` in order.
PublicDataHeaders headers(const QString& purpose, const PublicDataHeaders& extra = {});
// The research error of a failed fetch.
ResearchError error(const PublicDataFetchError& fetchError);
// The error of a body that does not decode; `what` says what was wrong, never the body.
ResearchError decodingError(const QString& what);

// One GET of `url`; no address fails as an invalid query before anything is sent.
QCoro::Task<Result<QByteArray, ResearchError>> get(QNetworkAccessManager& network, std::optional<QUrl> url,
                                                   QString purpose, int timeoutMs, PublicDataHeaders extra = {});

}  // namespace ploxen::ResearchSourceRequest
