#include "assistant/AssistantReplyLadder.h"

#include "assistant/AssistantConversationalReplies.h"
#include "assistant/AssistantQuestionClassifiers.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/EverydayFollowUpQuestions.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QTemporaryDir>

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(AssistantQuestionClassifiers, SmallTalkIsGreetingsAndMoodsNeverAQuestion)
{
    using namespace AssistantQuestionClassifiers;
    struct ChatKindCase {
        const char* text;
        bool smallTalk;
        bool continuation;
    };
    const std::vector<ChatKindCase> cases{
        {"hi", true, false},
        {"hey there", true, false},
        {"good morning!", true, true},
        {"how are you", true, false},
        {"hi, how's it going?", true, false},
        // A short word inside a longer one is no greeting, and a question asks the model.
        {"which is the second largest city in portugal", false, false},
        {"which one", false, false},
        {"this is the thing", false, false},
        {"hi, what's the capital of peru?", false, false},
        {"hey can you tell me how tall the eiffel tower is", false, false},
        {"define entropy", false, false},
        {"is it good for dogs?", false, false},
        {"ok", false, true},
        {"yeah, long day", false, true},
        {"not bad, a bit tired", false, true},
    };
    for (const ChatKindCase& c : cases) {
        EXPECT_EQ(isSmallTalkQuery(QString::fromUtf8(c.text)), c.smallTalk) << c.text;
        EXPECT_EQ(isConversationalContinuationQuery(QString::fromUtf8(c.text)), c.continuation) << c.text;
    }
    EXPECT_FALSE(isSmallTalkQuery(QStringLiteral("how are you, anything pending")));
    EXPECT_FALSE(isConversationalContinuationQuery(QStringLiteral("ok remind me?")));
    EXPECT_FALSE(isPureConversationalQuery(QStringLiteral("show my notes")));
    EXPECT_EQ(normalizedTerms(QStringLiteral("The Invoice for ACME, und das Büro!")),
              (QStringList{QStringLiteral("invoice"), QStringLiteral("acme"), QStringLiteral("büro")}));
}

// Only a greeting on its own is small talk; a greeting that goes on to a request or a question is
// answered as that request, whatever greeting, addressee or "how are you" opens it.
TEST(AssistantQuestionClassifiers, AGreetingIsSmallTalkOnlyWhenNothingFollowsIt)
{
    using namespace AssistantQuestionClassifiers;
    const char* const greetings[] = {"hi", "Hey", "hello", "hiya", "good morning", "Good evening", "howdy", "guten morgen"};
    const char* const addressed[] = {"", " there", " Tuskel", " again"};
    const char* const asking[] = {"", ", how are you?", " how's it going", " - how are you doing today?", ", what's up"};
    const char* const ends[] = {"", "!", ".", " :)"};
    const char* const requests[] = {"I'm planning a trip to Lisbon next month", "can you help me write a toast for my sister's wedding",
                                    "my laptop keeps freezing after the update", "need a packing list for three days in Iceland",
                                    "quick one: best way to learn Portuguese"};
    for (const char* greeting : greetings) {
        for (const char* to : addressed) {
            for (const char* how : asking) {
                const QString opening = QString::fromUtf8(greeting) + QString::fromUtf8(to) + QString::fromUtf8(how);
                for (const char* end : ends) {
                    const QString bare = (opening + QString::fromUtf8(end)).toLower();
                    EXPECT_TRUE(isSmallTalkQuery(bare)) << bare.toStdString();
                }
                for (const char* request : requests) {
                    for (const char* joint : {", ", "! ", " - "}) {
                        const QString asked = (opening + QString::fromUtf8(joint) + QString::fromUtf8(request)).toLower();
                        EXPECT_FALSE(isSmallTalkQuery(asked)) << asked.toStdString();
                        EXPECT_FALSE(isConversationalContinuationQuery(asked)) << asked.toStdString();
                    }
                }
            }
        }
    }
    // A feeling after a greeting is still answered as one.
    EXPECT_TRUE(isConversationalContinuationQuery(QStringLiteral("hey, i'm so tired")));
}

