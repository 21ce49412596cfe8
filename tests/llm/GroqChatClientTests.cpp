// The chat-completions client against the loopback backend and its OpenAI-compatible endpoint:
// which key goes where (and which never goes anywhere), the managed route with its readiness and
// retry, continuation of cut-off replies, streamed replies and web-search sources.

#include "llm/GroqChatClient.h"

#include "support/ManagedBackendHarness.h"
#include "support/FakeSettingsServices.h"
#include "support/LockedKeyring.h"
#include "support/LogCapture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Response = test::FakeHttpServer::Response;
using Message = GroqChatClient::Message;
using Role = GroqChatClient::Role;
using Reason = GroqChatClient::ManagedCloudReadinessReason;

QByteArray chatReply(const QString& content, const QString& finish = QStringLiteral("stop"))
{
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"),
                                      QJsonArray{QJsonObject{{QStringLiteral("message"), QJsonObject{{QStringLiteral("content"), content}}},
                                                             {QStringLiteral("finish_reason"), finish}}}}})
        .toJson(QJsonDocument::Compact);
}

class GroqChatClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!backend.unavailable.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << backend.unavailable.toStdString();
        settingsHarness.make();
        client = std::make_unique<GroqChatClient>(GroqChatClient::Dependencies{
            *settingsHarness.store, settingsHarness.keychain, *backend.client, backend.http, backend.time.clock(),
            [this] { return &backend.account; }, backend.backend.chatBaseURL() + QStringLiteral("/chat/completions")});
    }

    SettingsStore& settings() { return *settingsHarness.store; }
    QList<test::RecordedRequest> direct() { return backend.backend.requestsTo("/openai/v1/chat/completions"); }
    QList<test::RecordedRequest> managed() { return backend.backend.requestsTo("/functions/v1/research-chat"); }
    QList<Message> ask() { return {Message(Role::user, QStringLiteral("hi"))}; }

    test::ManagedBackendHarness backend;
    test::SettingsStoreHarness settingsHarness;
    std::unique_ptr<GroqChatClient> client;
};

// Own-key mode, signed out, with the own Groq key in a login keyring that was locked at launch.
// Asking whether an own key is set reads nothing; the first chat asks the keyring once; unlocked,
// the request carries the key; left locked, the chat says so; the next chat asks no more.
class GroqChatClientLockedKeyringTest : public GroqChatClientTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        if (!backend.unavailable.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << backend.unavailable.toStdString();
        keyring.emplace(settingsHarness, std::vector{std::pair{QStringLiteral("byokApiKey"), backend.backend.ownApiKey()}});
        settingsHarness.standard()->setBool(QStringLiteral("useOwnApiKey"), true);
        settingsHarness.make();
        client = std::make_unique<GroqChatClient>(GroqChatClient::Dependencies{
            *settingsHarness.store, keyring->keychain(), *backend.client, backend.http, backend.time.clock(),
            [this] { return &backend.account; }, backend.backend.chatBaseURL() + QStringLiteral("/chat/completions")});
    }
    // The client and the store read through the keyring: they go first.
    void TearDown() override
    {
        client.reset();
        settingsHarness.store.reset();
    }

    std::optional<test::LockedKeyring> keyring;
};

