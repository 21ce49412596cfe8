#include "support/FakeHttpServer.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTcpSocket>

#include <atomic>
#include <memory>

using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

using Response = FakeHttpServer::Response;

struct Fetched {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QList<QByteArray> pieces;       // the body as readyRead delivered it
    QList<qint64> pieceArrivalsMs;  // since the request was sent
    qint64 elapsedMs = 0;
};

class FakeHttpServerTest : public ::testing::Test {
protected:
    void SetUp() override { network_.setProxy(QNetworkProxy::NoProxy); }

    // Pieces of bodies the client has taken so far (read by the server's thread).
    std::atomic<int> piecesTaken_{0};

    Fetched fetch(QNetworkRequest request, const QByteArray& verb = "GET", const QByteArray& body = {})
    {
        Fetched fetched;
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QNetworkReply> reply(verb == "GET" ? network_.get(request)
                                                            : network_.sendCustomRequest(request, verb, body));
        QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(), [&] {
            fetched.pieces.append(reply->readAll());
            fetched.pieceArrivalsMs.append(clock.elapsed());
            ++piecesTaken_;
        });
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        fetched.elapsedMs = clock.elapsed();
        fetched.error = reply->error();
        fetched.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->isOpen())
            fetched.pieces.append(reply->readAll());
        fetched.pieces.removeAll(QByteArray());
        fetched.body = fetched.pieces.join();
        fetched.contentType = reply->rawHeader("Content-Type");
        return fetched;
    }

    Fetched get(const QUrl& url) { return fetch(QNetworkRequest(url)); }

    QNetworkAccessManager network_;
};

// Writes raw bytes to the server and collects everything it sends back until it closes.
QByteArray exchangeRaw(quint16 port, const QByteArray& bytes)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(socket.waitForConnected(2000));
    socket.write(bytes);
    QByteArray received;
    QObject::connect(&socket, &QIODevice::readyRead, &socket, [&] { received += socket.readAll(); });
    EXPECT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 3000ms))
        << "the server kept the connection open after: " << bytes.left(60).toStdString();
    return received + socket.readAll();
}

}  // namespace

// A pattern route answers a family of paths whole (map tiles), an exact route wins over it, and
// a path it matches only in part is not its own.
TEST_F(FakeHttpServerTest, APatternRouteAnswersEveryPathItMatchesWholeAfterTheExactRoutes)
{
    FakeHttpServer server;
    server.route("GET", QRegularExpression(QStringLiteral("/\\d+/\\d+\\.png")),
                 [](const RecordedRequest& request) { return Response::text(200, "tile " + request.path); });
    server.route("GET", "/1/2.png", Response::text(200, "exact"));
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const struct {
        const char* path;
        int status;
        QByteArray body;
    } cases[] = {
        {"/10/517.png", 200, "tile /10/517.png"},
        {"/1/2.png", 200, "exact"},
        {"/x/10/517.png", 404, {}},
        {"/10/517.png.bak", 404, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Fetched got = get(server.url(QString::fromLatin1(c.path)));
        EXPECT_EQ(got.status, c.status);
        if (c.status == 200)
            EXPECT_EQ(got.body, c.body);
    }
}

TEST_F(FakeHttpServerTest, RoundTripsGetAndPostAndRecordsWhatWasSent)
{
    FakeHttpServer server;
    server.route("GET", "/v1/items", Response::json(200, R"({"items":[1,2]})"));
    server.route("POST", "/v1/echo", [](const RecordedRequest& request) {
        return Response::text(201, "got " + request.body);
    });
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    EXPECT_EQ(server.baseUrl(), QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port())));

    QNetworkRequest getRequest(server.url(QStringLiteral("/v1/items?limit=2&name=a%20b&empty=")));
    getRequest.setRawHeader("X-Api-Key", "k-123");
    const Fetched got = fetch(getRequest);
    EXPECT_EQ(got.error, QNetworkReply::NoError);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, R"({"items":[1,2]})");
    EXPECT_EQ(got.contentType, "application/json");

    QNetworkRequest postRequest(server.url(QStringLiteral("/v1/echo")));
    postRequest.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const Fetched posted = fetch(postRequest, "POST", R"({"text":"héllo"})");
    EXPECT_EQ(posted.status, 201);
    EXPECT_EQ(posted.body, "got " + QByteArray(R"({"text":"héllo"})"));

    const QList<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].index, 0);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/v1/items");
    EXPECT_EQ(requests[0].rawQuery, "limit=2&name=a%20b&empty=");
    EXPECT_EQ(requests[0].query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), QStringLiteral("a b"));
    EXPECT_TRUE(requests[0].query.hasQueryItem(QStringLiteral("empty")));
    EXPECT_EQ(requests[0].header("x-api-key"), "k-123");
    EXPECT_EQ(requests[0].header("X-API-KEY"), "k-123");
    EXPECT_TRUE(requests[0].body.isEmpty());
    EXPECT_EQ(requests[1].index, 1);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].json()[QStringLiteral("text")].toString(), QStringLiteral("héllo"));
    EXPECT_EQ(requests[1].header("content-type"), "application/json");
}

