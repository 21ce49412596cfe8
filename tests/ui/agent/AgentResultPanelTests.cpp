// The agent panel as a user meets it: a show centres one reused window and starts a new
// conversation; a follow-up typed and sent shows on the right while the preview runs and Send
// becomes Stop; a proposal runs only on its button's click; Copy All, close and Escape; an answer
// opened from the chat keeps what the chat drew (its plan card).

#include "ui/agent/AgentResultPanelController.h"

#include "platform/Async.h"
#include "platform/Clipboard.h"
#include "support/EventLoop.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <chrono>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// Runs the controller and the conversation manager against scripted operations, virtual time and
// an in-memory clipboard. Tests act through the panel or its window and then read the request log,
// so no real agent run or waiting is involved.
class AgentResultPanelTest : public ::testing::Test {
protected:
    // The lambdas capture the fixture by pointer, so the manager holding them must not outlive it.
    // Ownership through a member of the fixture ensures that.
    AgentConversationManager::Operations operations()
    {
        AgentConversationManager::Operations ops;
        ops.currentLease = [this] { return lease; };
        // Both lease operations read the same member, and no test changes it, so a run is not
        // dropped because of an account change in these tests.
        ops.isCurrent = [this](const AccountDataLease& l) { return l == lease; };
        ops.makeFollowUpRequest = [](const QString& text) {
            AssistantActionRequest request;
            request.title = QStringLiteral("Follow-up");
            request.payload.insert(QStringLiteral("query"), text);
            return request;
        };
        // Only the chosen action's id goes into the payload, with an empty text when there is
        // none. That gives a test something to match against the button it clicked.
        ops.confirmationPayload = [](const AssistantAgentPendingProposalPayload&, const std::optional<QString>& id) {
            return QMap<QString, QString>{{QStringLiteral("confirmedActionId"), id.value_or(QString())}};
        };
        ops.execute = [this](AssistantActionRequest request, std::optional<QString>, AgentConversationManager::StepHandler onStep) {
            return execute(std::move(request), std::move(onStep));
        };
        return ops;
    }

    // Both parameters are taken by value because the coroutine suspends: they then live in its
    // frame, whereas references could dangle once the caller has returned.
    QCoro::Task<AssistantAgentExecutionOutcome> execute(AssistantActionRequest request, AgentConversationManager::StepHandler onStep)
    {
        // Logged before the first suspension, so a test can check the request right after a click.
        // A missing key yields an empty text, and a request carries either a query or an action
        // id: a follow-up reads "Follow-up|" plus the typed text, a confirmed run ends with "|"
        // plus the action id.
        requests << request.title + QLatin1Char('|') + request.payload.value(QStringLiteral("query")) +
                        request.payload.value(QStringLiteral("confirmedActionId"));
        // The step is delivered before the wait, so the panel has streamed content to show while
        // the run is still open.
        AgentStep step = AgentStep::make(AgentStepKind::textChunk);
        step.text = QStringLiteral("- Looking through Downloads");
        onStep(step);
        // The run stays in flight until a test advances the virtual time by a second. That leaves
        // room to inspect the streaming state or to stop the run without any real delay.
        co_await sleepFor(time.scheduler(), 1s);
        AssistantAgentExecutionOutcome outcome;
        outcome.finalMessage = QStringLiteral("Done.");
        co_return outcome;
    }

    // Builds both objects on the first call, the conversation first because the controller's
    // services refer to it. The screen is read through a lambda, so a test can change it between
    // two shows.
    AgentResultPanelController& panel()
    {
        if (!controller_) {
            conversation_ = std::make_unique<AgentConversationManager>(operations(), time.clock());
            controller_ = std::make_unique<AgentResultPanelController>(AgentResultPanelController::Services{
                *conversation_, &clipboard, {}, [this] { return screen; }});
        }
        return *controller_;
    }
    // Valid only after a call to panel(), which creates the object dereferenced here.
    AgentConversationManager& conversation() { return *conversation_; }

