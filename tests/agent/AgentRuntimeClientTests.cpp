// The runtime client against a scripted runtime on loopback: health and tool status as read,
// the text request's errors, and the event stream's framing, status errors and lost connections.

#include "agent/AgentRuntimeClient.h"

#include "support/AgentStepSummary.h"
#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <atomic>

namespace ploxen {
namespace agentRuntimeClientTest {

using test::FakeHttpServer;
using ClientResponse = FakeHttpServer::Response;
using StreamOutcome = Result<void, AgentClientError>;
using TextOutcome = Result<AgentResult, AgentClientError>;

// Gives each test its own server, HTTP client and virtual time. A test scripts the routes first,
// then makes an agent client and runs it against the loopback address.
class LocalAgentClientTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on with a server that
    // did not start.
    void SetUp() override { ASSERT_TRUE(server.start()) << server.errorString().toStdString(); }

    // Address and token are handed over as functions, with the address captured by value so that
    // it outlives this call. The last option is the time limit for a silent stream, ten seconds
    // here; the silence test builds its own client to shorten it.
    LocalAgentClient clientOf(QString base)
    {
        return LocalAgentClient(http, Clock::system(),
                                {[base] { return base; }, [] { return QStringLiteral("launch-token"); }, QStringLiteral("/home/ada"),
                                 std::chrono::seconds(10)});
    }
    LocalAgentClient client() { return clientOf(server.baseUrl().toString()); }

    // The steps a stream delivered, and how it ended.
    struct Streamed {
        QStringList steps;
        // Empty as long as no result has come, which is why the tests assert has_value() before
        // they look inside.
        std::optional<StreamOutcome> outcome;
    };
    Streamed stream(LocalAgentClient& agent, const QString& message = QStringLiteral("hi"))
    {
        Streamed out;
        out.outcome = test::resultOnEventLoop(
            agent.stream({message}, [&out](const AgentStep& step) { out.steps << test::stepSummary(step); }),
            std::chrono::seconds(10));
        return out;
    }

