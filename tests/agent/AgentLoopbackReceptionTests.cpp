// The loopback reception at its own level: its thread, held busy by a request it handed over whose
// dispatch has not returned yet, meets the runtime's whole request on a connection that is by then
// the oldest of more silent peers than it holds slots for.

#include "agent/AgentLoopbackReception.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <mutex>
#include <vector>

// A named namespace: the test files of a binary are built as one unit.
namespace ploxen::loopback_reception_tests {

using namespace std::chrono_literals;

const QString kToken = QStringLiteral("tok3n-for-this-launch");

// A blocking connection to 127.0.0.1:`port`, giving up on a read or write after 30 s so that a
// failing test does not hang; -1 when it fails.
int connectTo(quint16 port)
{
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

bool sendAll(int fd, const QByteArray& bytes)
{
    return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

// What the reception answered on `fd`, read until it closes: the status line.
QByteArray statusLineOf(int fd)
{
    QByteArray raw;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        raw.append(buffer, n);
    return raw.isEmpty() ? QByteArray("no answer") : raw.left(raw.indexOf("\r\n"));
}

QByteArray requestFor(const QByteArray& path)
{
    return "GET " + path + " HTTP/1.1\r\nAuthorization: Bearer " + kToken.toUtf8() + "\r\n\r\n";
}

// The runtime's connection is taken, silent at first (its head comes a moment after the connect),
// and then more silent peers than the shared slots hold. While the reception's thread is held
// inside the dispatch of another request, the runtime's whole request reaches its socket and the
// grace after which the oldest silent peer makes room runs out: nothing has read that socket since.
// Once the thread is free, the runtime's request is read before its connection could be the one
// pushed out, and it gets its answer, not a 503; the flood keeps the slots it may keep.
TEST(AgentLoopbackReception, ARequestThatCameWhileItsThreadWasBusyIsReadBeforeItsConnectionMakesRoom)
{
    VirtualClock clock;
    AgentLoopbackReception::Limits limits;
    limits.maxPendingConnections = 2;

    std::mutex mutex;
    QList<QString> dispatched;
    std::promise<void> busy;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    AgentLoopbackReception* reception = nullptr;
    AgentLoopbackReception::Callbacks callbacks;
    callbacks.dispatch = [&](quint64 connection, AgentLoopbackRequest request) {
        bool first = false;
        {
            const std::lock_guard lock(mutex);
            dispatched.append(request.path);
            first = dispatched.size() == 1;
        }
        if (first) {
            // The thread stays here, reading nothing, until the test lets it go.
            busy.set_value();
            released.wait();
        }
        reception->answer(connection, AgentLoopbackResponse{200, {{QStringLiteral("path"), request.path}}});
    };
    AgentLoopbackReception receiving(limits, clock, callbacks);
    reception = &receiving;
    receiving.setToken(kToken);
    const AgentLoopbackReception::Listening listening = receiving.listen(0);
    ASSERT_TRUE(listening.error.isEmpty()) << listening.error.toStdString();
    const quint16 port = listening.port;

    const int runtime = connectTo(port);
    ASSERT_GE(runtime, 0);
    ASSERT_TRUE(test::waitUntil([&] { return receiving.openConnectionCount() == 1; }));
    std::vector<int> silent;
    for (int i = 0; i < limits.maxPendingConnections; ++i) {
        silent.push_back(connectTo(port));
        ASSERT_GE(silent.back(), 0);
    }
    // All taken, and none old enough yet to make room.
    ASSERT_TRUE(test::waitUntil([&] { return receiving.openConnectionCount() == limits.maxPendingConnections + 1; }));

    const int other = connectTo(port);
    ASSERT_GE(other, 0);
    ASSERT_TRUE(sendAll(other, requestFor("/first")));
    std::future<void> holding = busy.get_future();
    ASSERT_EQ(holding.wait_for(30s), std::future_status::ready) << "the first request was never handed over";

    ASSERT_TRUE(sendAll(runtime, requestFor("/health")));
    clock.advance(limits.evictableAfter);
    release.set_value();

    EXPECT_EQ(statusLineOf(runtime), "HTTP/1.1 200 OK");
    EXPECT_EQ(statusLineOf(other), "HTTP/1.1 200 OK");
    {
        const std::lock_guard lock(mutex);
        EXPECT_EQ(dispatched, (QList<QString>{QStringLiteral("/first"), QStringLiteral("/health")}));
    }
    EXPECT_EQ(receiving.openConnectionCount(), limits.maxPendingConnections);
    for (const int fd : silent)
        ::close(fd);
    ::close(runtime);
    ::close(other);
}

}  // namespace ploxen::loopback_reception_tests
