// Which of the reply ladder's answers takes which turn, with every rung given: the first that
// answers ends the turn, one that has nothing passes it on, and an account change while a rung
// works leaves nothing to post.

#include "assistant/AssistantReplyLadder.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/EverydayFollowUpQuestions.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

enum class LadderRung {
    smallTalk,
    inlineSummary,
    storedSummary,
    arithmetic,
    dictatedWords,
    followUp,
    notes,
    liveAnswer,
    fastChat,
    modelPass,
    emptyQuestion,
};

const char* ladderRungName(LadderRung rung)
{
    switch (rung) {
    case LadderRung::smallTalk: return "small talk";
    case LadderRung::inlineSummary: return "inline summary";
    case LadderRung::storedSummary: return "stored summary";
    case LadderRung::arithmetic: return "arithmetic";
    case LadderRung::dictatedWords: return "dictated words";
    case LadderRung::followUp: return "follow-up";
    case LadderRung::notes: return "notes";
    case LadderRung::liveAnswer: return "live answer";
    case LadderRung::fastChat: return "fast chat";
    case LadderRung::modelPass: return "model pass";
    case LadderRung::emptyQuestion: return "empty question";
    }
    return "?";
}

// Where a turn's account changes: inside the rung's own await.
enum class LadderSwitchPoint { none, localModel, storedSummary, liveAnswer };

struct LadderRungsFixture : ::testing::Test {
    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    test::VirtualTime time;
    ManualSerialQueue& queue = time.queue(QStringLiteral("assistant-memory"));
    std::unique_ptr<AssistantMemoryStore> store;
    std::unique_ptr<AssistantConversationalReplies> voice;
    LadderSwitchPoint switchAt = LadderSwitchPoint::none;
    QStringList asked;  // the awaited operations, in order
    QStringList localPrompts;  // what the on-device model was given, in order
    int retrievals = 0;

    LadderRungsFixture()
    {
        scope.transition(QUuid::createUuid());
        store = std::make_unique<AssistantMemoryStore>(
            AssistantMemoryStore::Dependencies{.scope = scope, .baseFolder = folder.path(), .saveQueue = queue, .scheduler = time.scheduler()});
        // Each kind of model request answers with its own name.
        store->setLocalModel([this](LocalLLMPolishRequest request) -> QCoro::Task<Result<QString, QString>> {
            const QString system = request.systemPrompt.value_or(QString());
            QString name = QStringLiteral("model pass");
            if (request.task == LLMTaskType::summarize)
                name = QStringLiteral("inline summary");
            else if (system.startsWith(QStringLiteral("You are Ploxen, a warm")))
                name = QStringLiteral("small talk");
            else if (system.startsWith(QStringLiteral("You are Ploxen, a sharp")))
                name = QStringLiteral("fast chat");
            asked.append(name);
            localPrompts.append(request.text);
            if (switchAt == LadderSwitchPoint::localModel)
                scope.transition(QUuid::createUuid());
            co_return name;
        });
        AssistantConversationalReplies::Operations voiceOps;
        voiceOps.cloudComplete = [](QString, QString) -> QCoro::Task<Result<QString, QString>> { co_return failure(QStringLiteral("offline")); };
        voice = std::make_unique<AssistantConversationalReplies>(*store, voiceOps);
    }

