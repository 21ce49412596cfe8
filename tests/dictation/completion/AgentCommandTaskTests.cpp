/*
 * Drives the agent command task from start to end against a fake application and compares the
 * journal of what the user would see and what would be stored. The fake coordinator reports
 * progress, asks one confirmation, waits a second and answers; the presenter then turns that
 * answer into a receipt, from which the task records and closes the cycle. Time is virtual, so a
 * test can start a command, advance part of the way, end the cycle or switch the account, and
 * advance again. The journal, the watchdog notes and the flags all live in one application object,
 * which must outlast the command it started.
 */
#include "dictation/completion/AgentCommandTask.h"

#include "platform/Async.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <vector>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using Presenter = AgentCommandEffectPresenter;

// A presenter that journals what it is shown and hands back a scripted receipt.
struct ScriptedAgentCommandPresenter final : AgentCommandEffectPresenter {
    // A reference to the application's own journal, so the presenter's lines and the task's lines
    // fall into one sequence and their order can be compared.
    QStringList& journal;
    Receipt receipt;
    ScriptedAgentCommandPresenter(QStringList& j, Receipt r) : journal(j), receipt(std::move(r)) {}
    void apply(TrustStateLanguage state) override { journal << QStringLiteral("trust(%1)").arg(toString(state)); }
    void apply(const AgentCommandProgress& progress) override { journal << QStringLiteral("progress(%1)").arg(progress.message()); }
    void apply(const AgentStep&) override { journal << QStringLiteral("step"); }
    void applyAwaitingConfirmation() override { journal << QStringLiteral("awaiting confirmation"); }
    // What is returned does not depend on the outcome: the receipt was chosen by the test, so the
    // task's handling of receipts is tested apart from how a presenter would form one.
    Receipt apply(const AgentCommandOutcome& outcome, const QString& query) override
    {
        journal << QStringLiteral("outcome(%1,%2)").arg(outcome.description(), query);
        return receipt;
    }
};

// The application as the task sees it; the coordinator reports once along the way, asks for one
// confirmation, and answers after a second.
struct AgentCommandTaskApp {
    // The clock moves only when a test advances it, so waits of minutes cost nothing and the
    // seconds in the watchdog notes are exact.
    test::VirtualTime time;
    // Answers both questions the task asks about its cycle. Setting it to false in the middle of a
    // run stands for the cycle having ended or another recording having taken over.
    bool current = true;
    bool sameAccount = true;
    bool userConfirms = true;
    // How long the user looks at the confirmation before clicking.
    Duration userTakes = Duration::zero();
    // The processing watchdog's progress notes, holds and resumptions, at seconds since the start.
    QStringList watchdog;
    // Initialised from the clock of time, so it has to stay declared after it: members are
    // initialised in the order of their declaration.
    const SteadyTime start = time.scheduler().clock().now();
    qint64 secondsSinceStart()
    {
        return std::chrono::duration_cast<std::chrono::seconds>(time.scheduler().clock().now() - start).count();
    }
    // Takes precedence over applicationsPresenter when both are set.
    std::optional<Presenter::Receipt> scripted;  // none: the absent presenter, or the application's
    bool applicationsPresenter = false;          // the presenter the application makes, its effects journaled
    AgentCommandOutcome outcome = AgentCommandOutcome::notReady(QStringLiteral("Agent starting..."));
    QStringList journal;
    // Empty until the coordinator has its answer, so a false means it asked and was declined, not
    // that it never got that far.
    std::optional<bool> confirmed;
    // Handed out for an appended assistant message, so that a proposal registered afterwards can
    // be recognised as belonging to it.
    const QUuid appendedMessageId = QUuid::createUuid();

