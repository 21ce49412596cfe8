// The running application's agent workflow over a runtime that answers from a fake server: the
// streamed steps reach the caller in order, the loopback API counts the request as the user's
// while it runs, and how the stream ended decides the outcome: an answer succeeds; a connection
// cut before the answer is asked once more as a whole answer; a stream with only an error is
// retried once, and a runtime without its model key fails with a message that says so.

#include "app/live/LiveAgentRuntime.h"

#include "app/LiveAgentRuntimeFakes.h"

#include "agent/AgentLoopbackUserRequests.h"
#include "agent/AgentRequestRouting.h"
#include "agent/AssistantActionRouter.h"
#include "app/live/LiveAssistantActions.h"
#include "assistant/AssistantChatTurns.h"
#include "platform/FileSelection.h"
#include "platform/NotificationCenter.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "platform/Scheduler.h"
#include "settings/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/FakeSettingsServices.h"
#include "support/TaskResult.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

struct LiveAgentRuntimeCase {
    const char* name;
    QByteArray body;
    qsizetype cutAfter;  // bytes of the body sent before the connection is cut; -1 for all
    AssistantActionResultStatus status;
    QString message;
    int steps;
    int requests;
};

TEST(LiveAgentRuntime, AWorkflowEndsAsItsStreamEnded)
{
    const QByteArray call = "data: {\"type\":\"tool-call\",\"toolName\":\"list_directory\"}\n\n";
    const QByteArray finish = "data: {\"type\":\"finish\",\"text\":\"Two files: a.txt and b.txt.\"}\n\n";
    const QByteArray error = "data: {\"type\":\"error\",\"message\":\"The model gave no answer.\"}\n\n";
    const QList<LiveAgentRuntimeCase> cases{
        {"answered", call + finish, -1, AssistantActionResultStatus::success, QStringLiteral("Two files: a.txt and b.txt."), 2, 1},
        {"cut before the answer", call + finish, call.size() + 5, AssistantActionResultStatus::success,
         QStringLiteral("As a whole: a.txt and b.txt."), 2, 2},
        // Told as it ended: the same request is not sent again by itself.
        {"only an error", call + error, -1, AssistantActionResultStatus::failed,
         QStringLiteral("Ploxen Agent could not generate a readable answer."), 2, 1},
    };
    for (const LiveAgentRuntimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeHttpServer server;
        ASSERT_TRUE(server.start());
        server.route("POST", "/agents/tuskel-pro/stream",
                     c.cutAfter < 0 ? test::FakeHttpServer::Response::text(200, c.body, "text/event-stream")
                                    : test::FakeHttpServer::Response::dropMidBody(200, c.body, c.cutAfter));
        // The whole answer, asked after a lost stream; asked after an empty one, it would have
        // lost its key.
        server.route("POST", "/agents/tuskel-pro/text",
                     c.cutAfter >= 0 ? test::FakeHttpServer::Response::json(200, QByteArray(R"({"text":"As a whole: a.txt and b.txt."})"))
                                     : test::FakeHttpServer::Response::json(500, QByteArray(R"({"error":"API key is missing"})")));
        test::SettingsStoreHarness harness;
        SettingsStore& settings = harness.make();
        settings.proModeAgentURL.set(server.baseUrl().toString());
        LiveAgentRuntime runtime(settings, Scheduler::main(), nullptr, QProcessEnvironment());
        test::takeAgentRuntimeAsHealthy(runtime);

        QStringList heldDuringSteps;
        AssistantActionRequest request;
        request.intent = AssistantActionIntent::agentWorkflow;
        request.payload.insert(QStringLiteral("query"), QStringLiteral("list my files"));
        request.payload.insert(QStringLiteral("executionLane"), QStringLiteral("model"));
        auto run = runtime.executeWorkflow(request, QStringLiteral("  list my files "), [&](const AgentStep& step) {
            heldDuringSteps << (AgentLoopbackUserRequests::shared().isUserRequestRunning() ? QStringLiteral("held") : QStringLiteral("free"))
                                   + QLatin1Char(' ') + toString(step.kind);
        });
        const AssistantAgentExecutionOutcome outcome = test::finishOnEventLoop(std::move(run));
        EXPECT_EQ(outcome.actionStatus, c.status);
        EXPECT_EQ(outcome.finalMessage, c.message);
        EXPECT_EQ(outcome.query, QStringLiteral("list my files"));
        ASSERT_EQ(heldDuringSteps.size(), c.steps) << heldDuringSteps.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(heldDuringSteps.filter(QStringLiteral("free")).isEmpty()) << heldDuringSteps.join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(AgentLoopbackUserRequests::shared().isUserRequestRunning()) << "the hold ends with the request";
        ASSERT_EQ(server.requestCount(), c.requests);
        EXPECT_TRUE(QString::fromUtf8(server.requests()[0].body).contains(QStringLiteral("list my files")));
    }
}

