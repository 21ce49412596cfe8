#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>

namespace ploxen::test {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as the fake server received it.
struct RecordedRequest {
    int index = 0;          // arrival order across the server's life, from 0
    int connection = 0;     // which accepted connection carried it, from 0
    QByteArray method;
    QByteArray target;      // the request target exactly as sent
    QByteArray path;        // the target before '?', percent-escapes kept as sent
    QByteArray rawQuery;    // the target after '?', as sent
    QUrlQuery query;        // rawQuery parsed; read values with QUrl::FullyDecoded
    QByteArray version;     // "HTTP/1.1"
    HttpHeaders headers;    // in the order sent, names as sent
    QByteArray body;        // de-chunked when sent with chunked transfer encoding
    bool chunked = false;

    // First value of a header, found case-insensitively; empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    QList<QByteArray> headerValues(const QByteArray& name) const;
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
};

// A scripted HTTP/1.1 server on 127.0.0.1 for tests of network clients. It runs on a thread of
// its own, so it answers whether the test's thread runs its event loop or blocks on a worker.
//
//   FakeHttpServer server;
//   server.route("POST", "/v1/chat", FakeHttpServer::Response::json(200, R"({"ok":true})"));
//   ASSERT_TRUE(server.start());
//   ... client posts to server.url("/v1/chat") ...
//   ASSERT_TRUE(server.waitForRequests(1));
//   EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer k");
//
// Routes match on method and exact path (the query is not part of the match); routing the same
// method and path again replaces the earlier route. A pattern route matches every path its whole
// expression matches (a family of paths such as map tiles), after the exact routes. Unmatched
// requests get 404. Every request is recorded, matched or not;
// requests the parser refuses (400, 413, 431, 501) are not.
class FakeHttpServer {
public:
    enum class Scheme { Http, Https };
    // What the server does with a matched request.
    struct Response {
        enum class Behaviour {
            Respond,           // send the response
            Stall,             // never answer; the connection stays open until the server stops
            // Close the connection without a byte of response. QNetworkAccessManager resends a
            // request that met such a close, so the route may see it two or three times.
            DropAfterRequest,
            DropMidBody,       // send the head and `dropAfterBodyBytes` of the body, then close
        };
        // How a streamed body (`chunks` not empty) is framed.
        enum class StreamFraming { Chunked, CloseDelimited };

        int status = 200;
        QByteArray reason;      // empty: the standard phrase for the status
        HttpHeaders headers;    // Content-Length is added unless set here or the body is streamed
        QByteArray body;
        std::chrono::milliseconds delay{0};  // before the head is sent (real time)
        Behaviour behaviour = Behaviour::Respond;
        qsizetype dropAfterBodyBytes = 0;
        // A streamed body: each chunk written on its own, `chunkInterval` apart, the first at once.
        QList<QByteArray> chunks;
        std::chrono::milliseconds chunkInterval{0};
        StreamFraming framing = StreamFraming::Chunked;
        // When set, a streamed body's next chunk (its index given) also waits until this says the
        // client may have it, asked on the server's thread every millisecond, and the interval
        // counts from then: a test whose own thread runs late under load still gets each chunk on
        // its own and that far apart.
        std::function<bool(qsizetype next)> holdChunkUntil;
        // When set, nothing is sent until this says the client may have the answer, asked on the
        // server's thread every millisecond (then `delay`): a turn held while the test looks at
        // what the client shows meanwhile.
        std::function<bool()> holdUntil;

        static Response text(int status, const QByteArray& body,
                             const QByteArray& contentType = "text/plain; charset=utf-8");
        static Response json(int status, const QJsonDocument& body);
        static Response json(int status, const QByteArray& body);
        static Response stall();
        static Response dropAfterRequest();
        static Response dropMidBody(int status, const QByteArray& body, qsizetype bytesSent);
        // `Content-Type: text/event-stream`, one chunk per element of `events`.
        static Response eventStream(const QList<QByteArray>& events, std::chrono::milliseconds interval,
                                    StreamFraming framing = StreamFraming::Chunked);

        Response& withHeader(const QByteArray& name, const QByteArray& value);
        Response& withDelay(std::chrono::milliseconds by);
        Response& withChunksHeldUntil(std::function<bool(qsizetype next)> ready);
        Response& heldUntil(std::function<bool()> ready);
    };

    using Handler = std::function<Response(const RecordedRequest&)>;

    static constexpr qint64 kDefaultMaxBodyBytes = 16 * 1024 * 1024;

    explicit FakeHttpServer(Scheme scheme = Scheme::Http);
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    // Listens on a free port; false (see errorString) when it cannot, e.g. https without TLS.
    bool start();
    // Closes the listener and every connection (stalled ones included). Recorded requests and
    // routes stay; start() again gives a new port.
    void stop();
    bool isRunning() const;
    QString errorString() const;

    // Valid after start(); kept after stop(), when nothing listens there any more.
    quint16 port() const;
    QUrl baseUrl() const;
    // `pathAndQuery` starts with '/', e.g. "/v1/items?limit=2".
    QUrl url(const QString& pathAndQuery) const;

    // Routes may be changed while the server runs.
    void route(const QByteArray& method, const QByteArray& path, Response response);
    // Answers with the queue's responses in turn; the last one repeats.
    void route(const QByteArray& method, const QByteArray& path, QList<Response> responses);
    // The handler runs on the server's thread: it may read the request and build a response,
    // and must touch test state only through atomics or locks.
    void route(const QByteArray& method, const QByteArray& path, Handler handler);
    // Every path `pattern` matches whole, e.g. QRegularExpression("/\\d+/\\d+/\\d+\\.png").
    void route(const QByteArray& method, const QRegularExpression& pattern, Handler handler);
    void clearRoutes();

    // Bodies (Content-Length or de-chunked) above this are refused with 413.
    void setMaxBodyBytes(qint64 bytes);

    QList<RecordedRequest> requests() const;
    int requestCount() const;
    int connectionCount() const;
    void clearRequests();
    // Runs the calling thread's event loop until `count` requests are recorded.
    bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;

    // TLS for Scheme::Https: a self-signed certificate for 127.0.0.1, made once per process
    // with the openssl command line. Clients trust it by adding it to their CA list, e.g.
    // request.setSslConfiguration(FakeHttpServer::clientSslConfiguration()). A network access
    // manager keeps the TLS settings of its first connection to a host and port, so a test that
    // also wants a distrusting client gives that one a manager of its own.
    static QString tlsUnavailableReason();  // empty when https servers can run
    static QSslCertificate certificate();
    static QSslConfiguration clientSslConfiguration();

private:
    struct State;
    class Thread;
    class Connection;

    Scheme scheme_;
    std::shared_ptr<State> state_;
    std::unique_ptr<Thread> thread_;
    quint16 port_ = 0;
    QString error_;
};

}  // namespace ploxen::test
