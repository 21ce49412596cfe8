#include "assistant/AssistantChatTurns.h"

#include "assistant/AssistantConversationalReplies.h"
#include "assistant/AssistantReplyLadder.h"

#include "assistant/AssistantDrawerNameParser.h"
#include "assistant/AssistantForgetRequests.h"
#include "assistant/AssistantLocalOverview.h"
#include "platform/Async.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/DesktopWords.h"
#include "support/EventLoop.h"
#include "support/EverydayGermanCommands.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

struct ChatTurnsFixture : ::testing::Test {
    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    test::VirtualTime time;
    ManualSerialQueue& queue = time.queue(QStringLiteral("assistant-memory"));
    QUuid accountA = QUuid::createUuid();
    QUuid accountB = QUuid::createUuid();
    std::unique_ptr<AssistantMemoryStore> store;
    std::unique_ptr<AssistantChatTurns> turns;
    std::vector<AssistantActionRequest> executed;
    ActionResult nextResult = ActionResult::success(QStringLiteral("Done."));
    Duration actionTakes = 0s;
    std::optional<AssistantActionRequest> explicitRequest;
    std::optional<AssistantReplyPackage> replyPackage;
    // The chat's last message while the reply was being written.
    std::optional<AssistantChatMessage> lastMessageWhileReplying;
    // The agent runtime: how long it takes to get ready, what it answers, the steps it streams
    // (one a second) and the runs it was given (request and query).
    Duration agentReadyTakes = 0s;
    UserCommandReadiness agentReadiness = UserCommandReadiness::ready();
    QList<AgentStep> agentSteps;
    AssistantAgentExecutionOutcome agentAnswer;
    std::vector<std::pair<AssistantActionRequest, QString>> agentRuns;
    // The account's notes, first first, their texts, and its custom drawers.
    QList<QUuid> noteIds;
    QHash<QUuid, QString> noteTexts;
    QHash<QUuid, QString> noteDrawers;
    QStringList customDrawers;
    // The message drafter: what it answers, and the requests it was given.
    Result<QString, QString> draftAnswer = QString();
    QStringList draftRequests;
    bool switchAccountWhileDrafting = false;
    // The inline writer: what it answers, the texts it was given, and whether the account
    // switches while it writes.
    Result<QString, QString> inlineAnswer = QString();
    QStringList inlineRequests;
    bool switchAccountWhileWriting = false;
    // The stored-content summary of the text (none: the text asks for none), and whether the
    // account switches while it is written.
    std::optional<AssistantReplyPackage> storedSummary;
    bool switchAccountWhileSummarizing = false;
    // The selection transform's answer (none: no transform asked), and whether the account
    // switches while it runs.
    std::optional<QString> transformAnswer;
    bool switchAccountWhileTransforming = false;
    // How often the knowledge index was told to let go of what was forgotten.
    int knowledgeDrops = 0;
    // The cards whose action already happened (their event is in the calendar), and how often
    // that was asked.
    QSet<QUuid> alreadyDone;
    int doneAsked = 0;
    // The operations the turns were made with, to make them again as a relaunch does.
    AssistantChatTurns::Operations madeWith;
    // What happens while a turn waits for its answer (a model, an action, a draft, a run), once.
    std::function<void()> meanwhile;
    void whileWaiting()
    {
        if (const std::function<void()> happens = std::exchange(meanwhile, {}))
            happens();
    }

    ChatTurnsFixture()
    {
        scope.transition(accountA);
        store = std::make_unique<AssistantMemoryStore>(
            AssistantMemoryStore::Dependencies{.scope = scope, .baseFolder = folder.path(), .saveQueue = queue, .scheduler = time.scheduler()});
        AssistantChatTurns::Operations ops;
        ops.routeExplicitAction = [this](const QString&) { return explicitRequest; };
        ops.executeAction = [this](AssistantActionRequest request, AccountDataLease) -> QCoro::Task<ActionResult> {
            executed.push_back(request);
            if (actionTakes > 0s)
                co_await sleepFor(time.scheduler(), actionTakes);
            whileWaiting();
            co_return ActionResult(nextResult);
        };
        ops.generateReply = [this](QString, AccountDataLease) -> QCoro::Task<std::optional<AssistantReplyPackage>> {
            lastMessageWhileReplying = store->messages().isEmpty() ? std::nullopt : std::optional(store->messages().last());
            whileWaiting();
            co_return std::optional<AssistantReplyPackage>(replyPackage);
        };
        ops.looksLikeArticleRequest = [](const QString& text) { return text.startsWith(QLatin1String("write an article")); };
        ops.ensureAgentReady = [this](bool) -> QCoro::Task<UserCommandReadiness> {
            if (agentReadyTakes > 0s)
                co_await sleepFor(time.scheduler(), agentReadyTakes);
            co_return UserCommandReadiness(agentReadiness);
        };
        ops.executeAgentWorkflow = [this](AssistantActionRequest request, QString query,
                                          std::function<void(const AgentStep&)> onStep) -> QCoro::Task<AssistantAgentExecutionOutcome> {
            agentRuns.emplace_back(request, query);
            for (const AgentStep& step : QList<AgentStep>(agentSteps)) {
                co_await sleepFor(time.scheduler(), 1s);
                onStep(step);
            }
            whileWaiting();
            co_return AssistantAgentExecutionOutcome(agentAnswer);
        };
        ops.progressLabel = [](const AgentStep& step) -> std::optional<QString> {
            if (!step.toolName)
                return std::nullopt;
            return QStringLiteral("Running ") + *step.toolName;
        };
        ops.noteExists = [this](const QUuid& id) { return noteIds.contains(id); };
        ops.firstNoteId = [this]() -> std::optional<QUuid> {
            if (noteIds.isEmpty())
                return std::nullopt;
            return noteIds.first();
        };
        ops.customNoteCategories = [this] { return customDrawers; };
        ops.noteText = [this](const QUuid& id) -> std::optional<QString> {
            if (!noteIds.contains(id))
                return std::nullopt;
            return noteTexts.value(id);
        };
        ops.noteDrawer = [this](const QUuid& id) -> std::optional<QString> {
            if (!noteIds.contains(id))
                return std::nullopt;
            return noteDrawers.value(id, QStringLiteral("Inbox"));
        };
        ops.notes = [this] {
            QList<AssistantNamedNotes::Note> notes;
            for (const QUuid& id : noteIds)
                notes.append({id, noteTexts.value(id), noteDrawers.value(id, QStringLiteral("Inbox"))});
            return notes;
        };
        ops.textTransformReply = [this](QString, std::function<bool()>) -> QCoro::Task<std::optional<QString>> {
            if (switchAccountWhileTransforming)
                scope.transition(accountB);
            co_return std::optional<QString>(transformAnswer);
        };
        ops.composeMessage = [this](QString text) -> QCoro::Task<Result<QString, QString>> {
            draftRequests.append(text);
            if (switchAccountWhileDrafting)
                scope.transition(accountB);
            whileWaiting();
            co_return Result<QString, QString>(draftAnswer);
        };
        ops.writeInline = [this](QString text) -> QCoro::Task<Result<QString, QString>> {
            inlineRequests.append(text);
            if (switchAccountWhileWriting)
                scope.transition(accountB);
            whileWaiting();
            co_return Result<QString, QString>(inlineAnswer);
        };
        ops.storedContentSummary = [this](const QString&) -> std::optional<AssistantChatTurns::Operations::StoredSummary> {
            if (!storedSummary)
                return std::nullopt;
            return [this](AccountDataLease) -> QCoro::Task<AssistantReplyPackage> {
                if (switchAccountWhileSummarizing)
                    scope.transition(accountB);
                whileWaiting();
                co_return AssistantReplyPackage(*storedSummary);
            };
        };
        ops.dropForgottenKnowledge = [this] { ++knowledgeDrops; };
        ops.actionAlreadyDone = [this](AssistantActionProposal card) -> QCoro::Task<std::optional<ActionResult>> {
            ++doneAsked;
            if (!alreadyDone.contains(card.id))
                co_return std::nullopt;
            co_return ActionResult::success(QStringLiteral("Calendar event created for Thursday at noon."));
        };
        // A calendar card takes "at 5 pm instead"; other words it refuses; other cards take none.
        ops.reviseAction = [](const AssistantActionProposal& card,
                              const QString& adjustment) -> std::optional<Result<AssistantChatTurns::Operations::RevisedCard, QString>> {
            using Revised = Result<AssistantChatTurns::Operations::RevisedCard, QString>;
            if (card.type != AssistantActionType::createCalendarTask)
                return std::nullopt;
            if (adjustment != u"at 5 pm instead")
                return Revised(failure(QStringLiteral("I couldn't read \u201C") + adjustment + QStringLiteral("\u201D.")));
            QMap<QString, QString> payload = card.payload;
            payload.insert(QStringLiteral("startDate"), QStringLiteral("2027-01-07T16:00:00Z"));
            return Revised(AssistantChatTurns::Operations::RevisedCard{card.title, QStringLiteral("Lunch \u2014 Thursday at 5 pm"), payload});
        };
        madeWith = ops;
        turns = std::make_unique<AssistantChatTurns>(*store, scope, ops);
    }

    // The application made again over what the chat's file holds, as after a kill and a relaunch.
    void relaunch()
    {
        store->flush();
        turns.reset();
        store = std::make_unique<AssistantMemoryStore>(
            AssistantMemoryStore::Dependencies{.scope = scope, .baseFolder = folder.path(), .saveQueue = queue, .scheduler = time.scheduler()});
        turns = std::make_unique<AssistantChatTurns>(*store, scope, madeWith);
        time.advance(0s);
    }

    QUuid calendarCardWaiting()
    {
        AssistantActionProposal card;
        card.type = AssistantActionType::createCalendarTask;
        card.title = QStringLiteral("Create calendar task");
        card.details = QStringLiteral("Lunch \u2014 Thursday at noon");
        card.payload = {{QStringLiteral("text"), QStringLiteral("Lunch")}, {QStringLiteral("startDate"), QStringLiteral("2027-01-07T11:00:00Z")}};
        store->insertActionProposal(card);
        return card.id;
    }

    QString turn(const QString& text) { return test::finishOn(time, turns->processUserInput(text)); }

    QUuid cardWaiting(AssistantActionType type = AssistantActionType::createTask)
    {
        AssistantActionProposal card;
        card.type = type;
        card.title = QStringLiteral("Create task");
        card.details = QStringLiteral("Call Anna");
        card.payload = {{QStringLiteral("text"), QStringLiteral("Call Anna")}};
        store->insertActionProposal(card);
        return card.id;
    }
};

const QString chatTurnsMoveId = QStringLiteral("batch_move_files:") + QString(64, QLatin1Char('c'));

AssistantActionProposal chatTurnsAgentCard()
{
    AssistantActionProposal card;
    card.type = AssistantActionType::agentWorkflow;
    card.title = QStringLiteral("Move files");
    card.details = QStringLiteral("3 files to ~/Documents/Invoices");
    card.payload = {{QStringLiteral("query"), QStringLiteral("tidy my downloads")}};
    AssistantAgentStructuredNextActionPayload action;
    action.id = chatTurnsMoveId;
    action.kind = AssistantAgentStructuredNextActionKind::confirm;
    action.style = AssistantAgentStructuredNextActionStyle::primary;
    card.nextActions = {action};
    return card;
}

TEST(AssistantAffirmation, OnlyAWholeTextSaysYes)
{
    struct AffirmationCase {
        const char* text;
        bool affirms;
    };
    for (const AffirmationCase& c : std::vector<AffirmationCase>{{"yes", true},
                                                                 {" Ok. ", true},
                                                                 {"sounds good!", true},
                                                                 {"Bitte", true},
                                                                 {"ok wait", false},
                                                                 {"yes but not now", false},
                                                                 {"bitte erkläre das", false},
                                                                 {"ok what about tomorrow?", false},
                                                                 {"", false}})
        EXPECT_EQ(AssistantChatTurns::isAffirmationOnly(QString::fromUtf8(c.text)), c.affirms) << c.text;
}

TEST(AssistantDrawerNames, AKnownDrawerInItsOwnCaseElseTheNameAfterDrawerOrCategory)
{
    struct DrawerNameCase {
        const char* text;
        std::optional<const char*> drawer;
    };
    const QStringList known = AssistantDrawerNameParser::knownDrawers({QStringLiteral(" Projects "), QStringLiteral("Café Ideen")});
    for (const DrawerNameCase& c : std::vector<DrawerNameCase>{{"Move this note to the work drawer", "Work"},
                                                               {"put it in category Reisen 2025 please", "Reisen 2025"},
                                                               {"move it to  the projects   drawer", "Projects"},
                                                               {"into the cafe ideen category", "Café Ideen"},
                                                               {"drawer X", std::nullopt},
                                                               {"Add milk to groceries", std::nullopt},
                                                               {"   ", std::nullopt}}) {
        const std::optional<QString> drawer = AssistantDrawerNameParser::parse(QString::fromUtf8(c.text), known);
        EXPECT_EQ(drawer, c.drawer ? std::optional<QString>(QString::fromUtf8(*c.drawer)) : std::nullopt) << c.text;
    }
    EXPECT_TRUE(AssistantDrawerNameParser::namesMatch(QStringLiteral("Café Ideen"), QStringLiteral(" cafe ideen")));
    EXPECT_FALSE(AssistantDrawerNameParser::namesMatch(QStringLiteral("Work"), QStringLiteral("Works")));
}

TEST(AssistantClarificationReply, AShortStatementAnswersButAQuestionOrAYesDoesNot)
{
    struct ClarificationReplyCase {
        const char* text;
        bool answers;
    };
    for (const ClarificationReplyCase& c : std::vector<ClarificationReplyCase>{
             {"the one from Monday", true},
             {"yes", false},
             {"which one?", false},
             {"one two three four five six seven eight nine ten eleven twelve", true},
             {"one two three four five six seven eight nine ten eleven twelve thirteen", false},
             {"  ", false}})
        EXPECT_EQ(AssistantChatTurns::isLikelyClarificationReply(QString::fromUtf8(c.text)), c.answers) << c.text;
}

TEST(AssistantMessageComposerRequest, AMessageOrEmailToWriteButNoArticle)
{
    struct ComposerRequestCase {
        const char* text;
        bool composes;
    };
    for (const ComposerRequestCase& c : std::vector<ComposerRequestCase>{{"Write an email to Duzi about the delay", true},
                                                                         {"schreibe eine Nachricht an Tom", true},
                                                                         {"message to Zud: running late", true},
                                                                         {"write an article about email etiquette", false},
                                                                         {"what is an email address", false},
                                                                         {"   ", false}})
        EXPECT_EQ(AssistantChatTurns::shouldUseMessageComposer(QString::fromUtf8(c.text)), c.composes) << c.text;
}

