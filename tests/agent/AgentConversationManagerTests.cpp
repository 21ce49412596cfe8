/*
 * Runs a conversation manager against a fake agent backend on virtual time, so that streaming,
 * cancelling, account changes and confirmations can be checked without real waiting. The fixture
 * hands the manager a set of callbacks, and these write what they are told into string lists that
 * the tests compare in order. A test sends text, moves the clock forward and then reads turns,
 * streamed text and lists. The fake run suspends between its chunks, which is what lets a test
 * step in while an answer is still on its way.
 */
#include "agent/AgentConversationManager.h"

#include "platform/Async.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

AgentStep conversationChunk(const char* text)
{
    AgentStep step = AgentStep::make(AgentStepKind::textChunk);
    step.text = QString::fromUtf8(text);
    return step;
}

class AgentConversationManagerTest : public ::testing::Test {
protected:
    // Every callback captures the fixture and reads its members when it is called, not when it is
    // made. A test can therefore swap the lease in the middle of a run and the manager sees the
    // new one at its next check.
    AgentConversationManager::Operations operations()
    {
        AgentConversationManager::Operations ops;
        ops.currentLease = [this] { return lease; };
        ops.isCurrent = [this](const AccountDataLease& l) { return l == lease; };
        ops.makeFollowUpRequest = [](const QString& text) {
            AssistantActionRequest request;
            request.title = QStringLiteral("Follow-up");
            request.payload.insert(QStringLiteral("query"), text);
            return request;
        };
        // Plain forwarding: the coroutine is the member function, which takes its arguments by
        // value. They stay alive in its frame across the sleeps, so the step handler can still be
        // called after the first suspension.
        ops.execute = [this](AssistantActionRequest request, std::optional<QString> triggering, AgentConversationManager::StepHandler onStep) {
            return execute(std::move(request), std::move(triggering), std::move(onStep));
        };
        ops.beginProgress = [this] { pill << QStringLiteral("begin"); };
        ops.updateProgress = [this](const NotchProgressPhase&, const QString& text) { pill << text; };
        ops.hideProgress = [this] { pill << QStringLiteral("hide"); };
        ops.addResearchContextEntry = [this](const QString& q, const QString& a, const AccountDataLease&) { recorded << QStringLiteral("context ") + q + QLatin1Char('=') + a; };
        ops.addResearchHistoryEntry = [this](const QString& q, const QString& a, const AccountDataLease&) { recorded << QStringLiteral("history ") + q + QLatin1Char('=') + a; };
        ops.appendUserMessage = [this](const QString& text) { recorded << QStringLiteral("user ") + text; };
        ops.appendAssistantMessage = [this](const AgentConversationManager::AssistantMessage& message) -> std::optional<QUuid> {
            recorded << QStringLiteral("assistant ") + message.text;
            return QUuid::createUuid();
        };
        ops.registerPendingProposal = [this](const AssistantAgentPendingProposalPayload& proposal, const std::optional<QUuid>&) {
            recorded << QStringLiteral("proposal ") + proposal.title;
        };
        return ops;
    }

    // Streams "a" now, "b" 10 ms later and "c" 100 ms after that, then answers a second later.
    QCoro::Task<AssistantAgentExecutionOutcome> execute(AssistantActionRequest request, std::optional<QString> triggering,
                                                        AgentConversationManager::StepHandler onStep)
    {
        // Logged before the first sleep as title, bar and triggering text, with "-" when there is
        // none. A run that is later dropped still counts as a request.
        requests << request.title + QLatin1Char('|') + triggering.value_or(QStringLiteral("-"));
        onStep(conversationChunk("a"));
        // Counted from the start, the chunks come at 0, 10 and 110 ms and the outcome at 1110 ms.
        // The tests choose their clock steps to fall between these points.
        co_await sleepFor(time.scheduler(), 10ms);
        onStep(conversationChunk("b"));
        co_await sleepFor(time.scheduler(), 100ms);
        onStep(conversationChunk("c"));
        co_await sleepFor(time.scheduler(), 1s);
        AssistantAgentExecutionOutcome outcome;
        outcome.finalMessage = QStringLiteral("answer to ") + request.payload.value(QStringLiteral("query"));
        outcome.pendingProposal = nextProposal;
        co_return outcome;
    }

    // Built on first use and then kept. The manager's clock and the sleeps of the fake run come
    // from the same virtual time, so throttle and chunks move together.
    AgentConversationManager& manager()
    {
        if (!manager_)
            manager_ = std::make_unique<AgentConversationManager>(operations(), time.clock());
        return *manager_;
    }

