#include "research/PublicDataFetch.h"

#include "platform/HttpRedirects.h"
#include "platform/Log.h"

#include <QHostAddress>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcessEnvironment>

#include <qcoro6/qcoro/qcorosignal.h>

#include <memory>
#include <utility>

namespace ploxen {

// The fetch's side of a cancellation: what calling it off does while the request runs.
struct PublicDataCancellationHook {
    static void set(PublicDataCancellation& cancellation, std::function<void()> abort)
    {
        cancellation.abort_ = std::move(abort);
    }
};

void PublicDataCancellation::cancel()
{
    if (cancelled_)
        return;
    cancelled_ = true;
    if (auto abort = std::exchange(abort_, {}))
        abort();
}

}  // namespace ploxen

namespace ploxen::PublicDataFetch {

namespace {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

PublicDataFetchError networkError(QNetworkReply::NetworkError code)
{
    // The idle time-out is the only thing that aborts a running request besides the size cap and
    // a caller's cancellation, which are checked before this.
    if (code == QNetworkReply::TimeoutError || code == QNetworkReply::OperationCanceledError)
        return {PublicDataFetchError::Kind::timedOut, {}};
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
    return {PublicDataFetchError::Kind::transport, name ? QString::fromLatin1(name) : QString::number(code)};
}

std::function<bool(const QUrl&)>& addressWatcher()
{
    static std::function<bool(const QUrl&)> watcher;
    return watcher;
}

PublicDataFetchError cancelledError()
{
    return {PublicDataFetchError::Kind::transport, QStringLiteral("OperationCanceledError")};
}

}  // namespace

bool isAllowedAddress(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

std::optional<QUrl> endpoint(const QUrl& base, const QString& path, const QString& encodedQuery)
{
    if (!isAllowedAddress(base))
        return std::nullopt;
    QString prefix = base.path(QUrl::FullyEncoded);
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    QUrl url = base;
    url.setPath(prefix + path, QUrl::StrictMode);
    url.setQuery(encodedQuery.isEmpty() ? QString() : encodedQuery, QUrl::StrictMode);
    url.setFragment(QString());
    url.setUserInfo(QString());
    if (!url.isValid() || !isAllowedAddress(url))
        return std::nullopt;
    return url;
}

QString encodedQuery(const QList<QPair<QString, QString>>& items)
{
    QStringList parts;
    for (const auto& [name, value] : items)
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value)));
    return parts.join(QLatin1Char('&'));
}

QNetworkRequest makeRequest(const QUrl& url, std::chrono::milliseconds idleTimeout, const PublicDataHeaders& headers, Freshness freshness)
{
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    request.setTransferTimeout(static_cast<int>(idleTimeout.count()));
    // No manager here has a cache, so either way the request goes out; only "always" sends no-cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         freshness == Freshness::pastEveryCache ? QNetworkRequest::AlwaysNetwork : QNetworkRequest::PreferNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // `load` asks a redirect's target itself, once it passes the same checks as the first address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

std::optional<QUrl> hostOverride(const QProcessEnvironment& environment, const QString& variable)
{
    const QString value = environment.value(variable).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    const QUrl url(value, QUrl::StrictMode);
    if (!isAllowedAddress(url) || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty()) {
        LogLine(QStringLiteral("[PublicDataFetch]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("%1 ignored: not an https or loopback http base address").arg(variable));
        return std::nullopt;
    }
    return url;
}

void setAddressWatcher(std::function<bool(const QUrl&)> watcher)
{
    addressWatcher() = std::move(watcher);
}

QCoro::Task<Result<QByteArray, PublicDataFetchError>> load(QNetworkAccessManager& network, QUrl url,
                                                           std::chrono::milliseconds idleTimeout, PublicDataHeaders headers,
                                                           std::shared_ptr<PublicDataCancellation> cancellation, Freshness freshness)
{
    using R = Result<QByteArray, PublicDataFetchError>;
    using Kind = PublicDataFetchError::Kind;
    const auto& watcher = addressWatcher();
    if (!isAllowedAddress(url) || (watcher && !watcher(url)))
        co_return R(failure(PublicDataFetchError{Kind::badURL, {}}));

    // Each redirect is asked as a request of its own, so the target's length is never read joined
    // to the redirect's (see platform/HttpRedirects.h); a target is asked only when it is an
    // address the first one could have been.
    auto tooLarge = std::make_shared<bool>(false);
    HttpRedirects::Hops hops;
    hops.ask = [&network, idleTimeout, headers, cancellation, tooLarge, freshness](const QUrl& address) -> QNetworkReply* {
        if (cancellation && cancellation->isCancelled())
            return nullptr;
        QNetworkReply* reply = network.get(makeRequest(address, idleTimeout, headers, freshness));
        if (cancellation)
            PublicDataCancellationHook::set(*cancellation, [reply = QPointer<QNetworkReply>(reply)] {
                if (reply)
                    reply->abort();
            });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
            if (!*tooLarge && (received > kMaximumBodyBytes || total > kMaximumBodyBytes)) {
                *tooLarge = true;
                reply->abort();
            }
        });
        return reply;
    };
    hops.mayAsk = [&watcher](const QUrl& target) { return isAllowedAddress(target) && (!watcher || watcher(target)); };
    QCoro::Task<Result<HttpRedirects::Reply, HttpRedirects::Refusal>> following = HttpRedirects::follow(url, std::move(hops));
    const Result<HttpRedirects::Reply, HttpRedirects::Refusal> answered = co_await std::move(following);
    if (cancellation) {
        PublicDataCancellationHook::set(*cancellation, {});
        if (cancellation->isCancelled())
            co_return R(failure(cancelledError()));
    }
    if (*tooLarge)
        co_return R(failure(PublicDataFetchError{Kind::badServerResponse, QStringLiteral("body too large")}));
    if (!answered) {
        const HttpRedirects::Refusal& refusal = answered.error();
        switch (refusal.kind) {
        case HttpRedirects::Refusal::Kind::stopped: co_return R(failure(cancelledError()));
        case HttpRedirects::Refusal::Kind::refusedTarget: co_return R(failure(PublicDataFetchError{Kind::badURL, {}}));
        case HttpRedirects::Refusal::Kind::tooMany: co_return R(failure(networkError(QNetworkReply::TooManyRedirectsError)));
        case HttpRedirects::Refusal::Kind::noTarget: break;
        }
        // A redirect's status without a target is an answer like any other, and not one of the 2xx.
        co_return R(failure(PublicDataFetchError{Kind::badServerResponse, QString::number(refusal.status), refusal.status}));
    }

    QNetworkReply* reply = answered.value().get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        co_return R(failure(PublicDataFetchError{Kind::badServerResponse, QString::number(status.toInt()), status.toInt()}));
    if (reply->error() != QNetworkReply::NoError)
        co_return R(failure(networkError(reply->error())));
    if (!status.isValid())
        co_return R(failure(PublicDataFetchError{Kind::badServerResponse, {}}));
    QByteArray body = reply->readAll();
    // When the connection closes after the last bytes that came were already read, Qt ends the
    // reply without an error, as for a body whose end the close marks. A body shorter than the
    // length the server announced was cut off on the way. (Qt drops the announced length of a
    // body it decompresses, so this compares only lengths of the same bytes.)
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && body.size() != announced.toLongLong())
        co_return R(failure(networkError(QNetworkReply::RemoteHostClosedError)));
    co_return R(std::move(body));
}

}  // namespace ploxen::PublicDataFetch
