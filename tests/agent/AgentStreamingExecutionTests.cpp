/*
 * Runs AgentStreamingExecution against a scripted runtime and checks the answer the user gets, the
 * requests that were sent and the calls around them. StreamingScript holds what each operation
 * answers and hands the operations out as lambdas pointing back to itself, so a test fills the
 * script first, runs it, then reads what it noted. Its run() takes the streaming entry point
 * without tool checks or envelope, while streamingWorkflow() takes the router's blocking entry
 * point with both. The scripted coroutines never wait for anything, so each helper expects a
 * finished result as soon as the call returns. The last-step texts are also tested directly
 * through withActionsTaken.
 */
#include "agent/AgentStreamingExecution.h"

#include "agent/AgentExecutionFailures.h"
#include "agent/AssistantActionRouter.h"
#include "records/NotchProgressPhase.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace ploxen {
namespace {

using Profile = LocalAgentClient::AgentProfile;

// One id plays both sides of a confirmation: a tool result offers it as confirmationId, and the
// confirmed request carries it back as confirmedActionId.
const QString kProposalId = QStringLiteral("move_file:") + QString(64, QLatin1Char('d'));

// Arguments left out stay nullopt, which is not the same as empty: a final answer without text
// leaves the streamed chunks to be the answer, while one with an empty QString says that the
// answer is empty. Tool arguments and the error flag have no parameter here, so tests that need
// them set them on the returned step.
AgentStep streamingStep(AgentStepKind kind, std::optional<QString> text = std::nullopt, std::optional<QString> tool = std::nullopt,
                        std::optional<QString> content = std::nullopt)
{
    AgentStep step = AgentStep::make(kind);
    step.text = std::move(text);
    step.toolName = std::move(tool);
    step.toolResultContent = std::move(content);
    return step;
}

// The kind is set on both levels, the client error and the HTTP error inside it. This is the loss
// that allows one blocking fallback when nothing has been written yet.
AgentClientError lostConnection()
{
    AgentClientError error;
    error.kind = AgentClientError::Kind::transport;
    error.transportError = {HttpError::Kind::transport, QStringLiteral("RemoteHostClosedError")};
    return error;
}

// A runtime and manager answering as scripted, noting every call.
struct StreamingScript {
    // Holds one entry for each noted operation, in the order they ran. Some entries carry their
    // arguments, for example "ready 10 0" for a timeout of 10 without the model, so tests compare
    // these strings exactly.
    QStringList calls;
    UserCommandReadiness readiness = UserCommandReadiness::ready();
    // The default is an operational agent. A test for an agent that is down has to clear this flag
    // itself, because readiness is a separate answer and does not follow from it.
    AgentAvailabilitySnapshot snapshot = [] {
        AgentAvailabilitySnapshot s;
        s.isAgentOperational = true;
        return s;
    }();
    // A conversation is active from the start, so a request without a conversationId shows that
    // the execution chose to leave it out.
    std::optional<QString> activeConversation = QStringLiteral("conv-1");
    // Each stream delivers its steps and then ends as given; each blocking request answers the next.
    QList<AgentStep> streamSteps;
    // When set, the stream still delivers its steps first and then ends with this error, which
    // gives a partial answer followed by a loss.
    std::optional<AgentClientError> streamError;
    // Taken from the front, one for each blocking request. Answers that are left over are not
    // reported, so tests count the calls or requests to prove that a second one was not sent.
    std::deque<Result<AgentResult, AgentClientError>> blockingAnswers;
    // Streamed and blocking requests share this list, so its size is the number of times the
    // command was sent, whichever transport took it.
    QList<LocalAgentClient::Request> requests;
    // The lease callbacks read this each time they are asked, so a test can change it in the
    // middle of a run through one of the two hooks below.
    bool leaseCurrent = true;
    // The user's Agent switch, as the application's failure texts read it (with `realFailures`).
    bool agentEnabled = true;
    // Read once, when operations() builds the lambdas. Setting it after that has no effect on the
    // run.
    bool realFailures = false;
    // Called after each streamed step (to end the lease mid-stream).
    std::function<void()> afterStreamStep;
    // Called while a blocking request runs (to end the lease during it).
    std::function<void()> duringExecute;