    // Every call makes fresh operations bound to this one application; a test can replace a single
    // callback in its copy without touching the others.
    AgentCommandTask::Operations operations()
    {
        AgentCommandTask::Operations ops;
        ops.mayApplyEffect = [this](const DictationCycleID&) { return current; };
        ops.canApplyEffect = [this](const DictationCycleID&) { return current; };
        ops.makePresenter = [this]() -> std::shared_ptr<Presenter> {
            if (scripted)
                return std::make_shared<ScriptedAgentCommandPresenter>(journal, *scripted);
            if (applicationsPresenter) {
                // Hints are journaled and the remaining effects do nothing, so with this presenter
                // the journal holds its hints and whatever the task does with its receipt.
                Presenter::Operations effects;
                effects.updateProcessingStatus = [](const QString&, const QString&) {};
                effects.showHint = [this](const QString& text, double) { journal << QStringLiteral("hint(%1)").arg(text); };
                effects.openAssistantChat = [] {};
                effects.shouldOpenWorkflowSummary = [](const QString&, const QString&, const QStringList&) { return false; };
                effects.openWorkflowSummary = [](const QString&, const QString&) {};
                effects.logNotReady = [](const QString&) {};
                return std::make_shared<Presenter>(std::move(effects));
            }
            return std::make_shared<Presenter>();
        };
        // This lambda is a coroutine and reaches the application through its capture, also after
        // it has been suspended. The operations that hold the lambda must therefore stay alive
        // until the coroutine ends.
        ops.runCoordinator = [this](AgentCommandRequest request, AgentCommandCoordinator::Callbacks callbacks) -> QCoro::Task<AgentCommandOutcome> {
            journal << QStringLiteral("run(%1,%2)").arg(request.query).arg(request.hasFinderSelection);
            // These four reports come before the question. The first three show up in the journal
            // through a scripted presenter; the runtime step leaves no line there and is visible
            // only as the fourth progress note of the watchdog.
            callbacks.progress(AgentCommandProgress::notReady(QStringLiteral("warming")));
            callbacks.setTrustState(TrustStateLanguage::acting);
            callbacks.agentStep(AgentStep{});
            callbacks.runtimeStep();
            // Holds the answer as the task passed it on, which can differ from what the user
            // clicked: a yes may arrive here as false.
            confirmed = co_await callbacks.confirm(QStringLiteral("Move the file?"));
            // Leaves a gap between the answer and the outcome, in which a test can end the cycle.
            co_await sleepFor(time.scheduler(), 1s);
            co_return outcome;
        };
        ops.confirmNativeToolAction = [this](QString message) -> QCoro::Task<bool> {
            journal << QStringLiteral("confirm(%1)").arg(message);
            // With no time to take, the answer is given without suspending, so question and answer
            // fall at the same virtual second.
            if (userTakes > Duration::zero())
                co_await sleepFor(time.scheduler(), userTakes);
            co_return userConfirms;
        };
        ops.accountUnchanged = [this] { return sameAccount; };
        // The task gets back a function that lifts the hold. Hold and resumption are noted with
        // their times, so the length of the hold can be read off: hold@0s and resume@40s for a
        // user who takes 40 seconds.
        ops.holdProcessingWatchdog = [this](const DictationCycleID&) -> std::function<void()> {
            watchdog << QStringLiteral("hold@%1s").arg(secondsSinceStart());
            return [this] { watchdog << QStringLiteral("resume@%1s").arg(secondsSinceStart()); };
        };
        ops.noteProgress = [this] { watchdog << QStringLiteral("progress@%1s").arg(secondsSinceStart()); };
        ops.showNotice = [this](const QString& text) { journal << QStringLiteral("notice(%1)").arg(text); };
        ops.addResearchConversationEntry = [this](const QString& q, const QString& a) { journal << QStringLiteral("context(%1,%2)").arg(q, a); };
        ops.addResearchHistoryEntry = [this](const QString& q, const QString& a) { journal << QStringLiteral("history(%1,%2)").arg(q, a); };
        // The entry's record: what heard the words, and what wrote the answer.
        ops.addAnswerHistoryEntry = [this](const QString& words, const std::optional<DictationProcessingRecord>& record) {
            // A missing record and a record without a trace both come out as an empty trace,
            // printed as "no record". A dash means the trace is there but the field is not set.
            const auto& trace = record ? record->trace : std::nullopt;
            journal << QStringLiteral("answered(%1,%2,%3)")
                           .arg(words, trace ? trace->transcriptionModelID.value_or(QStringLiteral("-")) : QStringLiteral("no record"),
                                trace ? trace->textSource.value_or(QStringLiteral("-")) : QStringLiteral("-"));
        };
        // Unlike the answer entry this one carries the tool's words and leaves out the
        // transcription model. Here "no record" stands in the place of the text source.
        ops.addChangeHistoryEntry = [this](const QString& words, const QString& outcome, const std::optional<DictationProcessingRecord>& record) {
            const auto& trace = record ? record->trace : std::nullopt;
            journal << QStringLiteral("changed(%1,%2,%3)")
                           .arg(words, outcome, trace ? trace->textSource.value_or(QStringLiteral("-")) : QStringLiteral("no record"));
        };
        ops.appendUserMessage = [this](const QString& text, const QString& mode) { journal << QStringLiteral("user(%1,%2)").arg(text, mode); };
        ops.appendAssistantMessage = [this](const AgentCommandTask::AssistantMessage& m) {
            // ", heard": its words were said already where it was asked.
            journal << QStringLiteral("assistant(%1,%2,%3,%4%5)")
                           .arg(m.text, m.routingMode)
                           .arg(m.usedLocalContext)
                           .arg(m.activeAgentConversationId.value_or(QStringLiteral("-")), m.heardAlready ? QStringLiteral(", heard") : QString());
            // Payload and turn record get lines of their own, and only when present, so a row that
            // expects none fails if one is attached.
            if (m.agentPayload)
                journal << QStringLiteral("payload(%1)").arg(m.agentPayload->markdown);
            if (m.toolBackedTurn)
                journal << QStringLiteral("turn(%1)").arg(m.toolBackedTurn->query);
            return std::optional<QUuid>(appendedMessageId);
        };
        ops.registerPendingProposal = [this](const AssistantAgentPendingProposalPayload& proposal, const std::optional<QUuid>& source) {
            // Compares the source with the id returned for the assistant message, so the proposal
            // is only right if the task passed that id on.
            journal << QStringLiteral("proposal(%1,%2)")
                           .arg(proposal.title)
                           .arg(source == appendedMessageId ? QStringLiteral("its message") : QStringLiteral("another message"));
        };
        // There is always an active conversation, so a dash in an assistant line means the task
        // chose not to attach it. In the table only the workflow rows carry conv-7.
        ops.activeAgentConversationId = [] { return std::optional<QString>(QStringLiteral("conv-7")); };
        ops.completeOverlayWithoutInjection = [this](bool success, const std::optional<QString>& message, const DictationCycleID&) {
            journal << QStringLiteral("complete(%1,%2)").arg(success).arg(message.value_or(QStringLiteral("-")));
            return true;
        };
        // The reason is journaled because it is what tells the two calls apart:
        // awaitingConfirmation when the question comes up, and the completion's own reason at the
        // end.
        ops.updateWakeWordListeningState = [this](const QString& reason) { journal << QStringLiteral("wake(%1)").arg(reason); };
        return ops;
    }

