// Short follow-ups in the assistant chat, through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): a signed-in user in Cloud mode types a question into the chat at a
// person's pace (support/ChatOnDesktop.h), then one short follow-up after another as each answer
// shows. Judged by what the chat shows and what the loopback backend's model is sent: each
// follow-up reaches the model with the exchange before it and its answer shows; no canned line
// comes instead, and the thanks at the end is answered by the cloud model too.

#include "support/ChatOnDesktop.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

class AssistantChatFollowUpsOnDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop_.available())
            PLOXEN_MISSING_REAL_COMPONENT() << desktop_.error().toStdString();
        ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
        // Cloud mode: the user turned the on-device model off, so the cloud model answers the chat.
        ASSERT_TRUE(desktop_.setPreference(QStringLiteral("useLocalLLM"), QStringLiteral("bool"), false)) << desktop_.error().toStdString();
        ASSERT_TRUE(desktop_.startSignedInWithCloudTranscription()) << desktop_.error().toStdString();
    }

    std::string log() const { return desktop_.logText().toStdString(); }

    // What each request to the backend's chat models carried, in order: its messages' contents.
    QStringList modelPrompts()
    {
        QStringList prompts;
        for (const test::RecordedRequest& request : desktop_.backend().requests()) {
            if (request.path != "/functions/v1/research-chat" && request.path != "/functions/v1/agent-openai/v1/chat/completions"
                && request.path != "/openai/v1/chat/completions")
                continue;
            QStringList contents;
            for (const QJsonValue& message : QJsonDocument::fromJson(request.body).object().value(QStringLiteral("messages")).toArray())
                contents.append(message.toObject().value(QStringLiteral("content")).toString());
            prompts.append(contents.join(QLatin1Char('\n')));
        }
        return prompts;
    }

    // Sends `said` with the model's answer `reply` scripted: true once the answer shows, the model
    // having been asked for it; `prompt` is what the model was sent for it.
    ::testing::AssertionResult ask(const QString& said, const QString& reply, QString& prompt)
    {
        desktop_.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(reply)});
        const qsizetype before = modelPrompts().size();
        if (::testing::AssertionResult sent = chat_.send(said); !sent)
            return sent;
        if (::testing::AssertionResult shown = chat_.waitForText(reply); !shown)
            return shown << "\n" << log();
        const QStringList prompts = modelPrompts();
        if (prompts.size() <= before)
            return ::testing::AssertionFailure() << "\"" << said.toStdString() << "\" was answered without the model";
        prompt = prompts.mid(before).join(QLatin1Char('\n'));
        return ::testing::AssertionSuccess();
    }

    test::PloxenOnDesktop desktop_;
    test::ChatOnDesktop chat_{desktop_};
};

}  // namespace

// "What's the capital of Norway?", then a burst of short follow-ups typed as each answer shows:
// every one is answered by the model, which is sent the follow-up with the question and answer
// before it; the chat never says a fixed line instead. A thanks at the end is small talk, and in
// Cloud mode the cloud model answers it, not the on-device model (which this user turned off).
TEST_F(AssistantChatFollowUpsOnDesktop, EachShortFollowUpIsAnsweredByTheModelWithTheExchangeBeforeIt)
{
    ASSERT_TRUE(chat_.open());
    struct Turn {
        QString said;
        QString answer;
    };
    const QList<Turn> turns{
        {QStringLiteral("What's the capital of Norway?"), QStringLiteral("Oslo is the capital of Norway.")},
        {QStringLiteral("and Sweden"), QStringLiteral("Stockholm is the capital of Sweden.")},
        {QStringLiteral("how about Denmark"), QStringLiteral("Copenhagen is the capital of Denmark.")},
        {QStringLiteral("ok and what about Portugal"), QStringLiteral("Lisbon is the capital of Portugal.")},
        {QStringLiteral("same for Greece please"), QStringLiteral("Athens is the capital of Greece.")},
        {QStringLiteral("Italy too?"), QStringLiteral("Rome is the capital of Italy.")},
        {QStringLiteral("um, and Chile"), QStringLiteral("Santiago is the capital of Chile.")},
    };
    for (qsizetype i = 0; i < turns.size(); ++i) {
        SCOPED_TRACE(turns[i].said.toStdString());
        QString prompt;
        ASSERT_TRUE(ask(turns[i].said, turns[i].answer, prompt));
        EXPECT_TRUE(prompt.contains(turns[i].said)) << prompt.toStdString();
        if (i > 0)
            EXPECT_TRUE(prompt.contains(turns[i - 1].said) && prompt.contains(turns[i - 1].answer))
                << "the model was not sent the exchange before:\n" << prompt.toStdString();
    }
    for (const QString& canned : {QStringLiteral("Want to stay with"), QStringLiteral("I\u2019m with you"),
                                  QStringLiteral("What do you want to tackle next?")})
        EXPECT_FALSE(chat_.texts().contains(canned)) << chat_.texts().toStdString();

    QString prompt;
    ASSERT_TRUE(ask(QStringLiteral("thanks, that's great!"), QStringLiteral("Glad to help!"), prompt));
    EXPECT_TRUE(prompt.contains(QStringLiteral("You are Ploxen, a warm and fluent assistant"))) << prompt.toStdString();
    EXPECT_FALSE(desktop_.logText().contains(QStringLiteral("Small-talk inference failed"))) << log();
    ASSERT_TRUE(desktop_.stopPloxen());
}
