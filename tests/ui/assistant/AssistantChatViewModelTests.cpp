// The chat's view model over a real store and real turns: sending and its flags, a stopped or
// overtaken turn that never clears a newer one, a card confirmed only by the user's click with the
// runtime action they chose, dismissal, the refinement draft and copying a selected reply.

#include "ui/assistant/AssistantChatViewModel.h"

#include "assistant/AssistantChatTurns.h"
#include "platform/Async.h"
#include "platform/Clipboard.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/AssistantPayloadSamples.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "records/AppNotifications.h"
#include "ui/agent/AgentTurnContentModel.h"
#include "ui/assistant/AssistantBubbleSuggestions.h"
#include "ui/theme/PloxenQml.h"

#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QMouseEvent>

#include <optional>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

// Drives the chat's view model over a real message store and real turns, with fakes for the reply
// generator, the agent and the actions. A test calls the view model directly or sends mouse and
// key events to the chat page in a window, then reads the store, the recorded runs, the clipboard
// or the notifications. The fakes sleep on a virtual clock, so a turn's result appears only after
// time.advance. Page tests also let the event loop run between an input and its check, because
// layout and focus settle there.
struct AssistantChatViewModelFixture : ::testing::Test {
    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    test::VirtualTime time;
    // A reference to a queue that `time` hands out, so `time` has to be declared before it.
    ManualSerialQueue& queue = time.queue(QStringLiteral("assistant-memory"));
    InMemoryClipboard clipboard;
    std::unique_ptr<AssistantMemoryStore> store;
    // Built over *store, and declared after it so that it is destroyed first.
    std::unique_ptr<AssistantChatTurns> turns;
    // What the fake agent and the fake action were asked to run. A request is recorded as the run
    // starts, before its one-second sleep, so an empty list means that nothing was started at all.
    std::vector<AssistantActionRequest> agentRuns;
    std::vector<AssistantActionRequest> actionRuns;
    int cancelled = 0;

    AssistantChatViewModelFixture()
    {
        // The scope is moved to a fresh account before the store is built on it.
        scope.transition(QUuid::createUuid());
        store = std::make_unique<AssistantMemoryStore>(
            AssistantMemoryStore::Dependencies{.scope = scope, .baseFolder = folder.path(), .saveQueue = queue, .scheduler = time.scheduler()});
        AssistantChatTurns::Operations ops;
        // Each reply takes as many seconds as the text has words.
        ops.generateReply = [this](QString text, AccountDataLease) -> QCoro::Task<std::optional<AssistantReplyPackage>> {
            // Splitting at spaces gives one part more than there are spaces: "hello there" takes 2
            // seconds and "hi" takes 1. Even an empty text gives one part, so a reply never comes
            // at once and a test can look at the sending state.
            co_await sleepFor(time.scheduler(), std::chrono::seconds(text.split(QLatin1Char(' ')).size()));
            co_return AssistantReplyPackage{QStringLiteral("Reply to ") + text, {}, {}, {}, false};
        };
        // Ready at once, so an agent run adds no wait of its own before executeAgentWorkflow.
        ops.ensureAgentReady = [](bool) -> QCoro::Task<UserCommandReadiness> { co_return UserCommandReadiness::ready(); };
        ops.executeAgentWorkflow = [this](AssistantActionRequest request, QString,
                                          std::function<void(const AgentStep&)>) -> QCoro::Task<AssistantAgentExecutionOutcome> {
            agentRuns.push_back(request);
            co_await sleepFor(time.scheduler(), 1s);
            AssistantAgentExecutionOutcome run;
            run.finalMessage = QStringLiteral("Moved 3 files.");
            run.actionStatus = AssistantActionResultStatus::success;
            co_return run;
        };
        ops.executeAction = [this](AssistantActionRequest request, AccountDataLease) -> QCoro::Task<ActionResult> {
            actionRuns.push_back(request);
            co_await sleepFor(time.scheduler(), 1s);
            co_return ActionResult::success(QStringLiteral("Created."));
        };
        // Every card takes an adjustment: its details then end with it.
        ops.reviseAction = [](const AssistantActionProposal& card, const QString& adjustment)
            -> std::optional<Result<AssistantChatTurns::Operations::RevisedCard, QString>> {
            return Result<AssistantChatTurns::Operations::RevisedCard, QString>(
                AssistantChatTurns::Operations::RevisedCard{card.title, card.details + QStringLiteral(" \u2014 ") + adjustment, card.payload});
        };
        // Built last, because the operations are handed over at construction and have to be
        // complete by then.
        turns = std::make_unique<AssistantChatTurns>(*store, scope, ops);
    }

    // Each call makes a separate view model over the same store and turns: it shows the same
    // messages but keeps its own input text. Without `cancellable` no cancelTurn is bound, and
    // stop() then has nothing to call.
    std::unique_ptr<AssistantChatViewModel> model(bool cancellable = false)
    {
        AssistantChatViewModel::Services services{*store, *turns, notifications, &clipboard};
        if (cancellable)
            services.cancelTurn = [this] { ++cancelled; };
        return std::make_unique<AssistantChatViewModel>(std::move(services));
    }

    // Read from the view model's rows and not from the store, so it gives the texts the page would
    // list, oldest first.
    QStringList contents(const AssistantChatViewModel& vm) const
    {
        QStringList out;
        for (const QVariant& row : vm.messages())
            out << row.toMap().value(QStringLiteral("content")).toString();
        return out;
    }

    // Every card shown: above the conversation, then in the replies.
    QList<QVariantMap> cards(const AssistantChatViewModel& vm) const
    {
        QList<QVariantMap> out;
        for (const QVariant& card : vm.rootCards())
            out << card.toMap();
        for (const QVariant& row : vm.messages()) {
            for (const QVariant& card : row.toMap().value(QStringLiteral("cards")).toList())
                out << card.toMap();
        }
        return out;
    }

    // A file move the agent proposed; `native`: a task card confirmed with the same runtime action.
    QUuid fileCard(bool native = false)
    {
        AssistantActionProposal card;
        card.type = native ? AssistantActionType::createTask : AssistantActionType::agentWorkflow;
        // This decides which fake the card ends in: the agent's card with a file operation goes to
        // executeAgentWorkflow, the createTask card goes to executeAction.
        if (!native)
            card.fileOperation = AssistantFileOperationContext{.mode = AssistantFileOperationMode::execute};
        card.title = QStringLiteral("Move 3 files to Archive");
        card.details = QStringLiteral("a.pdf, b.pdf, c.pdf");
        AssistantAgentStructuredNextActionPayload move;
        // The id is the prefix and a colon followed by 64 characters. The tests compare it whole,
        // so a shortened or rewritten id would show.
        move.id = QStringLiteral("batch_move_files:") + QString(64, QLatin1Char('b'));
        // Not the wording a user sees: the card test below finds the button titled "Move files"
        // instead.
        move.label = QStringLiteral("Looks fine");
        move.kind = AssistantAgentStructuredNextActionKind::confirm;
        move.style = AssistantAgentStructuredNextActionStyle::primary;
        card.nextActions = {move};
        store->insertActionProposal(card);
        // The proposal's own id, by which a test later reads its status from the store after the
        // card has left the page.
        return card.id;
    }
};

TEST_F(AssistantChatViewModelFixture, ASendRunsOneTurnAndSettlesWithItsReply)
{
    auto vm = model();
    // The text is sent without its outer spaces and line break, so the stored message is "hello
    // there".
    vm->setInputText(QStringLiteral("  hello there \n"));
    vm->send();
    EXPECT_EQ(vm->inputText(), QString());
    EXPECT_TRUE(vm->isSending());
    EXPECT_FALSE(vm->canCancelCurrentRequest());  // nothing bound can stop it
    EXPECT_TRUE(vm->showsTypingIndicator());
    vm->sendPrompt(QStringLiteral("second"));  // ignored while the first runs
    // The two words take 2 seconds, so 3 are enough for the turn to end. Had the ignored prompt
    // been queued, its message would stand in the contents below.
    time.advance(3s);
    EXPECT_FALSE(vm->isSending());
    EXPECT_FALSE(vm->showsTypingIndicator());
    EXPECT_EQ(contents(*vm), (QStringList{"hello there", "Reply to hello there"}));

    // Nothing is left of this text after trimming, so send() starts no turn.
    vm->setInputText(QStringLiteral(" \n "));
    vm->send();
    EXPECT_FALSE(vm->isSending());
}

