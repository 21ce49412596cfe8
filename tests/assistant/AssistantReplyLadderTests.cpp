#include "assistant/AssistantReplyLadder.h"

#include "assistant/AssistantQuestionClassifiers.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(AssistantQuestionClassifiers, ShortPhrasesMatchInsideWordsAsTheyDo)
{
    using namespace AssistantQuestionClassifiers;
    // "hi" inside "which" makes a short question small talk.
    EXPECT_TRUE(isSmallTalkQuery(QStringLiteral("which one")));
    EXPECT_TRUE(isSmallTalkQuery(QStringLiteral("how are you")));
    EXPECT_FALSE(isSmallTalkQuery(QStringLiteral("how are you, anything pending")));
    EXPECT_TRUE(isConversationalContinuationQuery(QStringLiteral("ok")));
    EXPECT_FALSE(isConversationalContinuationQuery(QStringLiteral("ok remind me?")));
    EXPECT_FALSE(isPureConversationalQuery(QStringLiteral("show my notes")));
    EXPECT_EQ(normalizedTerms(QStringLiteral("The Invoice for ACME, und das Büro!")),
              (QStringList{QStringLiteral("invoice"), QStringLiteral("acme"), QStringLiteral("büro")}));
}

TEST(AssistantReplyLadder, OffTopicReplies)
{
    struct OffTopicCase {
        const char* reply;
        const char* question;
        bool status;
        bool offTopic;
    };
    const std::vector<OffTopicCase> cases{
        {"The bitcoin price is hovering.", "what is the weather today", false, true},
        {"The bitcoin price is high.", "what is the bitcoin price", false, false},
        {"Your reminder, reminder and another reminder.", "how is it going", false, true},
        {"Your reminder, reminder and another reminder.", "status please", true, false},
        {"It is due Friday.", "where is the invoice", false, true},
        {"The invoice is due Friday.", "where is the invoice", false, false},
        // Different languages skip the term test.
        {"This is the answer and that is all.", "Das ist nicht die Antwort", false, false},
        // One of six terms is enough.
        {"alpha is here", "alpha bravo charlie delta echo foxtrot", false, false},
        {"nothing matches", "alpha bravo charlie", false, true},
    };
    for (const OffTopicCase& c : cases)
        EXPECT_EQ(AssistantReplyLadder::looksOffTopic(QString::fromUtf8(c.reply), QString::fromUtf8(c.question), c.status), c.offTopic)
            << c.reply << " / " << c.question;
}

TEST(AssistantReplyLadder, TuningFollowsTheQuestion)
{
    EXPECT_EQ(AssistantReplyLadder::inferenceTuning(QStringLiteral("show me the list"), false, false), (AssistantInferenceTuning{true, 1600, 26000}));
    EXPECT_EQ(AssistantReplyLadder::inferenceTuning(QStringLiteral("plan my day"), false, false), (AssistantInferenceTuning{false, 700, 16000}));
    EXPECT_EQ(AssistantReplyLadder::inferenceTuning(QStringLiteral("plan my day"), false, true), (AssistantInferenceTuning{false, 1100, 22000}));
}

struct ReplyLadderFixture : ::testing::Test {
    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    test::VirtualTime time;
    ManualSerialQueue& queue = time.queue(QStringLiteral("assistant-memory"));
    std::unique_ptr<AssistantMemoryStore> store;
    std::vector<LocalLLMPolishRequest> requests;
    std::vector<Result<QString, QString>> answers;

    ReplyLadderFixture()
    {
        scope.transition(QUuid::createUuid());
        store = std::make_unique<AssistantMemoryStore>(
            AssistantMemoryStore::Dependencies{.scope = scope, .baseFolder = folder.path(), .saveQueue = queue, .scheduler = time.scheduler()});
        store->setLocalModel([this](LocalLLMPolishRequest request) -> QCoro::Task<Result<QString, QString>> {
            requests.push_back(request);
            Result<QString, QString> answer = answers.front();
            answers.erase(answers.begin());
            co_return answer;
        });
    }
};

TEST_F(ReplyLadderFixture, TheModelSeesTheThreadAndAnOffTopicAnswerIsRewrittenOnce)
{
    store->appendUserMessage(QStringLiteral("I am planning the invoice run"));
    store->appendUserMessage(QStringLiteral("where is the invoice"));
    answers = {QString(QStringLiteral("The bitcoin price is hovering around 90k.")), QString(QStringLiteral("The invoice is in your notes."))};
    AssistantReplyLadder ladder(*store, scope);
    const auto package = test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("where is the invoice")));
    ASSERT_TRUE(package);
    EXPECT_EQ(package->message, QStringLiteral("The invoice is in your notes."));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].text.contains(QStringLiteral("RECENT CHAT CONTEXT\nUser: I am planning the invoice run\n\nLOCAL TUSKEL OVERVIEW")));
    EXPECT_TRUE(requests[0].text.endsWith(QStringLiteral("USER QUESTION\nwhere is the invoice")));
    EXPECT_TRUE(requests[0].systemPrompt->startsWith(QStringLiteral("You are Tuskel, the assistant inside the Tuskel macOS app.")));
    EXPECT_EQ(requests[1].task, LLMTaskType::rewrite);
}

TEST_F(ReplyLadderFixture, AFailingOrEmptyModelGivesItsFixedTexts)
{
    AssistantReplyLadder ladder(*store, scope);
    answers = {failure(QStringLiteral("no model loaded"))};
    EXPECT_EQ(test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("plan my day")))->message, AssistantReplyLadder::kModelUnavailable);
    answers = {QString(QStringLiteral("   "))};
    EXPECT_EQ(test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("plan my day")))->message, AssistantReplyLadder::kEmptyAnswer);
}

TEST_F(ReplyLadderFixture, CalculationsAndLifetimeCountersAnswerWithoutTheModelAndTheLearnedHintReachesIt)
{
    AssistantReplyLadder::Operations ops;
    ops.lifetimeCounts = [] { return AssistantReplyLadder::Operations::LifetimeCounts{200, 12345, 0, {}}; };
    ops.adaptationHint = [](AccountDataLease) -> QCoro::Task<QString> { co_return QStringLiteral("Prefer shorter answers with fewer filler sentences."); };
    AssistantReplyLadder ladder(*store, scope, ops);
    EXPECT_EQ(test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("3x4")))->message, QStringLiteral("Result: 12"));
    const auto words = test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("How many words have I dictated so far?")));
    EXPECT_TRUE(words->message.startsWith(QStringLiteral("You have dictated 12.3K words so far"))) << words->message.toStdString();
    EXPECT_TRUE(words->usedLocalContext);
    EXPECT_TRUE(requests.empty());
    answers = {QString(QStringLiteral("Rivers carve valleys."))};
    const QString pasted = QStringLiteral("Summarize this: rivers carve valleys over long spans of time because water keeps flowing downhill and takes "
                                          "small stones with it");
    EXPECT_EQ(test::finishOn(time, ladder.generateReplyPackage(pasted))->message, QStringLiteral("Rivers carve valleys."));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].task, LLMTaskType::summarize);
    requests.clear();
    answers = {QString(QStringLiteral("Plan your day around the three meetings.")), QString(QStringLiteral("Plan your day around the three meetings."))};
    test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("plan my day")));
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests[0].systemPrompt->contains(QStringLiteral("Prefer shorter answers with fewer filler sentences.")));
}

}  // namespace
}  // namespace ploxen