// While a user's run goes on, the loopback API reads what it asks as every reader of a command
// does, without the fillers said around it: "what files did I, um, copy?" points at the files the
// user copied in the file manager, so the selection route gives them.
TEST(LiveAgentRuntime, TheLoopbackReadsTheRunsQuestionAsTheCommandItGives)
{
    test::FakeHttpServer server;
    ASSERT_TRUE(server.start());
    server.route("POST", "/agents/tuskel-pro/stream",
                 test::FakeHttpServer::Response::text(
                     200,
                     "data: {\"type\":\"tool-call\",\"toolName\":\"get_finder_selection\"}\n\n"
                     "data: {\"type\":\"finish\",\"text\":\"You copied harbour-lease.pdf.\"}\n\n",
                     "text/event-stream"));
    test::SettingsStoreHarness harness;
    SettingsStore& settings = harness.make();
    settings.proModeAgentURL.set(server.baseUrl().toString());
    LiveAgentRuntime runtime(settings, Scheduler::main(), nullptr, QProcessEnvironment());
    test::takeAgentRuntimeAsHealthy(runtime);
    const QString said = QStringLiteral("Um, what files did I, uh, copy?");
    AssistantActionRequest request;
    request.intent = AssistantActionIntent::agentWorkflow;
    request.payload.insert(QStringLiteral("query"), said);
    request.payload.insert(QStringLiteral("executionLane"), QStringLiteral("model"));
    QStringList asked;
    auto run = runtime.executeWorkflow(request, said, [&asked](const AgentStep&) {
        asked << AgentLoopbackUserRequests::shared().latestQuestion();
    });
    test::finishOnEventLoop(std::move(run));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first(), AgentRequestRouting::commandText(said));
    EXPECT_NE(asked.first(), said);
    EXPECT_TRUE(questionPointsAtFiles(asked.first(), {QStringLiteral("/home/u/Documents/harbour-lease.pdf")})) << asked.first().toStdString();
}

