// The runner's cloud lanes on the wire, bound as the application binds them: the managed backend
// and the own-key Groq endpoint of the loopback backend, and Anthropic's and OpenAI's APIs on a
// loopback HTTPS server scripted per path. The tests read what was sent (headers, bodies) and
// what comes back for each kind of answer.

#include "commands/TextCommandRunner.h"

#include "commands/textcommand/TextCommandCloudOutput.h"
#include "commands/textcommand/TextCommandServices.h"
#include "llm/GroqChatClient.h"

#include "support/FakeSettingsServices.h"
#include "support/LockedKeyring.h"
#include "support/LogCapture.h"
#include "support/ManagedBackendHarness.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Response = test::FakeHttpServer::Response;

const QString kAnthropicKey = QStringLiteral("sk-ant-test-0000000000");
const QString kOpenAIKey = QStringLiteral("sk-openai-test-000000000000");

QByteArray chatReply(const QString& content, const QString& finish = QStringLiteral("stop"))
{
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"),
                                      QJsonArray{QJsonObject{{QStringLiteral("message"), QJsonObject{{QStringLiteral("content"), content}}},
                                                             {QStringLiteral("finish_reason"), finish}}}}})
        .toJson(QJsonDocument::Compact);
}

class TextCommandLanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!backend.unavailable.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << backend.unavailable.toStdString();
        ASSERT_TRUE(providers.start()) << providers.errorString().toStdString();
        settingsHarness.make();
        chat = std::make_unique<GroqChatClient>(GroqChatClient::Dependencies{
            *settingsHarness.store, settingsHarness.keychain, *backend.client, backend.http, backend.time.clock(),
            [this] { return &backend.account; }, backend.backend.chatBaseURL() + QStringLiteral("/chat/completions")});
        TextCommandServices::ProviderHosts hosts;
        hosts.anthropic = providers.url(QStringLiteral("/")).toString();
        hosts.openAI = providers.url(QStringLiteral("/v1")).toString();
        runner = std::make_unique<TextCommandRunner>(std::make_shared<const TextCommandServices>(
            TextCommandServices::live(*settingsHarness.store, *backend.client, *chat, nullptr, backend.http, backend.time.scheduler(), hosts)));
    }

    SettingsStore& settings() { return *settingsHarness.store; }

    void useOwnGroqKey(bool switchOn)
    {
        settings().cloudTextPreset.set(QStringLiteral("groq-gpt-oss-120b"));
        settings().useOwnApiKey.set(switchOn);
        settings().useLocalLLM.set(false);
        settings().byokProvider.set(QStringLiteral("groq"));
        settings().byokBaseURL.set(backend.backend.chatBaseURL());
        settings().groqApiKey.set(backend.backend.ownApiKey());
    }

    void signInWithDeviceCredentials()
    {
        backend.signIn();
        ASSERT_TRUE(backend.issue().ok());
    }

    TextCommandOutcome run(const TextCommandRequest& request)
    {
        return test::finishOnEventLoop(runner->execute(request), std::chrono::seconds(20));
    }

    static TextCommandRequest longForm(TextCommandKind kind = TextCommandKind::article)
    {
        TextCommandRequest request = TextCommandRequest::make(kind, std::nullopt, QStringLiteral("SYSTEM"), QStringLiteral("USER TEXT"),
                                                              std::nullopt, DeliveryTarget::assistantChat, std::nullopt);
        request.maxTokens = 700;
        return request;
    }

    QList<test::RecordedRequest> ownGroq() { return backend.backend.requestsTo("/openai/v1/chat/completions"); }
    QList<test::RecordedRequest> groqManaged() { return backend.backend.requestsTo("/functions/v1/research-chat"); }
    QList<test::RecordedRequest> openAIManaged() { return backend.backend.requestsTo("/functions/v1/agent-openai/v1/chat/completions"); }

    test::ManagedBackendHarness backend;
    test::SettingsStoreHarness settingsHarness;
    test::FakeHttpServer providers{test::FakeHttpServer::Scheme::Https};
    std::unique_ptr<GroqChatClient> chat;
    std::unique_ptr<TextCommandRunner> runner;
};