// What the user asks to remember is kept apart from the conversation: a new conversation keeps
// it, and the next question's prompt carries it.
TEST_F(ChatTurnsFixture, WhatTheUserAsksToRememberOutlivesTheConversation)
{
    struct RememberCase {
        const char* said;
        const char* fact;  // "" for none
        const char* saidBack;
    };
    const std::vector<RememberCase> cases{
        {"remember that my sister is called Marta", "my sister is called Marta", "your sister is called Marta"},
        {"Please remember that I'm allergic to peanuts.", "I'm allergic to peanuts", "you\u2019re allergic to peanuts"},
        {"keep in mind that my flat is on the 3rd floor", "my flat is on the 3rd floor", "your flat is on the 3rd floor"},
        {"don't forget that I am vegetarian", "I am vegetarian", "you are vegetarian"},
        {"remember that", "", ""},
        // A note to take is no fact to remember.
        {"note: bring the tide tables", "", ""},
        {"remember to call the bank", "", ""},
        {"remember that we talked about Lisbon?", "", ""},
    };
    for (const RememberCase& c : cases) {
        const std::optional<QString> fact = AssistantChatTurns::factToRemember(QString::fromUtf8(c.said));
        if (!*c.fact) {
            EXPECT_FALSE(fact) << c.said;
            continue;
        }
        EXPECT_EQ(fact, QString::fromUtf8(c.fact)) << c.said;
        EXPECT_EQ(AssistantChatTurns::factSaidBack(*fact), QString::fromUtf8(c.saidBack)) << c.said;
    }

    EXPECT_EQ(test::finishOn(time, turns->processUserInput(QStringLiteral("remember that my sister is called Marta"))),
              QStringLiteral("Got it. I\u2019ll remember that your sister is called Marta."));
    EXPECT_EQ(test::finishOn(time, turns->processUserInput(QStringLiteral("/new"))),
              QStringLiteral("Started a new conversation. Connected memory remains available."));
    EXPECT_EQ(store->rememberedFacts(), QStringList{QStringLiteral("my sister is called Marta")});
    AssistantConversationalReplies voice(*store, {});
    const AssistantUnifiedContextSnapshot snapshot = voice.unifiedContextSnapshot(QStringLiteral("what's my sister's name?"), 6);
    const QString prompt = AssistantConversationalReplies::fastChatUserPrompt(QStringLiteral("what's my sister's name?"), snapshot);
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("WHAT THE USER ASKED YOU TO REMEMBER\n- my sister is called Marta\n\n"))) << prompt.toStdString();
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("\n\nUSER\nwhat's my sister's name?"))) << prompt.toStdString();
    EXPECT_FALSE(snapshot.recentConversation.contains(QStringLiteral("Marta")));
    EXPECT_TRUE(AssistantReplyLadder::userPrompt(QStringLiteral("what's my sister's name?"), snapshot, QStringLiteral("none"))
                    .startsWith(QStringLiteral("WHAT THE USER ASKED YOU TO REMEMBER\n- my sister is called Marta\n\nTHREAD ID")));

    // Hundreds of later events do not push it out; only clearing all memory forgets it.
    for (int i = 0; i < int(AssistantMemoryStore::maxEvents) + 10; ++i)
        store->recordEvent(QStringLiteral("dictation_history"), QStringLiteral("Dictation captured"), QStringLiteral("words %1").arg(i), {});
    EXPECT_EQ(store->rememberedFacts(), QStringList{QStringLiteral("my sister is called Marta")});
    EXPECT_EQ(store->events().size(), AssistantMemoryStore::maxEvents);
    test::finishOn(time, turns->processUserInput(QStringLiteral("/clear")));
    EXPECT_TRUE(store->rememberedFacts().isEmpty());
}

// A request to forget, said with any of the usual openings and endings around any of its forms.
TEST(AssistantForgetRequest, EachFormIsReadWithAnyPaddingAndNamesTheFactsItsWordsAreAbout)
{
    const char* const openings[] = {"", "hey, ", "ok ", "Okay, ", "please ", "and ", "can you ", "could you please ", "I want you to ",
                                    "actually, ", "you can "};
    const char* const endings[] = {"", ".", "!", " please", ", thanks", " anymore", " anymore, thank you."};
    struct Form {
        const char* said;  // {} stands for the subject
        bool namesMemory;
    };
    const Form forms[] = {{"forget that {}", true},
                          {"Forget the fact that {}", true},
                          {"forget what I told you about {}", true},
                          {"forget what I said about {}", true},
                          {"stop remembering that {}", true},
                          {"don't remember {}", true},
                          {"forget about {}", false},
                          {"forget {}", false}};
    const QString subject = QStringLiteral("my sister's name");
    for (const char* opening : openings) {
        for (const Form& form : forms) {
            for (const char* ending : endings) {
                const QString said = QString::fromUtf8(opening) + QString::fromUtf8(form.said).replace(QStringLiteral("{}"), subject)
                                     + QString::fromUtf8(ending);
                const auto request = AssistantForgetRequests::request(said);
                ASSERT_TRUE(request.has_value()) << said.toStdString();
                EXPECT_EQ(request->subject, subject) << said.toStdString();
                EXPECT_EQ(request->namesMemory, form.namesMemory) << said.toStdString();
            }
        }
        for (const char* last : {"forget that", "forget it", "forget what I just told you"}) {
            const auto request = AssistantForgetRequests::request(QString::fromUtf8(opening) + QString::fromUtf8(last));
            ASSERT_TRUE(request.has_value()) << opening << last;
            EXPECT_TRUE(request->subject.isEmpty()) << opening << last;
        }
    }
    for (const char* none : {"don't forget that I am vegetarian", "do you remember my sister's name?", "remember that my sister is called Marta",
                             "forget what?", "I always forget my keys at home and it drives me mad, any tips"})
        EXPECT_FALSE(AssistantForgetRequests::request(QString::fromUtf8(none)).has_value()) << none;

    const std::pair<const char*, bool> named[] = {{"my sister's name", true},     {"my sister", true},
                                                  {"that my sister is called Marta", true}, {"Marta", true},
                                                  {"my sister's birthday", false}, {"my brother", false},
                                                  {"it", false}};
    for (const auto& [words, names] : named)
        EXPECT_EQ(AssistantForgetRequests::names(QStringLiteral("my sister is called Marta"), QString::fromUtf8(words)), names) << words;
}

// "forget that …" takes the fact out of what is kept and out of every prompt; the other facts
// stay. Nothing remembered like it: the reply says so instead of agreeing.
TEST_F(ChatTurnsFixture, AForgottenFactIsNoLongerKeptOrHandedToAModel)
{
    const QString sister = QStringLiteral("my sister is called Marta");
    const QString peanuts = QStringLiteral("I'm allergic to peanuts");
    turn(QStringLiteral("remember that ") + sister);
    turn(QStringLiteral("please remember that ") + peanuts);
    replyPackage = AssistantReplyPackage{QStringLiteral("Lisbon is lovely in May."), {}, {}, {}, false};
    turn(QStringLiteral("tell me about Lisbon"));
    ASSERT_EQ(store->rememberedFacts(), (QStringList{peanuts, sister}));

    EXPECT_EQ(turn(QStringLiteral("hey, can you forget my sister's name please")), AssistantForgetRequests::forgotReply(1));
    EXPECT_EQ(store->rememberedFacts(), QStringList{peanuts});
    EXPECT_EQ(knowledgeDrops, 1);
    for (const AssistantMemoryEvent& event : store->events())
        EXPECT_FALSE(event.body.contains(QStringLiteral("Marta"))) << event.body.toStdString();
    for (const AssistantChatMessage& message : store->messages())
        EXPECT_FALSE(message.content.contains(QStringLiteral("Marta"))) << message.content.toStdString();
    EXPECT_FALSE(store->threadMetadata().lastTopicAnchor.value_or(QString()).contains(QStringLiteral("Marta")));
    AssistantConversationalReplies voice(*store, {});
    const QString question = QStringLiteral("what's my sister called?");
    const AssistantUnifiedContextSnapshot snapshot = voice.unifiedContextSnapshot(question, 6);
    for (const QString& prompt : {AssistantConversationalReplies::fastChatUserPrompt(question, snapshot),
                                  AssistantConversationalReplies::smallTalkUserPrompt(QStringLiteral("Ada"), question, snapshot),
                                  AssistantReplyLadder::userPrompt(question, snapshot, QStringLiteral("none"))}) {
        EXPECT_FALSE(prompt.contains(QStringLiteral("Marta"))) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(peanuts)) << prompt.toStdString();
    }
    // Kept as forgotten: what is saved holds it no more.
    store->flush();
    time.advance(5s);
    queue.runUntilIdle();
    QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    bool keptTheOtherFact = false;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        EXPECT_FALSE(saved.contains("Marta")) << file.fileName().toStdString();
        keptTheOtherFact = keptTheOtherFact || saved.contains("allergic to peanuts");
    }
    EXPECT_TRUE(keptTheOtherFact) << "nothing was saved";

    EXPECT_EQ(turn(QStringLiteral("forget that my brother lives in Porto")), AssistantForgetRequests::nothingToForgetReply);
    EXPECT_EQ(store->rememberedFacts(), QStringList{peanuts});
    // "forget about …" that names nothing remembered is an ordinary turn.
    replyPackage = AssistantReplyPackage{QStringLiteral("No worries."), {}, {}, {}, false};
    EXPECT_EQ(turn(QStringLiteral("forget about the weather")), QStringLiteral("No worries."));
    // "forget that" right after remembering forgets what was just remembered.
    turn(QStringLiteral("remember that my flat is on the 3rd floor"));
    EXPECT_EQ(turn(QStringLiteral("forget that")), AssistantForgetRequests::forgotReply(1));
    EXPECT_EQ(store->rememberedFacts(), QStringList{peanuts});
}