TEST_F(FakeHttpServerTest, QueuedResponsesComeInOrderAndTheLastRepeats)
{
    FakeHttpServer server;
    server.route("GET", "/poll", QList<Response>{Response::text(503, "busy"), Response::text(200, "one"),
                                                 Response::text(200, "two")});
    ASSERT_TRUE(server.start());
    QList<QPair<int, QByteArray>> seen;
    for (int i = 0; i < 4; ++i) {
        const Fetched fetched = get(server.url(QStringLiteral("/poll?attempt=%1").arg(i)));
        seen.append({fetched.status, fetched.body});
    }
    const QList<QPair<int, QByteArray>> expected{{503, "busy"}, {200, "one"}, {200, "two"}, {200, "two"}};
    EXPECT_EQ(seen, expected);
}

TEST_F(FakeHttpServerTest, UnknownPathOrMethodGets404AndIsStillRecorded)
{
    FakeHttpServer server;
    server.route("GET", "/known", Response::text(200, "ok"));
    ASSERT_TRUE(server.start());
    EXPECT_EQ(get(server.url(QStringLiteral("/unknown"))).status, 404);
    EXPECT_EQ(get(server.url(QStringLiteral("/known/"))).status, 404);  // exact paths only
    EXPECT_EQ(fetch(QNetworkRequest(server.url(QStringLiteral("/known"))), "DELETE").status, 404);
    EXPECT_EQ(get(server.url(QStringLiteral("/known?x=1"))).status, 200);
    EXPECT_EQ(server.requestCount(), 4);
}

TEST_F(FakeHttpServerTest, DelayHoldsTheResponseAfterTheRequestArrives)
{
    FakeHttpServer server;
    server.route("GET", "/slow", Response::text(200, "late").withDelay(150ms));
    ASSERT_TRUE(server.start());
    std::unique_ptr<QNetworkReply> reply(network_.get(QNetworkRequest(server.url(QStringLiteral("/slow")))));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_FALSE(reply->isFinished()) << "answered before the delay";
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_EQ(reply->readAll(), "late");
}

TEST_F(FakeHttpServerTest, StallFiresTheClientTransferTimeoutAndEndsWhenTheServerStops)
{
    FakeHttpServer server;
    server.route("POST", "/stall", Response::stall());
    ASSERT_TRUE(server.start());

    QNetworkRequest timed(server.url(QStringLiteral("/stall")));
    timed.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    timed.setTransferTimeout(200);
    const Fetched fetched = fetch(timed, "POST", "payload");
    EXPECT_EQ(fetched.error, QNetworkReply::OperationCanceledError);
    EXPECT_GE(fetched.elapsedMs, 180);  // the manager's own timer is a coarse one
    ASSERT_GE(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].body, "payload");

    // Without a client timeout the stalled reply waits until the test stops the server.
    QNetworkRequest untimed = timed;
    untimed.setTransferTimeout(0);
    std::unique_ptr<QNetworkReply> waiting(network_.post(untimed, "again"));
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_FALSE(waiting->isFinished());
    server.stop();
    ASSERT_TRUE(waitUntil([&] { return waiting->isFinished(); }));
    EXPECT_NE(waiting->error(), QNetworkReply::NoError);
}

TEST_F(FakeHttpServerTest, DroppedConnectionsGiveTheClientAnError)
{
    const QByteArray body(1000, 'x');
    struct Case {
        const char* name;
        Response response;
        QByteArray bodyBeforeDrop;
    };
    const Case cases[] = {
        {"after the request", Response::dropAfterRequest(), {}},
        {"in the middle of the body", Response::dropMidBody(200, body, 100), body.left(100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server;
        server.route("GET", "/drop", c.response);
        ASSERT_TRUE(server.start());
        const Fetched fetched = get(server.url(QStringLiteral("/drop")));
        EXPECT_EQ(fetched.error, QNetworkReply::RemoteHostClosedError);
        EXPECT_EQ(fetched.body, c.bodyBeforeDrop);
        EXPECT_GE(server.requestCount(), 1);
    }
}

class FakeHttpServerStreamTest : public FakeHttpServerTest,
                                 public ::testing::WithParamInterface<Response::StreamFraming> {};

TEST_P(FakeHttpServerStreamTest, EventChunksArriveInOrderAndApart)
{
    const QList<QByteArray> events{"data: {\"n\":1}\n\n", "event: delta\ndata: two\n\n", "data: [DONE]\n\n"};
    FakeHttpServer server;
    // Each event waits until the client has taken the one before: under load this thread may run
    // late, and two events already in the socket would be read as one.
    server.route("POST", "/v1/stream", Response::eventStream(events, 80ms, GetParam()).withChunksHeldUntil([this](qsizetype next) {
        return piecesTaken_.load() >= next;
    }));
    ASSERT_TRUE(server.start());
    const Fetched fetched = fetch(QNetworkRequest(server.url(QStringLiteral("/v1/stream"))), "POST", "{}");
    EXPECT_EQ(fetched.error, QNetworkReply::NoError);
    EXPECT_EQ(fetched.contentType, "text/event-stream");
    ASSERT_EQ(fetched.pieces, events);
    for (qsizetype i = 1; i < fetched.pieceArrivalsMs.size(); ++i)
        EXPECT_GE(fetched.pieceArrivalsMs[i] - fetched.pieceArrivalsMs[i - 1], 40) << "chunk " << i << " came early";
}

INSTANTIATE_TEST_SUITE_P(Framing, FakeHttpServerStreamTest,
                         ::testing::Values(Response::StreamFraming::Chunked, Response::StreamFraming::CloseDelimited),
                         [](const auto& info) {
                             return info.param == Response::StreamFraming::Chunked ? "Chunked" : "CloseDelimited";
                         });

TEST_F(FakeHttpServerTest, ChunkedBodyAfter100ContinueAndASecondRequestOnTheSameConnection)
{
    FakeHttpServer server;
    server.route("PUT", "/upload", Response::text(200, "stored"));
    server.route("GET", "/status", Response::text(200, "idle"));
    ASSERT_TRUE(server.start());

    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QIODevice::readyRead, &socket, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write("PUT /upload?id=7 HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n"
                 "Expect: 100-continue\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return received.contains("\r\n\r\n"); }));
    EXPECT_EQ(received, "HTTP/1.1 100 Continue\r\n\r\n");
    EXPECT_EQ(server.requestCount(), 0);
    received.clear();

    socket.write("5;name=x\r\nhello\r\n7\r\n, world\r\n0\r\nX-Checksum: 1\r\n\r\n"
                 "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return received.count("HTTP/1.1 200 OK") == 2 && received.endsWith("idle"); }))
        << received.toStdString();
    EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);

    const QList<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].body, "hello, world");
    EXPECT_TRUE(requests[0].chunked);
    EXPECT_EQ(requests[0].query.queryItemValue(QStringLiteral("id")), QStringLiteral("7"));
    EXPECT_EQ(requests[1].path, "/status");
    EXPECT_EQ(requests[0].connection, requests[1].connection);
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(FakeHttpServerTest, RefusesMalformedAndOversizedRequestsAndKeepsServing)
{
    FakeHttpServer server;
    server.setMaxBodyBytes(1024);
    server.route("POST", "/in", Response::text(200, "ok"));
    ASSERT_TRUE(server.start());
    // One byte over the head limit and nothing more, so the server has read all of it when it
    // refuses (unread bytes would turn its close into a reset that can lose the answer).
    QByteArray endlessHead = "POST /in HTTP/1.1\r\nHost: a\r\nX: ";
    endlessHead += QByteArray(64 * 1024 + 1 - endlessHead.size(), 'a');
    const struct {
        const char* name;
        QByteArray request;
        QByteArray statusLine;
    } cases[] = {
        {"garbage line", "HELLO THERE\r\n\r\n", "HTTP/1.1 400 "},
        {"target not a path", "POST in HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400 "},
        {"unknown version", "POST /in HTTP/3.0\r\nHost: a\r\n\r\n", "HTTP/1.1 400 "},
        {"no Host", "POST /in HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 400 "},
        {"header without colon", "POST /in HTTP/1.1\r\nHost: a\r\nNoColon\r\n\r\n", "HTTP/1.1 400 "},
        {"space before colon", "POST /in HTTP/1.1\r\nHost : a\r\n\r\n", "HTTP/1.1 400 "},
        {"bare LF in head", "POST /in HTTP/1.1\r\nHost: a\nX: y\r\n\r\n", "HTTP/1.1 400 "},
        {"length not a number", "POST /in HTTP/1.1\r\nHost: a\r\nContent-Length: 12abc\r\n\r\n", "HTTP/1.1 400 "},
        {"negative length", "POST /in HTTP/1.1\r\nHost: a\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 400 "},
        {"conflicting lengths", "POST /in HTTP/1.1\r\nHost: a\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", "HTTP/1.1 400 "},
        {"length and chunked", "POST /in HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 400 "},
        {"bad chunk size", "POST /in HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", "HTTP/1.1 400 "},
        {"chunk without CRLF", "POST /in HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabcd\r\n", "HTTP/1.1 400 "},
        {"length over the cap", "POST /in HTTP/1.1\r\nHost: a\r\nContent-Length: 1025\r\n\r\n", "HTTP/1.1 413 "},
        {"huge length", "POST /in HTTP/1.1\r\nHost: a\r\nContent-Length: 99999999999999999999\r\n\r\n", "HTTP/1.1 413 "},
        {"chunks over the cap", "POST /in HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n401\r\n", "HTTP/1.1 413 "},
        {"unsupported encoding", "POST /in HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip\r\n\r\n", "HTTP/1.1 501 "},
        {"endless head", endlessHead, "HTTP/1.1 431 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray answer = exchangeRaw(server.port(), c.request);
        EXPECT_TRUE(answer.startsWith(c.statusLine)) << answer.toStdString();
    }
    EXPECT_EQ(server.requestCount(), 0);

    const QByteArray accepted = exchangeRaw(server.port(), "\r\nPOST /in HTTP/1.1\r\nHost: a\r\nContent-Length: 1024\r\n"
                                                           "Connection: close\r\n\r\n" + QByteArray(1024, 'b'));
    EXPECT_TRUE(accepted.startsWith("HTTP/1.1 200 OK\r\n")) << accepted.toStdString();
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].body.size(), 1024);
}

TEST_F(FakeHttpServerTest, HttpsRoundTripTrustsOnlyTheGeneratedCertificate)
{
    if (const QString reason = FakeHttpServer::tlsUnavailableReason(); !reason.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << reason.toStdString();
    FakeHttpServer server(FakeHttpServer::Scheme::Https);
    server.route("GET", "/secure", Response::text(200, "sealed"));
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    EXPECT_EQ(server.url(QStringLiteral("/secure")).scheme(), QStringLiteral("https"));

    // A client that does not add the certificate refuses the server. It has a manager of its
    // own: a manager keeps using the TLS settings of its first connection to a host and port.
    QNetworkAccessManager untrusting;
    untrusting.setProxy(QNetworkProxy::NoProxy);
    std::unique_ptr<QNetworkReply> refused(untrusting.get(QNetworkRequest(server.url(QStringLiteral("/secure")))));
    ASSERT_TRUE(waitUntil([&] { return refused->isFinished(); }));
    EXPECT_EQ(refused->error(), QNetworkReply::SslHandshakeFailedError);
    EXPECT_EQ(server.requestCount(), 0);

    QNetworkRequest trusting(server.url(QStringLiteral("/secure")));
    trusting.setSslConfiguration(FakeHttpServer::clientSslConfiguration());
    const Fetched fetched = fetch(trusting);
    EXPECT_EQ(fetched.error, QNetworkReply::NoError);
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.body, "sealed");
    EXPECT_EQ(server.requestCount(), 1);
}