// Own-key mode, signed out, with the own Groq key in a login keyring that was locked at launch: the
// first text command asks the keyring once; unlocked, the request carries the key; left locked,
// the command says so; the next command asks no more.
class TextCommandLanesLockedKeyringTest : public TextCommandLanesTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        if (!backend.unavailable.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << backend.unavailable.toStdString();
        ASSERT_TRUE(providers.start()) << providers.errorString().toStdString();
        keyring.emplace(settingsHarness, std::vector{std::pair{QStringLiteral("byokApiKey"), backend.backend.ownApiKey()}});
        const std::shared_ptr<UserDefaults> preferences = settingsHarness.standard();
        preferences->setBool(QStringLiteral("useOwnApiKey"), true);
        preferences->setBool(QStringLiteral("useLocalLLM"), false);
        preferences->setString(QStringLiteral("cloudTextPreset"), QStringLiteral("groq-gpt-oss-120b"));
        preferences->setString(QStringLiteral("byokBaseURL"), backend.backend.chatBaseURL());
        settingsHarness.make();
        chat = std::make_unique<GroqChatClient>(GroqChatClient::Dependencies{
            *settingsHarness.store, keyring->keychain(), *backend.client, backend.http, backend.time.clock(),
            [this] { return &backend.account; }, backend.backend.chatBaseURL() + QStringLiteral("/chat/completions")});
        runner = std::make_unique<TextCommandRunner>(std::make_shared<const TextCommandServices>(
            TextCommandServices::live(*settingsHarness.store, *backend.client, *chat, nullptr, backend.http, backend.time.scheduler(), {})));
    }
    // What reads through the keyring goes first.
    void TearDown() override
    {
        runner.reset();
        chat.reset();
        settingsHarness.store.reset();
    }

    std::optional<test::LockedKeyring> keyring;
};

