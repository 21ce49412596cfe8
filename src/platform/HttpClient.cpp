#include "platform/HttpClient.h"

#include "platform/Scheduler.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>

#include <qcoro6/qcoro/qcorosignal.h>

namespace ploxen {

namespace {

QString networkErrorName(QNetworkReply::NetworkError code)
{
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
    return name ? QString::fromLatin1(name) : QString::number(code);
}

// Why a reply was aborted by this client; the reply's own error then reads "cancelled".
enum class HttpAbortReason { none, deadline, cancelled, tooLarge };

// Tells a streaming caller the response's status once, as soon as the head has arrived.
struct HttpHeadListener {
    std::function<void(int)> onHead;
    bool told = false;

    void tell(QNetworkReply* reply)
    {
        if (told || !onHead)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        told = true;
        onHead(status.toInt());
    }
};

}  // namespace

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

QString HttpError::description() const
{
    switch (kind) {
    case Kind::invalidRequest: return QStringLiteral("The request could not be built (%1).").arg(detail);
    case Kind::timedOut: return QStringLiteral("The server did not answer in time.");
    case Kind::cancelled: return QStringLiteral("The request was cancelled.");
    case Kind::responseTooLarge: return QStringLiteral("The server's answer was too large.");
    case Kind::transport:
        return detail.isEmpty() ? QStringLiteral("The server could not be reached.")
                                : QStringLiteral("The server could not be reached (%1).").arg(detail);
    }
    return QStringLiteral("The server could not be reached.");
}

HttpClient::HttpClient(Scheduler& scheduler)
    : scheduler_(scheduler)
    , manager_(new QNetworkAccessManager)
{
    // Answers are never cached and cookies never kept: every request stands on its own.
    manager_->setCookieJar(nullptr);
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpClient::~HttpClient()
{
    manager_->deleteLater();
}

HttpClient& HttpClient::shared()
{
    static HttpClient* client = new HttpClient(Scheduler::main());
    return *client;
}

void HttpClient::setSslConfiguration(const QSslConfiguration& configuration)
{
    ssl_ = configuration;
}

QSslConfiguration HttpClient::sslConfiguration() const
{
    return ssl_.value_or(QSslConfiguration::defaultConfiguration());
}

int HttpClient::exchangesInFlight() const
{
    return *inFlight_;
}

bool HttpClient::isSafeHeaderValue(const QByteArray& value)
{
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

bool HttpClient::isSafeHeaderValue(const QString& value)
{
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QCoro::Task<Result<HttpResponse, HttpError>> HttpClient::send(HttpRequest request, CancellationToken token)
{
    return exchange(std::move(request), {}, {}, std::move(token));
}

QCoro::Task<Result<HttpResponse, HttpError>> HttpClient::stream(HttpRequest request,
                                                                 std::function<void(const QByteArray&)> onData,
                                                                 CancellationToken token)
{
    return exchange(std::move(request), {}, std::move(onData), std::move(token));
}

QCoro::Task<Result<HttpResponse, HttpError>> HttpClient::stream(HttpRequest request, std::function<void(int)> onHead,
                                                                 std::function<void(const QByteArray&)> onData,
                                                                 CancellationToken token)
{
    return exchange(std::move(request), std::move(onHead), std::move(onData), std::move(token));
}

QCoro::Task<Result<HttpResponse, HttpError>> HttpClient::exchange(HttpRequest request, std::function<void(int)> onHead,
                                                                   std::function<void(const QByteArray&)> onData,
                                                                   CancellationToken token)
{
    using R = Result<HttpResponse, HttpError>;
    using Kind = HttpError::Kind;
    if (!request.url.isValid() || request.url.isRelative() || request.url.host().isEmpty())
        co_return R(failure(HttpError{Kind::invalidRequest, QStringLiteral("url")}));
    for (const auto& [name, value] : request.headers) {
        if (name.isEmpty() || !isSafeHeaderValue(name) || !isSafeHeaderValue(value))
            co_return R(failure(HttpError{Kind::invalidRequest, QStringLiteral("header %1").arg(QString::fromLatin1(name))}));
    }
    if (token.isCancelled())
        co_return R(failure(HttpError{Kind::cancelled, {}}));

    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    const auto idle = request.idleTimeout.count() > 0 ? request.idleTimeout : request.timeout;
    networkRequest.setTransferTimeout(static_cast<int>(std::max<qint64>(1, idle.count())));
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (ssl_)
        networkRequest.setSslConfiguration(*ssl_);

    QNetworkReply* reply = request.body.isEmpty() && request.method == "GET"
        ? manager_->get(networkRequest)
        : manager_->sendCustomRequest(networkRequest, request.method, request.body);

    auto reason = std::make_shared<HttpAbortReason>(HttpAbortReason::none);
    auto received = std::make_shared<qint64>(0);
    auto collected = std::make_shared<QByteArray>();
    QPointer<QNetworkReply> guard(reply);
    const auto abortFor = [guard, reason](HttpAbortReason why) {
        if (guard && !guard->isFinished() && *reason == HttpAbortReason::none) {
            *reason = why;
            guard->abort();
        }
    };
    const qint64 cap = request.maximumResponseBytes;
    // Held once, by pointer: the callbacks below outlive this frame until the reply is deleted.
    auto head = std::make_shared<HttpHeadListener>(HttpHeadListener{std::move(onHead), false});
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, head] { head->tell(reply); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, received, collected, onData, cap, abortFor, head] {
        head->tell(reply);
        const QByteArray piece = reply->readAll();
        *received += piece.size();
        if (*received > cap) {
            abortFor(HttpAbortReason::tooLarge);
            return;
        }
        if (onData)
            onData(piece);
        else
            collected->append(piece);
    });
    TimerHandle deadline = scheduler_.schedule(std::chrono::duration_cast<Duration>(request.timeout),
                                               [abortFor] { abortFor(HttpAbortReason::deadline); });
    // The token may be cancelled on another thread; the reply is aborted on its own.
    QObject* context = manager_;
    const quint64 cancelId = token.onCancel([context, abortFor] {
        QMetaObject::invokeMethod(context, [abortFor] { abortFor(HttpAbortReason::cancelled); },
                                  QThread::currentThread() == context->thread() ? Qt::DirectConnection
                                                                                : Qt::QueuedConnection);
    });

    const std::shared_ptr<int> inFlight = inFlight_;
    ++*inFlight;
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    --*inFlight;
    deadline.cancel();
    token.removeOnCancel(cancelId);
    reply->deleteLater();

    // What is still buffered after the last readyRead.
    if (*reason == HttpAbortReason::none) {
        head->tell(reply);
        const QByteArray rest = reply->readAll();
        *received += rest.size();
        if (*received > cap)
            *reason = HttpAbortReason::tooLarge;
        else if (onData && !rest.isEmpty())
            onData(rest);
        else
            collected->append(rest);
    }

    switch (*reason) {
    case HttpAbortReason::deadline: co_return R(failure(HttpError{Kind::timedOut, {}}));
    case HttpAbortReason::cancelled: co_return R(failure(HttpError{Kind::cancelled, {}}));
    case HttpAbortReason::tooLarge: co_return R(failure(HttpError{Kind::responseTooLarge, {}}));
    case HttpAbortReason::none: break;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError)
        co_return R(failure(HttpError{Kind::timedOut, {}}));
    // Errors below 100 are the connection's own (refused, closed mid-body, TLS); 4xx and 5xx
    // statuses also come as errors, but the server did answer.
    if (!status.isValid() || (error != QNetworkReply::NoError && error < 100))
        co_return R(failure(HttpError{Kind::transport, networkErrorName(error == QNetworkReply::NoError
                                                                                ? QNetworkReply::UnknownNetworkError
                                                                                : error)}));
    // A body shorter than the length the server announced was cut off on the way, streamed or
    // collected: Qt can end such a reply without an error when it reads the closed connection
    // late. (A decompressed body has no announced length left; a chunked one is framed by its
    // chunks.)
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && !reply->hasRawHeader("Transfer-Encoding") && *received != announced.toLongLong())
        co_return R(failure(HttpError{Kind::transport, networkErrorName(QNetworkReply::RemoteHostClosedError)}));

    HttpResponse response;
    response.status = status.toInt();
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    response.body = std::move(*collected);
    co_return R(std::move(response));
}

}  // namespace ploxen
