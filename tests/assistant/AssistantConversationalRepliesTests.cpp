/*
 * Checks the short conversational replies, first through static helpers that need no setup, then
 * through a fixture that joins a real memory store to scripted models. A scripted model records
 * what it was asked and gives back the answer the test has set, so that answer must be set before
 * a reply reaches the model. Replies are coroutines run to their end on virtual time. The tests
 * then compare the returned text, the recorded prompts and what the store has kept, since the
 * store is the state that lasts from one reply to the next.
 */
#include "assistant/AssistantConversationalReplies.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The text is decoded as UTF-8, so a literal such as "Summarizing…" keeps its ellipsis. Other
// fields stay at their defaults, and a caller that needs a pending message sets the flag
// afterwards.
AssistantChatMessage conversationalMessage(AssistantMessageRole role, const char* content)
{
    AssistantChatMessage message;
    message.role = role;
    message.content = QString::fromUtf8(content);
    return message;
}

// The question is recognised after tidying: the stored "  and the hotel?" still matches the input
// "and the hotel?" and is left out. Tidying also turns line breaks and runs of spaces into single
// spaces, so "plan\n the   trip " becomes "plan the trip".
TEST(AssistantConversationalReplies, RecentConversationLeavesOutTheTurnBeingAnsweredAndTidiesEachLine)
{
    using R = AssistantMessageRole;
    const QList<AssistantChatMessage> thread{conversationalMessage(R::user, "plan\n the   trip "), conversationalMessage(R::assistant, "Sure."),
                                             conversationalMessage(R::user, "  and the hotel?")};
    struct ConversationalRecentCase {
        QList<AssistantChatMessage> messages;
        const char* input;
        // Counts single messages, not question and answer pairs: with 2, the three-message thread
        // keeps "Sure." and the hotel question and loses the first line.
        int maxTurns;
        QString expected;
    };
    AssistantChatMessage progress = conversationalMessage(R::assistant, "Summarizing…");
    progress.isPending = true;
    // The progress message goes after the question, so the question is no longer the last element.
    // Code that looked only at the last element would leave the question in the context.
    QList<AssistantChatMessage> answering = thread;
    answering.append(progress);
    // When the input differs from the last user message, as with "something else", that message
    // stays in. A thread that is empty, or holds only the question, gives the word "none". The
    // 300-character answer is cut to 260 characters with no ellipsis, and the "Ploxen: " label is
    // not counted in the 260.
    const std::vector<ConversationalRecentCase> cases{
        // A progress bubble after the question is no turn: the question is still left out.
        {answering, "and the hotel?", 6, QStringLiteral("User: plan the trip\nPloxen: Sure.")},
        {{}, "hi", 6, QStringLiteral("none")},
        {thread, "and the hotel?", 6, QStringLiteral("User: plan the trip\nPloxen: Sure.")},
        {thread, "something else", 2, QStringLiteral("Ploxen: Sure.\nUser: and the hotel?")},
        // Zero turns still keep the last message.
        {thread, "", 0, QStringLiteral("User: and the hotel?")},
        {{conversationalMessage(R::user, "hi")}, "hi", 6, QStringLiteral("none")},
        {{conversationalMessage(R::assistant, std::string(300, 'x').c_str())}, "", 6, QStringLiteral("Ploxen: ") + QString(260, QLatin1Char('x'))},
    };
    for (const ConversationalRecentCase& c : cases)
        EXPECT_EQ(AssistantConversationalReplies::recentConversationContext(c.messages, QString::fromUtf8(c.input), c.maxTurns), c.expected)
            << c.input << " / " << c.maxTurns;
}