    // The lambdas capture this, so the script must stay where it is until the run has ended. They
    // read its fields when they are called, not when they are made, which is how the hooks can
    // change the outcome of a run under way.
    AgentStreamingExecution::Operations operations()
    {
        AgentStreamingExecution::Operations ops;
        ops.noteUserCommandActivity = [this] { calls.append(QStringLiteral("activity")); };
        ops.scheduleIdleStop = [this] { calls.append(QStringLiteral("idleStop")); };
        // A coroutine made from a lambda reads its captures through the lambda object, not through
        // a copy in its own frame. The operations must therefore live as long as the run; both
        // helpers keep the execution that owns them in a local variable declared before the task.
        ops.ensureReady = [this](double timeout, bool model) -> QCoro::Task<UserCommandReadiness> {
            calls.append(QStringLiteral("ready %1 %2").arg(timeout).arg(model ? 1 : 0));
            co_return readiness;
        };
        ops.refreshToolStatus = [this]() -> QCoro::Task<void> {
            calls.append(QStringLiteral("refresh"));
            co_return;
        };
        ops.snapshot = [this] { return snapshot; };
        ops.activeConversationId = [this] { return activeConversation; };
        ops.touchSession = [this] { calls.append(QStringLiteral("touch")); };
        ops.updateConversationId = [this](const std::optional<QString>& id) {
            calls.append(QStringLiteral("update ") + id.value_or(QStringLiteral("none")));
        };
        // The request is noted before the hook runs, so a request whose lease ends during it still
        // counts as sent. The answer is taken after the hook, as if the runtime had gone on
        // working and replied too late.
        ops.execute = [this](LocalAgentClient::Request request, CancellationToken) -> QCoro::Task<Result<AgentResult, AgentClientError>> {
            calls.append(QStringLiteral("execute"));
            requests.append(request);
            if (duringExecute)
                duringExecute();
            // Calling front() on an empty deque is undefined, so a request beyond the scripted
            // ones gets a default result. An unexpected extra request thus shows up in the counts
            // instead of crashing the test.
            if (blockingAnswers.empty())
                co_return AgentResult{};
            // Moved out before the pop, because pop_front destroys the element.
            auto answer = std::move(blockingAnswers.front());
            blockingAnswers.pop_front();
            co_return answer;
        };
        ops.stream = [this](LocalAgentClient::Request request, AgentStreamingExecution::StepHandler onStep,
                            CancellationToken token) -> QCoro::Task<Result<void, AgentClientError>> {
            calls.append(QStringLiteral("stream"));
            requests.append(request);
            for (const AgentStep& step : streamSteps) {
                // Cancellation is looked at before each step, so a step already handed over stays
                // delivered. Breaking off is not an error by itself: without a streamError the
                // stream still ends as a success, and the execution has to notice the cancellation
                // on its own.
                if (token.isCancelled())
                    break;
                onStep(step);
                // Runs after the handler has returned, so a lease ended here leaves the current
                // step delivered and affects the next one.
                if (afterStreamStep)
                    afterStreamStep();
            }
            if (streamError)
                co_return failure(*streamError);
            co_return Result<void, AgentClientError>();
        };
        // The prefix marks a text that came through the failure operation. A test that expects
        // other words, such as the one on unreadable answers, thereby also shows that the error
        // was not simply passed on.
        ops.executionFailure = [](const AgentClientError& error, const AgentToolingRequirements&, const QString&) {
            return ActionResult::failure(QStringLiteral("failed: ") + error.errorDescription());
        };
        // Replaces the marker text with the application's own failure wording. The environment
        // reads the script at the moment of the failure, so the wording depends on whether the
        // agent is switched on then, not on how it stood when the run began.
        if (realFailures) {
            ops.executionFailure = [this](const AgentClientError& error, const AgentToolingRequirements& requirements, const QString&) {
                AgentExecutionFailures::Environment environment;
                environment.snapshot = [this] { return snapshot; };
                environment.isAgentOperational = [this] { return snapshot.isAgentOperational; };
                environment.isAgentEnabled = [this] { return agentEnabled; };
                return AgentExecutionFailures::agentExecutionFailure(error, requirements, environment);
            };
        }
        return ops;
    }