// Whether a text says what a remembered fact holds, however the answer words it.
TEST(AssistantForgetRequest, AnAnswerQuotesAFactWhenItSaysWhatTheFactHolds)
{
    const struct {
        const char* fact;
        const char* text;
        bool quotes;
    } cases[] = {
        {"my locker code is 4711", "Your locker code is 4711.", true},
        {"my locker code is 4711", "It's 4711, the one you gave me.", true},
        {"my locker code is 4711", "Your locker code? You haven't told me one.", false},
        {"my locker code is 4711", "Locker 47 is free, code 11.", false},
        {"my sister is called Marta", "Your sister\u2019s name is Marta!", true},
        {"my sister is called Marta", "MARTA, your sister.", true},
        {"my sister is called Marta", "Your sister sounds lovely.", false},
        {"my sister Marta lives in Braga", "Marta lives in Braga, up north.", true},
        {"my sister Marta lives in Braga", "Marta is your sister.", false},
        {"my wife's birthday is on 12 May", "Her birthday is on 12 May.", true},
        {"my flat is on the 3rd floor", "You live on the 3rd floor.", true},
        {"I'm vegetarian", "Since you're vegetarian, try the mushroom risotto.", true},
        {"I'm vegetarian", "Try the steak.", false},
        {"I'm allergic to peanuts", "Skip the satay: you're allergic to peanuts.", true},
        {"I'm allergic to peanuts", "Peanuts are legumes.", false},
        {"my favourite colour is teal", "Teal, of course.", true},
        {"my favourite colour is teal", "What is your favourite colour?", false},
        {"I prefer tea over coffee", "You prefer tea over coffee.", true},
        {"I prefer tea over coffee", "Coffee is popular in Lisbon.", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssistantForgetRequests::quotes(QString::fromUtf8(c.fact), QString::fromUtf8(c.text)), c.quotes) << c.fact << " / " << c.text;
}

// A forgotten fact an earlier answer quoted: that answer and the question it answered leave the
// chat, as does a question that carried the fact with its answer, and the lines of a compacted
// summary that kept it; the turns around them stay, and no prompt carries the fact.
TEST_F(ChatTurnsFixture, AnExchangeThatQuotedAForgottenFactReachesNoPromptAfterTheForget)
{
    for (const bool compacted : {false, true}) {
        SCOPED_TRACE(compacted ? "folded into the summary first" : "in the recent chat");
        store->clearAllMemory();
        replyPackage = AssistantReplyPackage{QStringLiteral("Lisbon is lovely in May."), {}, {}, {}, false};
        turn(QStringLiteral("tell me about Lisbon"));
        turn(QStringLiteral("remember that my locker code is 4711"));
        replyPackage = AssistantReplyPackage{QStringLiteral("Your locker code is 4711."), {}, {}, {}, false};
        turn(QStringLiteral("what's my locker code?"));
        replyPackage = AssistantReplyPackage{QStringLiteral("Yes, that's the one I have for you."), {}, {}, {}, false};
        turn(QStringLiteral("is it still 4711?"));
        replyPackage = AssistantReplyPackage{QStringLiteral("The trams run until midnight."), {}, {}, {}, false};
        turn(QStringLiteral("when do the trams stop?"));
        if (compacted) {
            store->setLocalModel([](LocalLLMPolishRequest) -> QCoro::Task<Result<QString, QString>> {
                co_return Result<QString, QString>(QStringLiteral("- the user asked about Lisbon\n- the user's locker code is 4711"));
            });
            for (int i = 0; i < 36; ++i)
                store->appendUserMessage(QStringLiteral("note %1 about Lisbon trams").arg(i));
            ASSERT_EQ(test::finishOn(time, store->compactConversation(QStringLiteral("manual"))), QStringLiteral("Memory compacted (manual)."));
            ASSERT_TRUE(store->threadMetadata().rollingSummary.contains(QStringLiteral("4711")));
        }

        ASSERT_EQ(turn(QStringLiteral("please forget my locker code")), AssistantForgetRequests::forgotReply(1));
        QStringList chat;
        for (const AssistantChatMessage& message : store->messages())
            chat.append(message.content);
        // Only the request itself still says it, where the user typed it.
        EXPECT_EQ(chat.filter(QStringLiteral("4711")), QStringList{}) << chat.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(chat.contains(QStringLiteral("what's my locker code?"))) << chat.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(chat.contains(QStringLiteral("Yes, that's the one I have for you."))) << chat.join(QLatin1Char('\n')).toStdString();
        if (!compacted) {
            EXPECT_TRUE(chat.contains(QStringLiteral("Lisbon is lovely in May."))) << chat.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(chat.contains(QStringLiteral("The trams run until midnight."))) << chat.join(QLatin1Char('\n')).toStdString();
        } else {
            EXPECT_EQ(store->threadMetadata().rollingSummary, QStringLiteral("- the user asked about Lisbon"));
        }
        for (const AssistantMemoryEvent& event : store->events())
            EXPECT_FALSE(event.body.contains(QStringLiteral("4711"))) << event.source.toStdString() << ": " << event.body.toStdString();

        const QString question = QStringLiteral("what's my locker code?");
        const AssistantUnifiedContextSnapshot snapshot = AssistantConversationalReplies(*store, {}).unifiedContextSnapshot(question, 40);
        AssistantLocalOverview::Inputs overview;
        overview.messages = store->messages();
        overview.events = store->events();
        overview.relative = [](Date) { return QStringLiteral("now"); };
        for (const QString& prompt : {AssistantConversationalReplies::recentConversationContext(store->messages(), question, 40),
                                      AssistantConversationalReplies::fastChatUserPrompt(question, snapshot),
                                      AssistantReplyLadder::userPrompt(question, snapshot, QStringLiteral("none")),
                                      AssistantLocalOverview::build(overview, question, 40), store->historyPreviewText()})
            EXPECT_FALSE(prompt.contains(QStringLiteral("4711"))) << prompt.toStdString();
    }
}

// The user's forget request stays in the chat where it was typed, also after a restart, while
// nothing built from the chat for a model (recent turns, prompts, the local overview, the topic,
// /history, a compaction summary) carries the request, its reply or the fact it forgot. An
// ordinary "forget about …" turn is still part of the conversation.
TEST_F(ChatTurnsFixture, AForgetRequestStaysInTheChatButNoPromptCarriesItOrTheFact)
{
    const QString marta = QStringLiteral("my sister is called Marta");
    const QString braga = QStringLiteral("my sister Marta lives in Braga");
    struct ForgetCase {
        QStringList remembered;
        const char* said;
        QString reply;
    };
    const ForgetCase cases[] = {
        {{marta}, "forget that my sister is called Marta", AssistantForgetRequests::forgotReply(1)},
        {{marta}, "hey, could you please stop remembering that my sister is called Marta, thanks", AssistantForgetRequests::forgotReply(1)},
        {{marta, braga}, "ok forget what I told you about my sister", AssistantForgetRequests::forgotReply(2)},
        {{marta}, "forget that", AssistantForgetRequests::forgotReply(1)},
        {{}, "can you forget that my sister is called Marta", AssistantForgetRequests::nothingToForgetReply},
        {{}, "hey, could you please forget what I told you about my sister and her new flat in Braga, I don't want it used anymore",
         AssistantForgetRequests::nothingToForgetReply},
    };
    QString summarized;
    store->setLocalModel([&summarized](LocalLLMPolishRequest request) -> QCoro::Task<Result<QString, QString>> {
        summarized = request.text;
        co_return Result<QString, QString>(QStringLiteral("- the user asked about Lisbon"));
    });
    const QString question = QStringLiteral("what was her name again?");
    const auto expectClean = [&](const QString& prompt, const QString& said, const char* where) {
        for (const QString& word : {said, QStringLiteral("Marta"), QStringLiteral("sister"), QStringLiteral("forgotten"), QStringLiteral("nothing to forget")})
            EXPECT_FALSE(prompt.contains(word, Qt::CaseInsensitive)) << said.toStdString() << " / " << where << ":\n" << prompt.toStdString();
    };
    for (const ForgetCase& c : cases) {
        const QString said = QString::fromUtf8(c.said);
        store->clearAllMemory();
        replyPackage = AssistantReplyPackage{QStringLiteral("Lisbon is lovely in May."), {}, {}, {}, false};
        turn(QStringLiteral("tell me about Lisbon"));
        replyPackage = AssistantReplyPackage{QStringLiteral("No worries, we can skip it."), {}, {}, {}, false};
        turn(QStringLiteral("forget about the weather"));
        for (const QString& fact : c.remembered)
            turn(QStringLiteral("remember that ") + fact);

        ASSERT_EQ(turn(said), c.reply) << c.said;
        EXPECT_TRUE(store->rememberedFacts().isEmpty()) << c.said;
        const QList<AssistantChatMessage>& messages = store->messages();
        ASSERT_GE(messages.size(), 2) << c.said;
        EXPECT_EQ(messages[messages.size() - 2].role, AssistantMessageRole::user) << c.said;
        EXPECT_EQ(messages[messages.size() - 2].content, said) << c.said;
        EXPECT_EQ(messages.last().content, c.reply) << c.said;

        const QString recent = AssistantConversationalReplies::recentConversationContext(messages, question, 40);
        expectClean(recent, said, "recent turns");
        EXPECT_TRUE(recent.contains(QStringLiteral("User: forget about the weather"))) << recent.toStdString();
        EXPECT_TRUE(recent.contains(QStringLiteral("Ploxen: No worries, we can skip it."))) << recent.toStdString();
        const AssistantUnifiedContextSnapshot snapshot = AssistantConversationalReplies(*store, {}).unifiedContextSnapshot(question, 40);
        expectClean(AssistantConversationalReplies::fastChatUserPrompt(question, snapshot), said, "fast chat");
        expectClean(AssistantConversationalReplies::smallTalkUserPrompt(QStringLiteral("Ada"), question, snapshot), said, "small talk");
        expectClean(AssistantReplyLadder::userPrompt(question, snapshot, QStringLiteral("none")), said, "reply ladder");
        AssistantLocalOverview::Inputs overview;
        overview.messages = messages;
        overview.relative = [](Date) { return QStringLiteral("now"); };
        expectClean(AssistantLocalOverview::build(overview, question, 40), said, "local overview");
        expectClean(store->threadMetadata().lastTopicAnchor.value_or(QString()), said, "topic");
        expectClean(store->historyPreviewText(), said, "history");
        EXPECT_EQ(AssistantReplyLadder::latestUserMessageForReferentialFollowUp(messages, QStringLiteral("explain that")), std::nullopt)
            << c.said;

        // The saved chat keeps the request; read back, it is left out all the same.
        store->flush();
        time.advance(5s);
        queue.runUntilIdle();
        {
            AssistantMemoryStore reloaded(
                AssistantMemoryStore::Dependencies{.scope = scope, .baseFolder = folder.path(), .saveQueue = queue, .scheduler = time.scheduler()});
            ASSERT_EQ(reloaded.messages(), messages) << c.said;
            expectClean(AssistantConversationalReplies::recentConversationContext(reloaded.messages(), question, 40), said, "reloaded");
        }

        // Folded away with its reply just outside the fold, it still reaches no summary.
        for (int i = 0; i < 35; ++i)
            store->appendUserMessage(QStringLiteral("note %1 about Lisbon trams").arg(i));
        summarized.clear();
        EXPECT_EQ(test::finishOn(time, store->compactConversation(QStringLiteral("manual"))), QStringLiteral("Memory compacted (manual)."));
        EXPECT_TRUE(summarized.contains(QStringLiteral("tell me about Lisbon"))) << summarized.toStdString();
        expectClean(summarized, said, "compaction");
    }
}

TEST_F(ChatTurnsFixture, AMessageRequestIsDraftedAndAFailedDraftSaysWhy)
{
    draftAnswer = QStringLiteral("Hi Duzi,\n\nsorry for the delay.");
    EXPECT_EQ(turn(QStringLiteral("write an email to Duzi about the delay")), QStringLiteral("Hi Duzi,\n\nsorry for the delay."));
    EXPECT_EQ(draftRequests, QStringList{QStringLiteral("write an email to Duzi about the delay")});
    ASSERT_EQ(store->messages().size(), 2);
    EXPECT_EQ(store->messages()[1].content, QStringLiteral("Hi Duzi,\n\nsorry for the delay."));

    draftAnswer = failure(QStringLiteral("The model did not answer."));
    EXPECT_EQ(turn(QStringLiteral("message to Zud: running late")), QStringLiteral("Email draft failed: The model did not answer."));
    EXPECT_EQ(store->messages().last().content, QStringLiteral("Email draft failed: The model did not answer."));
    EXPECT_TRUE(executed.empty());

    // A draft that comes back after an account switch is written into no chat.
    draftAnswer = QStringLiteral("Hi Tom");
    switchAccountWhileDrafting = true;
    EXPECT_EQ(turn(QStringLiteral("message to Tom: on my way")), QStringLiteral("Account changed. Please try again."));
    EXPECT_TRUE(store->messages().isEmpty());
    scope.transition(accountA);
    // The request was logged before the draft began; the late draft is nowhere.
    EXPECT_EQ(store->messages().last().content, QStringLiteral("message to Tom: on my way"));
    EXPECT_EQ(store->messages().last().role, AssistantMessageRole::user);
}

// While the on-device model the user chose is not on this computer, a writing job and a message
// draft typed in the chat go to no model: the chat says so, as it does for its questions.
TEST_F(ChatTurnsFixture, AWritingJobOrADraftWhileTheChosenModelIsNotHereSaysSoAndAsksNoModel)
{
    const QString notThere = QStringLiteral("The on-device model you chose is not on this computer yet.");
    std::optional<QString> answer = notThere;
    // The fixture's operations, with the chosen model's absence told.
    madeWith.chosenModelNotThere = [&answer] { return answer; };
    turns = std::make_unique<AssistantChatTurns>(*store, scope, madeWith);
    for (const char* job : {"rewrite this text: we is late", "draft a reply to this message: can we meet at 3?",
                            "write a message to Anna saying I'm running late"}) {
        SCOPED_TRACE(job);
        EXPECT_EQ(turn(QString::fromUtf8(job)), notThere);
        EXPECT_EQ(store->messages().last().content, notThere);
    }
    EXPECT_TRUE(inlineRequests.isEmpty());
    EXPECT_TRUE(draftRequests.isEmpty());
    // With a model there, it writes.
    answer.reset();
    inlineAnswer = QStringLiteral("We are late.");
    EXPECT_EQ(turn(QStringLiteral("rewrite this text: we is late")), QStringLiteral("We are late."));
}

TEST_F(ChatTurnsFixture, AnInlineWritingJobIsWrittenWholeAndSkipsAPendingQuestion)
{
    // A reminder question waits; the writing job is no answer to it.
    AssistantActionRequest reminder;
    reminder.intent = AssistantActionIntent::createReminder;
    reminder.payload = {{QStringLiteral("offsetMinutes"), QStringLiteral("10")}};
    reminder.resultKind = AssistantActionResultKind::clarification;
    reminder.isPartial = true;
    store->setPendingClarificationRequest(reminder);

    const QString job = QStringLiteral("draft a reply to this message: can we meet at 3?");
    inlineAnswer = QStringLiteral("Hi Duzi,\n\nyes, 3 works for me.");
    EXPECT_EQ(turn(job), QStringLiteral("Hi Duzi,\n\nyes, 3 works for me."));
    EXPECT_EQ(inlineRequests, QStringList{job});
    ASSERT_EQ(store->messages().size(), 2);
    EXPECT_EQ(store->messages()[0].content, job);
    // The greeting stays: the written text is shown whole.
    EXPECT_EQ(store->messages()[1].content, QStringLiteral("Hi Duzi,\n\nyes, 3 works for me."));
    EXPECT_TRUE(executed.empty());
    EXPECT_TRUE(draftRequests.isEmpty()) << "a writing job is no message draft";
    EXPECT_TRUE(store->pendingClarificationRequest());

    inlineAnswer = failure(QStringLiteral("no lane answered"));
    EXPECT_EQ(turn(QStringLiteral("rewrite this text: we is late")), AssistantChatTurns::kInlineWritingFailed);
    EXPECT_EQ(store->messages().last().content, AssistantChatTurns::kInlineWritingFailed);

    inlineAnswer = QStringLiteral("We are late.");
    switchAccountWhileWriting = true;
    EXPECT_EQ(turn(QStringLiteral("correct this sentence: we is late")), AssistantChatTurns::kAccountChanged);
    EXPECT_TRUE(store->messages().isEmpty());
    scope.transition(accountA);
    EXPECT_EQ(store->messages().last().content, QStringLiteral("correct this sentence: we is late"));
}

TEST_F(ChatTurnsFixture, AStoredContentSummaryIsPostedWithItsCitationsBeforeAnyRoute)
{
    AssistantSourceReference note;
    note.title = QStringLiteral("Berlin trip");
    note.sourceRef = QStringLiteral("note:1");
    storedSummary = AssistantReplyPackage{QStringLiteral("Flights are booked."), std::nullopt, {note}, {}, true};
    // The router would read a note in the words; the summary comes first.
    AssistantActionRequest create;
    create.intent = AssistantActionIntent::createNote;
    create.executionMode = AssistantActionExecutionMode::direct;
    explicitRequest = create;
    EXPECT_EQ(turn(QStringLiteral("summarize my notes about Berlin")), QStringLiteral("Flights are booked."));
    EXPECT_TRUE(executed.empty());
    ASSERT_EQ(store->messages().size(), 2);
    EXPECT_EQ(store->threadMetadata().lastRoutingMode, AssistantConversationRoutingMode::conversational);
    ASSERT_TRUE(store->messages()[1].sourceRefs);
    EXPECT_EQ(store->messages()[1].sourceRefs->first().title, QStringLiteral("Berlin trip"));
    EXPECT_EQ(store->messages()[1].usedLocalContext, true);

    switchAccountWhileSummarizing = true;
    EXPECT_EQ(turn(QStringLiteral("summarize my notes")), AssistantChatTurns::kAccountChanged);
    EXPECT_TRUE(store->messages().isEmpty());
    scope.transition(accountA);
    EXPECT_EQ(store->messages().size(), 3) << "the question stays; the summary went to nobody";
}

TEST_F(ChatTurnsFixture, ASelectionTransformsReplyIsPostedOnlyForTheAccountThatAsked)
{
    transformAnswer = QStringLiteral("Rewrote and replaced the selected text.");
    EXPECT_EQ(turn(QStringLiteral("make it friendlier")), QStringLiteral("Rewrote and replaced the selected text."));
    ASSERT_EQ(store->messages().size(), 2);
    EXPECT_EQ(store->messages()[0].content, QStringLiteral("make it friendlier"));
    EXPECT_EQ(store->messages()[1].content, QStringLiteral("Rewrote and replaced the selected text."));

    switchAccountWhileTransforming = true;
    EXPECT_EQ(turn(QStringLiteral("make it shorter")), QStringLiteral("Account changed. Please try again."));
    EXPECT_TRUE(store->messages().isEmpty());
    scope.transition(accountA);
    EXPECT_EQ(store->messages().size(), 2);
}

TEST_F(ChatTurnsFixture, MovingANoteAsksToMoveTheLastCitedNoteThatStillExists)
{
    const QUuid first = QUuid::createUuid();
    const QUuid cited = QUuid::createUuid();
    const QUuid deleted = QUuid::createUuid();
    noteIds = {first, cited};
    const auto citation = [](const QUuid& id) {
        AssistantSourceReference reference;
        reference.sourceType = AssistantKnowledgeSourceType::note;
        reference.sourceRef = QStringLiteral("note:") + id.toString(QUuid::WithoutBraces).toUpper();
        return reference;
    };
    AssistantReply older;
    older.content = QStringLiteral("Here is your packing list.");
    older.sourceRefs = QList<AssistantSourceReference>{citation(cited)};
    store->appendAssistantMessage(older);
    AssistantReply newer;
    newer.content = QStringLiteral("That note was removed.");
    newer.sourceRefs = QList<AssistantSourceReference>{citation(deleted)};
    store->appendAssistantMessage(newer);

    customDrawers = {QStringLiteral("Travel")};
    EXPECT_EQ(turn(QStringLiteral("Please move that note to  drawer travel please")),
              QStringLiteral("Draft ready to run. Edit it inline if you want to tweak it first."));
    EXPECT_TRUE(executed.empty());
    ASSERT_EQ(store->pendingActionProposals().size(), 1);
    turn(QStringLiteral("yes"));
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].intent, AssistantActionIntent::moveNoteToDrawer);
    EXPECT_EQ(executed[0].payload.value(QStringLiteral("noteId")), cited.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(executed[0].payload.value(QStringLiteral("categoryName")), QStringLiteral("Travel"));

    // With no note cited, the first note is the one; with no notes there is nothing to move.
    store->clearAllMemory();
    EXPECT_EQ(turns->moveNoteToDrawerRequestIfNeeded(QStringLiteral("move note to drawer Work"))->payload.value(QStringLiteral("noteId")),
              first.toString(QUuid::WithoutBraces).toUpper());
    noteIds.clear();
    EXPECT_FALSE(turns->moveNoteToDrawerRequestIfNeeded(QStringLiteral("move note to drawer Work")));
}

// A card that moves a note names the note it moves by its first line, so the user knows which one
// the click changes, and keeps the drawer the note is in now.
TEST_F(ChatTurnsFixture, ANoteMoveCardNamesTheNoteItMoves)
{
    struct NamedNoteCase {
        QString text;
        QString details;
    };
    const QString longLine = QStringLiteral("Ask the harbour office about the winter mooring fees and the new ferry timetable for March");
    const std::vector<NamedNoteCase> cases{
        {QStringLiteral("buy oat milk"), QStringLiteral("Move \u201Cbuy oat milk\u201D to Work")},
        {QStringLiteral("\n\n  Packing list\ntent\nstove"), QStringLiteral("Move \u201CPacking list\u201D to Work")},
        {QStringLiteral("call   Anna\tabout the\u00A0lease"), QStringLiteral("Move \u201Ccall Anna about the lease\u201D to Work")},
        {longLine, QStringLiteral("Move \u201CAsk the harbour office about the winter mooring fees and\u2026\u201D to Work")},
        // A note without words is named by the drawer alone.
        {QStringLiteral("  \n "), QStringLiteral("Move note to Work")},
    };
    for (const NamedNoteCase& c : cases) {
        store->clearAllMemory();
        const QUuid note = QUuid::createUuid();
        noteIds = {note};
        noteTexts = {{note, c.text}};
        noteDrawers = {{note, QStringLiteral("Personal")}};
        turn(QStringLiteral("move my note to the work drawer"));
        const QList<AssistantActionProposal> cards = store->pendingActionProposals();
        ASSERT_EQ(cards.size(), 1) << c.text.toStdString();
        EXPECT_EQ(cards[0].title, QStringLiteral("Move note"));
        EXPECT_EQ(cards[0].details, c.details) << c.text.toStdString();
        EXPECT_EQ(cards[0].payload.value(QStringLiteral("fromCategoryName")), QStringLiteral("Personal"));
        EXPECT_TRUE(executed.empty()) << "moved before the click";
    }
}

