#pragma once

// One GET of a public data service (quotes, rates, weather, the research sources): the address
// rules, the request and the reading of the reply, shared by every feed.

#include "platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro6/qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;
class QProcessEnvironment;

namespace ploxen {

struct PublicDataFetchError {
    enum class Kind {
        badURL,             // the address is not one we may ask
        badServerResponse,  // a status outside 200–299, no HTTP response, or a body too large
        timedOut,           // no data arrived within the idle time-out
        transport,          // any other network failure, a body cut short included (detail: the error's name)
    };
    Kind kind = Kind::transport;
    // badServerResponse: the status code or "body too large"; transport: the error's name. Never
    // the address, whose query may carry the user's words.
    QString detail;
    // badServerResponse: the HTTP status, -1 when the response was not HTTP or too large.
    int status = -1;
};

using PublicDataHeaders = QList<QPair<QByteArray, QByteArray>>;

// Lets a caller call off a fetch whose answer it no longer needs (one of a pair that already
// failed): the request is aborted at once and the fetch ends as a transport failure. Shared by
// the caller and the fetch; used on the fetch's thread only.
class PublicDataCancellation {
public:
    void cancel();
    bool isCancelled() const { return cancelled_; }

private:
    friend struct PublicDataCancellationHook;
    bool cancelled_ = false;
    std::function<void()> abort_;
};

namespace PublicDataFetch {

// Bodies above this are stopped: no answer of these services comes near it.
inline constexpr qint64 kMaximumBodyBytes = 1024 * 1024;

// https anywhere; plain http only on this machine (the tests' servers).
bool isAllowedAddress(const QUrl& url);
// `base` with `path` appended to its own path and `encodedQuery` as the whole query; none when
// either the base or the result is not an allowed address.
std::optional<QUrl> endpoint(const QUrl& base, const QString& path, const QString& encodedQuery = {});
// Whether a fetch asks every cache on the way to pass the request on (Cache-Control and Pragma
// "no-cache"): quotes, rates and forecasts must be current; a service whose usage policy asks
// clients not to send that (OpenStreetMap's map tiles and geocoder) is asked as any client asks.
enum class Freshness { pastEveryCache, asServed };

// Query items in their order, each name and value percent-encoded ("+" as %2B, which servers
// would otherwise read as a space).
QString encodedQuery(const QList<QPair<QString, QString>>& items);
// The GET request of every fetch: the idle time-out, past every cache unless `freshness` says
// otherwise, never stored, the given headers only (Accept-Encoding stays Qt's, which decompresses
// what it asked for); a redirect is not followed by Qt but handed back to the fetch.
QNetworkRequest makeRequest(const QUrl& url, std::chrono::milliseconds idleTimeout,
                            const PublicDataHeaders& headers = {}, Freshness freshness = Freshness::pastEveryCache);
// The address an environment variable puts in place of a group of services' public hosts (the
// tests' loopback routers), as PLOXEN_SUPABASE_URL does for the backend; none when the variable is
// unset, or holds an address a fetch may not ask (that is logged, and the public hosts stay).
std::optional<QUrl> hostOverride(const QProcessEnvironment& environment, const QString& variable);
// Shown every address a fetch is about to ask, before the request goes out; false refuses it as an
// address not to be asked. The tests' check that no request leaves the machine. None by default;
// set it before the first fetch.
void setAddressWatcher(std::function<bool(const QUrl&)> watcher);
// Fetches `url` with that request; the body of a 2xx response. A redirect is followed only to an
// address that passes the same checks as `url` (allowed, and shown to the watcher), else the
// fetch fails as badURL. A fetch called off through
// `cancellation` (before or while it runs) fails as transport "OperationCanceledError".
QCoro::Task<Result<QByteArray, PublicDataFetchError>> load(QNetworkAccessManager& network, QUrl url,
                                                           std::chrono::milliseconds idleTimeout,
                                                           PublicDataHeaders headers = {},
                                                           std::shared_ptr<PublicDataCancellation> cancellation = {},
                                                           Freshness freshness = Freshness::pastEveryCache);

}  // namespace PublicDataFetch

}  // namespace ploxen