    AssistantReplyLadder::Operations operations()
    {
        AssistantReplyLadder::Operations ops;
        ops.voice = voice.get();
        ops.lifetimeCounts = [] { return AssistantReplyLadder::Operations::LifetimeCounts{200, 12345, 0, {}}; };
        ops.notesAndReminders = [] { return AssistantGroundedNotesAnswer::Inputs{}; };
        ops.retrieve = [this](QString, int, AccountDataLease) {
            ++retrievals;
            return QList<AssistantKnowledgeRecord>{};
        };
        ops.storedContentSummary = [this](const QString& question) -> std::optional<AssistantChatTurns::Operations::StoredSummary> {
            if (!question.startsWith(QStringLiteral("summarize my notes")))
                return std::nullopt;
            return [this](AccountDataLease) -> QCoro::Task<AssistantReplyPackage> {
                asked.append(QStringLiteral("stored summary"));
                if (switchAt == LadderSwitchPoint::storedSummary)
                    scope.transition(QUuid::createUuid());
                co_return AssistantReplyPackage{QStringLiteral("stored summary"), std::nullopt, {}, {}, true};
            };
        };
        // Weather is live; a price question finds no service that answers.
        ops.utilityReply = [this](QString question) -> QCoro::Task<std::optional<AssistantReplyPackage>> {
            asked.append(QStringLiteral("live answer"));
            if (switchAt == LadderSwitchPoint::liveAnswer)
                scope.transition(QUuid::createUuid());
            if (!question.contains(QStringLiteral("weather")))
                co_return std::nullopt;
            co_return AssistantReplyPackage{QStringLiteral("live answer"), std::nullopt, {}, {}, false};
        };
        return ops;
    }

    void appendLongPastedText()
    {
        store->appendUserMessage(QStringLiteral("Rivers carve valleys over long spans of time because water keeps flowing downhill and takes small "
                                                "stones and sand with it"));
        store->appendAssistantMessage({.content = QStringLiteral("Interesting.")});
    }
};

LadderRung rungOf(const AssistantReplyPackage& package)
{
    const QString m = package.message;
    if (m == QLatin1String("I need a question to help."))
        return LadderRung::emptyQuestion;
    if (m == QLatin1String("Result: 12"))
        return LadderRung::arithmetic;
    if (m.startsWith(QLatin1String("You have dictated")))
        return LadderRung::dictatedWords;
    if (m.startsWith(QString::fromUtf8("I couldn’t find any notes or reminders yet")))
        return LadderRung::notes;
    for (LadderRung rung : {LadderRung::smallTalk, LadderRung::inlineSummary, LadderRung::storedSummary,
                            LadderRung::liveAnswer, LadderRung::fastChat, LadderRung::modelPass}) {
        if (m == QLatin1String(ladderRungName(rung)))
            return rung;
    }
    ADD_FAILURE() << "no rung gives " << m.toStdString();
    return LadderRung::modelPass;
}

struct LadderRungCase {
    QString question;
    LadderRung rung;
    // The awaited operations asked before the answer, in order.
    QStringList asked;
    bool afterLongText = false;
};