// A short follow-up that asks the last question again of something else is a question, however
// it is typed; thanks, agreement and laughter are small talk.
TEST(AssistantQuestionClassifiers, AFollowUpToTheLastQuestionIsNeverSmallTalk)
{
    using namespace AssistantQuestionClassifiers;
    for (const QString& followUp : EverydayFollowUpQuestions::all()) {
        const QString lower = followUp.toLower();
        EXPECT_FALSE(isSmallTalkQuery(lower)) << followUp.toStdString();
        EXPECT_FALSE(isConversationalContinuationQuery(lower)) << followUp.toStdString();
        EXPECT_TRUE(isPureConversationalQuery(lower)) << followUp.toStdString();
    }
    for (const QString& said : EverydayFollowUpQuestions::smallTalk())
        EXPECT_TRUE(isConversationalContinuationQuery(said.toLower())) << said.toStdString();
    // A reply about the user or us, or a thanks, asks nothing either.
    for (const char* said : {"and you", "and thanks", "and so on", "i'm tired too", "long day too", "same here"})
        EXPECT_TRUE(isConversationalContinuationQuery(QString::fromUtf8(said))) << said;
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
    EXPECT_TRUE(requests[0].text.contains(QStringLiteral("RECENT CHAT CONTEXT\nUser: I am planning the invoice run\n\nLOCAL PLOXEN OVERVIEW")));
    EXPECT_TRUE(requests[0].text.endsWith(QStringLiteral("USER QUESTION\nwhere is the invoice")));
    EXPECT_TRUE(requests[0].systemPrompt->startsWith(QStringLiteral("You are Ploxen, the assistant inside the Ploxen desktop app on this Linux computer.")));
    EXPECT_EQ(requests[1].task, LLMTaskType::rewrite);
}

// A factual question after an earlier topic goes to the model with the question itself, never to
// the small-talk voice's canned "want to stay with …" line; a greeting still gets the voice.
TEST_F(ReplyLadderFixture, AFactualQuestionGoesToTheModelNotToACannedReply)
{
    AssistantConversationalReplies voice(*store, {});
    AssistantReplyLadder::Operations ops;
    ops.voice = &voice;
    AssistantReplyLadder ladder(*store, scope, ops);
    store->appendUserMessage(QStringLiteral("Which is the largest city in Portugal?"));
    store->appendUserMessage(QStringLiteral("Which is the second largest city in Portugal?"));
    answers = {QString(QStringLiteral("Porto is the second largest city in Portugal."))};
    const auto answer = test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("Which is the second largest city in Portugal?")));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->message, QStringLiteral("Porto is the second largest city in Portugal."));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].systemPrompt->startsWith(QStringLiteral("You are Ploxen, a sharp and fluent assistant")));
    EXPECT_TRUE(requests[0].text.endsWith(QStringLiteral("USER\nWhich is the second largest city in Portugal?")));

    requests.clear();
    answers = {QString(QStringLiteral("Hey! Good to see you."))};
    EXPECT_EQ(test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("hey there")))->message, QStringLiteral("Hey! Good to see you."));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].systemPrompt->startsWith(QStringLiteral("You are Ploxen, a warm and fluent assistant")));
}

TEST_F(ReplyLadderFixture, AFailingOrEmptyModelGivesItsFixedTexts)
{
    AssistantReplyLadder ladder(*store, scope);
    answers = {failure(QStringLiteral("no model loaded"))};
    EXPECT_EQ(test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("plan my day")))->message, AssistantReplyLadder::kModelUnavailable);
    answers = {QString(QStringLiteral("   "))};
    EXPECT_EQ(test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("plan my day")))->message, AssistantReplyLadder::kEmptyAnswer);
}

