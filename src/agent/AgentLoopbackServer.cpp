#include "agent/AgentLoopbackServer.h"

#include "agent/TuskelLocalAgentAuth.h"
#include "platform/Async.h"
#include "platform/Log.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace ploxen {

namespace {

const QString kLoopbackServerTag = QStringLiteral("[TuskelLocalAPI]");
constexpr qint64 kLoopbackReadChunk = 65536;
constexpr int kLoopbackListenBacklog = 1024;

}  // namespace

struct AgentLoopbackServer::Connection {
    QPointer<QTcpSocket> socket;
    SteadyTime accepted;
    QByteArray received;
    TimerHandle headDeadline;
    TimerHandle deadline;
    bool authorised = false;  // its head carried the token; it holds one of the request slots
    bool handedOver = false;  // no further bytes are read
    bool finished = false;    // its answer is written
};

AgentLoopbackServer::AgentLoopbackServer(Handler handler, Scheduler& scheduler, Limits limits, QObject* parent)
    : QObject(parent)
    , handler_(std::move(handler))
    , scheduler_(scheduler)
    , limits_(limits)
{
}

AgentLoopbackServer::AgentLoopbackServer(Handler handler, QObject* parent)
    : AgentLoopbackServer(std::move(handler), Scheduler::main(), Limits{}, parent)
{
}

AgentLoopbackServer::~AgentLoopbackServer() { *alive_ = false; }

bool AgentLoopbackServer::isRunning() const { return listener_ != nullptr; }

quint16 AgentLoopbackServer::port() const { return listener_ ? listener_->serverPort() : 0; }

bool AgentLoopbackServer::listen(quint16 port, const QString& token)
{
    token_ = token;
    if (listener_)
        return true;
    lastError_.reset();
    auto* listener = new QTcpServer(this);
    // Room for a burst of connects while this thread is busy, so the runtime's is not dropped and
    // retried a second later because others came at once.
    listener->setListenBacklogSize(kLoopbackListenBacklog);
    if (!listener->listen(QHostAddress::LocalHost, port)) {
        lastError_ = kFailurePrefix + listener->errorString();
        LogLine(kLoopbackServerTag, QStringLiteral("❌"), LogLevel::Error).text(QStringLiteral("Failed to start listener: ") + listener->errorString());
        delete listener;
        Q_EMIT runningChanged();
        return false;
    }
    listener_ = listener;
    port_ = listener_->serverPort();
    connect(listener_, &QTcpServer::newConnection, this, &AgentLoopbackServer::accept);
    LogLine(kLoopbackServerTag, QStringLiteral("✅")).text(QStringLiteral("Listening on 127.0.0.1:") + QString::number(listener_->serverPort()));
    Q_EMIT runningChanged();
    return true;
}

void AgentLoopbackServer::stop()
{
    const bool wasRunning = listener_ != nullptr;
    if (listener_) {
        listener_->close();
        listener_->deleteLater();
        listener_ = nullptr;
        paused_ = false;
        LogLine(kLoopbackServerTag, QStringLiteral("🛑")).text(QStringLiteral("Stopped"));
    }
    lastError_.reset();
    if (wasRunning)
        Q_EMIT runningChanged();
}

void AgentLoopbackServer::accept()
{
    if (accepting_)
        return;
    accepting_ = true;
    // Taken as they come, so the listener's queue does not fill and no one's connect waits.
    while (listener_ && listener_->hasPendingConnections()) {
        if (int(pending_.size()) >= limits_.pendingCeiling) {
            makeRoom();
            if (int(pending_.size()) >= limits_.pendingCeiling)
                break;
        }
        take(listener_->nextPendingConnection());
    }
    makeRoom();
    // At the ceiling the listener leaves further connects with the system until there is room.
    if (listener_) {
        const bool full = int(pending_.size()) >= limits_.pendingCeiling;
        if (full && !paused_)
            listener_->pauseAccepting();
        else if (!full && paused_)
            listener_->resumeAccepting();
        paused_ = full;
    }
    accepting_ = false;
}

void AgentLoopbackServer::acceptLater()
{
    if (acceptQueued_ || !listener_ || (!paused_ && !listener_->hasPendingConnections()))
        return;
    acceptQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
        acceptQueued_ = false;
        accept();
    }, Qt::QueuedConnection);
}

void AgentLoopbackServer::makeRoom()
{
    while (int(pending_.size()) > limits_.maxPendingConnections) {
        const std::shared_ptr<Connection> oldest = pending_.front();
        const Duration waited = scheduler_.clock().now() - oldest->accepted;
        if (waited < limits_.evictableAfter) {
            // One look at a time: a flood would otherwise leave a timer per connection. A look
            // that comes before the oldest gets there schedules the next.
            if (!roomCheckPending_) {
                roomCheckPending_ = true;
                scheduler_.schedule(limits_.evictableAfter - waited, [this, alive = alive_] {
                    if (!*alive)
                        return;
                    roomCheckPending_ = false;
                    accept();
                });
            }
            return;
        }
        // Its head may have come while this thread was busy elsewhere: what the socket holds is
        // read first, and a head with the token leaves these slots.
        if (oldest->socket && oldest->socket->state() == QAbstractSocket::ConnectedState)
            oldest->socket->waitForReadyRead(0);
        if (!pending_.empty() && pending_.front() == oldest)
            finish(oldest, AgentLoopbackResponse::error(503, QStringLiteral("Too many connections")));
    }
}