// The order of the rules matters here: a question about how the assistant is, or a word of
// tiredness, wins even when a topic is set, as the two "budget" rows show. Only a message such as
// "hmm", which matches neither, lets the topic choose the line.
TEST(AssistantConversationalReplies, SmallTalkFallbackFollowsTheFirstMatch)
{
    struct ConversationalFallbackCase {
        const char* question;
        std::optional<QString> anchor;
        const char* expected;
    };
    const QString longAnchor = QStringLiteral("the quarterly budget review for the Lisbon office");
    // "MÜDE" in capitals must match too, so the comparison has to fold case beyond ASCII. An
    // anchor of three spaces gives the same line as no anchor at all.
    const std::vector<ConversationalFallbackCase> cases{
        {"Hey, how are you? Long day", std::nullopt, "I’m here and with you. What’s the vibe right now?"},
        {"Wie geht's dir", QStringLiteral("budget"), "I’m here and with you. What’s the vibe right now?"},
        {"so tired today", QStringLiteral("budget"), "Yeah, that sounds like a lot. Want to keep going or take this one step at a time?"},
        {"ich bin MÜDE", std::nullopt, "Yeah, that sounds like a lot. Want to keep going or take this one step at a time?"},
        // The topic is named, never quoted.
        {"hmm", longAnchor, "I’m with you. Want to stay with this or shift gears?"},
        {"hmm", QStringLiteral("   "), "Yeah, I’m here with you. What do you want to tackle next?"},
        {"hmm", std::nullopt, "Yeah, I’m here with you. What do you want to tackle next?"},
    };
    for (const ConversationalFallbackCase& c : cases) {
        AssistantUnifiedContextSnapshot snapshot;
        snapshot.lastTopicAnchor = c.anchor;
        EXPECT_EQ(AssistantConversationalReplies::smallTalkFallbackReply(QString::fromUtf8(c.question), snapshot), QString::fromUtf8(c.expected))
            << c.question;
    }
}

// Member order matters. The scope is built from the domain and notifications, and the store uses
// the folder, scope and queue, so the store is declared after them and is destroyed before them.
struct ConversationalRepliesFixture : ::testing::Test {
    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    test::VirtualTime time;
    // A reference to a queue obtained from the virtual time, so it has to be declared after that
    // member.
    ManualSerialQueue& queue = time.queue(QStringLiteral("conversational-replies"));
    std::unique_ptr<AssistantMemoryStore> store;
    // A copy of each request the on-device model received, in order; its size is the number of
    // local calls since it was last cleared.
    std::vector<LocalLLMPolishRequest> requests;
    // Must hold a value before a reply reaches the on-device model, because the callback reads it
    // without a check. It is not used up, so later calls get the same answer until a test changes
    // it.
    std::optional<Result<QString, QString>> localAnswer;
    std::optional<Result<QString, QString>> cloudAnswer;
    std::vector<std::pair<QString, QString>> cloudPrompts;
    std::optional<QString> email;

    ConversationalRepliesFixture()
    {
        // Makes a new random account current before the store is built on this scope.
        scope.transition(QUuid::createUuid());
        store = std::make_unique<AssistantMemoryStore>(
            AssistantMemoryStore::Dependencies{.scope = scope, .baseFolder = folder.path(), .saveQueue = queue, .scheduler = time.scheduler()});
        // The parameter is taken by value, so it is copied into the coroutine frame. The captured
        // pointer stays in the lambda object instead, so the callable has to stay alive while its
        // task runs.
        store->setLocalModel([this](LocalLLMPolishRequest request) -> QCoro::Task<Result<QString, QString>> {
            requests.push_back(request);
            co_return *localAnswer;
        });
    }

    // Builds a new object on each call, so whatever carries over between two calls comes from the
    // store. The email and cloud answer are read through the fixture when asked for, so changing
    // those members affects the next reply. No model choice is set, and the tests that use this
    // helper expect on-device behaviour.
    AssistantConversationalReplies replies()
    {
        AssistantConversationalReplies::Operations ops;
        ops.accountEmail = [this] { return email; };
        ops.cloudComplete = [this](QString system, QString user) -> QCoro::Task<Result<QString, QString>> {
            cloudPrompts.emplace_back(system, user);
            co_return *cloudAnswer;
        };
        return AssistantConversationalReplies(*store, ops);
    }
};

