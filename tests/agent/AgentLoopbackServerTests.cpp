#include "agent/AgentLoopbackServer.h"

#include "support/EventLoop.h"
#include "support/ReservedLoopbackPorts.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <future>
#include <thread>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString loopbackServerToken = QStringLiteral("tok3n-for-this-launch");
const QByteArray loopbackServerBearer = "Authorization: Bearer tok3n-for-this-launch\r\n";

// Answers every authorised request with its method, path, query and body.
AgentLoopbackServer::Handler loopbackEchoHandler()
{
    return [](AgentLoopbackRequest request) -> QCoro::Task<AgentLoopbackResponse> {
        QJsonObject query;
        for (auto it = request.query.cbegin(); it != request.query.cend(); ++it)
            query.insert(it.key(), it.value());
        co_return AgentLoopbackResponse{200, {{QStringLiteral("method"), request.method},
                                              {QStringLiteral("path"), request.path},
                                              {QStringLiteral("query"), query},
                                              {QStringLiteral("body"), request.body}}};
    };
}

struct LoopbackReply {
    int status = 0;
    QByteArray statusLine;
    QByteArray head;
    QJsonObject body;
    bool closed = false;
};

LoopbackReply loopbackReplyOf(const QByteArray& raw, bool closed)
{
    LoopbackReply reply;
    reply.closed = closed;
    const qsizetype lineEnd = raw.indexOf("\r\n");
    reply.statusLine = raw.left(lineEnd);
    reply.status = reply.statusLine.split(' ').value(1).toInt();
    const qsizetype blank = raw.indexOf("\r\n\r\n");
    reply.head = raw.left(blank);
    if (blank >= 0)
        reply.body = QJsonDocument::fromJson(raw.mid(blank + 4)).object();
    return reply;
}

// Sends `parts` one write each (the event loop turning in between) and reads until the server
// closes the connection.
LoopbackReply loopbackExchange(quint16 port, const QList<QByteArray>& parts)
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(client.waitForConnected(3000));
    for (const QByteArray& part : parts) {
        client.write(part);
        client.flush();
        test::waitUntil([&] { return client.bytesToWrite() == 0; }, 1000ms);
        test::waitUntil([] { return false; }, 20ms);
    }
    QByteArray raw;
    const bool closed = test::waitUntil([&] {
        raw += client.readAll();
        return client.state() == QAbstractSocket::UnconnectedState;
    });
    raw += client.readAll();
    return loopbackReplyOf(raw, closed);
}

class AgentLoopbackServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen(0, loopbackServerToken)); }

    test::VirtualTime time;
    AgentLoopbackServer server{loopbackEchoHandler(), time.scheduler(), AgentLoopbackServer::Limits{}};
};

struct LoopbackFramingCase {
    const char* name;
    QList<QByteArray> parts;
    int status;
    QString error;  // empty: the echo answered
};

class AgentLoopbackServerFraming : public AgentLoopbackServerTest,
                                   public ::testing::WithParamInterface<LoopbackFramingCase> {};

TEST_P(AgentLoopbackServerFraming, AnswersEachRequestOnceAndCloses)
{
    const LoopbackFramingCase& row = GetParam();
    const LoopbackReply reply = loopbackExchange(server.port(), row.parts);
    EXPECT_TRUE(reply.closed);
    EXPECT_EQ(reply.status, row.status) << reply.statusLine.toStdString();
    if (!row.error.isEmpty())
        EXPECT_EQ(reply.body.value(QStringLiteral("error")).toString(), row.error);
    else
        EXPECT_TRUE(reply.body.contains(QStringLiteral("path")));
}

const QByteArray loopbackBigHeader = "X-Filler: " + QByteArray(40000, 'a') + "\r\n";