TEST_P(TextCommandLanesLockedKeyringTest, TheFirstCommandAsksTheKeyringOnceAndCarriesTheKey)
{
    const bool unlocks = GetParam();
    settings().hydrateApiKeysFromKeychainIfNeeded(false);
    settingsHarness.settle();
    EXPECT_EQ(keyring->windowsShown(), 0u) << "the keyring was asked before a command needed the key";

    keyring->userAnswers(unlocks);
    for (int command = 1; command <= 2; ++command) {
        SCOPED_TRACE(command);
        backend.backend.setChatReplies({chatReply(QStringLiteral("Please send it today."))});
        std::optional<TextCommandOutcome> outcome;
        auto collector = test::storeResult(runner->execute(TextCommandRunner::rephraseRequest(
                                               QStringLiteral("send it today"), QStringLiteral("Be formal."), DeliveryTarget::replaceSelection, true)),
                                           &outcome);
        // The settings' own queue (the key read from the keyring) runs as the command waits for it.
        ASSERT_TRUE(test::waitUntil([&] {
            settingsHarness.settle();
            return outcome.has_value();
        }));
        EXPECT_EQ(keyring->windowsShown(), 1u) << "the command did not ask the keyring once in the run";
        if (unlocks) {
            ASSERT_TRUE(outcome->ok()) << outcome->error().description.toStdString();
            EXPECT_EQ(outcome->value().cleanOutput, QStringLiteral("Please send it today."));
            ASSERT_EQ(ownGroq().size(), command);
            EXPECT_EQ(ownGroq().back().header("authorization"), "Bearer " + backend.backend.ownApiKey().toUtf8());
        } else {
            ASSERT_FALSE(outcome->ok());
            EXPECT_EQ(outcome->error().description, ApiKeyPreferences::kKeyringLeftLockedMessage);
            EXPECT_TRUE(ownGroq().isEmpty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(UnlockedOrLeftLocked, TextCommandLanesLockedKeyringTest, ::testing::Bool());

TEST_F(TextCommandLanesTest, AnOwnGroqKeyGoesToItsEndpointOnlyWithTheOwnKeySwitchOn)
{
    backend.backend.setChatReplies({chatReply(QStringLiteral("Please send it today."))});
    useOwnGroqKey(true);
    test::LogCapture log;
    const TextCommandOutcome sent =
        run(TextCommandRunner::rephraseRequest(QStringLiteral("send it today"), QStringLiteral("Be formal."), DeliveryTarget::replaceSelection, true));
    ASSERT_TRUE(sent.ok()) << sent.error().description.toStdString();
    EXPECT_EQ(sent.value().laneUsed, QStringLiteral("groq-byok"));
    EXPECT_EQ(sent.value().modelUsed, QStringLiteral("openai/gpt-oss-120b"));
    EXPECT_EQ(sent.value().cleanOutput, QStringLiteral("Please send it today."));
    const QList<test::RecordedRequest> asked = ownGroq();
    ASSERT_EQ(asked.size(), 1);
    const test::RecordedRequest& request = asked[0];
    EXPECT_EQ(request.header("authorization"), "Bearer " + backend.backend.ownApiKey().toUtf8());
    const QJsonObject body = request.json().object();
    EXPECT_EQ(body.keys(), (QStringList{"max_tokens", "messages", "model", "temperature"}));
    EXPECT_EQ(body.value(QStringLiteral("messages")).toArray().at(1).toObject().value(QStringLiteral("content")).toString(),
              QStringLiteral("send it today"));
    // Neither the key nor the user's text reaches the log.
    EXPECT_FALSE(log.contains(backend.backend.ownApiKey()));
    EXPECT_FALSE(log.contains(QStringLiteral("send it today")));

    // The same saved key with the own-key switch off is not spent.
    useOwnGroqKey(false);
    const TextCommandOutcome kept =
        run(TextCommandRunner::rephraseRequest(QStringLiteral("send it today"), QStringLiteral("Be formal."), DeliveryTarget::replaceSelection, true));
    ASSERT_FALSE(kept.ok());
    EXPECT_EQ(kept.error().description, QStringLiteral("unavailable"));
    EXPECT_EQ(ownGroq().size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("lane=groq-byok tokenSource=byok-direct model=openai/gpt-oss-120b timeoutMs=4800 "
                                            "httpStatus=- finishReason=- fallbackReason=unavailable")));
}

TEST_F(TextCommandLanesTest, OwnOpenAIKeyRequestsCarryTheirFormatAndAStatusFailureMovesOn)
{
    settings().cloudTextPreset.set(QStringLiteral("openai-byok-gpt-5.4-mini"));
    settings().openaiApiKey.set(kOpenAIKey);
    signInWithDeviceCredentials();
    providers.route("POST", "/v1/chat/completions",
                    QList<Response>{Response::json(401, QByteArray(R"({"error":{"message":"bad key"}})")),
                                    Response::json(200, chatReply(QStringLiteral("{\"title\": \"Launch\"}")))});
    backend.backend.setChatReplies({chatReply(QStringLiteral("Managed answer that is long enough."))});

    // 401 on the own key: the managed OpenAI lane delivers and the result names the failure.
    const TextCommandOutcome fallback = run(longForm(TextCommandKind::emailDraft));
    ASSERT_TRUE(fallback.ok()) << fallback.error().description.toStdString();
    EXPECT_EQ(fallback.value().laneUsed, QStringLiteral("openai-managed"));
    EXPECT_EQ(fallback.value().fallbackReason, QStringLiteral("openai BYOK request failed (401)"));
    ASSERT_EQ(openAIManaged().size(), 1);
    const QJsonObject managedBody = openAIManaged()[0].json().object();
    EXPECT_EQ(managedBody.value(QStringLiteral("reasoning_effort")).toString(), QStringLiteral("none"));
    EXPECT_EQ(managedBody.value(QStringLiteral("store")), QJsonValue(false));

    TextCommandRequest json = longForm(TextCommandKind::summarize);
    json.jsonMode = true;
    const TextCommandOutcome delivered = run(json);
    ASSERT_TRUE(delivered.ok()) << delivered.error().description.toStdString();
    EXPECT_EQ(delivered.value().laneUsed, QStringLiteral("openai-byok"));
    EXPECT_EQ(delivered.value().cleanOutput, QStringLiteral("{\"title\": \"Launch\"}"));
    const QList<test::RecordedRequest> sent = providers.requests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].header("authorization"), "Bearer " + kOpenAIKey.toUtf8());
    const QJsonObject body = sent[1].json().object();
    EXPECT_EQ(body.value(QStringLiteral("model")).toString(), QStringLiteral("gpt-5.4-mini"));
    EXPECT_EQ(body.value(QStringLiteral("reasoning_effort")).toString(), QStringLiteral("none"));
    EXPECT_EQ(body.value(QStringLiteral("store")), QJsonValue(false));
    EXPECT_EQ(body.value(QStringLiteral("response_format")).toObject().value(QStringLiteral("type")).toString(),
              QStringLiteral("json_object"));
}

TEST_F(TextCommandLanesTest, TheClaudeLaneSendsAnthropicsFormatAndReadsItsBlocks)
{
    settings().cloudTextPreset.set(QStringLiteral("openai-managed-gpt-5.4-mini"));
    settings().proModeAnthropicApiKey.set(kAnthropicKey + QStringLiteral("\n"));
    const auto blocks = [](QJsonArray content, QJsonValue stop) {
        return Response::json(200, QJsonDocument(QJsonObject{{QStringLiteral("content"), content}, {QStringLiteral("stop_reason"), stop}}));
    };
    const QJsonObject one{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), QStringLiteral("First part.")}};
    const QJsonObject two{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), QStringLiteral("Second part.")}};
    const QJsonObject tool{{QStringLiteral("type"), QStringLiteral("tool_use")}, {QStringLiteral("id"), QStringLiteral("t1")}};
    providers.route("POST", "/v1/messages",
                    QList<Response>{blocks({one, two}, QStringLiteral("max_tokens")), blocks({tool}, QStringLiteral("tool_use")),
                                    Response::json(529, QByteArray(R"({"type":"error"})"))});
    test::LogCapture log;

    const TextCommandOutcome partial = run(longForm());
    ASSERT_TRUE(partial.ok()) << partial.error().description.toStdString();
    EXPECT_EQ(partial.value().laneUsed, QStringLiteral("claude-agent"));
    EXPECT_EQ(partial.value().cleanOutput, QStringLiteral("First part.\nSecond part."));
    EXPECT_TRUE(partial.value().isPartial);
    EXPECT_EQ(partial.value().fallbackReason, QStringLiteral("unavailable"));
    const test::RecordedRequest request = providers.requests().at(0);
    EXPECT_EQ(request.path, "/v1/messages");
    EXPECT_EQ(request.header("x-api-key"), kAnthropicKey.toUtf8());
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_FALSE(request.hasHeader("authorization"));
    const QJsonObject body = request.json().object();
    EXPECT_EQ(body.value(QStringLiteral("model")).toString(), QStringLiteral("claude-sonnet-4-20250514"));
    EXPECT_EQ(body.value(QStringLiteral("system")).toString(), QStringLiteral("SYSTEM"));
    EXPECT_EQ(body.value(QStringLiteral("max_tokens")).toInt(), 700);
    const QJsonObject message = body.value(QStringLiteral("messages")).toArray().at(0).toObject();
    EXPECT_EQ(message.value(QStringLiteral("role")).toString(), QStringLiteral("user"));
    EXPECT_EQ(message.value(QStringLiteral("content")).toArray().at(0).toObject().value(QStringLiteral("text")).toString(),
              QStringLiteral("USER TEXT"));

    // A tool call without text is no answer, and a 529 is the lane's error; with no on-device
    // model the fallback's own error comes last.
    const TextCommandOutcome toolOnly = run(longForm());
    ASSERT_FALSE(toolOnly.ok());
    EXPECT_TRUE(log.contains(QStringLiteral("lane=claude-agent tokenSource=agent-anthropic model=claude-sonnet-4-20250514 timeoutMs=10000 "
                                            "httpStatus=200 finishReason=tool_use fallbackReason=empty_after_sanitize")));
    const TextCommandOutcome overloaded = run(longForm());
    ASSERT_FALSE(overloaded.ok());
    EXPECT_TRUE(log.contains(QStringLiteral("httpStatus=529 finishReason=- fallbackReason=Claude request failed (529)")));
    EXPECT_FALSE(log.contains(kAnthropicKey));

    // A fast transform never asks Anthropic.
    run(TextCommandRunner::rephraseRequest(QStringLiteral("hi"), QStringLiteral("x"), DeliveryTarget::replaceSelection, true));
    EXPECT_EQ(providers.requests().size(), 3);
}