// The part before the @ is split at the hyphen and the dot and each piece is recapitalised, so
// "anna-maria.SCHULZ" becomes "Anna Maria Schulz".
TEST_F(ConversationalRepliesFixture, ThePreferredNameComesOnceFromTheEmailAndAStoredOneStays)
{
    email = QStringLiteral("anna-maria.SCHULZ@example.org");
    EXPECT_EQ(replies().resolvedPreferredUserName(), QStringLiteral("Anna Maria Schulz"));
    // The derived name is written to the store, and this is what makes the next lookup ignore the
    // new email.
    EXPECT_EQ(store->preferredUserName(), QStringLiteral("Anna Maria Schulz"));
    email = QStringLiteral("bob@example.org");
    EXPECT_EQ(replies().resolvedPreferredUserName(), QStringLiteral("Anna Maria Schulz"));
    // Clearing the stored name makes the lookup turn to the email again; otherwise the two checks
    // below would get the old name back. "@@" has nothing before the @ to make a name from, so the
    // result is empty, just as with no email.
    store->setPreferredUserName(QString());
    email = QStringLiteral("@@");
    EXPECT_EQ(replies().resolvedPreferredUserName(), std::nullopt);
    email = std::nullopt;
    EXPECT_EQ(replies().resolvedPreferredUserName(), std::nullopt);
}

TEST_F(ConversationalRepliesFixture, SmallTalkAsksTheFastModelAndFallsBackWhenItFails)
{
    store->setPreferredUserName(QStringLiteral("Anna"));
    AssistantUnifiedContextSnapshot snapshot;
    snapshot.recentConversation = QStringLiteral("User: hello");
    localAnswer = QString(QStringLiteral("  Rough one, huh? Want to talk it through?  "));
    // The temporary made by replies() lives until the end of the full expression, so it is still
    // there while finishOn runs the coroutine that belongs to it.
    EXPECT_EQ(test::finishOn(time, replies().generateSmallTalkReply(QStringLiteral("so tired"), snapshot)),
              QStringLiteral("Rough one, huh? Want to talk it through?"));
    // Stops the test here if no request was made, since the lines below index the first one.
    ASSERT_EQ(requests.size(), 1u);
    // The whole prompt is fixed, including the order of its sections. The summary and the topic
    // anchor were not set on the snapshot and are written as "none" rather than dropped.
    EXPECT_EQ(requests[0].text, QStringLiteral("USER NAME\nAnna\n\nROLLING THREAD SUMMARY\nnone\n\nRECENT THREAD\nUser: hello\n\nLAST TOPIC "
                                               "ANCHOR\nnone\n\nUSER MESSAGE\nso tired"));
    EXPECT_EQ(requests[0].task, LLMTaskType::cleanup);
    EXPECT_EQ(requests[0].reasoningMode, LocalLLMReasoningMode::fast);
    // With both models failing, only the fixed text for a tired message is left. It depends on the
    // words of the question, not on the error.
    localAnswer = failure(QStringLiteral("no model loaded"));
    cloudAnswer = failure(QStringLiteral("offline"));
    EXPECT_EQ(test::finishOn(time, replies().generateSmallTalkReply(QStringLiteral("so tired"), snapshot)),
              QStringLiteral("Yeah, that sounds like a lot. Want to keep going or take this one step at a time?"));
}

