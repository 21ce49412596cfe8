// The agent runtime's model turns through the loopback API's bound operations, against the
// loopback managed backend: answered by the managed cloud while signed in, refused with a clear
// reason when nobody is.

#include "app/live/LiveAgentLoopbackRoutes.h"

#include "text/LocalFormattingModel.h"

#include "support/FakeSettingsServices.h"
#include "support/ManagedBackendHarness.h"
#include "support/RealComponents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

class LiveAgentLoopbackRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!backend.unavailable.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << backend.unavailable.toStdString();
        settingsHarness.make();
    }

    AgentLoopbackResponse turn()
    {
        LiveAgentLoopbackRoutes::Services services{*settingsHarness.store, *backend.client, backend.time.clock(), home.path(),
                                                   home.path() + QStringLiteral("/data")};
        services.http = &backend.http;
        services.ownKeyChatURLs = {{QStringLiteral("groq"), backend.backend.chatBaseURL() + QStringLiteral("/chat/completions")}};
        services.localModel = &localModel;
        AgentLoopbackRoutes routes(LiveAgentLoopbackRoutes::operations(services), {}, home.path(), userRequests,
                                   backend.time.clock());
        const QJsonObject body{
            {QStringLiteral("messages"),
             QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), QStringLiteral("list my files")}}}},
            {QStringLiteral("response_format"), QJsonObject{{QStringLiteral("type"), QStringLiteral("json_object")}}}};
        return test::finishOnEventLoop(
            routes.route(AgentLoopbackRequest{QStringLiteral("POST"), QStringLiteral("/agent/llm/v1/chat/completions"), {}, {}, body}));
    }

    // An on-device model that answers with what it was asked.
    struct EchoLocalModel final : LocalFormattingModel {
        bool isModelReady(LocalLLMModel) const override { return ready; }
        QCoro::Task<std::optional<QString>> complete(Request request, CancellationToken) override
        {
            co_return request.systemPrompt + QStringLiteral(" | ") + request.text;
        }
        bool ready = false;
    } localModel;
    test::ManagedBackendHarness backend;
    test::SettingsStoreHarness settingsHarness;
    QTemporaryDir home;
    AgentLoopbackUserRequests userRequests;
};

TEST_F(LiveAgentLoopbackRoutesTest, ATurnIsAnsweredByTheManagedCloudWhileSignedIn)
{
    backend.signIn();
    ASSERT_TRUE(backend.issue().ok());
    backend.backend.setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("{\"tool\":\"list_directory\"}"))});
    const AgentLoopbackResponse answer = turn();
    ASSERT_EQ(answer.status, 200) << answer.body.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(answer.body.value(QStringLiteral("choices")).toArray().first()[QStringLiteral("message")][QStringLiteral("content")].toString(),
              QStringLiteral("{\"tool\":\"list_directory\"}"));
}

TEST_F(LiveAgentLoopbackRoutesTest, SignedOutATurnGoesToTheAgentProviderWithTheUsersOwnKey)
{
    settingsHarness.store->proModeLLMProvider.set(QStringLiteral("groq"));
    settingsHarness.store->proModeGroqApiKey.set(backend.backend.ownApiKey());
    backend.backend.setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("{\"done\":true}"))});
    const AgentLoopbackResponse answer = turn();
    ASSERT_EQ(answer.status, 200) << answer.body.value(QStringLiteral("error")).toString().toStdString();
    const auto sent = backend.backend.requestsTo("/openai/v1/chat/completions");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.front().header("Authorization"), "Bearer " + backend.backend.ownApiKey().toUtf8());
    EXPECT_EQ(QJsonDocument::fromJson(sent.front().body).object().value(QStringLiteral("response_format")).toObject().value(QStringLiteral("type")),
              QStringLiteral("json_object"));
}

TEST_F(LiveAgentLoopbackRoutesTest, WithoutCloudOrKeyTheOnDeviceModelAnswersTheTurn)
{
    localModel.ready = true;
    const AgentLoopbackResponse answer = turn();
    ASSERT_EQ(answer.status, 200) << answer.body.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(answer.body.value(QStringLiteral("choices")).toArray().first()[QStringLiteral("message")][QStringLiteral("content")].toString(),
              QStringLiteral(" | user: list my files"));
    EXPECT_TRUE(backend.backend.requests().isEmpty());
}

TEST_F(LiveAgentLoopbackRoutesTest, ATurnWithNoLaneIsRefusedWithItsReason)
{
    // Anthropic's key (the default provider) does not answer agent turns here.
    settingsHarness.store->proModeAnthropicApiKey.set(QStringLiteral("sk-ant-own"));
    const AgentLoopbackResponse answer = turn();
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(answer.body.value(QStringLiteral("error")).toString(),
              QStringLiteral("Sign in to Tuskel, add an OpenAI or Groq key for the agent, or set up the on-device model, so it can use a model."));
    EXPECT_TRUE(backend.backend.requests().isEmpty());
}

}  // namespace
}  // namespace ploxen