QByteArray loopbackPostOfTotalSize(qsizetype total)
{
    const QByteArray headStart = "POST /x HTTP/1.1\r\n" + loopbackServerBearer + "Content-Length: ";
    // The head's length depends on the digits of the body's length; both have 6 digits here.
    const qsizetype headLength = headStart.size() + 6 + 4;
    const qsizetype bodyLength = total - headLength;
    return headStart + QByteArray::number(bodyLength) + "\r\n\r\n" + QByteArray(bodyLength, ' ');
}

INSTANTIATE_TEST_SUITE_P(
    Requests, AgentLoopbackServerFraming,
    ::testing::Values(
        LoopbackFramingCase{"getWithBearer", {"GET /health HTTP/1.1\r\n" + loopbackServerBearer + "\r\n"}, 200, {}},
        LoopbackFramingCase{"noBearer", {"GET /health HTTP/1.1\r\n\r\n"}, 401, QStringLiteral("Unauthorized")},
        LoopbackFramingCase{"wrongToken", {"GET /health HTTP/1.1\r\nAuthorization: Bearer nope\r\n\r\n"}, 401,
                            QStringLiteral("Unauthorized")},
        LoopbackFramingCase{"lowerCaseScheme", {"GET /health HTTP/1.1\r\nauthorization: bearer tok3n-for-this-launch\r\n\r\n"},
                            401, QStringLiteral("Unauthorized")},
        LoopbackFramingCase{"oneWord", {"GARBAGE\r\n" + loopbackServerBearer + "\r\n"}, 400, QStringLiteral("Malformed request")},
        LoopbackFramingCase{"notUtf8", {"GET /h\xff\xfe HTTP/1.1\r\n" + loopbackServerBearer + "\r\n"}, 400,
                            QStringLiteral("Invalid request")},
        LoopbackFramingCase{"chunked", {"POST /x HTTP/1.1\r\n" + loopbackServerBearer + "Transfer-Encoding: chunked\r\n\r\n"},
                            400, QStringLiteral("Chunked request bodies are not supported")},
        LoopbackFramingCase{"headersTooLarge", {"GET /x HTTP/1.1\r\n" + loopbackBigHeader + "\r\n"}, 413,
                            QStringLiteral("Request headers too large")},
        LoopbackFramingCase{"requestLineTooLong", {"GET /" + QByteArray(9000, 'a') + " HTTP/1.1\r\n\r\n"}, 413,
                            QStringLiteral("Request headers too large")},
        LoopbackFramingCase{"announcedBodyTooLarge",
                            {"POST /x HTTP/1.1\r\n" + loopbackServerBearer + "Content-Length: 600000\r\n\r\n"}, 413,
                            QStringLiteral("Request body too large")},
        LoopbackFramingCase{"exactlyTheLimit", {loopbackPostOfTotalSize(524288)}, 200, {}},
        LoopbackFramingCase{"oneByteOver", {loopbackPostOfTotalSize(524289)}, 413, QStringLiteral("Request body too large")},
        LoopbackFramingCase{"bodyInALaterWrite",
                            {"POST /x HTTP/1.1\r\n" + loopbackServerBearer + "Content-Length: 7\r\n\r\n", "{\"a\":1}"}, 200, {}},
        // The announced length is what is read: a body it does not announce is refused.
        LoopbackFramingCase{"bodyWithoutLength", {"POST /notes/create HTTP/1.1\r\n" + loopbackServerBearer + "\r\n{\"text\":\"x\"}"},
                            411, QStringLiteral("Content-Length required")},
        LoopbackFramingCase{"postWithoutLengthOrBody", {"POST /x HTTP/1.1\r\n" + loopbackServerBearer + "\r\n"}, 200, {}},
        LoopbackFramingCase{"negativeLength",
                            {"POST /x HTTP/1.1\r\n" + loopbackServerBearer + "Content-Length: -7\r\n\r\n{\"a\":1}"}, 400,
                            QStringLiteral("Invalid Content-Length")},
        LoopbackFramingCase{"wordsForLength",
                            {"POST /x HTTP/1.1\r\n" + loopbackServerBearer + "Content-Length: seven\r\n\r\n{\"a\":1}"}, 400,
                            QStringLiteral("Invalid Content-Length")},
        LoopbackFramingCase{"emptyLength", {"POST /x HTTP/1.1\r\n" + loopbackServerBearer + "Content-Length:\r\n\r\n{\"a\":1}"},
                            400, QStringLiteral("Invalid Content-Length")},
        // A head without the token is answered at once, its body not waited for.
        LoopbackFramingCase{"tokenlessHeadOfALongBody", {"POST /x HTTP/1.1\r\nContent-Length: 100\r\n\r\n"}, 401,
                            QStringLiteral("Unauthorized")},
        LoopbackFramingCase{"anotherHost", {"GET /health HTTP/1.1\r\nHost: attacker.example:3142\r\n" + loopbackServerBearer + "\r\n"},
                            400, QStringLiteral("Invalid Host header")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AgentLoopbackServerTest, ReadsThePathQueryAndBodyOfARequest)
{
    const LoopbackReply reply = loopbackExchange(
        server.port(), {"POST /notes/create?q=a%20b&q=c&plus=a+b&flag&=x&bad=%zz HTTP/1.1\r\n" + loopbackServerBearer
                        + "Content-Length: 15\r\n\r\n{\"text\":\"hi\"}\r\n"});
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.value(QStringLiteral("path")).toString(), QStringLiteral("/notes/create"));
    EXPECT_EQ(reply.body.value(QStringLiteral("query")).toObject(),
              (QJsonObject{{QStringLiteral("q"), QStringLiteral("c")},
                           {QStringLiteral("plus"), QStringLiteral("a+b")},
                           {QStringLiteral("bad"), QStringLiteral("%zz")}}));
    EXPECT_EQ(reply.body.value(QStringLiteral("body")).toObject(), (QJsonObject{{QStringLiteral("text"), QStringLiteral("hi")}}));
}

TEST_F(AgentLoopbackServerTest, TheBodyIsReadOnlyAsFarAsItsLength)
{
    const LoopbackReply reply = loopbackExchange(
        server.port(), {"POST /x HTTP/1.1\r\n" + loopbackServerBearer + "Content-Length: 7\r\n\r\n{\"a\":1}{\"b\":2}"});
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.value(QStringLiteral("body")).toObject(), (QJsonObject{{QStringLiteral("a"), 1}}));
}