TEST_F(TextCommandLanesTest, ManagedLanesRenewRejectedCredentialsContinueCutAnswersAndRejectEmptyChoices)
{
    settings().cloudTextPreset.set(QStringLiteral("groq-llama-70b"));
    // Nobody signed in and no credentials: the managed lanes are never called.
    const TextCommandOutcome nobody = run(longForm());
    ASSERT_FALSE(nobody.ok());
    EXPECT_TRUE(groqManaged().isEmpty());
    EXPECT_TRUE(openAIManaged().isEmpty());

    signInWithDeviceCredentials();
    backend.backend.failNext("/functions/v1/research-chat",
                             Response::json(401, QByteArray(R"({"code":"DEVICE_TOKEN_EXPIRED","message":"expired"})")));
    backend.backend.setChatReplies({chatReply(QStringLiteral("The meeting moves to"), QStringLiteral("length")),
                                    chatReply(QStringLiteral("Friday at ten."), QStringLiteral("length")),
                                    chatReply(QStringLiteral("Bring the slides."), QStringLiteral("stop"))});
    TextCommandRequest request = longForm();
    request.continuationLimit = 2;
    const TextCommandOutcome continued = run(request);
    ASSERT_TRUE(continued.ok()) << continued.error().description.toStdString();
    EXPECT_EQ(continued.value().laneUsed, QStringLiteral("groq-managed"));
    EXPECT_EQ(continued.value().modelUsed, QStringLiteral("llama-3.3-70b-versatile"));
    // A cut inside a sentence is joined with a space, a cut after one with a line break.
    EXPECT_EQ(continued.value().cleanOutput, QStringLiteral("The meeting moves to Friday at ten.\nBring the slides."));
    EXPECT_FALSE(continued.value().isPartial);
    const QList<test::RecordedRequest> sent = groqManaged();
    ASSERT_EQ(sent.size(), 4);  // rejected, renewed first request, two continuations
    const QJsonArray third = sent[3].json().object().value(QStringLiteral("messages")).toArray();
    ASSERT_EQ(third.size(), 4);
    EXPECT_EQ(third.at(2).toObject().value(QStringLiteral("content")).toString(), QStringLiteral("The meeting moves to Friday at ten."));
    EXPECT_EQ(third.at(3).toObject().value(QStringLiteral("content")).toString(),
              QStringLiteral("Continue exactly where you left off. Do not repeat earlier text. Output only the continuation."));

    backend.backend.setChatReplies({QByteArray(R"({"choices":[]})")});
    test::LogCapture log;
    const TextCommandOutcome empty = run(longForm());
    ASSERT_FALSE(empty.ok());
    EXPECT_TRUE(log.contains(QStringLiteral("lane=groq-managed tokenSource=managed-proxy model=llama-3.3-70b-versatile timeoutMs=8000 "
                                            "httpStatus=- finishReason=- fallbackReason=No Groq choices returned")));
}

