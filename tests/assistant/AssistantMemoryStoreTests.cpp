#include "assistant/AssistantMemoryStore.h"

#include "agent/AssistantPayloadCoding.h"
#include "platform/AppPaths.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/AssistantPayloadSamples.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

struct MemoryStoreFixture : ::testing::Test {
    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    test::VirtualTime time;
    ManualSerialQueue& queue = time.queue(QStringLiteral("assistant-memory"));
    QUuid accountA = QUuid::createUuid();
    QUuid accountB = QUuid::createUuid();
    bool refuseWrites = false;
    std::vector<QString> modelInputs;
    std::optional<QString> modelAnswer;

    MemoryStoreFixture() { scope.transition(accountA); }

    std::unique_ptr<AssistantMemoryStore> makeStore()
    {
        AssistantMemoryStore::Dependencies dependencies{.scope = scope, .baseFolder = folder.path(), .saveQueue = queue, .scheduler = time.scheduler()};
        dependencies.writeFile = [this](const QString& path, const QByteArray& content) -> Result<void, QString> {
            if (refuseWrites)
                return failure(QStringLiteral("No space left on device"));
            return AppPaths::writeFileAtomically(path, content);
        };
        dependencies.localModel = [this](LocalLLMPolishRequest request) -> QCoro::Task<Result<QString, QString>> {
            modelInputs.push_back(request.text);
            if (modelAnswer)
                co_return QString(*modelAnswer);
            co_return failure(QStringLiteral("no model"));
        };
        return std::make_unique<AssistantMemoryStore>(dependencies);
    }

    QString fileOf(const QUuid& account)
    {
        return *AccountDataScope::directory(folder.path(), {account, {}}) + QStringLiteral("/") + AssistantMemoryStore::kFileName;
    }

    QJsonObject storedFile(const QUuid& account)
    {
        QFile file(fileOf(account));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    void writeFile(const QUuid& account, const QJsonObject& object)
    {
        ASSERT_TRUE(AppPaths::writeFileAtomically(fileOf(account), QJsonDocument(object).toJson()));
    }

    static QJsonObject messageJson(const QString& role, const QString& content, std::optional<bool> pending = std::nullopt)
    {
        QJsonObject object{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                           {QStringLiteral("role"), role},
                           {QStringLiteral("content"), content},
                           {QStringLiteral("createdAt"), 7.5e8}};
        if (pending)
            object.insert(QStringLiteral("isPending"), *pending);
        return object;
    }

    static QStringList contents(const AssistantMemoryStore& store)
    {
        QStringList list;
        for (const AssistantChatMessage& message : store.messages())
            list.append(message.content);
        return list;
    }

    static AssistantReply reply(const QString& text)
    {
        AssistantReply reply;
        reply.content = text;
        return reply;
    }
};

TEST_F(MemoryStoreFixture, ChatEventsAndCardsComeBackAfterARestartFromAPrivateFile)
{
    {
        auto store = makeStore();
        store->appendUserMessage(QStringLiteral("remind me to call Anna in 20 minutes"));
        store->appendAssistantMessage(reply(QStringLiteral("Reminder set for 9:20.")));
        store->recordEvent(QStringLiteral("dictation_history"), QStringLiteral("Dictation captured"), QStringLiteral(" hello "),
                           {{QStringLiteral("isLocal"), QStringLiteral("true")}});
        AssistantAgentPendingProposalPayload proposal;
        proposal.title = QStringLiteral("Move files");
        proposal.details = QStringLiteral("3 files");
        store->registerPendingProposal(proposal, store->messages().last().id);
        store->setPreferredUserName(QStringLiteral("Anna"));
        // Debounced: nothing is on disk before the delay has passed.
        EXPECT_FALSE(QFile::exists(fileOf(accountA)));
        time.advance(1s);
        EXPECT_TRUE(QFile::exists(fileOf(accountA)));
    }
    // Owner-only: no group or other bits, on the file and on its folder.
    EXPECT_EQ(QFileInfo(fileOf(accountA)).permissions() & 0x00FF, 0);
    EXPECT_EQ(QFileInfo(QFileInfo(fileOf(accountA)).absolutePath()).permissions() & 0x00FF, 0);

    auto reloaded = makeStore();
    EXPECT_EQ(contents(*reloaded), (QStringList{QStringLiteral("remind me to call Anna in 20 minutes"), QStringLiteral("Reminder set for 9:20.")}));
    ASSERT_EQ(reloaded->events().size(), 1);
    EXPECT_EQ(reloaded->events()[0].body, QStringLiteral("hello"));
    ASSERT_EQ(reloaded->pendingActionProposals().size(), 1);
    EXPECT_EQ(reloaded->pendingActionProposals()[0].sourceMessageID, reloaded->messages().last().id);
    EXPECT_EQ(reloaded->preferredUserName(), QStringLiteral("Anna"));
    EXPECT_EQ(reloaded->threadMetadata().lastTopicAnchor, QStringLiteral("Reminder set for 9:20."));
}

// The chat a user cleared must not live on in a copy that a write cut off by a kill left.
TEST_F(MemoryStoreFixture, OpeningRemovesWhatAnUnfinishedWriteLeftOfTheFile)
{
    writeFile(accountA, QJsonObject{{QStringLiteral("assistantChatMessages"), QJsonArray{messageJson(QStringLiteral("user"), QStringLiteral("old"))}}});
    const QString file = fileOf(accountA);
    const QString leftover = QFileInfo(file).absolutePath() + QStringLiteral("/.") + AssistantMemoryStore::kFileName
        + QStringLiteral(".ploxen-save-K1lled");
    const QString backup = file + QStringLiteral(".backup");
    for (const QString& copy : {leftover, backup})
        ASSERT_TRUE(QFile::copy(file, copy));

    auto store = makeStore();
    EXPECT_EQ(contents(*store), QStringList{QStringLiteral("old")});
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(backup));
}