    // Only starts the command; the caller must advance the time for it to finish. With the default
    // answer at once, the outcome is due after one second.
    void runCommand(bool recordHistory)
    {
        AgentCommandRequest request;
        request.query = QStringLiteral("tidy my downloads");
        // The words as heard: a cloud transcription, no answer yet.
        DictationProcessingTrace trace;
        // Only the model is set. The text source "device" that the expected lines show is
        // therefore not taken from here but added on the way to the history entry.
        trace.transcriptionModelID = QStringLiteral("whisper-large-v3-turbo");
        const DictationProcessingRecord heard = DictationProcessingRecord::make({.backend = QStringLiteral("cloud"), .trace = trace});
        // Started detached, so nobody waits for the result and the test reads it from the journal.
        // The request is passed by name, but the operations are made for this run.
        startDetached(AgentCommandTask::run(operations(), DictationCycleID(), request, recordHistory, heard), QStringLiteral("test"));
    }
};

// The final message is the same whether cancelled or not, so the flag alone explains why one table
// row has a history line and the other has not.
AssistantAgentExecutionOutcome workflowOfAgentTask(bool cancelled)
{
    AssistantAgentExecutionOutcome outcome;
    outcome.finalMessage = QStringLiteral("Sorted 12 files");
    outcome.wasCancelled = cancelled;
    outcome.actionStatus = AssistantActionResultStatus::success;
    return outcome;
}

// A workflow that found files: its payload (with something to show, or only a query, a progress
// summary and blank text), the turn's record and a proposal to organise what it found.
AssistantAgentExecutionOutcome workflowWithFilesOfAgentTask(bool renderable)
{
    AssistantAgentExecutionOutcome outcome = workflowOfAgentTask(false);
    outcome.renderPayload.query = QStringLiteral("tidy my downloads");
    // Blank markdown is spaces and line breaks, not an empty string, so a mere check for emptiness
    // would keep it. The query and progress summary are filled in both variants and must not count
    // as something to show.
    outcome.renderPayload.markdown = renderable ? QStringLiteral("12 files") : QStringLiteral(" \n\t");
    outcome.renderPayload.progressSummary = QStringLiteral("Looking at 12 files");
    // Turn record and proposal are set in both variants, since dropping a blank payload must not
    // drop them along with it.
    outcome.toolBackedTurn = AssistantToolBackedTurnMetadata{.query = QStringLiteral("tidy my downloads")};
    outcome.pendingProposal = AssistantAgentPendingProposalPayload{.query = QStringLiteral("tidy my downloads"), .title = QStringLiteral("Organize files")};
    return outcome;
}