void AgentLoopbackServer::take(QTcpSocket* socket)
{
    // A peer that was gone before it was taken leaves a socket that never signals: nothing to
    // answer, and it must not hold a slot.
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->deleteLater();
        return;
    }
    // Accepted connections outlive a stop of the listener.
    socket->setParent(this);
    socket->setReadBufferSize(kLoopbackReadChunk);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    ++openConnections_;
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    connection->accepted = scheduler_.clock().now();
    pending_.push_back(connection);
    connect(socket, &QTcpSocket::readyRead, this, [this, connection] { onReadable(connection); });
    connect(socket, &QTcpSocket::readChannelFinished, this, [this, connection] { onPeerFinished(connection); });
    connect(socket, &QTcpSocket::disconnected, this, [this, connection] { onPeerFinished(connection); });
    std::weak_ptr<Connection> weak = connection;
    const auto timeOut = [this, alive = alive_, weak](bool head) {
        const auto timedOut = weak.lock();
        if (*alive && timedOut && !timedOut->handedOver && !(head && timedOut->authorised))
            finish(timedOut, AgentLoopbackResponse::error(408, QStringLiteral("Request timed out")));
    };
    connection->headDeadline = scheduler_.schedule(limits_.headTimeout, [timeOut] { timeOut(true); });
    connection->deadline = scheduler_.schedule(limits_.requestTimeout, [timeOut] { timeOut(false); });
    if (socket->bytesAvailable() > 0)
        onReadable(connection);
}

bool AgentLoopbackServer::admits(const QHash<QByteArray, QByteArray>& headers) const
{
    if (const auto host = headers.constFind("host"); host != headers.cend()) {
        const QByteArray port = ':' + QByteArray::number(port_);
        const QByteArray name = host->toLower();
        if (name != "127.0.0.1" + port && name != "localhost" + port)
            return false;
    }
    return TuskelLocalAgentAuth::isAuthorized(headers, token_);
}

AgentLoopbackResponse AgentLoopbackServer::refusalOf(const QHash<QByteArray, QByteArray>& headers) const
{
    if (TuskelLocalAgentAuth::isAuthorized(headers, token_))
        return AgentLoopbackResponse::error(400, QStringLiteral("Invalid Host header"));
    return AgentLoopbackResponse::error(401, QStringLiteral("Unauthorized"));
}

void AgentLoopbackServer::leavePending(const std::shared_ptr<Connection>& connection)
{
    const auto before = pending_.size();
    pending_.remove(connection);
    connection->headDeadline.cancel();
    if (pending_.size() < before)
        acceptLater();
}

void AgentLoopbackServer::onReadable(const std::shared_ptr<Connection>& connection)
{
    if (connection->handedOver || !connection->socket)
        return;
    while (connection->socket->bytesAvailable() > 0 && !connection->handedOver) {
        connection->received += connection->socket->read(kLoopbackReadChunk);
        const auto framing = AgentLoopbackServerParsing::frame(connection->received, limits_.request);
        if (framing.state == AgentLoopbackServerParsing::Framing::State::refused) {
            finish(connection, *framing.refusal);
            return;
        }
        if (!connection->authorised && framing.headers) {
            // A head without the token (or for another host) is answered at once; its body is
            // not waited for.
            if (!admits(*framing.headers)) {
                finish(connection, refusalOf(*framing.headers));
                return;
            }
            if (authorisedConnections_ >= limits_.maxConnections) {
                finish(connection, AgentLoopbackResponse::error(503, QStringLiteral("Too many connections")));
                return;
            }
            connection->authorised = true;
            ++authorisedConnections_;
            leavePending(connection);
        }
        if (framing.state == AgentLoopbackServerParsing::Framing::State::complete)
            process(connection);
    }
}

void AgentLoopbackServer::onPeerFinished(const std::shared_ptr<Connection>& connection)
{
    if (connection->handedOver)
        return;
    onReadable(connection);
    if (connection->handedOver)
        return;
    // The peer sent all it will: read what arrived.
    process(connection);
}

void AgentLoopbackServer::process(const std::shared_ptr<Connection>& connection)
{
    connection->handedOver = true;
    connection->deadline.cancel();
    leavePending(connection);
    auto parsed = AgentLoopbackServerParsing::parse(connection->received);
    connection->received.clear();
    if (parsed.refusal) {
        finish(connection, *parsed.refusal);
        return;
    }
    if (!admits(parsed.request->headers)) {
        finish(connection, refusalOf(parsed.request->headers));
        return;
    }
    startDetached(answer(connection, std::move(*parsed.request)), QStringLiteral("loopback request"));
}

QCoro::Task<void> AgentLoopbackServer::answer(std::shared_ptr<Connection> connection, AgentLoopbackRequest request)
{
    const auto alive = alive_;
    AgentLoopbackResponse response;
    try {
        response = co_await handler_(std::move(request));
    } catch (const std::exception& e) {
        LogLine(kLoopbackServerTag, QStringLiteral("❌"), LogLevel::Error).text(QStringLiteral("Route failed: ") + QString::fromUtf8(e.what()));
        response = AgentLoopbackResponse::error(500, QStringLiteral("The request could not be answered."));
    }
    if (*alive)
        finish(connection, response);
}

void AgentLoopbackServer::finish(const std::shared_ptr<Connection>& connection, const AgentLoopbackResponse& response)
{
    if (connection->finished)
        return;
    connection->finished = true;
    connection->handedOver = true;
    connection->deadline.cancel();
    leavePending(connection);
    --openConnections_;
    if (connection->authorised)
        --authorisedConnections_;
    QTcpSocket* socket = connection->socket;
    if (!socket)
        return;
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    // A peer that shut down its sending side has its socket closed by Qt at once: it gets no answer.
    if (socket->state() == QAbstractSocket::ConnectedState) {
        socket->write(response.serialized());
        socket->disconnectFromHost();
        return;
    }
    socket->deleteLater();
}

}  // namespace ploxen