// What arrived before the peer stopped sending is read by the same rules.
TEST(AgentLoopbackServerParsing, AStoppedPeersRequestIsReadOnlyAsFarAsItsLength)
{
    struct Row {
        QByteArray received;
        int refusal;  // 0: read
        QJsonObject body;
    };
    for (const Row& row : {Row{"POST /x HTTP/1.1\r\nContent-Length: 50\r\n\r\n{\"a\":1}", 400, {}},
                           Row{"POST /x HTTP/1.1\r\n\r\n{\"a\":1}", 411, {}},
                           Row{"POST /x HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400, {}},
                           Row{"POST /x HTTP/1.1\r\nContent-Length: 7\r\n\r\n{\"a\":1}tail", 0, {{QStringLiteral("a"), 1}}}}) {
        const auto parsed = AgentLoopbackServerParsing::parse(row.received);
        EXPECT_EQ(parsed.refusal ? parsed.refusal->status : 0, row.refusal) << row.received.constData();
        if (parsed.request) {
            EXPECT_EQ(parsed.request->body, row.body);
        }
    }
}

TEST_F(AgentLoopbackServerTest, AnswersOnlyForTheLoopbackHostAndWithoutCrossOriginHeaders)
{
    const QByteArray port = QByteArray::number(server.port());
    for (const QByteArray& host : {"127.0.0.1:" + port, "LOCALHOST:" + port}) {
        const LoopbackReply reply =
            loopbackExchange(server.port(), {"GET /health HTTP/1.1\r\nHost: " + host + "\r\n" + loopbackServerBearer + "\r\n"});
        EXPECT_EQ(reply.status, 200) << host.constData();
        EXPECT_FALSE(reply.head.toLower().contains("access-control")) << reply.head.constData();
    }
    for (const QByteArray& host : {QByteArray("127.0.0.1"), "127.0.0.1:" + QByteArray::number(server.port() + 1),
                                   "rebound.example:" + port}) {
        const LoopbackReply reply =
            loopbackExchange(server.port(), {"GET /health HTTP/1.1\r\nHost: " + host + "\r\n" + loopbackServerBearer + "\r\n"});
        EXPECT_EQ(reply.status, 400) << host.constData();
    }
}

TEST_F(AgentLoopbackServerTest, AnArrayBodyOrALowerCasePostLeavesTheBodyEmpty)
{
    for (const QByteArray& method : {QByteArray("POST"), QByteArray("post")}) {
        const QByteArray body = method == "POST" ? "[1,2]" : "{\"a\":1}";
        const LoopbackReply reply = loopbackExchange(
            server.port(),
            {method + " /x HTTP/1.1\r\n" + loopbackServerBearer + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body});
        ASSERT_EQ(reply.status, 200) << method.constData();
        EXPECT_EQ(reply.body.value(QStringLiteral("method")).toString(), QString::fromLatin1(method));
        EXPECT_TRUE(reply.body.value(QStringLiteral("body")).toObject().isEmpty()) << method.constData();
    }
}

TEST_F(AgentLoopbackServerTest, APeerThatLeavesMidRequestFreesItsConnection)
{
    for (const QByteArray& sent : {QByteArray(), QByteArray("GET /health HTTP/1.1\n")}) {
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(client.waitForConnected(3000));
        client.write(sent);
        client.flush();
        ASSERT_TRUE(test::waitUntil([&] { return server.openConnectionCount() == 1; }));
        client.close();
        EXPECT_TRUE(test::waitUntil([&] { return server.openConnectionCount() == 0; }));
    }
}

// Reads until the server closes `client`; the status it answered.
int loopbackStatusWhenClosed(QTcpSocket& client)
{
    QByteArray raw;
    const bool closed = test::waitUntil([&] {
        raw += client.readAll();
        return client.state() == QAbstractSocket::UnconnectedState;
    });
    raw += client.readAll();
    return closed ? loopbackReplyOf(raw, true).status : -1;
}

TEST_F(AgentLoopbackServerTest, APeerWithoutTheTokenIsDroppedAfterASecondAndATricklingOneAtTheDeadline)
{
    QTcpSocket silent;
    QTcpSocket tokenless;
    QTcpSocket trickling;
    for (QTcpSocket* client : {&silent, &tokenless, &trickling}) {
        client->connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(client->waitForConnected(3000));
    }
    tokenless.write("GET /health HTTP/1.1\r\nX-Waiting: 1\r\n");
    trickling.write("POST /x HTTP/1.1\r\n" + loopbackServerBearer + "Content-Length: 10\r\n\r\n{");
    for (QTcpSocket* client : {&silent, &tokenless, &trickling})
        client->flush();
    ASSERT_TRUE(test::waitUntil([&] { return server.openConnectionCount() == 3; }));
    ASSERT_TRUE(test::waitUntil([&] { return trickling.bytesToWrite() == 0; }));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    time.advance(999ms);
    EXPECT_EQ(server.openConnectionCount(), 3);
    time.advance(1ms);
    EXPECT_EQ(loopbackStatusWhenClosed(silent), 408);
    EXPECT_EQ(loopbackStatusWhenClosed(tokenless), 408);
    EXPECT_EQ(server.openConnectionCount(), 1);
    time.advance(8s);
    EXPECT_EQ(trickling.state(), QAbstractSocket::ConnectedState);
    time.advance(1s);
    EXPECT_EQ(loopbackStatusWhenClosed(trickling), 408);
    EXPECT_EQ(server.openConnectionCount(), 0);
}

// Whoever keeps connections open without a word cannot keep the runtime out, nor hold more than
// the shared slots for long: every connection is taken as it comes, and once they have waited past
// the grace, the peers silent longest make room.
TEST_F(AgentLoopbackServerTest, SixtyFourSilentConnectionsLeaveEveryOneOfTwentyRuntimeRequestsAnswered)
{
    const AgentLoopbackServer::Limits limits;
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < 64; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->connectToHost(QHostAddress::LocalHost, server.port());
        // The server accepts as the event loop turns.
        ASSERT_TRUE(test::waitUntil([&] { return silent.back()->state() == QAbstractSocket::ConnectedState; }));
    }
    // While they are new, none is pushed out for a newcomer.
    ASSERT_TRUE(test::waitUntil([&] { return server.openConnectionCount() == 64; }));
    std::vector<std::unique_ptr<QTcpSocket>> runtime;
    for (int i = 0; i < 20; ++i) {
        runtime.push_back(std::make_unique<QTcpSocket>());
        runtime.back()->connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(test::waitUntil([&] { return runtime.back()->state() == QAbstractSocket::ConnectedState; }));
        runtime.back()->write("GET /health?n=" + QByteArray::number(i) + " HTTP/1.1\r\n" + loopbackServerBearer + "\r\n");
        runtime.back()->flush();
    }
    for (int i = 0; i < 20; ++i) {
        QByteArray raw;
        ASSERT_TRUE(test::waitUntil([&] {
            raw += runtime[i]->readAll();
            return runtime[i]->state() == QAbstractSocket::UnconnectedState;
        }));
        raw += runtime[i]->readAll();
        const LoopbackReply reply = loopbackReplyOf(raw, true);
        EXPECT_EQ(reply.status, 200) << "request " << i << ": " << reply.statusLine.toStdString();
        EXPECT_EQ(reply.body.value(QStringLiteral("query")).toObject().value(QStringLiteral("n")).toString(), QString::number(i));
    }
    EXPECT_EQ(server.openConnectionCount(), 64);
    time.advance(limits.evictableAfter);
    EXPECT_EQ(server.openConnectionCount(), limits.maxPendingConnections);
    EXPECT_EQ(loopbackStatusWhenClosed(*silent.front()), 503);
    EXPECT_EQ(silent.back()->state(), QAbstractSocket::ConnectedState);
}