    // The task is stored rather than awaited; the test drives it by advancing the clock.
    void send(const char* text) { runs.push_back(manager().sendFollowUp(QString::fromUtf8(text))); }

    test::VirtualTime time;
    AccountDataLease lease{QUuid::createUuid(), QUuid::createUuid()};
    std::optional<AssistantAgentPendingProposalPayload> nextProposal;
    QStringList pill;
    // One list for context, history, messages and proposals, so a comparison also checks the order
    // between those callbacks.
    QStringList recorded;
    QStringList requests;
    std::vector<QCoro::Task<void>> runs;
    // Declared last and so destroyed first, while the lists and the lease its callbacks use still
    // exist.
    std::unique_ptr<AgentConversationManager> manager_;
};

}  // namespace

TEST(AgentConversationCancelPhrases, AreRecognisedAfterNormalising)
{
    for (const char* yes : {"Cancel", "  don't do it! ", "Never mind.", "Brich ab", "please stop the current agent task", "abort the request"})
        EXPECT_TRUE(AgentConversationManager::looksLikeCancelFollowUp(QString::fromUtf8(yes))) << yes;
    // A cancel word is not enough: a named object such as a timer or a meeting makes it an
    // ordinary request, "cancelled" is no match for "cancel", and blank text cancels nothing.
    for (const char* no : {"cancel the timer", "stop recording", "cancel my meeting", "", "  ", "stop moving the files", "cancelled"})
        EXPECT_FALSE(AgentConversationManager::looksLikeCancelFollowUp(QString::fromUtf8(no))) << no;
}

TEST_F(AgentConversationManagerTest, AFollowUpStreamsThrottledAndEndsAsARecordedTurn)
{
    // This puts in turn 0, so the follow-up and its answer become turns 1 and 2.
    manager().startNewConversation(QStringLiteral("find pdfs"), AgentDisplayResult{}, std::nullopt);
    send(" and the newest? ");
    EXPECT_TRUE(manager().isStreaming());
    EXPECT_TRUE(manager().canCancelCurrentRequest());
    EXPECT_EQ(manager().streamingText(), QStringLiteral("a"));  // the first chunk moves at once
    time.advance(10ms);
    EXPECT_EQ(manager().streamingText(), QStringLiteral("a"));  // within 50 ms it waits
    EXPECT_EQ(manager().streamingProgressText(), QStringLiteral("Writing…"));
    // Now at 110 ms, "c" has arrived and "b", held back at 10 ms, shows up with it: throttling
    // delays text but loses none.
    time.advance(100ms);
    EXPECT_EQ(manager().streamingText(), QStringLiteral("abc"));
    time.advance(2s);

    EXPECT_FALSE(manager().isStreaming());
    EXPECT_TRUE(manager().streamingText().isEmpty());
    ASSERT_EQ(manager().turns().size(), 3);
    EXPECT_EQ(manager().turns().at(1).text, QStringLiteral("and the newest?"));
    EXPECT_EQ(manager().turns().at(2).role, AgentConversationRole::assistant);
    // The "-" shows that a follow-up passes no triggering text.
    EXPECT_EQ(requests, QStringList{QStringLiteral("Follow-up|-")});
    EXPECT_EQ(recorded, (QStringList{QStringLiteral("context and the newest?=answer to and the newest?"), QStringLiteral("user and the newest?"),
                                     QStringLiteral("assistant answer to and the newest?"),
                                     QStringLiteral("history and the newest?=answer to and the newest?")}));
    EXPECT_EQ(pill.constFirst(), QStringLiteral("begin"));
    EXPECT_EQ(pill.mid(pill.size() - 2), (QStringList{QStringLiteral("Ready"), QStringLiteral("hide")}));
}