TEST_P(GroqChatClientLockedKeyringTest, TheFirstChatAsksTheKeyringOnceAndCarriesTheKey)
{
    const bool unlocks = GetParam();
    // What the launch asks.
    settings().hydrateApiKeysFromKeychainIfNeeded(false);
    settingsHarness.settle();
    EXPECT_EQ(keyring->windowsShown(), 0u) << "the keyring was asked before a chat needed the key";

    keyring->userAnswers(unlocks);
    for (int chat = 1; chat <= 2; ++chat) {
        SCOPED_TRACE(chat);
        std::optional<GroqChatClient::ChatResult<QString>> outcome;
        auto collector = test::storeResult(client->complete(GroqChatClient::Model::llama_3_3_70b, ask()), &outcome);
        // The settings' own queue (the key read from the keyring) runs as the chat waits for it.
        ASSERT_TRUE(test::waitUntil([&] {
            settingsHarness.settle();
            return outcome.has_value();
        }));
        EXPECT_EQ(keyring->windowsShown(), 1u) << "the chat did not ask the keyring once in the run";
        if (unlocks) {
            ASSERT_TRUE(outcome->ok()) << outcome->error().description.toStdString();
            ASSERT_EQ(direct().size(), chat);
            EXPECT_EQ(direct().back().header("authorization"), "Bearer " + backend.backend.ownApiKey().toUtf8());
        } else {
            ASSERT_FALSE(outcome->ok());
            EXPECT_EQ(outcome->error().description, ApiKeyPreferences::kKeyringLeftLockedMessage);
            EXPECT_TRUE(direct().isEmpty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(UnlockedOrLeftLocked, GroqChatClientLockedKeyringTest, ::testing::Bool());

TEST_F(GroqChatClientTest, ABlankKeyArgumentGivesWayToTheSavedGroqKey)
{
    settings().groqApiKey.set(backend.backend.ownApiKey());
    const auto payload = test::finishOnEventLoop(client->completeDetailed(QStringLiteral("llama-3.3-70b-versatile"), ask(), 0.1, 512,
                                                                          false, QStringLiteral("   ")));
    ASSERT_TRUE(payload.ok()) << payload.error().description.toStdString();
    EXPECT_EQ(payload.value().text, QStringLiteral("direct reply"));
    EXPECT_EQ(payload.value().metadata.tokenSource, QStringLiteral("explicit_override"));
    ASSERT_EQ(direct().size(), 1);
    EXPECT_EQ(direct()[0].header("authorization"), "Bearer " + backend.backend.ownApiKey().toUtf8());
    EXPECT_EQ(direct()[0].json().object().keys(), (QStringList{"max_tokens", "messages", "model", "temperature"}));
}

TEST_F(GroqChatClientTest, AnOwnKeyOfAnotherProviderNeverGoesToTheDefaultEndpoint)
{
    settings().useOwnApiKey.set(true);
    settings().byokProvider.set(QStringLiteral("openai"));
    settings().openaiApiKey.set(QStringLiteral("sk-openai-secret-000000000000"));
    test::LogCapture log;
    const auto outcome = test::finishOnEventLoop(client->complete(GroqChatClient::Model::llama_3_3_70b, ask()));
    ASSERT_FALSE(outcome.ok());
    // The own key is saved, so the managed route is not used either.
    EXPECT_EQ(outcome.error().description, QStringLiteral("No Groq API key configured"));
    EXPECT_TRUE(direct().isEmpty());
    EXPECT_TRUE(managed().isEmpty());
}

TEST_F(GroqChatClientTest, WithNoKeyAndNobodySignedInTheManagedRouteAsksForSignIn)
{
    test::LogCapture log;
    const auto outcome = test::finishOnEventLoop(client->complete(GroqChatClient::Model::llama_3_3_70b, ask()));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().description, QStringLiteral("Sign in required to use managed cloud features."));
    EXPECT_TRUE(log.contains(QStringLiteral("sign_in_required")));
}

TEST_F(GroqChatClientTest, DirectRoutesGoOnlyToAValidHttpsBaseAndRefuseUnsafeKeys)
{
    const QString key = backend.backend.ownApiKey();
    const QString base = backend.backend.chatBaseURL();
    struct Case {
        QString baseURL;
        QString key;
        bool sent;
        int code;
    };
    settings().useOwnApiKey.set(true);
    settings().byokBaseURL.set(base);  // a valid fallback base must not rescue an invalid given one
    const QList<Case> cases = {
        {base + QStringLiteral("/"), key, true, 0},
        {base + QStringLiteral("/chat/completions"), key, true, 0},
        {QString(base).replace(QStringLiteral("https:"), QStringLiteral("http:")), key, false, -2},
        {QStringLiteral("not a url"), key, false, -2},
        {base, key + QStringLiteral("\r\nX-Injected: 1"), false, -3},
    };
    for (const Case& c : cases) {
        const int before = direct().size();
        const auto outcome = test::finishOnEventLoop(client->completeDetailed(
            QStringLiteral("m"), ask(), 0.1, 512, false, std::nullopt, 10000,
            GroqChatClient::CompletionRoute::direct(c.key, c.baseURL, QStringLiteral("own"))));
        EXPECT_EQ(outcome.ok(), c.sent) << c.baseURL.toStdString();
        EXPECT_EQ(direct().size(), before + (c.sent ? 1 : 0)) << c.baseURL.toStdString();
        if (!c.sent)
            EXPECT_EQ(outcome.error().code, c.code) << c.baseURL.toStdString();
        else
            EXPECT_EQ(outcome.value().metadata.tokenSource, QStringLiteral("own"));
    }
}

TEST_F(GroqChatClientTest, AnErrorStatusIsReportedByCodeAndItsBodyIsNotLogged)
{
    settings().groqApiKey.set(backend.backend.ownApiKey());
    backend.backend.failNext("/openai/v1/chat/completions",
                             Response::json(429, QByteArray(R"({"error":{"code":"rate_limit_exceeded","message":"prompt was: my secret plan"}})")));
    test::LogCapture log;
    const auto outcome = test::finishOnEventLoop(client->complete(GroqChatClient::Model::llama_3_3_70b, ask()));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().code, 429);
    EXPECT_EQ(outcome.error().description, QStringLiteral("API request failed (429)"));
    EXPECT_TRUE(log.contains({QStringLiteral("API error (429)"), QStringLiteral("rate_limit_exceeded")}));
    EXPECT_FALSE(log.contains(QStringLiteral("secret plan")));
}

TEST_F(GroqChatClientTest, CutOffRepliesAreContinuedUpToTheLimit)
{
    settings().groqApiKey.set(backend.backend.ownApiKey());
    backend.backend.setChatReplies({chatReply(QStringLiteral("one"), QStringLiteral("length")), chatReply(QStringLiteral("two"), QStringLiteral("length")),
                                    chatReply(QStringLiteral("three"), QStringLiteral("length"))});
    const auto payload = test::finishOnEventLoop(client->completeDetailed(QStringLiteral("m"), ask(), 0.1, 512, false, std::nullopt,
                                                                          10000, GroqChatClient::CompletionRoute::automatic(), 2));
    ASSERT_TRUE(payload.ok());
    EXPECT_EQ(payload.value().text, QStringLiteral("one\ntwo\nthree"));
    EXPECT_TRUE(payload.value().metadata.isPartial);
    ASSERT_EQ(direct().size(), 3);
    EXPECT_EQ(direct()[2].json().object().value(QStringLiteral("messages")).toArray().size(), 5);

    backend.backend.setChatReplies({chatReply(QStringLiteral("   "))});
    const auto blank = test::finishOnEventLoop(client->complete(GroqChatClient::Model::llama_3_3_70b, ask()));
    ASSERT_FALSE(blank.ok());
    EXPECT_EQ(blank.error().description, QStringLiteral("No response content"));
}

TEST_F(GroqChatClientTest, TheManagedRouteIssuesCredentialsAndRetriesOnceAfterAnExpiredToken)
{
    backend.signIn();
    ASSERT_TRUE(backend.issue().ok());
    backend.backend.expireDeviceTokens("DEVICE_TOKEN_EXPIRED");
    test::LogCapture log;
    const auto payload = test::finishOnEventLoop(client->completeDetailed(QStringLiteral("m"), ask(), 0.1, 512, false, std::nullopt,
                                                                          10000, GroqChatClient::CompletionRoute::managedCloudOnly()));
    ASSERT_TRUE(payload.ok()) << payload.error().description.toStdString();
    EXPECT_EQ(payload.value().metadata.tokenSource, QStringLiteral("managed_proxy_retry"));
    EXPECT_TRUE(log.contains(QStringLiteral("retried=1")));
    EXPECT_EQ(backend.backend.issuedDeviceTokenCount(), 2);
    EXPECT_EQ(managed().size(), 2);
}

TEST_F(GroqChatClientTest, AManagedReplyIsLoggedWithItsTimingsAndAFailureNamesTheManagedCloud)
{
    backend.signIn();
    test::LogCapture log;
    const auto payload = test::finishOnEventLoop(client->completeDetailed(QStringLiteral("m"), ask(), 0.1, 512, false, std::nullopt,
                                                                          10000, GroqChatClient::CompletionRoute::managedCloudOnly()));
    ASSERT_TRUE(payload.ok()) << payload.error().description.toStdString();
    EXPECT_EQ(payload.value().text, QStringLiteral("managed reply"));
    EXPECT_EQ(payload.value().metadata.tokenSource, QStringLiteral("managed_proxy"));
    EXPECT_EQ(backend.backend.issuedDeviceTokenCount(), 1);
    EXPECT_TRUE(log.contains({QStringLiteral("managed_completion"), QStringLiteral("upstreamGroqMs=12"),
                              QStringLiteral("promptTokens=-1"), QStringLiteral("retried=0")}));

    backend.backend.failNext("/functions/v1/research-chat", Response::text(502, "bad gateway"));
    const auto failed = test::finishOnEventLoop(client->complete(GroqChatClient::Model::llama_3_3_70b, ask()));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().description, QStringLiteral("Managed cloud is unavailable right now."));
    EXPECT_TRUE(log.contains({QStringLiteral("managed_completion_failed"), QStringLiteral("errorType=ProxyError")}));
}

TEST_F(GroqChatClientTest, StreamedRepliesArriveInPiecesOnTheDirectRouteAndWholeOnTheManagedOne)
{
    settings().groqApiKey.set(backend.backend.ownApiKey());
    backend.backend.setStreamedChatEvents({"data: {\"choices\":[{\"delta\":{\"content\":\"Hel\"}}]}\n\n",
                                           "data: {\"choices\":[{\"delta\":{\"content\":\"lo\"}}]}\n\n",
                                           "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"stop\"}]}\n\ndata: [DONE]\n\n"});
    QStringList pieces;
    const auto streamed = test::finishOnEventLoop(client->completeStreamed(QStringLiteral("m"), ask(),
                                                                           [&pieces](const QString& piece) { pieces << piece; }));
    ASSERT_TRUE(streamed.ok()) << streamed.error().description.toStdString();
    EXPECT_EQ(pieces, (QStringList{"Hel", "lo"}));
    EXPECT_EQ(streamed.value().text, QStringLiteral("Hello"));
    EXPECT_EQ(streamed.value().metadata.finishReason, QStringLiteral("stop"));
    EXPECT_TRUE(direct().last().json().object().value(QStringLiteral("stream")).toBool());

    settings().groqApiKey.set(QString());
    backend.signIn();
    pieces.clear();
    const auto whole = test::finishOnEventLoop(client->completeStreamed(QStringLiteral("m"), ask(),
                                                                        [&pieces](const QString& piece) { pieces << piece; }));
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(pieces, QStringList{QStringLiteral("managed reply")});
}

TEST_F(GroqChatClientTest, AStreamThatClosesBeforeItsEndIsNoAnswer)
{
    settings().groqApiKey.set(backend.backend.ownApiKey());
    const QByteArray hel = "data: {\"choices\":[{\"delta\":{\"content\":\"Hel\"}}]}\n\n";
    const struct {
        const char* name;
        QList<QByteArray> events;
    } cases[] = {
        {"cut inside an event", {hel, "data: {\"choices\":[{\"delta\":{\"content\":\"lo wor"}},
        {"cut between events", {hel, "data: {\"choices\":[{\"delta\":{\"content\":\"lo\"}}]}\n\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.backend.setStreamedChatEvents(c.events);
        QStringList pieces;
        const auto cut = test::finishOnEventLoop(
            client->completeStreamed(QStringLiteral("m"), ask(), [&pieces](const QString& piece) { pieces << piece; }));
        ASSERT_FALSE(cut.ok()) << cut.value().text.toStdString();
        EXPECT_EQ(cut.error().kind, GroqChatClient::Error::Kind::transport);
        EXPECT_EQ(cut.error().description, QStringLiteral("The model's answer was cut off before its end."));
    }
}

TEST_F(GroqChatClientTest, ReadinessAnswersWithAReasonAndNeverFails)
{
    EXPECT_EQ(test::finishOnEventLoop(client->ensureManagedCloudReadyIfNeeded()).reason, Reason::signInRequired);
    backend.signIn();
    const auto ready = test::finishOnEventLoop(client->ensureManagedCloudReadyIfNeeded());
    EXPECT_TRUE(ready.canUseProxy);
    EXPECT_EQ(backend.backend.issuedDeviceTokenCount(), 1);
    // Held credentials answer without a request; a forced call issues again.
    EXPECT_TRUE(test::finishOnEventLoop(client->ensureManagedCloudReadyIfNeeded()).canUseProxy);
    EXPECT_TRUE(test::finishOnEventLoop(client->ensureManagedCloudReadyIfNeeded(true)).canUseProxy);
    EXPECT_EQ(backend.backend.issuedDeviceTokenCount(), 2);

    backend.client->clearDeviceToken();
    backend.account.token = QString();
    EXPECT_EQ(test::finishOnEventLoop(client->ensureManagedCloudReadyIfNeeded()).reason, Reason::proxyAuthExpired);

    backend.signIn();
    backend.client->clearDeviceToken();
    backend.backend.failNext("/functions/v1/issue-device-token", Response::text(500, "x"));
    EXPECT_EQ(test::finishOnEventLoop(client->ensureManagedCloudReadyIfNeeded()).reason, Reason::managedCloudUnavailable);
    backend.backend.failNext("/functions/v1/issue-device-token", Response::text(401, "x"));
    const auto expired = test::finishOnEventLoop(client->ensureManagedCloudReadyIfNeeded());
    EXPECT_EQ(expired.reason, Reason::proxyAuthExpired);
    EXPECT_TRUE(GroqChatClient::shouldForceRefreshAndRetry(expired.reason));
    backend.backend.setIssueCloudSession(false);
    EXPECT_EQ(test::finishOnEventLoop(client->ensureManagedCloudReadyIfNeeded()).reason, Reason::managedCloudUnavailable);

    // An own key saved only in the secret store still counts as the user's choice.
    ASSERT_TRUE(settingsHarness.secrets.write(KeychainManager::kDefaultService, QStringLiteral("byokApiKey"), QStringLiteral("k")).ok());
    settings().useOwnApiKey.set(true);
    EXPECT_EQ(test::finishOnEventLoop(client->ensureManagedCloudReadyIfNeeded()).reason, Reason::missingByokAndProxy);
}

TEST(GroqChatReadiness, AnUnconfiguredBackendIsSaidToBeNotConfigured)
{
    test::ManagedBackendHarness backend(/*configured*/ false);
    if (!backend.unavailable.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << backend.unavailable.toStdString();
    test::SettingsStoreHarness settingsHarness;
    settingsHarness.make();
    GroqChatClient client({*settingsHarness.store, settingsHarness.keychain, *backend.client, backend.http, backend.time.clock(),
                           [&backend] { return &backend.account; }});
    backend.signIn();
    const auto readiness = test::finishOnEventLoop(client.ensureManagedCloudReadyIfNeeded());
    EXPECT_EQ(readiness.reason, Reason::managedCloudNotConfigured);
    EXPECT_EQ(GroqChatClient::rawValue(readiness.reason), QStringLiteral("managed_cloud_not_configured"));
    const auto outcome = test::finishOnEventLoop(client.complete(GroqChatClient::Model::llama_3_3_70b, {Message(Role::user, QStringLiteral("x"))}));
    ASSERT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.error().description.contains(QStringLiteral("not configured")));
    EXPECT_FALSE(outcome.error().description.contains(QStringLiteral("Groq")));
}

TEST_F(GroqChatClientTest, WebSearchSourcesComeFromCitationsElseFromWebSearchToolCalls)
{
    settings().groqApiKey.set(backend.backend.ownApiKey());
    backend.backend.setChatReplies({R"({"choices":[{"message":{"content":" answer "}}],
        "citations":[{"url":"https://a.example","title":"A"},{"url":"https://b.example"}]})"});
    const auto cited = test::finishOnEventLoop(client->answerWithWebSearchAndSources(QStringLiteral("news?")));
    ASSERT_TRUE(cited.ok());
    EXPECT_EQ(cited.value().first, QStringLiteral("answer"));
    ASSERT_EQ(cited.value().second.size(), 2);
    EXPECT_EQ(cited.value().second[1].title, QStringLiteral("Source"));
    EXPECT_EQ(direct().last().json().object().value(QStringLiteral("max_tokens")).toInt(), 1024);

    const QString arguments = QStringLiteral(R"({"results":[{"url":"https://c.example","title":"C","snippet":"s"},{"url":"u","title":3}]})");
    QJsonObject call{{QStringLiteral("type"), QStringLiteral("function")},
                     {QStringLiteral("function"), QJsonObject{{QStringLiteral("name"), QStringLiteral("web_search")},
                                                             {QStringLiteral("arguments"), arguments}}}};
    QJsonObject other = call;
    other[QStringLiteral("function")] = QJsonObject{{QStringLiteral("name"), QStringLiteral("other")}, {QStringLiteral("arguments"), arguments}};
    backend.backend.setChatReplies({QJsonDocument(QJsonObject{
        {QStringLiteral("citations"), QJsonArray{}},
        {QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"),
                                                            QJsonObject{{QStringLiteral("content"), QStringLiteral("a")},
                                                                        {QStringLiteral("tool_calls"), QJsonArray{call, other}}}}}}}}).toJson()});
    const auto tools = test::finishOnEventLoop(client->answerWithWebSearch(QStringLiteral("q")));
    ASSERT_TRUE(tools.ok());
    EXPECT_EQ(direct().last().json().object().value(QStringLiteral("max_tokens")).toInt(), 512);
    const auto sources = test::finishOnEventLoop(client->answerWithWebSearchAndSources(QStringLiteral("q")));
    ASSERT_EQ(sources.value().second.size(), 1);
    EXPECT_EQ(sources.value().second[0].snippet, QStringLiteral("s"));
}

TEST(GroqChatWire, RequestsHaveExactlyTheirKeysAndResponsesDecodeStrictly)
{
    const GroqChat::Request plain(GroqChat::Model::compound, {Message(Role::system, QStringLiteral("s"))});
    EXPECT_EQ(plain.toJson().keys().size(), 4);
    EXPECT_EQ(plain.toJson().value(QStringLiteral("model")), QStringLiteral("groq/compound"));
    const GroqChat::Request json(QStringLiteral("custom-model"), {}, 0.1, 512, true);
    EXPECT_EQ(json.toJson().keys().size(), 5);
    EXPECT_EQ(json.toJson().value(QStringLiteral("model")), QStringLiteral("custom-model"));

    EXPECT_TRUE(GroqChat::Response::decode(R"({"choices":[]})"));
    EXPECT_FALSE(GroqChat::Response::decode(R"({"choices":[{"message":{"content":null,"tool_calls":[]}}]})"));
    EXPECT_FALSE(GroqChat::Response::decode(R"({"choices":[{"message":{"content":"a"}}],"citations":[{"title":"t"}]})"));
    const auto usage = GroqChat::Response::decode(R"({"choices":[],"usage":{"prompt_tokens":3},"_meta":{"processing_ms":840},"x":1})");
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->usage->prompt_tokens, 3);
    EXPECT_FALSE(usage->usage->completion_tokens);
    EXPECT_EQ(usage->_meta->processing_ms, 840);
    EXPECT_EQ(GroqChat::modelFromRawValue(QStringLiteral("Groq/compound")), std::nullopt);
}

}  // namespace
}  // namespace ploxen