// The runtime's head may reach its socket while the server's thread is busy and the grace runs
// out: it is read before its connection could be the one that makes room.
TEST_F(AgentLoopbackServerTest, AHeadThatCameWhileTheServerWasBusyIsReadBeforeItsConnectionMakesRoom)
{
    const AgentLoopbackServer::Limits limits;
    QTcpSocket runtime;
    runtime.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(runtime.waitForConnected(3000));
    ASSERT_TRUE(test::waitUntil([&] { return server.openConnectionCount() == 1; }));
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < limits.maxPendingConnections; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(silent.back()->waitForConnected(3000));
    }
    ASSERT_TRUE(test::waitUntil([&] { return server.openConnectionCount() == limits.maxPendingConnections + 1; }));

    runtime.write("GET /health HTTP/1.1\r\n" + loopbackServerBearer + "\r\n");
    ASSERT_TRUE(runtime.flush());
    ASSERT_EQ(runtime.bytesToWrite(), 0);
    // The grace passes with no turn of the event loop in which the head would have been seen.
    time.scheduler().advance(limits.evictableAfter);

    EXPECT_EQ(loopbackStatusWhenClosed(runtime), 200);
    EXPECT_EQ(server.openConnectionCount(), limits.maxPendingConnections);
    for (const auto& client : silent)
        EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState);
}

