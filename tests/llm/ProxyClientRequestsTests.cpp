// The managed functions against the loopback backend: the device-credential frame and its 401
// codes, answers dropped after an account switch, web search, screen analysis, feedback and the
// connectors, and the unconfigured client.

#include "support/ManagedBackendHarness.h"

#include "support/LogCapture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::ManagedBackendHarness;
using Response = test::FakeHttpServer::Response;

#define REQUIRE_BACKEND(h)                           \
    if (!(h).unavailable.isEmpty())                  \
    PLOXEN_MISSING_REAL_COMPONENT() << (h).unavailable.toStdString()

QList<QMap<QString, QString>> oneTurn()
{
    return {{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), QStringLiteral("hi")}}};
}

TEST(ProxyClientRequests, ChatBodiesCarryExactlyTheirKeysAndTheDeviceHeaders)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    h.signIn();
    ASSERT_TRUE(h.issue().ok());
    ASSERT_TRUE(test::finishOnEventLoop(h.client->chatCompletion(QStringLiteral("m"), oneTurn())).ok());
    ASSERT_TRUE(test::finishOnEventLoop(h.client->chatCompletion(QStringLiteral("m"), oneTurn(), 0.1, 1024, true)).ok());
    ASSERT_TRUE(test::finishOnEventLoop(h.client->openAIChatCompletion(QStringLiteral("m"), {QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}}})).ok());
    const auto research = h.backend.requestsTo("/functions/v1/research-chat");
    ASSERT_EQ(research.size(), 2);
    EXPECT_EQ(research[0].json().object().keys(), (QStringList{"max_tokens", "messages", "model", "temperature"}));
    EXPECT_EQ(research[1].json().object().value(QStringLiteral("response_format")).toObject().value(QStringLiteral("type")),
              QStringLiteral("json_object"));
    EXPECT_EQ(research[0].header("x-ploxen-install-id"), h.client->installID().toUtf8());
    EXPECT_FALSE(research[0].header("x-ploxen-cloud-session").isEmpty());
    EXPECT_EQ(research[0].header("apikey"), h.backend.anonKey().toUtf8());
    const auto agent = h.backend.requestsTo("/functions/v1/agent-openai/v1/chat/completions");
    ASSERT_EQ(agent.size(), 1);
    EXPECT_EQ(agent[0].json().object().value(QStringLiteral("reasoning_effort")), QStringLiteral("none"));
    EXPECT_EQ(agent[0].json().object().value(QStringLiteral("store")), false);
    EXPECT_EQ(agent[0].json().object().keys().size(), 6);
}

TEST(ProxyClientRequests, EachAuthorisationCodeClearsWhatItNames)
{
    struct Case {
        QByteArray body;
        std::optional<ProxyAuthCode> code;
        bool keepsDevice;
        bool keepsSession;
        QString description;
        QString loggedCode;
    };
    const QList<Case> cases = {
        {R"({"error":"expired","code":"DEVICE_TOKEN_EXPIRED"})", ProxyAuthCode::deviceTokenExpired, false, false,
         QStringLiteral("Managed cloud authentication expired. Please try again."), QStringLiteral("DEVICE_TOKEN_EXPIRED")},
        {R"({"error":"gone","code":"CLOUD_SESSION_EXPIRED"})", ProxyAuthCode::cloudSessionExpired, true, false,
         QStringLiteral("Cloud session expired. Please try again."), QStringLiteral("CLOUD_SESSION_EXPIRED")},
        {R"({"error":"who are you","code":"INSTALL_ID_MISSING"})", ProxyAuthCode::installIDMissing, true, true,
         QStringLiteral("who are you"), QStringLiteral("INSTALL_ID_MISSING")},
        {R"({"error":"new code","code":"SOMETHING_NEW"})", std::nullopt, true, true, QStringLiteral("new code"), QStringLiteral("UNKNOWN")},
        {"plain text refusal", std::nullopt, true, true, QStringLiteral("plain text refusal"), QStringLiteral("UNKNOWN")},
    };
    for (const Case& c : cases) {
        ManagedBackendHarness h;
        REQUIRE_BACKEND(h);
        h.signIn();
        ASSERT_TRUE(h.issue().ok());
        h.backend.failNext("/functions/v1/research-chat", Response::json(401, c.body));
        test::LogCapture log;
        const auto outcome = test::finishOnEventLoop(h.client->chatCompletion(QStringLiteral("m"), oneTurn()));
        ASSERT_FALSE(outcome.ok());
        EXPECT_TRUE(outcome.error().isNotAuthenticated()) << c.body.toStdString();
        EXPECT_EQ(outcome.error().proxy.authCode, c.code) << c.body.toStdString();
        EXPECT_EQ(outcome.error().description(), c.description) << c.body.toStdString();
        EXPECT_EQ(h.client->hasDeviceToken(), c.keepsDevice) << c.body.toStdString();
        EXPECT_EQ(h.client->hasCloudSession(), c.keepsSession) << c.body.toStdString();
        EXPECT_EQ(h.client->lastAuthCode(), c.code);
        EXPECT_TRUE(log.contains({QStringLiteral("research-chat returned 401"), QStringLiteral("code=") + c.loggedCode}));
    }
}

TEST(ProxyClientRequests, TheNextSuccessClearsThePublishedFailureAndOtherStatusesAreHttpFailures)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    h.signIn();
    ASSERT_TRUE(h.issue().ok());
    h.backend.failNext("/functions/v1/research-chat", Response::json(401, QByteArray(R"({"error":"x","code":"INSTALL_ID_MISSING"})")));
    h.backend.failNext("/functions/v1/research-chat", Response::text(201, "created"));
    h.backend.failNext("/functions/v1/research-chat", Response::text(500, "boom"));
    (void)test::finishOnEventLoop(h.client->chatCompletion(QStringLiteral("m"), oneTurn()));
    ASSERT_EQ(h.client->lastAuthCode(), ProxyAuthCode::installIDMissing);
    for (int status : {201, 500}) {
        const auto outcome = test::finishOnEventLoop(h.client->chatCompletion(QStringLiteral("m"), oneTurn()));
        ASSERT_FALSE(outcome.ok());
        EXPECT_TRUE(outcome.error().isProxy(ProxyError::Case::httpFailure));
        EXPECT_EQ(outcome.error().proxy.statusCode, status);
        EXPECT_EQ(h.client->lastAuthCode(), ProxyAuthCode::installIDMissing);
    }
    ASSERT_TRUE(test::finishOnEventLoop(h.client->chatCompletion(QStringLiteral("m"), oneTurn())).ok());
    EXPECT_EQ(h.client->lastAuthCode(), std::nullopt);
    EXPECT_EQ(h.client->lastAuthMessage(), std::nullopt);
}

TEST(ProxyClientRequests, AnAnswerArrivingAfterAnAccountSwitchIsDroppedUnread)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    h.signIn();
    ASSERT_TRUE(h.issue().ok());
    h.backend.failNext("/functions/v1/research-chat",
                       Response::json(401, QByteArray(R"({"error":"x","code":"DEVICE_TOKEN_REVOKED"})")).withDelay(std::chrono::milliseconds(300)));
    std::optional<ManagedResult<QByteArray>> outcome;
    auto task = test::storeResult(h.client->chatCompletion(QStringLiteral("m"), oneTurn()), &outcome);
    ASSERT_TRUE(h.backend.server().waitForRequests(2));
    h.signIn(QStringLiteral("bob@example.com"));
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().kind, ManagedCallError::Kind::cancelled);
    EXPECT_EQ(h.client->lastAuthCode(), std::nullopt);
}

TEST(ProxyClientRequests, WithoutADeviceTokenNothingIsSentAndTheUnconfiguredClientSaysSo)
{
    ManagedBackendHarness h(/*configured*/ false);
    REQUIRE_BACKEND(h);
    h.signIn();
    const auto noToken = test::finishOnEventLoop(h.client->chatCompletion(QStringLiteral("m"), oneTurn()));
    ASSERT_FALSE(noToken.ok());
    EXPECT_EQ(noToken.error().proxy.authCode, ProxyAuthCode::deviceTokenMissing);

    const auto feedback = test::finishOnEventLoop(h.client->submitFeedback(FeedbackEntry::make(5, QStringLiteral("great"))));
    ASSERT_FALSE(feedback.ok());
    EXPECT_TRUE(feedback.error().isProxy(ProxyError::Case::notConfigured));
    EXPECT_TRUE(feedback.error().description().contains(QStringLiteral("not configured")));
    EXPECT_FALSE(feedback.error().description().contains(QStringLiteral("Groq")));
    EXPECT_EQ(h.backend.server().requestCount(), 0);
}