    // Declared before the HTTP client, which is built with its scheduler: members are constructed
    // in this order and destroyed in reverse, so the scheduler outlasts its user.
    test::VirtualTime time;
    HttpClient http{time.scheduler()};
    FakeHttpServer server;
};

// The three flags are separate readings: a runtime may be ready but not healthy, or healthy but
// not the expected one.
struct HealthCase {
    const char* name;
    int status;
    const char* body;
    bool healthy;
    bool ready;
    bool ours;
};

TEST_F(LocalAgentClientTest, HealthIsReadStrictlyAndAnyFailureIsUnreachable)
{
    // A missing "ready" follows the health, so status "ok" alone gives ready. The runtime's name
    // is compared without regard to case but is not trimmed, hence the padded name is not ours. A
    // status that is not text makes the whole answer unusable, even with "ready" true beside it,
    // and a 204 is refused although its body would pass.
    const HealthCase cases[] = {
        {"okWithoutReady", 200, R"({"status":"ok"})", true, true, false},
        {"notReadyCapitalised", 200, R"({"status":"ok","ready":false,"runtime":"OPEN-DOZUVE"})", true, false, true},
        {"otherStatusReady", 200, R"({"status":"starting","ready":true,"runtime":"open-dozuve"})", false, true, true},
        {"paddedName", 200, R"({"status":"ok","runtime":" open-dozuve"})", true, true, false},
        {"statusNotText", 200, R"({"status":1,"ready":true,"runtime":"open-dozuve"})", false, false, false},
        {"noContent", 204, R"({"status":"ok","ready":true,"runtime":"open-dozuve"})", false, false, false},
        {"array", 200, R"(["ok"])", false, false, false},
    };
    for (const HealthCase& c : cases) {
        const auto health = LocalAgentClient::healthStatusFrom(c.status, c.body);
        EXPECT_EQ(health.isHealthy, c.healthy) << c.name;
        EXPECT_EQ(health.isReady, c.ready) << c.name;
        EXPECT_EQ(health.isOpenDozuveRuntime(), c.ours) << c.name;
    }

    server.route("GET", "/health", ClientResponse::json(200, QByteArray(R"({"status":"ok","ready":true,"runtime":"open-dozuve","agent":"a"})")));
    LocalAgentClient agent = client();
    EXPECT_TRUE(test::finishOnEventLoop(agent.healthCheck()));
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer launch-token");

    // Port 99999 lies above the highest possible port, 65535, so no connection can be made. The
    // check must then answer false, not hand an error to its caller.
    LocalAgentClient broken = clientOf(QStringLiteral("http://127.0.0.1:99999"));
    EXPECT_FALSE(test::finishOnEventLoop(broken.healthCheck()));
}

TEST_F(LocalAgentClientTest, ToolStatusReadsEachToolWithItsDefaults)
{
    // Entries of the wrong type are dropped or replaced by defaults, not treated as a failure. The
    // server 3 is skipped, "yes" is not a boolean and leaves requiresConfirmation false, the blank
    // reason becomes nullopt, and the error object is no text, so "message" supplies the error.
    const auto status = LocalAgentClient::mcpStatusFrom(
        200, R"({"servers":["files",3],"totalTools":9,"error":{"x":1},"message":"partly up",
                 "tools":[{},{"name":"read_file","available":false,"unavailableReason":"   ","readOnly":true,"executionLane":"local_files","requiresConfirmation":"yes"}]})");
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->serverNames, QStringList{QStringLiteral("files")});
    EXPECT_EQ(status->totalTools, 9) << "the count is the runtime's, not recomputed";
    EXPECT_EQ(status->errorMessage, QStringLiteral("partly up"));
    ASSERT_EQ(status->tools.size(), 2);
    // An empty object still counts as a tool, with default values throughout; it is not skipped.
    EXPECT_EQ(status->tools[0], LocalAgentClient::MCPStatus::Tool{});
    EXPECT_EQ(status->tools[1], (LocalAgentClient::MCPStatus::Tool{QStringLiteral("read_file"), QString(), false, std::nullopt, true,
                                                                  QStringLiteral("local_files"), false}));
    EXPECT_EQ(LocalAgentClient::mcpStatusFrom(200, "{}"), LocalAgentClient::MCPStatus{});
    EXPECT_EQ(LocalAgentClient::mcpStatusFrom(200, R"({"errors":["first","second"]})")->errorMessage, QStringLiteral("first"));
    // An error status gives no tool status at all, which callers can tell from the empty but valid
    // status that "{}" gives.
    EXPECT_FALSE(LocalAgentClient::mcpStatusFrom(500, "{}").has_value());
}

TEST_F(LocalAgentClientTest, TheTextRequestFailsWithTheRuntimesOwnWords)
{
    // The answers are used up one per request, in this order. The calls below depend on it: three
    // in the loop, one for the text that is not JSON and one that succeeds. An extra request in
    // between would shift the rest.
    server.route("POST", "/agents/tuskel-files/text",
                 QList<ClientResponse>{ClientResponse::json(500, QByteArray(R"({"error":"model lane missing"})")),
                                       ClientResponse::text(500, ""), ClientResponse::json(200, QByteArray("[1]")),
                                       ClientResponse::text(200, "not json"),
                                       ClientResponse::json(200, QByteArray(R"({"text":"Two files.","conversationId":"c1"})"))});
    LocalAgentClient agent = client();
    LocalAgentClient::Request request{QStringLiteral("list my files")};
    // The profile selects the agent in the path, here tuskel-files. Requests that leave it at its
    // default go to tuskel-pro, as the stream tests show.
    request.agentProfile = LocalAgentClient::AgentProfile::filesystem;
    // The runtime's message is appended when the body has one; an empty body leaves only the
    // status. The third answer has status 200 and valid JSON, but "[1]" is an array and not an
    // object.
    const char* expected[] = {"Agent backend returned HTTP 500: model lane missing", "Agent backend returned HTTP 500",
                              "Invalid response from agent backend"};
    for (const char* description : expected) {
        const TextOutcome outcome = test::finishOnEventLoop(agent.execute(request));
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().errorDescription(), QLatin1String(description));
    }
    const TextOutcome notJson = test::finishOnEventLoop(agent.execute(request));
    ASSERT_FALSE(notJson.ok());
    // A body that does not parse has its own error kind, so it can be told apart from JSON of the
    // wrong shape.
    EXPECT_EQ(notJson.error().kind, AgentClientError::Kind::invalidJSON);

    const TextOutcome answered = test::finishOnEventLoop(agent.execute(request));
    ASSERT_TRUE(answered.ok()) << answered.error().errorDescription().toStdString();
    EXPECT_EQ(answered.value().finalText, QStringLiteral("Two files."));
    EXPECT_EQ(answered.value().conversationId, QStringLiteral("c1"));
    const test::RecordedRequest sent = server.requests().last();
    EXPECT_EQ(sent.header("content-type"), "application/json");
    EXPECT_EQ(sent.header("authorization"), "Bearer launch-token");
    // The profile shows only in the path. With no other option set, the body has no "options"
    // object.
    EXPECT_EQ(sent.body, R"({"input":"list my files"})");

    // The space in the host makes the address unparsable, so the run ends with its own error and
    // not with one from the transport.
    LocalAgentClient unparsable = clientOf(QStringLiteral("http://exa mple"));
    const TextOutcome invalid = test::finishOnEventLoop(unparsable.execute(request));
    ASSERT_FALSE(invalid.ok());
    EXPECT_EQ(invalid.error().errorDescription(), QStringLiteral("Invalid agent backend URL"));
}

