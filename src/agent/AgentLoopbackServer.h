#pragma once

// The application's loopback API, through which the agent runtime calls back into the
// application: a listener on 127.0.0.1 only, one request per connection, every request checked for
// the runtime's bearer token before it is routed, and one JSON answer written per connection.
//
// The sockets live on a thread of their own (AgentLoopbackReception, where the rules of one
// connection are written), so connects are taken as they come however busy this thread is; only
// whole, authorised requests come here, to `Handler`, and their answers go back there. A request
// being answered has no time limit of its own; its handler decides. Main thread.

#include "agent/AgentLoopbackReception.h"
#include "agent/AgentLoopbackServerParsing.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QString>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class AgentLoopbackServer : public QObject {
    Q_OBJECT

public:
    // Answers one authorised request.
    using Handler = std::function<QCoro::Task<AgentLoopbackResponse>(AgentLoopbackRequest)>;

    using Limits = AgentLoopbackReception::Limits;

    static inline const QString kFailurePrefix = QStringLiteral("Local assistant service failed to start: ");

    AgentLoopbackServer(Handler handler, Scheduler& scheduler, Limits limits, QObject* parent = nullptr);
    explicit AgentLoopbackServer(Handler handler, QObject* parent = nullptr);
    ~AgentLoopbackServer() override;

    // Listens on 127.0.0.1:`port` (0 picks a free port), accepting requests that carry `token`.
    // True when listening, also when it already was (on that port, or on any for 0); listening on
    // another port moves there. False with `lastError` set, naming the port, when the address
    // cannot be bound (taken, or not permitted).
    bool listen(quint16 port, const QString& token);
    // Stops accepting connections; requests already accepted still get their answers.
    void stop();

    bool isRunning() const;
    quint16 port() const;
    std::optional<QString> lastError() const { return lastError_; }
    // Connections taken and not answered yet.
    int openConnectionCount() const { return reception_->openConnectionCount(); }

Q_SIGNALS:
    void runningChanged();

private:
    // Where the scheduler's clock is not the system's, time passes only as it is told: the
    // reception's deadlines are then run from the scheduler, at the times it asks for.
    void passTimeAt(SteadyTime when);
    void passTime();
    QCoro::Task<void> answer(quint64 connection, AgentLoopbackRequest request);

    Handler handler_;
    Scheduler& scheduler_;
    std::unique_ptr<AgentLoopbackReception> reception_;
    bool listening_ = false;
    QString token_;
    std::optional<QString> lastError_;
    quint16 port_ = 0;
    TimerHandle timePassing_;
    std::optional<SteadyTime> timePassingAt_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen
