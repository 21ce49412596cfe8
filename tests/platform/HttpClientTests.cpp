// The HTTP layer against the loopback fake server: what is refused before sending, the deadline
// of the whole exchange on injected time, cancellation, the size cap, a connection cut mid-body,
// and TLS to a server the client was told to trust.

#include "platform/HttpClient.h"

#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/RealComponents.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::FakeHttpServer;
using Response = FakeHttpServer::Response;
using HttpOutcome = Result<HttpResponse, HttpError>;

// GoogleTest builds a new fixture for each test, so routes, request counts and the clock never
// carry over from one test to the next. The client is built on the scheduler of the virtual clock,
// which therefore has to be declared before it.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.route("GET", "/ok", Response::json(200, QByteArray(R"({"fine":true})")));
        // Sends back the body and one request header, so a single exchange shows that both arrive
        // at the server and that both parts of its answer reach the caller.
        server.route("POST", "/echo", [](const test::RecordedRequest& request) {
            return Response::text(201, request.body).withHeader("X-Seen", request.header("x-key"));
        });
        server.route("GET", "/stall", Response::stall());
        // The body is 200 bytes long, but the connection drops after 20 of them.
        server.route("GET", "/cut", Response::dropMidBody(200, QByteArray(200, 'a'), 20));
        server.route("GET", "/big", Response::text(200, QByteArray(4096, 'b')));
        server.route("GET", "/missing", Response::text(404, "nope"));
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    }

    // The timeout runs on the virtual clock, so in a test that does not advance the time it cannot
    // be what ends the exchange.
    HttpRequest get(const QString& path)
    {
        HttpRequest request;
        request.url = server.url(path);
        request.timeout = std::chrono::seconds(30);
        return request;
    }

    test::VirtualTime time;
    HttpClient client{time.scheduler()};
    FakeHttpServer server;
};

TEST_F(HttpClientTest, AnAnswerOfAnyStatusComesBackWithItsBodyAndHeaders)
{
    HttpRequest post = get(QStringLiteral("/echo"));
    post.method = "POST";
    post.body = "payload";
    post.setHeader("X-Key", "abc");
    // Any answer received counts as success, 404 included; errors are kept for exchanges that
    // fail. Header names are matched without regard to case: X-Key is read as x-key by the server,
    // and X-Seen as x-seen here.
    const HttpOutcome echoed = test::finishOnEventLoop(client.send(post));
    ASSERT_TRUE(echoed.ok()) << echoed.error().description().toStdString();
    EXPECT_EQ(echoed.value().status, 201);
    EXPECT_EQ(echoed.value().body, "payload");
    EXPECT_EQ(echoed.value().header("x-seen"), "abc");

    const HttpOutcome missing = test::finishOnEventLoop(client.send(get(QStringLiteral("/missing"))));
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing.value().status, 404);
    EXPECT_EQ(missing.value().body, "nope");
}

TEST_F(HttpClientTest, AHeaderValueWithAControlCharacterIsRefusedBeforeAnythingIsSent)
{
    // The length is passed with "a\0b" because the constructor would otherwise stop at the NUL and
    // leave a harmless "a". Tab and DEL are refused as well, not only line breaks.
    for (const QByteArray& value : {QByteArray("key\r\nX-Injected: 1"), QByteArray("key\n"), QByteArray("a\0b", 3),
                                    QByteArray("tab\tinside"), QByteArray("del\x7f")}) {
        HttpRequest request = get(QStringLiteral("/ok"));
        request.setHeader("Authorization", "Bearer " + value);
        const HttpOutcome outcome = test::finishOnEventLoop(client.send(request));
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().kind, HttpError::Kind::invalidRequest);
        // The error names the header, never its value.
        EXPECT_FALSE(outcome.error().description().contains(QStringLiteral("key")));
    }
    // Gives a request sent by mistake the chance to reach the server before the count is taken.
    test::processEvents();
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(HttpClientTest, TheWholeExchangeEndsAtItsDeadlineOnTheInjectedClock)
{
    HttpRequest request = get(QStringLiteral("/stall"));
    request.timeout = std::chrono::seconds(150);
    std::optional<HttpOutcome> outcome;
    auto running = test::storeResult(client.send(request), &outcome);
    // The clock moves only once the request is at the server, so the time runs out while the
    // answer is awaited: after 149 of 150 seconds nothing has ended, and one more second ends it.
    ASSERT_TRUE(server.waitForRequests(1));
    time.advance(std::chrono::seconds(149));
    test::processEvents();
    EXPECT_FALSE(outcome.has_value());
    time.advance(std::chrono::seconds(1));
    // Advancing the clock only triggers the deadline; the result may still need turns of the real
    // event loop to arrive.
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().kind, HttpError::Kind::timedOut);
}