TEST_F(AgentConversationManagerTest, ACancelPhraseWhileRunningNeverClaimsNothingChanged)
{
    AssistantAgentPendingProposalPayload proposal;
    proposal.title = QStringLiteral("Move 3 files");
    manager().startNewConversation(QStringLiteral("q"), AgentDisplayResult{}, proposal);
    // Nothing is running yet, so the phrase only withdraws the proposal of turn 0. The phrase and
    // the reply to it make three turns.
    send("cancel");
    ASSERT_EQ(manager().turns().size(), 3);
    EXPECT_FALSE(manager().turns().at(0).pendingProposal.has_value());
    EXPECT_EQ(manager().turns().at(2).displayResult->rawMarkdown, AgentConversationManager::canceledNothingChangedText());

    send("do it anyway");
    // At 20 ms the run has sent "b" and sleeps before "c", so the next phrase meets a request in
    // progress.
    time.advance(20ms);
    send("stop");
    time.advance(2s);
    // The dropped run adds no answer of its own, and the reply says it may have acted.
    ASSERT_EQ(manager().turns().size(), 6);
    // Turn 3 is "do it anyway", turn 4 is "stop" and turn 5 the reply; an answer from the dropped
    // run would have made a seventh turn.
    EXPECT_EQ(manager().turns().at(5).displayResult->rawMarkdown, AgentConversationManager::canceledWhileRunningText());
    EXPECT_FALSE(recorded.contains(QStringLiteral("history do it anyway=answer to do it anyway")));
    EXPECT_EQ(pill.mid(pill.size() - 2), (QStringList{QStringLiteral("Canceled"), QStringLiteral("hide")}));
}

TEST_F(AgentConversationManagerTest, StopSignOutAndAccountChangeDropTheRun)
{
    manager().startNewConversation(QStringLiteral("q"), AgentDisplayResult{}, std::nullopt);
    send("first");
    time.advance(20ms);
    // Unlike a typed cancel phrase, this call adds no reply, which leaves the opening turn and
    // "first".
    manager().cancelCurrentRequest();
    EXPECT_FALSE(manager().isStreaming());
    time.advance(2s);
    EXPECT_EQ(manager().turns().size(), 2);  // no answer turn for the stopped run
    // Even the user's message is absent, since messages are handed on only once a run has ended
    // with its answer.
    EXPECT_TRUE(recorded.isEmpty());

    send("second");
    time.advance(20ms);
    // The run began under the old lease, which no longer equals the fixture's, so "c" at 110 ms
    // must leave the streamed text as it was.
    lease.generation = QUuid::createUuid();  // another account took over: its steps no longer count
    const QString streamed = manager().streamingText();
    time.advance(100ms);
    EXPECT_EQ(manager().streamingText(), streamed);
    manager().reset();
    // Lets the old run reach its outcome after the reset; it must not bring turns back.
    time.advance(2s);
    EXPECT_TRUE(manager().turns().isEmpty());
    EXPECT_TRUE(recorded.isEmpty());

    // Without an account a message is ignored altogether: no turn and no stream.
    lease.accountID.reset();
    send("third");
    EXPECT_TRUE(manager().turns().isEmpty());
    EXPECT_FALSE(manager().isStreaming());
}

TEST_F(AgentConversationManagerTest, AConfirmationRunsOnceWithTheChosenLabel)
{
    AssistantAgentPendingProposalPayload proposal;
    proposal.title = QStringLiteral("Move files");
    proposal.query = QStringLiteral("tidy downloads");
    AssistantAgentStructuredNextActionPayload secondary;
    secondary.id = QStringLiteral("look");
    secondary.label = QStringLiteral("Show me");
    AssistantAgentStructuredNextActionPayload primary;
    primary.id = QStringLiteral("go");
    primary.style = AssistantAgentStructuredNextActionStyle::primary;
    primary.label = QStringLiteral(" Move them ");
    // The secondary action stands first, so taking the first entry would give "Show me". With no
    // action id given, the primary style decides, and its label is trimmed for the user turn.
    proposal.nextActions = {secondary, primary};
    manager().startNewConversation(QStringLiteral("q"), AgentDisplayResult{}, proposal);
    const QUuid turn = manager().turns().at(0).id;

    runs.push_back(manager().confirmPendingProposal(turn, std::nullopt));
    // The first task is still asleep here, so this call must start no second request; the single
    // entry in the request list proves it.
    runs.push_back(manager().confirmPendingProposal(turn, std::nullopt));  // while running: nothing
    time.advance(2s);
    EXPECT_EQ(requests, QStringList{QStringLiteral("Move files|tidy downloads")});
    ASSERT_EQ(manager().turns().size(), 3);
    EXPECT_EQ(manager().turns().at(1).text, QStringLiteral("Move them"));
    EXPECT_FALSE(manager().turns().at(0).pendingProposal.has_value());
    EXPECT_FALSE(recorded.join(QLatin1Char(' ')).contains(QStringLiteral("context")));  // no follow-up context for a confirmation
    // Only builds the request and runs nothing. The secondary action is used to show that it asks
    // for confirmation as well.
    const AssistantActionRequest request = manager().confirmationRequest(proposal, QStringLiteral("look"));
    EXPECT_EQ(request.executionMode, AssistantActionExecutionMode::confirmRequired);
    EXPECT_TRUE(request.requiresConfirmation);
}