// The user's mode decides which model a short reply asks: in Cloud mode the cloud model, the
// on-device model never asked (where it would only say it is not loaded); in Local mode the
// on-device model alone, the fixed texts when it cannot answer, the cloud never standing in; and
// while the on-device model the user chose is not on this computer, the reply says so and no
// model is asked.
TEST_F(ConversationalRepliesFixture, EachShortReplyAsksTheModelOfTheUsersMode)
{
    using ConversationalAnswer = Result<QString, QString>;
    const ConversationalAnswer notLoaded = failure(QStringLiteral("Local LLM model not loaded"));
    const ConversationalAnswer offline = failure(QStringLiteral("offline"));
    const ConversationalAnswer local(QStringLiteral("From the device."));
    const ConversationalAnswer cloud(QStringLiteral("From the cloud."));
    const QString tiredLine = QStringLiteral("Yeah, that sounds like a lot. Want to keep going or take this one step at a time?");
    const AssistantModelChoice downloading = AssistantModelChoice::downloading(0.42);
    const AssistantModelChoice missing = AssistantModelChoice::missing();
    struct ConversationalModeCase {
        const char* mode;
        AssistantModelChoice choice;
        ConversationalAnswer local;
        ConversationalAnswer cloud;
        QString smallTalk;
        QString fastChat;
        size_t localCalls;  // per reply
        size_t cloudCalls;  // per reply
    };
    // In the rows where one model must not be asked, it mostly has a good answer ready, so a wrong
    // call shows in the text as well as in the count. For example, "Local mode, the model failing"
    // has a working cloud, yet expects the fixed lines. The last two rows read notThereReply()
    // directly, so it must hold a value for those choices.
    const std::vector<ConversationalModeCase> cases{
        {"Cloud mode", AssistantModelChoice::cloudModel(), local, cloud, QStringLiteral("From the cloud."), QStringLiteral("From the cloud."), 0, 1},
        {"Cloud mode, offline", AssistantModelChoice::cloudModel(), notLoaded, offline, tiredLine, AssistantConversationalReplies::kFastChatSorry, 0, 1},
        {"Local mode", AssistantModelChoice::onDeviceModel(), local, cloud, QStringLiteral("From the device."), QStringLiteral("From the device."), 1, 0},
        {"Local mode, the model failing", AssistantModelChoice::onDeviceModel(), notLoaded, cloud, tiredLine,
         AssistantConversationalReplies::kFastChatSorry, 1, 0},
        {"Local mode, the model downloading", downloading, local, cloud, *downloading.notThereReply(), *downloading.notThereReply(), 0, 0},
        {"Local mode, the model not there", missing, local, cloud, *missing.notThereReply(), *missing.notThereReply(), 0, 0},
    };
    AssistantUnifiedContextSnapshot snapshot;
    snapshot.recentConversation = QStringLiteral("User: hello");
    for (const ConversationalModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        AssistantConversationalReplies::Operations ops;
        // Holds the case by reference, which is valid because the object and its replies end
        // within the same loop pass. The cloud answer comes from the case here, not from the
        // fixture's cloudAnswer.
        ops.cloudComplete = [this, &c](QString system, QString user) -> QCoro::Task<Result<QString, QString>> {
            cloudPrompts.emplace_back(system, user);
            co_return Result<QString, QString>(c.cloud);
        };
        ops.modelChoice = [&c] { return c.choice; };
        AssistantConversationalReplies voice(*store, ops);

        // The on-device callback belongs to the store and reads the fixture's member, so the
        // case's local answer has to be copied there.
        localAnswer = c.local;
        requests.clear();
        cloudPrompts.clear();
        EXPECT_EQ(test::finishOn(time, voice.generateSmallTalkReply(QStringLiteral("so tired"), snapshot)), c.smallTalk);
        EXPECT_EQ(requests.size(), c.localCalls);
        // Guards the index below: a missing cloud call ends the test instead of reading an empty
        // list.
        ASSERT_EQ(cloudPrompts.size(), c.cloudCalls);
        if (c.cloudCalls) {
            EXPECT_TRUE(cloudPrompts[0].first.startsWith(QStringLiteral("You are Ploxen, a warm and fluent assistant")));
            // The name is "unknown" because this test neither stores one nor sets the email
            // operation.
            EXPECT_EQ(cloudPrompts[0].second, AssistantConversationalReplies::smallTalkUserPrompt(QStringLiteral("unknown"), QStringLiteral("so tired"), snapshot));
        }

        localAnswer = c.local;
        // Both records are emptied again because the expected counts are for one reply, not for
        // the pair.
        requests.clear();
        cloudPrompts.clear();
        EXPECT_EQ(test::finishOn(time, voice.generateFastChatReply(QStringLiteral("capital of France?"), snapshot)), c.fastChat);
        EXPECT_EQ(requests.size(), c.localCalls);
        EXPECT_EQ(cloudPrompts.size(), c.cloudCalls);
    }
}