    // The same markdown goes into the raw text and into one single item, so the two cannot
    // disagree in a test.
    static AgentDisplayResult answer(const char* query, const char* markdown)
    {
        AgentDisplayResult result;
        result.query = QString::fromUtf8(query);
        result.rawMarkdown = QString::fromUtf8(markdown);
        AgentResultItem item;
        item.text = result.rawMarkdown;
        result.items = {item};
        return result;
    }

    // The first shown item of that name (each row carries both a user's and an answer's parts).
    QQuickItem* find(const QString& name) const { return findIn(controller_->window()->contentItem(), name); }
    // Searches depth first, an item before its children. A match that is hidden, or lies under a
    // hidden parent, is passed over, so a null result means "not shown" and not necessarily "not
    // created".
    static QQuickItem* findIn(QQuickItem* item, const QString& name)
    {
        if (item->objectName() == name && item->isVisible())
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findIn(child, name))
                return found;
        return nullptr;
    }
    // Sends mouse events to the window instead of calling a handler, so the click passes through
    // the window's hit testing. A failed ASSERT leaves only this helper; the calling test goes on.
    void click(const QString& name)
    {
        QQuickItem* item = find(name);
        ASSERT_TRUE(item) << name.toStdString();
        ASSERT_TRUE(item->isVisible() && item->isEnabled()) << name.toStdString();
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QQuickWindow* window = controller_->window();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // On release the left button is still the one that caused the event, but it is no
            // longer among the buttons held, hence the different fourth and fifth arguments.
            QMouseEvent event(type, at, window->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &event);
        }
        // The events above are delivered synchronously; this runs whatever they queued, so callers
        // can check the result at once.
        test::processEvents();
    }

    // Members are destroyed in reverse order: the controller goes first, then the conversation it
    // refers to, and only then the clipboard and the clock. Moving the two pointers further up
    // would leave them with dead references during teardown.
    test::VirtualTime time;
    AccountDataLease lease{QUuid::createUuid(), QUuid::createUuid()};
    InMemoryClipboard clipboard;
    // The origin is not at zero, so a position computed from the size alone would miss the
    // expected point. An empty optional stands for having no screen.
    std::optional<QRect> screen = QRect(100, 50, 1600, 1000);
    QStringList requests;
    std::unique_ptr<AgentConversationManager> conversation_;
    std::unique_ptr<AgentResultPanelController> controller_;
};

}  // namespace

TEST_F(AgentResultPanelTest, AShowCentresOneReusedWindowOnANewConversation)
{
    panel().show(answer("find invoices", "Found 2 invoices."), std::nullopt, {});
    ASSERT_TRUE(panel().window()) << panel().qmlIssues().join(QLatin1Char('\n')).toStdString();
    QQuickWindow* window = panel().window();
    test::processEvents();
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(window->size(), AgentResultPanelController::panelSize);
    // The screen's centre is (900, 550). Taking off half the panel, 430 and 310, puts the corner
    // at (470, 240).
    EXPECT_EQ(window->position(), QPoint(100 + 800 - 430, 50 + 500 - 310));
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_TRUE(find(QStringLiteral("agentPanelTitle")));
    EXPECT_EQ(find(QStringLiteral("agentPanelTitle"))->property("text").toString(), QStringLiteral("find invoices"));

    // Leaves unsent text behind, so that the empty input after the second show proves it was
    // cleared.
    panel().model()->setInputText(QStringLiteral("typed before"));
    screen.reset();
    panel().show(answer("tidy desktop", "Tidied."), std::nullopt, {});
    test::processEvents();
    EXPECT_EQ(panel().window(), window);
    // Without a screen the centre falls back to (700, 450), which puts the corner at (270, 140).
    EXPECT_EQ(window->position(), QPoint(700 - 430, 450 - 310));
    // One turn and not two: the second show replaces the conversation instead of adding to it.
    EXPECT_EQ(conversation().turnCount(), 1);
    EXPECT_EQ(panel().model()->inputText(), QString());
    EXPECT_EQ(find(QStringLiteral("agentPanelTitle"))->property("text").toString(), QStringLiteral("tidy desktop"));
    EXPECT_EQ(panel().qmlIssues(), QStringList());
}

