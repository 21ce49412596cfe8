// The short cloud clean-up's managed route against the loopback backend: it asks the managed
// cloud only, with the polisher's two prompts, and says where the answer came from; a failure or a
// cancel reaches the polisher as the failure it acts on, and a cancel before sending sends nothing.

#include "llm/ManagedPromptEnhanceCompletion.h"

#include "support/FakeSettingsServices.h"
#include "support/ManagedBackendHarness.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

class ManagedPromptEnhanceCompletionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!backend.unavailable.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << backend.unavailable.toStdString();
        settingsHarness.make();
        client = std::make_unique<GroqChatClient>(GroqChatClient::Dependencies{
            *settingsHarness.store, settingsHarness.keychain, *backend.client, backend.http, backend.time.clock(),
            [this] { return &backend.account; }, backend.backend.chatBaseURL() + QStringLiteral("/chat/completions")});
        completion = std::make_unique<ManagedPromptEnhanceCompletion>(*client);
    }

    Result<TextPolisher::CloudTextCompletionResult, PolishFailure> run(CancellationToken token = {})
    {
        return test::finishOnEventLoop(completion->route()(
            TextPolisher::PromptEnhanceCompletion{QStringLiteral("Clean up."), QStringLiteral("hello there"), 0.0, 160, 1800},
            token));
    }

    QList<test::RecordedRequest> managed() { return backend.backend.requestsTo("/functions/v1/research-chat"); }
    QString code(const PolishFailure& failure) const
    {
        const auto* backendError = std::get_if<TextPolishingBackendError>(&failure);
        return backendError ? backendError->diagnosticCode : QStringLiteral("other");
    }

    test::ManagedBackendHarness backend;
    test::SettingsStoreHarness settingsHarness;
    std::unique_ptr<GroqChatClient> client;
    std::unique_ptr<ManagedPromptEnhanceCompletion> completion;
};

TEST_F(ManagedPromptEnhanceCompletionTest, AsksTheManagedCloudWithBothPromptsAndSaysWhereTheAnswerCameFrom)
{
    backend.signIn();
    // An own Groq key is set: this route still never uses it.
    settingsHarness.store->groqApiKey.set(backend.backend.ownApiKey());
    const auto answer = run();
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value().text, QStringLiteral("managed reply"));
    EXPECT_EQ(answer.value().backend, QStringLiteral("managed_cloud_fallback"));
    EXPECT_EQ(answer.value().provider, QStringLiteral("groq"));
    EXPECT_EQ(answer.value().model, QStringLiteral("openai/gpt-oss-120b"));
    EXPECT_EQ(answer.value().route, QStringLiteral("managed_proxy"));
    ASSERT_EQ(managed().size(), 1);
    EXPECT_TRUE(backend.backend.requestsTo("/openai/v1/chat/completions").isEmpty());
    const QJsonObject body = QJsonDocument::fromJson(managed().front().body).object();
    EXPECT_EQ(body.value(QStringLiteral("model")).toString(), QStringLiteral("openai/gpt-oss-120b"));
    const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject().value(QStringLiteral("role")).toString(), QStringLiteral("system"));
    EXPECT_EQ(messages[0].toObject().value(QStringLiteral("content")).toString(), QStringLiteral("Clean up."));
    EXPECT_EQ(messages[1].toObject().value(QStringLiteral("content")).toString(), QStringLiteral("hello there"));
}

TEST_F(ManagedPromptEnhanceCompletionTest, FailuresAndCancelsReachThePolisherAsItsOwn)
{
    // Signed out: the managed cloud cannot be asked.
    const auto signedOut = run();
    ASSERT_FALSE(signedOut.ok());
    EXPECT_NE(code(signedOut.error()), QStringLiteral("other"));
    EXPECT_TRUE(managed().isEmpty());

    backend.signIn();
    backend.backend.failNext("/functions/v1/research-chat", test::FakeHttpServer::Response::text(502, "bad gateway"));
    const auto failed = run();
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(code(failed.error()), TextPolishingBackendError::cancelled().diagnosticCode);

    const int sentBefore = int(managed().size());
    CancellationToken cancel;
    cancel.cancel();
    const auto cancelled = run(cancel);
    ASSERT_FALSE(cancelled.ok());
    EXPECT_EQ(code(cancelled.error()), TextPolishingBackendError::cancelled().diagnosticCode);
    EXPECT_EQ(managed().size(), sentBefore) << "nothing is sent after a cancel";
}

}  // namespace
}  // namespace ploxen