// However often the fixed small-talk line comes, it quotes nothing said before it: not the answer
// the chat gave last (which the thread keeps as its topic), not an earlier fixed line.
TEST_F(ConversationalRepliesFixture, TheFixedSmallTalkLineNeverQuotesAnEarlierAnswerNorNests)
{
    const QString answer = QStringLiteral("The capital of Sweden is Stockholm.");
    store->appendUserMessage(QStringLiteral("what is the capital of Sweden?"));
    store->appendAssistantMessage({.content = answer});
    // Confirms the starting point: the topic is the full answer, so a line that quoted its topic
    // would fail the first pass of the loop.
    ASSERT_EQ(store->threadMetadata().lastTopicAnchor, answer);
    for (const char* said : {"hmm", "ok", "sure", "hmm", "no"}) {
        SCOPED_TRACE(said);
        const QString question = QString::fromUtf8(said);
        // The message is stored before the snapshot is taken, so the thread already ends with the
        // turn being answered.
        store->appendUserMessage(question);
        localAnswer = failure(QStringLiteral("Local LLM model not loaded"));
        cloudAnswer = failure(QStringLiteral("offline"));
        const QString reply = test::finishOn(time, replies().generateSmallTalkReply(question, replies().unifiedContextSnapshot(question, 6)));
        EXPECT_FALSE(reply.contains(QStringLiteral("capital")) || reply.contains(QStringLiteral("Stockholm"))) << reply.toStdString();
        // One fixed line, not one inside another.
        EXPECT_EQ(reply.count(QStringLiteral("with you")), 1) << reply.toStdString();
        // The two lines possible here have 52 and 57 characters. Quoting the 35-character answer
        // inside either would pass the limit of 60.
        EXPECT_LE(reply.size(), 60) << reply.toStdString();
        // Storing the reply puts the fixed line into the thread, so the next pass takes its
        // snapshot with that line as the latest answer.
        store->appendAssistantMessage({.content = reply});
    }
}

// In Local mode the fast reply is the on-device model's; its failure or an empty answer gives the
// fixed text, and what was said never goes to the cloud in its place.
TEST_F(ConversationalRepliesFixture, FastChatAnswersFromTheOnDeviceModelElseWithItsFixedText)
{
    AssistantUnifiedContextSnapshot snapshot;
    snapshot.recentConversation = QStringLiteral("none");
    struct ConversationalFastCase {
        Result<QString, QString> local;
        QString expected;
    };
    using ConversationalAnswer = Result<QString, QString>;
    // The answer is trimmed before it is judged, so three spaces count as empty and give the same
    // text as a failure.
    const std::vector<ConversationalFastCase> cases{
        {ConversationalAnswer(QStringLiteral(" Paris. ")), QStringLiteral("Paris.")},
        {ConversationalAnswer(QStringLiteral("   ")), AssistantConversationalReplies::kFastChatSorry},
        {ConversationalAnswer(failure(QStringLiteral("busy"))), AssistantConversationalReplies::kFastChatSorry},
    };
    for (const ConversationalFastCase& c : cases) {
        localAnswer = c.local;
        // The cloud has a usable answer ready, so a fallback to it would change the reply as well
        // as the prompt record.
        cloudAnswer = ConversationalAnswer(QStringLiteral("Paris, from the cloud."));
        cloudPrompts.clear();
        EXPECT_EQ(test::finishOn(time, replies().generateFastChatReply(QStringLiteral("capital of France?"), snapshot)), c.expected);
        EXPECT_TRUE(cloudPrompts.empty());
    }
    // The requests are not cleared in the loop, so this reads the third one. No name is stored and
    // there is no email, so the prompt says "unknown".
    EXPECT_TRUE(requests.back().systemPrompt->endsWith(QStringLiteral("If the user's name is known (unknown), use it sparingly.")));
    snapshot.recentConversation = QStringLiteral("User: hi");
    EXPECT_EQ(AssistantConversationalReplies::fastChatUserPrompt(QStringLiteral("and you?"), snapshot), QStringLiteral("RECENT CHAT\nUser: hi\n\nUSER\nand you?"));
}

}  // namespace
}  // namespace ploxen