TEST_F(AssistantChatViewModelFixture, AStoppedTurnNeverClearsTheNewerOne)
{
    auto vm = model(true);
    vm->sendPrompt(QStringLiteral("one two three four five"));
    // True here because this model has a cancelTurn bound and a turn is running; both are needed.
    ASSERT_TRUE(vm->canCancelCurrentRequest());
    vm->stop();
    // The fake canceller only counts. It does not end the coroutine, so the stopped turn sleeps on
    // and finishes later, which is the case this test is about.
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(vm->isSending());

    // Both turns start at second 0, since the clock has not moved: the first needs 5 seconds for
    // its five words, this one 8. After 6 seconds only the first has ended, and after 6 + 3 = 9
    // both have.
    vm->sendPrompt(QStringLiteral("six seven eight nine ten eleven twelve eight"));
    time.advance(6s);  // the stopped turn ends now
    // The end of the old turn must leave the newer turn's flags alone; if it cleared them, the
    // user could send again in the middle of a reply.
    EXPECT_TRUE(vm->isSending());
    EXPECT_TRUE(vm->canCancelCurrentRequest());
    time.advance(3s);
    EXPECT_FALSE(vm->isSending());

    // The same turns seen through a model with no canceller: stop() leaves isSending set, and the
    // count stays at the 1 from before.
    auto unbound = model(false);
    unbound->sendPrompt(QStringLiteral("hi"));
    unbound->stop();
    EXPECT_TRUE(unbound->isSending());
    EXPECT_EQ(cancelled, 1);
    // The turn it could not stop runs to its end.
    time.advance(1s);
    EXPECT_FALSE(unbound->isSending());
}

TEST_F(AssistantChatViewModelFixture, ACardRunsOnlyOnTheClickWithTheChosenRuntimeAction)
{
    auto vm = model();
    fileCard();
    // A card that belongs to no reply is shown above the conversation, in rootCards.
    ASSERT_EQ(vm->rootCards().size(), 1);
    const QVariantList row = vm->rootCards()[0].toMap().value(QStringLiteral("nextActionRow")).toList();
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0].toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Move files"));
    EXPECT_EQ(row[0].toMap().value(QStringLiteral("nextActionId")).toString(), QStringLiteral("batch_move_files:") + QString(64, QLatin1Char('b')));
    // Dismissed so that the next card is the only one left and can be read at index 0.
    vm->reject(vm->rootCards()[0].toMap().value(QStringLiteral("id")).toString());

    const QUuid id = fileCard(true);
    const QString cardId = id.toString(QUuid::WithoutBraces).toUpper();
    // The task card has its runtime action among the two buttons of bottomRow, at index 1, while
    // the agent's card above had it in nextActionRow.
    const QVariantList bottom = vm->rootCards()[0].toMap().value(QStringLiteral("bottomRow")).toList();
    ASSERT_EQ(bottom.size(), 2);
    // Being proposed and shown has started nothing; the run must wait for the confirm below.
    EXPECT_TRUE(actionRuns.empty());
    vm->confirm(cardId, bottom[1].toMap().value(QStringLiteral("nextActionId")).toString());
    // In flight from the click itself, before the clock moves. This is what makes the second
    // confirm and the dismissal below have no effect.
    EXPECT_TRUE(vm->isInFlight(id));
    // cards() looks above the conversation as well as in the replies, so the check holds wherever
    // a running card stands.
    ASSERT_EQ(cards(*vm).size(), 1);
    EXPECT_TRUE(cards(*vm)[0].value(QStringLiteral("inFlight")).toBool());
    vm->confirm(cardId);  // a second click while it runs does nothing
    vm->reject(cardId);   // nor does a dismissal
    time.advance(2s);
    // One run, although confirm was called twice.
    ASSERT_EQ(actionRuns.size(), 1u);
    // The id passed to confirm reaches the action in its payload under confirmedActionId; without
    // it the action could not tell which button was chosen.
    EXPECT_EQ(actionRuns[0].payload.value(QStringLiteral("confirmedActionId")), QStringLiteral("batch_move_files:") + QString(64, QLatin1Char('b')));
    EXPECT_EQ(store->actionProposal(id)->status, AssistantActionStatus::completed);
    EXPECT_FALSE(vm->isInFlight(id));
    // A completed card leaves the page, but its proposal stays in the store, as the status check
    // above shows.
    EXPECT_TRUE(cards(*vm).isEmpty());
}

// The agent's own file move: the click hands the runtime action to the agent run, and the store
// outlives the run's progress reports intact.
TEST_F(AssistantChatViewModelFixture, AnAgentFileMoveRunsOnTheClick)
{
    auto vm = model();
    const QUuid id = fileCard();
    const QVariantList row = vm->rootCards()[0].toMap().value(QStringLiteral("nextActionRow")).toList();
    ASSERT_EQ(row.size(), 1);
    vm->confirm(id.toString(QUuid::WithoutBraces).toUpper(), row[0].toMap().value(QStringLiteral("nextActionId")).toString());
    // Readiness is answered at once and the run sleeps for 1 second, so 2 seconds see it through.
    time.advance(2s);
    ASSERT_EQ(agentRuns.size(), 1u);
    EXPECT_EQ(agentRuns[0].payload.value(QStringLiteral("confirmedActionId")), QStringLiteral("batch_move_files:") + QString(64, QLatin1Char('b')));
    EXPECT_EQ(store->actionProposal(id)->status, AssistantActionStatus::completed);
    // The agent's closing words become the chat's last message.
    EXPECT_EQ(contents(*vm).last(), QStringLiteral("Moved 3 files."));
}

TEST_F(AssistantChatViewModelFixture, DismissRevisionDraftAndTemplates)
{
    auto vm = model();
    const QUuid id = fileCard();
    const QString cardId = id.toString(QUuid::WithoutBraces).toUpper();
    // The draft is built from the card's title and details with the trimmed adjustment at the end.
    // It only fills the input: nothing is sent and the card stays as it was.
    vm->prepareRevisionDraft(cardId, QStringLiteral("  only PDFs \n"));
    EXPECT_EQ(vm->inputText(), QStringLiteral("Refine this action draft.\n\nCurrent plan: Move 3 files to Archive\n\n"
                                              "a.pdf, b.pdf, c.pdf\n\nRequested adjustment:\n\nonly PDFs"));
    vm->setInputText(QStringLiteral("buy milk"));
    // The template goes on a line of its own after what was typed, so "buy milk" is kept and
    // "note: " follows it.
    vm->applyTemplate(QStringLiteral("createNote"));
    EXPECT_EQ(vm->inputText(), QStringLiteral("buy milk\nnote: "));
    // A name that matches no template leaves the text alone.
    vm->applyTemplate(QStringLiteral("noSuchAction"));
    EXPECT_EQ(vm->inputText(), QStringLiteral("buy milk\nnote: "));

    vm->reject(cardId);
    // A dismissed proposal is kept with the status rejected and not removed, so it can still be
    // looked up while no card is shown for it.
    EXPECT_EQ(store->actionProposal(id)->status, AssistantActionStatus::rejected);
    EXPECT_TRUE(vm->rootCards().isEmpty());
    EXPECT_TRUE(agentRuns.empty());
}

TEST_F(AssistantChatViewModelFixture, CopyTakesOnlyASelectedReply)
{
    auto vm = model();
    vm->sendPrompt(QStringLiteral("hi"));
    time.advance(2s);
    const QVariantList rows = vm->messages();
    // One turn gives two rows: the user's message first, its reply second.
    ASSERT_EQ(rows.size(), 2);
    const QString userId = rows[0].toMap().value(QStringLiteral("id")).toString();
    const QString replyId = rows[1].toMap().value(QStringLiteral("id")).toString();

    // With nothing selected the copy reports false.
    EXPECT_FALSE(vm->copySelectedAssistantMessage());
    // The user's own message cannot be selected; the call is ignored and the selection stays
    // empty.
    vm->selectAssistantMessage(userId);
    EXPECT_EQ(vm->selectedAssistantMessageID(), QString());
    vm->selectAssistantMessage(replyId);
    EXPECT_TRUE(vm->copySelectedAssistantMessage());
    EXPECT_EQ(clipboard.text(), std::optional<QString>(QStringLiteral("Reply to hi")));

    // A reply that leaves the conversation is no longer selected.
    store->removeMessage(QUuid(replyId));
    EXPECT_EQ(vm->selectedAssistantMessageID(), QString());
}