// The "e" of the German word is written \x65 because a hex escape takes every hex digit that
// follows: a plain e after \x9f would be read as part of the escape.
TEST_F(LocalAgentClientTest, AStreamDeliversItsStepsAsTheyArriveInAnyFraming)
{
    // CR LF line ends, an "ü" whose bytes arrive in two chunks, a 97-character tool name, and a
    // last event without its blank line.
    const QByteArray umlaut = "data: {\"type\":\"text-delta\",\"delta\":\"Gr\xc3\xbc\xc3\x9f\x65\"}\n\n";
    // The "ü" is the bytes C3 BC, and the cut falls between them: one chunk ends with C3 and the
    // next begins with BC. Decoding each chunk on its own would damage the letter, so bytes must
    // be gathered before they become text.
    const qsizetype split = umlaut.indexOf('\xbc');
    // The highest chunk the server may send yet. The step callback raises it while the server's
    // check reads it, and the atomic keeps that valid across threads.
    std::atomic<int> released{1};
    // The first event has no "type" in its data and takes its kind from the "event:" line. The
    // overlong tool name becomes an error step in place of a call, and the stream still goes on to
    // its final answer.
    server.route("POST", "/agents/tuskel-pro/stream",
                 ClientResponse::eventStream({"event: text\r\ndata: {\"value\":\"one\"}\r\n\r\n", umlaut.left(split),
                                              umlaut.mid(split),
                                              "data: {\"type\":\"tool-call\",\"toolName\":\"" + QByteArray(97, 'n') + "\"}\n\n",
                                              "data: {\"type\":\"finish\",\"text\":\"end\",\"conversationId\":\"c2\"}"},
                                             std::chrono::milliseconds(5))
                     .withChunksHeldUntil([&released](qsizetype next) { return next <= released.load(); }));
    LocalAgentClient agent = client();
    QStringList steps;
    std::optional<StreamOutcome> outcome;
    // Starts the stream without waiting for its end, so that steps and outcome can be watched
    // while chunks are still held back.
    auto collector = test::storeResult(agent.stream({QStringLiteral("hi")}, [&](const AgentStep& step) {
        steps << test::stepSummary(step);
        // This is what proves delivery on arrival. A client that kept its steps until the end
        // would never get here, the later chunks would stay held, and the wait below would run
        // out.
        released = 5;  // the rest may come once the first step is in
    }),
                                       &outcome);
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(outcome->ok()) << outcome->error().errorDescription().toStdString();
    EXPECT_EQ(steps, (QStringList{QStringLiteral("textChunk text=one"), QStringLiteral("textChunk text=Grüße"),
                                  QStringLiteral("error text=Agent stream included an unknown tool name."),
                                  QStringLiteral("finalAnswer text=end conversation=c2")}));
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].header("accept"), "text/event-stream");
    EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer launch-token");
}