TEST(ProxyClientRequests, WebSearchTrimsClampsAndDecodesStrictly)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    h.signIn();
    ASSERT_TRUE(h.issue().ok());
    const auto blank = test::finishOnEventLoop(h.client->webSearch(QStringLiteral(" \n ")));
    ASSERT_TRUE(blank.ok());
    EXPECT_TRUE(blank.value().isEmpty());
    EXPECT_TRUE(h.backend.requestsTo("/functions/v1/web-search").isEmpty());

    h.backend.setWebSearchReply(R"({"results":[{"title":"T","url":"https://a.example","snippet":"S"}],"total":40})");
    for (const auto& [asked, sent] : QList<std::pair<int, int>>{{0, 1}, {50, 12}, {8, 8}}) {
        const auto outcome = test::finishOnEventLoop(h.client->webSearch(QStringLiteral("  ploxen  "), asked));
        ASSERT_TRUE(outcome.ok());
        EXPECT_EQ(outcome.value().size(), 1);
        const QJsonObject body = h.backend.requestsTo("/functions/v1/web-search").last().json().object();
        EXPECT_EQ(body.value(QStringLiteral("max_results")).toInt(), sent);
        EXPECT_EQ(body.value(QStringLiteral("query")), QStringLiteral("ploxen"));
    }
    h.backend.setWebSearchReply(R"({"results":[{"title":"T","url":"u","snippet":null}]})");
    const auto broken = test::finishOnEventLoop(h.client->webSearch(QStringLiteral("x")));
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().kind, ManagedCallError::Kind::decoding);
}

TEST(ProxyClientRequests, ScreenAnalysisSendsOnlyPresentOptionalsAndKeepsItsOwnFailure)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    h.signIn();
    ASSERT_TRUE(h.issue().ok());
    DeepScreenAnalysisRequestPayload request;
    request.text = QStringLiteral("screen text");
    request.captureWarnings.clear();
    ASSERT_TRUE(test::finishOnEventLoop(h.client->deepScreenAnalysis(request)).ok());
    const QJsonObject sent = h.backend.requestsTo("/functions/v1/screen-analysis").last().json().object();
    EXPECT_FALSE(sent.contains(QStringLiteral("language_hint")));
    EXPECT_FALSE(sent.contains(QStringLiteral("app_name")));
    EXPECT_TRUE(sent.value(QStringLiteral("capture_warnings")).isArray());

    h.backend.failNext("/functions/v1/screen-analysis", Response::text(500, "model overloaded"));
    const auto failed = test::finishOnEventLoop(h.client->deepScreenAnalysis(request));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().description(), QStringLiteral("Managed screen analysis failed: model overloaded"));
}

TEST(ProxyClientRequests, FeedbackGoesWithTheAnonymousKeyNullsKeptAndOnly200Counts)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    // Nobody signed in, no device token.
    ASSERT_TRUE(test::finishOnEventLoop(h.client->submitFeedback(FeedbackEntry::make(4, QStringLiteral("nice")))).ok());
    const auto bodies = h.backend.feedbackBodies();
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies[0].size(), 10);
    for (const char* key : {"transcript_text", "diagnostics_payload", "diagnostics_version", "diagnostics_scope"})
        EXPECT_TRUE(bodies[0].value(QLatin1String(key)).isNull()) << key;
    EXPECT_EQ(bodies[0].value(QStringLiteral("install_id")), h.client->installID());

    for (int status : {201, 401}) {
        h.backend.failNext("/functions/v1/feedback", Response::text(status, ""));
        const auto outcome = test::finishOnEventLoop(h.client->submitFeedback(FeedbackEntry::make(4, QStringLiteral("x"))));
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().description(), QStringLiteral("Failed to submit feedback."));
    }
    EXPECT_EQ(h.client->lastAuthCode(), std::nullopt);
}

