#include "text/TextPolishingBackends.h"

#include "text/TextPolishingEndpointPolicy.h"
#include "text/TextPolisherFake.h"

#include "support/FakeHttpServer.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

namespace ploxen {
namespace {

using test::FakeHttpServer;
using test::finishOn;
using test::finishOnEventLoop;
using test::VirtualTime;
using Kind = TextPolishingBackendError::Kind;

TEST(TextPolishingBackendError, ClassificationTable)
{
    struct Case {
        BackendFailureSource failure;
        Kind kind;
        bool retryable;
        QString code;
        std::optional<qint64> status;
    };
    const Case cases[] = {
        {CallCancelled{}, Kind::cancelled, false, QStringLiteral("cancelled"), std::nullopt},
        {TransportFailure{QNetworkReply::OperationCanceledError}, Kind::cancelled, false, QStringLiteral("cancelled"), std::nullopt},
        {TransportFailure{QNetworkReply::TimeoutError}, Kind::timeout, true, QStringLiteral("transport_timeout"), std::nullopt},
        {TransportFailure{QNetworkReply::ConnectionRefusedError}, Kind::server, true,
         QStringLiteral("transport_failure_") + QString::number(int(QNetworkReply::ConnectionRefusedError)), std::nullopt},
        {JsonDecodingFailure{}, Kind::malformedResponse, false, QStringLiteral("malformed_response"), std::nullopt},
        {ManagedBackendError{ManagedBackendError::Kind::notAuthenticated, 0, QStringLiteral("expired"), {}}, Kind::authentication, false,
         QStringLiteral("proxy_auth"), std::nullopt},
        {ManagedBackendError{ManagedBackendError::Kind::transcriptionFailed, 0, {}, {}}, Kind::server, true, QStringLiteral("proxy_server"), std::nullopt},
        {ManagedBackendError{ManagedBackendError::Kind::httpFailure, 429, {}, {}}, Kind::rateLimited, true, QStringLiteral("http_rate_limited"), 429},
        {ManagedBackendError{ManagedBackendError::Kind::notConfigured, 0, {}, {}}, Kind::invalidConfiguration, false,
         QStringLiteral("invalid_configuration"), std::nullopt},
        {ChatClientError{401, {}}, Kind::authentication, false, QStringLiteral("http_auth"), 401},
        {ChatClientError{403, {}}, Kind::authentication, false, QStringLiteral("http_auth"), 403},
        {ChatClientError{404, {}}, Kind::server, false, QStringLiteral("http_rejected"), 404},
        {ChatClientError{503, {}}, Kind::server, true, QStringLiteral("http_server"), 503},
        {ChatClientError{408, {}}, Kind::timeout, true, QStringLiteral("http_timeout"), 408},
        {ChatClientError{-1, {}}, Kind::server, false, QStringLiteral("backend_failure"), std::nullopt},
        {ChatClientError{-2, {}}, Kind::server, false, QStringLiteral("backend_failure"), std::nullopt},
        {OtherBackendFailure{QStringLiteral("anything")}, Kind::server, false, QStringLiteral("backend_failure"), std::nullopt},
    };
    for (const Case& c : cases) {
        const TextPolishingBackendError error = TextPolishingBackendErrorClassifier::classify(c.failure);
        EXPECT_EQ(error.kind, c.kind) << c.code.toStdString();
        EXPECT_EQ(error.isRetryable, c.retryable) << c.code.toStdString();
        EXPECT_EQ(error.diagnosticCode, c.code);
        EXPECT_EQ(error.statusCode, c.status) << c.code.toStdString();
        EXPECT_EQ(error.isCancellation, c.kind == Kind::cancelled) << c.code.toStdString();
        // A classified record survives any number of re-classifications.
        EXPECT_EQ(TextPolishingBackendErrorClassifier::classify(BackendFailureSource(error)), error);
    }
}

TEST(TextPolishingEndpointPolicy, BaseAddressesTable)
{
    struct Case {
        const char* base;
        bool allowLoopbackHttp;
        const char* expected;  // nullptr: rejected
    };
    const Case cases[] = {
        {"HTTPS://API.Example.com/api/", false, "https://api.example.com/api/chat/completions"},
        {"https://api.example.com", false, "https://api.example.com/chat/completions"},
        {"https://api.example.com/v1/chat/completions/", false, "https://api.example.com/v1/chat/completions"},
        {"  https://api.example.com/v1//  ", false, "https://api.example.com/v1/chat/completions"},
        {"https://api.example.com/v1?x=1", false, nullptr},
        {"https://api.example.com/v1?", false, nullptr},
        {"https://api.example.com/v1#frag", false, nullptr},
        {"https://user:pw@api.example.com/v1", false, nullptr},
        {"http://localhost:8080/api", false, nullptr},
        {"http://localhost:8080/api", true, "http://localhost:8080/api/chat/completions"},
        {"http://example.com/api", true, nullptr},
        {"ftp://example.com/api", false, nullptr},
        {"not a url", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases) {
        const auto url = TextPolishingEndpointPolicy::chatCompletionsURL(QString::fromUtf8(c.base), c.allowLoopbackHttp);
        if (!c.expected) {
            ASSERT_FALSE(url.ok()) << c.base;
            EXPECT_EQ(url.error(), TextPolishingBackendError::invalidConfiguration());
        } else {
            ASSERT_TRUE(url.ok()) << c.base;
            EXPECT_EQ(url.value().toString(), QString::fromUtf8(c.expected));
        }
    }
    EXPECT_EQ(TextPolishingEndpointPolicy::modelsURL(QStringLiteral("http://127.0.0.1:9000/api"), true).value().toString(),
              QStringLiteral("http://127.0.0.1:9000/api/models"));
}

TEST(TextPolishingChatResponseDecoder, BodiesTable)
{
    struct Case {
        QByteArray body;
        std::optional<QString> text;
        std::optional<Kind> error;
    };
    const Case cases[] = {
        {test::chatCompletionBody(QStringLiteral("\n  Hello.  \n")), QStringLiteral("Hello."), std::nullopt},
        {test::chatCompletionBody(QStringLiteral("   ")), std::nullopt, Kind::emptyResponse},
        {R"({"choices":[]})", std::nullopt, Kind::malformedResponse},
        {R"({"choices":[{"message":{"content":" "}},{"message":{"content":"later"}}]})", std::nullopt, Kind::emptyResponse},
        {R"({"choices":[{"message":{"content":null}}]})", std::nullopt, Kind::malformedResponse},
        {R"({"choices":[{"text":"x"}]})", std::nullopt, Kind::malformedResponse},
        {"not json", std::nullopt, Kind::malformedResponse},
    };
    for (const Case& c : cases) {
        const auto decoded = TextPolishingChatResponseDecoder::text(c.body);
        if (c.text) {
            ASSERT_TRUE(decoded.ok()) << c.body.constData();
            EXPECT_EQ(decoded.value(), *c.text);
        } else {
            ASSERT_FALSE(decoded.ok()) << c.body.constData();
            EXPECT_EQ(decoded.error().kind, *c.error) << c.body.constData();
        }
    }
}

CloudTextPolishingBackendRequest cloudRequest(const CloudTextChatConfiguration& configuration)
{
    return {configuration,
            {{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), QStringLiteral("Be brief.")}},
             {{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), QStringLiteral("hello")}}},
            0.5,
            160,
            false};
}