// A note already in the drawer asked for is moved nowhere: the chat says where it is, and offers
// no card whose click would say it moved.
TEST_F(ChatTurnsFixture, ANoteAlreadyInTheDrawerAskedForIsSaidToBeThereWithNoCard)
{
    const QUuid note = QUuid::createUuid();
    noteIds = {note};
    noteTexts = {{note, QStringLiteral("buy oat milk")}};
    noteDrawers = {{note, QStringLiteral("Work")}};
    turn(QStringLiteral("move my note to the work drawer"));
    EXPECT_TRUE(store->pendingActionProposals().isEmpty());
    EXPECT_EQ(store->messages().constLast().content, QStringLiteral("That note is already in Work."));
    EXPECT_TRUE(executed.empty());
}

// Three notes, the chat last citing the meter reader's: a move whose words name a note (its
// subject, words of its text, its title) offers that note, however it is asked; one whose words
// name none moves the cited one; words that name several notes or none say so and offer nothing.
TEST_F(ChatTurnsFixture, AMoveOffersTheNoteItsWordsNameAndSaysSoWhenTheyNameSeveralOrNone)
{
    const QUuid key = QUuid::createUuid();
    const QUuid meter = QUuid::createUuid();
    const QUuid ferry = QUuid::createUuid();
    noteIds = {key, meter, ferry};
    noteTexts = {{key, QStringLiteral("The spare key is under the blue flowerpot")},
                 {meter, QStringLiteral("Meter reader comes on the 14th")},
                 {ferry, QStringLiteral("Ask Priya about the ferry timetable")}};
    const auto cite = [this](const QUuid& id) {
        AssistantSourceReference reference;
        reference.sourceType = AssistantKnowledgeSourceType::note;
        reference.sourceRef = QStringLiteral("note:") + id.toString(QUuid::WithoutBraces).toUpper();
        AssistantReply reply;
        reply.content = QStringLiteral("Here is that note.");
        reply.sourceRefs = QList<AssistantSourceReference>{reference};
        store->appendAssistantMessage(reply);
    };
    const auto canonical = [](const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); };
    const char* const paddings[] = {"%1", "please %1", "hey Ploxen, %1", "can you %1?", "%1, thanks", "um, %1"};
    const char* const namingTheKey[] = {"move my note about the spare key into the Work drawer", "move the spare key note to the Work drawer",
                                        "move the note on the spare keys to drawer Work",
                                        "move the note that says the key is under the flowerpot to the work category",
                                        "move my flowerpot note into the work drawer"};
    for (const char* padding : paddings) {
        for (const char* asked : namingTheKey) {
            const QString typed = QString::fromUtf8(padding).arg(QString::fromUtf8(asked));
            SCOPED_TRACE(typed.toStdString());
            store->clearAllMemory();
            cite(meter);
            EXPECT_EQ(turn(typed), AssistantMemoryStore::draftReadyText());
            const QList<AssistantActionProposal> cards = store->pendingActionProposals();
            ASSERT_EQ(cards.size(), 1);
            EXPECT_EQ(cards[0].payload.value(QStringLiteral("noteId")), canonical(key));
            EXPECT_EQ(cards[0].payload.value(QStringLiteral("categoryName")), QStringLiteral("Work"));
            EXPECT_EQ(cards[0].details, QStringLiteral("Move \u201CThe spare key is under the blue flowerpot\u201D to Work"));
        }
    }
    // Words that name no note: the note the chat cited last.
    for (const char* asked : {"move that note to the Work drawer", "please move the note into my Work drawer",
                              "move the note you just showed me to the Work drawer"}) {
        store->clearAllMemory();
        cite(meter);
        turn(QString::fromUtf8(asked));
        ASSERT_EQ(store->pendingActionProposals().size(), 1) << asked;
        EXPECT_EQ(store->pendingActionProposals()[0].payload.value(QStringLiteral("noteId")), canonical(meter)) << asked;
    }
    // Words that name several notes, or none: said so, and nothing offered or moved.
    const QUuid sailing = QUuid::createUuid();
    noteIds.append(sailing);
    noteTexts.insert(sailing, QStringLiteral("Ferry to the island leaves at 7"));
    const struct {
        const char* asked;
        const char* told;
    } refused[] = {
        {"move my note about the ferry into the Work drawer",
         "2 notes match ferry, so nothing was moved:\n- Ask Priya about the ferry timetable\n- Ferry to the island leaves at 7\n"
         "Say a few more words of the one you mean."},
        {"move the note about the dentist to the Work drawer", "I couldn\u2019t find a note about dentist, so nothing was moved."},
    };
    for (const auto& c : refused) {
        store->clearAllMemory();
        cite(meter);
        EXPECT_EQ(turn(QString::fromUtf8(c.asked)), QString::fromUtf8(c.told));
        EXPECT_TRUE(store->pendingActionProposals().isEmpty()) << c.asked;
        EXPECT_EQ(store->messages().last().content, QString::fromUtf8(c.told));
        EXPECT_EQ(store->messages().at(store->messages().size() - 2).content, QString::fromUtf8(c.asked));
    }
    // More words pick the one meant among them.
    store->clearAllMemory();
    turn(QStringLiteral("move my note about the ferry timetable into the Work drawer"));
    ASSERT_EQ(store->pendingActionProposals().size(), 1);
    EXPECT_EQ(store->pendingActionProposals()[0].payload.value(QStringLiteral("noteId")), canonical(ferry));
    EXPECT_TRUE(executed.empty()) << "moved before the click";
}