// The system sends a connect's SYN again after a second when the listen queue was full and the
// first was dropped: a connect that took that long waited in the queue.
constexpr auto kLoopbackSynRetransmission = std::chrono::seconds(1);

// A blocking connection to 127.0.0.1:`port` from a thread of the test's own; -1 when it fails. A
// call that is not answered within 30 s gives up, so a test that fails does not hang. `took`, when
// given, learns how long the connect took.
int loopbackConnectBlocking(quint16 port, std::chrono::steady_clock::duration* took = nullptr)
{
    const auto started = std::chrono::steady_clock::now();
    const auto timed = qScopeGuard([&] {
        if (took)
            *took = std::chrono::steady_clock::now() - started;
    });
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    const timeval limit{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    ::close(fd);
    return -1;
}

// Sends `request` in one write and reads until the server closes; the status line.
QByteArray loopbackRequestBlocking(quint16 port, const QByteArray& request, std::chrono::steady_clock::duration* connectTook = nullptr)
{
    const int fd = loopbackConnectBlocking(port, connectTook);
    if (fd < 0)
        return "no connection";
    QByteArray raw;
    if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
        char buffer[4096];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            raw.append(buffer, n);
    }
    ::close(fd);
    return raw.isEmpty() ? QByteArray("no answer") : raw.left(raw.indexOf("\r\n"));
}