TEST(DirectOpenAICompatibleTextPolishingClient, PostsTheChatCompletionAndMapsEachReply)
{
    if (!FakeHttpServer::tlsUnavailableReason().isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << FakeHttpServer::tlsUnavailableReason().toStdString();
    FakeHttpServer server(FakeHttpServer::Scheme::Https);
    server.route("POST", "/v1/chat/completions",
                 QList<FakeHttpServer::Response>{FakeHttpServer::Response::json(200, test::chatCompletionBody(QStringLiteral(" Hi! \n"))),
                                                 FakeHttpServer::Response::json(201, test::chatCompletionBody(QStringLiteral("x"))),
                                                 FakeHttpServer::Response::json(429, QByteArray("{}")),
                                                 FakeHttpServer::Response::json(200, QByteArray(R"({"choices":[]})"))});
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    QNetworkAccessManager network;
    DirectOpenAICompatibleTextPolishingClient client(&network, &Scheduler::main(), FakeHttpServer::clientSslConfiguration());
    CloudTextChatConfiguration configuration{QStringLiteral("openai"), QStringLiteral("sk-key"),
                                             server.url(QStringLiteral("/v1/")).toString(), QStringLiteral("gpt-x"),
                                             QStringLiteral("openai-byok-direct"), CloudTextCredentialMode::directBYOK};

    const auto ok = finishOnEventLoop(client.complete(cloudRequest(configuration), TextPolishingDeadline(5000), {}));
    ASSERT_TRUE(ok.ok()) << ok.error().diagnosticCode.toStdString();
    EXPECT_EQ(ok.value(), QStringLiteral("Hi!"));
    const test::RecordedRequest sent = server.requests().first();
    EXPECT_EQ(sent.header("authorization"), QByteArray("Bearer sk-key"));
    EXPECT_EQ(sent.header("content-type"), QByteArray("application/json"));
    const QJsonObject body = sent.json().object();
    EXPECT_EQ(body.value(QStringLiteral("model")).toString(), QStringLiteral("gpt-x"));
    EXPECT_EQ(body.value(QStringLiteral("max_tokens")).toInt(), 160);
    EXPECT_EQ(body.value(QStringLiteral("reasoning_effort")).toString(), QStringLiteral("none"));
    EXPECT_FALSE(body.value(QStringLiteral("store")).toBool(true));
    EXPECT_FALSE(body.contains(QStringLiteral("response_format")));
    EXPECT_EQ(body.value(QStringLiteral("messages")).toArray().size(), 2);

    const auto created = finishOnEventLoop(client.complete(cloudRequest(configuration), TextPolishingDeadline(5000), {}));
    EXPECT_EQ(created.error(), TextPolishingBackendError::httpStatus(201));
    const auto limited = finishOnEventLoop(client.complete(cloudRequest(configuration), TextPolishingDeadline(5000), {}));
    EXPECT_EQ(limited.error().kind, Kind::rateLimited);
    EXPECT_EQ(limited.error().statusCode, 429);
    const auto noChoices = finishOnEventLoop(client.complete(cloudRequest(configuration), TextPolishingDeadline(5000), {}));
    EXPECT_EQ(noChoices.error().kind, Kind::malformedResponse);
}

TEST(DirectOpenAICompatibleTextPolishingClient, RefusesUnsafeEndpointsAndKeysBeforeSendingAnything)
{
    QNetworkAccessManager network;
    DirectOpenAICompatibleTextPolishingClient client(&network, &Scheduler::main());
    CloudTextChatConfiguration plainHttp{QStringLiteral("other"), QStringLiteral("k"), QStringLiteral("http://127.0.0.1:1/v1"),
                                         QStringLiteral("m"), QStringLiteral("t"), CloudTextCredentialMode::directBYOK};
    EXPECT_EQ(finishOnEventLoop(client.complete(cloudRequest(plainHttp), TextPolishingDeadline(1000), {})).error(),
              TextPolishingBackendError::invalidConfiguration());
    CloudTextChatConfiguration smuggled = plainHttp;
    smuggled.baseURL = QStringLiteral("https://127.0.0.1:1/v1");
    smuggled.apiKey = QStringLiteral("k\r\nX-Injected: 1");
    EXPECT_EQ(finishOnEventLoop(client.complete(cloudRequest(smuggled), TextPolishingDeadline(1000), {})).error(),
              TextPolishingBackendError::invalidConfiguration());
    // Only the exact provider "openai" gets the OpenAI-only keys; JSON mode adds its format.
    CloudTextPolishingBackendRequest request = cloudRequest(plainHttp);
    request.configuration.provider = QStringLiteral("OpenAI");
    request.jsonMode = true;
    const QJsonObject body = QJsonDocument::fromJson(DirectOpenAICompatibleTextPolishingClient::requestBody(request)).object();
    EXPECT_FALSE(body.contains(QStringLiteral("reasoning_effort")));
    EXPECT_FALSE(body.contains(QStringLiteral("store")));
    EXPECT_EQ(body.value(QStringLiteral("response_format")).toObject().value(QStringLiteral("type")).toString(),
              QStringLiteral("json_object"));
}

TEST(GroqTextPolishingBackendAdapter, ConvertsMessagesAndRefusesIncompleteOnes)
{
    VirtualTime time;
    test::FakeGroqClient groq;
    groq.script = {{QStringLiteral("\n done \n"), Duration(0)}};
    GroqTextPolishingBackendAdapter adapter(&groq);
    CloudTextPolishingBackendRequest request = cloudRequest(test::PolisherFixture::groqConfiguration());
    request.messages.append({{QStringLiteral("role"), QStringLiteral("tool")}, {QStringLiteral("content"), QStringLiteral("x")}});
    const auto answer = finishOn(time, adapter.complete(request, TextPolishingDeadline(2500), {}));
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value(), QStringLiteral("done"));
    ASSERT_EQ(groq.completions.size(), 1u);
    const PolishChatCompletionClient::Completion& sent = groq.completions.front();
    EXPECT_EQ(sent.timeoutMs, 2500);
    EXPECT_EQ(sent.baseURL, QStringLiteral("https://api.groq.example/openai/v1/chat/completions"));
    EXPECT_EQ(sent.continueOnLengthStops, 0);
    ASSERT_EQ(sent.messages.size(), 3);
    EXPECT_EQ(sent.messages[0].role, PolishChatCompletionClient::Message::Role::system);
    EXPECT_EQ(sent.messages[2].role, PolishChatCompletionClient::Message::Role::user);

    request.messages.append({{QStringLiteral("role"), QStringLiteral("user")}});
    EXPECT_EQ(finishOn(time, adapter.complete(request, TextPolishingDeadline(2500), {})).error(),
              TextPolishingBackendError::invalidConfiguration());
    EXPECT_EQ(groq.completions.size(), 1u) << "nothing may be sent for an incomplete message";

    groq.script = {{CloudCallFailure(ChatClientError{503, {}}), Duration(0)}};
    EXPECT_EQ(finishOn(time, adapter.complete(cloudRequest(test::PolisherFixture::groqConfiguration()), TextPolishingDeadline(100), {}))
                  .error()
                  .diagnosticCode,
              QStringLiteral("http_server"));
}