TEST_F(AgentResultPanelTest, AFollowUpShowsAsTheUsersTurnWhileThePreviewRunsAndSendStops)
{
    panel().show(answer("find invoices", "Found 2 invoices."), std::nullopt, {});
    test::processEvents();
    EXPECT_FALSE(find(QStringLiteral("agentPanelSend"))->isEnabled());  // nothing typed yet
    // The quick action puts its prefix "Summarize this: " into the input, and the user's words are
    // appended to it. Prefix and words are later sent as one query.
    panel().model()->applyQuickAction(QStringLiteral("summarize"));
    EXPECT_EQ(panel().model()->activeQuickAction(), QStringLiteral("summarize"));
    panel().model()->setInputText(panel().model()->inputText() + QStringLiteral("the newest"));
    test::processEvents();
    click(QStringLiteral("agentPanelSend"));

    EXPECT_EQ(requests, QStringList{QStringLiteral("Follow-up|Summarize this: the newest")});
    EXPECT_TRUE(panel().model()->isStreaming());
    EXPECT_EQ(panel().model()->inputText(), QString());
    // The step's progress label wins over the streamed words.
    EXPECT_FALSE(conversation().streamingProgressText().isEmpty());
    EXPECT_EQ(panel().model()->streamingDisplayText(), conversation().streamingProgressText());
    EXPECT_TRUE(find(QStringLiteral("agentPanelStreamingPreview"))->isVisible());
    // The search returns only visible items, so this also shows that the input stays on screen
    // while it is disabled.
    EXPECT_FALSE(find(QStringLiteral("agentPanelInput"))->isEnabled());
    EXPECT_TRUE(find(QStringLiteral("agentPanelCancel"))->isVisible());
    ASSERT_TRUE(find(QStringLiteral("agentPanelUserText")));
    EXPECT_EQ(find(QStringLiteral("agentPanelUserText"))->property("text").toString(), QStringLiteral("Summarize this: the newest"));

    // While it runs the same button stops it.
    click(QStringLiteral("agentPanelSend"));
    EXPECT_FALSE(panel().model()->isStreaming());
    // Goes past the second the stopped run was waiting for. The log still holds one request, so
    // the second click on the button stopped the run and did not send anything.
    time.advance(2s);
    EXPECT_EQ(requests.size(), 1);
    EXPECT_TRUE(find(QStringLiteral("agentPanelInput"))->isEnabled());
}

