#pragma once

// The application's loopback API, through which the agent runtime calls back into the
// application: a listener on 127.0.0.1 only, one request per connection, every request checked for
// the runtime's bearer token before it is routed, and one JSON answer written per connection.
//
// A connection must present the launch's token in a whole head within `headTimeout` of being
// accepted and deliver its whole request within `requestTimeout` (a peer that trickles bytes gets
// 408). A request whose head carries the token holds one of `maxConnections` slots (one more gets
// 503). Peers that have not shown the token yet share `maxPendingConnections` slots: beyond them
// the oldest makes room, but only once it has gone `evictableAfter` without a whole head, and what
// it sent is read first. Every connection is taken from the listener as it comes, so the runtime,
// which sends its head as soon as it is connected, is never the one pushed out, however many
// others arrive meanwhile; only above `pendingCeiling` do newcomers wait in the listener's queue,
// delayed but not refused. So silent or unauthenticated peers cannot hold the server's memory or
// sockets, nor cost the runtime a request. A Host header, when sent, must name the loopback
// address and this port (a page that a browser reached by another name gets 400). A request being
// answered has no time limit of its own; its handler decides. Main thread.

#include "agent/AgentLoopbackServerParsing.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <list>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace ploxen {

class AgentLoopbackServer : public QObject {
    Q_OBJECT

public:
    // Answers one authorised request.
    using Handler = std::function<QCoro::Task<AgentLoopbackResponse>(AgentLoopbackRequest)>;

    struct Limits {
        AgentLoopbackServerParsing::Limits request;
        int maxConnections = 32;         // requests whose head carried the token
        int maxPendingConnections = 32;  // peers that have not shown it yet, beyond which the oldest make room
        int pendingCeiling = 256;        // such peers held at most; newcomers beyond wait to be taken
        Duration headTimeout = std::chrono::seconds(1);
        Duration evictableAfter = std::chrono::milliseconds(250);  // without a head, a peer may make room
        Duration requestTimeout = std::chrono::seconds(10);
    };

    static inline const QString kFailurePrefix = QStringLiteral("Local assistant service failed to start: ");

    AgentLoopbackServer(Handler handler, Scheduler& scheduler, Limits limits, QObject* parent = nullptr);
    explicit AgentLoopbackServer(Handler handler, QObject* parent = nullptr);
    ~AgentLoopbackServer() override;

    // Listens on 127.0.0.1:`port` (0 picks a free port), accepting requests that carry `token`.
    // True when listening, also when it already was; false with `lastError` set when the address
    // cannot be bound (taken, or not permitted).
    bool listen(quint16 port, const QString& token);
    // Stops accepting connections; requests already accepted still get their answers.
    void stop();

    bool isRunning() const;
    quint16 port() const;
    std::optional<QString> lastError() const { return lastError_; }
    int openConnectionCount() const { return openConnections_; }

Q_SIGNALS:
    void runningChanged();

private:
    struct Connection;
    // Takes what waits in the listener's queue, up to the ceiling, and makes room.
    void accept();
    void acceptLater();
    void take(QTcpSocket* socket);
    // Pushes out the oldest peers without a head past `evictableAfter` while more than
    // `maxPendingConnections` are held; looks again when the oldest of the rest gets there.
    void makeRoom();
    void onReadable(const std::shared_ptr<Connection>& connection);
    void onPeerFinished(const std::shared_ptr<Connection>& connection);
    // Whether a whole head may go on reading its body: the token and the host are right.
    bool admits(const QHash<QByteArray, QByteArray>& headers) const;
    // The answer to a head it does not admit: 401 without the token, else 400 for the host.
    AgentLoopbackResponse refusalOf(const QHash<QByteArray, QByteArray>& headers) const;
    void leavePending(const std::shared_ptr<Connection>& connection);
    void process(const std::shared_ptr<Connection>& connection);
    void finish(const std::shared_ptr<Connection>& connection, const AgentLoopbackResponse& response);
    QCoro::Task<void> answer(std::shared_ptr<Connection> connection, AgentLoopbackRequest request);

    Handler handler_;
    Scheduler& scheduler_;
    Limits limits_;
    QTcpServer* listener_ = nullptr;
    QString token_;
    std::optional<QString> lastError_;
    quint16 port_ = 0;
    int openConnections_ = 0;
    int authorisedConnections_ = 0;
    std::list<std::shared_ptr<Connection>> pending_;  // oldest first
    bool accepting_ = false;
    bool acceptQueued_ = false;
    bool paused_ = false;  // the listener takes no connects from the system
    bool roomCheckPending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen
