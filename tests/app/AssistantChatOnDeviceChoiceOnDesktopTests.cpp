// The assistant chat of a user who chose the on-device model (as a new user has it) before that
// model is on this computer, through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): small talk, a plain remark and a question about the user's own day,
// typed at a person's pace (support/ChatOnDesktop.h), are each answered right under them that the
// chosen model is not there and where to get it. Judged by what the chat shows and what the
// loopback backend was sent: no request to a model, and nothing of what the user typed or noted.
// A note saved in the chat is looked up nowhere (neither the backend nor the public search hears
// of it), and a summary of the notes asked for is answered that the chosen model is not there.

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
    // A note of more than ten words with no topic word in it, which a saved note's own enrichment
    // would not look up on the web even in Cloud mode: whatever carries its words later came from
    // the chat.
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

// The user's road in that state: a note typed into the chat, a fact to remember, then a summary
// of everything in the notes. The summary is answered that the chosen model is not there yet,
// the same words as the chat's other questions; and afterwards neither the backend (its web
// search, its research model, its chat) nor the public search has been sent any of the note's
// words, by the chat or by the saved note's own enrichment in the background.
TEST(AssistantChatOnDeviceChoiceOnDesktop, ANoteSavedBeforeTheChosenModelIsThereGoesNowhereAndItsSummarySaysTheModelIsNotThere)
{
    test::PloxenOnDesktop desktop;
    test::ChatOnDesktop chat(desktop);
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    // Were the cloud asked, this is what it would answer.
    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("Here is what the cloud model says."))});
    ASSERT_TRUE(chat.open());
    const QString note = QStringLiteral("note: the spare key is under the blue pot");
    ASSERT_TRUE(chat.send(note));
    ASSERT_TRUE(chat.waitForText(QStringLiteral("Saved to Notes."))) << desktop.logText().toStdString();
    const QString remember = QStringLiteral("remember that the spare key is under the blue pot");
    ASSERT_TRUE(chat.send(remember));
    ASSERT_TRUE(chat.waitForText(QStringLiteral("Got it. I\u2019ll remember that"))) << chat.texts().toStdString();

    const QString summary = QStringLiteral("summarise everything in my notes");
    ASSERT_TRUE(chat.send(summary));
    const QString notThere = QStringLiteral(
        "The on-device model you chose is not on this computer yet, so nothing was sent to the cloud. Download it in Settings \u2192 "
        "Transcription \u2192 On-device post-processing, or turn off Use trained local model there to have the cloud model answer.");
    EXPECT_TRUE(test::waitUntil([&] { return chat.showsBetween(notThere, summary); }, 60s))
        << chat.showsBetween(notThere, summary).message() << "\n" << desktop.logText().toStdString();
    EXPECT_FALSE(chat.texts().contains(QStringLiteral("Use only the content below"))) << chat.texts().toStdString();

    // By now the note's enrichment, started as it was saved, has long had its web lookup's
    // answers, had it sent one: neither log holds the note's words, in an address or a body.
    const auto carriesTheNote = [](const test::RecordedRequest& request) {
        const QString sent = request.query.toString(QUrl::FullyDecoded) + QLatin1Char(' ') + QString::fromUtf8(request.body);
        return sent.contains(QStringLiteral("spare"), Qt::CaseInsensitive) || sent.contains(QStringLiteral("blue pot"), Qt::CaseInsensitive);
    };
    for (const test::RecordedRequest& request : desktop.backend().requests())
        EXPECT_FALSE(carriesTheNote(request)) << "the backend was sent the note: " << request.target.toStdString();
    for (const test::RecordedRequest& request : desktop.research().requests())
        EXPECT_FALSE(carriesTheNote(request)) << "the public search was sent the note: " << request.target.toStdString();
    ASSERT_TRUE(desktop.stopPloxen()) << desktop.ploxenEnding().toStdString();
}

}  // namespace
