// A typed chat turn goes where the application's routers send it: explicit actions (notes,
// reminders, the capabilities overview) to the action runner, research to research, agent work
// (files, the web) to the agent, and everything else to the conversational reply; a typed move
// reaches the real agent runtime and waits as a card until the user's click.

#include "app/live/LiveAssistantMemory.h"

#include "agent/AgentCommandCoordinator.h"
#include "agent/AgentRequestRouting.h"
#include "app/live/LiveAgentRuntime.h"
#include "app/live/LiveAssistantActions.h"
#include "app/live/LiveAssistantReplyLadder.h"
#include "app/LiveAgentRuntimeFakes.h"
#include "commands/CommandParser.h"
#include "commands/TranscriptionCommandRouting.h"
#include "notes/timers/TimerDuration.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "research/UtilityIntentRouter.h"
#include "settings/WriteConfirmation.h"
#include "settings/SettingsStore.h"
#include "support/CommandRoadWorld.h"
#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/FakeSettingsServices.h"
#include "support/KeptDocuments.h"
#include "support/EverydayCalendarQuestions.h"
#include "support/EverydayAlarms.h"
#include "support/EverydayGermanCommands.h"
#include "support/EverydayGermanTimeCommands.h"
#include "support/EverydayRefusedTimeCommands.h"
#include "support/EverydayFileRequests.h"
#include "support/EverydayToDoRequests.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

enum class LiveChatRoad { action, agent, conversation };

struct LiveChatRouteCase {
    const char* input;
    LiveChatRoad road;
    AssistantConversationRoutingMode mode;
    std::optional<AssistantActionIntent> intent;
    // For an agent turn: whether the run is given the file tools.
    bool fileTools = false;
};

// The chat's typed turns over the application's routes, where what an action, an agent run and
// the chat model are asked is only recorded.
struct RecordedChatRoutes {
    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    test::VirtualTime time;
    std::unique_ptr<AssistantMemoryStore> store;
    std::vector<AssistantActionRequest> actions;
    std::vector<AssistantActionRequest> agentRuns;
    // What the message composer was asked to draft.
    QStringList composed;
    int replies = 0;
    // Carries the actions out when set; else each only says "Done.".
    std::function<QCoro::Task<ActionResult>(AssistantActionRequest request, AccountDataLease lease)> run;
    std::unique_ptr<AssistantChatTurns> turns;

    RecordedChatRoutes()
    {
        scope.transition(QUuid::createUuid());
        store = std::make_unique<AssistantMemoryStore>(AssistantMemoryStore::Dependencies{
            .scope = scope,
            .baseFolder = folder.path(),
            .saveQueue = time.queue(QStringLiteral("assistant-memory")),
            .scheduler = time.scheduler()});
        AssistantChatTurns::Operations ops = LiveAssistantMemory::routeOperations();
        ops.executeAction = [this](AssistantActionRequest request, AccountDataLease lease) -> QCoro::Task<ActionResult> {
            actions.push_back(request);
            if (run)
                co_return co_await run(std::move(request), std::move(lease));
            co_return ActionResult::success(QStringLiteral("Done."));
        };
        ops.executeAgentWorkflow = [this](AssistantActionRequest request, QString,
                                          std::function<void(const AgentStep&)>) -> QCoro::Task<AssistantAgentExecutionOutcome> {
            agentRuns.push_back(request);
            AssistantAgentExecutionOutcome outcome;
            outcome.request = request;
            outcome.finalMessage = QStringLiteral("Looked.");
            outcome.actionStatus = AssistantActionResultStatus::success;
            co_return outcome;
        };
        ops.generateReply = [this](QString, AccountDataLease) -> QCoro::Task<std::optional<AssistantReplyPackage>> {
            ++replies;
            co_return AssistantReplyPackage{QStringLiteral("Fine, thanks."), std::nullopt, {}, {}, false};
        };
        ops.composeMessage = [this](QString text) -> QCoro::Task<Result<QString, QString>> {
            composed << text;
            co_return Result<QString, QString>(QStringLiteral("Drafted."));
        };
        turns = std::make_unique<AssistantChatTurns>(*store, scope, ops);
    }
    ~RecordedChatRoutes()
    {
        store->flush();
        time.settle();
    }

    void type(const QString& input)
    {
        actions.clear();
        agentRuns.clear();
        composed.clear();
        replies = 0;
        test::finishOn(time, turns->processUserInput(input));
    }
};

TEST(LiveAssistantChatRoutes, ATypedTurnGoesWhereTheApplicationsRoutersSendIt)
{
    using M = AssistantConversationRoutingMode;
    using I = AssistantActionIntent;
    const QList<LiveChatRouteCase> cases{
        {"remind me to call Anna in 20 minutes", LiveChatRoad::action, M::explicitAction, I::createReminder},
        {"note: bring the tide tables", LiveChatRoad::action, M::explicitAction, I::createNote},
        // The overview is the router's own answer: no agent run.
        {"what can you do?", LiveChatRoad::action, M::explicitAction, I::agentCapabilitiesOverview},
        {"research the history of green tea", LiveChatRoad::action, M::researchArticle, I::runAIResearch},
        {"move report.txt to Documents", LiveChatRoad::agent, M::conversationalWithTools, I::agentWorkflow, true},
        {"check my github notifications", LiveChatRoad::agent, M::conversationalWithTools, I::agentWorkflow, false},
        // A text transform is no agent work.
        {"translate good morning into German", LiveChatRoad::conversation, M::conversational, std::nullopt},
        {"how was your weekend", LiveChatRoad::conversation, M::conversational, std::nullopt},
    };
    for (const LiveChatRouteCase& c : cases) {
        SCOPED_TRACE(c.input);
        RecordedChatRoutes chat;
        chat.type(QString::fromUtf8(c.input));
        const auto& actions = chat.actions;
        const auto& agentRuns = chat.agentRuns;

        EXPECT_EQ(chat.store->threadMetadata().lastRoutingMode, c.mode);
        EXPECT_EQ(actions.size(), c.road == LiveChatRoad::action ? 1u : 0u);
        EXPECT_EQ(agentRuns.size(), c.road == LiveChatRoad::agent ? 1u : 0u);
        EXPECT_EQ(chat.replies, c.road == LiveChatRoad::conversation ? 1 : 0);
        if (c.road == LiveChatRoad::action && !actions.empty())
            EXPECT_EQ(actions.front().intent, c.intent);
        if (c.road == LiveChatRoad::agent && !agentRuns.empty()) {
            EXPECT_EQ(agentRuns.front().intent, c.intent);
            EXPECT_EQ(agentRuns.front().payload.value(QStringLiteral("requiresFilesystemTools")), c.fileTools ? QStringLiteral("true") : QStringLiteral("false"));
            EXPECT_EQ(agentRuns.front().payload.value(QStringLiteral("query")), QString::fromUtf8(c.input));
        }
    }
}