// The same run is repeated with different receipts. The part before the outcome stays the same, so
// what differs afterwards comes from the receipt and from whether history is recorded.
TEST(AgentCommandTask, TheReceiptDecidesWhatIsRecordedAndHowTheCycleEnds)
{
    using Kind = Presenter::Persistence::Kind;
    const QString query = QStringLiteral("tidy my downloads");
    // The common beginning with a scripted presenter, in order. The wake word state changes after
    // the presenter shows that it is waiting and before the user is asked; the 0 in the first line
    // is the request's unset Finder selection.
    const QStringList shown{QStringLiteral("run(tidy my downloads,0)"), QStringLiteral("progress(warming)"), QStringLiteral("trust(acting)"),
                            QStringLiteral("step"), QStringLiteral("awaiting confirmation"), QStringLiteral("wake(awaitingConfirmation)"),
                            QStringLiteral("confirm(Move the file?)")};
    struct Case {
        const char* name;
        // Empty means the application has no presenter to give, which is different from a
        // cancelled receipt: that one comes from a presenter and ends with no further lines.
        std::optional<Presenter::Receipt> receipt;
        bool recordHistory;
        QStringList after;  // after the outcome was presented
    };
    // For the workflow rows, whose difference lies in what is recorded; success without a message
    // closes each of them as complete(1,-).
    const Presenter::Completion done{true, std::nullopt, QStringLiteral("agentCommand_completed")};
    // Two flags are easy to mix up. The last one of a persistence marks the words as heard already
    // and adds ", heard" to the assistant line. The last one of a completion says its message was
    // shown already, so the agent-off row ends in complete(0,-) although it carries a message,
    // while "Could not reach the folder." with false is passed on.
    const std::vector<Case> cases{
        {"a capabilities answer is recorded as a conversation",
         Presenter::Receipt{Presenter::Persistence{Kind::capabilityConversation, query, QStringLiteral("I can sort files."), std::nullopt},
                            Presenter::Completion{true, std::nullopt, QStringLiteral("agentCommand_capabilities")}},
         true,
         {QStringLiteral("context(%1,I can sort files.)").arg(query), QStringLiteral("user(%1,conversational)").arg(query),
          QStringLiteral("assistant(I can sort files.,conversational,1,-)"), QStringLiteral("complete(1,-)"),
          QStringLiteral("wake(agentCommand_capabilities)")}},
        // A find's answer: in the chat, in the research history and on the History page.
        {"a native tool's answer is kept as an answer",
         Presenter::Receipt{Presenter::Persistence{Kind::answerConversation, query, QStringLiteral("Found 2 files matching \"downloads\"."),
                                                   std::nullopt, true},
                            Presenter::Completion{true, std::nullopt, QStringLiteral("nativeTool_done"), true}},
         true,
         {QStringLiteral("context(%1,Found 2 files matching \"downloads\".)").arg(query),
          QStringLiteral("history(%1,Found 2 files matching \"downloads\".)").arg(query), QStringLiteral("answered(%1,whisper-large-v3-turbo,device)").arg(query),
          QStringLiteral("user(%1,conversationalWithTools)").arg(query),
          QStringLiteral("assistant(Found 2 files matching \"downloads\".,conversationalWithTools,0,-, heard)"), QStringLiteral("complete(1,-)"),
          QStringLiteral("wake(nativeTool_done)")}},
        // Refused with the agent switched off: nothing was answered, so only the chat keeps it.
        {"a request refused because the agent is off stays in the chat only",
         Presenter::Receipt{Presenter::Persistence{Kind::agentOffConversation, query, UserCommandReadiness::agentOff().userMessage(),
                                                   std::nullopt, true},
                            Presenter::Completion{false, UserCommandReadiness::agentOff().userMessage(), QStringLiteral("agentCommand_notReady"), true}},
         true,
         {QStringLiteral("user(%1,conversationalWithTools)").arg(query),
          QStringLiteral("assistant(%1,conversationalWithTools,0,-, heard)").arg(UserCommandReadiness::agentOff().userMessage()),
          QStringLiteral("complete(0,-)"), QStringLiteral("wake(agentCommand_notReady)")}},
        // What a native tool did (a copy): in the chat under its request and on the History page.
        {"a native tool's change is kept with its request",
         Presenter::Receipt{Presenter::Persistence{Kind::changeConversation, query, QStringLiteral("Copied ferry.pdf to Desktop."), std::nullopt,
                                                   true},
                            Presenter::Completion{true, std::nullopt, QStringLiteral("nativeTool_done"), true}},
         true,
         {QStringLiteral("changed(%1,Copied ferry.pdf to Desktop.,device)").arg(query), QStringLiteral("user(%1,conversationalWithTools)").arg(query),
          QStringLiteral("assistant(Copied ferry.pdf to Desktop.,conversationalWithTools,0,-, heard)"), QStringLiteral("complete(1,-)"),
          QStringLiteral("wake(nativeTool_done)")}},
        {"without history nothing is recorded",
         Presenter::Receipt{Presenter::Persistence{Kind::capabilityConversation, query, QStringLiteral("I can sort files."), std::nullopt},
                            Presenter::Completion{true, std::nullopt, QStringLiteral("agentCommand_capabilities")}},
         false, {QStringLiteral("complete(1,-)"), QStringLiteral("wake(agentCommand_capabilities)")}},
        {"a workflow is recorded with its agent conversation",
         Presenter::Receipt{Presenter::Persistence{Kind::workflowConversation, query, QString(), workflowOfAgentTask(false)}, done}, true,
         {QStringLiteral("context(%1,Sorted 12 files)").arg(query), QStringLiteral("history(%1,Sorted 12 files)").arg(query),
          QStringLiteral("user(%1,conversationalWithTools)").arg(query),
          QStringLiteral("assistant(Sorted 12 files,conversationalWithTools,0,conv-7)"), QStringLiteral("complete(1,-)"),
          QStringLiteral("wake(agentCommand_completed)")}},
        {"a cancelled workflow stays out of the research history",
         Presenter::Receipt{Presenter::Persistence{Kind::workflowConversation, query, QString(), workflowOfAgentTask(true)}, done}, true,
         {QStringLiteral("context(%1,Sorted 12 files)").arg(query), QStringLiteral("user(%1,conversationalWithTools)").arg(query),
          QStringLiteral("assistant(Sorted 12 files,conversationalWithTools,0,conv-7)"), QStringLiteral("complete(1,-)"),
          QStringLiteral("wake(agentCommand_completed)")}},
        {"a workflow's payload, turn record and proposal go with its assistant message",
         Presenter::Receipt{Presenter::Persistence{Kind::workflowConversation, query, QString(), workflowWithFilesOfAgentTask(true)}, done},
         true,
         {QStringLiteral("context(%1,Sorted 12 files)").arg(query), QStringLiteral("history(%1,Sorted 12 files)").arg(query),
          QStringLiteral("user(%1,conversationalWithTools)").arg(query),
          QStringLiteral("assistant(Sorted 12 files,conversationalWithTools,0,conv-7)"), QStringLiteral("payload(12 files)"),
          QStringLiteral("turn(tidy my downloads)"), QStringLiteral("proposal(Organize files,its message)"),
          QStringLiteral("complete(1,-)"), QStringLiteral("wake(agentCommand_completed)")}},
        {"a payload with nothing to show is not kept",
         Presenter::Receipt{Presenter::Persistence{Kind::workflowConversation, query, QString(), workflowWithFilesOfAgentTask(false)}, done},
         true,
         {QStringLiteral("context(%1,Sorted 12 files)").arg(query), QStringLiteral("history(%1,Sorted 12 files)").arg(query),
          QStringLiteral("user(%1,conversationalWithTools)").arg(query),
          QStringLiteral("assistant(Sorted 12 files,conversationalWithTools,0,conv-7)"), QStringLiteral("turn(tidy my downloads)"),
          QStringLiteral("proposal(Organize files,its message)"), QStringLiteral("complete(1,-)"),
          QStringLiteral("wake(agentCommand_completed)")}},
        {"a cancelled command leaves the cycle to its owner", Presenter::Receipt::cancelled(), true, {}},
        // The presenter's hint showed the message: the pill rests without showing it again.
        {"a message shown already ends the cycle without it",
         Presenter::Receipt{std::nullopt, Presenter::Completion{false, QStringLiteral("Ploxen Agent is not available on this system yet."),
                                                                QStringLiteral("agentCommand_notReady"), true}},
         true, {QStringLiteral("complete(0,-)"), QStringLiteral("wake(agentCommand_notReady)")}},
        {"a message not shown yet ends the cycle with it",
         Presenter::Receipt{std::nullopt, Presenter::Completion{false, QStringLiteral("Could not reach the folder."),
                                                                QStringLiteral("agentCommand_completed"), false}},
         true, {QStringLiteral("complete(0,Could not reach the folder.)"), QStringLiteral("wake(agentCommand_completed)")}},
        // Without a presenter the command ends with its own message.
        {"the absent presenter ends the command not ready", std::nullopt, true,
         {QStringLiteral("complete(0,Agent starting...)"), QStringLiteral("wake(agentCommand_notReady)")}},
    };
    for (const Case& c : cases) {
        // A new application for each row, so journal, clock and answer start from nothing.
        AgentCommandTaskApp app;
        app.scripted = c.receipt;
        app.runCommand(c.recordHistory);
        // Past the one second the coordinator waits, so the outcome has arrived and the cycle is
        // closed.
        app.time.advance(2s);
        // The absent presenter shows nothing along the way.
        QStringList expected = c.receipt ? shown : QStringList{shown.first(), QStringLiteral("wake(awaitingConfirmation)"), shown.last()};
        // The description is that of the application's default outcome in every row, whatever the
        // receipt says, because the scripted presenter does not look at it.
        if (c.receipt)
            expected << QStringLiteral("outcome(notReady(Agent starting...),%1)").arg(query);
        // Compared as one list, so an extra, missing or misplaced line fails the row, including a
        // second completion.
        expected << c.after;
        EXPECT_EQ(app.journal, expected) << c.name;
        EXPECT_EQ(app.confirmed, true) << c.name;
    }
}