// While a user's run goes on, the agent is shown at work: shown as it begins, moved on by each
// step it streams (the step's label and phase), ended when it ends, and for two runs at once shown
// once and ended with the last.
TEST(LiveAgentRuntime, WhileARunGoesOnTheAgentIsShownAtWorkUntilItEnds)
{
    test::FakeHttpServer server;
    ASSERT_TRUE(server.start());
    server.route("POST", "/agents/tuskel-pro/stream",
                 test::FakeHttpServer::Response::text(200,
                                                      "data: {\"type\":\"tool-call\",\"toolName\":\"list_directory\"}\n\n"
                                                      "data: {\"type\":\"finish\",\"text\":\"Two files.\"}\n\n",
                                                      "text/event-stream"));
    server.route("POST", "/agents/tuskel-pro/text", test::FakeHttpServer::Response::json(200, QByteArray(R"({"text":"Two files."})")));
    test::SettingsStoreHarness harness;
    SettingsStore& settings = harness.make();
    settings.proModeAgentURL.set(server.baseUrl().toString());
    LiveAgentRuntime runtime(settings, Scheduler::main(), nullptr, QProcessEnvironment());
    test::takeAgentRuntimeAsHealthy(runtime);
    QStringList shown;
    runtime.setWorkingPresentation({[&] { shown << QStringLiteral("show"); },
                                    [&](const NotchProgressPhase& phase, const QString& text) {
                                        shown << QStringLiteral("step %1 %2").arg(phase.description(), text);
                                    },
                                    [&] { shown << QStringLiteral("complete"); }});
    AssistantActionRequest request;
    request.payload.insert(QStringLiteral("query"), QStringLiteral("list my files"));
    request.payload.insert(QStringLiteral("executionLane"), QStringLiteral("model"));

    QStringList seenByTheCaller;
    auto run = runtime.executeWorkflow(request, QStringLiteral("list my files"), [&](const AgentStep&) { seenByTheCaller << shown.value(shown.size() - 1); });
    test::finishOnEventLoop(std::move(run));
    ASSERT_GE(shown.size(), 3) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown.first(), QStringLiteral("show"));
    EXPECT_EQ(shown.last(), QStringLiteral("complete"));
    EXPECT_EQ(shown.count(QStringLiteral("show")), 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("step agentToolCall(list_directory) Scanning folder…"))) << shown.join(QLatin1Char('|')).toStdString();
    // Each step is shown before the caller hears of it, while the run still goes on.
    ASSERT_FALSE(seenByTheCaller.isEmpty());
    EXPECT_TRUE(seenByTheCaller.first().startsWith(QStringLiteral("step"))) << seenByTheCaller.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(seenByTheCaller.filter(QStringLiteral("complete")).isEmpty()) << seenByTheCaller.join(QLatin1Char('|')).toStdString();

    // Two at once: the chat's run and the action router's whole run.
    shown.clear();
    auto first = runtime.executeWorkflow(request, QStringLiteral("list my files"), {});
    auto second = runtime.executeAgentWorkflow(request, [] { return true; });
    EXPECT_EQ(shown, QStringList{QStringLiteral("show")});
    test::finishOnEventLoop(std::move(first));
    test::finishOnEventLoop(std::move(second));
    EXPECT_EQ(shown.count(QStringLiteral("show")), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown.count(QStringLiteral("complete")), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown.last(), QStringLiteral("complete"));
}

// The chat's agent card, confirmed by the user, runs on the runtime: the request carries the
// card's confirmation and continues the thread's agent conversation, and the answer becomes the
// card's outcome in the chat.
TEST(LiveAgentRuntime, AConfirmedChatCardRunsOnTheRuntime)
{
    test::FakeHttpServer server;
    ASSERT_TRUE(server.start());
    server.route("POST", "/agents/tuskel-pro/stream",
                 test::FakeHttpServer::Response::text(
                     200, "data: {\"type\":\"finish\",\"text\":\"Moved 3 files into Invoices.\",\"conversationId\":\"conv-2\"}\n\n",
                     "text/event-stream"));
    test::SettingsStoreHarness harness;
    SettingsStore& settings = harness.make();
    settings.proModeAgentURL.set(server.baseUrl().toString());

    test::SignedInAgentChat chat(QStringLiteral("assistant-memory-test"));
    AssistantMemoryStore& store = *chat.store;
    store.setActiveAgentConversationID(QStringLiteral("conv-1"));
    AgentSessionStore::Memory conversations;
    conversations.activeConversationId = [&store] { return store.threadMetadata().activeAgentConversationID; };
    LiveAgentRuntime runtime(settings, Scheduler::main(), nullptr, QProcessEnvironment(), nullptr, conversations);
    test::takeAgentRuntimeAsHealthy(runtime);

    AssistantChatTurns::Operations ops;
    test::runChatAgentTurnsOn(ops, runtime);
    AssistantChatTurns turns(store, chat.scope, ops);
    AssistantAgentPendingProposalPayload proposal;
    proposal.title = QStringLiteral("Move files");
    proposal.payload = {{QStringLiteral("query"), QStringLiteral("tidy my downloads")},
                        {QStringLiteral("confirmedActionId"), QStringLiteral("batch_move_files:") + QString(64, QLatin1Char('a'))}};
    const AssistantActionProposal card = store.registerPendingProposal(proposal, std::nullopt);

    EXPECT_EQ(test::finishOnEventLoop(turns.confirmActionProposal(card.id)), QStringLiteral("Moved 3 files into Invoices."));
    ASSERT_EQ(server.requestCount(), 1);
    const QJsonObject body = QJsonDocument::fromJson(server.requests()[0].body).object();
    EXPECT_EQ(body.value(QStringLiteral("input")).toString(), QStringLiteral("tidy my downloads"));
    const QJsonObject options = body.value(QStringLiteral("options")).toObject();
    EXPECT_EQ(options.value(QStringLiteral("confirmedActionId")).toString(), QStringLiteral("batch_move_files:") + QString(64, QLatin1Char('a')));
    EXPECT_EQ(store.actionProposal(card.id)->status, AssistantActionStatus::completed);
    ASSERT_EQ(store.messages().size(), 1);
    EXPECT_EQ(store.messages()[0].content, QStringLiteral("Moved 3 files into Invoices."));
    EXPECT_EQ(store.threadMetadata().activeAgentConversationID, QStringLiteral("conv-2"));
    store.flush();
}