// A request the user's choice of the on-device model keeps on the computer asks no cloud lane,
// however the cloud is set up to answer: without an on-device model it fails, sending nothing.
TEST_F(TextCommandLanesTest, ARequestKeptOnTheDeviceAsksNoCloudLane)
{
    signInWithDeviceCredentials();
    useOwnGroqKey(true);
    backend.backend.setChatReplies({chatReply(QStringLiteral("Written in the cloud.")), chatReply(QStringLiteral("Written in the cloud."))});
    for (const TextCommandExecutionPolicy policy : {TextCommandExecutionPolicy::cloudFirstLongForm, TextCommandExecutionPolicy::fastTransform}) {
        TextCommandRequest request = longForm(TextCommandKind::rephrase);
        request.executionPolicy = policy;
        request.onDeviceOnly = true;
        const TextCommandOutcome kept = run(request);
        EXPECT_FALSE(kept.ok());
    }
    EXPECT_TRUE(ownGroq().isEmpty());
    EXPECT_TRUE(groqManaged().isEmpty());
    EXPECT_TRUE(openAIManaged().isEmpty());
    EXPECT_EQ(providers.requestCount(), 0);
}

TEST_F(TextCommandLanesTest, AStalledProviderEndsAtTheRequestLimit)
{
    settings().cloudTextPreset.set(QStringLiteral("openai-byok-gpt-5.4-mini"));
    settings().openaiApiKey.set(kOpenAIKey);
    providers.route("POST", "/v1/chat/completions", Response::stall());
    TextCommandRequest request =
        TextCommandRunner::rephraseRequest(QStringLiteral("hello"), QStringLiteral("x"), DeliveryTarget::replaceSelection, false);
    request.fastTransformTimeoutMs = 1000;  // below the 2 s floor of a request limit
    QElapsedTimer elapsed;
    elapsed.start();
    const TextCommandOutcome outcome = run(request);
    ASSERT_FALSE(outcome.ok());
    EXPECT_GE(elapsed.elapsed(), 1900);
    EXPECT_LT(elapsed.elapsed(), 8000);
    EXPECT_EQ(providers.requests().size(), 1);
}