// Three moments are tried: the cycle over before the start, over between answer and outcome, and
// over for the callbacks although the start was let through.
TEST(AgentCommandTask, NothingReachesTheUserOnceTheCycleEnded)
{
    // Ended before the task began: the coordinator never runs.
    {
        AgentCommandTaskApp app;
        app.current = false;
        app.runCommand(true);
        app.time.advance(2s);
        EXPECT_TRUE(app.journal.isEmpty());
    }
    // Ended while the coordinator ran: a confirmation counts as declined and the outcome is dropped.
    {
        AgentCommandTaskApp app;
        // This receipt would close the cycle with complete(1,-) if it were used, so the absence of
        // that line below means something.
        app.scripted = Presenter::Receipt{std::nullopt, Presenter::Completion{true, std::nullopt, QStringLiteral("nativeTool_done")}};
        app.userConfirms = true;
        app.runCommand(true);
        // The confirmation was answered at once; end the cycle before the outcome arrives.
        app.current = false;
        app.time.advance(2s);
        // Looks for these two kinds of line only, since the lines from before the cycle ended may
        // rightly be there.
        EXPECT_EQ(app.journal.filter(QStringLiteral("outcome(")).size(), 0);
        EXPECT_EQ(app.journal.filter(QStringLiteral("complete(")).size(), 0);
    }
    // The callbacks themselves check the cycle.
    {
        AgentCommandTaskApp app;
        app.current = false;
        // A copy, in which only mayApplyEffect is opened. canApplyEffect still answers false, so
        // the coordinator runs while its callbacks find the cycle over.
        AgentCommandTask::Operations ops = app.operations();
        ops.mayApplyEffect = [](const DictationCycleID&) { return true; };
        app.scripted = Presenter::Receipt::cancelled();
        AgentCommandRequest request;
        request.query = QStringLiteral("q");
        startDetached(AgentCommandTask::run(ops, DictationCycleID(), request, true), QStringLiteral("test"));
        app.time.advance(2s);
        // The coordinator did call all of these, as the recorded answer below shows, so a count of
        // zero means the task held the reports back.
        EXPECT_EQ(app.journal.filter(QStringLiteral("progress(")).size() + app.journal.filter(QStringLiteral("trust(")).size()
                      + app.journal.filter(QStringLiteral("step")).size(),
                  0);
        EXPECT_EQ(app.watchdog.filter(QStringLiteral("progress@")), QStringList{}) << "an ended cycle's command moved the watchdog";
        // The user of this application would say yes, so the false is the task's doing. The cycle
        // was over before the question was put; a question asked in time and answered later is
        // treated differently, as the test with the other recording shows.
        EXPECT_EQ(app.confirmed, false) << "a confirmation for an ended cycle counts as declined";
        // The refusal is told once, so the user learns why nothing happened.
        EXPECT_EQ(app.journal.filter(QStringLiteral("notice(")),
                  QStringList{QStringLiteral("notice(%1)").arg(AgentCommandTask::commandEndedBeforeConfirmationText)});
    }
}

