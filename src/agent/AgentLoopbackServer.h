#pragma once

// The application's loopback API, through which the agent runtime calls back into the
// application: a listener on 127.0.0.1 only, one request per connection, every request checked for
// the runtime's bearer token before it is routed, and one JSON answer written per connection.
//
// A connection must deliver its whole request within `requestTimeout` of being accepted (a peer
// that trickles bytes gets 408), and at most `maxConnections` are open at once (one more gets 503
// and is closed): an unauthenticated peer cannot hold the server's memory or sockets. A request
// being answered has no time limit of its own; its handler decides. Main thread.

#include "agent/AgentLoopbackServerParsing.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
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
        int maxConnections = 32;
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
    void accept();
    void onReadable(const std::shared_ptr<Connection>& connection);
    void onPeerFinished(const std::shared_ptr<Connection>& connection);
    void process(const std::shared_ptr<Connection>& connection);
    void finish(const std::shared_ptr<Connection>& connection, const AgentLoopbackResponse& response);
    QCoro::Task<void> answer(std::shared_ptr<Connection> connection, AgentLoopbackRequest request);

    Handler handler_;
    Scheduler& scheduler_;
    Limits limits_;
    QTcpServer* listener_ = nullptr;
    QString token_;
    std::optional<QString> lastError_;
    int openConnections_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen
