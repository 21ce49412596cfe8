#pragma once

// One HTTP exchange at a time as a coroutine, over the process's one QNetworkAccessManager.
//
// Rules every caller gets for free:
//  - a header value holding a control character (CR, LF, NUL, ...) is refused before anything is
//    sent: Qt would send it as it stands, and a CR LF would start a header of the caller's choice;
//  - the whole exchange has its own deadline (a timer on the injected scheduler aborts the reply),
//    besides the inactivity limit Qt measures;
//  - a cancelled token aborts the reply at once;
//  - the reply body is capped;
//  - redirects are not followed (a request carrying a key never goes to another address);
//  - nothing here logs, and errors never carry the URL, whose query may hold a key.

#include "platform/CancellationToken.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <qcoro6/qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace ploxen {

class Scheduler;

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaderList headers;
    QByteArray body;
    // The whole exchange, from sending to the last byte of the reply.
    std::chrono::milliseconds timeout{60000};
    // The longest pause between two pieces of the exchange; zero means the whole timeout.
    std::chrono::milliseconds idleTimeout{0};
    qint64 maximumResponseBytes = 32 * 1024 * 1024;

    void setHeader(const QByteArray& name, const QByteArray& value);
};

struct HttpResponse {
    int status = 0;
    HttpHeaderList headers;
    QByteArray body;

    // First value of a header, by case-insensitive name; empty when absent.
    QByteArray header(const QByteArray& name) const;
};

struct HttpError {
    enum class Kind {
        invalidRequest,    // not sent: no usable URL, or a header value with a control character
        timedOut,          // the deadline or the inactivity limit passed
        cancelled,         // the caller's token was cancelled
        responseTooLarge,  // the reply was longer than allowed
        transport,         // anything else on the way: refused, reset, TLS, DNS
    };
    Kind kind = Kind::transport;
    // A short name of what went wrong (the network error's name, the header at fault); never the
    // URL or a header's value.
    QString detail;

    QString description() const;
};

class HttpClient {
public:
    // `scheduler` runs the deadlines; the manager is created on the calling thread and used there.
    explicit HttpClient(Scheduler& scheduler);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The process's client on the main scheduler. Never destroyed: QCoro 0.8 must not see the
    // manager of an awaited reply go away.
    static HttpClient& shared();

    // TLS settings of every later request (tests trust their loopback server's certificate with
    // it; a self-hosted backend with a private authority is configured the same way).
    void setSslConfiguration(const QSslConfiguration& configuration);
    QSslConfiguration sslConfiguration() const;

    QCoro::Task<Result<HttpResponse, HttpError>> send(HttpRequest request, CancellationToken token = {});
    // Like `send`, but the body is handed to `onData` piece by piece as it arrives instead of being
    // collected (the response's body stays empty). `onData` runs on this client's thread.
    QCoro::Task<Result<HttpResponse, HttpError>> stream(HttpRequest request, std::function<void(const QByteArray&)> onData,
                                                         CancellationToken token = {});
    // Like `stream`, and `onHead` learns the status once the response head arrived, before the
    // first bytes of its body (a client of an event stream reads an error answer differently).
    QCoro::Task<Result<HttpResponse, HttpError>> stream(HttpRequest request, std::function<void(int status)> onHead,
                                                         std::function<void(const QByteArray&)> onData,
                                                         CancellationToken token = {});

    // How many exchanges were sent and have not ended yet (a test waits for them to end before it
    // lets this client and its callers go).
    int exchangesInFlight() const;

    // No control characters (below U+0020, and DEL).
    static bool isSafeHeaderValue(const QByteArray& value);
    static bool isSafeHeaderValue(const QString& value);

private:
    QCoro::Task<Result<HttpResponse, HttpError>> exchange(HttpRequest request, std::function<void(int)> onHead,
                                                           std::function<void(const QByteArray&)> onData, CancellationToken token);

    Scheduler& scheduler_;
    QNetworkAccessManager* manager_;
    std::optional<QSslConfiguration> ssl_;
    // Shared with each exchange, which may end after this client has gone.
    std::shared_ptr<int> inFlight_ = std::make_shared<int>(0);
};

}  // namespace ploxen