// Without the hold, time spent reading would count against the command as if it had stalled.
// Progress is noted first, then hold and resumption enclose the wait.
TEST(AgentCommandTask, TheWatchdogWaitsWithTheConfirmationAndALateClickOnAnEndedCommandSaysSo)
{
    // The user reads the confirmation for two minutes and confirms: the watchdog is held for
    // exactly that long, and the command goes on with the answer.
    {
        AgentCommandTaskApp app;
        app.scripted = Presenter::Receipt{std::nullopt, Presenter::Completion{true, std::nullopt, QStringLiteral("nativeTool_done")}};
        app.userTakes = 2min;
        app.runCommand(true);
        // The answer comes at 120 seconds and the outcome a second later, so three minutes cover
        // the whole run.
        app.time.advance(3min);
        // Its progress, trust state, streamed step and runtime step each count as progress first.
        EXPECT_EQ(app.watchdog, (QStringList{QStringLiteral("progress@0s"), QStringLiteral("progress@0s"), QStringLiteral("progress@0s"),
                                             QStringLiteral("progress@0s"), QStringLiteral("hold@0s"), QStringLiteral("resume@120s")}));
        EXPECT_EQ(app.confirmed, true);
        EXPECT_EQ(app.journal.filter(QStringLiteral("notice(")), QStringList{});
        // The cycle is still current here, so it closes in the usual way after the long wait.
        EXPECT_EQ(app.journal.filter(QStringLiteral("complete(")), QStringList{QStringLiteral("complete(1,-)")});
    }
}