// However a file question is typed, the chat's routers hand it to the agent with the file tools
// and never to the chat model, which has none; a plain question about files gets the chat model.
TEST(LiveAssistantChatRoutes, EverydayFileQuestionsGoToTheAgentAndPlainOnesToTheChatModel)
{
    RecordedChatRoutes chat;
    // Where one typed turn went: "agent with files", "agent", "action" or "chat model".
    const auto road = [&chat](const QString& input) {
        chat.type(input);
        const auto& agentRuns = chat.agentRuns;
        const int actions = int(chat.actions.size());
        const int replies = chat.replies;
        if (agentRuns.size() == 1 && actions == 0 && replies == 0)
            return agentRuns.front().payload.value(QStringLiteral("requiresFilesystemTools")) == QLatin1String("true")
                     ? QStringLiteral("agent with files")
                     : QStringLiteral("agent");
        if (actions == 1 && agentRuns.empty() && replies == 0)
            return QStringLiteral("action");
        return replies == 1 && agentRuns.empty() && actions == 0 ? QStringLiteral("chat model") : QStringLiteral("several");
    };

    QStringList wrong;
    for (const EverydayFileRequests::Wording& wording :
         EverydayFileRequests::looks() + EverydayFileRequests::writes() + EverydayFileRequests::undos()
             + EverydayFileRequests::contentRequests()) {
        if (const QString went = road(wording.text); went != QLatin1String("agent with files"))
            wrong << went + QStringLiteral(": ") + wording.told();
    }
    for (const QString& question : EverydayFileRequests::plainQuestions()) {
        if (const QString went = road(question); went != QLatin1String("chat model"))
            wrong << went + QStringLiteral(": ") + question;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " went the wrong way:\n" << wrong.join(u'\n').toStdString();
}

// Typed in the chat, a question that names a document the user keeps (by its file name, its title
// or its subject) in words no rule knows goes to the agent with the file tools, through the
// application's own checks; once those documents are gone, the same question is the chat model's.
TEST(LiveAssistantChatRoutes, AQuestionNamingADocumentThatIsThereGoesToTheAgentAndOtherwiseToTheChatModel)
{
    RecordedChatRoutes chat;
    const QString home = QDir::homePath();
    ASSERT_TRUE(test::writeKeptDocuments(home));
    QStringList wrong;
    for (const QString& question : EverydayFileRequests::questionsNamingWhatIsThere()) {
        for (const QString& typed : {question, question + QStringLiteral("?"), QStringLiteral("Hey, ") + question + QStringLiteral("?")}) {
            chat.type(typed);
            if (chat.agentRuns.size() != 1 || chat.agentRuns.front().payload.value(QStringLiteral("requiresFilesystemTools")) != QLatin1String("true"))
                wrong << QStringLiteral("not to the agent with the file tools: ") + typed;
        }
    }
    test::removeKeptDocuments(home);
    // The listing of the folders stands for a few seconds: the question after it is read afresh.
    ASSERT_TRUE(test::waitUntil([&] { return !AgentRequestRouting::asksWhatTheFilesSay(EverydayFileRequests::questionsNamingWhatIsThere().first()); },
                                std::chrono::seconds(10)));
    for (const QString& question : EverydayFileRequests::questionsNamingWhatIsThere()) {
        chat.type(question);
        if (chat.replies != 1 || !chat.agentRuns.empty())
            wrong << QStringLiteral("not the chat model's with nothing there: ") + question;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// Typed in the chat, a question shaped as the calendar's that names a document the user keeps
// ("when is my next check-up according to my vaccination schedule") goes to the agent with the
// file tools, never told that nothing reads the calendar; once the documents are gone, an
// English one is told so again.
TEST(LiveAssistantChatRoutes, ACalendarQuestionNamingADocumentThatIsThereGoesToTheAgent)
{
    RecordedChatRoutes chat;
    const QString home = QDir::homePath();
    ASSERT_TRUE(test::writeKeptDocuments(home));
    QStringList wrong;
    const QString truly = AgentRequestRouting::calendarNotReadableMessage();
    const auto answer = [&chat] {
        const QList<AssistantChatMessage>& messages = chat.store->messages();
        return messages.isEmpty() ? QString() : messages.constLast().content;
    };
    for (const QString& question : EverydayFileRequests::calendarQuestionsNamingWhatIsThere()) {
        for (const QString& typed : {question, question + QStringLiteral("?"), QStringLiteral("Hey, ") + question + QStringLiteral("?")}) {
            chat.type(typed);
            if (chat.agentRuns.size() != 1 || chat.agentRuns.front().payload.value(QStringLiteral("requiresFilesystemTools")) != QLatin1String("true")
                || answer() == truly)
                wrong << QStringLiteral("not to the agent with the file tools: ") + typed;
        }
    }
    test::removeKeptDocuments(home);
    const QString english = EverydayFileRequests::calendarQuestionsNamingWhatIsThere().first();
    ASSERT_TRUE(test::waitUntil([&] { return AgentRequestRouting::asksWhatIsOnTheCalendar(english); }, std::chrono::seconds(10)));
    chat.type(english);
    if (!chat.agentRuns.empty() || answer() != truly)
        wrong << QStringLiteral("not told of the calendar with nothing there: ") + english;
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// Typed after a look at files, a short follow-up that names another folder ("what about
// downloads", "and the desktop?", "same for pictures"), one after the other, stays with the agent:
// each is a look at the folder it names, with the file tools. Words after a look that name no
// folder, and a folder named after small talk, are the chat model's.
TEST(LiveAssistantChatRoutes, AFollowUpToAListingTypedInTheChatStaysWithTheAgent)
{
    QStringList wrong;
    const auto looksAt = [&wrong](const RecordedChatRoutes& chat, const QString& folder, const QString& told) {
        if (chat.agentRuns.size() != 1 || !chat.actions.empty() || chat.replies != 0)
            wrong << QStringLiteral("%1 agent runs, %2 actions, %3 replies: ").arg(chat.agentRuns.size()).arg(chat.actions.size()).arg(chat.replies) + told;
        else if (const AssistantActionRequest& run = chat.agentRuns.front();
                 run.payload.value(QStringLiteral("requiresFilesystemTools")) != QLatin1String("true") || !run.fileOperation
                 || run.fileOperation->mode != AssistantFileOperationMode::inspect
                 || run.fileOperation->targetRootPath != QDir::homePath() + QLatin1Char('/') + folder)
            wrong << QStringLiteral("no look at %1: ").arg(folder) + told;
    };
    for (const QString& look : EverydayFileRequests::followedLooks()) {
        for (const auto& [followUp, folder] : EverydayFileRequests::lookFollowUps()) {
            RecordedChatRoutes chat;
            chat.type(look);
            if (chat.agentRuns.size() != 1)
                wrong << QStringLiteral("the look is not the agent's: ") + look;
            for (const EverydayFileRequests::Wording& wording :
                 EverydayFileRequests::padded(EverydayFileRequests::followUpPaddings(), {followUp})) {
                chat.type(wording.text);
                looksAt(chat, folder, look + QStringLiteral(" … ") + wording.told());
            }
        }
    }
    const QString look = EverydayFileRequests::followedLooks().first();
    for (const QString& other : EverydayFileRequests::notLookFollowUps()) {
        RecordedChatRoutes chat;
        chat.type(look);
        chat.type(other);
        if (!chat.agentRuns.empty() || chat.replies != 1)
            wrong << QStringLiteral("not the chat model's: ") + look + QStringLiteral(" … ") + other;
    }
    RecordedChatRoutes smallTalk;
    smallTalk.type(QStringLiteral("how was your weekend?"));
    smallTalk.type(QStringLiteral("what about downloads"));
    if (!smallTalk.agentRuns.empty() || smallTalk.replies != 1)
        wrong << QStringLiteral("a look after small talk: what about downloads");
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " went wrong:\n" << wrong.join(u'\n').toStdString();
}

// A question the quick answers take (the weather, the time abroad, a currency, a percentage),
// typed with the same paddings as the file requests, stays away from the agent and reaches the
// chat's replies, whose quick answers read a request in it.
TEST(LiveAssistantChatRoutes, EverydayQuickAnswerQuestionsReachTheQuickAnswersNotTheAgent)
{
    const QStringList questions{
        "what's the weather in Paris",
        "what's the weather like in Paris",
        "what time is it in Tokyo",
        "how much is 20 dollars in euros",
        "what's 15% of 80",
    };
    const QStringList commands{
        "tell me the weather in Paris",
        "tell me the time in Tokyo",
        "convert 20 dollars to euros",
    };
    const QList<EverydayFileRequests::Wording> wordings =
        EverydayFileRequests::padded(EverydayFileRequests::questionPaddings(), questions)
        + EverydayFileRequests::padded(EverydayFileRequests::commandPaddings(), commands);
    const AssistantUtilityIntentReplies::Operations quickAnswers =
        LiveAssistantReplyLadder::utilityOperations({.router = &UtilityIntentRouter::shared()});
    RecordedChatRoutes chat;
    QStringList wrong;
    for (const EverydayFileRequests::Wording& wording : wordings) {
        chat.type(wording.text);
        const std::optional<AssistantUtilityIntentReplies::Intent> read = quickAnswers.parse(wording.text);
        if (!chat.agentRuns.empty() || !chat.actions.empty() || chat.replies != 1)
            wrong << QStringLiteral("%1 agent runs, %2 actions: ").arg(chat.agentRuns.size()).arg(chat.actions.size()) + wording.told();
        else if (!read || read->kind != AssistantUtilityIntentReplies::Kind::answer)
            wrong << QStringLiteral("no quick answer: ") + wording.told();
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << wordings.size() << " went the wrong way:\n"
                                 << wrong.join(u'\n').toStdString();
}

// What the AI keys make of the same words said: the note the voice-command grammar reads from the
// command, or none.
std::optional<QString> aiKeysNote(const QString& said)
{
    TranscriptionCommandPreflightRequest asked;
    asked.rawText = said;
    asked.inputMode = DictationJobInputMode::aiCommand;
    const TranscriptionCommandPreflightSnapshot preflight = TranscriptionCommandRoutingCoordinator::preflight(asked);
    const auto parsed = CommandParser::parse(preflight.intentCommandText, CommandParser::SettingsSnapshot(false, true, {}, {}));
    if (!parsed || parsed->first.kind() != VoiceCommand::Kind::note)
        return std::nullopt;
    return parsed->first.text();
}

// The note openings people use ("new note ...", "note to self: ...", "jot down that ...", "make a
// note that ..."), typed into the chat with every padding before every kind of words: the chat
// makes the note the AI keys make of the same words, holding the words typed. "note" inside
// another request makes none, typed or said.
TEST(LiveAssistantChatRoutes, ANoteTypedIntoTheChatIsTheNoteTheAIKeysMakeOfTheSameWords)
{
    const QStringList openings{
        "new note %1",          "new note: %1",        "note to self: %1",       "note to self %1",   "jot down that %1",
        "jot down %1",          "make a note that %1", "make a note of %1",      "take a quick note: %1", "write down that %1",
        "note down %1",         "note that %1",        "put this in my notes: %1", "add to my notes: %1", "brain dump: %1",
    };
    const QStringList words{"buy oat milk", "the gate code is 4711", "Mia's recital is on Friday at 6", "call the bank about the card"};
    RecordedChatRoutes chat;
    QStringList wrong;
    int typedCount = 0;
    for (const QString& opening : openings) {
        for (const QString& said : words) {
            for (const EverydayFileRequests::Wording& wording :
                 EverydayFileRequests::padded(EverydayFileRequests::commandPaddings(), {opening.arg(said)})) {
                ++typedCount;
                chat.type(wording.text);
                const std::optional<QString> keys = aiKeysNote(wording.text);
                const bool oneNote = chat.actions.size() == 1 && chat.actions.front().intent == AssistantActionIntent::createNote
                                     && chat.agentRuns.empty() && chat.replies == 0;
                const QString note = oneNote ? chat.actions.front().payload.value(QStringLiteral("text")) : QStringLiteral("(no note)");
                if (!oneNote || !keys || note != *keys || !note.contains(said, Qt::CaseInsensitive))
                    wrong << QStringLiteral("chat \"%1\", AI keys \"%2\": ").arg(note, keys.value_or(QStringLiteral("(no note)"))) + wording.told();
            }
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << typedCount << " were not the note:\n" << wrong.join(u'\n').toStdString();

    const QStringList notNotes{
        "did you note the time?", "what notes do I have?", "how do I write down a recipe so I don't lose it?",
        "is there a note about the dentist?", "notes from the meeting?", "I left a note on the fridge for Sam",
        "can you read me my newest notes", "which notes mention the boiler?",
    };
    wrong.clear();
    for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::padded(EverydayFileRequests::spokenPaddings(), notNotes)
                                                            + EverydayFileRequests::padded({EverydayFileRequests::around("bare", "")}, notNotes)) {
        chat.type(wording.text);
        const bool noted = std::any_of(chat.actions.begin(), chat.actions.end(),
                                       [](const AssistantActionRequest& request) { return request.intent == AssistantActionIntent::createNote; });
        if (noted || aiKeysNote(wording.text))
            wrong << QStringLiteral("%1 in the chat, %2 on the AI keys: ")
                         .arg(noted ? QStringLiteral("a note") : QStringLiteral("no note"),
                              aiKeysNote(wording.text) ? QStringLiteral("a note") : QStringLiteral("no note"))
                         + wording.told();
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " made a note:\n" << wrong.join(u'\n').toStdString();
}

// The to-do the AI keys (and the agent's keys, and the wake phrase) make of the same words said.
std::optional<QString> aiKeysToDo(const QString& said)
{
    const std::optional<AssistantActionRequest> toDo = LiveAssistantActions::toDoRequest(said);
    return toDo ? std::optional(toDo->payload.value(QStringLiteral("text"))) : std::nullopt;
}

// A to-do asked for as people ask for it, the to-do first and then "add it as a task" among them,
// typed with every padding: one to-do of the user's words without the asking, never a reminder
// (which would ring unasked), a note or a question for the model; the AI keys read the same to-do
// of the same words. Words that ask for no to-do make none on either road.
TEST(LiveAssistantChatRoutes, AToDoTypedInTheChatIsTheToDoTheAIKeysMakeAndNeverAReminder)
{
    RecordedChatRoutes chat;
    QStringList wrong;
    const QList<EverydayToDoRequests::PaddedToDoRequest> requests = EverydayToDoRequests::paddedRequests();
    for (const EverydayToDoRequests::PaddedToDoRequest& asked : requests) {
        chat.type(asked.wording.text);
        const bool oneToDo = chat.actions.size() == 1 && chat.actions.front().intent == AssistantActionIntent::createTask && chat.agentRuns.empty()
                             && chat.replies == 0;
        const QString made = oneToDo ? chat.actions.front().payload.value(QStringLiteral("text"))
                                     : chat.actions.empty() ? QStringLiteral("(nothing)") : toString(chat.actions.front().intent);
        const std::optional<QString> keys = aiKeysToDo(asked.wording.text);
        if (made.compare(QString::fromUtf8(asked.request.toDo), Qt::CaseInsensitive) != 0 || keys != made)
            wrong << QStringLiteral("chat \"%1\", AI keys \"%2\": ").arg(made, keys.value_or(QStringLiteral("(no to-do)"))) + asked.wording.told();
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << requests.size() << " were not the to-do:\n" << wrong.join(u'\n').toStdString();
    for (const QString& other : EverydayToDoRequests::others()) {
        chat.type(other);
        EXPECT_FALSE(std::any_of(chat.actions.begin(), chat.actions.end(),
                                 [](const AssistantActionRequest& request) { return request.intent == AssistantActionIntent::createTask; }))
            << other.toStdString();
        EXPECT_FALSE(aiKeysToDo(other)) << other.toStdString();
    }
}

// A to-do asked for with nothing to do named, typed with every padding in either language, is a
// to-do request in the chat and on the AI keys alike that makes none (its words kept to say so),
// never a note, a reminder, a search or a question for the model.
TEST(LiveAssistantChatRoutes, AToDoThatNamesNothingIsTheSameRefusalInTheChatAndOnTheAIKeys)
{
    RecordedChatRoutes chat;
    QStringList wrong;
    const QList<EverydayFileRequests::Wording> wordings = EverydayToDoRequests::paddedNamingNothing();
    for (const EverydayFileRequests::Wording& wording : wordings) {
        chat.type(wording.text);
        const bool refused = chat.actions.size() == 1 && chat.actions.front().intent == AssistantActionIntent::createTask
                             && chat.actions.front().payload.contains(AssistantActionRouter::kToDoUnnamedKey)
                             && !chat.actions.front().payload.contains(AssistantActionRouter::kTextKey) && chat.agentRuns.empty() && chat.replies == 0;
        const std::optional<AssistantActionRequest> keys = LiveAssistantActions::toDoRequest(wording.text);
        if (!refused || !keys || !keys->payload.contains(AssistantActionRouter::kToDoUnnamedKey))
            wrong << QStringLiteral("chat %1 (%2 actions, %3 replies), AI keys %4: ")
                         .arg(refused ? QStringLiteral("refused") : QStringLiteral("not refused"))
                         .arg(chat.actions.size())
                         .arg(chat.replies)
                         .arg(keys ? QStringLiteral("a to-do request") : QStringLiteral("none"))
                         + wording.told();
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << wordings.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
}

// The to-do list asked for, in either language and with every padding of a question, reaches the
// chat's own reply (which answers it from the To Do drawer): no action, no agent run; the AI keys
// read the same question as the list asked for.
TEST(LiveAssistantChatRoutes, TheToDoListAskedForInTheChatReachesTheChatsReplyAsOnTheAIKeys)
{
    RecordedChatRoutes chat;
    QStringList wrong;
    const QList<EverydayFileRequests::Wording> wordings = EverydayToDoRequests::paddedListQuestions();
    for (const EverydayFileRequests::Wording& wording : wordings) {
        chat.type(wording.text);
        if (!chat.actions.empty() || !chat.agentRuns.empty() || chat.replies != 1 || !LiveAssistantActions::asksForTheToDoList(wording.text))
            wrong << QStringLiteral("%1 actions, %2 agent runs, %3 replies, AI keys %4: ")
                         .arg(chat.actions.size())
                         .arg(chat.agentRuns.size())
                         .arg(chat.replies)
                         .arg(LiveAssistantActions::asksForTheToDoList(wording.text) ? QStringLiteral("the list") : QStringLiteral("not the list"))
                         + wording.told();
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << wordings.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
}

// A question about what is on the calendar, however it is typed, is answered truly: nothing here
// reads the calendar, so no agent run (which would be sent as a look at files) and no chat model
// (which could only guess) is asked; the question stays in the chat with the answer.
TEST(LiveAssistantChatRoutes, ATypedCalendarQuestionIsToldThatNothingReadsTheCalendar)
{
    RecordedChatRoutes chat;
    QStringList wrong;
    for (const EverydayFileRequests::Wording& wording : EverydayCalendarQuestions::paddedQuestions()) {
        chat.type(wording.text);
        const QList<AssistantChatMessage>& messages = chat.store->messages();
        const QString answer = messages.isEmpty() ? QString() : messages.constLast().content;
        const bool userKept = messages.size() >= 2 && messages.at(messages.size() - 2).content == wording.text.trimmed();
        if (!chat.agentRuns.empty() || !chat.actions.empty() || chat.replies != 0 || !userKept
            || answer != AgentRequestRouting::calendarNotReadableMessage())
            wrong << QStringLiteral("%1 agent runs, %2 actions, %3 replies, answered \"%4\": ")
                         .arg(chat.agentRuns.size())
                         .arg(chat.actions.size())
                         .arg(chat.replies)
                         .arg(answer)
                         + wording.told();
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " went the wrong way:\n" << wrong.join(u'\n').toStdString();
    // What the answer offers instead holds: its example adds an event, once the user confirms it.
    const QString example = QStringLiteral("create calendar task standup tomorrow at 9 am");
    ASSERT_TRUE(AgentRequestRouting::calendarNotReadableMessage().contains(example));
    chat.type(example);
    EXPECT_TRUE(chat.actions.empty() && chat.agentRuns.empty() && chat.replies == 0);
    ASSERT_FALSE(chat.store->pendingActionProposals().isEmpty());
    EXPECT_EQ(chat.store->pendingActionProposals().constFirst().type, AssistantActionType::createCalendarTask);
}

// A typed copy of files, however it is put ("copy … to …", "put a copy of … on …", "make a copy of
// … in …"), is taken as the spoken agent command takes it: its native tool, through the command's
// own flow (which asks with its alert), and the sentence it ends with is the chat's answer. The
// runtime has no copy tool: a run there could only answer that nothing moved. A move, however it
// is put, still goes to the runtime, whose card waits for the click.
TEST(LiveAssistantChatRoutes, ATypedCopyIsCarriedOutAsTheSpokenCommandCarriesItOut)
{
    const QStringList copies{
        "copy the invoice pdf to my desktop",
        "copy report.txt into my documents",
        "copy the brochure pdf out of downloads onto my desktop",
        "copy all the pdfs in downloads to documents",
        "make a copy of report.txt",
        "put a copy of the invoice on my desktop",
        "make a copy of the invoice in my documents",
        "duplicate the invoice to my desktop",
        "copy the invoice over to my desktop",
        "save a copy of the invoice to my desktop",
        "stick a copy of report.txt in my documents",
    };
    // Said in the same words, these move: they go to the runtime, whose card waits for the click.
    const QStringList moves{
        "move report.txt to my documents",
        "put the invoice pdf on my desktop",
        "move the copy of the invoice pdf to my desktop",
        "put my copy of report.txt in my documents",
    };
    QStringList carried;
    LiveAssistantMemory::useNativeCommands([&carried](QString text, QString) -> QCoro::Task<QString> {
        carried << text;
        co_return QStringLiteral("Copied invoice-march.pdf to Desktop.");
    });
    RecordedChatRoutes chat;
    QStringList wrong;
    for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::padded(EverydayFileRequests::commandPaddings(), copies)) {
        carried.clear();
        chat.type(wording.text);
        const QList<AssistantChatMessage>& messages = chat.store->messages();
        const QString answer = messages.isEmpty() ? QString() : messages.constLast().content;
        if (!chat.agentRuns.empty() || !chat.actions.empty() || chat.replies != 0 || carried != QStringList{wording.text.trimmed()}
            || answer != QLatin1String("Copied invoice-march.pdf to Desktop."))
            wrong << QStringLiteral("%1 agent runs, %2 carried, answered \"%3\": ").arg(chat.agentRuns.size()).arg(carried.size()).arg(answer)
                         + wording.told();
    }
    for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::padded(EverydayFileRequests::commandPaddings(), moves)) {
        carried.clear();
        chat.type(wording.text);
        if (chat.agentRuns.size() != 1 || !carried.isEmpty())
            wrong << QStringLiteral("a move %1 carried as a copy, %2 agent runs: ").arg(carried.size()).arg(chat.agentRuns.size())
                         + wording.told();
    }
    LiveAssistantMemory::useNativeCommands({});
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " went the wrong way:\n" << wrong.join(u'\n').toStdString();
}

// A typed request to delete files, however it is put, is answered as the spoken agent command
// answers it: deleting files is not offered. Nothing runs: no agent turn, no action, no chat model,
// which would answer it with a made-up "done".
TEST(LiveAssistantChatRoutes, ATypedDeleteOfFilesIsRefusedInTheSpokenRoadsWords)
{
    const QStringList deletes{
        "delete the old screenshots in my downloads",
        "delete report.txt",
        "trash my tax folder",
        "trash budget.pdf",
        "delete all the pdfs on my desktop",
        "delete the file called budget",
    };
    RecordedChatRoutes chat;
    QStringList wrong;
    for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::padded(EverydayFileRequests::commandPaddings(), deletes)) {
        chat.type(wording.text);
        const QList<AssistantChatMessage>& messages = chat.store->messages();
        const QString answer = messages.isEmpty() ? QString() : messages.constLast().content;
        const bool userKept = messages.size() >= 2 && messages.at(messages.size() - 2).content == wording.text.trimmed();
        if (!chat.agentRuns.empty() || !chat.actions.empty() || chat.replies != 0 || !userKept
            || answer != AgentCommandCoordinator::unsupportedDestructiveMessage())
            wrong << QStringLiteral("%1 agent runs, %2 actions, %3 replies, answered \"%4\": ")
                         .arg(chat.agentRuns.size())
                         .arg(chat.actions.size())
                         .arg(chat.replies)
                         .arg(answer)
                         + wording.told();
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " went the wrong way:\n" << wrong.join(u'\n').toStdString();
}

// A typed request about the files the user picked in the file manager, however it is put, goes to
// the agent with the file tools and no search to run: the file manager's selection names them.
TEST(LiveAssistantChatRoutes, ATypedRequestAboutTheFilesPickedInTheFileManagerGoesToTheAgentToReadTheSelection)
{
    RecordedChatRoutes chat;
    QStringList wrong;
    for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::pickedFileRequests()) {
        chat.type(wording.text);
        const auto& runs = chat.agentRuns;
        if (runs.size() != 1 || !chat.actions.empty() || chat.replies != 0
            || runs.front().payload.value(QStringLiteral("requiresFilesystemTools")) != QLatin1String("true")
            || runs.front().payload.value(QStringLiteral("requiresLocalFileSearch")) != QLatin1String("false"))
            wrong << QStringLiteral("%1 agent runs, %2 actions, %3 replies: ").arg(runs.size()).arg(chat.actions.size()).arg(chat.replies)
                         + wording.told();
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " went the wrong way:\n" << wrong.join(u'\n').toStdString();
}

// The runtime's answer to a question about the picked files: it read the file manager's selection.
QByteArray liveChatRoutesSelectionAnswer(const QString& text)
{
    const QJsonObject item{{QStringLiteral("path"), QStringLiteral("/home/u/Documents/harbour-lease.pdf")},
                           {QStringLiteral("name"), QStringLiteral("harbour-lease.pdf")},
                           {QStringLiteral("kind"), QStringLiteral("PDF document")},
                           {QStringLiteral("isDirectory"), false},
                           {QStringLiteral("exists"), true}};
    const QJsonObject call{{QStringLiteral("toolCallId"), QStringLiteral("s1")},
                           {QStringLiteral("toolName"), QStringLiteral("get_finder_selection")},
                           {QStringLiteral("input"), QJsonObject{}}};
    const QJsonObject result{{QStringLiteral("toolCallId"), QStringLiteral("s1")},
                             {QStringLiteral("toolName"), QStringLiteral("get_finder_selection")},
                             {QStringLiteral("output"), QJsonObject{{QStringLiteral("success"), true},
                                                                    {QStringLiteral("items"), QJsonArray{item}},
                                                                    {QStringLiteral("count"), 1},
                                                                    {QStringLiteral("truncated"), false},
                                                                    {QStringLiteral("readOnly"), true},
                                                                    {QStringLiteral("source"), QStringLiteral("file-manager-clipboard-selection")}}}};
    return QJsonDocument(QJsonObject{{QStringLiteral("text"), text},
                                     {QStringLiteral("toolCalls"), QJsonArray{call}},
                                     {QStringLiteral("toolResults"), QJsonArray{result}}})
        .toJson(QJsonDocument::Compact);
}

// Typed, a question about the files copied in the file manager is run on the runtime, which reads
// the selection: that is the answer the chat keeps, not a failure to reach the files.
TEST(LiveAssistantChatRoutes, ATypedQuestionAboutTheCopiedFilesKeepsTheAnswerReadFromTheSelection)
{
    const QString answer = QStringLiteral("You copied harbour-lease.pdf from your Documents folder.");
    test::FakeHttpServer server;
    ASSERT_TRUE(server.start());
    for (const char* profile : {"tuskel-pro", "tuskel-files", "tuskel-pro-canary"})
        server.route("POST", QByteArray("/agents/") + profile + "/text",
                     test::FakeHttpServer::Response::json(200, liveChatRoutesSelectionAnswer(answer)));
    test::SettingsStoreHarness harness;
    SettingsStore& settings = harness.make();
    settings.proModeAgentURL.set(server.baseUrl().toString());
    LiveAgentRuntime runtime(settings, Scheduler::main(), nullptr, QProcessEnvironment());
    test::takeAgentRuntimeAsHealthy(runtime);
    test::SignedInAgentChat chat(QStringLiteral("assistant-memory-selection-test"));
    AssistantMemoryStore& store = *chat.store;
    AssistantChatTurns::Operations ops = LiveAssistantMemory::routeOperations();
    test::runChatAgentTurnsOn(ops, runtime);
    AssistantChatTurns turns(store, chat.scope, ops);

    for (const char* asked : {"list the files I copied", "what did I copy in the file manager?", "Could you show me the files I just copied?",
                              "which files have I selected"}) {
        SCOPED_TRACE(asked);
        const int before = server.requestCount();
        test::finishOnEventLoop(turns.processUserInput(QString::fromUtf8(asked)));
        EXPECT_EQ(server.requestCount(), before + 1) << "asked once, never again by itself";
        ASSERT_FALSE(store.messages().isEmpty());
        const QString shown = store.messages().constLast().content;
        EXPECT_TRUE(shown.contains(answer)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("could not get to your files"))) << shown.toStdString();
    }
    store.flush();
}

// The runtime's answer to the typed move: it asks before it moves the file.
QByteArray liveChatRoutesMoveAnswer(const QString& confirmationId)
{
    const QJsonObject call{{QStringLiteral("toolCallId"), QStringLiteral("c1")},
                           {QStringLiteral("toolName"), QStringLiteral("move_file")},
                           {QStringLiteral("input"), QJsonObject{{QStringLiteral("sourcePath"), QStringLiteral("~/report.txt")},
                                                                 {QStringLiteral("destinationPath"), QStringLiteral("~/Documents/report.txt")}}}};
    const QJsonObject result{{QStringLiteral("toolCallId"), QStringLiteral("c1")},
                             {QStringLiteral("toolName"), QStringLiteral("move_file")},
                             {QStringLiteral("output"), QJsonObject{{QStringLiteral("requiresConfirmation"), true},
                                                                    {QStringLiteral("confirmationId"), confirmationId},
                                                                    {QStringLiteral("sourcePath"), QStringLiteral("~/report.txt")},
                                                                    {QStringLiteral("destinationPath"), QStringLiteral("~/Documents/report.txt")}}}};
    const QJsonObject answer{{QStringLiteral("text"), QStringLiteral("I can move report.txt to Documents once you confirm.")},
                             {QStringLiteral("toolCalls"), QJsonArray{call}},
                             {QStringLiteral("toolResults"), QJsonArray{result}}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

TEST(LiveAssistantChatRoutes, ATypedMoveReachesTheRuntimeAndWaitsAsACard)
{
    const QString confirmationId = QStringLiteral("move_file:") + QString(64, QLatin1Char('e'));
    test::FakeHttpServer server;
    ASSERT_TRUE(server.start());
    // A file request is answered whole (the runtime's text route).
    for (const char* profile : {"tuskel-pro", "tuskel-files", "tuskel-pro-canary"})
        server.route("POST", QByteArray("/agents/") + profile + "/text",
                     test::FakeHttpServer::Response::json(200, liveChatRoutesMoveAnswer(confirmationId)));
    test::SettingsStoreHarness harness;
    SettingsStore& settings = harness.make();
    settings.proModeAgentURL.set(server.baseUrl().toString());
    LiveAgentRuntime runtime(settings, Scheduler::main(), nullptr, QProcessEnvironment());
    test::takeAgentRuntimeAsHealthy(runtime);

    test::SignedInAgentChat chat(QStringLiteral("assistant-memory-routes-test"));
    AssistantMemoryStore& store = *chat.store;
    int actions = 0;
    AssistantChatTurns::Operations ops = LiveAssistantMemory::routeOperations();
    ops.executeAction = [&actions](AssistantActionRequest, AccountDataLease) -> QCoro::Task<ActionResult> {
        ++actions;
        co_return ActionResult::success(QStringLiteral("Done."));
    };
    test::runChatAgentTurnsOn(ops, runtime);
    AssistantChatTurns turns(store, chat.scope, ops);

    test::finishOnEventLoop(turns.processUserInput(QStringLiteral("move report.txt to Documents")));

    ASSERT_EQ(server.requestCount(), 1);
    const QJsonObject body = QJsonDocument::fromJson(server.requests()[0].body).object();
    EXPECT_EQ(body.value(QStringLiteral("input")).toString(), QStringLiteral("move report.txt to Documents"));
    EXPECT_TRUE(body.value(QStringLiteral("options")).toObject().value(QStringLiteral("confirmedActionId")).isUndefined())
        << "nothing is confirmed before the click";
    const QList<AssistantActionProposal> cards = store.pendingActionProposals();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].payload.value(QStringLiteral("confirmedActionId")), confirmationId);
    EXPECT_EQ(actions, 0);
    // The user's message, then the agent's answer that the card belongs to.
    ASSERT_EQ(store.messages().size(), 2);
    EXPECT_EQ(store.messages()[1].id, cards[0].sourceMessageID);
    EXPECT_FALSE(store.messages()[1].pending());
    store.flush();
}


// A calendar event typed as people type it (in Cloud mode or any other) is the application's own
// action: a card that waits for the user's click, with the moment said, read in the user's zone,
// and the user's words; no model and no agent is asked. The Create Event chip offers the same
// words, not glued fragments.
TEST(LiveAssistantChatRoutes, ACalendarRequestWaitsAsACardAtTheTimeSaidInTheUsersWords)
{
    const QDate tomorrow = QDate::currentDate().addDays(1);
    for (const char* input : {"add lunch with Anna tomorrow at noon to my calendar", "Could you put lunch with Anna in my calendar for tomorrow at 12:00?",
                              "schedule lunch with Anna tomorrow at noon please", "create calendar task lunch with Anna tomorrow at 12:00"}) {
        SCOPED_TRACE(input);
        RecordedChatRoutes chat;
        chat.type(QString::fromUtf8(input));
        EXPECT_TRUE(chat.actions.empty()) << "nothing is written before the click";
        EXPECT_TRUE(chat.agentRuns.empty());
        EXPECT_EQ(chat.replies, 0);
        const QList<AssistantActionProposal> cards = chat.store->pendingActionProposals();
        ASSERT_EQ(cards.size(), 1);
        EXPECT_EQ(cards[0].type, AssistantActionType::createCalendarTask);
        EXPECT_EQ(cards[0].payload.value(QStringLiteral("text")), QStringLiteral("lunch with Anna"));
        const QDateTime start = QDateTime::fromString(cards[0].payload.value(QStringLiteral("startDate")), Qt::ISODate).toLocalTime();
        EXPECT_EQ(start, QDateTime(tomorrow, QTime(12, 0))) << cards[0].payload.value(QStringLiteral("startDate")).toStdString();
        EXPECT_TRUE(cards[0].details.startsWith(QStringLiteral("lunch with Anna \u2014 "))) << cards[0].details.toStdString();
    }
    const QList<AssistantActionSuggestion> chips = AssistantActionRouter::suggestInlineActions(
        QStringLiteral("add lunch with Anna tomorrow at noon to my calendar"), {}, LiveAssistantActions::routingServices());
    ASSERT_FALSE(chips.isEmpty());
    EXPECT_EQ(chips[0].type, AssistantActionSuggestionType::createEvent);
    EXPECT_EQ(chips[0].promptTemplate, QStringLiteral("create calendar task lunch with Anna tomorrow at noon"));
}

// A calendar request that asks for a reminder there ("I need a reminder in my calendar: ...",
// "..., can you put a reminder in my calendar"), however it is typed, is a calendar card: the
// event in the user's words without the asking, at the day and time said; no reminders search,
// no agent, no chat model. Its Create Event chip holds the same event, which reads back as the
// same card, never the asking nor a word cut out of it.
TEST(LiveAssistantChatRoutes, ACalendarRequestForAReminderIsACardOfTheEventItNames)
{
    const QList<EverydayCalendarQuestions::PaddedEventRequest> requests = EverydayCalendarQuestions::paddedReminderEventRequests();
    const AssistantActionRouter::RoutingServices services = LiveAssistantActions::routingServices();
    QStringList wrong;
    for (const EverydayCalendarQuestions::PaddedEventRequest& asked : requests) {
        // Each in a chat of its own: no card of another request waits beside it.
        RecordedChatRoutes chat;
        const qsizetype before = 0;
        const QDateTime typedAt = QDateTime::currentDateTime();
        chat.type(asked.wording.text);
        const QList<AssistantActionProposal> cards = chat.store->pendingActionProposals();
        const QString title = QString::fromUtf8(asked.request.title);
        const QDateTime at = asked.request.when.after(typedAt, QTimeZone::systemTimeZone());
        if (!chat.actions.empty() || !chat.agentRuns.empty() || chat.replies != 0 || cards.size() != before + 1) {
            const QList<AssistantChatMessage>& messages = chat.store->messages();
            wrong << QStringLiteral("%1 actions, %2 agent runs, %3 replies, %4 new cards, answered \"%5\": ")
                         .arg(chat.actions.size())
                         .arg(chat.agentRuns.size())
                         .arg(chat.replies)
                         .arg(cards.size() - before)
                         .arg(messages.isEmpty() ? QString() : messages.constLast().content)
                         + asked.wording.told();
            continue;
        }
        const AssistantActionProposal& card = cards.constLast();
        const QDateTime start = QDateTime::fromString(card.payload.value(QStringLiteral("startDate")), Qt::ISODate).toLocalTime();
        if (card.type != AssistantActionType::createCalendarTask || card.payload.value(QStringLiteral("text")).compare(title, Qt::CaseInsensitive) != 0
            || start != at)
            wrong << QStringLiteral("card \"%1\" at %2, not \"%3\" at %4: ")
                         .arg(card.payload.value(QStringLiteral("text")), start.toString(Qt::ISODate), title, at.toString(Qt::ISODate))
                         + asked.wording.told();
        // The chip: the event's own words, which read as the same event.
        const QList<AssistantActionSuggestion> chips = AssistantActionRouter::suggestInlineActions(asked.wording.text, {}, services);
        const auto event = std::find_if(chips.begin(), chips.end(), [](const auto& chip) { return chip.type == AssistantActionSuggestionType::createEvent; });
        const QString prefix = QStringLiteral("create calendar task ");
        if (event == chips.end() || !event->promptTemplate.startsWith(prefix)) {
            wrong << QStringLiteral("no Create Event chip: ") + asked.wording.told();
            continue;
        }
        const QString words = event->promptTemplate.mid(prefix.size());
        const std::optional<AssistantActionRequest> again = AssistantActionRouter::parseCalendarTaskRequest(event->promptTemplate, false, services);
        for (const char* asking : {"reminder", "calendar", "diary", "need", "can you", "I'd like", "entry"}) {
            if (words.contains(QString::fromUtf8(asking), Qt::CaseInsensitive))
                wrong << QStringLiteral("the chip \"%1\" holds the asking: ").arg(event->promptTemplate) + asked.wording.told();
        }
        if (!again || again->payload.value(QStringLiteral("text")).compare(title, Qt::CaseInsensitive) != 0
            || again->payload.value(QStringLiteral("startDate")) != card.payload.value(QStringLiteral("startDate")))
            wrong << QStringLiteral("the chip \"%1\" reads as another event: ").arg(event->promptTemplate) + asked.wording.told();
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << requests.size() << " went wrong:\n" << wrong.join(u'\n').toStdString();
}

// A German reminder typed into the chat is the reminder it asks for, with its words and its time,
// however German speakers ask for it and give the day and the time; one whose time does not read,
// or whose repeat no fixed interval keeps, is the reminder's refusal (in German as in English), not
// a question for the chat model.
TEST(LiveAssistantChatRoutes, AGermanReminderTypedInTheChatIsSetAtTheTimeSaidAndAnUnreadOneIsRefused)
{
    namespace German = EverydayGermanTimeCommands;
    QStringList wrong;
    int count = 0;
    const auto oneAction = [](const RecordedChatRoutes& chat) {
        return chat.actions.size() == 1 && chat.agentRuns.empty() && chat.replies == 0 ? &chat.actions.front() : nullptr;
    };
    for (const German::Padding& padding : German::typedPaddings()) {
        for (const German::ReminderForm& form : German::reminderForms()) {
            if (padding.asks && !form.infinitive)
                continue;
            for (const German::Time& time : German::times()) {
                // Today's clock times may be past when the test runs.
                if (time.when.kind == German::When::Kind::today)
                    continue;
                ++count;
                const QString typed =
                    German::padded(padding, German::withTime(form.imperative, time), form.infinitive ? German::withTime(form.infinitive, time) : QString());
                RecordedChatRoutes chat;
                const QDateTime typedAt = QDateTime::currentDateTime();
                chat.type(typed);
                const AssistantActionRequest* action = oneAction(chat);
                const qint64 wanted = static_cast<qint64>(std::ceil(typedAt.secsTo(time.when.after(typedAt)) / 60.0));
                const qint64 offset = action ? action->payload.value(QStringLiteral("offsetMinutes")).toLongLong() : 0;
                if (!action || action->intent != AssistantActionIntent::createReminder
                    || action->payload.value(QStringLiteral("text")) != QString::fromUtf8(form.text) || std::abs(offset - wanted) > 1)
                    wrong << QStringLiteral("%1: %2 \"%3\" in %4 min, wanted \"%5\" in %6 min")
                                 .arg(typed, action ? toString(action->intent) : QStringLiteral("no action"),
                                      action ? action->payload.value(QStringLiteral("text")) : QString())
                                 .arg(offset)
                                 .arg(QString::fromUtf8(form.text))
                                 .arg(wanted);
            }
        }
    }
    for (const auto& [typed, key] : {std::pair{"Erinnere mich nächste Woche an den Ölwechsel", AssistantActionRouter::kUnreadTimeKey},
                                     std::pair{"Bitte erinnere mich später daran, die Katze zu füttern", AssistantActionRouter::kUnreadTimeKey},
                                     std::pair{"erinnere mich jeden Werktag um sieben an den Bus", AssistantActionRouter::kUnkeptRepeatKey},
                                     std::pair{"remind me next week to book the dentist", AssistantActionRouter::kUnreadTimeKey},
                                     std::pair{"remind me every weekend to mow the lawn", AssistantActionRouter::kUnkeptRepeatKey}}) {
        ++count;
        RecordedChatRoutes chat;
        chat.type(QString::fromUtf8(typed));
        const AssistantActionRequest* action = oneAction(chat);
        if (!action || action->intent != AssistantActionIntent::createReminder || !action->payload.contains(key))
            wrong << QStringLiteral("%1: %2, %3 replies, not refused").arg(QString::fromUtf8(typed), action ? toString(action->intent) : QStringLiteral("no action")).arg(chat.replies);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << count << " wrong:\n" << wrong.mid(0, 40).join(u'\n').toStdString();
}

// The everyday German commands typed into the chat with the paddings people type around them are
// what the AI keys make of the same words: a note asked for with the imperative with or without its
// -e is that note; a message to a name is drafted; a wake-up at a time, a weekday of next week and
// a reminder asked about and then named are reminders due at the moment said, a clock time at its
// minute with the seconds at 0 (the minutes to it counted from the typing are only what is told).
TEST(LiveAssistantChatRoutes, EverydayGermanCommandsTypedInTheChatAreWhatTheAIKeysMakeOfTheSameWords)
{
    namespace German = EverydayGermanTimeCommands;
    namespace Everyday = EverydayGermanCommands;
    const auto oneAction = [](const RecordedChatRoutes& chat) {
        return chat.actions.size() == 1 && chat.agentRuns.empty() && chat.replies == 0 && chat.composed.isEmpty() ? &chat.actions.front()
                                                                                                               : nullptr;
    };
    QStringList wrong;
    RecordedChatRoutes chat;
    for (const German::Padding& padding : German::typedPaddings()) {
        if (padding.asks)
            continue;
        for (const Everyday::NoteRequest& request : Everyday::noteRequests()) {
            const QString typed = German::padded(padding, QString::fromUtf8(request.said), QString());
            chat.type(typed);
            const AssistantActionRequest* action = oneAction(chat);
            const QString note = action && action->intent == AssistantActionIntent::createNote ? action->payload.value(QStringLiteral("text"))
                                                                                                 : QStringLiteral("(no note)");
            if (note != QString::fromUtf8(request.note) || aiKeysNote(typed) != note)
                wrong << QStringLiteral("%1: chat \"%2\", AI keys \"%3\"").arg(typed, note, aiKeysNote(typed).value_or(QStringLiteral("(no note)")));
        }
    }
    for (const char* typed : {"Schreib Anna eine Nachricht, dass ich später komme", "Schick Tom eine SMS: bin gleich da",
                              "Bitte sag Mama, dass das Essen fertig ist", "Schreibe meiner Schwester eine kurze Nachricht, dass der Zug Verspätung hat"}) {
        chat.type(QString::fromUtf8(typed));
        if (chat.composed != QStringList{QString::fromUtf8(typed)} || !chat.actions.empty() || chat.replies != 0)
            wrong << QStringLiteral("%1: drafted %2, %3 actions, %4 replies").arg(QString::fromUtf8(typed)).arg(chat.composed.size()).arg(chat.actions.size()).arg(chat.replies);
    }

    // A reminder's moment, read before and after the typing: the one it names either way.
    const auto dueRight = [](const AssistantActionRequest* action, const QString& text, const std::function<QDateTime(const QDateTime&)>& due,
                             const QDateTime& before, const QDateTime& after) {
        const QDateTime at = action ? QDateTime::fromString(action->payload.value(AssistantActionRouter::kDueAtKey), Qt::ISODate) : QDateTime();
        return action && action->intent == AssistantActionIntent::createReminder && action->payload.value(QStringLiteral("text")) == text
               && at.isValid() && (at.toLocalTime() == due(before) || at.toLocalTime() == due(after));
    };
    for (const German::Padding& padding : German::typedPaddings()) {
        for (const Everyday::WakeUp& wakeUp : Everyday::wakeUps()) {
            if ((padding.asks && !wakeUp.infinitive) || wakeUp.when.kind == German::When::Kind::in)
                continue;
            const QString typed = German::padded(padding, QString::fromUtf8(wakeUp.imperative), QString::fromUtf8(wakeUp.infinitive ? wakeUp.infinitive : ""));
            const QDateTime before = QDateTime::currentDateTime();
            chat.type(typed);
            const QDateTime after = QDateTime::currentDateTime();
            const AssistantActionRequest* action = oneAction(chat);
            if (!dueRight(action, QString::fromUtf8(wakeUp.called), [&](const QDateTime& now) { return wakeUp.when.after(now); }, before, after))
                wrong << QStringLiteral("%1: %2 \"%3\" at %4").arg(typed, action ? toString(action->intent) : QStringLiteral("no action"),
                                                                  action ? action->payload.value(QStringLiteral("text")) : QString(),
                                                                  action ? action->payload.value(AssistantActionRouter::kDueAtKey) : QString());
        }
    }
    for (const Everyday::NextWeekReminder& reminder : Everyday::nextWeekReminders()) {
        const QDateTime before = QDateTime::currentDateTime();
        chat.type(QString::fromUtf8(reminder.said));
        const QDateTime after = QDateTime::currentDateTime();
        const AssistantActionRequest* action = oneAction(chat);
        const auto due = [&](const QDateTime& now) { return QDateTime(Everyday::dayOfNextWeek(now.date(), reminder.weekday), reminder.at); };
        if (!dueRight(action, QString::fromUtf8(reminder.text), due, before, after))
            wrong << QStringLiteral("%1: %2").arg(QString::fromUtf8(reminder.said), action ? action->payload.value(AssistantActionRouter::kDueAtKey) : QStringLiteral("no action"));
    }
    const QDateTime before = QDateTime::currentDateTime();
    chat.type(QStringLiteral("Erinnere mich morgen um acht"));
    chat.type(QStringLiteral("den Müll rausbringen"));
    const QDateTime after = QDateTime::currentDateTime();
    if (!dueRight(oneAction(chat), QStringLiteral("den Müll rausbringen"), [](const QDateTime& now) { return QDateTime(now.date().addDays(1), QTime(8, 0)); },
                  before, after))
        wrong << QStringLiteral("asked, then named: %1").arg(chat.actions.empty() ? QStringLiteral("no action") : chat.actions.front().payload.value(AssistantActionRouter::kDueAtKey));
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong:\n" << wrong.mid(0, 40).join(u'\n').toStdString();
}

// A reminder or a countdown typed into the chat that cannot be set as it is said never reaches the
// chat model, nor a work timer named after its words: a reminder at a time that reads, with nothing
// to be reminded of, is asked what it is for (and set at that time once answered); the others are
// refused with their reason, in German as in English.
TEST(LiveAssistantChatRoutes, AReminderOrCountdownThatCannotBeSetTypedInTheChatIsAskedAboutOrRefused)
{
    namespace Refused = EverydayRefusedTimeCommands;
    QStringList wrong;
    const QList<Refused::Said> all = Refused::everyPaddedRequest(Refused::englishTypedPaddings(), EverydayGermanTimeCommands::typedPaddings());
    for (const Refused::Said& said : all) {
        RecordedChatRoutes chat;
        chat.type(said.words);
        const std::optional<AssistantActionRequest>& asked = chat.store->pendingClarificationRequest();
        const QString answer = chat.store->messages().isEmpty() ? QString() : chat.store->messages().last().content;
        bool right = chat.agentRuns.empty() && chat.replies == 0;
        if (said.request.chatAsks) {
            right = right && chat.actions.empty() && asked && asked->intent == AssistantActionIntent::createReminder
                    && asked->payload.value(QStringLiteral("offsetMinutes")).toLongLong() > 0
                    && (answer == QStringLiteral("What should I remind you about?") || answer == QStringLiteral("What should the reminder say?"));
        } else {
            const QString key = QString::fromUtf8(said.request.refusal) == QLatin1String(Refused::kLengthUnread) ? AssistantActionRouter::kUnreadLengthKey
                                : QString::fromUtf8(said.request.refusal) == QLatin1String(Refused::kTimeUnread) ? AssistantActionRouter::kUnreadTimeKey
                                                                                                                 : AssistantActionRouter::kWordingMissingKey;
            right = right && !asked && chat.actions.size() == 1 && chat.actions.front().payload.contains(key);
        }
        if (!right)
            wrong << QStringLiteral("%1: %2 actions (%3), %4 replies, asked %5, said \"%6\"")
                         .arg(said.words)
                         .arg(chat.actions.size())
                         .arg(chat.actions.empty() ? QString() : chat.actions.front().details)
                         .arg(chat.replies)
                         .arg(asked.has_value())
                         .arg(answer);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << all.size() << " wrong:\n" << wrong.mid(0, 30).join(u'\n').toStdString();

    // The answer to the question is the reminder's wording, at the time first said, however long
    // the answer took (here: asked for a moment three hours on, the minutes to it counted long ago).
    RecordedChatRoutes chat;
    const QDateTime askedAt = QDateTime::currentDateTime();
    chat.type(QStringLiteral("remind me tomorrow at 8"));
    chat.type(QStringLiteral("call the bank"));
    ASSERT_EQ(chat.actions.size(), 1u);
    EXPECT_EQ(chat.actions.front().payload.value(QStringLiteral("text")), QStringLiteral("call the bank"));
    const qint64 wanted = static_cast<qint64>(std::ceil(askedAt.secsTo(QDateTime(askedAt.date().addDays(1), QTime(8, 0))) / 60.0));
    EXPECT_LE(std::abs(chat.actions.front().payload.value(QStringLiteral("offsetMinutes")).toLongLong() - wanted), 1);

    chat.type(QStringLiteral("erinnere mich morgen um acht"));
    std::optional<AssistantActionRequest> waiting = chat.store->pendingClarificationRequest();
    ASSERT_TRUE(waiting);
    waiting->payload.insert(QStringLiteral("offsetMinutes"), QStringLiteral("999"));
    waiting->payload.insert(AssistantActionRouter::kDueAtKey, QDateTime::currentDateTimeUtc().addSecs(3 * 3600).toString(Qt::ISODate));
    chat.store->setPendingClarificationRequest(waiting);
    chat.type(QStringLiteral("den Müll rausbringen"));
    ASSERT_EQ(chat.actions.size(), 1u);
    EXPECT_LE(std::abs(chat.actions.front().payload.value(QStringLiteral("offsetMinutes")).toLongLong() - 180), 1);
}

// A timer asked for with its length, typed into the chat however it is asked for, in English or in
// German, starts the countdown the AI keys start of the same words and says so in the countdown's
// words; a timer for a task starts the work timer for that task, its padding left out of the name.
TEST(LiveAssistantChatRoutes, ATimerOfALengthTypedInTheChatStartsTheCountdownAndATimerForATaskTheWorkTimer)
{
    struct Asked {
        QString words;
        double seconds;  // 0: the work timer
        QString task;
    };
    QList<Asked> all;
    const struct {
        const char* words;
        double seconds;
        const char* task;
    } english[] = {
        {"set a timer for 5 minutes", 300, nullptr},
        {"set a timer for ten minutes", 600, nullptr},
        {"start a 90 second timer", 90, nullptr},
        {"timer for half an hour", 1800, nullptr},
        {"set a 25 minute timer", 1500, nullptr},
        {"put a timer on for 3 minutes", 180, nullptr},
        {"start a countdown for 2 minutes", 120, nullptr},
        {"set a timer for an hour and a half", 5400, nullptr},
        {"set a timer for writing the report", 0, "writing the report"},
        {"start a timer for the quarterly review", 0, "the quarterly review"},
        // The work timer's own name is no part of the task it is started for; the task is in the
        // words said, as the AI keys name it.
        {"start a work timer for writing the newsletter", 0, "writing the newsletter"},
        {"start my focus session on the budget review", 0, "the budget review"},
        {"start the work timer: expense report", 0, "expense report"},
        {"start a focus timer for reading", 0, "reading"},
        {"start the timer for the quarterly review", 0, "the quarterly review"},
    };
    QList<EverydayGermanTimeCommands::Padding> englishPaddings = EverydayRefusedTimeCommands::englishTypedPaddings();
    englishPaddings.append(EverydayGermanTimeCommands::Padding{"please_after", "%1 please"});
    for (const auto& padding : englishPaddings)
        for (const auto& asked : english)
            all.append({EverydayGermanTimeCommands::padded(padding, QString::fromUtf8(asked.words), QString()), asked.seconds,
                        QString::fromUtf8(asked.task ? asked.task : "")});
    for (const auto& padding : EverydayGermanTimeCommands::typedPaddings())
        for (const EverydayGermanTimeCommands::TimerCommand& command : EverydayGermanTimeCommands::timerCommands()) {
            const QString reading = QString::fromUtf8(command.reading);
            if (!reading.startsWith(QLatin1String("countdown: ")) || (padding.asks && !command.infinitive))
                continue;
            all.append({EverydayGermanTimeCommands::padded(padding, QString::fromUtf8(command.imperative), QString::fromUtf8(command.infinitive ? command.infinitive : "")),
                        reading.mid(11).chopped(2).toDouble(), QString()});
        }

    QStringList wrong;
    for (const Asked& asked : all) {
        RecordedChatRoutes chat;
        QStringList started;
        AssistantActionRouter::Operations ops;
        ops.isCurrent = [](const AccountDataLease&) { return true; };
        ops.startCountdown = [&started](double seconds, const std::optional<QString>&) {
            started << QStringLiteral("countdown %1").arg(seconds);
            return AssistantActionRouter::Operations::TimerOutcome{true, QStringLiteral("Countdown started: ") + TimerDuration::formatDuration(seconds)};
        };
        ops.workTimer = [&started](AssistantActionRouter::Operations::TimerCommand, const QString& task, Date) {
            started << QStringLiteral("work timer ") + task;
            return AssistantActionRouter::Operations::TimerOutcome{true, QStringLiteral("Started ") + task};
        };
        const AssistantActionRouter router(ops);
        chat.run = [&router](AssistantActionRequest request, AccountDataLease lease) { return router.execute(std::move(request), std::move(lease)); };
        chat.type(asked.words);
        const QString said = chat.store->messages().isEmpty() ? QString() : chat.store->messages().last().content;
        const QString wantedStart = asked.seconds > 0 ? QStringLiteral("countdown %1").arg(asked.seconds) : QStringLiteral("work timer ") + asked.task;
        const QString wantedSaid =
            asked.seconds > 0 ? QStringLiteral("Countdown started: ") + TimerDuration::formatDuration(asked.seconds) : QStringLiteral("Started ") + asked.task;
        if (chat.replies != 0 || !chat.agentRuns.empty() || chat.actions.size() != 1 || started != QStringList{wantedStart} || said != wantedSaid)
            wrong << QStringLiteral("\"%1\": %2 actions, %3 replies, started [%4], said \"%5\"; wanted %6")
                         .arg(asked.words)
                         .arg(chat.actions.size())
                         .arg(chat.replies)
                         .arg(started.join(QStringLiteral(", ")), said, wantedStart);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << all.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
}

// An alarm typed into the chat, in English or German with the paddings typed around a command, is
// what the AI keys make of the same words: given a length, the countdown of that length, started
// and told in the countdown's words; given the hour it rings at, the wake-up reminder called
// "Alarm" or "Wecker" due at that minute.
TEST(LiveAssistantChatRoutes, AnAlarmTypedInTheChatIsTheCountdownOfItsLengthOrTheWakeUpAtItsHour)
{
    const QList<EverydayAlarms::Said> typed = EverydayAlarms::padded(EverydayAlarms::typedPaddings);
    QStringList wrong;
    for (const EverydayAlarms::Said& asked : typed) {
        const EverydayAlarms::Alarm& alarm = asked.alarm;
        RecordedChatRoutes chat;
        QStringList started;
        AssistantActionRouter::Operations ops;
        ops.isCurrent = [](const AccountDataLease&) { return true; };
        ops.startCountdown = [&started](double seconds, const std::optional<QString>&) {
            started << QStringLiteral("countdown %1").arg(seconds);
            return AssistantActionRouter::Operations::TimerOutcome{true, QStringLiteral("Countdown started: ") + TimerDuration::formatDuration(seconds)};
        };
        const AssistantActionRouter router(ops);
        if (alarm.seconds > 0)
            chat.run = [&router](AssistantActionRequest request, AccountDataLease lease) { return router.execute(std::move(request), std::move(lease)); };
        const QDateTime before = QDateTime::currentDateTime();
        chat.type(asked.words);
        const QDateTime after = QDateTime::currentDateTime();
        const bool oneAction = chat.actions.size() == 1 && chat.agentRuns.empty() && chat.replies == 0;
        const QString said = chat.store->messages().isEmpty() ? QString() : chat.store->messages().last().content;
        if (alarm.seconds > 0) {
            if (!oneAction || started != QStringList{QStringLiteral("countdown %1").arg(alarm.seconds)}
                || said != QStringLiteral("Countdown started: ") + TimerDuration::formatDuration(alarm.seconds))
                wrong << QStringLiteral("\"%1\": %2 actions (%6), %3 replies, started [%4], said \"%5\"")
                             .arg(asked.words)
                             .arg(chat.actions.size())
                             .arg(chat.replies)
                             .arg(started.join(QStringLiteral(", ")), said,
                                  chat.actions.empty() ? QStringLiteral("none") : toString(chat.actions.front().intent));
            continue;
        }
        const AssistantActionRequest* action = oneAction ? &chat.actions.front() : nullptr;
        const QDateTime at = action ? QDateTime::fromString(action->payload.value(AssistantActionRouter::kDueAtKey), Qt::ISODate).toLocalTime() : QDateTime();
        if (!action || action->intent != AssistantActionIntent::createReminder || action->payload.value(QStringLiteral("text")) != QString::fromUtf8(alarm.called)
            || (at != alarm.when.after(before) && at != alarm.when.after(after)))
            wrong << QStringLiteral("\"%1\": %2 \"%3\" at %4")
                         .arg(asked.words, action ? toString(action->intent) : QStringLiteral("no one action"),
                              action ? action->payload.value(QStringLiteral("text")) : QString(), at.toString(Qt::ISODate));
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << typed.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
}

// What the chat says of a note, a to-do, a reminder, a countdown or a work timer it was asked for is
// what the service did: saved, set or started only when it was, and in the service's own words
// when the store refused it, the disk did not take it or the timer would not start.
TEST(LiveAssistantChatRoutes, WhatTheChatSaysOfAChangeItWasAskedForIsWhatTheServiceDid)
{
    enum class Outcome { done, refused, notWritten };
    const struct {
        const char* typed;
        Outcome outcome;
        const char* said;  // the reply begins with it
        const char* stored;
    } cases[] = {
        {"note: bring the tide tables", Outcome::done, "Saved to Notes.", "note bring the tide tables"},
        {"note: bring the tide tables", Outcome::refused, "Could not create note.", ""},
        {"note: bring the tide tables", Outcome::notWritten, "Note not saved: the disk refused it.", "note bring the tide tables"},
        {"create task call the plumber", Outcome::done, "Saved to To Do.", "note call the plumber"},
        {"create task call the plumber", Outcome::refused, "Could not create task.", ""},
        {"create task call the plumber", Outcome::notWritten, "Note not saved: the disk refused it.", "note call the plumber"},
        {"remind me to call Anna in 20 minutes", Outcome::done, "Reminder created for 20m from now.", "reminder call Anna"},
        {"remind me to call Anna in 20 minutes", Outcome::refused, "Reminder not saved: it could not be stored.", ""},
        {"remind me to call Anna in 20 minutes", Outcome::notWritten, "Reminder not saved: the disk refused it.", "reminder call Anna"},
        {"set a timer for 5 minutes", Outcome::done, "Countdown started: 05:00", "countdown 300"},
        {"set a timer for 5 minutes", Outcome::refused, "The countdown could not start.", ""},
        {"start a timer for the budget review", Outcome::done, "Started the budget review", "work timer the budget review"},
        {"start a timer for the budget review", Outcome::refused, "A work timer is already running.", ""},
    };
    using Ops = AssistantActionRouter::Operations;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " / " + std::to_string(int(c.outcome)));
        RecordedChatRoutes chat;
        QStringList stored;
        const bool takes = c.outcome != Outcome::refused;
        const bool written = c.outcome != Outcome::notWritten;
        Ops ops;
        ops.isCurrent = [](const AccountDataLease&) { return true; };
        ops.addNoteReturningId = [&](const Ops::NoteToSave& note) -> std::optional<QUuid> {
            if (!takes)
                return std::nullopt;
            stored << QStringLiteral("note ") + note.text;
            return QUuid::createUuid();
        };
        ops.notesWritten = [written]() -> QCoro::Task<bool> { co_return written; };
        ops.setReminder = [&](const QString& text, Date, std::optional<qint64>, const QUuid&) {
            using Kept = Ops::ReminderKept;
            if (!takes)
                return Kept{Kept::Outcome::refused, QStringLiteral("Reminder not saved: it could not be stored.")};
            stored << QStringLiteral("reminder ") + text;
            return Kept{Kept::Outcome::set, {}};
        };
        ops.remindersWritten = [written]() -> QCoro::Task<bool> { co_return written; };
        ops.startCountdown = [&](double seconds, const std::optional<QString>&) {
            if (!takes)
                return Ops::TimerOutcome{false, QStringLiteral("The countdown could not start.")};
            stored << QStringLiteral("countdown %1").arg(seconds);
            return Ops::TimerOutcome{true, QStringLiteral("Countdown started: ") + TimerDuration::formatDuration(seconds)};
        };
        ops.workTimer = [&](Ops::TimerCommand, const QString& task, Date) {
            if (!takes)
                return Ops::TimerOutcome{false, QStringLiteral("A work timer is already running.")};
            stored << QStringLiteral("work timer ") + task;
            return Ops::TimerOutcome{true, QStringLiteral("Started ") + task};
        };
        const AssistantActionRouter router(ops);
        chat.run = [&router](AssistantActionRequest request, AccountDataLease lease) { return router.execute(std::move(request), std::move(lease)); };
        chat.type(QString::fromUtf8(c.typed));
        ASSERT_FALSE(chat.store->messages().isEmpty());
        const QString said = chat.store->messages().last().content;
        EXPECT_TRUE(said.startsWith(QString::fromUtf8(c.said))) << said.toStdString();
        EXPECT_EQ(stored, c.stored[0] ? QStringList{QString::fromUtf8(c.stored)} : QStringList());
    }
}

// Every row of the road table typed into the chat, in English and in German, has its effect there:
// the reminder due at the minute said and told by that day and time, the to-do, the note, the
// note's card, the message drafted for the name, the countdown and the work timer started, paused,
// resumed, stopped or asked after as the AI keys leave them and in the timer's words, the calendar
// card, the file change handed to the agent, and the refusal where nothing can be set.
TEST(LiveAssistantChatRoutes, EveryRowOfTheRoadTableTypedInTheChatHasItsEffect)
{
    const QStringList wrong = test::wrongOnTheRoad(CommandRoads::Road::chat, [](const CommandRoads::Row&, const CommandRoads::Effect&) {
        // The chat takes every kind.
        return QStringLiteral("a kind the chat does not take");
    });
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
}

// "Add this to my calendar" over a selected text: the card holds the event the selection names, its
// title and time, and waits for the user's click like any other calendar card.
TEST(LiveAssistantChatRoutes, ASelectedTextAddedToTheCalendarIsACardWithItsTitleAndTime)
{
    const QDate tomorrow = QDate::currentDate().addDays(1);
    const std::optional<AssistantActionRequest> request =
        LiveAssistantActions::selectedCalendarEventRequest(QStringLiteral("  Dinner with Sam at Luigi's tomorrow at 7 pm\n"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->intent, AssistantActionIntent::createCalendarEvent);
    EXPECT_TRUE(request->requiresConfirmation);
    EXPECT_EQ(request->payload.value(QStringLiteral("text")), QStringLiteral("Dinner with Sam at Luigi's"));
    const QDateTime start = QDateTime::fromString(request->payload.value(QStringLiteral("startDate")), Qt::ISODate).toLocalTime();
    EXPECT_EQ(start, QDateTime(tomorrow, QTime(19, 0))) << request->payload.value(QStringLiteral("startDate")).toStdString();
    EXPECT_TRUE(request->details.startsWith(QStringLiteral("Dinner with Sam at Luigi's \u2014 "))) << request->details.toStdString();

    RecordedChatRoutes chat;
    test::finishOn(chat.time, chat.turns->handleActionRequest(*request, QStringLiteral("add this to my calendar"),
                                                              AssistantConversationRoutingMode::explicitAction));
    EXPECT_TRUE(chat.actions.empty()) << "nothing is written before the click";
    ASSERT_EQ(chat.store->pendingActionProposals().size(), 1);
    EXPECT_FALSE(LiveAssistantActions::selectedCalendarEventRequest(QStringLiteral("   ")));
}

// A calendar card the user dismisses adds nothing, and the History entry it was said under says
// so in words, not that it still waits in the chat.
TEST(LiveAssistantChatRoutes, ADismissedCalendarCardLeavesItsHistoryEntrySayingNothingWasAdded)
{
    test::SignedIn signedIn;
    SettingsStore& settings = signedIn.make();
    RecordedChatRoutes chat;
    LiveAssistantActions::use({.settings = &settings, .memory = chat.store.get()});
    const QString said = QStringLiteral("add lunch with Anna tomorrow at noon to my calendar");
    const QUuid entry = QUuid::createUuid();
    settings.addHistoryEntry(entry, said, said, 300, true, 2.0, std::nullopt, std::nullopt);
    std::optional<AssistantActionRequest> request = LiveAssistantActions::calendarEventRequest(said);
    ASSERT_TRUE(request);
    request->payload.insert(LiveAssistantActions::kSpokenHistoryEntryKey, entry.toString(QUuid::WithoutBraces));
    settings.updateHistoryEntry(entry, LiveAssistantActions::waitingCalendarHistoryText(*request));
    test::finishOn(chat.time, chat.turns->handleActionRequest(*request, said, AssistantConversationRoutingMode::explicitAction));
    signedIn.h.settle();
    ASSERT_FALSE(settings.history().isEmpty());
    ASSERT_TRUE(settings.history().first().text.startsWith(QStringLiteral("Calendar event to confirm in the chat: ")));

    const QList<AssistantActionProposal> cards = chat.store->pendingActionProposals();
    ASSERT_EQ(cards.size(), 1);
    chat.store->rejectActionProposal(cards[0].id);
    signedIn.h.settle();
    EXPECT_TRUE(chat.actions.empty()) << "nothing was written";
    ASSERT_FALSE(settings.history().isEmpty());
    EXPECT_EQ(settings.history().first().text,
              QStringLiteral("Calendar event not added (dismissed in the chat): ") + cards[0].details);
    EXPECT_TRUE(cards[0].details.startsWith(QStringLiteral("lunch with Anna \u2014 "))) << cards[0].details.toStdString();
    LiveAssistantActions::use({});
}

}  // namespace
}  // namespace ploxen