// Another process on this machine opening silent connections as fast as it can, more than the
// server has slots for (closing its oldest as it goes, as a process short of descriptors does),
// costs the runtime no request: the runtime sends its head as soon as it is connected, and its
// connection is never the one that makes room. Virtual time stands still, so nothing times out and
// no peer is old enough to be pushed out: only the guard could refuse. And no connect, the flood's
// included, waits in the listen queue until its SYN is sent again: connects are taken as fast as
// they come, also on a machine whose processors are busy with other work.
TEST(AgentLoopbackServerFlood, SilentConnectionsOpenedInATightLoopCostTheRuntimeNoRequest)
{
    test::VirtualTime time;
    const AgentLoopbackServer::Limits limits;
    AgentLoopbackServer server(loopbackEchoHandler(), time.scheduler(), limits);
    ASSERT_TRUE(server.listen(0, loopbackServerToken));
    const quint16 port = server.port();
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    // As the runtime's HTTP client sends them.
    const QList<QByteArray> shapes = {
        "GET /health HTTP/1.1\r\n" + host + loopbackServerBearer + "Accept: */*\r\nConnection: keep-alive\r\n\r\n",
        "POST /notes/create HTTP/1.1\r\n" + host + loopbackServerBearer
            + "Content-Type: application/json\r\nContent-Length: 12\r\nConnection: keep-alive\r\n\r\n{\"text\":\"x\"}",
    };
    const size_t floodHeld = size_t(limits.maxPendingConnections) * 3 / 2;

    // Both start once this thread is in its event loop, taking connections.
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::atomic<int> floodConnections{0};
    std::atomic<int> floodConnectsRetried{0};
    std::thread flood([&] {
        while (!go.load() && !stop.load())
            std::this_thread::yield();
        std::deque<int> open;
        while (!stop.load()) {
            std::chrono::steady_clock::duration took{};
            const int fd = loopbackConnectBlocking(port, &took);
            if (took >= kLoopbackSynRetransmission && !stop.load())
                ++floodConnectsRetried;
            if (fd >= 0) {
                open.push_back(fd);
                // The runtime waits for every eighth: woken for each, it would spend a loaded
                // machine's time on being scheduled.
                if (++floodConnections % 8 == 0)
                    floodConnections.notify_all();
            }
            if (open.size() > floodHeld) {
                ::close(open.front());
                open.pop_front();
            }
        }
        for (const int fd : open)
            ::close(fd);
    });
    constexpr int kRequests = 360;
    std::vector<QByteArray> statusLines;
    std::vector<std::chrono::steady_clock::duration> connectTimes;
    std::atomic<bool> runtimeDone{false};
    std::atomic<int> floodDuringRuntime{0};
    std::thread runtime([&] {
        for (int seen = 0; size_t(seen) < floodHeld && !stop.load(); seen = floodConnections.load())
            floodConnections.wait(seen);
        const int floodBefore = floodConnections.load();
        for (int i = 0; i < kRequests && !stop.load(); ++i) {
            // Each request goes among at least eight fresh silent connections.
            const int mark = floodConnections.load();
            for (int seen = mark; seen < mark + 8 && !stop.load(); seen = floodConnections.load())
                floodConnections.wait(seen);
            std::chrono::steady_clock::duration took{};
            statusLines.push_back(loopbackRequestBlocking(port, shapes[i % shapes.size()], &took));
            connectTimes.push_back(took);
        }
        floodDuringRuntime = floodConnections.load() - floodBefore;
        runtimeDone = true;
    });
    const bool finished = test::waitUntil([&] {
        go = true;
        return runtimeDone.load();
    }, 120s);
    stop = true;
    ++floodConnections;  // wakes a runtime that waits for the flood
    floodConnections.notify_all();
    server.stop();  // a connect of the flood's still waiting for room is refused at once
    runtime.join();
    flood.join();

    ASSERT_TRUE(finished) << statusLines.size() << " of " << kRequests << " runtime requests answered";
    ASSERT_EQ(statusLines.size(), size_t(kRequests));
    QStringList refused;
    for (size_t i = 0; i < statusLines.size(); ++i) {
        if (statusLines[i] != "HTTP/1.1 200 OK")
            refused.append(QStringLiteral("%1: %2").arg(i).arg(QString::fromLatin1(statusLines[i])));
    }
    EXPECT_TRUE(refused.isEmpty()) << refused.size() << " of " << kRequests << " runtime requests refused, among "
                                   << floodDuringRuntime.load() << " silent connections opened meanwhile; the first: "
                                   << refused.mid(0, 5).join(QStringLiteral("; ")).toStdString();
    QStringList waited;
    for (size_t i = 0; i < connectTimes.size(); ++i) {
        if (connectTimes[i] >= kLoopbackSynRetransmission)
            waited.append(QStringLiteral("%1: %2 ms").arg(i).arg(std::chrono::duration_cast<std::chrono::milliseconds>(connectTimes[i]).count()));
    }
    EXPECT_TRUE(waited.isEmpty()) << waited.size() << " of " << kRequests
                                  << " runtime connects waited in the listen queue until their SYN was sent again; the first: "
                                  << waited.mid(0, 5).join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(floodConnectsRetried.load(), 0) << "connects of the flood that waited in the listen queue, among "
                                              << floodConnections.load();
}