TEST(ManagedProxyTextPolishingBackendAdapter, ChoosesTheRouteByTheExactProvider)
{
    VirtualTime time;
    test::FakeManagedChat managed(time);
    ManagedProxyTextPolishingBackendAdapter adapter(&managed);
    for (const char* provider : {"openai", "OpenAI", "groq"}) {
        const auto answer = finishOn(
            time, adapter.complete(cloudRequest(test::PolisherFixture::managedConfiguration(QString::fromUtf8(provider))),
                                   TextPolishingDeadline(1800), {}));
        EXPECT_TRUE(answer.ok());
    }
    EXPECT_EQ(managed.routes, (QStringList{QStringLiteral("openai"), QStringLiteral("chat"), QStringLiteral("chat")}));
    EXPECT_EQ(managed.completions.front().timeoutMs, 1800);

    managed.script = {{CloudCallFailure(ManagedBackendError{ManagedBackendError::Kind::notAuthenticated, 0, {}, {}}), Duration(0)}};
    EXPECT_EQ(finishOn(time, adapter.complete(cloudRequest(test::PolisherFixture::managedConfiguration()), TextPolishingDeadline(10), {}))
                  .error()
                  .diagnosticCode,
              QStringLiteral("proxy_auth"));
}

TEST(LocalTextPolishingBackendAdapter, RacesTheModelAgainstItsDeadline)
{
    VirtualTime time;
    test::FakeLocalRuntime runtime(time);
    LocalTextPolishingBackendAdapter adapter(&runtime, &time.scheduler());
    LocalTextPolishingBackendRequest request;
    request.text = QStringLiteral("hello");

    runtime.script = {{QStringLiteral(" fast answer "), std::chrono::milliseconds(100)}};
    std::optional<TextPolishingBackendAnswer> fast;
    auto first = test::storeResult(adapter.complete(request, TextPolishingDeadline::interactive()), &fast);
    time.advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(fast.has_value());
    ASSERT_TRUE(fast->ok()) << fast->error().diagnosticCode.toStdString();
    EXPECT_EQ(fast->value(), QStringLiteral("fast answer"));
    time.advance(std::chrono::seconds(10));
    EXPECT_EQ(runtime.deadlineCancellations, 0) << "a pass that wins never hears of its deadline";

    // A model that takes 12 s against 8 s: the caller hears "deadline_exceeded" at 8 s, the
    // inference is stopped once, and the late answer is dropped.
    runtime.script = {{QStringLiteral("late answer"), std::chrono::seconds(12)}};
    std::optional<TextPolishingBackendAnswer> late;
    auto collector = test::storeResult(adapter.complete(request, TextPolishingDeadline::interactive()), &late);
    time.advance(std::chrono::milliseconds(7999));
    EXPECT_FALSE(late.has_value());
    time.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->error(), TextPolishingBackendError::timeout());
    EXPECT_EQ(runtime.deadlineCancellations, 1);
    time.advance(std::chrono::seconds(10));
    EXPECT_EQ(runtime.deadlineCancellations, 1);

    // A caller that cancels gets `cancelled` at once; the inference is told to stop once.
    runtime.script = {{QStringLiteral("never"), std::chrono::seconds(5)}};
    CancellationToken token;
    std::optional<TextPolishingBackendAnswer> cancelled;
    auto second = test::storeResult(adapter.complete(request, TextPolishingDeadline::interactive(), token), &cancelled);
    time.advance(std::chrono::milliseconds(10));
    token.cancel();
    time.settle();
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_EQ(cancelled->error(), TextPolishingBackendError::cancelled());
    EXPECT_EQ(runtime.deadlineCancellations, 2);

    // The runtime's own failure is a backend failure, not a timeout.
    runtime.script = {{LocalModelPolishFailure{LocalModelPolishFailure::Kind::modelNotReady, QStringLiteral("cold")}, Duration(0)}};
    EXPECT_EQ(finishOn(time, adapter.complete(request, TextPolishingDeadline(0))).error().diagnosticCode, QStringLiteral("backend_failure"));
}

TEST(TextPolishingDeadline, RaisesAnythingBelowOneMillisecond)
{
    EXPECT_EQ(TextPolishingDeadline(0).milliseconds, 1);
    EXPECT_EQ(TextPolishingDeadline(-5).milliseconds, 1);
    EXPECT_EQ(TextPolishingDeadline::interactive().milliseconds, 8000);
    EXPECT_EQ(TextPolishingDeadline::streaming().milliseconds, 4000);
}

}  // namespace
}  // namespace ploxen