// Searches depth first and gives the first visible match, or null. QQuickItem::isVisible is also
// false under a hidden parent, so nothing in a hidden part of the page is returned. An item
// scrolled out of view still counts as visible.
QQuickItem* assistantChatFind(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = assistantChatFind(child, name))
            return found;
    }
    return nullptr;
}

// Unlike assistantChatFind it takes hidden items too and goes on below a match, adding them in
// tree order. An empty result therefore means that the item was never made, not merely that it is
// hidden.
void assistantChatCollect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found)
{
    if (item->objectName() == name)
        found << item;
    for (QQuickItem* child : item->childItems())
        assistantChatCollect(child, name, found);
}

// The chat page over a view model in a shown 1024x768 window, with the QML warnings it gave.
struct AssistantChatShownPage {
    // Members are destroyed in reverse order, so the page goes first, then its window, and the
    // engine that made it last.
    QQmlEngine engine;
    QStringList warnings;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> page;

    explicit AssistantChatShownPage(AssistantChatViewModel& vm)
    {
        // The engine is prepared before the component is loaded, because the component resolves
        // its imports through it.
        PloxenQml::prepareEngine(engine);
        // Connected before the page is created, so that warnings from its first bindings are
        // caught as well.
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& e : list)
                warnings << e.toString();
        });
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/assistant/AssistantChatView.qml")));
        // The view model is given as an initial property, so the page's bindings find it on their
        // first evaluation. Had it been set after creation, they would first run without it and
        // could warn. If creation fails, the cast gives null and `page` stays empty.
        page.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue(static_cast<QObject*>(&vm))}})));
        // A failed load leaves its reason in `warnings`, which the tests print when they assert
        // that the page is there.
        if (!page) {
            warnings << component.errorString();
            return;
        }
        window.resize(1024, 768);
        // Makes the page a visual child of the window only; the unique_ptr still owns it.
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(1024, 768));
        window.show();
        test::processEvents();
    }
};

// Where to aim at `item` once the list has stood still for three frames: the list comes to its
// end over frames after a change, and a few turns of the event loop may all come before the next
// frame's layout (a busy machine then aimed where the item was before). Empty if it never settles.
std::optional<QPointF> whereItStandsStill(QQuickWindow& window, QQuickItem& item)
{
    // Worked out anew on each call, in scene coordinates, which for the window's events are the
    // window's own.
    const auto centre = [&] { return item.mapToScene(QPointF(item.width() / 2, item.height() / 2)); };
    QPointF at = centre();
    int still = 0;
    const QMetaObject::Connection settled = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] {
        const QPointF now = centre();
        // Counts frames in a row without movement and starts over on any move. With y at 400 and
        // then 380, 380, 380, 380 in the frames after, it goes 0, 1, 2, 3, and the last 380 is the
        // answer.
        still = now == at ? still + 1 : 0;
        at = now;
        // A scene in which nothing changes draws no further frames, so the next one has to be
        // asked for, until three still ones have been counted.
        if (still < 3)
            window.update();
    });
    window.update();
    const bool stood = test::waitUntil([&] { return still >= 3; });
    // The lambda holds this function's locals by reference; left connected, a later frame would
    // write to variables that no longer exist.
    QObject::disconnect(settled);
    return stood ? std::optional<QPointF>(at) : std::nullopt;
}

// The page as the user meets it: a click on the card's confirm button runs the card with the
// runtime action it shows, and dictation lands in the focused composer; no QML warnings.
TEST_F(AssistantChatViewModelFixture, ThePageConfirmsACardOnAClickAndTakesDictation)
{
    auto vm = model();
    const QUuid id = fileCard(true);
    AssistantChatShownPage shown(*vm);
    const std::unique_ptr<QQuickItem>& page = shown.page;
    QQuickWindow& window = shown.window;
    const QStringList& warnings = shown.warnings;
    // Without the page the pointers below would be null, so the test ends here and prints why the
    // load failed.
    ASSERT_TRUE(page) << warnings.join(QLatin1Char('\n')).toStdString();

    QQuickItem* confirm = assistantChatFind(page.get(), QStringLiteral("assistantCardConfirm"));
    ASSERT_TRUE(confirm);
    // The confirm button reads "Run", while the runtime action's id travels behind it.
    EXPECT_EQ(confirm->property("title").toString(), QStringLiteral("Run"));
    EXPECT_TRUE(actionRuns.empty());
    const std::optional<QPointF> still = whereItStandsStill(window, *confirm);
    ASSERT_TRUE(still) << "the card's Run never stood still";
    const QPointF centre = *still;
    // A click is a press and a release at the same point. In Qt, buttons() holds the button during
    // the press and no longer holds it in the release that lets it go, hence the two values.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, centre, window.mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
        test::processEvents();
    }
    time.advance(2s);
    test::processEvents();
    ASSERT_EQ(actionRuns.size(), 1u);
    EXPECT_EQ(actionRuns[0].payload.value(QStringLiteral("confirmedActionId")), QStringLiteral("batch_move_files:") + QString(64, QLatin1Char('b')));
    EXPECT_EQ(store->actionProposal(id)->status, AssistantActionStatus::completed);

    QQuickItem* composer = assistantChatFind(page.get(), QStringLiteral("assistantComposerInput"));
    ASSERT_TRUE(composer);
    // The composer takes the injected text while it has the focus, so the focus is given and the
    // events processed before the notification is posted.
    composer->forceActiveFocus();
    test::processEvents();
    AppNotifications::PloxenTextInputInjection injection;
    injection.text = QStringLiteral("remind me to call Anna");
    injection.target = AppNotifications::PloxenTextInputTarget::assistantComposer;
    // Posted on the notification centre that the view model was given. The text and its target
    // travel as userInfo, the way a real sender would pass them.
    notifications.post(QString(AppNotifications::ploxenTextInputInject), nullptr, injection.userInfo());
    test::processEvents();
    // Injected text only fills the composer, as typing would; it is not sent.
    EXPECT_EQ(vm->inputText(), QStringLiteral("remind me to call Anna"));
    EXPECT_EQ(warnings, QStringList());
}

// A reply is said to a screen reader as it arrives; one whose words were said already where the
// request was made (the hint of a copy or a find said on the agent's keys) stands in the chat but
// is not said again, whichever reply comes with it.
TEST_F(AssistantChatViewModelFixture, AReplyHeardWhereItWasAskedStandsInTheChatUnsaid)
{
    auto vm = model();
    AssistantChatShownPage shown(*vm);
    ASSERT_TRUE(shown.page) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    QQuickItem* news = assistantChatFind(shown.page.get(), QStringLiteral("assistantChatAnnouncement"));
    ASSERT_TRUE(news);
    // Read anew on each call, because the words change as replies arrive.
    const auto said = [&] { return news->property("words").toString(); };

    const QString copied = QStringLiteral("Copied boat-papers.pdf to Desktop.");
    const QString answered = QStringLiteral("The ferry leaves at nine.");
    store->appendUserMessage(QStringLiteral("copy the boat papers to my desktop"));
    AssistantReply heard;
    heard.content = copied;
    // The mark under test: this reply is shown like another but kept from the announcement.
    heard.heardAlready = true;
    store->appendAssistantMessage(heard);
    store->appendUserMessage(QStringLiteral("when does the ferry leave"));
    AssistantReply reply;
    reply.content = answered;
    // Both replies are in the store before the test lets the event loop run, so the page meets the
    // spoken and the unspoken one together and must choose by each reply's mark, not by which came
    // last.
    store->appendAssistantMessage(reply);
    // The words are set some time after the reply is stored, so the test waits for them instead of
    // processing events once.
    ASSERT_TRUE(test::waitUntil([&] { return !said().isEmpty(); })) << "no reply was said";
    // Compared whole: an announcement that joined the two replies would fail here.
    EXPECT_EQ(said(), answered);
    // Being left out of the announcement does not take the reply out of the conversation.
    EXPECT_TRUE(contents(*vm).contains(copied)) << contents(*vm).join(u'|').toStdString();
    EXPECT_EQ(shown.warnings, QStringList());
}