// The model pass asks the model of the user's mode: in Cloud mode the cloud model, given the pass's
// prompts (the digest of what was retrieved among them) and its tuning, the on-device runtime never
// asked; a failing cloud model names no local model the user does not use. In Local mode the
// on-device model answers, and its failure is its own. While the on-device model the user chose is
// downloading or not there, the reply says so: nothing is retrieved and no model is asked.
TEST_F(ReplyLadderFixture, TheModelPassAsksTheModelOfTheUsersModeAndItsFailureNamesThatModel)
{
    AssistantModelChoice choice = AssistantModelChoice::cloudModel();
    std::vector<std::pair<QString, QString>> cloudAsked;
    std::vector<Result<QString, QString>> cloudAnswers;
    int retrievals = 0;
    AssistantReplyLadder::Operations ops;
    ops.modelChoice = [&choice] { return choice; };
    ops.retrieve = [&retrievals](QString, int, AccountDataLease) {
        ++retrievals;
        return QList<AssistantKnowledgeRecord>{AssistantKnowledgeRecord::make(AssistantKnowledgeSourceType::note, QStringLiteral("Calls"),
                                                                              QStringLiteral("two calls with the harbour office"), Date(0), 1,
                                                                              QStringLiteral("note:calls"))};
    };
    ops.cloudAnswer = [&](QString system, QString user, AssistantInferenceTuning tuning) -> QCoro::Task<Result<QString, QString>> {
        EXPECT_EQ(tuning, AssistantReplyLadder::inferenceTuning(QStringLiteral("plan my day"), true, false));
        cloudAsked.emplace_back(system, user);
        Result<QString, QString> answer = cloudAnswers.front();
        cloudAnswers.erase(cloudAnswers.begin());
        co_return answer;
    };
    AssistantReplyLadder ladder(*store, scope, ops);
    const AssistantModelChoice downloading = AssistantModelChoice::downloading(0.3);
    const AssistantModelChoice missing = AssistantModelChoice::missing();
    enum class Asks { cloud, onDevice, none };
    const struct {
        const char* mode;
        AssistantModelChoice choice;
        Result<QString, QString> answer;
        QString told;
        Asks asks;
    } cases[] = {
        {"Cloud mode", AssistantModelChoice::cloudModel(), QString(QStringLiteral("Plan your day around the two calls.")),
         QStringLiteral("Plan your day around the two calls."), Asks::cloud},
        {"Cloud mode, offline", AssistantModelChoice::cloudModel(), failure(QStringLiteral("offline")), AssistantReplyLadder::kCloudModelUnavailable,
         Asks::cloud},
        {"Local mode", AssistantModelChoice::onDeviceModel(), QString(QStringLiteral("Plan your day around the three meetings.")),
         QStringLiteral("Plan your day around the three meetings."), Asks::onDevice},
        {"Local mode, the model failing", AssistantModelChoice::onDeviceModel(), failure(QStringLiteral("no model loaded")),
         AssistantReplyLadder::kModelUnavailable, Asks::onDevice},
        {"Local mode, the model downloading", downloading, QString(QStringLiteral("unasked")), *downloading.notThereReply(), Asks::none},
        {"Local mode, the model not there", missing, QString(QStringLiteral("unasked")), *missing.notThereReply(), Asks::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        choice = c.choice;
        requests.clear();
        cloudAsked.clear();
        retrievals = 0;
        answers = {c.answer};
        cloudAnswers = {c.answer};
        const auto package = test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("plan my day")));
        ASSERT_TRUE(package);
        EXPECT_EQ(package->message, c.told);
        EXPECT_EQ(requests.size(), c.asks == Asks::onDevice ? 1u : 0u);
        ASSERT_EQ(cloudAsked.size(), c.asks == Asks::cloud ? 1u : 0u);
        EXPECT_EQ(retrievals, c.asks == Asks::none ? 0 : 1);
        if (c.asks == Asks::cloud) {
            EXPECT_TRUE(cloudAsked[0].first.startsWith(QStringLiteral("You are Ploxen, the assistant inside the Ploxen desktop app")));
            EXPECT_TRUE(cloudAsked[0].second.contains(QStringLiteral("two calls with the harbour office"))) << cloudAsked[0].second.toStdString();
            EXPECT_TRUE(cloudAsked[0].second.endsWith(QStringLiteral("USER QUESTION\nplan my day")));
        }
        if (c.asks == Asks::none)
            EXPECT_TRUE(package->sourceRefs.isEmpty());
    }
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

