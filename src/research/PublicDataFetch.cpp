#include "research/PublicDataFetch.h"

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

// As many as Qt follows by itself.
constexpr int kMaximumRedirects = 50;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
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

QNetworkRequest makeRequest(const QUrl& url, std::chrono::milliseconds idleTimeout, const PublicDataHeaders& headers)
{
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    request.setTransferTimeout(static_cast<int>(idleTimeout.count()));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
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
                                                           std::shared_ptr<PublicDataCancellation> cancellation)
{
    using R = Result<QByteArray, PublicDataFetchError>;
    using Kind = PublicDataFetchError::Kind;
    const auto& watcher = addressWatcher();
    if (!isAllowedAddress(url) || (watcher && !watcher(url)))
        co_return R(failure(PublicDataFetchError{Kind::badURL, {}}));

    // Each redirect is asked as a request of its own: a reply Qt carries on to the target keeps
    // the redirect's headers and, when a late copy of them comes after the target's, joins both
    // ("Content-Length: 0, 10"), and the body would then look cut short.
    for (int redirects = 0;; ++redirects) {
        if (cancellation && cancellation->isCancelled())
            co_return R(failure(cancelledError()));
        QNetworkReply* reply = network.get(makeRequest(url, idleTimeout, headers));
        if (cancellation)
            PublicDataCancellationHook::set(*cancellation, [reply = QPointer<QNetworkReply>(reply)] {
                if (reply)
                    reply->abort();
            });
        auto tooLarge = std::make_shared<bool>(false);
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
            if (!*tooLarge && (received > kMaximumBodyBytes || total > kMaximumBodyBytes)) {
                *tooLarge = true;
                reply->abort();
            }
        });
        if (!reply->isFinished())
            co_await qCoro(reply, &QNetworkReply::finished);
        reply->deleteLater();
        if (cancellation) {
            PublicDataCancellationHook::set(*cancellation, {});
            if (cancellation->isCancelled())
                co_return R(failure(cancelledError()));
        }

        if (*tooLarge)
            co_return R(failure(PublicDataFetchError{Kind::badServerResponse, QStringLiteral("body too large")}));
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Without a Location that reads as an address, a redirect's status is an answer like any other.
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (status.isValid() && isRedirect(status.toInt()) && location.isValid() && !location.isEmpty()
            && reply->error() == QNetworkReply::NoError) {
            // A redirect's target is asked only when it is an address the first one could have been.
            const QUrl target = url.resolved(location);
            if (!isAllowedAddress(target) || (watcher && !watcher(target)))
                co_return R(failure(PublicDataFetchError{Kind::badURL, {}}));
            if (redirects == kMaximumRedirects)
                co_return R(failure(networkError(QNetworkReply::TooManyRedirectsError)));
            url = target;
            continue;
        }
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
}

}  // namespace ploxen::PublicDataFetch