TEST_F(TextCommandLanesTest, AManagedBackendThatDoesNotAnswerIsWaitedForOnce)
{
    signInWithDeviceCredentials();
    settings().useLocalLLM.set(false);
    backend.backend.failNext("/functions/v1/research-chat", Response::stall(), 5);
    backend.backend.failNext("/functions/v1/agent-openai/v1/chat/completions", Response::stall(), 5);
    TextCommandRequest request =
        TextCommandRunner::rephraseRequest(QStringLiteral("hello there"), QStringLiteral("x"), DeliveryTarget::replaceSelection, false);
    request.fastTransformTimeoutMs = 1000;
    test::LogCapture log;
    const TextCommandOutcome outcome = run(request);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().description, QStringLiteral("The server did not answer in time."));
    // Both managed lanes go to the one backend: the second never waits for it again.
    EXPECT_EQ(groqManaged().size(), 1);
    EXPECT_TRUE(openAIManaged().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("lane=openai-managed tokenSource=managed-proxy model=gpt-5.4-mini timeoutMs=1000 httpStatus=- "
                                            "finishReason=- fallbackReason=timed_out_before")));
}

TEST(TextCommandCloudOutput, StitchingJoinsPiecesWhereTheyBelong)
{
    struct Case {
        QString gathered, piece, joined;
    };
    const QList<Case> cases = {
        {QStringLiteral("  "), QStringLiteral(" next "), QStringLiteral("next")},
        {QStringLiteral("We meet on"), QStringLiteral("Friday."), QStringLiteral("We meet on Friday.")},
        {QStringLiteral("We meet.\n"), QStringLiteral("Bring cake."), QStringLiteral("We meet.\nBring cake.")},
        {QStringLiteral("We meet on Friday."), QStringLiteral("Friday."), QStringLiteral("We meet on Friday.")},
        {QStringLiteral("We meet."), QStringLiteral("   "), QStringLiteral("We meet.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextCommandCloudOutput::stitch(c.gathered, c.piece), c.joined) << c.gathered.toStdString();
}

}  // namespace
}  // namespace ploxen