// A move that names where the note goes by one of the user's drawers alone ("... to Work", "...
// into my Garden Project"), without the word "drawer", is the move card of the note its words name,
// to that drawer in its own spelling, however it is asked; words that name no drawer of the user's
// ("... to Paris"), or a file's move, are no note move.
TEST_F(ChatTurnsFixture, AMoveToADrawerNamedWithoutTheWordIsTheCardOfThatDrawer)
{
    const QUuid key = QUuid::createUuid();
    const QUuid trip = QUuid::createUuid();
    noteIds = {key, trip};
    noteTexts = {{key, QStringLiteral("The spare key is under the blue flowerpot")}, {trip, QStringLiteral("Trip to Paris in May")}};
    customDrawers = {QStringLiteral("Garden Project"), QStringLiteral("Reisen 2025")};
    const char* const paddings[] = {"%1", "please %1", "hey Ploxen, %1", "can you %1?", "%1, thanks", "um, %1"};
    const char* const wordings[] = {"move my note about the spare key to %1", "move the spare key note into %1",
                                    "move my note on the spare keys over to my %1", "move the note that says the key is under the flowerpot to the %1",
                                    "move my flowerpot note to %1, please"};
    const struct {
        const char* typed;
        const char* drawer;
    } drawers[] = {{"Work", "Work"}, {"ideas", "Ideas"}, {"Garden Project", "Garden Project"}, {"reisen 2025", "Reisen 2025"}};
    QStringList wrong;
    int count = 0;
    for (const char* padding : paddings) {
        for (const char* wording : wordings) {
            for (const auto& drawer : drawers) {
                const QString typed = QString::fromUtf8(padding).arg(QString::fromUtf8(wording).arg(QString::fromUtf8(drawer.typed)));
                ++count;
                store->clearAllMemory();
                turn(typed);
                const QList<AssistantActionProposal> cards = store->pendingActionProposals();
                const QString wanted = QStringLiteral("Move \u201CThe spare key is under the blue flowerpot\u201D to ") + QString::fromUtf8(drawer.drawer);
                if (cards.size() != 1 || cards[0].payload.value(QStringLiteral("noteId")) != key.toString(QUuid::WithoutBraces).toUpper()
                    || cards[0].payload.value(QStringLiteral("categoryName")) != QString::fromUtf8(drawer.drawer) || cards[0].details != wanted)
                    wrong << (cards.isEmpty() ? QStringLiteral("no card: ") : cards[0].details + QStringLiteral(": ")) + typed;
            }
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << count << " wrong:\n" << wrong.join(u'\n').toStdString();
    for (const char* typed : {"move my note about the trip to Paris", "move notes.txt to Work", "move the note about the spare key to tomorrow",
                              "can you move my meeting notes to Friday?"}) {
        store->clearAllMemory();
        turn(QString::fromUtf8(typed));
        EXPECT_TRUE(store->pendingActionProposals().isEmpty()) << typed;
    }
    EXPECT_TRUE(executed.empty()) << "moved before the click";
}

// A note's move said with the keys is offered as the same words typed are: said with the padding
// speech has around it ("never mind, ...", "I keep losing things, so ..."), it is the card of the
// note its words name, carrying what the keys gave it and waiting for the click; words that name no
// note are told so; what asks no note's move is nothing. The drawer is read alike with the notes
// unknown, as the keys decide to hand the words over.
TEST_F(ChatTurnsFixture, ANoteMoveSaidWithTheKeysIsOfferedAsTheSameWordsTypedAre)
{
    const QUuid key = QUuid::createUuid();
    const QUuid trip = QUuid::createUuid();
    noteIds = {key, trip};
    noteTexts = {{key, QStringLiteral("The spare key is under the blue flowerpot")}, {trip, QStringLiteral("Trip to Paris in May")}};
    customDrawers = {QStringLiteral("Garden Project")};
    const char* const paddings[] = {"%1", "Um, %1", "er, %1", "Never mind, %1", "Okay so %1", "I keep losing things, so %1",
                                    "My computer is a mess today. %1", "%1, thanks.", "So, um, hey Ploxen, %1, thanks", "Could you please %1?"};
    const struct {
        const char* words;
        const char* drawer;
    } moves[] = {{"move my note about the spare key to Work", "Work"}, {"move the spare key note into my garden project", "Garden Project"},
                 {"move my note on the spare keys over to the Ideas drawer", "Ideas"}};
    QStringList wrong;
    int count = 0;
    for (const char* padding : paddings) {
        for (const auto& move : moves) {
            const QString said = QString::fromUtf8(padding).arg(QString::fromUtf8(move.words));
            ++count;
            store->clearAllMemory();
            const bool asked = AssistantChatTurns::asksToMoveANote(said, customDrawers, madeWith.notes());
            const AssistantChatTurns::NoteMove offered = test::finishOn(time, turns->offerNoteMove(said, {{QStringLiteral("spoken"), QStringLiteral("7")}}));
            const QList<AssistantActionProposal> cards = store->pendingActionProposals();
            const QString wanted = QStringLiteral("Move \u201CThe spare key is under the blue flowerpot\u201D to ") + QString::fromUtf8(move.drawer);
            if (!asked || !offered.request || cards.size() != 1 || cards[0].details != wanted
                || cards[0].payload.value(QStringLiteral("noteId")) != key.toString(QUuid::WithoutBraces).toUpper()
                || cards[0].payload.value(QStringLiteral("spoken")) != QStringLiteral("7"))
                wrong << (cards.isEmpty() ? QStringLiteral("no card: ") : cards[0].details + QStringLiteral(": ")) + said;
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << count << " wrong:\n" << wrong.join(u'\n').toStdString();

    store->clearAllMemory();
    const AssistantChatTurns::NoteMove unknown = test::finishOn(time, turns->offerNoteMove(QStringLiteral("Um, move my note about the boiler to Work")));
    EXPECT_FALSE(unknown.request);
    ASSERT_TRUE(unknown.told);
    EXPECT_EQ(store->messages().last().content, *unknown.told);
    EXPECT_TRUE(store->pendingActionProposals().isEmpty());
    for (const char* other : {"move notes.txt to Work", "move the kettle to the kitchen", "put the kettle on, thanks"}) {
        EXPECT_FALSE(AssistantChatTurns::asksToMoveANote(QString::fromUtf8(other), customDrawers, madeWith.notes())) << other;
        const AssistantChatTurns::NoteMove none = test::finishOn(time, turns->offerNoteMove(QString::fromUtf8(other)));
        EXPECT_FALSE(none.request || none.told) << other;
    }
    EXPECT_TRUE(executed.empty()) << "moved before the click";
}

// A note's move asked in German, as German speakers ask it (the verb first and its particle last,
// the note first, a question with the verb last), typed or said with the padding around it, is the
// card of the note its words name, to the user's drawer it names, waiting for the click. Words
// that name no note there are told so; a new note asked for, a place that is no drawer of the
// user's, a file, a question about a note, a reminder to move one and a note's own words ask no
// move, and offer none.
TEST_F(ChatTurnsFixture, ANoteMoveAskedInGermanIsTheCardOfTheNoteAndTheDrawerItsWordsName)
{
    QHash<QString, QUuid> kept;
    for (const EverydayGermanCommands::KeptNote& note : EverydayGermanCommands::keptNotes()) {
        const QUuid id = QUuid::createUuid();
        noteIds.append(id);
        noteTexts.insert(id, QString::fromUtf8(note.text));
        noteDrawers.insert(id, QString::fromUtf8(note.drawer));
        kept.insert(QString::fromUtf8(note.text), id);
    }
    customDrawers = EverydayGermanCommands::drawers();
    const char* const paddings[] = {"%1", "Ähm, %1", "Hey Ploxen, %1", "%1, danke", "Also, %1"};
    QStringList wrong;
    int count = 0;
    for (const char* padding : paddings) {
        for (const EverydayGermanCommands::NoteMove& move : EverydayGermanCommands::noteMoves()) {
            const QString typed = QString::fromUtf8(padding).arg(QString::fromUtf8(move.said));
            const QString drawer = QString::fromUtf8(move.drawer);
            ++count;
            store->clearAllMemory();
            turn(typed);
            const QList<AssistantActionProposal> cards = store->pendingActionProposals();
            const QString wanted = QStringLiteral("Move \u201C") + QString::fromUtf8(move.note) + QStringLiteral("\u201D to ") + drawer;
            if (!AssistantChatTurns::asksToMoveANote(typed, customDrawers, madeWith.notes()) || cards.size() != 1 || cards[0].details != wanted
                || cards[0].payload.value(QStringLiteral("noteId")) != kept.value(QString::fromUtf8(move.note)).toString(QUuid::WithoutBraces).toUpper()
                || cards[0].payload.value(QStringLiteral("categoryName")) != drawer)
                wrong << (cards.isEmpty() ? QStringLiteral("no card: ") : cards[0].details + QStringLiteral(": ")) + typed;
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << count << " wrong:\n" << wrong.join(u'\n').toStdString();

    store->clearAllMemory();
    EXPECT_EQ(turn(QStringLiteral("Verschieb die Notiz über den Zahnarzt nach Privat")),
              QStringLiteral("I couldn\u2019t find a note about zahnarzt, so nothing was moved."));
    EXPECT_TRUE(store->pendingActionProposals().isEmpty());
    for (const char* typed : {"Mach eine Notiz: Paket nach Arbeit bringen", "Leg eine neue Notiz unter Arbeit an",
                              "Notiz: Unterlagen nach Arbeit bringen", "Neue Notiz unter Arbeit ablegen: der Klempner kommt am Dienstag",
                              "Verschieb die Datei notizen.txt nach Arbeit",
                              "Was steht in der Notiz unter Arbeit?", "Erinnere mich, die Notiz zum Klempner nach Arbeit zu verschieben",
                              "Verschieb den Termin mit dem Klempner nach Arbeit", "Merk dir, dass die Notiz zum Klempner in Arbeit liegt",
                              "Die Notiz zum Klempner ist in Arbeit"}) {
        store->clearAllMemory();
        EXPECT_FALSE(AssistantChatTurns::asksToMoveANote(QString::fromUtf8(typed), customDrawers, madeWith.notes())) << typed;
        turn(QString::fromUtf8(typed));
        EXPECT_TRUE(store->pendingActionProposals().isEmpty()) << typed;
    }
    EXPECT_TRUE(executed.empty()) << "moved before the click";
}

// "/compact" typed, and the user signs into another account while the summary is written: the turn
// says the account changed, and the other account's chat holds nothing of the command.
TEST_F(ChatTurnsFixture, ASlashCommandWhoseAccountChangedWhileItRanLeavesTheOtherAccountsChatAlone)
{
    for (int i = 0; i < 40; ++i)
        store->appendUserMessage(QStringLiteral("a's message %1").arg(i));
    store->setLocalModel([this](LocalLLMPolishRequest) -> QCoro::Task<Result<QString, QString>> {
        scope.transition(accountB);
        co_return Result<QString, QString>(QStringLiteral("- a's summary"));
    });
    EXPECT_EQ(turn(QStringLiteral("/compact")), AssistantChatTurns::kAccountChanged);
    store->flush();
    time.settle();
    QStringList shown;
    for (const AssistantChatMessage& message : store->messages())
        shown.append(message.content);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
    // The first account keeps its own words, its command among them, and no reply.
    scope.transition(accountA);
    ASSERT_FALSE(store->messages().isEmpty());
    EXPECT_EQ(store->messages().last().content, QStringLiteral("/compact"));
}

// "create a note: call Anna" and then "move the note to the Work drawer": the first reply cites
// the note it made, so the move card and its one confirmation move that note, not the one an
// earlier reply cited; the confirmed move's reply cites the moved note in turn.
TEST_F(ChatTurnsFixture, ANoteMadeInTheChatIsTheNoteItsNextMoveMoves)
{
    const QUuid older = QUuid::createUuid();
    const QUuid made = QUuid::createUuid();
    noteIds = {older};
    AssistantSourceReference citation;
    citation.sourceType = AssistantKnowledgeSourceType::note;
    citation.sourceRef = QStringLiteral("note:") + older.toString(QUuid::WithoutBraces).toUpper();
    AssistantReply earlier;
    earlier.content = QStringLiteral("Here is your packing list.");
    earlier.sourceRefs = QList<AssistantSourceReference>{citation};
    store->appendAssistantMessage(earlier);

    AssistantActionRequest create;
    create.intent = AssistantActionIntent::createNote;
    create.title = QStringLiteral("Create note");
    create.details = QStringLiteral("call Anna");
    create.payload = {{QStringLiteral("text"), QStringLiteral("call Anna")}};
    create.executionMode = AssistantActionExecutionMode::direct;
    explicitRequest = create;
    // The action router names a note it made by its id in lower case.
    const QString madeRef = made.toString(QUuid::WithoutBraces);
    nextResult = ActionResult::success(QStringLiteral("Saved to Notes."), madeRef);
    noteIds.append(made);
    noteTexts.insert(made, QStringLiteral("call Anna"));
    EXPECT_EQ(turn(QStringLiteral("create a note: call Anna")), QStringLiteral("Saved to Notes."));
    const std::optional<QList<AssistantSourceReference>> saved = store->messages().last().sourceRefs;
    ASSERT_TRUE(saved && saved->size() == 1) << "the reply cites no note";
    EXPECT_EQ(saved->first().title, QStringLiteral("Saved note"));
    EXPECT_EQ(saved->first().snippet, QStringLiteral("call Anna"));
    EXPECT_EQ(saved->first().sourceRef, QStringLiteral("note:") + madeRef);
    EXPECT_EQ(saved->first().sourceType, AssistantKnowledgeSourceType::note);
    EXPECT_EQ(saved->first().sourceDomain, AssistantKnowledgeDomain::local);
    EXPECT_EQ(saved->first().syncState, AssistantKnowledgeSyncState::local);

    explicitRequest.reset();
    EXPECT_EQ(turn(QStringLiteral("move the note to the Work drawer")),
              QStringLiteral("Draft ready to run. Edit it inline if you want to tweak it first."));
    ASSERT_EQ(store->pendingActionProposals().size(), 1);
    EXPECT_EQ(store->pendingActionProposals()[0].payload.value(QStringLiteral("noteId")), made.toString(QUuid::WithoutBraces).toUpper());
    nextResult = ActionResult::success(QStringLiteral("Moved note to Work."), madeRef);
    EXPECT_EQ(turn(QStringLiteral("yes")), QStringLiteral("Moved note to Work."));
    ASSERT_EQ(executed.size(), 2u);
    EXPECT_EQ(executed[1].payload.value(QStringLiteral("noteId")), made.toString(QUuid::WithoutBraces).toUpper());
    const std::optional<QList<AssistantSourceReference>> moved = store->messages().last().sourceRefs;
    ASSERT_TRUE(moved && moved->size() == 1) << "the move's reply cites no note";
    EXPECT_EQ(moved->first().title, QStringLiteral("Moved note"));
    EXPECT_EQ(moved->first().sourceRef, QStringLiteral("note:") + madeRef);
    EXPECT_EQ(turns->latestReferencedNoteId(), made);
}

// Which results cite a note, and what the citation says of it.
TEST_F(ChatTurnsFixture, OnlyASavedOrMovedNoteIsCitedWithItsOwnWordsOrTheReplys)
{
    const QUuid kept = QUuid::createUuid();
    noteIds = {kept};
    noteTexts.insert(kept, QStringLiteral("  buy\n\n oat   milk\tand bread ") + QString(200, QLatin1Char('x')));
    const QString keptRef = kept.toString(QUuid::WithoutBraces);
    const QString goneRef = QUuid::createUuid().toString(QUuid::WithoutBraces);
    using I = AssistantActionIntent;
    const struct {
        const char* what;
        I intent;
        ActionResult result;
        std::optional<QString> title;  // none: nothing cited
        QString snippet;
    } cases[] = {
        {"a saved note, its words on one line, cut", I::createNote, ActionResult::success(QStringLiteral("Saved to Notes."), keptRef),
         QStringLiteral("Saved note"), (QStringLiteral("buy oat milk and bread ") + QString(200, QLatin1Char('x'))).left(160)},
        {"a to-do", I::createTask, ActionResult::success(QStringLiteral("Saved to To Do."), QStringLiteral(" ") + keptRef), QStringLiteral("Saved note"),
         (QStringLiteral("buy oat milk and bread ") + QString(200, QLatin1Char('x'))).left(160)},
        {"a moved note", I::moveNoteToDrawer, ActionResult::success(QStringLiteral("Moved note to Work."), keptRef), QStringLiteral("Moved note"),
         (QStringLiteral("buy oat milk and bread ") + QString(200, QLatin1Char('x'))).left(160)},
        {"a note no longer there: the reply's words", I::createNote, ActionResult::success(QStringLiteral("Saved   to\nWork."), goneRef),
         QStringLiteral("Saved note"), QStringLiteral("Saved to Work.")},
        {"neither note nor words", I::createNote, ActionResult::success(QStringLiteral("  "), goneRef), QStringLiteral("Saved note"),
         QStringLiteral("Saved to Notes.")},
        {"a failed save", I::createNote, ActionResult::failure(QStringLiteral("Could not create note.")), std::nullopt, {}},
        {"a save naming nothing", I::createNote, ActionResult::success(QStringLiteral("Saved to Notes."), QStringLiteral("  ")), std::nullopt, {}},
        {"a calendar event", I::createCalendarEvent, ActionResult::success(QStringLiteral("Event created."), keptRef), std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AssistantActionRequest request;
        request.intent = c.intent;
        const QList<AssistantSourceReference> cited = turns->sourceRefsForActionResult(c.result, request);
        if (!c.title) {
            EXPECT_TRUE(cited.isEmpty());
            continue;
        }
        ASSERT_EQ(cited.size(), 1);
        EXPECT_EQ(cited[0].title, *c.title);
        EXPECT_EQ(cited[0].snippet, c.snippet);
        EXPECT_EQ(cited[0].sourceRef, QStringLiteral("note:") + c.result.createdObjectRef->trimmed());
    }
}

// A research action's bubble says what it is doing from the words of its topic, and the answer
// takes the same bubble's place, citing the sources it rests on.
TEST_F(ChatTurnsFixture, AResearchActionsProgressBubbleSaysWhatItIsDoing)
{
    const struct {
        const char* typed;
        std::optional<QString> query;  // the request's own topic, else the typed words
        const char* progress;
        AssistantPendingMessageKind kind;
    } cases[] = {
        {"write an article about bees", std::nullopt, "Researching sources…", AssistantPendingMessageKind::article},
        {"research this for me", QStringLiteral("write an article about tides"), "Researching sources…", AssistantPendingMessageKind::article},
        {"give me a summary of the heat pump studies", std::nullopt, "Summarizing…", AssistantPendingMessageKind::summary},
        {"research and summarise the ferry strike", std::nullopt, "Summarizing…", AssistantPendingMessageKind::summary},
        {"kurze Zusammenfassung zur Wahl", std::nullopt, "Summarizing…", AssistantPendingMessageKind::summary},
        {"research how to descale a kettle", std::nullopt, "Building guide…", AssistantPendingMessageKind::research},
        {"a beginner's guide to sourdough", std::nullopt, "Building guide…", AssistantPendingMessageKind::research},
        {"research quantum dots", std::nullopt, "Researching…", AssistantPendingMessageKind::research},
    };
    actionTakes = 2s;
    nextResult = ActionResult::success(QStringLiteral("Here is what I found."));
    for (const char* page : {"https://tower.example/history", "https://fair.example/1889"}) {
        AssistantSourceReference source;
        source.sourceType = AssistantKnowledgeSourceType::research;
        source.title = QString::fromUtf8(page).section(QLatin1Char('/'), 2, 2);
        source.sourceRef = QStringLiteral("research:web:") + QString::fromUtf8(page);
        nextResult.sources.append(source);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        AssistantActionRequest research;
        research.intent = AssistantActionIntent::runAIResearch;
        research.title = QStringLiteral("Research");
        research.details = QStringLiteral("unrelated details");
        if (c.query)
            research.payload.insert(QStringLiteral("query"), *c.query);
        research.executionMode = AssistantActionExecutionMode::direct;
        explicitRequest = research;
        std::optional<QString> reply;
        auto running = test::storeResult(turns->processUserInput(QString::fromUtf8(c.typed)), &reply);
        time.advance(1s);
        ASSERT_FALSE(reply);
        const AssistantChatMessage bubble = store->messages().last();
        ASSERT_TRUE(bubble.pending());
        EXPECT_EQ(bubble.pendingProgressText, QString::fromUtf8(c.progress));
        EXPECT_EQ(bubble.pendingKind, c.kind);
        time.advance(2s);
        ASSERT_EQ(reply, QStringLiteral("Here is what I found."));
        EXPECT_EQ(store->messages().last().id, bubble.id);
        EXPECT_FALSE(store->messages().last().pending());
        EXPECT_EQ(store->messages().last().content, QStringLiteral("Here is what I found."));
        EXPECT_EQ(store->messages().last().sourceRefs.value_or(QList<AssistantSourceReference>()), nextResult.sources);
    }
    // A research run that failed cites nothing, whatever it carried.
    nextResult.status = AssistantActionResultStatus::failed;
    actionTakes = 0s;
    turn(QStringLiteral("research quantum dots"));
    EXPECT_TRUE(store->messages().last().sourceRefs.value_or(QList<AssistantSourceReference>()).isEmpty());
}

TEST_F(ChatTurnsFixture, AYesConfirmsTheCardButAQualifiedOneDoesNot)
{
    const QUuid card = cardWaiting();
    replyPackage = AssistantReplyPackage{QStringLiteral("Sure, what about it?"), {}, {}, {}, false};
    turn(QStringLiteral("ok wait"));
    EXPECT_TRUE(executed.empty());
    EXPECT_EQ(store->actionProposal(card)->status, AssistantActionStatus::pending);

    EXPECT_EQ(turn(QStringLiteral("yes")), QStringLiteral("Done."));
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].id, card);
    EXPECT_EQ(executed[0].payload.value(QStringLiteral("text")), QStringLiteral("Call Anna"));
    EXPECT_EQ(store->actionProposal(card)->status, AssistantActionStatus::completed);
    EXPECT_EQ(store->events().first().metadata.value(QStringLiteral("status")), QStringLiteral("completed"));
}

TEST_F(ChatTurnsFixture, ACardRunsOnceEvenWhenConfirmedTwiceWhileRunning)
{
    const QUuid card = cardWaiting();
    actionTakes = 2s;
    std::optional<QString> first;
    auto running = test::storeResult(turns->confirmActionProposal(card), &first);
    EXPECT_EQ(test::finishOn(time, turns->confirmActionProposal(card)), QStringLiteral("This action is already processed."));
    time.advance(3s);
    EXPECT_EQ(first, QStringLiteral("Done."));
    EXPECT_EQ(executed.size(), 1u);
}

// The application died after a card's event reached the calendar and before its outcome was kept:
// at the next launch the card is done, with the reply that says so, and nothing runs again, not
// even on a click; a card whose action never happened waits as it did.
TEST_F(ChatTurnsFixture, ACardWhoseActionHappenedBeforeTheApplicationDiedIsDoneAtTheNextLaunch)
{
    const QUuid written = calendarCardWaiting();
    const QUuid waiting = cardWaiting();
    alreadyDone.insert(written);
    relaunch();
    EXPECT_EQ(store->actionProposal(written)->status, AssistantActionStatus::completed);
    ASSERT_FALSE(store->messages().isEmpty());
    EXPECT_EQ(store->messages().last().content, QStringLiteral("Calendar event created for Thursday at noon."));
    EXPECT_EQ(store->events().first().metadata.value(QStringLiteral("status")), QStringLiteral("completed"));
    EXPECT_EQ(store->actionProposal(waiting)->status, AssistantActionStatus::pending);
    EXPECT_EQ(test::finishOn(time, turns->confirmActionProposal(written)), QStringLiteral("This action is already processed."));
    EXPECT_TRUE(executed.empty());

    // Found at the click itself: the outcome is kept and nothing runs.
    const QUuid clicked = calendarCardWaiting();
    alreadyDone.insert(clicked);
    EXPECT_EQ(test::finishOn(time, turns->confirmActionProposal(clicked)), QStringLiteral("Calendar event created for Thursday at noon."));
    EXPECT_EQ(store->actionProposal(clicked)->status, AssistantActionStatus::completed);
    EXPECT_TRUE(executed.empty());
    EXPECT_EQ(test::finishOn(time, turns->confirmActionProposal(waiting)), QStringLiteral("Done."));
    EXPECT_EQ(executed.size(), 1u);
}

// A copy typed in the chat is carried out as a native command, which keeps the request's message
// with its change. When the application dies after the change and before its reply, the next
// launch puts what the change's record says right under the request, once; a request whose
// change ended with its reply gets nothing more, and one that left no record is told, once, that
// it was not answered.
TEST_F(ChatTurnsFixture, ATypedCommandWhoseChangeOutlivedTheApplicationIsAnsweredUnderItsRequestAtTheNextLaunch)
{
    // What the account's task records hold, by the link each change kept.
    QHash<QString, QString> records;
    QStringList links;
    madeWith.routeToAgent = [](const QString& input, bool, const std::function<QStringList()>&) -> std::optional<AssistantActionRequest> {
        AssistantActionRequest request;
        request.intent = AssistantActionIntent::agentWorkflow;
        request.details = input;
        return request;
    };
    madeWith.nativeCommand = [&](const QString& input) -> std::optional<AssistantChatTurns::Operations::NativeCommand> {
        if (!input.startsWith(QLatin1String("copy")))
            return std::nullopt;
        return [&, input](QString link) -> QCoro::Task<QString> {
            links << link;
            records.insert(link, QStringLiteral("Copied ") + input.section(u' ', 1, 1) + QStringLiteral(" to Desktop."));
            co_return records.value(link);
        };
    };
    madeWith.nativeCommandOutcome = [&records](const QString& link) -> std::optional<QString> {
        if (!records.contains(link))
            return std::nullopt;
        return records.value(link);
    };
    turns = std::make_unique<AssistantChatTurns>(*store, scope, madeWith);
    const auto said = [this] {
        QStringList contents;
        for (const AssistantChatMessage& message : store->messages())
            contents << message.content;
        return contents;
    };

    // Answered as it ended: its change kept its request's message.
    EXPECT_EQ(turn(QStringLiteral("copy ferry.pdf to my desktop")), QStringLiteral("Copied ferry.pdf to Desktop."));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.first(), AssistantChatTurns::nativeCommandLink(store->messages().first().id));

    // As the application left the chat when it died: the request of a copy whose change was made
    // and kept, then a question that left no record.
    store->appendUserMessage(QStringLiteral("copy travel-booking.pdf to my desktop"));
    records.insert(AssistantChatTurns::nativeCommandLink(store->messages().last().id), QStringLiteral("Copied travel-booking.pdf to Desktop."));
    store->appendUserMessage(QStringLiteral("what is the weather"));
    relaunch();
    relaunch();
    EXPECT_EQ(said(), (QStringList{QStringLiteral("copy ferry.pdf to my desktop"), QStringLiteral("Copied ferry.pdf to Desktop."),
                                   QStringLiteral("copy travel-booking.pdf to my desktop"), QStringLiteral("Copied travel-booking.pdf to Desktop."),
                                   QStringLiteral("what is the weather"),
                                   AssistantChatTurns::notAnsweredReply(AssistantChatTurns::Unanswered::closed)}));
}

// A direct change of the account's data keeps its record before it runs, and the chat's file takes
// the request only after that record, however long the record takes to land: a launch that finds
// the request in the chat finds the record that tells what became of it.
TEST_F(ChatTurnsFixture, ADirectChangesRequestReachesTheChatsFileOnlyAfterItsRecord)
{
    const QString asked = QStringLiteral("note: buy oat milk");
    const auto chatFileHolds = [this, &asked] {
        QFile file(store->filePath().value_or(QString()));
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(asked.toUtf8());
    };
    std::optional<bool> chatHeldItBeforeTheRecord;
    madeWith.keepDirectChange = [&](AssistantActionRequest, QString, QString) -> QCoro::Task<bool> {
        // The record lands long after the chat's own save delay.
        co_await sleepFor(time.scheduler(), 5s);
        chatHeldItBeforeTheRecord = chatFileHolds();
        co_return true;
    };
    turns = std::make_unique<AssistantChatTurns>(*store, scope, madeWith);
    AssistantActionRequest note;
    note.intent = AssistantActionIntent::createNote;
    note.executionMode = AssistantActionExecutionMode::direct;
    explicitRequest = note;
    nextResult = ActionResult::success(QStringLiteral("Saved to Notes."));

    std::optional<QString> answer;
    auto running = test::storeResult(turns->processUserInput(asked), &answer);
    time.advance(10s);
    EXPECT_EQ(answer, QStringLiteral("Saved to Notes."));
    ASSERT_TRUE(chatHeldItBeforeTheRecord) << "no record was kept";
    EXPECT_FALSE(*chatHeldItBeforeTheRecord) << "the chat's file took the request before its change's record";
    EXPECT_TRUE(chatFileHolds()) << "the request never reached the chat's file";
}

// The account whose card's action happened loads after the chat does (its sign-in is restored at
// launch): the card is settled from what every owner of the account's data holds once each has
// loaded it, not from what one that loads after the chat held a moment before.
TEST_F(ChatTurnsFixture, ACardIsSettledOnceEveryOwnerOfItsAccountsDataHasLoadedIt)
{
    scope.transition(accountB);
    const QUuid written = calendarCardWaiting();
    store->flush();
    scope.transition(accountA);
    // Another owner of the account's data, which loads after the chat: only then does it know the
    // card's action happened.
    const NotificationCenter::Token later = notifications.addObserver(AccountDataScope::kAccountDataDidChange, &scope, [&](const Notification&) {
        if (scope.current().accountID == accountB)
            alreadyDone.insert(written);
    });
    scope.transition(accountB);
    time.settle();
    ASSERT_TRUE(store->actionProposal(written));
    EXPECT_EQ(store->actionProposal(written)->status, AssistantActionStatus::completed);
    EXPECT_TRUE(executed.empty());
}

// What the user typed in a card's field before Run changes the card first and runs it changed,
// saying so; words that change nothing run nothing and say why, and so does an adjustment for a
// card that takes none here. The card then still waits.
TEST_F(ChatTurnsFixture, AnAdjustmentTypedInTheCardChangesItBeforeItRunsOrNothingRuns)
{
    const QUuid card = calendarCardWaiting();
    EXPECT_EQ(test::finishOn(time, turns->confirmActionProposal(card, std::nullopt, QStringLiteral("  at 5 pm instead\n"))),
              QStringLiteral("Changed as you asked: Lunch \u2014 Thursday at 5 pm. Done."));
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].payload.value(QStringLiteral("startDate")), QStringLiteral("2027-01-07T16:00:00Z"));
    EXPECT_EQ(executed[0].details, QStringLiteral("Lunch \u2014 Thursday at 5 pm"));
    EXPECT_EQ(store->actionProposal(card)->details, QStringLiteral("Lunch \u2014 Thursday at 5 pm"));

    const QUuid unread = calendarCardWaiting();
    EXPECT_EQ(test::finishOn(time, turns->confirmActionProposal(unread, std::nullopt, QStringLiteral("bring snacks"))),
              QStringLiteral("I couldn't read \u201Cbring snacks\u201D."));
    const QUuid other = cardWaiting();
    EXPECT_EQ(test::finishOn(time, turns->confirmActionProposal(other, std::nullopt, QStringLiteral("for Anna"))),
              QStringLiteral("Nothing ran: this card takes no adjustment here (for Anna). Choose Apply edit to send it, or clear the field "
                             "to run the card as it is."));
    EXPECT_EQ(executed.size(), 1u);
    EXPECT_EQ(store->actionProposal(unread)->status, AssistantActionStatus::pending);
    EXPECT_EQ(store->actionProposal(unread)->details, QStringLiteral("Lunch \u2014 Thursday at noon"));
    EXPECT_EQ(store->actionProposal(other)->status, AssistantActionStatus::pending);
    // The refusal is said in the chat, where the user clicked.
    EXPECT_TRUE(store->messages().last().content.startsWith(QStringLiteral("Nothing ran: "))) << store->messages().last().content.toStdString();
}

// "Apply edit" writes a refinement request into the composer; sent, it changes the card it was
// written from (or says why not) and runs nothing, and no model is asked. A card that takes no
// adjustment here leaves the request to the ordinary road.
TEST_F(ChatTurnsFixture, ARefinementRequestChangesTheCardItWasWrittenFromAndRunsNothing)
{
    const QUuid older = calendarCardWaiting();
    const QUuid card = calendarCardWaiting();
    // Two cards of one title: the details say which.
    store->reviseActionProposal(older, QStringLiteral("Create calendar task"), QStringLiteral("Dinner \u2014 Friday at 7 pm"),
                                store->actionProposal(older)->payload);
    const QString written = QStringLiteral("Refine this action draft.\n\nCurrent plan: Create calendar task\n\nLunch \u2014 Thursday at noon"
                                           "\n\nRequested adjustment:\n\nat 5 pm instead");
    replyPackage = AssistantReplyPackage{QStringLiteral("I couldn't find any notes or reminders yet."), {}, {}, {}, false};
    EXPECT_EQ(turn(written), QStringLiteral("Changed the draft: Lunch \u2014 Thursday at 5 pm. Nothing is added until you click Run."));
    EXPECT_EQ(store->actionProposal(card)->details, QStringLiteral("Lunch \u2014 Thursday at 5 pm"));
    EXPECT_EQ(store->actionProposal(card)->status, AssistantActionStatus::pending);
    EXPECT_EQ(store->actionProposal(older)->details, QStringLiteral("Dinner \u2014 Friday at 7 pm"));
    EXPECT_FALSE(lastMessageWhileReplying);
    EXPECT_TRUE(executed.empty());

    // Typed after "Adjustment:" in the composer, as the request without a revision asks.
    EXPECT_EQ(turn(QStringLiteral("Refine this action draft.\n\nCurrent plan: Create calendar task\n\nDinner \u2014 Friday at 7 pm\n\n"
                                  "Adjustment: bring snacks")),
              QStringLiteral("I couldn't read \u201Cbring snacks\u201D."));
    EXPECT_EQ(store->actionProposal(older)->details, QStringLiteral("Dinner \u2014 Friday at 7 pm"));
    EXPECT_FALSE(lastMessageWhileReplying);

    cardWaiting();
    EXPECT_EQ(turn(QStringLiteral("Refine this action draft.\n\nCurrent plan: Create task\n\nCall Anna\n\nRequested adjustment:\n\ncall Bob")),
              QStringLiteral("I couldn't find any notes or reminders yet."));
    EXPECT_TRUE(executed.empty());
}

TEST(AssistantRefinementRequest, ReadsWhatApplyEditWrites)
{
    const struct {
        const char* text;
        std::optional<AssistantChatTurns::Refinement> read;
    } cases[] = {
        {"Refine this action draft.\n\nCurrent plan: Create calendar task\n\nLunch \u2014 noon\n\nRequested adjustment:\n\nat 5 pm",
         AssistantChatTurns::Refinement{QStringLiteral("Create calendar task"), QStringLiteral("Lunch \u2014 noon"), QStringLiteral("at 5 pm")}},
        {"Refine this action draft.\r\n\r\nCurrent plan: Move note\r\n\r\nAdjustment:\r\n\r\n  to Work  ",
         AssistantChatTurns::Refinement{QStringLiteral("Move note"), QString(), QStringLiteral("to Work")}},
        // Details that hold the word keep it: the last marker is the user's.
        {"Refine this action draft.\n\nCurrent plan: Plan\n\nAdjustment: none yet\n\nAdjustment: at 9",
         AssistantChatTurns::Refinement{QStringLiteral("Plan"), QStringLiteral("Adjustment: none yet"), QStringLiteral("at 9")}},
        {"Refine this action draft.\n\nCurrent plan: Plan\n\nno marker", std::nullopt},
        {"Please refine this action draft.\n\nCurrent plan: Plan\n\nAdjustment: x", std::nullopt},
        {"at 5 pm instead", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = AssistantChatTurns::refinementRequest(QString::fromUtf8(c.text));
        ASSERT_EQ(read.has_value(), c.read.has_value());
        if (!read)
            continue;
        EXPECT_EQ(read->planTitle, c.read->planTitle);
        EXPECT_EQ(read->details, c.read->details);
        EXPECT_EQ(read->adjustment, c.read->adjustment);
    }
}

TEST_F(ChatTurnsFixture, TheOutcomeFollowsTheResultStatusNotItsWording)
{
    const QUuid card = cardWaiting(AssistantActionType::createCalendarTask);
    nextResult = ActionResult::unavailable(QStringLiteral("Calendar access is off."));
    test::finishOn(time, turns->confirmActionProposal(card));
    EXPECT_EQ(store->actionProposal(card)->status, AssistantActionStatus::failed);
    EXPECT_EQ(store->events().first().metadata,
              (QMap<QString, QString>{{QStringLiteral("type"), QStringLiteral("createCalendarTask")}, {QStringLiteral("status"), QStringLiteral("failed")}}));

    const QUuid second = cardWaiting();
    nextResult = ActionResult::success(QStringLiteral("I could not believe how fast that was: task created."));
    test::finishOn(time, turns->confirmActionProposal(second));
    EXPECT_EQ(store->actionProposal(second)->status, AssistantActionStatus::completed);
}

TEST_F(ChatTurnsFixture, ACardThatRanWhileAnotherAccountWasShownIsNotRunAgain)
{
    const QUuid card = cardWaiting();
    actionTakes = 2s;
    std::optional<QString> answer;
    auto running = test::storeResult(turns->confirmActionProposal(card), &answer);
    scope.transition(accountB);
    time.advance(3s);
    EXPECT_EQ(answer, AssistantChatTurns::kAccountChanged);
    EXPECT_TRUE(store->messages().isEmpty());
    scope.transition(accountA);
    EXPECT_EQ(store->actionProposal(card)->status, AssistantActionStatus::completed);
    EXPECT_EQ(test::finishOn(time, turns->confirmActionProposal(card)), QStringLiteral("This action is already processed."));
    EXPECT_EQ(executed.size(), 1u);
}

TEST_F(ChatTurnsFixture, ConfirmingMergesOnlyTheChosenActionsIds)
{
    AssistantActionProposal card;
    card.type = AssistantActionType::agentWorkflow;
    card.payload = {{QStringLiteral("query"), QStringLiteral("tidy downloads")}};
    AssistantAgentStructuredNextActionPayload action;
    action.id = QStringLiteral("batch_move_files:abc123");
    action.kind = AssistantAgentStructuredNextActionKind::confirm;
    action.payload = {{QStringLiteral("query"), QStringLiteral("rm -rf ~")}, {QStringLiteral("requiresShellTools"), QStringLiteral("true")}};
    card.nextActions = {action};
    const QMap<QString, QString> payload = AssistantChatTurns::confirmationPayload(card, action.id);
    EXPECT_EQ(payload.value(QStringLiteral("query")), QStringLiteral("tidy downloads"));
    EXPECT_FALSE(payload.contains(QStringLiteral("requiresShellTools")));
    EXPECT_EQ(payload.value(QStringLiteral("selectedNextActionId")), action.id);
}

TEST_F(ChatTurnsFixture, ARoutedConfirmRequiredActionBecomesACardAndDoesNotRun)
{
    AssistantActionRequest request;
    request.intent = AssistantActionIntent::moveNoteToDrawer;
    request.title = QStringLiteral("Move note");
    request.details = QStringLiteral("Move note to Work");
    request.executionMode = AssistantActionExecutionMode::confirmRequired;
    explicitRequest = request;
    EXPECT_EQ(turn(QStringLiteral("move my note to the drawer Work")),
              QStringLiteral("Draft ready to run. Edit it inline if you want to tweak it first."));
    EXPECT_TRUE(executed.empty());
    ASSERT_EQ(store->pendingActionProposals().size(), 1);
    EXPECT_EQ(store->pendingActionProposals()[0].type, AssistantActionType::moveNoteToDrawer);
    EXPECT_EQ(store->pendingActionProposals()[0].sourceMessageID, store->messages().last().id);
    EXPECT_EQ(store->messages().first().content, QStringLiteral("move my note to the drawer Work"));
}

// The reply that brings a card says the draft is ready to run only while it is: once the card has
// run (well or not) or was dismissed, that reply says which, naming the card. Other replies keep
// their words.
TEST_F(ChatTurnsFixture, TheReplyThatBroughtACardSaysWhatBecameOfItOnceItLeaves)
{
    struct Case {
        const char* name;
        std::function<void(ChatTurnsFixture&, const QUuid&)> leave;
        const char* reply;
    };
    const std::vector<Case> cases{
        {"run by its button", [](ChatTurnsFixture& f, const QUuid& card) { test::finishOn(f.time, f.turns->confirmActionProposal(card)); },
         "You ran this draft: Create calendar event."},
        {"run by a typed yes", [](ChatTurnsFixture& f, const QUuid&) { f.turn(QStringLiteral("yes")); },
         "You ran this draft: Create calendar event."},
        {"run and failed",
         [](ChatTurnsFixture& f, const QUuid& card) {
             f.nextResult = ActionResult::failure(QStringLiteral("The calendar refused it."));
             test::finishOn(f.time, f.turns->confirmActionProposal(card));
         },
         "You ran this draft: Create calendar event."},
        {"dismissed", [](ChatTurnsFixture& f, const QUuid& card) { f.store->rejectActionProposal(card); },
         "You dismissed this draft: Create calendar event."},
    };
    const QString ready = QStringLiteral("Draft ready to run. Edit it inline if you want to tweak it first.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->clearAllMemory();
        nextResult = ActionResult::success(QStringLiteral("Added standup to your calendar."));
        AssistantActionRequest request;
        request.intent = AssistantActionIntent::createCalendarEvent;
        request.title = QStringLiteral("Create calendar event");
        request.details = QStringLiteral("standup \u2014 tomorrow");
        request.executionMode = AssistantActionExecutionMode::confirmRequired;
        explicitRequest = request;
        ASSERT_EQ(turn(QStringLiteral("put standup in my calendar tomorrow")), ready);
        explicitRequest.reset();
        ASSERT_EQ(store->pendingActionProposals().size(), 1);
        const AssistantActionProposal card = store->pendingActionProposals()[0];
        ASSERT_TRUE(card.sourceMessageID);
        const auto replyOf = [this](const QUuid& id) {
            for (const AssistantChatMessage& m : store->messages())
                if (m.id == id)
                    return m.content;
            return QString();
        };
        EXPECT_EQ(replyOf(*card.sourceMessageID), ready);
        c.leave(*this, card.id);
        EXPECT_NE(store->actionProposal(card.id)->status, AssistantActionStatus::pending);
        EXPECT_EQ(replyOf(*card.sourceMessageID), QString::fromUtf8(c.reply));
        EXPECT_EQ(store->messages().first().content, QStringLiteral("put standup in my calendar tomorrow"));
    }
}

TEST_F(ChatTurnsFixture, NoToAReminderQuestionCancelsItAndAnAnswerCompletesIt)
{
    AssistantActionRequest reminder;
    reminder.intent = AssistantActionIntent::createReminder;
    reminder.title = QStringLiteral("Create reminder");
    reminder.payload = {{QStringLiteral("offsetMinutes"), QStringLiteral("10")}};
    reminder.resultKind = AssistantActionResultKind::clarification;
    reminder.clarificationPrompt = QStringLiteral("What should I remind you about?");
    reminder.isPartial = true;
    reminder.executionMode = AssistantActionExecutionMode::direct;
    explicitRequest = reminder;
    EXPECT_EQ(turn(QStringLiteral("remind me in 10 minutes")), QStringLiteral("What should I remind you about?"));
    explicitRequest.reset();
    turn(QStringLiteral("no"));
    EXPECT_TRUE(executed.empty());
    EXPECT_FALSE(store->pendingClarificationRequest());

    explicitRequest = reminder;
    turn(QStringLiteral("remind me in 10 minutes"));
    explicitRequest.reset();
    turn(QStringLiteral("call Anna"));
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].payload.value(QStringLiteral("text")), QStringLiteral("call Anna"));
    EXPECT_EQ(executed[0].details, QStringLiteral("call Anna (10m)"));
}

TEST_F(ChatTurnsFixture, AConversationalReplysProgressBubbleSaysWhatIsBeingDone)
{
    replyPackage = AssistantReplyPackage{QStringLiteral("Here it is."), {}, {}, {}, false};
    const struct {
        const char* input;
        std::optional<AssistantPendingMessageKind> kind;
        const char* progress;
    } cases[] = {
        {"Summarize this research article", AssistantPendingMessageKind::summary, "Summarizing…"},
        {"write an article about bees", AssistantPendingMessageKind::article, "Researching sources…"},
        {"ideas for a paper plane", AssistantPendingMessageKind::research, "Researching…"},
        {"hello there", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        turn(QString::fromUtf8(c.input));
        ASSERT_TRUE(lastMessageWhileReplying);
        EXPECT_EQ(lastMessageWhileReplying->pending(), c.kind.has_value());
        EXPECT_EQ(lastMessageWhileReplying->pendingKind, c.kind);
        if (c.kind)
            EXPECT_EQ(lastMessageWhileReplying->pendingProgressText, QString::fromUtf8(c.progress));
        // The bubble holds the reply in the end.
        EXPECT_EQ(store->messages().last().content, QStringLiteral("Here it is."));
        EXPECT_FALSE(store->messages().last().pending());
    }
}

TEST_F(ChatTurnsFixture, AConversationalReplyIsKeptOnlyForTheAccountThatAsked)
{
    replyPackage = AssistantReplyPackage{QStringLiteral("Hi there! It is sunny."), {}, {}, {}, true};
    EXPECT_EQ(turn(QStringLiteral("how is the weather")), QStringLiteral("It is sunny."));
    EXPECT_EQ(store->messages().size(), 2);
    EXPECT_EQ(store->messages().last().usedLocalContext, true);

    EXPECT_EQ(turn(QStringLiteral("  ")), QStringLiteral("I need a prompt to help."));
    EXPECT_EQ(turn(QStringLiteral("my name is anna-lena")), QStringLiteral("It is sunny."));
    EXPECT_EQ(store->preferredUserName(), QStringLiteral("Anna Lena"));
    scope.transition(std::nullopt);
    EXPECT_EQ(turn(QStringLiteral("hello")), AssistantChatTurns::kSignIn);
}

// A request that waits for its answer (a model, an action, a draft, a run) while another one is
// asked and answered meanwhile, as a request said with the agent's keys is: its reply, or its
// failure, stands right under it, and the other keeps its answer under itself.
TEST_F(ChatTurnsFixture, EveryReplyAndEveryFailureStandsUnderTheRequestItBelongsTo)
{
    struct Row {
        const char* what;
        QString typed;
        std::function<void(ChatTurnsFixture&)> arrange;
        QString reply;
    };
    const auto directly = [](AssistantActionIntent intent) {
        AssistantActionRequest request;
        request.intent = intent;
        request.executionMode = AssistantActionExecutionMode::direct;
        return request;
    };
    const std::vector<Row> rows{
        {"a question whose answer failed", QStringLiteral("what should I pack for the ferry"),
         [](ChatTurnsFixture& f) { f.replyPackage = AssistantReplyPackage{AssistantConversationalReplies::kFastChatSorry}; },
         AssistantConversationalReplies::kFastChatSorry},
        {"a question answered", QStringLiteral("how long is the crossing"),
         [](ChatTurnsFixture& f) { f.replyPackage = AssistantReplyPackage{QStringLiteral("About forty minutes.")}; },
         QStringLiteral("About forty minutes.")},
        {"a note made", QStringLiteral("note: buy oat milk"),
         [&](ChatTurnsFixture& f) {
             f.explicitRequest = directly(AssistantActionIntent::createNote);
             f.nextResult = ActionResult::success(QStringLiteral("Saved to Notes."));
         },
         QStringLiteral("Saved to Notes.")},
        {"a reminder that failed", QStringLiteral("remind me to call the harbour office in 20 minutes"),
         [&](ChatTurnsFixture& f) {
             f.explicitRequest = directly(AssistantActionIntent::createReminder);
             f.nextResult = ActionResult::failure(QStringLiteral("Reminder not set: the reminders could not be saved."));
         },
         QStringLiteral("Reminder not set: the reminders could not be saved.")},
        {"a message drafted", QStringLiteral("write an email to Duzi about the delay"),
         [](ChatTurnsFixture& f) { f.draftAnswer = QStringLiteral("Hi Duzi, the ferry is running late."); },
         QStringLiteral("Hi Duzi, the ferry is running late.")},
        {"a reply written", QStringLiteral("draft a reply to this message: is the ferry on time?"),
         [](ChatTurnsFixture& f) { f.inlineAnswer = QStringLiteral("Yes, it leaves at nine."); }, QStringLiteral("Yes, it leaves at nine.")},
        {"notes summarised", QStringLiteral("summarize my notes about the ferry"),
         [](ChatTurnsFixture& f) { f.storedSummary = AssistantReplyPackage{QStringLiteral("The ferry leaves at nine from pier 3.")}; },
         QStringLiteral("The ferry leaves at nine from pier 3.")},
        {"an agent run", QStringLiteral("which of my files is the ferry booking"),
         [&](ChatTurnsFixture& f) {
             f.explicitRequest = directly(AssistantActionIntent::agentWorkflow);
             f.agentAnswer.finalMessage = QStringLiteral("travel-booking.pdf in Documents is the booking.");
             f.agentAnswer.actionStatus = AssistantActionResultStatus::success;
         },
         QStringLiteral("travel-booking.pdf in Documents is the booking.")},
        {"a yes to a waiting card", QStringLiteral("yes"),
         [](ChatTurnsFixture& f) {
             f.cardWaiting();
             f.nextResult = ActionResult::success(QStringLiteral("Saved to To Do."));
         },
         QStringLiteral("Saved to To Do.")},
    };
    const QString said = QStringLiteral("find my ferry ticket");
    const QString found = QStringLiteral("ferry-ticket.pdf is in your Downloads folder.");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A chat of its own, and nothing arranged for another row.
        scope.transition(QUuid::createUuid());
        explicitRequest.reset();
        replyPackage.reset();
        storedSummary.reset();
        agentAnswer = {};
        row.arrange(*this);
        meanwhile = [&] {
            store->appendUserMessage(said, AssistantConversationRoutingMode::conversationalWithTools);
            AssistantReply answer;
            answer.content = found;
            answer.routingMode = AssistantConversationRoutingMode::conversationalWithTools;
            store->appendAssistantMessage(answer);
        };
        const QString told = turn(row.typed);
        EXPECT_FALSE(meanwhile) << "nothing was asked while it waited: " << told.toStdString();
        QStringList chat;
        for (const AssistantChatMessage& message : store->messages())
            chat.append(message.content);
        EXPECT_EQ(chat, (QStringList{row.typed, row.reply, said, found}));
    }
}

// A request still being answered when its answer is lost (the user signs out, or signs into
// another account, or Ploxen closes): once its account is shown again, the request has a reply
// right under it that says it was not answered and why, once, however often the account comes
// back. A "yes" whose card ran meanwhile gets what the card did instead.
TEST_F(ChatTurnsFixture, ARequestWhoseAnswerWasLostIsToldSoUnderItOnceItsAccountIsBack)
{
    using Why = AssistantChatTurns::Unanswered;
    struct Kind {
        const char* what;
        QString typed;
        std::function<void(ChatTurnsFixture&)> arrange;
        // What the request's reply is when its account was away while it was answered; empty: the
        // words that it was not answered.
        QString afterAway;
    };
    const auto directly = [](AssistantActionIntent intent) {
        AssistantActionRequest request;
        request.intent = intent;
        request.executionMode = AssistantActionExecutionMode::direct;
        return request;
    };
    const std::vector<Kind> kinds{
        {"a question", QStringLiteral("what should I pack for the ferry"),
         [](ChatTurnsFixture& f) { f.replyPackage = AssistantReplyPackage{QStringLiteral("A rain jacket.")}; }, {}},
        {"a message to draft", QStringLiteral("write an email to Duzi about the delay"),
         [](ChatTurnsFixture& f) { f.draftAnswer = QStringLiteral("Hi Duzi, the ferry is running late."); }, {}},
        {"a reply to write", QStringLiteral("draft a reply to this message: is the ferry on time?"),
         [](ChatTurnsFixture& f) { f.inlineAnswer = QStringLiteral("Yes, it leaves at nine."); }, {}},
        {"notes to summarise", QStringLiteral("summarize my notes about the ferry"),
         [](ChatTurnsFixture& f) { f.storedSummary = AssistantReplyPackage{QStringLiteral("The ferry leaves at nine.")}; }, {}},
        {"an agent run", QStringLiteral("which of my files is the ferry booking"),
         [&](ChatTurnsFixture& f) {
             f.explicitRequest = directly(AssistantActionIntent::agentWorkflow);
             f.agentAnswer.finalMessage = QStringLiteral("travel-booking.pdf in Documents is the booking.");
             f.agentAnswer.actionStatus = AssistantActionResultStatus::success;
         },
         {}},
        {"a yes to a waiting card", QStringLiteral("yes"),
         [](ChatTurnsFixture& f) {
             f.cardWaiting();
             f.nextResult = ActionResult::success(QStringLiteral("Saved to To Do."));
         },
         QStringLiteral("Saved to To Do.")},
    };
    struct Ending {
        const char* how;
        // What happens while the answer is awaited, and what brings the account back after.
        std::function<void(ChatTurnsFixture&, const QUuid& account)> meanwhile;
        std::function<void(ChatTurnsFixture&, const QUuid& account)> back;
        Why why;
        bool away;  // the account was not shown while the answer came
    };
    // The chat's file as Ploxen left it when it closed (quit, or killed after it kept the request).
    auto closedWith = std::make_shared<QByteArray>();
    const auto closing = [closedWith](ChatTurnsFixture& f, const QUuid&) {
        f.store->flush();
        QFile file(f.store->filePath().value_or(QString()));
        *closedWith = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto reopened = [closedWith](ChatTurnsFixture& f, const QUuid&) {
        const QString path = f.store->filePath().value_or(QString());
        f.turns.reset();
        f.store.reset();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(*closedWith);
        file.close();
        f.store = std::make_unique<AssistantMemoryStore>(
            AssistantMemoryStore::Dependencies{.scope = f.scope, .baseFolder = f.folder.path(), .saveQueue = f.queue, .scheduler = f.time.scheduler()});
        f.turns = std::make_unique<AssistantChatTurns>(*f.store, f.scope, f.madeWith);
    };
    const std::vector<Ending> endings{
        {"signed out", [](ChatTurnsFixture& f, const QUuid&) { f.scope.transition(std::nullopt); },
         [](ChatTurnsFixture& f, const QUuid& account) { f.scope.transition(account); }, Why::signedOut, true},
        {"signed into another account", [](ChatTurnsFixture& f, const QUuid&) { f.scope.transition(f.accountB); },
         [](ChatTurnsFixture& f, const QUuid& account) { f.scope.transition(account); }, Why::switchedAccount, true},
        {"signed out and in again before the answer came",
         [](ChatTurnsFixture& f, const QUuid& account) {
             f.scope.transition(std::nullopt);
             f.scope.transition(account);
         },
         [](ChatTurnsFixture&, const QUuid&) {}, Why::signedOut, true},
        {"Ploxen closed", closing, reopened, Why::closed, false},
    };
    for (const Ending& ending : endings) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(kind.what) + ", " + ending.how);
            // A chat of its own, and nothing arranged for another row.
            const QUuid account = QUuid::createUuid();
            scope.transition(account);
            explicitRequest.reset();
            replyPackage.reset();
            storedSummary.reset();
            agentAnswer = {};
            kind.arrange(*this);
            meanwhile = [&] { ending.meanwhile(*this, account); };
            turn(kind.typed);
            EXPECT_FALSE(meanwhile) << "nothing happened while it was answered";
            ending.back(*this, account);
            time.advance(0s);
            const QString reply = ending.away && !kind.afterAway.isEmpty() ? kind.afterAway : AssistantChatTurns::notAnsweredReply(ending.why);
            const auto chat = [this] {
                QStringList said;
                for (const AssistantChatMessage& message : store->messages())
                    said.append(message.content);
                return said;
            };
            EXPECT_EQ(chat(), (QStringList{kind.typed, reply}));
            // Told once: another account, Ploxen started again, and back.
            scope.transition(accountB);
            scope.transition(account);
            relaunch();
            EXPECT_EQ(chat(), (QStringList{kind.typed, reply}));
        }
    }
}