// Typed into a card's "Adjust request" field, the adjustment outlives the card being made anew (a
// reply arriving meanwhile) and goes with the click on Run: the card runs as it changes it.
TEST_F(AssistantChatViewModelFixture, AnAdjustmentTypedInACardOutlivesARebuildAndGoesWithItsRun)
{
    auto vm = model();
    const QUuid id = fileCard(true);
    AssistantChatShownPage shown(*vm);
    ASSERT_TRUE(shown.page) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    QQuickItem* field = assistantChatFind(shown.page.get(), QStringLiteral("assistantCardRevision"));
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    test::processEvents();
    // Typed through the window as key events and not set as a property, so the text takes the road
    // of real typing. The key code is 0 because the field takes the character from the event's
    // text.
    for (const QChar c : QStringLiteral("at 5 pm instead")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&shown.window, &press);
        QCoreApplication::sendEvent(&shown.window, &release);
    }
    test::processEvents();
    AssistantReply reply;
    reply.content = QStringLiteral("Something else entirely.");
    store->appendAssistantMessage(reply);
    test::processEvents();
    // Looked up again, since the new reply may have made the card anew and the old pointer may
    // then be dangling.
    field = assistantChatFind(shown.page.get(), QStringLiteral("assistantCardRevision"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("at 5 pm instead"));

    QQuickItem* confirm = assistantChatFind(shown.page.get(), QStringLiteral("assistantCardConfirm"));
    ASSERT_TRUE(confirm);
    // Aimed once the list has laid out the reply that came after the card.
    const std::optional<QPointF> still = whereItStandsStill(shown.window, *confirm);
    ASSERT_TRUE(still) << "the card's Run never stood still";
    const QPointF centre = *still;
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, centre, shown.window.mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&shown.window, &event);
        test::processEvents();
    }
    time.advance(2s);
    test::processEvents();
    ASSERT_EQ(actionRuns.size(), 1u);
    // The adjustment was never submitted by itself; the click on Run takes it along, reviseAction
    // puts it after the details, and the action receives the revised card.
    EXPECT_EQ(actionRuns[0].details, QStringLiteral("a.pdf, b.pdf, c.pdf \u2014 at 5 pm instead"));
    EXPECT_EQ(store->actionProposal(id)->status, AssistantActionStatus::completed);
    // The closing message names the changed details first and then gives the action's own result,
    // "Created.".
    EXPECT_EQ(contents(*vm).last(), QStringLiteral("Changed as you asked: a.pdf, b.pdf, c.pdf \u2014 at 5 pm instead. Created."));
    EXPECT_EQ(shown.warnings, QStringList());
}

// A long chat of agent answers opens at its newest one, and only the answers on screen make
// their content; no QML warnings.
TEST_F(AssistantChatViewModelFixture, ALongChatOpensAtItsNewestAnswerMakingOnlyTheAnswersOnScreen)
{
    constexpr int answers = 40;
    for (int i = 0; i < answers; ++i) {
        AssistantReply reply;
        reply.content = QStringLiteral("Sorted the files (%1)").arg(i);
        reply.agentPayload = test::sampleRenderPayload(6);
        ASSERT_TRUE(store->appendAssistantMessage(reply));
    }
    // The model and the page are made after the store has been filled, so the page has to open on
    // a chat that is already long.
    auto vm = model();
    AssistantChatShownPage shown(*vm);
    ASSERT_TRUE(shown.page) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    QQuickItem* list = assistantChatFind(shown.page.get(), QStringLiteral("assistantChatMessages"));
    ASSERT_TRUE(list);

    const auto row = [list](int index) {
        QQuickItem* item = nullptr;
        // A Qt Quick ListView's itemAtIndex gives null for a row whose item has not been made,
        // which tells made rows from the rest.
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
        return item;
    };
    QQuickItem* newest = row(answers - 1);
    ASSERT_TRUE(newest);
    QList<QQuickItem*> bubbles;
    assistantChatCollect(newest, QStringLiteral("assistantBubble"), bubbles);
    EXPECT_EQ(bubbles.size(), 1);
    // Mapped into the list's coordinates, where the rectangle from (0, 0) to its width and height
    // is the part on screen. Touching it is enough, because a tall answer need not fit whole.
    const QRectF inList = newest->mapRectToItem(list, QRectF(0, 0, newest->width(), newest->height()));
    EXPECT_TRUE(inList.intersects(QRectF(0, 0, list->width(), list->height())));
    // The oldest answer is 39 rows away from the newest, so its item must not exist.
    EXPECT_FALSE(row(0));
    // A bound and not an exact count, because how many answers get made depends on their height.
    // Making content for all 40 would fail it.
    EXPECT_LT(vm->findChildren<AgentTurnContentModel*>().size(), 8);
    // The answers on screen are moves: their found files stay hidden, and are not made.
    QList<QQuickItem*> fileRows;
    assistantChatCollect(shown.page.get(), QStringLiteral("agentFileRow"), fileRows);
    EXPECT_TRUE(fileRows.isEmpty());
    // The rows are all there as data; only their items are left unmade.
    EXPECT_EQ(vm->messages().size(), answers);
    EXPECT_EQ(shown.warnings, QStringList());
}

// A click on a reply selects it; a click on the user's own bubble, or on the empty space beside
// it, changes nothing: a selected reply stays selected, and none is selected where none was.
TEST_F(AssistantChatViewModelFixture, OnlyAClickOnAReplySelectsAndNoOtherClickInTheChatDeselects)
{
    auto vm = model();
    vm->sendPrompt(QStringLiteral("hi"));
    time.advance(2s);
    ASSERT_EQ(vm->messages().size(), 2);
    const QString replyId = vm->messages()[1].toMap().value(QStringLiteral("id")).toString();
    AssistantChatShownPage shown(*vm);
    ASSERT_TRUE(shown.page) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    QQuickItem* user = assistantChatFind(shown.page.get(), QStringLiteral("assistantUserBubble"));
    QQuickItem* reply = assistantChatFind(shown.page.get(), QStringLiteral("assistantReplyBubble"));
    ASSERT_TRUE(user && reply);
    // Both places are taken before the first click, so this test relies on clicks and selection
    // not moving the bubbles.
    const std::optional<QPointF> onUser = whereItStandsStill(shown.window, *user);
    ASSERT_TRUE(onUser);
    const std::optional<QPointF> onReply = whereItStandsStill(shown.window, *reply);
    ASSERT_TRUE(onReply);
    // Left of the user's bubble, which hugs the right: the row is empty there.
    const QPointF besideUser(reply->mapToScene(QPointF(12, 0)).x(), onUser->y());
    // Guards the test itself: if the user's bubble reached this far left, the case "beside" would
    // repeat the case "on".
    ASSERT_FALSE(user->contains(user->mapFromScene(besideUser)));
    const auto click = [&](QPointF at) {
        for (const auto& [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton}, std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
            QMouseEvent event(type, at, shown.window.mapToGlobal(at), Qt::LeftButton, Qt::MouseButtons(buttons), Qt::NoModifier);
            QCoreApplication::sendEvent(&shown.window, &event);
            test::processEvents();
        }
    };
    const struct {
        const char* what;
        QPointF at;
        bool selectedBefore;
        bool selectedAfter;
    } cases[] = {
        {"the user's bubble, a reply selected", *onUser, true, true},
        {"the user's bubble, nothing selected", *onUser, false, false},
        {"beside the user's bubble, a reply selected", besideUser, true, true},
        {"the reply, nothing selected", *onReply, false, true},
        {"the selected reply", *onReply, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets its own starting selection, so it does not depend on the one before; an
        // empty id clears it.
        vm->selectAssistantMessage(c.selectedBefore ? replyId : QString());
        test::processEvents();
        click(c.at);
        // Compared with the reply's id and not just tested for being set, so selecting the user's
        // message would fail too.
        EXPECT_EQ(vm->selectedAssistantMessageID(), c.selectedAfter ? replyId : QString());
    }
    EXPECT_EQ(shown.warnings, QStringList());
}

// A bubble's toolbar makes its buttons only while it is in use: hovered, selected, voted on. At
// rest a picture of the buttons holds their place.
TEST_F(AssistantChatViewModelFixture, AToolbarMakesItsButtonsOnlyWhileInUse)
{
    auto vm = model();
    vm->sendPrompt(QStringLiteral("hi"));
    time.advance(2s);
    ASSERT_EQ(vm->messages().size(), 2);
    const QString replyId = vm->messages()[1].toMap().value(QStringLiteral("id")).toString();
    AssistantChatShownPage shown(*vm);
    ASSERT_TRUE(shown.page) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    // Counts items that exist, hidden or not, which is how the test tells a button that was not
    // made from one that is out of sight.
    const auto made = [&](const char* name) {
        QList<QQuickItem*> found;
        assistantChatCollect(shown.page.get(), QString::fromLatin1(name), found);
        return found.size();
    };
    // A move with no button held is hovering; it selects nothing, so the buttons it brings come
    // from the hover alone.
    const auto pointAt = [&](QPointF at) {
        QMouseEvent move(QEvent::MouseMove, at, shown.window.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&shown.window, &move);
        test::processEvents();
    };
    // Both bubbles have a toolbar from the start, while the buttons in them are still missing.
    EXPECT_EQ(made("assistantBubbleToolbar"), 2);
    for (const char* button : {"assistantBubbleCopy", "assistantBubbleThumbUp", "assistantBubbleThumbDown", "assistantBubbleResend",
                               "assistantBubbleEdit"})
        EXPECT_EQ(made(button), 0) << button;

    QQuickItem* reply = assistantChatFind(shown.page.get(), QStringLiteral("assistantReplyBubble"));
    ASSERT_TRUE(reply);
    pointAt(reply->mapToScene(QPointF(reply->width() / 2, reply->height() / 2)));
    EXPECT_EQ(made("assistantBubbleThumbUp"), 1);
    EXPECT_EQ(made("assistantBubbleCopy"), 1);
    // The reply's toolbar has votes and a copy button but no resend, and the user's bubble, not
    // hovered, has made none either.
    EXPECT_EQ(made("assistantBubbleResend"), 0);
    // Two pixels inside the window's lower right corner, away from the reply, so the hover ends
    // and the buttons are taken down again.
    pointAt(QPointF(shown.window.width() - 2, shown.window.height() - 2));
    EXPECT_EQ(made("assistantBubbleThumbUp"), 0);

    // Selected, its buttons are there and reachable by the keyboard; a vote keeps them, lit.
    vm->selectAssistantMessage(replyId);
    test::processEvents();
    QQuickItem* up = assistantChatFind(shown.page.get(), QStringLiteral("assistantBubbleThumbUp"));
    ASSERT_TRUE(up);
    // focusPolicy is a set of flags, so the Tab flag is masked out and compared; other ways of
    // taking the focus may be set beside it.
    EXPECT_EQ(up->property("focusPolicy").toInt() & Qt::TabFocus, int(Qt::TabFocus));
    // The signal is raised directly, without a mouse event, so no hover comes in that could keep
    // the buttons alive below.
    QMetaObject::invokeMethod(up, "clicked");
    test::processEvents();
    // With the selection cleared and the pointer elsewhere, the vote is the one thing left that
    // can hold the buttons.
    vm->selectAssistantMessage(QString());
    test::processEvents();
    // Looked up again, because a toolbar that changes state may have remade its buttons.
    up = assistantChatFind(shown.page.get(), QStringLiteral("assistantBubbleThumbUp"));
    ASSERT_TRUE(up);
    EXPECT_TRUE(up->property("isActive").toBool());
    EXPECT_TRUE(assistantChatFind(shown.page.get(), QStringLiteral("assistantFeedbackReasons")));
    EXPECT_EQ(shown.warnings, QStringList());
}

// An agent's answer that found two invoices, with the payload the panel opens.
AssistantReply assistantChatInvoicesAnswer()
{
    AssistantReply reply;
    reply.content = QStringLiteral("Found 2 invoices.");
    AssistantAgentRenderPayload payload;
    payload.query = QStringLiteral("find invoices");
    payload.markdown = QStringLiteral("Found 2 invoices.");
    // This payload is what gives a reply its way into the panel; a reply without one is text
    // alone.
    reply.agentPayload = payload;
    return reply;
}

}  // namespace
}  // namespace ploxen

