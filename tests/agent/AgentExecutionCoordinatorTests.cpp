/*
 * Drives the coordinator from query to outcome with its outside work replaced by small functions
 * in Operations. makeWorkflowRequest turns a query into a request with a text payload, execute
 * runs that request through executeAgentStreaming while collecting its steps, and buildOutcome
 * turns the steps and the final result into what the chat shows. The rules pinned here are which
 * query wins, how a cancelled run is told apart from a failed one, when a proposal becomes a card,
 * and that the answer is parsed away from the main thread.
 */
#include "agent/AgentExecutionCoordinator.h"

#include "agent/AssistantActionRouter.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

namespace ploxen {
namespace {

const QString kCoordinatorProposalId = QStringLiteral("move_file:") + QString(64, QLatin1Char('e'));

// The smallest set of operations these tests share: tooling that depends on the word "files" in
// the query, and a sanitiser that only trims. A test that calls execute has to add
// executeAgentStreaming itself.
AgentExecutionCoordinator::Operations coordinatorOperations()
{
    AgentExecutionCoordinator::Operations ops;
    ops.requiredAgentTooling = [](const QString& query) {
        AgentToolingRequirements requirements;
        requirements.requiresFilesystemTools = query.contains(QLatin1String("files"));
        return requirements;
    };
    ops.sanitize = [](const QString& text) { return text.trimmed(); };
    return ops;
}

// The default details are padded with spaces, so that a result of "details" proves the text was
// sanitised on the way.
AssistantActionRequest coordinatorRequest(QMap<QString, QString> payload, QString details = QStringLiteral(" details "))
{
    AssistantActionRequest request;
    request.intent = AssistantActionIntent::agentWorkflow;
    request.details = std::move(details);
    request.payload = std::move(payload);
    return request;
}

TEST(AgentExecutionCoordinator, WorkflowRequestCarriesTheRoutingPayload)
{
    const AgentExecutionCoordinator coordinator(coordinatorOperations());
    const auto request = coordinator.makeWorkflowRequest(QStringLiteral("Agent"), QStringLiteral("  sort my files \n"), true);
    EXPECT_EQ(request.intent, AssistantActionIntent::agentWorkflow);
    // The cleaned text must land in both places, here and under the "query" key, because the
    // details are the fallback when that key is absent.
    EXPECT_EQ(request.details, QStringLiteral("sort my files"));
    EXPECT_TRUE(request.requiresConfirmation);
    EXPECT_FALSE(request.fileOperation);
    EXPECT_EQ(request.payload.value(QStringLiteral("query")), QStringLiteral("sort my files"));
    // Flags travel as the exact words "true" and "false". The reading side accepts no other
    // spelling, so "True" or "1" would silently drop the tool need.
    EXPECT_EQ(request.payload.value(QStringLiteral("requiresFilesystemTools")), QStringLiteral("true"));
    EXPECT_EQ(request.payload.value(QStringLiteral("requiresFetchTools")), QStringLiteral("false"));
    EXPECT_EQ(request.payload.value(QStringLiteral("executionLane")), QStringLiteral("local_files"));
    EXPECT_EQ(request.payload.value(QStringLiteral("useAssistant2Canary")), QStringLiteral("true"));
    // Pins the number of payload keys, so a key that is added or lost shows up here even when no
    // line above names it.
    EXPECT_EQ(request.payload.size(), 14);

    const AssistantFileOperationContext given{AssistantFileOperationMode::plan, QStringLiteral("/home/u"), std::nullopt, std::nullopt, true};
    auto ops = coordinatorOperations();
    // The detector fails the test as soon as it is called. A file operation passed in by the
    // caller must be used as it is, not replaced by a second guess from the query.
    ops.detectedFileOperation = [](const QString&, bool) -> std::optional<AssistantFileOperationContext> {
        ADD_FAILURE() << "a given file operation is not detected again";
        return std::nullopt;
    };
    EXPECT_EQ(AgentExecutionCoordinator(ops).makeWorkflowRequest(QStringLiteral("Agent"), QStringLiteral("x"), false, given).fileOperation,
              given);
    EXPECT_EQ(coordinator.makeWorkflowRequest(QStringLiteral("Agent"), QStringLiteral("   ")).payload.value(QStringLiteral("query")), QString());
}

TEST(AgentExecutionCoordinator, OutcomeFromTheRouterResult)
{
    const AgentExecutionCoordinator coordinator(coordinatorOperations());
    const auto withQuery = coordinatorRequest({{QStringLiteral("query"), QStringLiteral(" payload query ")},
                                               {QStringLiteral("requiresFilesystemTools"), QStringLiteral("True")}});
    // The query comes from the first source that is present: the argument, then the payload, then
    // the details. An empty argument still counts as present, so it wins over " payload query ".
    // Only std::nullopt moves on to the next source, and the fallbacks come out trimmed.
    EXPECT_EQ(coordinator.buildOutcome(withQuery, QString(), {}, ActionResult::success(QStringLiteral("x"))).query, QString());
    EXPECT_EQ(coordinator.buildOutcome(withQuery, std::nullopt, {}, ActionResult::success(QStringLiteral("x"))).query,
              QStringLiteral("payload query"));
    EXPECT_EQ(coordinator.buildOutcome(coordinatorRequest({}), std::nullopt, {}, ActionResult::success(QStringLiteral("x"))).query,
              QStringLiteral("details"));

    const auto answered = coordinator.buildOutcome(withQuery, QStringLiteral("q"), {}, ActionResult::success(QStringLiteral(" Here. ")));
    EXPECT_EQ(answered.finalMessage, QStringLiteral("Here."));
    EXPECT_TRUE(answered.didSucceed());
    EXPECT_FALSE(answered.wasCancelled);
    ASSERT_TRUE(answered.toolBackedTurn);
    EXPECT_FALSE(answered.toolBackedTurn->usedFilesystemTools);  // "True" is not "true"
    EXPECT_EQ(answered.renderPayload.markdown, QStringLiteral("Here."));

    // A cancelled run arrives as a failure whose message is the marker. The outcome swaps it for
    // the message meant for the user, so the marker itself does not reach the chat.
    const auto cancelled = coordinator.buildOutcome(withQuery, QStringLiteral("q"), {},
                                                    ActionResult::failure(AssistantActionRouter::cancelledAgentExecutionMarker));
    EXPECT_TRUE(cancelled.wasCancelled);
    EXPECT_EQ(cancelled.finalMessage, AgentExecutionCoordinator::cancelledMessage());
    // One space in front makes it an ordinary failure. The comparison must therefore use the raw
    // message: trimmed first, this text would equal the marker.
    const auto spaced = coordinator.buildOutcome(withQuery, QStringLiteral("q"), {},
                                                 ActionResult::failure(QStringLiteral(" ") + AssistantActionRouter::cancelledAgentExecutionMarker));
    EXPECT_FALSE(spaced.wasCancelled);
}

// A run that proposed a move ends as a card; a failed one never carries one.
TEST(AgentExecutionCoordinator, ExecuteKeepsEveryStepAndProposesOnlyOnSuccess)
{
    AgentStep proposal = AgentStep::make(AgentStepKind::toolResult);
    proposal.toolName = QStringLiteral("move_file");
    // The tool result both asks for confirmation and carries a well-formed id; arg() puts that id
    // in place of %1. The same id must come back in the card's payload.
    proposal.toolResultContent = QStringLiteral(R"({"requiresConfirmation":true,"confirmationId":"%1","sourcePath":"/a","destinationPath":"/b"})")
                                     .arg(kCoordinatorProposalId);
    for (const auto status : {AssistantActionResultStatus::success, AssistantActionResultStatus::failed}) {
        auto ops = coordinatorOperations();
        // The captures live in the closure and not in the coroutine's frame, so the stored
        // function has to outlive the run. The temporary coordinator in the call below lasts until
        // resultOnEventLoop returns. The request and the handler are taken by value and so belong
        // to the frame.
        ops.executeAgentStreaming = [proposal, status](AssistantActionRequest, AgentExecutionCoordinator::StepHandler onStep) -> QCoro::Task<ActionResult> {
            onStep(proposal);
            co_return ActionResult{status, QStringLiteral("The move waits for you."), std::nullopt, std::nullopt};
        };
        QList<AgentStep> seen;
        const std::optional<AssistantAgentExecutionOutcome> outcome = test::resultOnEventLoop(AgentExecutionCoordinator(ops).execute(
            coordinatorRequest({}), QStringLiteral("tidy"), [&seen](const AgentStep& step) { seen.append(step); }));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(seen.size(), 1);
        // The step goes two ways: to the caller's handler while the run is going on, and into the
        // outcome. A failed run keeps its steps too; what it loses is the proposal.
        EXPECT_EQ(outcome->displayResult.steps.size(), 1);
        if (status == AssistantActionResultStatus::success) {
            ASSERT_TRUE(outcome->pendingProposal);
            EXPECT_EQ(outcome->pendingProposal->payload.value(QStringLiteral("confirmedActionId")), kCoordinatorProposalId);
        } else {
            EXPECT_FALSE(outcome->pendingProposal);
        }
    }
}

// The answer is parsed on a worker thread (its file cards touch the disk) and the outcome is the
// one the same result gives when parsed in place.
TEST(AgentExecutionCoordinator, ExecuteParsesTheAnswerOffTheMainThreadWithTheSameOutcome)
{
    QTemporaryDir dir;
    const QString report = dir.path() + QStringLiteral("/report.pdf");
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pdf");
    // Closing writes out the buffered bytes, so the file is complete before the worker thread
    // looks at it.
    file.close();
    AgentStep listing = AgentStep::make(AgentStepKind::toolResult);
    listing.toolName = QStringLiteral("find_files");
    listing.toolResultContent = QStringLiteral(R"({"matches":[{"path":"%1","name":"report.pdf","kind":"file"}]})").arg(report);
    const ActionResult answer = ActionResult::success(QStringLiteral("I found report.pdf."));

    auto ops = coordinatorOperations();
    // Atomic because the worker writes it and this thread reads it. It starts as true so that a
    // hook that is not called at all fails the test as well.
    std::atomic<bool> parsedOnMainThread = true;
    // The hook notes the thread and then hands over to the standard builder, so watching the call
    // does not change the payload that is compared below.
    ops.chatPayload = [&parsedOnMainThread](const AgentDisplayResult& display, const std::optional<AssistantFileOperationContext>& fileOperation) {
        parsedOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        return AgentExecutionCoordinator::basicChatPayload(display, fileOperation);
    };
    ops.executeAgentStreaming = [listing, answer](AssistantActionRequest, AgentExecutionCoordinator::StepHandler onStep) -> QCoro::Task<ActionResult> {
        onStep(listing);
        co_return answer;
    };
    const AgentExecutionCoordinator coordinator(ops);
    const std::optional<AssistantAgentExecutionOutcome> executed =
        test::resultOnEventLoop(coordinator.execute(coordinatorRequest({}), QStringLiteral("find my report")));
    ASSERT_TRUE(executed);
    // This has to be read before buildOutcome runs below, since a call of the hook from there
    // would record the main thread.
    EXPECT_FALSE(parsedOnMainThread);

    const AssistantAgentExecutionOutcome inPlace = coordinator.buildOutcome(coordinatorRequest({}), QStringLiteral("find my report"), {listing}, answer);
    EXPECT_EQ(executed->finalMessage, inPlace.finalMessage);
    EXPECT_EQ(executed->renderPayload.markdown, inPlace.renderPayload.markdown);
    // The size is asserted first because first() on an empty list is undefined.
    ASSERT_EQ(executed->renderPayload.fileResults.size(), 1);
    EXPECT_EQ(executed->renderPayload.fileResults.first().path, report);
    EXPECT_EQ(executed->renderPayload.fileResults.first().path, inPlace.renderPayload.fileResults.first().path);
    ASSERT_TRUE(executed->toolBackedTurn);
    EXPECT_EQ(executed->toolBackedTurn->fileArtifacts.size(), inPlace.toolBackedTurn->fileArtifacts.size());
    EXPECT_EQ(executed->actionStatus, AssistantActionResultStatus::success);
}

}  // namespace
}  // namespace ploxen