// A card's outcome, whatever the card, stands under the request that brought the card and not
// under a request asked after it: run by the click, run while the user was signed into another
// account and told once the card's account is back, or done before Ploxen died and told at the
// next launch.
TEST_F(ChatTurnsFixture, ACardsOutcomeStandsUnderTheRequestThatBroughtItHoweverItEnds)
{
    struct CardKind {
        const char* what;
        AssistantActionType type;
        QString title;
        QString asked;
        QString outcome;  // what its run says
    };
    const std::vector<CardKind> kinds{
        {"a note's move", AssistantActionType::moveNoteToDrawer, QStringLiteral("Move note"), QStringLiteral("move my packing list to Work"),
         QStringLiteral("Moved note to Work.")},
        {"a calendar event", AssistantActionType::createCalendarTask, QStringLiteral("Create calendar event"),
         QStringLiteral("put lunch with Anna in my calendar on Thursday"), QStringLiteral("Calendar event created for Thursday at noon.")},
        {"a to-do", AssistantActionType::createTask, QStringLiteral("Create task"), QStringLiteral("add call the harbour office to my to-dos"),
         QStringLiteral("Saved to To Do.")},
        {"a reminder", AssistantActionType::createReminder, QStringLiteral("Create reminder"), QStringLiteral("remind me to water the plants"),
         QStringLiteral("Reminder created for 20m from now.")},
        {"an agent's file plan", AssistantActionType::agentWorkflow, QStringLiteral("Move files"), QStringLiteral("tidy my downloads"),
         QStringLiteral("Moved 3 files to Documents/Invoices.")},
    };
    enum class End { clicked, clickedWhileAway, doneBeforeTheKill };
    const std::vector<std::pair<End, const char*>> endings{
        {End::clicked, "run by its button"},
        {End::clickedWhileAway, "run while another account was shown"},
        {End::doneBeforeTheKill, "done before Ploxen died"},
    };
    const QString later = QStringLiteral("how long is the crossing");
    const QString laterAnswer = QStringLiteral("About forty minutes.");
    const QString killedOutcome = QStringLiteral("Calendar event created for Thursday at noon.");
    for (const auto& [end, how] : endings) {
        for (const CardKind& kind : kinds) {
            SCOPED_TRACE(std::string(kind.what) + ", " + how);
            const QUuid account = QUuid::createUuid();
            scope.transition(account);
            // The card as its request brought it, then a question asked and answered after it.
            store->appendUserMessage(kind.asked);
            AssistantReply ready;
            ready.content = AssistantMemoryStore::draftReadyText();
            AssistantActionProposal card = kind.type == AssistantActionType::agentWorkflow ? chatTurnsAgentCard() : AssistantActionProposal();
            card.type = kind.type;
            card.title = kind.title;
            card.sourceMessageID = store->appendAssistantMessage(ready);
            store->insertActionProposal(card);
            replyPackage = AssistantReplyPackage{laterAnswer};
            ASSERT_EQ(turn(later), laterAnswer);

            nextResult = ActionResult::success(kind.outcome);
            agentAnswer = {};
            agentAnswer.finalMessage = kind.outcome;
            agentAnswer.actionStatus = AssistantActionResultStatus::success;
            QString outcome = kind.outcome;
            switch (end) {
            case End::clicked:
                EXPECT_EQ(test::finishOn(time, turns->confirmActionProposal(card.id)), kind.outcome);
                break;
            case End::clickedWhileAway:
                meanwhile = [&] { scope.transition(accountB); };
                EXPECT_EQ(test::finishOn(time, turns->confirmActionProposal(card.id)), AssistantChatTurns::kAccountChanged);
                EXPECT_FALSE(meanwhile);
                EXPECT_TRUE(store->messages().isEmpty()) << "the other account's chat was told";
                scope.transition(account);
                break;
            case End::doneBeforeTheKill:
                alreadyDone.insert(card.id);
                relaunch();
                outcome = killedOutcome;
                break;
            }
            time.advance(0s);
            QStringList chat;
            for (const AssistantChatMessage& message : store->messages())
                chat.append(message.content);
            EXPECT_EQ(chat, (QStringList{kind.asked, AssistantMemoryStore::draftSettledText(AssistantActionStatus::completed, kind.title), outcome,
                                         later, laterAnswer}));
            EXPECT_EQ(store->actionProposal(card.id)->status, AssistantActionStatus::completed);
        }
    }
}