namespace ploxen {

TEST_F(AssistantChatViewModelFixture, AnAgentAnswerOpensInThePanelWithItsOwnPayload)
{
    const AssistantReply reply = assistantChatInvoicesAnswer();
    const auto id = store->appendAssistantMessage(reply);
    ASSERT_TRUE(id);
    store->appendAssistantMessage(AssistantReply{.content = QStringLiteral("A plain reply.")});

    QList<AssistantAgentRenderPayload> opened;
    AssistantChatViewModel::Services services{*store, *turns, notifications, &clipboard};
    // Bound by hand, because model() leaves openInPanel unset, which the last check of this test
    // makes use of.
    services.openInPanel = [&](const AssistantAgentRenderPayload& p) { opened << p; };
    AssistantChatViewModel vm(std::move(services));
    const QVariantList rows = vm.messages();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].toMap().value(QStringLiteral("opensInPanel")).toBool());
    EXPECT_FALSE(rows[1].toMap().value(QStringLiteral("opensInPanel")).toBool());
    // A reply with no payload opens nothing, even when it is asked to by its id.
    vm.openInPanel(rows[1].toMap().value(QStringLiteral("id")).toString());
    EXPECT_TRUE(opened.isEmpty());
    // The id is in lower case here, while the card tests pass theirs in upper case; both forms are
    // understood.
    vm.openInPanel(id->toString(QUuid::WithoutBraces));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.constFirst().query, reply.agentPayload->query);
    EXPECT_EQ(opened.constFirst().markdown, reply.agentPayload->markdown);

    // An application that cannot open the panel offers no button.
    EXPECT_FALSE(model()->messages().constFirst().toMap().value(QStringLiteral("opensInPanel")).toBool());
}

// A lookup's answer lists the web pages it rests on under it, each opening its page; a saved
// note's citation and a source found only by its place are no web page to open.
TEST_F(AssistantChatViewModelFixture, AnAnswerListsItsWebSourcesAndEachOpensItsPage)
{
    const auto source = [](AssistantKnowledgeSourceType type, const char* title, const char* ref) {
        AssistantSourceReference reference;
        reference.sourceType = type;
        reference.title = QString::fromUtf8(title);
        reference.sourceRef = QString::fromUtf8(ref);
        return reference;
    };
    using T = AssistantKnowledgeSourceType;
    AssistantReply answer;
    answer.content = QStringLiteral("The Eiffel Tower was built from 1887 to 1889.");
    // Five references of which three get listed: the note and the javascript address are dropped,
    // and the numbered result is kept as a title with no address.
    answer.sourceRefs = QList<AssistantSourceReference>{
        source(T::research, "Eiffel Tower \u2013 history", "research:web:https://tower.example/history"),
        source(T::note, "Saved note", "note:6F9619FF-8B86-D011-B42D-00CF4FC964FF"),
        source(T::research, "", "research:web:https://fair.example/1889"),
        source(T::research, "A result without an address", "research:web:2"),
        source(T::research, "", "research:web:javascript:alert(1)"),
    };
    const auto answerId = store->appendAssistantMessage(answer);
    ASSERT_TRUE(answerId);
    store->appendAssistantMessage(AssistantReply{.content = QStringLiteral("A plain reply.")});

    QList<QUrl> opened;
    AssistantChatViewModel::Services services{*store, *turns, notifications, &clipboard};
    services.openAddress = [&](const QUrl& address) {
        opened << address;
        return true;
    };
    AssistantChatViewModel vm(std::move(services));
    const QVariantList rows = vm.messages();
    ASSERT_EQ(rows.size(), 2);
    QStringList listed;
    for (const QVariant& row : rows[0].toMap().value(QStringLiteral("sources")).toList())
        listed << row.toMap().value(QStringLiteral("title")).toString() + QStringLiteral(" | ") + row.toMap().value(QStringLiteral("address")).toString();
    // A source without a title is listed under its address, so the second row shows the address
    // twice.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Eiffel Tower \u2013 history | https://tower.example/history"),
                                   QStringLiteral("https://fair.example/1889 | https://fair.example/1889"),
                                   QStringLiteral("A result without an address | ")}));
    EXPECT_TRUE(rows[1].toMap().value(QStringLiteral("sources")).toList().isEmpty());

    const QString id = answerId->toString(QUuid::WithoutBraces);
    // The index counts the listed rows and not sourceRefs: 1 is the page that stands third among
    // the references. Row 2 has no address and 3 is past the end, so both give false and open
    // nothing.
    EXPECT_TRUE(vm.openSource(id, 0));
    EXPECT_TRUE(vm.openSource(id, 1));
    EXPECT_FALSE(vm.openSource(id, 2));
    EXPECT_FALSE(vm.openSource(id, 3));
    // A reply with no sources has no row 0 either.
    EXPECT_FALSE(vm.openSource(rows[1].toMap().value(QStringLiteral("id")).toString(), 0));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://tower.example/history")), QUrl(QStringLiteral("https://fair.example/1889"))}));

    // On the page: the list under the answer, and a click on a source opens its page.
    opened.clear();
    AssistantChatShownPage shown(vm);
    ASSERT_TRUE(shown.page) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    QList<QQuickItem*> buttons;
    assistantChatCollect(shown.page.get(), QStringLiteral("assistantReplySource"), buttons);
    QStringList titles;
    for (QQuickItem* button : buttons)
        titles << button->property("title").toString();
    // The buttons are collected in tree order, which has to match the order of the listed rows.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Eiffel Tower \u2013 history"), QStringLiteral("https://fair.example/1889"),
                                   QStringLiteral("A result without an address")}));
    ASSERT_FALSE(buttons.isEmpty());
    const std::optional<QPointF> still = whereItStandsStill(shown.window, *buttons.first());
    ASSERT_TRUE(still) << "the source never stood still";
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, *still, shown.window.mapToGlobal(*still), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&shown.window, &event);
        test::processEvents();
    }
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://tower.example/history"))});
    EXPECT_EQ(shown.warnings, QStringList());
    // An application that opens no pages lists them all the same.
    EXPECT_FALSE(model()->openSource(id, 0));
    // Listing does not depend on being able to open: a model with no openAddress still shows the
    // three rows.
    EXPECT_EQ(model()->messages().constFirst().toMap().value(QStringLiteral("sources")).toList().size(), 3);
}

