// The assistant chat of a user who chose the on-device model (as a new user has it) before that
// model is on this computer, through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): small talk, a plain remark and a question about the user's own day,
// typed at a person's pace (support/ChatOnDesktop.h), are each answered right under them that the
// chosen model is not there and where to get it. Judged by what the chat shows and what the
// loopback backend was sent: no request to a model, and nothing of what the user typed or noted.

#include "support/ChatOnDesktop.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

TEST(AssistantChatOnDeviceChoiceOnDesktop, BeforeTheChosenModelIsThereTheChatSaysSoAndTheCloudIsSentNothing)
{
    test::PloxenOnDesktop desktop;
    test::ChatOnDesktop chat(desktop);
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    // Were the cloud asked, this is what it would answer.
    const QString fromTheCloud = QStringLiteral("Here is what the cloud model says.");
    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(fromTheCloud)});
    ASSERT_TRUE(chat.open());
    // A note of more than ten words with no topic word in it: a saved note's own enrichment looks
    // up a short note's words on the web, in the background, whatever model is chosen; this one
    // it leaves alone, so whatever carries its words later came from the chat.
    ASSERT_TRUE(chat.send(QStringLiteral("note: the spare key for the garden shed is under the blue flowerpot by the back door")));
    ASSERT_TRUE(chat.waitForText(QStringLiteral("Saved to Notes."))) << desktop.logText().toStdString();

    const QString notThere = QStringLiteral(
        "The on-device model you chose is not on this computer yet, so nothing was sent to the cloud. Download it in Settings \u2192 "
        "Transcription \u2192 On-device post-processing, or turn off Use trained local model there to have the cloud model answer.");
    const qsizetype sentBefore = desktop.backend().requests().size();
    const QStringList asked{QStringLiteral("hey, how are you?"), QStringLiteral("What's the capital of Norway?"),
                            QStringLiteral("what did I log today")};
    QStringList chatHolds{QStringLiteral("note: the spare key for the garden shed is under the blue flowerpot by the back door"), QStringLiteral("Saved to Notes.")};
    for (const QString& question : asked) {
        SCOPED_TRACE(question.toStdString());
        ASSERT_TRUE(chat.send(question));
        EXPECT_TRUE(test::waitUntil([&] { return chat.showsBetween(notThere, question); }, 60s))
            << chat.showsBetween(notThere, question).message() << "\n" << desktop.logText().toStdString();
        chatHolds << question << notThere;
    }
    EXPECT_TRUE(test::waitUntil([&] { return chat.storedMessages(QStringLiteral("ada@example.com")) == chatHolds; }, 20s))
        << chat.storedMessages(QStringLiteral("ada@example.com")).join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(chat.texts().contains(fromTheCloud)) << chat.texts().toStdString();
    // Nothing the user typed or noted left for the backend; no model was asked.
    const QList<test::RecordedRequest> sent = desktop.backend().requests().mid(sentBefore);
    for (const test::RecordedRequest& request : sent) {
        EXPECT_FALSE(request.path.contains("chat") || request.path.contains("completions")) << request.path.toStdString();
        for (const char* words : {"flowerpot", "how are you", "Norway", "log today"})
            EXPECT_FALSE(request.body.contains(words)) << request.path.toStdString() << " carried \"" << words << "\"";
    }
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

}  // namespace