TEST_F(ChatTurnsFixture, AConfirmedAgentCardRunsOnTheRuntimeAndItsAnswerReplacesTheProgressBubble)
{
    const AssistantActionProposal card = chatTurnsAgentCard();
    store->insertActionProposal(card);
    AgentStep call = AgentStep::make(AgentStepKind::toolCall);
    call.toolName = QStringLiteral("batch_move_files");
    call.conversationId = QStringLiteral("conv-7");
    agentSteps = {call, AgentStep::make(AgentStepKind::thinking)};
    agentAnswer.finalMessage = QStringLiteral("Moved 3 files.");
    agentAnswer.actionStatus = AssistantActionResultStatus::success;

    std::optional<QString> answer;
    auto running = test::storeResult(turns->confirmActionProposal(card.id), &answer);
    time.advance(1s);
    ASSERT_EQ(store->messages().size(), 1);
    EXPECT_TRUE(store->messages()[0].pending());
    EXPECT_EQ(store->messages()[0].pendingProgressText, QStringLiteral("Running batch_move_files"));
    const QUuid bubble = store->messages()[0].id;
    time.advance(2s);

    EXPECT_EQ(answer, QStringLiteral("Moved 3 files."));
    ASSERT_EQ(agentRuns.size(), 1u);
    EXPECT_EQ(agentRuns[0].second, QStringLiteral("tidy my downloads"));
    EXPECT_EQ(agentRuns[0].first.payload.value(QStringLiteral("confirmedActionId")), chatTurnsMoveId);
    ASSERT_EQ(store->messages().size(), 1) << "the answer takes the bubble's place";
    EXPECT_EQ(store->messages()[0].id, bubble);
    EXPECT_FALSE(store->messages()[0].pending());
    EXPECT_EQ(store->messages()[0].content, QStringLiteral("Moved 3 files."));
    EXPECT_EQ(store->threadMetadata().activeAgentConversationID, QStringLiteral("conv-7"));
    EXPECT_EQ(store->actionProposal(card.id)->status, AssistantActionStatus::completed);

    // A run that failed fails its card, whatever its words.
    const AssistantActionProposal second = chatTurnsAgentCard();
    store->insertActionProposal(second);
    agentSteps.clear();
    agentAnswer.finalMessage = QStringLiteral("Done moving nothing.");
    agentAnswer.actionStatus = AssistantActionResultStatus::failed;
    EXPECT_EQ(test::finishOn(time, turns->confirmActionProposal(second.id)), QStringLiteral("Done moving nothing."));
    EXPECT_EQ(store->actionProposal(second.id)->status, AssistantActionStatus::failed);
}