// A reply that saved a note shows its chip with "Open note", which opens that note on the Notes
// page; a reference opens as a note or a web page only, and what nothing opens can be copied.
TEST_F(AssistantChatViewModelFixture, ASavedNotesChipOpensTheNoteItSaved)
{
    const QUuid note = QUuid::createUuid();
    AssistantSourceReference saved;
    saved.sourceType = AssistantKnowledgeSourceType::note;
    saved.title = QStringLiteral("Saved note");
    saved.sourceRef = QStringLiteral("note:") + note.toString(QUuid::WithoutBraces);
    store->appendAssistantMessage(AssistantReply{.content = QStringLiteral("Saved to Notes."), .sourceRefs = QList<AssistantSourceReference>{saved}});
    // The same words as the reply before but no reference, so the chip can be seen to follow from
    // the reference and not from the text.
    store->appendAssistantMessage(AssistantReply{.content = QStringLiteral("Saved to Notes.")});

    QList<QUrl> opened;
    AssistantChatViewModel::Services services{*store, *turns, notifications, &clipboard};
    services.openAddress = [&](const QUrl& address) {
        opened << address;
        return true;
    };
    AssistantChatViewModel vm(std::move(services));
    QList<QVariantMap> shown;
    const auto observer =
        notifications.addObserver(QString(AppNotifications::showNotes), nullptr, [&](const Notification& n) { shown << n.userInfo; });
    const QVariantList rows = vm.messages();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("savedNoteRef")).toString(), saved.sourceRef);
    EXPECT_EQ(rows[1].toMap().value(QStringLiteral("savedNoteRef")).toString(), QString());

    // What a reference opens: a note, a web page; nothing else.
    struct Reference {
        QString reference;
        bool opens;
    };
    const Reference references[] = {
        {saved.sourceRef, true},
        {QStringLiteral("https://tower.example/history"), true},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("research:web:2"), false},
        {QStringLiteral("https://"), false},
        {QString(), false},
    };
    for (const Reference& row : references)
        EXPECT_EQ(vm.openSourceReference(row.reference), row.opens) << row.reference.toStdString();
    // One notification and one address after the whole table: the refused references reported
    // false and also did nothing.
    EXPECT_EQ(shown, QList<QVariantMap>{AppNotifications::showNotesInfo(note)});
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://tower.example/history"))});
    // The text is copied without its outer spaces.
    EXPECT_TRUE(vm.copyText(QStringLiteral("  research:web:2 ")));
    EXPECT_EQ(clipboard.text(), QStringLiteral("research:web:2"));

    // On the page: the reply with its note has the button, the other none; a click opens the note.
    shown.clear();
    AssistantChatShownPage page(vm);
    ASSERT_TRUE(page.page) << page.warnings.join(QLatin1Char('\n')).toStdString();
    QList<QQuickItem*> buttons;
    // Hidden buttons are collected too, so the loop below keeps the visible ones: the reply with
    // no note may have the button made but hidden.
    assistantChatCollect(page.page.get(), QStringLiteral("assistantSavedNoteOpen"), buttons);
    QList<QQuickItem*> showing;
    for (QQuickItem* button : buttons) {
        if (button->isVisible())
            showing << button;
    }
    ASSERT_EQ(showing.size(), 1);
    EXPECT_EQ(showing.first()->property("title").toString(), QStringLiteral("Open note"));
    const std::optional<QPointF> still = whereItStandsStill(page.window, *showing.first());
    ASSERT_TRUE(still) << "the button never stood still";
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, *still, page.window.mapToGlobal(*still), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&page.window, &event);
        test::processEvents();
    }
    // `shown` was cleared before the page was built, so this single notification comes from the
    // click.
    EXPECT_EQ(shown, QList<QVariantMap>{AppNotifications::showNotesInfo(note)});
    EXPECT_EQ(page.warnings, QStringList());
}

TEST_F(AssistantChatViewModelFixture, AFileCardsManualRoadsPostStepsAndLeaveTheCardWaiting)
{
    AssistantActionProposal card;
    card.type = AssistantActionType::agentWorkflow;
    card.fileOperation = AssistantFileOperationContext{.mode = AssistantFileOperationMode::plan};
    card.title = QStringLiteral("Sort 3 invoices into Invoices");
    // The request that led to the card, stored in its payload under "query".
    card.payload.insert(QStringLiteral("query"), QStringLiteral("sort my invoices"));
    // Gives the card one button for each of the two manual ways, with an id and a kind that agree.
    for (const auto kind : {AssistantAgentStructuredNextActionKind::finder, AssistantAgentStructuredNextActionKind::terminal}) {
        AssistantAgentStructuredNextActionPayload action;
        action.id = kind == AssistantAgentStructuredNextActionKind::finder ? QStringLiteral("finder") : QStringLiteral("terminal");
        action.kind = kind;
        card.nextActions.append(action);
    }
    store->insertActionProposal(card);
    auto vm = model();
    // Gathered from both button rows, so the check does not depend on which row a button is placed
    // in.
    QStringList roles;
    for (const QVariantMap& shown : cards(*vm))
        for (const char* row : {"nextActionRow", "bottomRow"})
            for (const QVariant& button : shown.value(QString::fromLatin1(row)).toList())
                roles << button.toMap().value(QStringLiteral("role")).toString();
    EXPECT_TRUE(roles.contains(QStringLiteral("finder"))) << roles.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(roles.contains(QStringLiteral("terminal"))) << roles.join(QLatin1Char(',')).toStdString();

    const qsizetype before = vm->messages().size();
    // Each of the two calls posts one message and starts no run, so the count goes from `before`
    // to before + 1 and then before + 2.
    vm->useFinder(card.id.toString());
    EXPECT_EQ(vm->messages().size(), before + 1);
    vm->showTerminalCommands(card.id.toString());
    EXPECT_EQ(vm->messages().size(), before + 2);
    EXPECT_TRUE(agentRuns.empty());
    EXPECT_EQ(cards(*vm).size(), 1);  // still waiting for the user
}