TEST_F(HttpClientTest, CancellingTheTokenAbortsTheExchange)
{
    CancellationToken token;
    std::optional<HttpOutcome> outcome;
    auto running = test::storeResult(client.send(get(QStringLiteral("/stall")), token), &outcome);
    ASSERT_TRUE(server.waitForRequests(1));
    // The exchange is under way by now and the clock has not moved, so only the token can end it.
    token.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().kind, HttpError::Kind::cancelled);
}

TEST_F(HttpClientTest, ABodyCutShortOrTooLargeIsAnError)
{
    // Without streaming, the caller gets no partial body: the 20 bytes that came are dropped in
    // favour of the error.
    const HttpOutcome cut = test::finishOnEventLoop(client.send(get(QStringLiteral("/cut"))));
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error().kind, HttpError::Kind::transport);
    // Streamed, the pieces before the cut are handed on and the exchange still fails.
    QByteArray handedOn;
    const HttpOutcome streamedCut = test::finishOnEventLoop(
        client.stream(get(QStringLiteral("/cut")), [&handedOn](const QByteArray& piece) { handedOn += piece; }));
    ASSERT_FALSE(streamedCut.ok());
    EXPECT_EQ(streamedCut.error().kind, HttpError::Kind::transport);
    // The detail is the name of Qt's network error, which tells a cut connection from other
    // transport failures.
    EXPECT_EQ(streamedCut.error().detail, QStringLiteral("RemoteHostClosedError"));
    EXPECT_EQ(handedOn, QByteArray(20, 'a'));

    HttpRequest big = get(QStringLiteral("/big"));
    // The body has 4096 bytes, so it passes this limit, and the caller gets an error rather than
    // the first 1000 bytes.
    big.maximumResponseBytes = 1000;
    const HttpOutcome tooLarge = test::finishOnEventLoop(client.send(big));
    ASSERT_FALSE(tooLarge.ok());
    EXPECT_EQ(tooLarge.error().kind, HttpError::Kind::responseTooLarge);
}

TEST_F(HttpClientTest, NobodyListeningIsATransportError)
{
    // The server was started by the fixture, so the address is a real one where nothing listens
    // any more. The description must not reveal that address.
    server.stop();
    const HttpOutcome outcome = test::finishOnEventLoop(client.send(get(QStringLiteral("/ok"))));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().kind, HttpError::Kind::transport);
    EXPECT_FALSE(outcome.error().description().contains(QStringLiteral("127.0.0.1")));
}

TEST(HttpClientTls, AServerIsReachedOverTlsOnlyWhenItsCertificateIsTrusted)
{
    if (const QString reason = FakeHttpServer::tlsUnavailableReason(); !reason.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << reason.toStdString();
    FakeHttpServer server(FakeHttpServer::Scheme::Https);
    server.route("GET", "/ok", Response::json(200, QByteArray("{}")));
    ASSERT_TRUE(server.start());
    HttpRequest request;
    request.url = server.url(QStringLiteral("/ok"));

    // Both clients send the same request to the same server, so the TLS configuration is the only
    // difference between them. They use the main scheduler, as no virtual clock is involved here.
    HttpClient distrusting(Scheduler::main());
    const HttpOutcome refused = test::finishOnEventLoop(distrusting.send(request));
    ASSERT_FALSE(refused.ok());
    // A failed handshake is reported like any other connection failure, with no kind of its own.
    EXPECT_EQ(refused.error().kind, HttpError::Kind::transport);

    HttpClient trusting(Scheduler::main());
    trusting.setSslConfiguration(FakeHttpServer::clientSslConfiguration());
    const HttpOutcome answered = test::finishOnEventLoop(trusting.send(request));
    ASSERT_TRUE(answered.ok()) << answered.error().description().toStdString();
    EXPECT_EQ(answered.value().status, 200);
}

TEST(HttpClientHeaders, SafeValuesHaveNoControlCharacters)
{
    EXPECT_TRUE(HttpClient::isSafeHeaderValue(QByteArray("Bearer gsk_abc-123")));
    // Letters beyond ASCII are allowed, but U+0085 below is refused: it is a control character
    // too, though it lies outside ASCII.
    EXPECT_TRUE(HttpClient::isSafeHeaderValue(QStringLiteral("Bearer ü")));
    EXPECT_FALSE(HttpClient::isSafeHeaderValue(QStringLiteral("a\u0085b")));
    EXPECT_FALSE(HttpClient::isSafeHeaderValue(QStringLiteral("a\rb")));
}

}  // namespace
}  // namespace ploxen