TEST_F(LadderRungsFixture, TheFirstRungThatAnswersEndsTheTurn)
{
    const QString pasted = QStringLiteral("Summarize this: rivers carve valleys over long spans of time because water keeps flowing downhill, "
                                          "and it takes small stones and sand along with it");
    const std::vector<LadderRungCase> cases{
        {"   \n ", LadderRung::emptyQuestion, {}},
        {"how are you", LadderRung::smallTalk, {"small talk"}},
        // A greeting that goes on to a request is answered as the request.
        {"hi, I'm planning a trip to Lisbon next month", LadderRung::fastChat, {"live answer", "fast chat"}},
        {"good morning! need a packing list for Iceland", LadderRung::fastChat, {"live answer", "fast chat"}},
        // A status word makes it no small talk; it is no plain conversation either.
        {"how are you, anything pending?", LadderRung::modelPass, {"live answer", "model pass"}},
        // "hi" inside "which" is no greeting: a question about the user's notes.
        {"which notes mention Berlin?", LadderRung::notes, {}},
        {"ok", LadderRung::smallTalk, {"small talk"}},
        {"long day", LadderRung::smallTalk, {"small talk"}},
        {pasted, LadderRung::inlineSummary, {"inline summary"}},
        {"summarize my notes about the launch", LadderRung::storedSummary, {"stored summary"}},
        {"3x4", LadderRung::arithmetic, {}},
        {"How many words have I dictated so far?", LadderRung::dictatedWords, {}},
        {"explain that", LadderRung::followUp, {"inline summary"}, true},
        // A follow-up that asks for no summary goes on down the ladder.
        {"why does it flow", LadderRung::fastChat, {"live answer", "fast chat"}, true},
        {"latest reminder", LadderRung::notes, {}},
        {"what's the weather in Lisbon", LadderRung::liveAnswer, {"live answer"}},
        // No service answers: plain conversation.
        {"what is the bitcoin price", LadderRung::fastChat, {"live answer", "fast chat"}},
        {"tell me a fun fact about octopuses", LadderRung::fastChat, {"live answer", "fast chat"}},
        // Personal data goes to the grounded model.
        {"what did I do", LadderRung::modelPass, {"live answer", "model pass"}},
    };
    for (const LadderRungCase& c : cases) {
        SCOPED_TRACE(c.question.toStdString());
        store->clearAllMemory();
        if (c.afterLongText)
            appendLongPastedText();
        asked.clear();
        AssistantReplyLadder ladder(*store, scope, operations());
        const auto package = test::finishOn(time, ladder.generateReplyPackage(c.question));
        ASSERT_TRUE(package);
        const LadderRung rung = c.rung == LadderRung::followUp ? LadderRung::inlineSummary : c.rung;
        EXPECT_EQ(ladderRungName(rungOf(*package)), std::string(ladderRungName(rung)));
        EXPECT_EQ(asked, c.asked);
        const bool local = c.rung == LadderRung::dictatedWords || c.rung == LadderRung::notes
                           || c.rung == LadderRung::storedSummary;
        EXPECT_EQ(package->usedLocalContext, local);
    }
    // A request to add something is answered as a request, never with a search of its words.
    for (const char* request : {"add stamps to my shopping list", "could you put oat milk on the grocery list?",
                                "please save the gate code 4711 in my notes", "please create a reminder list for the trip"}) {
        SCOPED_TRACE(request);
        store->clearAllMemory();
        AssistantReplyLadder ladder(*store, scope, operations());
        const auto package = test::finishOn(time, ladder.generateReplyPackage(QString::fromUtf8(request)));
        ASSERT_TRUE(package);
        EXPECT_NE(ladderRungName(rungOf(*package)), std::string(ladderRungName(LadderRung::notes)));
    }
}

// After a question and its answer, a short follow-up ("and Finland?", "how about New Zealand") is
// answered as the question was: by the fast reply, with the exchange before it, on the model of
// the user's mode; never by small talk. Thanks and laughter are small talk, on the same model.
TEST_F(LadderRungsFixture, AFollowUpIsAnsweredAsTheQuestionWasWithTheConversation)
{
    const QString earlier = QStringLiteral("User: ") + EverydayFollowUpQuestions::question() + QStringLiteral("\nPloxen: ")
                            + EverydayFollowUpQuestions::answer();
    for (const bool onDevice : {true, false}) {
        SCOPED_TRACE(onDevice ? "Local mode" : "Cloud mode");
        // The cloud model answers with the name of the reply that asked it, as the on-device one.
        std::vector<std::pair<QString, QString>> cloudPrompts;
        AssistantConversationalReplies::Operations voiceOps;
        voiceOps.cloudComplete = [&cloudPrompts](QString system, QString user) -> QCoro::Task<Result<QString, QString>> {
            cloudPrompts.emplace_back(system, user);
            co_return system.startsWith(QStringLiteral("You are Ploxen, a warm")) ? QStringLiteral("small talk") : QStringLiteral("fast chat");
        };
        voiceOps.modelChoice = [onDevice] { return onDevice ? AssistantModelChoice::onDeviceModel() : AssistantModelChoice::cloudModel(); };
        voice = std::make_unique<AssistantConversationalReplies>(*store, voiceOps);
        // What the model of the mode was given for the turn.
        const auto prompt = [&]() -> QString {
            if (onDevice)
                return localPrompts.isEmpty() ? QString() : localPrompts.last();
            return cloudPrompts.empty() ? QString() : cloudPrompts.back().second;
        };
        const auto ask = [&](const QString& said) {
            store->clearAllMemory();
            store->appendUserMessage(EverydayFollowUpQuestions::question());
            store->appendAssistantMessage({.content = EverydayFollowUpQuestions::answer()});
            store->appendUserMessage(said);
            asked.clear();
            localPrompts.clear();
            cloudPrompts.clear();
            AssistantReplyLadder ladder(*store, scope, operations());
            return test::finishOn(time, ladder.generateReplyPackage(said));
        };

        const auto asQuestion = ask(EverydayFollowUpQuestions::question());
        ASSERT_TRUE(asQuestion);
        ASSERT_EQ(rungOf(*asQuestion), LadderRung::fastChat);
        for (const QString& followUp : EverydayFollowUpQuestions::all()) {
            SCOPED_TRACE(followUp.toStdString());
            const auto package = ask(followUp);
            ASSERT_TRUE(package);
            EXPECT_EQ(ladderRungName(rungOf(*package)), std::string(ladderRungName(LadderRung::fastChat)));
            EXPECT_TRUE(prompt().contains(earlier) && prompt().endsWith(QStringLiteral("USER\n") + followUp)) << prompt().toStdString();
            EXPECT_EQ(localPrompts.size(), onDevice ? 1 : 0);
            EXPECT_EQ(cloudPrompts.size(), onDevice ? 0u : 1u);
        }
        for (const QString& said : EverydayFollowUpQuestions::smallTalk()) {
            SCOPED_TRACE(said.toStdString());
            const auto package = ask(said);
            ASSERT_TRUE(package);
            EXPECT_EQ(ladderRungName(rungOf(*package)), std::string(ladderRungName(LadderRung::smallTalk)));
            EXPECT_TRUE(prompt().endsWith(QStringLiteral("USER MESSAGE\n") + said)) << prompt().toStdString();
            EXPECT_EQ(localPrompts.size(), onDevice ? 1 : 0);
            EXPECT_EQ(cloudPrompts.size(), onDevice ? 0u : 1u);
        }
    }
}