TEST_F(MemoryStoreFixture, AnUnreadableElementIsKeptAsideAndTheRestLoads)
{
    QJsonObject broken = messageJson(QStringLiteral("robot"), QStringLiteral("from a newer version"));
    writeFile(accountA, {{QStringLiteral("assistantChatMessages"),
                          QJsonArray{messageJson(QStringLiteral("user"), QStringLiteral("first")), broken,
                                     messageJson(QStringLiteral("assistant"), QStringLiteral("second"))}},
                         {QStringLiteral("someLaterKey"), QStringLiteral("kept")}});
    test::LogCapture logs;
    auto store = makeStore();
    EXPECT_EQ(contents(*store), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_TRUE(logs.contains(QStringLiteral("cannot be read")));

    store->appendUserMessage(QStringLiteral("third"));
    store->flush();
    const QJsonObject stored = storedFile(accountA);
    EXPECT_EQ(stored.value(QStringLiteral("assistantChatMessages")).toArray().size(), 3);
    EXPECT_EQ(stored.value(QStringLiteral("assistantChatMessages.undecodableElements")).toArray(), QJsonArray{broken});
    EXPECT_EQ(stored.value(QStringLiteral("someLaterKey")).toString(), QStringLiteral("kept"));
}

// A stored agent answer is read only when something looks at it, and then as a reading of the
// whole message would read it. Until changed it is written back as it was stored: a re-save gives
// the same list, keys a later version added included, and an answer that does not read keeps its
// message (its text shows) and its stored form.
TEST_F(MemoryStoreFixture, StoredAgentAnswersAreReadOnFirstLookAndWrittenBackAsTheyWere)
{
    const AssistantAgentRenderPayload sample = test::sampleRenderPayload(6, 3);
    const QJsonObject written = payload::encode(sample).value();
    QJsonObject withLaterKey = written;
    withLaterKey.insert(QStringLiteral("someLaterKey"), QJsonArray{1, 2});
    const QJsonObject unreadable{{QStringLiteral("fileResults"), QStringLiteral("not a list")}};
    QJsonArray stored;
    for (const QJsonObject& answer : {written, withLaterKey, unreadable}) {
        // As the store writes a message: its id in upper case.
        QJsonObject message = messageJson(QStringLiteral("assistant"), QStringLiteral("Sorted 6 files"));
        message.insert(QStringLiteral("id"), message.value(QStringLiteral("id")).toString().toUpper());
        message.insert(QStringLiteral("agentPayload"), answer);
        stored.append(message);
    }
    writeFile(accountA, {{QStringLiteral("assistantChatMessages"), stored}});

    test::LogCapture logs;
    auto store = makeStore();
    ASSERT_EQ(store->messages().size(), 3);
    for (const AssistantChatMessage& message : store->messages())
        EXPECT_TRUE(message.agentPayload.awaitsReading());
    const AssistantChatMessage first = store->messages()[0];
    EXPECT_EQ(*first.agentPayload, sample);
    EXPECT_EQ(*first.agentPayload, payload::decode<AssistantAgentRenderPayload>(written).value());  // as read at once
    EXPECT_FALSE(store->messages()[0].agentPayload.awaitsReading());  // copies share the reading
    EXPECT_EQ(*store->messages()[1].agentPayload, sample);
    EXPECT_FALSE(store->messages()[2].agentPayload->hasRenderableContent());
    EXPECT_EQ(store->messages()[2].content, QStringLiteral("Sorted 6 files"));
    EXPECT_TRUE(logs.contains(QStringLiteral("A stored agent answer cannot be read")));

    store->recordEvent(QStringLiteral("notes"), QStringLiteral("Saved"), QStringLiteral("a note"), {});
    store->flush();
    EXPECT_EQ(QJsonDocument(storedFile(accountA).value(QStringLiteral("assistantChatMessages")).toArray()).toJson(), QJsonDocument(stored).toJson());

    // Changed, it is written from what it holds; the store's own copy stays as read.
    AssistantChatMessage changed = store->messages()[1];
    changed.agentPayload->markdown = QStringLiteral("Moved 6 files");
    const QJsonObject changedForm = changed.toJson()->value(QStringLiteral("agentPayload")).toObject();
    EXPECT_EQ(changedForm.value(QStringLiteral("markdown")).toString(), QStringLiteral("Moved 6 files"));
    EXPECT_FALSE(changedForm.contains(QStringLiteral("someLaterKey")));
    EXPECT_EQ(store->messages()[1].toJson()->value(QStringLiteral("agentPayload")).toObject(), withLaterKey);
    EXPECT_FALSE(changed == store->messages()[1]);
}

// The lists are read from the parsed file itself; one that is no list at all is still kept whole.
TEST_F(MemoryStoreFixture, AListThatIsNoListIsKeptAsideWholeAndTheOthersLoad)
{
    const QJsonObject event{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                            {QStringLiteral("source"), QStringLiteral("notes")},
                            {QStringLiteral("title"), QStringLiteral("Saved")},
                            {QStringLiteral("body"), QStringLiteral("a note")},
                            {QStringLiteral("createdAt"), 7.5e8},
                            {QStringLiteral("metadata"), QJsonObject{}}};
    writeFile(accountA, {{QStringLiteral("assistantChatMessages"), QStringLiteral("garbled")},
                         {QStringLiteral("assistantMemoryEvents"), QJsonArray{event, QStringLiteral("not an event")}}});
    auto store = makeStore();
    EXPECT_TRUE(store->messages().isEmpty());
    ASSERT_EQ(store->events().size(), 1);
    EXPECT_EQ(store->events()[0].body, QStringLiteral("a note"));

    store->appendUserMessage(QStringLiteral("new start"));
    store->flush();
    const QJsonObject stored = storedFile(accountA);
    EXPECT_EQ(stored.value(QStringLiteral("assistantChatMessages.undecodable")).toString(), QStringLiteral("garbled"));
    EXPECT_EQ(stored.value(QStringLiteral("assistantMemoryEvents.undecodableElements")).toArray(), QJsonArray{QStringLiteral("not an event")});
    EXPECT_EQ(contents(*store), QStringList{QStringLiteral("new start")});
}

TEST_F(MemoryStoreFixture, AFileThatIsNoJsonObjectIsSetAsideNotOverwritten)
{
    ASSERT_TRUE(AppPaths::writeFileAtomically(fileOf(accountA), "[not an object"));
    auto store = makeStore();
    EXPECT_TRUE(store->messages().isEmpty());
    store->appendUserMessage(QStringLiteral("new start"));
    store->flush();
    const QStringList aside = QDir(QFileInfo(fileOf(accountA)).absolutePath()).entryList({QStringLiteral("*.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(fileOf(accountA)).absolutePath() + QStringLiteral("/") + aside[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("[not an object"));
}

TEST_F(MemoryStoreFixture, AReplyStillPendingAtQuitIsDroppedOnLoadButAPendingUserMessageStays)
{
    writeFile(accountA, {{QStringLiteral("assistantChatMessages"),
                          QJsonArray{messageJson(QStringLiteral("user"), QStringLiteral("odd"), true),
                                     messageJson(QStringLiteral("assistant"), QStringLiteral("Working…"), true)}}});
    auto store = makeStore();
    EXPECT_EQ(contents(*store), QStringList{QStringLiteral("odd")});
    store->flush();
    EXPECT_EQ(storedFile(accountA).value(QStringLiteral("assistantChatMessages")).toArray().size(), 1);
}

TEST_F(MemoryStoreFixture, EachAccountSeesOnlyItsOwnChatAndAPendingWriteLandsInItsOwnFile)
{
    auto store = makeStore();
    store->appendUserMessage(QStringLiteral("for account A only"));
    // Switched before the debounce ran: the change still reaches A's file.
    scope.transition(accountB);
    EXPECT_TRUE(store->messages().isEmpty());
    store->appendUserMessage(QStringLiteral("for account B"));
    time.advance(1s);
    EXPECT_EQ(storedFile(accountA).value(QStringLiteral("assistantChatMessages")).toArray().size(), 1);
    EXPECT_EQ(storedFile(accountB).value(QStringLiteral("assistantChatMessages")).toArray().size(), 1);

    scope.transition(accountA);
    EXPECT_EQ(contents(*store), QStringList{QStringLiteral("for account A only")});
    scope.transition(std::nullopt);
    store->appendUserMessage(QStringLiteral("signed out"));
    EXPECT_EQ(store->appendAssistantMessage(reply(QStringLiteral("nobody here"))), std::nullopt);
    EXPECT_TRUE(store->messages().isEmpty());
}

TEST_F(MemoryStoreFixture, AFailedWriteIsLoggedKeptAndTriedAgain)
{
    auto store = makeStore();
    refuseWrites = true;
    test::LogCapture logs;
    store->appendUserMessage(QStringLiteral("must not be lost"));
    time.advance(1s);
    EXPECT_TRUE(store->lastWriteFailed());
    EXPECT_TRUE(logs.contains(QStringLiteral("Saving the assistant memory failed")));
    EXPECT_EQ(contents(*store), QStringList{QStringLiteral("must not be lost")});
    refuseWrites = false;
    time.advance(3s);
    EXPECT_FALSE(store->lastWriteFailed());
    EXPECT_EQ(storedFile(accountA).value(QStringLiteral("assistantChatMessages")).toArray().size(), 1);
}

TEST_F(MemoryStoreFixture, PendingRepliesResolveInPlaceAndOnlyPendingOnesUpdate)
{
    auto store = makeStore();
    store->appendUserMessage(QStringLiteral("question"));
    const QUuid pending = store->appendPendingAssistantMessage(QString());
    EXPECT_EQ(store->messages().last().content, QStringLiteral("Working…"));
    store->updatePendingAssistantMessage(pending, QStringLiteral("Searching notes"));
    store->updatePendingAssistantMessage(pending, QStringLiteral("  "));
    EXPECT_EQ(store->messages().last().content, QStringLiteral("Searching notes"));

    AssistantReply final = reply(QStringLiteral("The answer."));
    final.actionSuggestions = QList<AssistantActionSuggestion>{AssistantActionSuggestion{}};
    final.actionSuggestions->first().type = AssistantActionSuggestionType::createReport;
    store->resolvePendingAssistantMessage(pending, reply(QString()));
    EXPECT_TRUE(store->messages().last().pending());
    store->resolvePendingAssistantMessage(pending, final);
    const AssistantChatMessage resolved = store->messages().last();
    EXPECT_EQ(resolved.id, pending);
    EXPECT_EQ(resolved.isPending, false);
    EXPECT_EQ(resolved.pendingKind, std::nullopt);
    EXPECT_EQ(resolved.actionSuggestions->first().sourceRef,
              QStringLiteral("assistant_message:") + pending.toString(QUuid::WithoutBraces).toUpper());
    store->updatePendingAssistantMessage(pending, QStringLiteral("late progress"));
    EXPECT_EQ(store->messages().last().content, QStringLiteral("The answer."));

    // An id no assistant message has: a new reply.
    store->resolvePendingAssistantMessage(store->messages().first().id, reply(QStringLiteral("appended")));
    EXPECT_EQ(contents(*store), (QStringList{QStringLiteral("question"), QStringLiteral("The answer."), QStringLiteral("appended")}));
}

TEST_F(MemoryStoreFixture, ListsKeepTheirNewestAndPendingCardsAreTheLastToGo)
{
    auto store = makeStore();
    for (int i = 0; i < 401; ++i)
        store->appendUserMessage(QStringLiteral("message %1").arg(i));
    EXPECT_EQ(store->messages().size(), 400);
    EXPECT_EQ(store->messages().first().content, QStringLiteral("message 1"));

    AssistantAgentPendingProposalPayload proposal;
    const QUuid oldestPending = store->registerPendingProposal(proposal, std::nullopt).id;
    for (int i = 0; i < 100; ++i) {
        const QUuid id = store->registerPendingProposal(proposal, std::nullopt).id;
        store->setActionProposalStatus(id, AssistantActionStatus::completed);
    }
    EXPECT_EQ(store->actionProposals().size(), 100);
    EXPECT_TRUE(store->actionProposal(oldestPending).has_value());
    EXPECT_EQ(store->rejectActionProposal(oldestPending), QStringLiteral("Action dismissed."));
    EXPECT_EQ(store->rejectActionProposal(oldestPending), QStringLiteral("This action is already processed."));
    EXPECT_EQ(store->rejectActionProposal(QUuid::createUuid()), QStringLiteral("Action not found."));
}

TEST_F(MemoryStoreFixture, CompactionFoldsOlderMessagesByIdAndExtendsTheEarlierSummary)
{
    auto store = makeStore();
    for (int i = 0; i < 40; ++i)
        store->appendUserMessage(QStringLiteral("message %1").arg(i));
    modelAnswer = QStringLiteral("- first summary");
    EXPECT_EQ(test::finishOn(time, store->compactConversation(QStringLiteral("manual"))), QStringLiteral("Memory compacted (manual)."));
    EXPECT_EQ(store->messages().size(), 37);
    EXPECT_EQ(store->compactedSummary(), QStringLiteral("- first summary"));
    EXPECT_EQ(store->threadMetadata().rollingSummary, QStringLiteral("- first summary"));
    EXPECT_EQ(store->events().first().metadata.value(QStringLiteral("messagesCompacted")), QStringLiteral("4"));

    store->appendUserMessage(QStringLiteral("one more"));
    modelAnswer.reset();
    test::finishOn(time, store->compactConversation(QStringLiteral("auto")));
    ASSERT_EQ(modelInputs.size(), 2u);
    EXPECT_TRUE(modelInputs[1].contains(QStringLiteral("- first summary")));
    // No model: the fallback keeps the earlier summary and adds the folded lines.
    EXPECT_TRUE(store->compactedSummary().startsWith(QStringLiteral("- first summary\n- User: message")));

    scope.transition(std::nullopt);
    EXPECT_EQ(test::finishOn(time, store->compactConversation(QStringLiteral("manual"))), QStringLiteral("Sign in to use the assistant."));
}

TEST_F(MemoryStoreFixture, SlashCommandsAnswerInTheChat)
{
    struct SlashCase {
        QString input;
        QString answerStart;
    };
    const std::vector<SlashCase> cases{
        {QStringLiteral("/history"), QStringLiteral("Messages: 1, Events: 1, Pending actions: 0\n- You: hello")},
        {QStringLiteral("/NEW please"), QStringLiteral("Started a new conversation. Connected memory remains available.")},
        {QStringLiteral("/compact"), QStringLiteral("Nothing to compact yet. Use /history to inspect the current state.")},
        {QStringLiteral("/compact_str"), QStringLiteral("Nothing to compact yet. Use /history to inspect the current state.")},
        {QStringLiteral("/audit"), QStringLiteral("Connectivity audit toggles are not available in this version of Ploxen.")},
        {QStringLiteral("/AUDIT_connectivity now"), QStringLiteral("Connectivity audit toggles are not available in this version of Ploxen.")},
        // The word ends at the first space, not at a line break or a tab.
        {QStringLiteral("/history\nnow"), QStringLiteral("Unknown command. Supported: /new, /clear, /history, /compact.")},
        {QStringLiteral("/compact\tnow"), QStringLiteral("Unknown command. Supported: /new, /clear, /history, /compact.")},
        {QStringLiteral("/compacts"), QStringLiteral("Unknown command. Supported: /new, /clear, /history, /compact.")},
        {QStringLiteral("/histories"), QStringLiteral("Unknown command. Supported: /new, /clear, /history, /compact.")},
        {QStringLiteral("/clear"), QStringLiteral("Cleared assistant conversation, events, action cards, and compacted summary.")},
        {QStringLiteral("/undo"), QStringLiteral("Unknown command. Supported: /new, /clear, /history, /compact.")},
    };
    auto store = makeStore();
    store->appendUserMessage(QStringLiteral("hello"));
    store->recordEvent(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), {});
    for (const SlashCase& slash : cases) {
        const std::optional<QString> answer = test::finishOn(time, store->runSlashCommand(slash.input));
        ASSERT_TRUE(answer) << slash.input.toStdString();
        EXPECT_TRUE(answer->startsWith(slash.answerStart)) << answer->toStdString();
        EXPECT_EQ(store->messages().last().content, *answer);
    }
    EXPECT_TRUE(store->events().isEmpty());
    EXPECT_EQ(test::finishOn(time, store->runSlashCommand(QStringLiteral("not a command"))), std::nullopt);
}

// A compaction by command answers once: its reply says what the compaction did and where to look.
TEST_F(MemoryStoreFixture, ACompactCommandAnswersOnceWithWhereToLook)
{
    auto store = makeStore();
    for (int i = 0; i < 40; ++i)
        store->appendUserMessage(QStringLiteral("message %1").arg(i));
    modelAnswer = QStringLiteral("- summary");
    const QString said = QStringLiteral("Memory compacted (manual). Use /history to inspect the current state.");
    EXPECT_EQ(test::finishOn(time, store->runSlashCommand(QStringLiteral("/compact_str please"))), said);
    const QList<AssistantChatMessage> messages = store->messages();
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(messages.last().content, said);
    EXPECT_EQ(messages[messages.size() - 2].content, QStringLiteral("message 39")) << "the compaction answered twice";
    EXPECT_EQ(store->compactedSummary(), QStringLiteral("- summary"));
    // The automatic one, which no command answers, leaves its own note, before the question that
    // brought it on, so that the question's answer comes right under the question.
    for (int i = 0; i < 10; ++i)
        store->appendUserMessage(QStringLiteral("more %1").arg(i));
    EXPECT_EQ(test::finishOn(time, store->compactConversation(QStringLiteral("auto"))), QStringLiteral("Memory compacted (auto)."));
    const QList<AssistantChatMessage> after = store->messages();
    ASSERT_GE(after.size(), 2);
    EXPECT_EQ(after.last().content, QStringLiteral("more 9"));
    EXPECT_EQ(after[after.size() - 2].content, QStringLiteral("Memory compacted (auto)."));
}

// The account changes while "/compact" is still summarising: its reply goes into no chat, and the
// new account's chat and file hold nothing of the old account's command.
TEST_F(MemoryStoreFixture, ACompactCommandWhoseAccountChangedWhileItSummarisedWritesNothingIntoTheNewAccount)
{
    for (const char* command : {"/compact", "/compact_str", "/COMPACT now"}) {
        SCOPED_TRACE(command);
        const QUuid accountA = QUuid::createUuid();
        const QUuid accountB = QUuid::createUuid();
        scope.transition(accountB);
        auto store = makeStore();
        store->appendUserMessage(QStringLiteral("b's own words"));
        scope.transition(accountA);
        for (int i = 0; i < 40; ++i)
            store->appendUserMessage(QStringLiteral("a's message %1").arg(i));
        const qsizetype aBefore = store->messages().size();
        store->setLocalModel([this, accountB](LocalLLMPolishRequest) -> QCoro::Task<Result<QString, QString>> {
            // The user signs into the other account while the summary is written.
            scope.transition(accountB);
            co_return Result<QString, QString>(QStringLiteral("- a's summary"));
        });
        const std::optional<QString> answer = test::finishOn(time, store->runSlashCommand(QString::fromLatin1(command)));
        store->flush();
        time.settle();
        ASSERT_TRUE(answer);
        QStringList shown;
        for (const AssistantChatMessage& message : store->messages())
            shown.append(message.content);
        EXPECT_EQ(shown, QStringList{QStringLiteral("b's own words")}) << shown.join(QLatin1Char('|')).toStdString();
        const QByteArray bFile = QJsonDocument(storedFile(accountB)).toJson();
        EXPECT_FALSE(bFile.contains("Account changed")) << bFile.toStdString();
        EXPECT_FALSE(bFile.contains("compacted")) << bFile.toStdString();
        EXPECT_FALSE(bFile.contains("a's summary")) << bFile.toStdString();
        // The old account keeps its chat as it was: nothing was folded or answered there either.
        scope.transition(accountA);
        EXPECT_EQ(store->messages().size(), aBefore);
        EXPECT_FALSE(QJsonDocument(storedFile(accountA)).toJson().contains("Account changed"));
    }
}

}  // namespace
}  // namespace ploxen