// The user records something else while the question waits, then answers it: a yes carries the
// command out by itself (its outcome told and kept, the pill left to the cycle that has it), a no
// changes nothing and its outcome is told and kept as well; only a command the account change
// left behind is refused, and says so. The watchdog is resumed with the answer every time.
TEST(AgentCommandTask, AQuestionAnsweredAfterAnotherRecordingBeganIsCarriedOutByItself)
{
    const QString found = QStringLiteral("Created the folder Harbour Fees in Documents.");
    struct Row {
        const char* name;
        bool userConfirms;
        bool sameAccount;
        Presenter::Completion completion;
        // Whether the outcome reaches the presenter. The same value decides whether a history line
        // is expected, since telling and keeping go together here.
        bool outcomeTold;
        // The notices expected in full. With the pill taken by another cycle, a notice is the
        // remaining way to say a failure that no hint has told.
        QStringList notices;
    };
    const std::vector<Row> rows{
        {"confirmed", true, true, Presenter::Completion{true, std::nullopt, QStringLiteral("nativeTool_done")}, true, {}},
        {"confirmed, and the tool failed with words no hint told", true, true,
         Presenter::Completion{false, QStringLiteral("The folder is read-only."), QStringLiteral("nativeTool_done"), false}, true,
         {QStringLiteral("notice(The folder is read-only.)")}},
        {"declined", false, true, Presenter::Completion{true, std::nullopt, QStringLiteral("nativeTool_done")}, true, {}},
        {"confirmed after the account changed", true, false, Presenter::Completion{true, std::nullopt, QStringLiteral("nativeTool_done")}, false,
         {QStringLiteral("notice(%1)").arg(AgentCommandTask::commandEndedBeforeConfirmationText)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AgentCommandTaskApp app;
        // The outcome repeats the success and error of the row's completion, so the result and the
        // receipt agree in what they say.
        app.outcome = AgentCommandOutcome::native(AgentCommandNativeResult{found, row.completion.success, row.completion.errorMessage},
                                                  QStringLiteral("nativeTool_done"));
        // The last flag of the persistence is left out, so this answer is not marked as heard
        // already; the test looks at its history line, not at the chat.
        app.scripted = Presenter::Receipt{Presenter::Persistence{Presenter::Persistence::Kind::answerConversation, QStringLiteral("tidy my downloads"),
                                                                 found, std::nullopt},
                                          row.completion};
        app.userConfirms = row.userConfirms;
        // The question opens at 0 seconds and is answered at 40. The cycle ends at 30, while it is
        // still open, and the time then runs to 50, past the outcome due at 41.
        app.userTakes = 40s;
        app.runCommand(true);
        app.time.advance(30s);
        // Another recording takes the pipeline; for the last row the account changes too.
        app.current = false;
        app.sameAccount = row.sameAccount;
        app.time.advance(20s);
        // A yes is passed on although the cycle is over, as long as the account is the same. A no,
        // or a yes after the account changed, reaches the coordinator as false.
        EXPECT_EQ(app.confirmed, row.userConfirms && row.sameAccount);
        // The four reports from before the question. The answer at 40 seconds adds none.
        EXPECT_EQ(app.watchdog.filter(QStringLiteral("progress@")).size(), 4);
        // Anchored at the start, so it picks hold and resume and leaves the progress notes out.
        // The resumption must come even in the row where the command is refused, or the watchdog
        // would stay held.
        EXPECT_EQ(app.watchdog.filter(QRegularExpression(QStringLiteral("^(hold|resume)@"))),
                  (QStringList{QStringLiteral("hold@0s"), QStringLiteral("resume@40s")}));
        // Declining also counts as told: the coordinator goes on with a no and its outcome is
        // presented. Only the account row has no outcome line.
        EXPECT_EQ(app.journal.filter(QStringLiteral("outcome(")).size(), row.outcomeTold ? 1 : 0);
        // Kept as any answer is, where the command went on.
        EXPECT_EQ(app.journal.filter(QStringLiteral("history(")).size(), row.outcomeTold ? 1 : 0);
        EXPECT_EQ(app.journal.filter(QStringLiteral("notice(")), row.notices);
        EXPECT_EQ(app.journal.filter(QStringLiteral("complete(")), QStringList{}) << "the pill is the new cycle's";
    }
}

// A copy said with the agent's keys, its question answered in its own cycle or after the user
// began the next recording: either way the request and what the copy did stand in the chat, one
// under the other, and on the History page, as the application's presenter reads the outcome.
// Declined, what the tool says of that is kept too; only a command the account change left
// behind is not carried out, and nothing of it is kept. The hint said it: the chat keeps it
// without saying it again.
TEST(AgentCommandTask, AChangeIsKeptUnderItsRequestAndInHistoryWhateverBeganMeanwhile)
{
    // The same words as the query in runCommand; the expected lines are built from it and would
    // not match if one of the two were changed alone.
    const QString asked = QStringLiteral("tidy my downloads");
    const QString copied = QStringLiteral("Copied tax-return-2025.pdf to Desktop.");
    const QString declined = QStringLiteral("Nothing was copied.");
    struct Row {
        const char* name;
        // False only in the first row, where the cycle stays current to its end. The kept lines
        // must be the same in the second row, where it does not.
        bool anotherRecordingBegan;
        bool userConfirms;
        bool sameAccount;
        QString said;  // what the tool says it did; empty: nothing is kept
    };
    // The last row looks like the second up to the answer; the changed account alone makes the
    // difference between everything kept and nothing kept.
    const std::vector<Row> rows{
        {"confirmed in its cycle", false, true, true, copied},
        {"confirmed after another recording began", true, true, true, copied},
        {"declined after another recording began", true, false, true, declined},
        {"confirmed after the account changed", true, true, false, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AgentCommandTaskApp app;
        // No receipt is scripted, so what is to be kept is decided by the presenter from the
        // outcome, and the test covers both together.
        app.applicationsPresenter = true;
        const bool carriedOut = row.userConfirms && row.sameAccount;
        // Depends on the user's click and not on the account: in the last row the coordinator
        // still answers with the copied text. That nothing of it is kept must therefore come from
        // the task.
        app.outcome = AgentCommandOutcome::native(AgentCommandNativeResult{row.userConfirms ? copied : declined, row.userConfirms, std::nullopt},
                                                  AgentCommandOutcome::nativeDoneReason());
        app.userConfirms = row.userConfirms;
        app.userTakes = 40s;
        app.runCommand(true);
        app.time.advance(30s);
        // At 30 seconds the question has been open for a while and has 10 seconds to go, so the
        // change always falls before the answer.
        if (row.anotherRecordingBegan)
            app.current = false;
        // Set in every row, but a change of account happens only in the last one.
        app.sameAccount = row.sameAccount;
        app.time.advance(20s);
        // The request precedes what was done, in the chat as well as in the history entry. For the
        // first row this begins with changed(tidy my downloads,Copied tax-return-2025.pdf to
        // Desktop.,device).
        const QStringList expected = row.said.isEmpty() ? QStringList()
                                                        : QStringList{QStringLiteral("changed(%1,%2,device)").arg(asked, row.said),
                                                                      QStringLiteral("user(%1,conversationalWithTools)").arg(asked),
                                                                      QStringLiteral("assistant(%1,conversationalWithTools,0,-, heard)").arg(row.said)};
        // Only the history and chat lines are compared. Hints, the closing of the cycle and the
        // wake word lines are left out, as they are not what this test is about.
        QStringList kept;
        for (const QString& line : app.journal)
            if (line.startsWith(QLatin1String("changed(")) || line.startsWith(QLatin1String("user(")) || line.startsWith(QLatin1String("assistant(")))
                kept.append(line);
        // The filter keeps the journal's order, so this also checks that the request stands
        // directly before its answer, and that neither is there twice.
        EXPECT_EQ(kept, expected);
        // For the declined row this is false although its words are kept: keeping does not depend
        // on the copy having been made.
        EXPECT_EQ(app.confirmed, carriedOut);
    }
}

}  // namespace
}  // namespace ploxen