    // Sends one command through executeAgentStreaming. The checks and the envelope are left unset,
    // so the message reaches the runtime as the bare details, and a test of the tool checks has to
    // set them itself or use streamingWorkflow.
    ActionResult run(QMap<QString, QString> payload, QList<AgentStep>* delivered = nullptr)
    {
        AssistantActionRequest request;
        request.intent = AssistantActionIntent::agentWorkflow;
        request.details = QStringLiteral("the command");
        request.payload = std::move(payload);
        const AgentStreamingExecution execution(operations());
        std::optional<ActionResult> out;
        // The step handler is always given but ignores steps when the caller passed no list. The
        // lease callback reads the script's flag afresh on each call.
        auto task = test::storeResult(execution.executeAgentStreaming(
                                          request, [delivered](const AgentStep& step) { if (delivered) delivered->append(step); },
                                          [this] { return leaseCurrent; }),
                                      &out);
        // An unfinished run is reported here, and the default result returned after it lets the
        // caller's own expectations go on without reading an empty optional.
        EXPECT_TRUE(out) << "the run did not finish";
        return out.value_or(ActionResult{});
    }
};

// The router's agent workflow over the script, judged by the tools' own output.
ActionResult streamingWorkflow(StreamingScript& script, QMap<QString, QString> payload)
{
    AssistantActionRequest request;
    request.intent = AssistantActionIntent::agentWorkflow;
    request.details = QStringLiteral("the command");
    request.payload = std::move(payload);
    // Taken by value and then extended, so the checks and the envelope apply to this run and leave
    // the script as it was.
    AgentStreamingExecution::Operations ops = script.operations();
    ops.checks = AgentStreamingExecution::toolOutcomeChecks([&script] { return script.snapshot; });
    // A visible first line stands for the thread's context, so a test can tell from the sent
    // message that it was wrapped: "the command" arrives as "THREAD CONTEXT", a line break and
    // "the command".
    ops.envelope = [](const AgentExecutionContext& context, const std::optional<AssistantFileOperationContext>&) {
        return QStringLiteral("THREAD CONTEXT\n") + context.query;
    };
    const AgentStreamingExecution execution(std::move(ops));
    std::optional<ActionResult> out;
    auto task = test::storeResult(execution.executeAgentWorkflow(request, [&script] { return script.leaseCurrent; }), &out);
    EXPECT_TRUE(out) << "the run did not finish";
    return out.value_or(ActionResult{});
}

// The steps matter as much as the text, because the tool checks judge an answer by them. Left at
// their default, they describe a run in which no tool was used.
AgentResult blockingResult(QString text, QList<AgentStep> steps = {}, std::optional<QString> conversation = std::nullopt)
{
    AgentResult result;
    result.finalText = std::move(text);
    result.steps = std::move(steps);
    result.conversationId = std::move(conversation);
    return result;
}

// The lease is checked before anything else: no call is noted, not even the activity mark or the
// idle stop that other runs begin and end with.
TEST(AgentStreamingExecution, AStaleLeaseNeverReachesTheRuntime)
{
    StreamingScript script;
    script.leaseCurrent = false;
    EXPECT_EQ(script.run({}).userMessage, AssistantActionRouter::cancelledAgentExecutionMarker);
    EXPECT_TRUE(script.calls.isEmpty()) << script.calls.join(QLatin1Char(',')).toStdString();
}

TEST(AgentStreamingExecution, ProfileConversationAndTransport)
{
    // One row ties a payload to the transport, the agent profile and the conversation it must lead
    // to.
    struct TransportCase {
        const char* name;
        QMap<QString, QString> payload;
        QString transport;
        Profile profile;
        std::optional<QString> conversation;
    };
    // The rows show which key wins when several are present. The clipboard family blocks although
    // its lane is "model", and fetch moves a file request from the file agent to the general one.
    // In these rows the active conversation goes along with the general profile, while the canary
    // and the file agent start without one.
    const QList<TransportCase> cases{
        {"model lane streams on the general agent with the conversation", {{"executionLane", "model"}}, "stream", Profile::general,
         QStringLiteral("conv-1")},
        {"canary streams without a conversation", {{"executionLane", "model"}, {"useAssistant2Canary", "true"}}, "stream",
         Profile::generalCanary, std::nullopt},
        {"files only stream on the file agent", {{"requiresFilesystemTools", "true"}, {"executionLane", "web"}}, "stream",
         Profile::filesystem, std::nullopt},
        {"files with fetch go to the general agent", {{"requiresFilesystemTools", "true"}, {"requiresFetchTools", "true"}}, "execute",
         Profile::general, QStringLiteral("conv-1")},
        {"the local lane blocks", {{"executionLane", "local_files"}}, "execute", Profile::general, QStringLiteral("conv-1")},
        {"a local-machine family blocks", {{"requiresClipboardTools", "true"}, {"executionLane", "model"}}, "execute",
         Profile::filesystem, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamingScript script;
        // Both transports are scripted with the same answer, so the result is equal whichever one
        // is taken and the noted calls alone tell them apart.
        script.streamSteps = {streamingStep(AgentStepKind::finalAnswer, QStringLiteral("Done."))};
        script.blockingAnswers.push_back(blockingResult(QStringLiteral("Done.")));
        EXPECT_EQ(script.run(c.payload), ActionResult::success(QStringLiteral("Done.")));
        // Stops the test when nothing was sent, since the lines below index the first request.
        ASSERT_FALSE(script.requests.isEmpty());
        EXPECT_TRUE(script.calls.contains(c.transport));
        EXPECT_EQ(script.requests[0].agentProfile, c.profile);
        EXPECT_EQ(script.requests[0].conversationId, c.conversation);
        EXPECT_EQ(script.requests[0].message, QStringLiteral("the command"));
        // The idle stop must come last and once. Scheduled before the request ended, it could let
        // the runtime be stopped under a command that is still running.
        EXPECT_EQ(script.calls.last(), QStringLiteral("idleStop"));
        EXPECT_EQ(script.calls.count(QStringLiteral("idleStop")), 1);
    }
}

TEST(AgentStreamingExecution, StreamedTextAndConversationUpdates)
{
    StreamingScript script;
    // The final step carries no text of its own, so the answer is the chunks joined in order:
    // "Hel" and "lo" make "Hello".
    script.streamSteps = {streamingStep(AgentStepKind::textChunk, QStringLiteral("Hel")),
                          streamingStep(AgentStepKind::textChunk, QStringLiteral("lo")), streamingStep(AgentStepKind::finalAnswer)};
    QList<AgentStep> delivered;
    EXPECT_EQ(script.run({{"executionLane", "model"}}, &delivered), ActionResult::success(QStringLiteral("Hello")));
    // The handler gets the closing step too, not just the chunks: two chunks and one final answer
    // make three.
    EXPECT_EQ(delivered.size(), 3);
    // None of the streamed steps names a conversation. The update is made all the same, with no
    // id, and the session store takes that as an interaction that keeps the current conversation.
    EXPECT_TRUE(script.calls.contains(QStringLiteral("update none")));
    EXPECT_EQ(script.calls.count(QStringLiteral("execute")), 0);
}

TEST(AgentStreamingExecution, ALostStreamFallsBackOnceAndJudgesOnlyTheFallback)
{
    StreamingScript script;
    // A text chunk changes nothing on the user's machine, so sending the command again as a
    // blocking request is allowed here.
    script.streamSteps = {streamingStep(AgentStepKind::textChunk, QStringLiteral("partial"))};
    script.streamError = lostConnection();
    script.blockingAnswers.push_back(blockingResult(QStringLiteral("Whole answer."), {streamingStep(AgentStepKind::finalAnswer)}));
    QList<AgentStep> delivered;
    // The answer is the fallback's text alone. Had the lost stream's text been kept, the user
    // would read "partial" in front of "Whole answer.".
    EXPECT_EQ(script.run({{"executionLane", "model"}}, &delivered), ActionResult::success(QStringLiteral("Whole answer.")));
    EXPECT_EQ(script.calls.count(QStringLiteral("execute")), 1);
    // The handler saw the lost stream's chunk and then the fallback's own step, so a listener must
    // expect steps from both. The size is asserted first because the next line indexes the second
    // one.
    ASSERT_EQ(delivered.size(), 2);
    EXPECT_EQ(delivered[1].kind, AgentStepKind::finalAnswer);
}

// Sending the command again after a write could do it twice: the steps so far are judged.
TEST(AgentStreamingExecution, NoRetryOrFallbackAfterAWrite)
{
    StreamingScript lost;
    // The call has no result because the connection went away in between, so nobody can tell
    // whether the file was written. The call alone is enough to forbid a second attempt.
    lost.streamSteps = {streamingStep(AgentStepKind::toolCall, std::nullopt, QStringLiteral("write_file"), std::nullopt)};
    lost.streamError = lostConnection();
    EXPECT_EQ(lost.run({{"executionLane", "model"}}).userMessage, QStringLiteral("Ploxen Agent could not generate a readable answer."));
    EXPECT_EQ(lost.calls.count(QStringLiteral("execute")), 0);

    StreamingScript empty;
    // Here the stream ended properly and its answer is empty text, which is a failure to report,
    // not a lost connection to fall back from.
    empty.streamSteps = {streamingStep(AgentStepKind::finalAnswer, QString())};
    empty.blockingAnswers.push_back(blockingResult(QString()));
    EXPECT_EQ(empty.run({{"executionLane", "model"}}),
              ActionResult::failure(QStringLiteral("Ploxen Agent could not generate a readable answer."),
                                    QStringLiteral("Auto reconfigure and check the connection.")));
    EXPECT_EQ(empty.calls.count(QStringLiteral("execute")), 0);  // an empty answer is not asked for again
}

// The command goes to the runtime once: an answer the checks do not accept is told as the failure
// it is, never replaced by the answer to the same command sent again by itself, on either transport.
TEST(AgentStreamingExecution, ACommandIsSentOnceWhateverItsAnswer)
{
    // The model used a tool, but not one that looks at files, so its "Maybe on Tuesday." is a
    // guess that a file question must not pass on.
    const QList<AgentStep> noFileTools{streamingStep(AgentStepKind::toolCall, std::nullopt, QStringLiteral("web_search")),
                                       streamingStep(AgentStepKind::toolResult, std::nullopt, QStringLiteral("web_search"),
                                                     QStringLiteral(R"({"results":[]})")),
                                       streamingStep(AgentStepKind::finalAnswer, QStringLiteral("Maybe on Tuesday."))};
    // The same question answered from the file itself: read_file returned the content, and the
    // answer rests on it.
    const QList<AgentStep> read{streamingStep(AgentStepKind::toolCall, std::nullopt, QStringLiteral("read_file")),
                                streamingStep(AgentStepKind::toolResult, std::nullopt, QStringLiteral("read_file"),
                                              QStringLiteral(R"({"path":"/h/Downloads/notes-harbour.txt","size":9,"content":"crane Tue"})")),
                                streamingStep(AgentStepKind::finalAnswer, QStringLiteral("The crane comes on Tuesday."))};
    struct SentOnceCase {
        const char* name;
        QMap<QString, QString> payload;
        QList<AgentStep> steps;
        ActionResult result;
    };
    // The two payloads both need files and differ in transport: the local_files lane blocks, and
    // the web lane streams on the file agent. Each list of steps is run through both.
    const QMap<QString, QString> question{{"requiresFilesystemTools", "true"}, {"requiresLocalFileSearch", "true"}, {"executionLane", "local_files"}};
    const QMap<QString, QString> streamed{{"requiresFilesystemTools", "true"}, {"executionLane", "web"}};
    const QList<SentOnceCase> cases{
        {"a file it read, blocking", question, read, ActionResult::success(QStringLiteral("The crane comes on Tuesday."))},
        {"a file it read, streamed", streamed, read, ActionResult::success(QStringLiteral("The crane comes on Tuesday."))},
        {"no file tool, blocking", question, noFileTools,
         ActionResult::failure(QStringLiteral("The agent did not look at your files this time, so nothing was moved or changed."))},
        {"no file tool, streamed", streamed, noFileTools,
         ActionResult::failure(QStringLiteral("The agent did not look at your files this time, so nothing was moved or changed."))},
    };
    for (const SentOnceCase& c : cases) {
        SCOPED_TRACE(c.name);
        StreamingScript script;
        // Both transports get the row's steps, so the payload alone decides which copy is used.
        script.streamSteps = c.steps;
        // A second request would be answered from a model that no longer reads the file.
        script.blockingAnswers.push_back(blockingResult(c.steps.last().text.value_or(QString()), c.steps));
        script.blockingAnswers.push_back(blockingResult(QStringLiteral("I could not find it."), {streamingStep(AgentStepKind::finalAnswer)}));
        AgentStreamingExecution::Operations ops = script.operations();
        // Without these checks the guess from the web search would be accepted as readable text,
        // and the rows without a file tool would prove nothing.
        ops.checks = AgentStreamingExecution::toolOutcomeChecks([&script] { return script.snapshot; });
        AssistantActionRequest request;
        request.intent = AssistantActionIntent::agentWorkflow;
        request.details = QStringLiteral("what does notes-harbour.txt in my Downloads say?");
        request.payload = c.payload;
        const AgentStreamingExecution execution(std::move(ops));
        std::optional<ActionResult> out;
        // The handler is empty, and the streamed rows deliver steps with it, so an execution must
        // look before it calls the handler.
        auto task = test::storeResult(execution.executeAgentStreaming(request, {}, [] { return true; }), &out);
        ASSERT_TRUE(out) << "the run did not finish";
        // Status and message are compared singly because the expected failures leave out the
        // recovery suggestion; comparing whole results would bring it in.
        EXPECT_EQ(out->status, c.result.status);
        EXPECT_EQ(out->userMessage, c.result.userMessage);
        // One request in total covers a retry on the same transport and a fallback to the other
        // one.
        EXPECT_EQ(script.requests.size(), 1) << script.calls.join(QLatin1Char(',')).toStdString();
    }
}

TEST(AgentStreamingExecution, ActionsTakenListsOnlyWritesThatHappened)
{
    StreamingScript script;
    // The arguments hold the user's own words. They are set so that the log can be searched for
    // them after the run.
    AgentStep created = streamingStep(AgentStepKind::toolCall, std::nullopt, QStringLiteral("create_note"));
    created.toolArguments = QStringLiteral(R"({"text":"my secret diary entry"})");
    // This move is merely proposed: its result asks for a confirmation, so nothing has moved yet
    // and it must not be listed among the actions taken.
    AgentStep proposed = streamingStep(AgentStepKind::toolCall, std::nullopt, QStringLiteral("move_file"));
    script.streamSteps = {created,
                          streamingStep(AgentStepKind::toolResult, std::nullopt, QStringLiteral("create_note"), QStringLiteral(R"({"ok":true})")),
                          proposed,
                          streamingStep(AgentStepKind::toolResult, std::nullopt, QStringLiteral("move_file"),
                                        QStringLiteral(R"({"requiresConfirmation":true,"confirmationId":"%1"})").arg(kProposalId)),
                          streamingStep(AgentStepKind::finalAnswer, QStringLiteral("Noted; the move waits for you."))};
    test::LogCapture log;
    const ActionResult result = script.run({{"executionLane", "model"}});
    // One bullet for two tool calls: the note that was created is listed, the waiting move is not.
    EXPECT_EQ(result.userMessage, QStringLiteral("Noted; the move waits for you.\n\n📝 Actions taken:\n• ") +
                                      NotchProgressPhase::friendlyToolName(QStringLiteral("create_note")));
    const QString written = log.texts().join(QLatin1Char('\n'));
    // The tool's name must be in the log. This also shows that the capture caught the run, without
    // which the next check would pass on an empty log.
    EXPECT_TRUE(written.contains(QStringLiteral("create_note"))) << written.toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("secret"))) << written.toStdString();
}