// A route that keeps the main thread busy does not stop the server from taking connects, reading
// their heads and answering those it refuses: none of that waits for the main thread.
TEST(AgentLoopbackServerFlood, ConnectsAreTakenAndRefusedWhileTheMainThreadIsBusy)
{
    test::VirtualTime time;
    AgentLoopbackServer server(loopbackEchoHandler(), time.scheduler(), AgentLoopbackServer::Limits{});
    ASSERT_TRUE(server.listen(0, loopbackServerToken));
    const quint16 port = server.port();
    std::promise<QByteArrayList> answered;
    std::thread peers([&] {
        QByteArrayList statusLines;
        for (int i = 0; i < 50; ++i)
            statusLines.append(loopbackRequestBlocking(port, "GET /health HTTP/1.1\r\n\r\n"));
        answered.set_value(statusLines);
    });
    // This thread runs no event meanwhile, as when a route is busy with its work.
    std::future<QByteArrayList> statusLines = answered.get_future();
    const bool answeredWhileBusy = statusLines.wait_for(10s) == std::future_status::ready;
    // A server that needs this thread finishes here, so the test does not hang.
    test::waitUntil([&] { return statusLines.wait_for(0s) == std::future_status::ready; }, 120s);
    peers.join();
    EXPECT_TRUE(answeredWhileBusy);
    for (const QByteArray& line : statusLines.get())
        EXPECT_EQ(line, "HTTP/1.1 401 Unauthorized");
}