TEST_F(LocalAgentClientTest, AStreamAnsweredWithAnErrorStatusFailsWithItsMessage)
{
    // The answer is plain JSON and not an event stream. Its body must be read for the error
    // message and must not reach the step callback.
    server.route("POST", "/agents/tuskel-pro/stream", ClientResponse::json(401, QByteArray(R"({"message":"Unauthorized"})")));
    LocalAgentClient agent = client();
    const Streamed streamed = stream(agent);
    ASSERT_TRUE(streamed.outcome.has_value());
    ASSERT_FALSE(streamed.outcome->ok());
    EXPECT_EQ(streamed.outcome->error().statusCode(), 401);
    EXPECT_EQ(streamed.outcome->error().errorDescription(), QStringLiteral("Agent backend returned HTTP 401: Unauthorized"));
    EXPECT_TRUE(streamed.steps.isEmpty());
}

// The number of steps and the result are listed separately, because a run may deliver a step and
// still fail.
struct DropCase {
    const char* name;
    qsizetype bytesSent;  // of the body below, before the connection is cut
    int steps;
    bool ok;
};

TEST_F(LocalAgentClientTest, AConnectionLostBeforeTheAnswerFailsThatRunOnly)
{
    const QByteArray first = "data: {\"type\":\"tool-call\",\"toolName\":\"list_directory\"}\n\n";
    const QByteArray final = "data: {\"type\":\"finish\",\"text\":\"done\"}\n\n";
    const QByteArray body = first + final + "data: {\"type\":\"text\",\"text\":\"late\"}\n\n";
    // The cuts are counted from the event sizes, so they stay right if the texts change.
    // first.size() + 4 sends the whole first event and then only "data", which gives one step and
    // no answer. The last case cuts three bytes into the third event: the finish event is already
    // complete, so the run succeeds with two steps and "late" is never seen.
    const DropCase cases[] = {
        {"beforeAnyStep", 10, 0, false},
        {"afterAStep", first.size() + 4, 1, false},
        {"afterTheAnswer", first.size() + final.size() + 3, 2, true},
    };
    for (const DropCase& c : cases) {
        server.route("POST", "/agents/tuskel-pro/stream",
                     ClientResponse::dropMidBody(200, body, c.bytesSent).withHeader("Content-Type", "text/event-stream"));
        LocalAgentClient agent = client();
        const Streamed streamed = stream(agent);
        ASSERT_TRUE(streamed.outcome.has_value()) << c.name;
        EXPECT_EQ(streamed.steps.size(), c.steps) << c.name;
        EXPECT_EQ(streamed.outcome->ok(), c.ok) << c.name;
        if (!c.ok) {
            // A lost connection is reported as recoverable, unlike the timeout in the last test,
            // though both reach the caller as transport errors.
            EXPECT_TRUE(LocalAgentClient::isRecoverableStreamClose(streamed.outcome->error())) << c.name;
            EXPECT_EQ(streamed.outcome->error().transportError.kind, HttpError::Kind::transport) << c.name;
        }
    }

    // A run cut short leaves another in flight untouched.
    std::atomic<bool> go{false};
    // The first chunk goes out without waiting for the check: the test waits for a step while go
    // is still false. Only the finish event is held, which keeps this run open for as long as
    // needed.
    server.route("POST", "/agents/tuskel-pro/stream", ClientResponse::eventStream({first, final}, std::chrono::milliseconds(0))
                                                          .withChunksHeldUntil([&go](qsizetype) { return go.load(); }));
    // Uses the other agent's path, so the two runs have separate scripts and the cut cannot hit
    // the healthy one by way of its route.
    server.route("POST", "/agents/tuskel-files/stream", ClientResponse::dropMidBody(200, body, first.size() + 4));
    LocalAgentClient agent = client();
    QStringList healthySteps;
    std::optional<StreamOutcome> healthy;
    auto collector = test::storeResult(
        agent.stream({QStringLiteral("a")}, [&](const AgentStep& step) { healthySteps << test::stepSummary(step); }), &healthy);
    // The other run may start only when this one has delivered a step; otherwise it might not be
    // in flight yet when the connection is cut.
    ASSERT_TRUE(test::waitUntil([&] { return !healthySteps.isEmpty(); }, std::chrono::seconds(10)));
    LocalAgentClient::Request files{QStringLiteral("b")};
    files.agentProfile = LocalAgentClient::AgentProfile::filesystem;
    // An empty step callback is accepted; only the outcome of this run is of interest.
    const auto cut = test::resultOnEventLoop(agent.stream(files, {}), std::chrono::seconds(10));
    ASSERT_TRUE(cut.has_value());
    EXPECT_FALSE(cut->ok());
    // Released after the cut run has ended, so the finish event of the healthy run has to arrive
    // past that failure.
    go = true;
    ASSERT_TRUE(test::waitUntil([&] { return healthy.has_value(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(healthy->ok());
    EXPECT_EQ(healthySteps.size(), 2);
}

TEST_F(LocalAgentClientTest, AConsumerThatStopsEndsTheTransferAndGetsNoMoreSteps)
{
    // Holds back the second event until the consumer has stopped. If it were sent at once, step b
    // could arrive before the cancellation and the test would prove nothing.
    std::atomic<bool> more{false};
    server.route("POST", "/agents/tuskel-pro/stream",
                 ClientResponse::eventStream({"data: {\"type\":\"text\",\"text\":\"a\"}\n\n", "data: {\"type\":\"text\",\"text\":\"b\"}\n\n"},
                                             std::chrono::milliseconds(0))
                     .withChunksHeldUntil([&more](qsizetype) { return more.load(); }));
    LocalAgentClient agent = client();
    CancellationToken token;
    QStringList steps;
    const auto outcome = test::resultOnEventLoop(agent.stream({QStringLiteral("hi")},
                                                              [&](const AgentStep& step) {
                                                                  steps << test::stepSummary(step);
                                                                  // Cancels from inside the step callback, while the
                                                                  // client is still handling the event. The next line
                                                                  // then lets "b" go, so there is something that must
                                                                  // not be delivered.
                                                                  token.cancel();
                                                                  more = true;
                                                              },
                                                              token),
                                                 std::chrono::seconds(10));
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->ok());
    // The consumer's own stop has a kind of its own, so it is not mistaken for a lost connection
    // or a timeout.
    EXPECT_EQ(outcome->error().transportError.kind, HttpError::Kind::cancelled);
    // Runs whatever is still queued, so that a late step would show up before the list is
    // compared.
    test::processEvents();
    EXPECT_EQ(steps, QStringList{QStringLiteral("textChunk text=a")});
}

TEST_F(LocalAgentClientTest, AStreamThatFallsSilentTimesOutAndIsNotCancelled)
{
    // The check never allows the second chunk. The connection stays open with nothing more to
    // read, which is different from a connection that is cut.
    server.route("POST", "/agents/tuskel-pro/stream",
                 ClientResponse::eventStream({"data: {\"type\":\"text\",\"text\":\"a\"}\n\n", "never"}, std::chrono::milliseconds(0))
                     .withChunksHeldUntil([](qsizetype) { return false; }));
    // Built by hand to get a limit of 300 milliseconds. It has to be well below the ten seconds
    // the stream helper waits, or the helper would give up first and leave the outcome empty.
    LocalAgentClient agent(http, Clock::system(),
                           {[this] { return server.baseUrl().toString(); }, [] { return QStringLiteral("t"); }, QString(),
                            std::chrono::milliseconds(300)});
    const Streamed streamed = stream(agent);
    ASSERT_TRUE(streamed.outcome.has_value());
    ASSERT_FALSE(streamed.outcome->ok());
    EXPECT_EQ(streamed.outcome->error().transportError.kind, HttpError::Kind::timedOut);
    // Silence does not count as a recoverable close, so code that asks this before acting on a
    // failure will treat it differently from a cut connection.
    EXPECT_FALSE(LocalAgentClient::isRecoverableStreamClose(streamed.outcome->error()));
    // The step that came before the silence is kept; the timeout ends the run but takes nothing
    // back.
    EXPECT_EQ(streamed.steps, QStringList{QStringLiteral("textChunk text=a")});
}

}  // namespace agentRuntimeClientTest
}  // namespace ploxen