// An undo's line says what went back and what was taken away, as its result tells it; never the
// tool's name.
TEST(AgentStreamingExecution, ActionsTakenSayWhatAnUndoUndid)
{
    // Each row pairs an undo's JSON result with the line it must give. Folders are named by the
    // last part of their path, and a moved file by its name and the folder it went back to. One
    // file is named and several are counted, so two files become "2 items". With neither list
    // present, general words are used.
    const struct {
        const char* result;
        const char* line;
    } cases[] = {
        {R"({"status":"done","restored":[],"removedFolders":["/h/Documents/Harbour Bills"]})", "Removed the folder Harbour Bills"},
        {R"({"status":"done","restored":[{"sourcePath":"/h/Documents/receipt-ferry.jpg","destinationPath":"/h/Downloads/receipt-ferry.jpg"}]})",
         "Moved receipt-ferry.jpg back to Downloads"},
        {R"({"status":"done","restored":[{"sourcePath":"/h/Documents/Boat Bills/a.pdf","destinationPath":"/h/Downloads/a.pdf"},)"
         R"({"sourcePath":"/h/Documents/Boat Bills/b.pdf","destinationPath":"/h/Downloads/b.pdf"}],)"
         R"("removedFolders":["/h/Documents/Boat Bills","/h/Documents/Old Bills"]})",
         "Moved 2 items back to Downloads and removed the folders Boat Bills and Old Bills"},
        {R"({"status":"done"})", "Undid the last change"},
    };
    for (const auto& c : cases) {
        const QList<AgentStep> steps{
            streamingStep(AgentStepKind::toolCall, std::nullopt, QStringLiteral("undo_file_operation")),
            streamingStep(AgentStepKind::toolResult, std::nullopt, QStringLiteral("undo_file_operation"), QString::fromUtf8(c.result))};
        // The function is static and works on the answer and the steps alone, so no script or run
        // is needed.
        EXPECT_EQ(AgentStreamingExecution::withActionsTaken(QStringLiteral("Done."), steps),
                  QStringLiteral("Done.\n\n📝 Actions taken:\n• ") + QString::fromUtf8(c.line))
            << c.result;
        // An answer that already says what was undone is not followed by the same words again.
        const QString said = QString::fromUtf8(c.line) + QStringLiteral(".");
        // The answer is the expected line with a full stop added, so the repeat has to be found
        // inside the answer, not by comparing whole texts.
        EXPECT_EQ(AgentStreamingExecution::withActionsTaken(said, steps), said) << c.result;
    }
}

