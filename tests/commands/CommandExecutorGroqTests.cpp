// A spoken question answered by Groq through the real chat client against the loopback backend:
// the answer comes back in place, and a refused key hands the question to the browser.

#include "commands/CommandExecutor.h"

#include "llm/GroqChatClient.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/ManagedBackendHarness.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Runs the executor against the real chat client. The client is built from parts of both harnesses
// and is declared after them, so it is destroyed before they are. The journal records only the
// browser route's copy and open calls.
class CommandExecutorGroqTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked before anything else because the client built below dereferences backend.client.
        if (!backend.unavailable.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << backend.unavailable.toStdString();
        // Must come before the next statement, which dereferences settingsHarness.store.
        settingsHarness.make();
        client = std::make_unique<GroqChatClient>(GroqChatClient::Dependencies{
            *settingsHarness.store, settingsHarness.keychain, *backend.client, backend.http, backend.time.clock(),
            [this] { return &backend.account; }, backend.backend.chatBaseURL() + QStringLiteral("/chat/completions")});
    }

    // Builds an executor with just the operations a question needs and runs it to its end on the
    // event loop. The executor is a local that lives until the result is back, so the coroutine
    // never outlasts it.
    ExecutionResult ask(const QString& question)
    {
        CommandExecutor::Operations ops;
        ops.openURL = [this](const QUrl& url) { journal << QStringLiteral("open(%1)").arg(url.toString()); };
        ops.copy = [this](const QString& text) {
            journal << QStringLiteral("copy(%1)").arg(text);
            return true;
        };
        ops.aiRoutingMode = [] { return QStringLiteral("localFirstThenGroqThenBrowser"); };
        // The routing mode puts the local model first. Switching it off here leaves Groq as the
        // first route and the browser as the fall-back.
        ops.useLocalLLM = [] { return false; };
        ops.groqApiKey = [this] { return backend.backend.ownApiKey(); };
        ops.groqAnswer = CommandExecutor::groqAnswerOperation(*client);
        ops.scheduler = &backend.time.scheduler();
        const CommandExecutor executor(std::move(ops));
        return test::finishOnEventLoop(executor.executeAsync(VoiceCommand::askAIAuto(question)));
    }

    // The chat requests that reached the backend, in a fresh list on each call, so a test can
    // count attempts as well as read their contents.
    QList<test::RecordedRequest> direct() { return backend.backend.requestsTo("/openai/v1/chat/completions"); }

    test::ManagedBackendHarness backend;
    test::SettingsStoreHarness settingsHarness;
    std::unique_ptr<GroqChatClient> client;
    QStringList journal;
};

TEST_F(CommandExecutorGroqTest, GroqsAnswerIsReadyInPlaceAndTheKeyIsSentOnlyAsTheBearer)
{
    test::LogCapture logs;
    const ExecutionResult answered = ask(QStringLiteral("why is the sky blue"));
    EXPECT_TRUE(answered.success);
    EXPECT_EQ(answered.message, QStringLiteral("Answer ready"));
    EXPECT_EQ(answered.injectionText, std::optional<QString>(QStringLiteral("direct reply")));
    // An empty journal shows that the browser route was not taken: that route would have left a
    // copy and an open entry.
    EXPECT_TRUE(journal.isEmpty()) << journal.join(QLatin1Char('|')).toStdString();
    // Stops the test here if no request arrived, since the lines below index the first one.
    ASSERT_EQ(direct().size(), 1);
    EXPECT_EQ(direct()[0].header("authorization"), "Bearer " + backend.backend.ownApiKey().toUtf8());
    const QJsonArray messages = direct()[0].json().object().value(QStringLiteral("messages")).toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject().value(QStringLiteral("role")).toString(), QStringLiteral("system"));
    EXPECT_EQ(messages[1].toObject().value(QStringLiteral("content")).toString(), QStringLiteral("why is the sky blue"));
    EXPECT_EQ(direct()[0].json().object().value(QStringLiteral("model")).toString(), QStringLiteral("llama-3.3-70b-versatile"));
    // The filter matches substrings, so the key is found even in the middle of a longer log line.
    // The capture starts before ask(), so it covers the whole exchange.
    EXPECT_TRUE(logs.texts().filter(backend.backend.ownApiKey()).isEmpty()) << "the key is never logged";
}

TEST_F(CommandExecutorGroqTest, ARefusedKeyHandsTheQuestionToTheBrowser)
{
    // Queued before the question is asked. The 401 makes the executor treat Groq as having no
    // answer, so it copies the question and opens the browser, and still reports success.
    backend.backend.failNext("/openai/v1/chat/completions",
                             test::FakeHttpServer::Response::text(401, QByteArrayLiteral("{\"error\":{\"message\":\"Invalid API Key\"}}")));
    const ExecutionResult answered = ask(QStringLiteral("why is the sky blue"));
    EXPECT_TRUE(answered.success);
    EXPECT_EQ(answered.message, QStringLiteral("Copied question to clipboard"));
    // The question went to the clipboard, so there is no text to insert in place.
    EXPECT_EQ(answered.injectionText, std::nullopt);
    EXPECT_EQ(journal, (QStringList{QStringLiteral("copy(why is the sky blue)"), QStringLiteral("open(https://chatgpt.com/)")}));
    EXPECT_EQ(direct().size(), 1) << "a refused key is not retried";
}

}  // namespace
}  // namespace ploxen