TEST_F(AgentResultPanelTest, AProposalRunsOnlyOnItsButtonsClick)
{
    AssistantAgentPendingProposalPayload proposal;
    proposal.title = QStringLiteral("Move 2 invoices to Invoices");
    AssistantAgentStructuredNextActionPayload move;
    // A long id with a colon in it, used for the button's name and again for the logged request,
    // so a change to it on the way would fail the test.
    move.id = QStringLiteral("batch_move_files:") + QString(64, QLatin1Char('a'));
    // Three spaces rather than an empty text, so the fallback title has to treat pure whitespace
    // as no label.
    move.label = QStringLiteral("   ");
    move.kind = AssistantAgentStructuredNextActionKind::automatic;
    move.style = AssistantAgentStructuredNextActionStyle::primary;
    // Copied from the first action, so only id and kind differ. The missing button therefore
    // cannot be blamed on the label or the style.
    AssistantAgentStructuredNextActionPayload finder = move;
    finder.id = QStringLiteral("finder_steps");
    finder.kind = AssistantAgentStructuredNextActionKind::finder;
    proposal.nextActions = {move, finder};
    panel().show(answer("find invoices", "Found 2 invoices."), proposal, {});
    test::processEvents();
    // Five seconds would be ample for a run started by a timer; the log has to stay empty until
    // the click.
    time.advance(5s);
    EXPECT_TRUE(requests.isEmpty());
    // Only actions that confirm at the runtime get a button, titled by kind when the label is blank.
    EXPECT_FALSE(find(QStringLiteral("tuskel-agent-proposal-action-finder_steps")));
    const QString runName = QStringLiteral("tuskel-agent-proposal-action-") + move.id;
    QQuickItem* run = find(runName);
    ASSERT_TRUE(run);
    // For a Qt Quick Controls button the content item is what draws the label, so its text is what
    // the user sees.
    auto* label = qvariant_cast<QQuickItem*>(run->property("contentItem"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("Run now"));
    click(runName);
    // An ASSERT because the next line takes the first entry, which must not be done on an empty
    // list.
    ASSERT_EQ(requests.size(), 1);
    // Only the end is compared. The query is empty for a confirmation, so the id follows the
    // separator directly.
    EXPECT_TRUE(requests.constFirst().endsWith(QLatin1Char('|') + move.id)) << requests.constFirst().toStdString();
    EXPECT_FALSE(find(runName));  // the proposal left its turn
    // The confirmed run ends with its answer.
    time.advance(1s);
    EXPECT_FALSE(panel().model()->isStreaming());
}

TEST_F(AgentResultPanelTest, CopyAllCloseAndEscape)
{
    panel().show(answer("find invoices", "Found **2** invoices."), std::nullopt, {});
    test::processEvents();
    click(QStringLiteral("agentPanelCopyAll"));
    // The asterisks are kept: what is copied is the markdown source, not the text as drawn.
    EXPECT_EQ(clipboard.text(), QStringLiteral("Found **2** invoices."));
    click(QStringLiteral("agentPanelClose"));
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(conversation().turnCount(), 1);  // the conversation stays

    // The close above hid the window, so it has to be shown again before Escape can be tested.
    panel().show(answer("find invoices", "Found 2 invoices."), std::nullopt, {});
    test::processEvents();
    panel().window()->requestActivate();
    // A Qt Quick window passes keys to the item with active focus, so without this step Escape
    // might not reach the panel's handler.
    find(QStringLiteral("agentConversationPanel"))->forceActiveFocus();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(panel().window(), &event);
    }
    test::processEvents();
    EXPECT_FALSE(panel().isVisible());
}

TEST_F(AgentResultPanelTest, AnAnswerOpenedFromTheChatKeepsWhatTheChatDrew)
{
    // This show takes the chat's whole render payload instead of a display result, so the plan
    // travels along with the text.
    AssistantAgentRenderPayload chatAnswer;
    chatAnswer.query = QStringLiteral("sort my invoices");
    chatAnswer.markdown = QStringLiteral("I can move them.");
    AssistantAgentFilePlanPayload plan;
    plan.itemCount = 2;
    plan.targetRootPath = QStringLiteral("/home/u/Downloads");
    chatAnswer.filePlan = plan;
    panel().show(chatAnswer, {});
    test::processEvents();
    ASSERT_EQ(conversation().turnCount(), 1);
    EXPECT_EQ(conversation().turns().constFirst().displayResult->rawMarkdown, QStringLiteral("I can move them."));
    const QVariantList turns = panel().model()->turns();
    ASSERT_EQ(turns.size(), 1);
    // The model hands out each turn as a map with the content stored as a plain object pointer,
    // hence the cast. A wrong type gives null and ends the test at the ASSERT below.
    auto* content = qobject_cast<AgentTurnContentModel*>(turns.constFirst().toMap().value(QStringLiteral("content")).value<QObject*>());
    ASSERT_TRUE(content);
    // The markdown does not mention a plan card, so the card has to come from the file plan set
    // above.
    ASSERT_EQ(content->summaryCards().size(), 1);
    EXPECT_EQ(content->summaryCards().constFirst().toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Ready to move files"));
}