TEST_F(ReplyLadderFixture, RetrievedRecordsGroundTheModelAndAreCitedWithoutEventsUnlessStatusIsAsked)
{
    const auto record = [](AssistantKnowledgeSourceType type, const QString& title, std::optional<AssistantConnectorProvider> provider = std::nullopt) {
        return AssistantKnowledgeRecord::make(type, title, QStringLiteral("snippet of ") + title, Date(0), 1, title, provider);
    };
    QList<AssistantKnowledgeRecord> retrieved{record(AssistantKnowledgeSourceType::assistantEvent, QStringLiteral("event"))};
    for (int i = 0; i < 7; ++i)
        retrieved.append(record(AssistantKnowledgeSourceType::note, QStringLiteral("note %1").arg(i)));
    int asked = 0;
    AssistantReplyLadder::Operations ops;
    ops.retrieve = [&](QString, int limit, AccountDataLease) {
        ++asked;
        EXPECT_EQ(limit, 16);
        return retrieved;
    };
    ops.indexedSources = [] {
        return QList<AssistantIndexedSourceSnapshot>{{AssistantConnectorProvider::slack, 2, AssistantKnowledgeSyncState::fresh, std::nullopt}};
    };
    AssistantReplyLadder ladder(*store, scope, ops);
    const auto refs = [](const AssistantReplyPackage& package) {
        QStringList out;
        for (const AssistantSourceReference& r : package.sourceRefs)
            out.append(r.sourceRef);
        return out;
    };

    answers = {QString(QStringLiteral("Your notes mention the harbour plan."))};
    const auto plain = test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("tell me about the harbour plan")));
    ASSERT_TRUE(plain);
    EXPECT_EQ(refs(*plain), (QStringList{"note 0", "note 1", "note 2", "note 3", "note 4", "note 5"}));
    EXPECT_TRUE(plain->usedLocalContext);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].text.contains(QStringLiteral("CONTEXT\n[Source Coverage]\n- local_matches: Note 7, Assistant Event 1\n"
                                                         "- indexed_sources: Slack (2, fresh)\n\n[Relevant Memory]\n- Assistant Event: event :: snippet of event\n")))
        << requests[0].text.toStdString();

    answers = {QString(QStringLiteral("Two things are pending."))};
    const auto status = test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("what is pending")));
    EXPECT_EQ(refs(*status).first(), QStringLiteral("event"));

    // Only connector items: cited, yet no local context.
    retrieved = {record(AssistantKnowledgeSourceType::connector, QStringLiteral("Slack: plan"), AssistantConnectorProvider::slack)};
    answers = {failure(QStringLiteral("no model loaded"))};
    std::optional<AssistantReplyPackage> failed;
    {
        test::LogCapture logs;
        failed = test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("tell me about the harbour plan")));
        EXPECT_EQ(logs.count({QStringLiteral("⚠️ [Assistant] Terminal failure on localQwen route: no model loaded")}), 1)
            << logs.texts().join(QLatin1Char('\n')).toStdString();
    }
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, AssistantReplyLadder::kModelUnavailable);
    EXPECT_EQ(refs(*failed), QStringList{QStringLiteral("Slack: plan")});
    EXPECT_FALSE(failed->usedLocalContext);

    // An account switch during retrieval posts nothing and never asks the model.
    requests.clear();
    ops.retrieve = [&](QString, int, AccountDataLease) {
        scope.transition(QUuid::createUuid());
        return retrieved;
    };
    AssistantReplyLadder switching(*store, scope, ops);
    EXPECT_FALSE(test::finishOn(time, switching.generateReplyPackage(QStringLiteral("tell me about the harbour plan"))).has_value());
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(asked, 3);
}

TEST_F(ReplyLadderFixture, AFollowUpExplainsTheEarlierLongTextAndSkipsRetrieval)
{
    AssistantChatMessage answer;
    answer.role = AssistantMessageRole::assistant;
    const QList<AssistantChatMessage> none;
    const QList<AssistantChatMessage> answered{answer};
    struct FollowUpCase {
        const char* name;
        QString text;
        const QList<AssistantChatMessage>* messages;
        bool followUp;
    };
    const std::vector<FollowUpCase> cases{
        {"explain this", QStringLiteral("explain this"), &answered, true},
        {"it inside with", QStringLiteral("go on with the plan"), &answered, true},
        {"before any answer", QStringLiteral("explain this"), &none, false},
        {"181 characters", QStringLiteral("this ") + QString(176, QLatin1Char('x')), &answered, false},
        {"no follow-up word", QStringLiteral("plan my day"), &answered, false},
    };
    for (const FollowUpCase& c : cases)
        EXPECT_EQ(AssistantReplyLadder::isReferentialFollowUpQuery(c.text, *c.messages), c.followUp) << c.name;

    int retrieved = 0;
    AssistantReplyLadder::Operations ops;
    ops.retrieve = [&](QString, int, AccountDataLease) {
        ++retrieved;
        return QList<AssistantKnowledgeRecord>{};
    };
    AssistantReplyLadder ladder(*store, scope, ops);
    const QString pasted = QStringLiteral("Rivers carve valleys over long spans of time because water keeps flowing downhill and takes small stones "
                                          "and sand with it");
    store->appendUserMessage(QStringLiteral("short one"));
    store->appendAssistantMessage({.content = QStringLiteral("Noted.")});
    answers = {QString(QStringLiteral("Ask me about it."))};
    EXPECT_EQ(test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("explain this")))->message, AssistantReplyLadder::kNothingToReferTo);
    EXPECT_TRUE(requests.empty());

    store->appendUserMessage(pasted);
    store->appendAssistantMessage({.content = QStringLiteral("Interesting.")});
    store->appendUserMessage(QStringLiteral("explain this"));
    answers = {QString(QStringLiteral("Water wears rock down."))};
    EXPECT_EQ(test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("explain this")))->message, QStringLiteral("Water wears rock down."));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].task, LLMTaskType::summarize);
    EXPECT_TRUE(requests[0].text.contains(QStringLiteral("Rivers carve valleys")));

    // A follow-up that asks for no summary reaches the model without retrieval.
    answers = {QString(QStringLiteral("It keeps flowing downhill."))};
    test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("why does it flow")));
    EXPECT_EQ(retrieved, 0);
    EXPECT_TRUE(requests.back().text.contains(QStringLiteral("CONTEXT\nNo relevant retrieved context for this question.")));
}

}  // namespace
}  // namespace ploxen