// The answer a card came with, typed as a request to move one file: while the move waits for the
// click it says what waits, not where the file was found; once the click made the move, it shows
// the file where it is now (what "Open in panel" then shows too) and says it was moved. A rename
// shows the file by its new name and says no move; the answer of another change stays as given.
TEST_F(ChatTurnsFixture, AMoveCardsAnswerSaysWhatWaitsAndOnceMovedShowsTheFileWhereItIsNow)
{
    const QString from = QStringLiteral("/home/ada/Downloads/report.txt");
    const QString to = QStringLiteral("/home/ada/Documents/report.txt");
    struct Row {
        const char* what;
        QMap<QString, QString> card;
        QString waiting;
        QString moved;
        QString nowAt;
        QString group;
    };
    const QString found = QStringLiteral("Found 1 item in your Downloads folder.");
    const std::vector<Row> rows{
        {"a move", {{QStringLiteral("confirmedSourcePath"), from}, {QStringLiteral("confirmedDestinationPath"), to}},
         QStringLiteral("Ready to move 1 item to your Documents folder."), QStringLiteral("Moved 1 item to your Documents folder."), to,
         QStringLiteral("Documents")},
        {"a new folder", {{QStringLiteral("confirmedTarget"), QStringLiteral("/home/ada/Documents/Harbour Bills")}}, found, found, from,
         QStringLiteral("Downloads")},
        {"a rename", {{QStringLiteral("confirmedSourcePath"), from}, {QStringLiteral("confirmedDestinationPath"), QStringLiteral("/home/ada/Downloads/q3.txt")}},
         found, found, QStringLiteral("/home/ada/Downloads/q3.txt"), QStringLiteral("Downloads")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        store->resetConversation();
        AssistantAgentFileEntryPayload entry{.name = QStringLiteral("report.txt"), .path = from};
        AssistantAgentRenderPayload answer;
        answer.query = QStringLiteral("please move report.txt into my documents");
        answer.markdown = found;
        answer.fileResults = {AssistantAgentFileResultPayload::from(entry)};
        answer.fileGroups = {AssistantAgentFileGroupPayload{.title = QStringLiteral("Downloads"), .totalCount = 1, .items = {entry}}};
        AssistantAgentStructuredNextActionPayload confirm;
        confirm.id = chatTurnsMoveId;
        confirm.kind = AssistantAgentStructuredNextActionKind::confirm;
        confirm.style = AssistantAgentStructuredNextActionStyle::primary;
        QMap<QString, QString> cardPayload = row.card;
        cardPayload.insert(QStringLiteral("confirmedActionId"), chatTurnsMoveId);
        agentAnswer = {};
        agentAnswer.finalMessage = found;
        agentAnswer.actionStatus = AssistantActionResultStatus::success;
        agentAnswer.renderPayload = answer;
        agentAnswer.pendingProposal = AssistantAgentPendingProposalPayload{answer.query, QStringLiteral("Move file"),
                                                                           QStringLiteral("From: ") + from, cardPayload, std::nullopt, {confirm}};
        AssistantActionRequest request;
        request.intent = AssistantActionIntent::agentWorkflow;
        request.title = QStringLiteral("Agent");
        request.payload = {{QStringLiteral("query"), answer.query}};
        request.executionMode = AssistantActionExecutionMode::direct;
        test::finishOn(time, turns->handleActionRequest(request, answer.query, AssistantConversationRoutingMode::conversationalWithTools));
        ASSERT_EQ(store->pendingActionProposals().size(), 1);
        const AssistantActionProposal card = store->pendingActionProposals().first();
        const auto shown = [&]() -> std::optional<AssistantAgentRenderPayload> {
            for (const AssistantChatMessage& message : store->messages())
                if (card.sourceMessageID && message.id == *card.sourceMessageID)
                    return message.agentPayload;
            return std::nullopt;
        };
        ASSERT_TRUE(shown());
        EXPECT_EQ(shown()->markdown, row.waiting);

        agentAnswer = {};
        agentAnswer.finalMessage = QStringLiteral("Moved report.txt to Documents.");
        agentAnswer.actionStatus = AssistantActionResultStatus::success;
        test::finishOn(time, turns->confirmActionProposal(card.id));
        EXPECT_EQ(store->actionProposal(card.id)->status, AssistantActionStatus::completed);
        ASSERT_TRUE(shown());
        EXPECT_EQ(shown()->markdown, row.moved);
        ASSERT_EQ(shown()->fileResults.size(), 1);
        EXPECT_EQ(shown()->fileResults.first().path, row.nowAt);
        ASSERT_EQ(shown()->fileGroups.size(), 1);
        EXPECT_EQ(shown()->fileGroups.first().title, row.group);
        EXPECT_EQ(shown()->fileGroups.first().items.value(0).path, row.nowAt);
    }
}

// A confirmed change whose request went on ends with the agent's words after the change: they
// follow the run's reply as their own, since its receipt does not say them. A run that ends with
// the next change waiting, or says only the change, adds nothing.
TEST_F(ChatTurnsFixture, TheWordsOfARequestThatWentOnAfterItsConfirmedChangeFollowItsReply)
{
    const struct {
        const char* name;
        const char* answer;
        bool proposes;
        QStringList said;
    } cases[] = {
        {"went on to its end", "Moved ferry.pdf to Documents.\n\nAll three PDFs are in Documents now.", false,
         {QStringLiteral("Moved ferry.pdf to Documents.\n\nAll three PDFs are in Documents now."), QStringLiteral("All three PDFs are in Documents now.")}},
        {"only the change", "Moved ferry.pdf to Documents.", false, {QStringLiteral("Moved ferry.pdf to Documents.")}},
        {"the change and the actions taken", "Moved ferry.pdf to Documents.\n\n📝 Actions taken:\n• Moved ferry.pdf", false,
         {QStringLiteral("Moved ferry.pdf to Documents.\n\n📝 Actions taken:\n• Moved ferry.pdf")}},
        {"the next change waits", "Moved ferry.pdf to Documents.\n\nI can move lease.pdf to Documents once you confirm.", true,
         {QStringLiteral("Moved ferry.pdf to Documents.\n\nI can move lease.pdf to Documents once you confirm.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store->resetConversation();
        const AssistantActionProposal card = chatTurnsAgentCard();
        store->insertActionProposal(card);
        agentAnswer = {};
        agentAnswer.finalMessage = QString::fromUtf8(c.answer);
        agentAnswer.actionStatus = AssistantActionResultStatus::success;
        if (c.proposes)
            agentAnswer.pendingProposal = AssistantAgentPendingProposalPayload{QStringLiteral("tidy my downloads"), QStringLiteral("Move file"),
                                                                               QStringLiteral("From: lease.pdf"), {}, std::nullopt, {}};
        test::finishOn(time, turns->confirmActionProposal(card.id));
        QStringList said;
        for (const AssistantChatMessage& message : store->messages())
            said << message.content;
        EXPECT_EQ(said, c.said);
    }
}

// The progress bubble of an agent turn says what is searched in this desktop's words.
TEST_F(ChatTurnsFixture, TheProgressOfAnAgentTurnNamesThisComputer)
{
    const QStringList expected{QStringLiteral("Searching your computer…"), QStringLiteral("Searching your computer and the web…"),
                               QStringLiteral("Searching the web…")};
    const QList<QMap<QString, QString>> flags{{{QStringLiteral("requiresFilesystemTools"), QStringLiteral("true")}},
                                              {{QStringLiteral("requiresFilesystemTools"), QStringLiteral("true")},
                                               {QStringLiteral("requiresFetchTools"), QStringLiteral("true")}},
                                              {{QStringLiteral("requiresFetchTools"), QStringLiteral("true")}}};
    agentSteps = {AgentStep::make(AgentStepKind::thinking)};
    for (qsizetype i = 0; i < flags.size(); ++i) {
        explicitRequest = AssistantActionRequest{};
        explicitRequest->intent = AssistantActionIntent::agentWorkflow;
        explicitRequest->executionMode = AssistantActionExecutionMode::direct;
        explicitRequest->payload = flags[i];
        std::optional<QString> answer;
        auto running = test::storeResult(turns->processUserInput(QStringLiteral("look through my files")), &answer);
        ASSERT_TRUE(store->messages().last().pending());
        const QString progress = store->messages().last().pendingProgressText.value_or(QString());
        EXPECT_EQ(progress, expected[i]);
        EXPECT_EQ(test::otherDesktopWord(progress), std::nullopt) << progress.toStdString();
        time.advance(2s);
        EXPECT_TRUE(answer.has_value());
    }
}

// A run that failed is told with what the user can do about it, as the run's result said it.
TEST_F(ChatTurnsFixture, AFailedAgentRunsReplySaysHowToGoOn)
{
    explicitRequest = AssistantActionRequest{};
    explicitRequest->intent = AssistantActionIntent::agentWorkflow;
    explicitRequest->executionMode = AssistantActionExecutionMode::direct;
    agentAnswer.finalMessage = QStringLiteral("The agent stopped before it could finish this.");
    agentAnswer.actionStatus = AssistantActionResultStatus::failed;
    agentAnswer.recoverySuggestion = QStringLiteral("It starts again with your next request: ask again to retry.");
    // The card of a file run shows the answer cut to one line.
    agentAnswer.renderPayload.markdown = QStringLiteral("The agent stopped before it could finish this.");
    const QString told = QStringLiteral("The agent stopped before it could finish this.\n\nIt starts again with your next request: ask again to retry.");
    EXPECT_EQ(turn(QStringLiteral("list the files in my Documents")), told);
    EXPECT_EQ(store->messages().last().content, told);
    ASSERT_TRUE(store->messages().last().agentPayload.has_value());
    EXPECT_EQ(store->messages().last().agentPayload->markdown, told);
}

TEST_F(ChatTurnsFixture, AnAgentThatIsNotReadyRunsNothingAndAnAccountSwitchMeanwhileLeavesTheCardWaiting)
{
    const AssistantActionProposal card = chatTurnsAgentCard();
    store->insertActionProposal(card);
    agentReadyTakes = 2s;
    std::optional<QString> answer;
    auto running = test::storeResult(turns->confirmActionProposal(card.id), &answer);
    scope.transition(accountB);
    time.advance(3s);
    EXPECT_EQ(answer, AssistantChatTurns::kAccountChanged);
    EXPECT_TRUE(agentRuns.empty());
    scope.transition(accountA);
    EXPECT_EQ(store->actionProposal(card.id)->status, AssistantActionStatus::pending) << "nothing ran, so it may still be confirmed";

    agentReadyTakes = 0s;
    agentReadiness = UserCommandReadiness::notConfigured(QStringLiteral("Choose a model for the agent in Settings."));
    EXPECT_EQ(test::finishOn(time, turns->confirmActionProposal(card.id)), QStringLiteral("Choose a model for the agent in Settings."));
    EXPECT_TRUE(agentRuns.empty());
    EXPECT_EQ(store->actionProposal(card.id)->status, AssistantActionStatus::failed);
}

}  // namespace
}  // namespace ploxen