struct LiveRoutedWorkflowCase {
    const char* name;
    bool accountChangesMeanwhile;
    AssistantActionResultStatus status;
    QString message;
};

// The application's action router carries out an agent workflow request as one whole run on the
// runtime (its text route, never the stream), for the account that asked: when another account is
// signed in by the time the answer arrives, the run answers the router's cancellation marker.
TEST(LiveAgentRuntime, TheActionRoutersWorkflowIsOneWholeRunForTheAccountThatAsked)
{
    const LiveRoutedWorkflowCase cases[] = {
        {"answered", false, AssistantActionResultStatus::success, QStringLiteral("You have three projects: atlas, birch and cedar.")},
        {"the account changed", true, AssistantActionResultStatus::failed, AssistantActionRouter::cancelledAgentExecutionMarker},
    };
    for (const LiveRoutedWorkflowCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeHttpServer server;
        ASSERT_TRUE(server.start());
        server.route("POST", "/agents/tuskel-pro/text",
                     test::FakeHttpServer::Response::json(200, QByteArray(R"({"text":"You have three projects: atlas, birch and cedar."})"))
                         .withDelay(std::chrono::milliseconds(200)));
        server.route("POST", "/agents/tuskel-pro/stream", test::FakeHttpServer::Response::json(500, QByteArray(R"({"error":"not this route"})")));
        test::SettingsStoreHarness harness;
        SettingsStore& settings = harness.make();
        settings.proModeAgentURL.set(server.baseUrl().toString());
        LiveAgentRuntime runtime(settings, Scheduler::main(), nullptr, QProcessEnvironment());
        test::takeAgentRuntimeAsHealthy(runtime);
        InMemoryDefaultsDomain domain;
        NotificationCenter notifications;
        AccountDataScope scope(domain, notifications);
        scope.transition(QUuid::createUuid());
        LiveAssistantActions::use({nullptr, &scope});
        LiveAssistantActions::useAgentRuntime(&runtime);
        // The application's router goes back to having no services, however the case ends.
        struct Uninstall {
            ~Uninstall()
            {
                LiveAssistantActions::useAgentRuntime(nullptr);
                LiveAssistantActions::use({});
            }
        } uninstall;

        AssistantActionRequest request;
        request.intent = AssistantActionIntent::agentWorkflow;
        request.details = QStringLiteral("what projects do I have");
        request.payload.insert(QStringLiteral("query"), QStringLiteral("what projects do I have"));
        request.payload.insert(QStringLiteral("executionLane"), QStringLiteral("model"));
        std::optional<ActionResult> result;
        auto running = test::storeResult(LiveAssistantActions::execute(request, scope.current()), &result);
        if (c.accountChangesMeanwhile) {
            ASSERT_TRUE(test::waitUntil([&server] { return server.requestCount() == 1; }));
            scope.transition(QUuid::createUuid());
        }
        ASSERT_TRUE(test::waitUntil([&result] { return result.has_value(); }));

        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->userMessage, c.message);
        ASSERT_EQ(server.requestCount(), 1);
        EXPECT_EQ(server.requests()[0].path, QByteArray("/agents/tuskel-pro/text"));
        EXPECT_TRUE(QString::fromUtf8(server.requests()[0].body).contains(QStringLiteral("what projects do I have")));
    }
}

}  // namespace
