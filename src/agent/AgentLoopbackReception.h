#pragma once

// The loopback API's sockets, on a thread of their own: the listener, every connection's reads,
// the refusals and the writing of every answer. The application's main thread only answers the
// requests that are handed to it (whole, authorised ones). So a main thread busy with a route, a
// window or a model never leaves connects waiting in the system's listen queue, where a flood of
// them would fill it and the runtime's connect would be dropped and retried a second later.
//
// The rules of one connection: it must show the launch's token in a whole head within
// `headTimeout` of being accepted and deliver its whole request within `requestTimeout` (a peer
// that trickles bytes gets 408). A request whose head carries the token holds one of
// `maxConnections` slots (one more gets 503). Peers that have not shown the token yet share
// `maxPendingConnections` slots: beyond them the oldest makes room (503), but only once it has gone
// `evictableAfter` without a whole head, and what it sent is read first. Only above
// `pendingCeiling` such peers do newcomers wait in the listen queue, delayed but not refused. A
// Host header, when sent, must name the loopback address and this port (400 otherwise). An answer
// written, the connection stops sending and reads what the peer still sends, up to `lingerTime`,
// so that the peer reads the answer before the connection is closed.
//
// Time comes from `clock`. The thread keeps its own deadlines by that clock; where time does not
// pass by itself (a test's virtual clock), `passTime` runs what has fallen due, and the thread asks
// for that call, at the time it names, through `wantsTimePassed`.

#include "agent/AgentLoopbackServerParsing.h"
#include "platform/Clock.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace ploxen {

class AgentLoopbackReception {
public:
    struct Limits {
        AgentLoopbackServerParsing::Limits request;
        int maxConnections = 32;         // requests whose head carried the token
        int maxPendingConnections = 32;  // peers that have not shown it yet, beyond which the oldest make room
        int pendingCeiling = 256;        // such peers held at most; newcomers beyond wait to be taken
        Duration headTimeout = std::chrono::seconds(1);
        Duration evictableAfter = std::chrono::milliseconds(250);  // without a head, a peer may make room
        Duration requestTimeout = std::chrono::seconds(10);
        Duration lingerTime = std::chrono::seconds(1);
    };

    struct Callbacks {
        // A whole, authorised request, on the reception's thread; `answer` takes its answer.
        std::function<void(quint64 connection, AgentLoopbackRequest request)> dispatch;
        // On the reception's thread: `passTime` is wanted at `when`, earlier than asked before.
        std::function<void(SteadyTime when)> wantsTimePassed;
    };

    AgentLoopbackReception(Limits limits, const Clock& clock, Callbacks callbacks);
    // Stops the thread and closes every connection, answered or not.
    ~AgentLoopbackReception();
    AgentLoopbackReception(const AgentLoopbackReception&) = delete;
    AgentLoopbackReception& operator=(const AgentLoopbackReception&) = delete;

    // Binds 127.0.0.1:`port` (0 picks a free port) and starts taking connections. The bound port,
    // or the system's reason why the address cannot be bound.
    struct Listening {
        quint16 port = 0;
        QString error;
    };
    Listening listen(quint16 port);
    // No further connections are taken (a connect is refused once this returns); those taken go
    // on to their answers.
    void stopListening();
    // The token a head must carry from now on.
    void setToken(const QString& token);
    // The answer to a dispatched request; nothing for a connection that is gone.
    void answer(quint64 connection, AgentLoopbackResponse response);
    // Runs what has fallen due by the clock (time-outs, making room) before it returns; the next
    // time something falls due, if anything is waiting.
    std::optional<SteadyTime> passTime();

    // Connections taken and not answered yet.
    int openConnectionCount() const { return open_.load(); }

private:
    class Loop;
    std::atomic<int> open_{0};
    std::unique_ptr<Loop> loop_;
};

}  // namespace ploxen