// A confirmed move or new folder is said once: the answer that names the moved file's new path or
// the new folder stands alone; one that does not is followed by the change in words, never by the
// tool's name.
TEST(AgentStreamingExecution, ActionsTakenSayAMoveOrANewFolderOnceAndInWords)
{
    // The rows cover the choice of words and of silence. A change of folder is told as a move; the
    // same folder with a new name, a.txt to b.txt within Downloads, is told as a rename. For a
    // folder, either its full path or its name with the parent in the answer is enough to leave
    // the line out.
    const struct {
        const char* tool;
        const char* result;
        const char* answer;
        const char* line;  // none: the answer stands alone
    } cases[] = {
        {"move_file", R"({"status":"done","sourcePath":"/h/Downloads/report.txt","destinationPath":"/h/Documents/report.txt"})",
         "Moved /h/Downloads/report.txt to /h/Documents/report.txt.", nullptr},
        {"move_file", R"({"status":"done","sourcePath":"/h/Downloads/report.txt","destinationPath":"/h/Documents/report.txt"})", "Done.",
         "Moved report.txt to Documents"},
        {"move_file", R"({"status":"done","sourcePath":"/h/Downloads/a.txt","destinationPath":"/h/Downloads/b.txt"})", "Done.",
         "Renamed a.txt to b.txt"},
        {"create_folder", R"({"status":"done","path":"/h/Documents/Harbour Bills"})", "Created the folder Harbour Bills in Documents.",
         nullptr},
        {"create_folder", R"({"status":"done","path":"/h/Documents/Harbour Bills"})", "Created the folder /h/Documents/Harbour Bills.",
         nullptr},
        {"create_folder", R"({"status":"done","path":"/h/Documents/Harbour Bills"})", "Done.", "Created the folder Harbour Bills in Documents"},
    };
    for (const auto& c : cases) {
        const QList<AgentStep> steps{
            streamingStep(AgentStepKind::toolCall, std::nullopt, QString::fromLatin1(c.tool)),
            streamingStep(AgentStepKind::toolResult, std::nullopt, QString::fromLatin1(c.tool), QString::fromUtf8(c.result))};
        const QString answer = QString::fromUtf8(c.answer);
        // Without a line the answer must come back unchanged, without even the heading.
        const QString expected = c.line ? answer + QStringLiteral("\n\n📝 Actions taken:\n• ") + QString::fromUtf8(c.line) : answer;
        const QString said = AgentStreamingExecution::withActionsTaken(answer, steps);
        EXPECT_EQ(said, expected) << c.tool << " " << c.answer;
        // Checked on the whole text, so the tool's name may appear neither in place of the
        // sentence nor next to it.
        EXPECT_FALSE(said.contains(NotchProgressPhase::friendlyToolName(QString::fromLatin1(c.tool)))) << said.toStdString();
    }
}