TEST_F(AssistantChatViewModelFixture, TheSameFeedbackIsRecordedOnceInARow)
{
    const auto id = store->appendAssistantMessage(AssistantReply{.content = QStringLiteral("Call Ana, then book the flights.")});
    ASSERT_TRUE(id);
    QStringList recorded;
    AssistantChatViewModel::Services services{*store, *turns, notifications, &clipboard};
    services.submitFeedback = [&](const AssistantChatMessage& m, AssistantBubbleFeedback::Vote vote, const std::optional<QString>& reason,
                                  AssistantBubbleFeedback::ContextFlags) {
        // A record is the message's first 8 characters, the vote and the reason, with "-" where
        // there is none: a plain down vote gives "Call Ana down -".
        recorded << m.content.left(8) + QLatin1Char(' ') + AssistantBubbleFeedback::rawValue(vote) + QLatin1Char(' ') + reason.value_or(QStringLiteral("-"));
    };
    AssistantChatViewModel vm(std::move(services));
    const QString messageId = id->toString();
    // Fetched anew on each call, because a vote changes the row and an earlier copy would keep the
    // old state.
    const auto row = [&] { return vm.messages().constFirst().toMap(); };

    vm.thumb(messageId, QStringLiteral("down"));
    EXPECT_EQ(row().value(QStringLiteral("vote")).toString(), QStringLiteral("down"));
    // A down vote brings up its own five reasons.
    EXPECT_EQ(row().value(QStringLiteral("feedbackReasons")).toList().size(), 5);
    vm.chooseReason(messageId, QStringLiteral("tooVerbose"));
    vm.chooseReason(messageId, QStringLiteral("tooVerbose"));  // the same again: not recorded twice
    vm.chooseReason(messageId, QStringLiteral("clear"));       // not a reason of a down vote
    // The confirmation names the reason by its label, "Too long" for tooVerbose. That it still
    // stands shows that the foreign reason "clear" was not taken up.
    EXPECT_EQ(row().value(QStringLiteral("feedbackConfirmation")).toString(), QStringLiteral("Saved: Too long. I\u2019ll use that to tune future answers."));
    vm.thumb(messageId, QStringLiteral("down"));  // withdrawn, nothing reported
    EXPECT_EQ(row().value(QStringLiteral("vote")).toString(), QString());
    vm.thumb(messageId, QStringLiteral("up"));
    // Six calls leave three records: the vote, the first choice of its reason, and the up vote.
    // The repeated reason, the foreign one and the withdrawal add nothing.
    EXPECT_EQ(recorded, (QStringList{QStringLiteral("Call Ana down -"), QStringLiteral("Call Ana down tooVerbose"), QStringLiteral("Call Ana up -")}));
}

TEST_F(AssistantChatViewModelFixture, APressOutsideThePageClosesConnectedToolsAndClearsTheSelection)
{
    const auto id = store->appendAssistantMessage(AssistantReply{.content = QStringLiteral("A reply.")});
    ASSERT_TRUE(id);
    auto vm = model();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nItem { property int collapses: 0; function collapseComposer() { collapses++ }\n"
                      "width: 400; height: 300; Item { objectName: \"composer\"; y: 250; width: 400; height: 50 } }",
                      QUrl());
    std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    QQuickWindow chatWindow;
    QQuickWindow otherWindow;
    chatWindow.resize(400, 300);
    otherWindow.resize(200, 200);
    page->setParentItem(chatWindow.contentItem());
    chatWindow.show();
    otherWindow.show();
    test::processEvents();
    int closes = 0;
    const auto token = notifications.addObserver(QString(AppNotifications::assistantCloseConnectedTools), nullptr,
                                                 [&](const Notification&) { ++closes; });
    // Tells the view model which item is the page and which is the composer, so it can sort a
    // press into in the composer, in the page or outside.
    vm->attachPage(page.get(), page->findChild<QQuickItem*>(QStringLiteral("composer")));
    // Sends a whole click, so that no button is left held when the next press comes.
    const auto press = [](QQuickWindow& window, QPointF at) {
        QMouseEvent event(QEvent::MouseButtonPress, at, window.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
        QMouseEvent release(QEvent::MouseButtonRelease, at, window.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &release);
        test::processEvents();
    };

    vm->selectAssistantMessage(id->toString());
    press(chatWindow, QPointF(200, 270));  // in the composer: nothing
    EXPECT_EQ(page->property("collapses").toInt(), 0);
    press(chatWindow, QPointF(200, 100));  // in the page: the composer collapses
    EXPECT_EQ(page->property("collapses").toInt(), 1);
    // A press inside the page collapses the composer, but the connected tools stay open and the
    // selection stays.
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(vm->selectedAssistantMessageID().isEmpty());

    // Another window of the application lies outside the page wherever it is placed.
    otherWindow.setPosition(chatWindow.position() + QPoint(chatWindow.width() + 50, 0));
    press(otherWindow, QPointF(20, 20));
    // Outside the page all three happen: the tools are told to close, the composer collapses a
    // second time and the selection is dropped.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(page->property("collapses").toInt(), 2);
    EXPECT_TRUE(vm->selectedAssistantMessageID().isEmpty());
}

// With the composer open, the press on a reply's button collapses it, and the replies move with
// the page's new height; the click, pressed while the application has turned its loop a few times
// (a user's press lasts a tenth of a second), still reaches the button it was pressed on.
TEST_F(AssistantChatViewModelFixture, AReplysButtonClickedWithTheComposerOpenIsNotMovedAwayFromThePointer)
{
    // Earlier replies to fill the list, so that a change of the page's height moves the answer's
    // button.
    for (int i = 0; i < 8; ++i)
        store->appendAssistantMessage(AssistantReply{.content = QStringLiteral("An earlier reply, long enough to take a line or two.")});
    const AssistantReply answer = assistantChatInvoicesAnswer();
    ASSERT_TRUE(store->appendAssistantMessage(answer));
    int opened = 0;
    AssistantChatViewModel::Services services{*store, *turns, notifications, &clipboard};
    services.openInPanel = [&](const AssistantAgentRenderPayload&) { ++opened; };
    AssistantChatViewModel vm(std::move(services));
    AssistantChatShownPage shown(vm);
    ASSERT_TRUE(shown.page) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    QQuickItem* input = assistantChatFind(shown.page.get(), QStringLiteral("assistantComposerInput"));
    ASSERT_TRUE(input);
    input->forceActiveFocus();
    test::processEvents();
    // The quick actions are visible while the composer is open, so this one serves as the sign of
    // it, here and after the click.
    ASSERT_TRUE(assistantChatFind(shown.page.get(), QStringLiteral("assistantQuickAction_checklist")));

    // A move has no button that caused it, so it is sent with NoButton; press and release name the
    // left one.
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, shown.window.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&shown.window, &event);
        test::processEvents();
    };
    QQuickItem* button = assistantChatFind(shown.page.get(), QStringLiteral("assistantBubbleOpenInPanel"));
    ASSERT_TRUE(button);
    // Aimed once the list has come to its end after the composer opened.
    const std::optional<QPointF> still = whereItStandsStill(shown.window, *button);
    ASSERT_TRUE(still) << "the reply's button never stood still";
    const QPointF at = *still;
    // The pointer comes to the button before it presses, as a real one would, so that hover
    // effects have already happened by then.
    send(QEvent::MouseMove, at, Qt::NoButton);
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Held while the window draws a few frames, as under a user's finger.
    int frames = 0;
    // Draws three frames between press and release. If the composer collapsed on the press, the
    // list would have time to move here and the release would miss the button.
    const QMetaObject::Connection drawn = QObject::connect(&shown.window, &QQuickWindow::frameSwapped, [&] {
        if (++frames < 3)
            shown.window.update();
    });
    shown.window.update();
    EXPECT_TRUE(test::waitUntil([&] { return frames >= 3; }));
    QObject::disconnect(drawn);
    send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    // Exactly one: the click neither got lost nor counted twice.
    EXPECT_EQ(opened, 1);
    // The composer still collapses, once the click is done.
    EXPECT_FALSE(input->hasActiveFocus());
    EXPECT_FALSE(assistantChatFind(shown.page.get(), QStringLiteral("assistantQuickAction_checklist")));
    EXPECT_EQ(shown.warnings, QStringList());
}