TEST(ProxyClientRequests, ConnectorsUseTheUserTokenAndJudgeAnswersWithoutTouchingDeviceCredentials)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    h.signIn();
    ASSERT_TRUE(h.issue().ok());
    const QString token = *h.account.token;
    const auto status = test::finishOnEventLoop(h.client->fetchConnectorStatus(token));
    ASSERT_TRUE(status.ok());
    EXPECT_TRUE(status.value().connectors.isEmpty());
    const auto session = test::finishOnEventLoop(h.client->createConnectorSession(QStringLiteral("notion"), token));
    ASSERT_TRUE(session.ok());
    EXPECT_TRUE(session.value().safeConnectLink());

    ASSERT_TRUE(test::finishOnEventLoop(h.client->runConnectorAction(QStringLiteral("slack"), QStringLiteral("slack.listChannels"),
                                                                     {}, QString(), false, token)).ok());
    const QJsonObject action = h.backend.requestsTo("/functions/v1/connectors/action").last().json().object();
    EXPECT_FALSE(action.contains(QStringLiteral("idempotency_key")));
    EXPECT_FALSE(action.contains(QStringLiteral("confirmed")));

    h.backend.failNext("/functions/v1/connectors/action", Response::json(200, QByteArray("[1,2]")));
    const auto array = test::finishOnEventLoop(h.client->runConnectorAction(QStringLiteral("slack"), QStringLiteral("x"), {},
                                                                            std::nullopt, true, token));
    ASSERT_FALSE(array.ok());
    EXPECT_TRUE(array.error().isProxy(ProxyError::Case::invalidResponse));

    h.backend.failNext("/functions/v1/connectors/status", Response::text(401, "expired"));
    const auto refused = test::finishOnEventLoop(h.client->fetchConnectorStatus(token));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().proxy.authCode, std::nullopt);
    EXPECT_TRUE(h.client->hasManagedProxyCredentials());

    h.backend.failNext("/functions/v1/connectors/disconnect", Response::text(409, "busy"));
    const auto conflict = test::finishOnEventLoop(h.client->disconnectConnector(QStringLiteral("slack"), token));
    ASSERT_FALSE(conflict.ok());
    EXPECT_EQ(conflict.error().description(), QStringLiteral("Server request failed: busy"));
}

TEST(ProxyClientRequests, OnlyHttpsConnectLinksMayBeOpened)
{
    const QList<std::pair<QString, bool>> links = {{QStringLiteral("https://connect.example.com/x"), true},
                                                   {QStringLiteral("http://connect.example.com/x"), false},
                                                   {QStringLiteral("javascript:alert(1)"), false},
                                                   {QStringLiteral("file:///etc/passwd"), false},
                                                   {QStringLiteral("https://user:pw@connect.example.com"), false}};
    for (const auto& [link, allowed] : links) {
        ConnectorSessionResponse response;
        response.connectLink = link;
        EXPECT_EQ(response.safeConnectLink().has_value(), allowed) << link.toStdString();
    }
}

TEST(ProxyClientRecords, ConnectorDatesAreStringsInEitherIsoFormOrSecondsSince1970)
{
    const auto decoded = [](const QByteArray& connectedAt) {
        return ConnectorStatusResponse::fromJson(
            R"({"connectors":[{"provider":"slack","displayName":"Slack","connected":true,"status":"connected","detail":"",)"
            R"("capabilities":[],"connectedAt":)" + connectedAt + "}]}");
    };
    EXPECT_TRUE(decoded(R"("2024-05-01T10:00:00.250Z")"));
    EXPECT_TRUE(decoded(R"("2024-05-01T10:00:00+02:00")"));
    EXPECT_TRUE(decoded(R"("1714557600.5")"));
    EXPECT_FALSE(decoded("1714557600"));
    EXPECT_FALSE(decoded(R"("yesterday")"));
    EXPECT_FALSE(decoded(R"("2024-05-01T10:00:00")"));
    EXPECT_EQ(ProxyJsonDates::decode(QStringLiteral("2024-05-01T10:00:00.250Z"))->toMSecsSinceEpoch(), 1714557600250);
}

TEST(ProxyClientRecords, ADateThatDoesNotReadFailsAsAnInvalidDateQuotingItsText)
{
    QString failure;
    EXPECT_FALSE(ConnectorStatusResponse::fromJson(
        R"({"connectors":[{"provider":"slack","displayName":"Slack","connected":true,"status":"connected","detail":"",)"
        R"("capabilities":[],"lastCheckedAt":"yesterday"}]})",
        &failure));
    EXPECT_EQ(failure, QStringLiteral("lastCheckedAt: Invalid date: yesterday"));

    failure.clear();
    EXPECT_FALSE(ConnectorSessionResponse::fromJson(R"({"provider":"slack","displayName":"Slack","expiresAt":"2024-05-01"})", &failure));
    EXPECT_EQ(failure, QStringLiteral("expiresAt: Invalid date: 2024-05-01"));

    // A long value is quoted only in part.
    failure.clear();
    const QByteArray junk(500, 'x');
    EXPECT_FALSE(ConnectorSessionResponse::fromJson(R"({"provider":"slack","displayName":"Slack","expiresAt":")" + junk + R"("})", &failure));
    EXPECT_EQ(failure, QStringLiteral("expiresAt: Invalid date: ") + QString(64, QLatin1Char('x')));
}

}  // namespace
}  // namespace ploxen