TEST(AgentStreamingExecution, AConfirmedMoveIsJudgedByItsOwnResult)
{
    // A typed "move report.txt to Documents" asks for a file search; the confirmed run only moves.
    const QMap<QString, QString> confirmed{{"requiresFilesystemTools", "true"}, {"requiresLocalFileSearch", "true"},
                                           {"executionLane", "local_files"}, {"confirmedActionId", kProposalId}};
    // Builds a run of one move_file call and its result. The error flag is given apart from the
    // JSON because the step carries it in a field of its own.
    const auto moveRun = [](const QString& result, bool isError, const QString& text) {
        AgentStep call = streamingStep(AgentStepKind::toolCall, std::nullopt, QStringLiteral("move_file"));
        AgentStep answer = streamingStep(AgentStepKind::toolResult, std::nullopt, QStringLiteral("move_file"), result);
        answer.toolResultIsError = isError;
        return blockingResult(text, {call, answer});
    };
    // The payload also asks for a file search, and this run made none. It still succeeds, since a
    // confirmed action is judged by the result of that action.
    StreamingScript done;
    done.blockingAnswers.push_back(moveRun(QStringLiteral(R"({"status":"done","sourcePath":"/h/report.txt"})"), false,
                                           QStringLiteral("Moved /h/report.txt to /h/Documents/report.txt.")));
    // This result gives no destinationPath, so there is no "Moved … to …" sentence to build or to
    // find in the answer, and the line falls back to the friendly tool name. Adding the path to
    // the script would change the expected text.
    EXPECT_EQ(streamingWorkflow(done, confirmed),
              ActionResult::success(QStringLiteral("Moved /h/report.txt to /h/Documents/report.txt.\n\n📝 Actions taken:\n• ")
                                    + NotchProgressPhase::friendlyToolName(QStringLiteral("move_file"))));

    // The model's answer already explains the refusal, so it is kept as the message, but as a
    // failure and without a list of actions.
    StreamingScript refused;
    refused.blockingAnswers.push_back(moveRun(QStringLiteral(R"({"error":"The path is outside Ploxen's allowed workspace: /h/report.txt"})"),
                                              true, QStringLiteral("Nothing was moved: The path is outside Ploxen's allowed workspace: /h/report.txt")));
    EXPECT_EQ(streamingWorkflow(refused, confirmed),
              ActionResult::failure(QStringLiteral("Nothing was moved: The path is outside Ploxen's allowed workspace: /h/report.txt")));

    // With no words from the model, the message is taken from the error inside the tool's result,
    // so the user still learns the reason.
    StreamingScript silent;
    silent.blockingAnswers.push_back(moveRun(QStringLiteral(R"({"error":"The path is outside Ploxen's allowed workspace: /h/report.txt"})"),
                                             true, QString()));
    EXPECT_EQ(streamingWorkflow(silent, confirmed),
              ActionResult::failure(QStringLiteral("The path is outside Ploxen's allowed workspace: /h/report.txt")));

    // The request went on after the move and a look of its own failed: the move is still done.
    StreamingScript wentOn;
    // Starts from the successful move and adds a later, failed look at a folder. Judging the run
    // by its last tool result would report a move that was made as a failure and invite the user
    // to ask for it again.
    AgentResult onward = moveRun(QStringLiteral(R"({"status":"done","sourcePath":"/h/report.txt"})"), false,
                                 QStringLiteral("Moved /h/report.txt to /h/Documents/report.txt. Nothing else is left."));
    AgentStep look = streamingStep(AgentStepKind::toolCall, std::nullopt, QStringLiteral("list_directory"));
    AgentStep missing = streamingStep(AgentStepKind::toolResult, std::nullopt, QStringLiteral("list_directory"),
                                      QStringLiteral(R"({"error":"That path does not exist."})"));
    missing.toolResultIsError = true;
    onward.steps.append({look, missing});
    wentOn.blockingAnswers.push_back(onward);
    // Only the status is compared, because what matters here is that the later error does not turn
    // the run into a failure.
    EXPECT_EQ(streamingWorkflow(wentOn, confirmed).status, AssistantActionResultStatus::success);
}

// "undo that" when the newest change cannot be undone: the application's own words end the run
// and are its answer, not judged as a look at the files that never was due. Words of the model
// that only resemble them are judged as any answer.
TEST(AgentStreamingExecution, TheApplicationsOwnWordsOnAChangeItDoesNotMakeAreTheAnswer)
{
    const QMap<QString, QString> undo{{"requiresFilesystemTools", "true"}, {"requiresLocalFileSearch", "true"}, {"executionLane", "local_files"}};
    const QString told = QStringLiteral("Nothing was undone: the last change (Moved note to Work) cannot be undone.");
    // Each run has the same undo call and the same tool result, and differs in the answer's text
    // alone, so the text decides the two outcomes below.
    const auto undoRun = [&told](const QString& text) {
        AgentStep call = streamingStep(AgentStepKind::toolCall, std::nullopt, QStringLiteral("undo_file_operation"));
        // The result carries the sentence in "told". That gives the execution something to compare
        // the answer with: a match word for word is the application speaking.
        AgentStep result = streamingStep(AgentStepKind::toolResult, std::nullopt, QStringLiteral("undo_file_operation"),
                                         QJsonDocument(QJsonObject{{"status", "cannot_undo"}, {"told", told}}).toJson(QJsonDocument::Compact));
        return blockingResult(text, {call, result});
    };
    StreamingScript cannot;
    cannot.blockingAnswers.push_back(undoRun(told));
    // The payload asks for a file search that never took place, and the run still succeeds because
    // its answer equals the told sentence.
    EXPECT_EQ(streamingWorkflow(cannot, undo), ActionResult::success(told));
    StreamingScript other;
    other.blockingAnswers.push_back(undoRun(QStringLiteral("I undid it for you.")));
    // The tool said that the change cannot be undone, so a model claiming otherwise must not be
    // believed. The test leaves open which failure is given instead.
    EXPECT_NE(streamingWorkflow(other, undo), ActionResult::success(QStringLiteral("I undid it for you.")));
}

TEST(AgentStreamingExecution, RefusalsBeforeAndAfterTheRun)
{
    // The runtime is not ready, so the run ends before the tool refresh and before any request is
    // sent.
    StreamingScript starting;
    starting.readiness = UserCommandReadiness::starting();
    EXPECT_EQ(starting.run({{"requiresFetchTools", "true"}}),
              ActionResult::failure(QStringLiteral("The Ploxen file runtime is still starting."),
                                    QStringLiteral("Try the same request again in a moment.")));
    // The exact list matters: activity is noted before the wait for readiness, the wait is given a
    // timeout of 10 and no model, and the idle stop is scheduled even though the run was refused.
    EXPECT_EQ(starting.calls, (QStringList{"activity", "ready 10 0", "idleStop"}));

    // Readiness says yes here while the snapshot says the agent is not operational. Shell tools
    // need both, and the refusal comes before the tool status is refreshed.
    StreamingScript shellOffline;
    shellOffline.snapshot.isAgentOperational = false;
    EXPECT_EQ(shellOffline.run({{"requiresWorkspaceShellTools", "true"}}).userMessage, QStringLiteral("Ploxen Agent is not ready yet."));
    EXPECT_FALSE(shellOffline.calls.contains(QStringLiteral("refresh")));

    StreamingScript blocked;
    blocked.streamSteps = {streamingStep(AgentStepKind::toolResult, std::nullopt, QStringLiteral("move_file"),
                                         QStringLiteral(R"({"intentCheck":{"passed":false,"reason":"outside the plan"}})")),
                           streamingStep(AgentStepKind::finalAnswer, QStringLiteral("I did it."))};
    EXPECT_EQ(blocked.run({{"executionLane", "model"}}),
              ActionResult::failure(QStringLiteral("The runtime blocked this action."), QStringLiteral("outside the plan")));

    // The lease ends right after the first chunk. That chunk was already delivered, the second
    // must not be, and the text so far gives way to the cancelled marker.
    StreamingScript switched;
    switched.streamSteps = {streamingStep(AgentStepKind::textChunk, QStringLiteral("a")), streamingStep(AgentStepKind::textChunk, QStringLiteral("b"))};
    switched.afterStreamStep = [&switched] { switched.leaseCurrent = false; };
    QList<AgentStep> delivered;
    EXPECT_EQ(switched.run({{"executionLane", "model"}}, &delivered).userMessage, AssistantActionRouter::cancelledAgentExecutionMarker);
    EXPECT_EQ(delivered.size(), 1);
}

// One state of the agent, given by what the readiness wait answers, by the user's switch and by
// whether the runtime still answers, together with the words the user must get.
struct AgentStateAnswerCase {
    const char* state;
    UserCommandReadiness readiness;
    // Read by the failure wording, not by the readiness wait. That is how a row can begin ready
    // and still find the agent switched off when the request fails.
    bool agentEnabled;
    // The runtime cannot be reached once the run has begun.
    bool runtimeGone;
    ActionResult expected;
};

// What a file request is answered, in each state the agent can be in: an agent the user switched
// off (never on, or off later, also under the run) says so and where to turn it on; only a runtime
// that stopped while the agent is on "starts again with your next request".
TEST(AgentStreamingExecution, AFileRequestIsAnsweredTrulyInEachAgentState)
{
    // Shared by both rows with the switch off: whether the agent was off before the request or
    // went off during it, the way out is the same.
    const QString turnOn = QStringLiteral("Turn it on in Settings → Assistant → Turn On Agent, then ask again.");
    // The reason given to failed() must come back unchanged as the recovery suggestion, below a
    // general message. The row with local tools off expects the same of its own reason.
    const QString silent = QStringLiteral("Agent started but is not responding on port 3141.");
    // The second and third rows differ in the switch alone: both begin ready and lose the runtime.
    // Promising a restart with the next request would be untrue for an agent the user has switched
    // off.
    const AgentStateAnswerCase cases[] = {
        {"off: never turned on, or switched off", UserCommandReadiness::agentOff(), false, false,
         ActionResult::failure(QStringLiteral("Ploxen Agent is off."), turnOn)},
        {"switched off while the request ran", UserCommandReadiness::ready(), false, true,
         ActionResult::failure(QStringLiteral("Ploxen Agent was switched off before it could finish this."), turnOn)},
        {"on, the runtime killed under the request", UserCommandReadiness::ready(), true, true,
         ActionResult::failure(QStringLiteral("The agent stopped before it could finish this."),
                               QStringLiteral("It starts again with your next request: ask again to retry."))},
        {"on, still starting", UserCommandReadiness::starting(), true, false,
         ActionResult::failure(QStringLiteral("The Ploxen file runtime is still starting."), QStringLiteral("Try the same request again in a moment."))},
        {"on, never through its health check", UserCommandReadiness::failed(silent), true, false,
         ActionResult::failure(QStringLiteral("Ploxen file search is not ready yet."), silent)},
        {"on, local tools off", UserCommandReadiness::notConfigured(AgentProcessManager::localRuntimeDisabledMessage), true, false,
         ActionResult::failure(QStringLiteral("Ploxen file search is not ready yet."), AgentProcessManager::localRuntimeDisabledMessage)},
    };
    // A refused connection is a transport error like a lost one, but it means that nothing is
    // listening any more.
    AgentClientError refused;
    refused.kind = AgentClientError::Kind::transport;
    refused.transportError = {HttpError::Kind::transport, QStringLiteral("ConnectionRefusedError")};
    for (const AgentStateAnswerCase& c : cases) {
        SCOPED_TRACE(c.state);
        StreamingScript script;
        // Must be set before run(), which builds the operations. Otherwise the marker text would
        // be compared with the application's wording.
        script.realFailures = true;
        script.readiness = c.readiness;
        script.agentEnabled = c.agentEnabled;
        // Both transports are made to fail, so a fallback after the stream meets the same dead
        // runtime and cannot rescue the run with a default answer.
        if (c.runtimeGone) {
            script.streamError = refused;
            script.blockingAnswers.push_back(failure(refused));
        }
        const ActionResult told = script.run({{"requiresFilesystemTools", "true"}, {"requiresFilesystemMCP", "true"}});
        // Compared field by field, so a mismatch names the part that differs.
        EXPECT_EQ(told.status, c.expected.status);
        EXPECT_EQ(told.userMessage, c.expected.userMessage);
        EXPECT_EQ(told.recoverySuggestion, c.expected.recoverySuggestion);
        // Nothing reaches a runtime that is not there to take it.
        if (c.readiness.kind() != UserCommandReadiness::Kind::ready)
            EXPECT_TRUE(script.requests.isEmpty());
    }
}

// The router's own branch: one blocking request with the thread's envelope on the profile the
// tools call for, never streamed or sent again, then the tool checks.
TEST(AgentStreamingExecution, TheRoutersWorkflowIsOneBlockingRunJudgedByItsTools)
{
    const QString readable = QStringLiteral("Ploxen Agent could not generate a readable answer.");
    // A row gives the payload, the runtime's one answer, the profile the request must use and the
    // judgement on that answer.
    struct WorkflowCase {
        const char* name;
        QMap<QString, QString> payload;
        // Left empty, the script would answer with a default result; the rows below all give one.
        std::optional<AgentResult> answer;
        Profile profile;
        ActionResult expected;
    };
    // A listing that worked, with an entry that the answer then names. This is the evidence that
    // lets the last row pass the file check.
    AgentStep listed = streamingStep(AgentStepKind::toolResult, std::nullopt, QStringLiteral("list_directory"),
                                     QStringLiteral(R"({"entries":[{"path":"/tmp/a.txt","name":"a.txt"}]})"));
    listed.toolResultIsError = false;
    // Readable text is not enough when a tool was called for: "Here." fails without a web search,
    // and "It says hi." fails without a look at the clipboard. The canary row needs no tool, so
    // its text is accepted as it stands. The row with an empty answer fails on readability and not
    // on a tool.
    const QList<WorkflowCase> cases{
        {"web only, general agent", {{"requiresFetchTools", "true"}}, blockingResult(QStringLiteral("Here.")), Profile::general,
         ActionResult::failure(QStringLiteral("The agent could not search the web this time."),
                               QStringLiteral("Auto reconfigure in Settings and check the connection."))},
        {"canary", {{"useAssistant2Canary", "true"}}, blockingResult(QStringLiteral("The standup moved to Friday at ten.")),
         Profile::generalCanary, ActionResult::success(QStringLiteral("The standup moved to Friday at ten."))},
        {"clipboard never looked at", {{"requiresClipboardTools", "true"}}, blockingResult(QStringLiteral("It says hi.")),
         Profile::filesystem, ActionResult::failure(QStringLiteral("The agent could not read the clipboard this time."),
                                                    QStringLiteral("Try again with an explicit request, for example: what is on my clipboard?"))},
        {"nothing needed, nothing said", {}, blockingResult(QString()), Profile::general,
         ActionResult::failure(readable, QStringLiteral("Auto reconfigure and check the connection."))},
        {"files with web on the general agent", {{"requiresFilesystemTools", "true"}, {"requiresFetchTools", "true"}},
         blockingResult(QStringLiteral("Your folder holds a.txt, last changed today."), {listed}), Profile::general,
         ActionResult::success(QStringLiteral("Your folder holds a.txt, last changed today."))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamingScript script;
        if (c.answer)
            script.blockingAnswers.push_back(*c.answer);
        EXPECT_EQ(streamingWorkflow(script, c.payload), c.expected);
        // Counted in the failing rows too: an answer that the checks reject is reported, not asked
        // for again.
        EXPECT_EQ(script.calls.count(QStringLiteral("execute")), 1);
        EXPECT_FALSE(script.calls.contains(QStringLiteral("stream")));
        // One request in all, asserted before the lines below index it.
        ASSERT_EQ(script.requests.size(), 1);
        EXPECT_EQ(script.requests[0].agentProfile, c.profile);
        // The envelope went out with the command, unlike on the streaming path, where the tests
        // see the bare details.
        EXPECT_EQ(script.requests[0].message, QStringLiteral("THREAD CONTEXT\nthe command"));
    }

    // The account changed while the runtime worked: the marker, and its conversation is not kept.
    StreamingScript switched;
    // Carries a conversation id, so there is something that could wrongly be stored for the
    // account that is active now.
    switched.blockingAnswers.push_back(blockingResult(QStringLiteral("Done."), {}, QStringLiteral("conv-2")));
    // The lease is still good when the request goes out and has ended by the time the answer
    // arrives, so checking it at the start alone would let this answer through.
    switched.duringExecute = [&switched] { switched.leaseCurrent = false; };
    EXPECT_EQ(streamingWorkflow(switched, {}).userMessage, AssistantActionRouter::cancelledAgentExecutionMarker);
    // The session store belongs to whoever is active now. Saving conv-2 there would continue the
    // earlier account's conversation under the new one.
    EXPECT_FALSE(switched.calls.contains(QStringLiteral("update conv-2"))) << switched.calls.join(QLatin1Char(',')).toStdString();
}

}  // namespace
}  // namespace ploxen