// A key point's reminder pill clicked with the composer open: the reminder goes into the composer,
// which stays open with the caret in it to edit the draft (the click's collapse comes first).
TEST_F(AssistantChatViewModelFixture, AKeyPointsReminderLeavesTheComposerOpenToEditIt)
{
    const QString line = QStringLiteral("Set a reminder to take the handouts along in 45 minutes");
    // The line separator U+2028 puts the point on a line of its own behind "- ", where the bubble
    // finds it as a bullet with an action.
    ASSERT_TRUE(store->appendAssistantMessage(AssistantReply{.content = QStringLiteral("Before the review:\u2028- ") + line}));
    AssistantChatViewModel vm({*store, *turns, notifications, &clipboard});
    AssistantChatShownPage shown(vm);
    ASSERT_TRUE(shown.page) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    QQuickItem* input = assistantChatFind(shown.page.get(), QStringLiteral("assistantComposerInput"));
    QQuickItem* pill = assistantChatFind(shown.page.get(), QStringLiteral("assistantBulletAction"));
    ASSERT_TRUE(input && pill);
    input->forceActiveFocus();
    test::processEvents();
    // Aimed once the list has stood still after the composer opened.
    const std::optional<QPointF> still = whereItStandsStill(shown.window, *pill);
    ASSERT_TRUE(still);
    const QPointF at = *still;
    // Move, press and release at one point, with the event loop run after each, so the composer's
    // collapse can take its course between them.
    for (const auto& [type, buttons] : {std::pair{QEvent::MouseMove, Qt::NoButton}, std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                        std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
        QMouseEvent event(type, at, shown.window.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          Qt::MouseButtons(buttons), Qt::NoModifier);
        QCoreApplication::sendEvent(&shown.window, &event);
        test::processEvents();
    }
    test::processEvents();
    // Compared with the suggestion derived from the same line, so the test follows that rule's
    // wording instead of repeating it.
    EXPECT_EQ(vm.inputText(), AssistantBubble::derivedBulletActionSuggestion(line)->promptTemplate);
    EXPECT_EQ(input->property("text").toString(), vm.inputText());
    // The focus must be in the composer at the end, although a click outside it takes the focus
    // away.
    EXPECT_TRUE(input->hasActiveFocus());
    // Still the one reply: the draft waits in the composer and was not sent.
    EXPECT_EQ(store->messages().size(), 1);
    EXPECT_EQ(shown.warnings, QStringList());
}

TEST_F(AssistantChatViewModelFixture, ShareHandsOnTheMessagesTextAndCopiesIt)
{
    // Outer spaces and an ampersand: the shared text must lose the first and keep the second as it
    // is, not escaped.
    store->appendUserMessage(QStringLiteral("  Draft the note for Ana & the team  "));
    QStringList shared;
    AssistantChatViewModel::Services services{*store, *turns, notifications, &clipboard};
    services.share = [&](const QString& text) { shared << text; };
    AssistantChatViewModel vm(std::move(services));
    ASSERT_TRUE(vm.canShare());
    EXPECT_TRUE(vm.shareMessage(vm.messages().constFirst().toMap().value(QStringLiteral("id")).toString()));
    EXPECT_EQ(shared, QStringList{QStringLiteral("Draft the note for Ana & the team")});
    EXPECT_EQ(clipboard.text(), QStringLiteral("Draft the note for Ana & the team"));
    // An id that no message has shares nothing and reports false.
    EXPECT_FALSE(vm.shareMessage(QUuid::createUuid().toString()));
    EXPECT_FALSE(model()->canShare());
}

}  // namespace ploxen

namespace ploxen {

// The composer as the user meets it: Ctrl+V of a copied image puts its description into the
// text; the Checklist chip opens the card and its tag; closing the card keeps the title.
TEST_F(AssistantChatViewModelFixture, TheComposerPastesAnImageAndDraftsAChecklist)
{
    AssistantChatViewModel::Services services{*store, *turns, notifications, &clipboard};
    // Pasted images are written to this temporary folder, so the path in the text below can be
    // checked against it.
    services.pastedScreenshotFolder = folder.path();
    AssistantChatViewModel vm(std::move(services));
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QStringList warnings;
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& list) {
        for (const QQmlError& e : list)
            warnings << e.toString();
    });
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/assistant/AssistantChatView.qml")));
    std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue(static_cast<QObject*>(&vm))}})));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1024, 768);
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(1024, 768));
    window.show();
    window.requestActivate();
    test::processEvents();

    QQuickItem* input = assistantChatFind(page.get(), QStringLiteral("assistantComposerInput"));
    ASSERT_TRUE(input);
    input->forceActiveFocus();
    test::processEvents();
    // The unequal sides, 12 and 9, would show a swapped width and height in the description.
    QImage image(12, 9, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The clipboard holds encoded PNG bytes under their type, and no text, so the paste has to
    // take the road for images.
    clipboard.setData(QStringLiteral("image/png"), png);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::sendEvent(&window, &paste);
    test::processEvents();
    // Only the beginning is compared, up to the folder: the file's name is chosen while pasting.
    EXPECT_TRUE(vm.inputText().startsWith(QStringLiteral("Screenshot pasted from clipboard.\nSize: 12x9.\nLocal image file: ") + folder.path()))
        << vm.inputText().toStdString();
    // The field and the view model must hold the same text, whichever of the two the paste changed
    // first.
    EXPECT_EQ(input->property("text").toString(), vm.inputText());

    vm.setInputText(QString());
    test::processEvents();
    QQuickItem* chip = assistantChatFind(page.get(), QStringLiteral("assistantQuickAction_checklist"));
    ASSERT_TRUE(chip);
    QMetaObject::invokeMethod(chip, "clicked");
    test::processEvents();
    EXPECT_TRUE(assistantChatFind(page.get(), QStringLiteral("assistantChecklistComposer")));
    EXPECT_TRUE(assistantChatFind(page.get(), QStringLiteral("assistantTemplateTag_checklist")));
    // The view model holds the whole draft: a heading line and three empty items.
    EXPECT_EQ(vm.inputText(), QStringLiteral("checklist:\n- [ ] \n- [ ] \n- [ ] "));
    // The field shows only the title the user has typed, which is still empty, so here it differs
    // on purpose from the view model's text.
    EXPECT_EQ(input->property("text").toString(), QString());

    QKeyEvent letter(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, QStringLiteral("T"));
    QCoreApplication::sendEvent(&window, &letter);
    test::processEvents();
    // The typed letter takes the place of the heading "checklist:", and the three items after it
    // are left alone.
    EXPECT_EQ(vm.inputText(), QStringLiteral("T\n- [ ] \n- [ ] \n- [ ] "));
    QQuickItem* close = assistantChatFind(page.get(), QStringLiteral("assistantChecklistClose"));
    ASSERT_TRUE(close);
    QMetaObject::invokeMethod(close, "clicked");
    test::processEvents();
    // Closing the card drops the empty items, so the title stands alone as ordinary text.
    EXPECT_EQ(vm.inputText(), QStringLiteral("T"));
    EXPECT_FALSE(assistantChatFind(page.get(), QStringLiteral("assistantChecklistComposer")));
    EXPECT_EQ(warnings, QStringList());
}

// The words the list area shows: every visible text item's text under `item`.
void assistantChatShownWords(QQuickItem* item, QStringList& words)
{
    // A hidden item ends the search here, so nothing below it is counted.
    if (!item->isVisible())
        return;
    // Asked by class name, because Qt keeps these two classes in private headers. Items of other
    // classes add no words themselves, but their children are still searched.
    const QString text = item->inherits("QQuickText") || item->inherits("QQuickTextEdit") ? item->property("text").toString() : QString();
    if (!text.trimmed().isEmpty())
        words << text;
    for (QQuickItem* child : item->childItems())
        assistantChatShownWords(child, words);
}

// An empty chat's list area stays blank, no greeting or suggestions in it: the composer's
// placeholder is the page's only prompt. The first question asked then sits whole below the
// list's top edge; no QML warnings.
TEST_F(AssistantChatViewModelFixture, AnEmptyChatsListIsBlankAndItsFirstQuestionIsNotCutAtTheTop)
{
    auto vm = model();
    AssistantChatShownPage shown(*vm);
    ASSERT_TRUE(shown.page) << shown.warnings.join(QLatin1Char('\n')).toStdString();
    QQuickItem* list = assistantChatFind(shown.page.get(), QStringLiteral("assistantChatMessages"));
    ASSERT_TRUE(list);
    QStringList words;
    assistantChatShownWords(list, words);
    // The whole list is compared with none, so a failure prints the very words that were found.
    EXPECT_EQ(words, QStringList());
    QQuickItem* input = assistantChatFind(shown.page.get(), QStringLiteral("assistantComposerInput"));
    ASSERT_TRUE(input);
    EXPECT_TRUE(input->isVisible());

    // Stored directly and not sent, so no turn starts and the question stays the only row.
    store->appendUserMessage(QStringLiteral("What notes do I have about the dentist? I want to know before Tuesday."));
    test::processEvents();
    time.advance(1s);
    test::processEvents();
    QQuickItem* first = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, first), Q_ARG(int, 0));
    ASSERT_TRUE(first);
    QList<QQuickItem*> bubbles;
    assistantChatCollect(first, QStringLiteral("assistantBubble"), bubbles);
    ASSERT_EQ(bubbles.size(), 1);
    const QRectF inList = bubbles[0]->mapRectToItem(list, QRectF(0, 0, bubbles[0]->width(), bubbles[0]->height()));
    // In the list's coordinates 0 is its top edge. With the check on the bottom edge below, the
    // whole bubble has to lie within the visible part.
    EXPECT_GE(inList.top(), 0) << inList.top();
    EXPECT_LE(inList.bottom(), list->height());
    EXPECT_EQ(shown.warnings, QStringList());
}

}  // namespace ploxen