TEST(AgentLoopbackServerLimits, ARequestBeyondTheCapIsRefusedAndTheOthersAreStillServed)
{
    test::VirtualTime time;
    AgentLoopbackServer::Limits limits;
    limits.maxConnections = 2;
    AgentLoopbackServer server(loopbackEchoHandler(), time.scheduler(), limits);
    ASSERT_TRUE(server.listen(0, loopbackServerToken));

    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(held.back()->waitForConnected(3000));
        held.back()->write("POST /x HTTP/1.1\r\n" + loopbackServerBearer + "Content-Length: 2\r\n\r\n");
    }
    ASSERT_TRUE(test::waitUntil([&] { return server.openConnectionCount() == 2; }));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(loopbackExchange(server.port(), {"GET /health HTTP/1.1\r\n" + loopbackServerBearer + "\r\n"}).status, 503);

    held.front()->write("{}");
    EXPECT_EQ(loopbackStatusWhenClosed(*held.front()), 200);
    EXPECT_EQ(loopbackExchange(server.port(), {"GET /health HTTP/1.1\r\n" + loopbackServerBearer + "\r\n"}).status, 200);
}

TEST(AgentLoopbackServerListen, BindsTheLoopbackAddressOnlyAndReportsATakenPort)
{
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    AgentLoopbackServer server(loopbackEchoHandler());
    EXPECT_FALSE(server.listen(squatter.serverPort(), loopbackServerToken));
    EXPECT_FALSE(server.isRunning());
    ASSERT_TRUE(server.lastError().has_value());
    EXPECT_TRUE(server.lastError()->startsWith(QStringLiteral("Local assistant service failed to start: "))) << server.lastError()->toStdString();

    ASSERT_TRUE(server.listen(0, loopbackServerToken));
    EXPECT_FALSE(server.lastError().has_value());
    const quint16 port = server.port();
    EXPECT_TRUE(server.listen(0, loopbackServerToken));
    EXPECT_EQ(server.port(), port);
    server.stop();
    EXPECT_FALSE(server.isRunning());
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(client.waitForConnected(1000));
}

// Asked for the port it is configured for while it listens on another (a listen before the ports
// were known), the server moves there: nothing of it stays on the old port. A taken port is named.
TEST(AgentLoopbackServerListen, AskedForAnotherPortItMovesThereAndNamesAPortItCannotTake)
{
    const test::ReservedLoopbackPorts ports(2);
    ASSERT_EQ(ports.ports().size(), 2);
    const quint16 before = ports.ports()[0];
    const quint16 configured = ports.ports()[1];
    AgentLoopbackServer server(loopbackEchoHandler());
    ASSERT_TRUE(server.listen(before, loopbackServerToken));
    ASSERT_TRUE(server.listen(configured, loopbackServerToken));
    EXPECT_EQ(server.port(), configured);
    EXPECT_EQ(loopbackExchange(configured, {"GET /health HTTP/1.1\r\n" + loopbackServerBearer + "\r\n"}).status, 200);
    QTcpSocket old;
    old.connectToHost(QHostAddress::LocalHost, before);
    EXPECT_FALSE(old.waitForConnected(1000)) << "still listening on the port before";

    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    EXPECT_FALSE(server.listen(squatter.serverPort(), loopbackServerToken));
    ASSERT_TRUE(server.lastError().has_value());
    EXPECT_TRUE(server.lastError()->contains(QStringLiteral("port %1").arg(squatter.serverPort()))) << server.lastError()->toStdString();
}

TEST(AgentLoopbackServerListen, AnEmptyTokenAuthorisesNothing)
{
    AgentLoopbackServer server(loopbackEchoHandler());
    ASSERT_TRUE(server.listen(0, QString()));
    EXPECT_EQ(loopbackExchange(server.port(), {"GET /health HTTP/1.1\r\nAuthorization: Bearer \r\n\r\n"}).status, 401);
}

}  // namespace