TEST_F(LadderRungsFixture, TheModelPassIsTheOnlyRungThatRetrieves)
{
    AssistantReplyLadder ladder(*store, scope, operations());
    for (const char* question : {"how are you", "3x4", "tell me a fun fact about octopuses", "what's the weather in Lisbon", "latest reminder"})
        test::finishOn(time, ladder.generateReplyPackage(QString::fromUtf8(question)));
    EXPECT_EQ(retrievals, 0);
    test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("what did I do")));
    EXPECT_EQ(retrievals, 1);
}

TEST_F(LadderRungsFixture, AnAccountChangeWhileARungWorksLeavesNothingToPost)
{
    struct LadderSwitchCase {
        const char* question;
        LadderSwitchPoint at;
        bool afterLongText = false;
    };
    const std::vector<LadderSwitchCase> cases{
        {"how are you", LadderSwitchPoint::localModel},
        {"ok", LadderSwitchPoint::localModel},
        {"summarize my notes about the launch", LadderSwitchPoint::storedSummary},
        {"explain that", LadderSwitchPoint::localModel, true},
        {"what's the weather in Lisbon", LadderSwitchPoint::liveAnswer},
        // The switch during a service that has nothing: the fast reply never starts.
        {"what is the bitcoin price", LadderSwitchPoint::liveAnswer},
        {"tell me a fun fact about octopuses", LadderSwitchPoint::localModel},
        {"what did I do", LadderSwitchPoint::localModel},
    };
    for (const LadderSwitchCase& c : cases) {
        SCOPED_TRACE(c.question);
        scope.transition(QUuid::createUuid());
        time.settle();
        if (c.afterLongText)
            appendLongPastedText();
        asked.clear();
        switchAt = c.at;
        AssistantReplyLadder ladder(*store, scope, operations());
        EXPECT_FALSE(test::finishOn(time, ladder.generateReplyPackage(QString::fromUtf8(c.question))).has_value());
        EXPECT_FALSE(asked.contains(QStringLiteral("fast chat")) && c.at == LadderSwitchPoint::liveAnswer);
        switchAt = LadderSwitchPoint::none;
    }
}

}  // namespace
}  // namespace ploxen
