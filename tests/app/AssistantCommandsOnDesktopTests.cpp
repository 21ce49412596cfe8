// Spoken AI commands that ask the assistant or research through the real `ploxen` on a real
// desktop (see support/PloxenOnDesktop.h). The user holds the AI-command chord (the trigger key with
// Control) and speaks; the cloud transcription of the loopback backend hears the words. A request
// to generate something is answered over the text lanes of the loopback backend and typed into the
// field; a research command, which this build has no research service for, pastes nothing and says
// so in the log.

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

QByteArray assistantChatReply(const QString& content)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"),
                                      QJsonArray{QJsonObject{{QStringLiteral("message"), QJsonObject{{QStringLiteral("content"), content}}},
                                                             {QStringLiteral("finish_reason"), QStringLiteral("stop")}}}}})
        .toJson(QJsonDocument::Compact);
}

TEST(AssistantCommandsOnDesktop, AGenerateRequestIsTypedAndResearchPastesNothing)
{
    test::PloxenOnDesktop desktop;
    if (!desktop.available())
        PLOXEN_MISSING_REAL_COMPONENT() << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("productionQualityProfileVersion"), QStringLiteral("integer"), 2));
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("selectedProvider"), QStringLiteral("string"), QStringLiteral("groq-cloud")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
    const QString ideas = QStringLiteral("Crumb & Co, Rise Up, The Daily Loaf");
    desktop.backend().setChatReplies({assistantChatReply(ideas)});
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(desktop.signIn()) << desktop.error().toStdString() << "\n" << log();

    // Says `text` as an AI command: the chord held while speech plays, the cloud hearing `text`.
    const auto say = [&](const QString& text) { return desktop.sayAsAiCommand(text); };

    // "brainstorm names for my bakery": drafted by the lanes with the drafting instructions.
    ASSERT_TRUE(say(QStringLiteral("brainstorm names for my bakery"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == ideas; }, 60s)) << desktop.fieldText().toStdString() << "\n" << log();
    const auto asked = desktop.backend().requestsTo("/functions/v1/agent-openai/v1/chat/completions")
                       + desktop.backend().requestsTo("/functions/v1/research-chat");
    ASSERT_FALSE(asked.isEmpty()) << log();
    const QJsonArray messages = asked.last().json().object().value(QStringLiteral("messages")).toArray();
    EXPECT_TRUE(messages.first().toObject().value(QStringLiteral("content")).toString().startsWith(
        QStringLiteral("You are Tuskel, a fast creative drafting assistant.")))
        << QJsonDocument(messages).toJson().toStdString();

    // A research command: no research service in this build, nothing is pasted, no success.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("ctrl+a")) && desktop.pressKey(QStringLiteral("BackSpace"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText().isEmpty(); }, 10s)) << desktop.fieldText().toStdString();
    ASSERT_TRUE(say(QStringLiteral("research the best espresso grinders"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Research unavailable: not part of this build"), 30s)) << log();
    // The failure ended the dictation: the task finds its cycle over and goes no further.
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("reason=stale_time_commands"), 10s)) << log();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    // The words said are not in the log.
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("espresso grinders"))) << log();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("names for my bakery"))) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
