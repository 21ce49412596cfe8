#include "agent/AgentLoopbackServer.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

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
                            {"POST /x HTTP/1.1\r\n" + loopbackServerBearer + "Content-Length: 7\r\n\r\n", "{\"a\":1}"}, 200, {}}),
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

TEST_F(AgentLoopbackServerTest, APeerThatTricklesItsRequestIsCutOffAtTheDeadline)
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(client.waitForConnected(3000));
    client.write("GET /health HTTP/1.1\r\n");
    client.flush();
    ASSERT_TRUE(test::waitUntil([&] { return server.openConnectionCount() == 1; }));
    time.advance(9s);
    EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);
    time.advance(1s);
    QByteArray raw;
    ASSERT_TRUE(test::waitUntil([&] {
        raw += client.readAll();
        return client.state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_EQ(loopbackReplyOf(raw, true).status, 408);
    EXPECT_EQ(server.openConnectionCount(), 0);
}

TEST(AgentLoopbackServerLimits, AConnectionBeyondTheCapIsRefusedAndTheOthersAreStillServed)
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
        held.back()->write("GET /health");
    }
    ASSERT_TRUE(test::waitUntil([&] { return server.openConnectionCount() == 2; }));
    EXPECT_EQ(loopbackExchange(server.port(), {"GET /health HTTP/1.1\r\n" + loopbackServerBearer + "\r\n"}).status, 503);

    held.front()->write(" HTTP/1.1\r\n" + loopbackServerBearer + "\r\n");
    ASSERT_TRUE(test::waitUntil([&] { return server.openConnectionCount() == 1; }));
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

TEST(AgentLoopbackServerListen, AnEmptyTokenAuthorisesNothing)
{
    AgentLoopbackServer server(loopbackEchoHandler());
    ASSERT_TRUE(server.listen(0, QString()));
    EXPECT_EQ(loopbackExchange(server.port(), {"GET /health HTTP/1.1\r\nAuthorization: Bearer \r\n\r\n"}).status, 401);
}

}  // namespace
