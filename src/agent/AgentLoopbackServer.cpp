/*
 * Joins the loopback sockets, which a reception object runs on its own thread, to a coroutine
 * handler on this object's thread. A request arrives through a queued call, is awaited in the
 * handler, and its response goes back to the reception under the same connection number. Starting
 * and stopping touch only the listener, so requests in progress carry on. A shared flag tells
 * coroutines and timers that outlive the object not to touch it.
 */
#include "agent/AgentLoopbackServer.h"

#include "platform/Async.h"
#include "platform/Log.h"

namespace ploxen {

namespace {

const QString kLoopbackServerTag = QStringLiteral("[PloxenLocalAPI]");

}  // namespace

AgentLoopbackServer::AgentLoopbackServer(Handler handler, Scheduler& scheduler, Limits limits, QObject* parent)
    : QObject(parent)
    , handler_(std::move(handler))
    , scheduler_(scheduler)
{
    AgentLoopbackReception::Callbacks callbacks;
    // Both come from the reception's thread: the calls run here, on this object's thread.
    callbacks.dispatch = [this](quint64 connection, AgentLoopbackRequest request) {
        // Having `this` as context drops calls still queued when the object is destroyed;
        // `mutable` lets the request be moved on rather than copied.
        QMetaObject::invokeMethod(this, [this, connection, request = std::move(request)]() mutable {
            startDetached(answer(connection, std::move(request)), QStringLiteral("loopback request"));
        }, Qt::QueuedConnection);
    };
    // With the system clock the callback stays unset, so `passTimeAt` never runs.
    if (&scheduler_.clock() != &Clock::system()) {
        callbacks.wantsTimePassed = [this](SteadyTime when) {
            QMetaObject::invokeMethod(this, [this, when] { passTimeAt(when); }, Qt::QueuedConnection);
        };
    }
    reception_ = std::make_unique<AgentLoopbackReception>(limits, scheduler_.clock(), std::move(callbacks));
}

AgentLoopbackServer::AgentLoopbackServer(Handler handler, QObject* parent)
    : AgentLoopbackServer(std::move(handler), Scheduler::main(), Limits{}, parent)
{
}

AgentLoopbackServer::~AgentLoopbackServer()
{
    *alive_ = false;
    timePassing_.cancel();
    // Its thread ends before this object: nothing more is handed here.
    reception_.reset();
}

bool AgentLoopbackServer::isRunning() const { return listening_; }

quint16 AgentLoopbackServer::port() const { return listening_ ? port_ : 0; }

bool AgentLoopbackServer::listen(quint16 port, const QString& token)
{
    // Done before the early return below, so a call for the port already in use still replaces the
    // token.
    if (token != token_) {
        token_ = token;
        reception_->setToken(token);
    }
    // Listening on 5000, a call for 0 or 5000 ends here, while one for 6000 goes on to move the
    // listener.
    if (listening_ && (port == 0 || port == port_))
        return true;
    // Asked for another port: the listener moves there, and nothing stays on the old one.
    if (listening_) {
        reception_->stopListening();
        listening_ = false;
        LogLine(kLoopbackServerTag, QStringLiteral("🛑")).text(QStringLiteral("Stopped listening on 127.0.0.1:") + QString::number(port_));
    }
    lastError_.reset();
    const AgentLoopbackReception::Listening listening = reception_->listen(port);
    if (!listening.error.isEmpty()) {
        lastError_ = kFailurePrefix + QStringLiteral("%1 on port %2.").arg(listening.error).arg(port);
        LogLine(kLoopbackServerTag, QStringLiteral("❌"), LogLevel::Error).text(QStringLiteral("Failed to start listener on 127.0.0.1:%1: %2").arg(port).arg(listening.error));
        Q_EMIT runningChanged();
        return false;
    }
    listening_ = true;
    // Taken from the reception because a request for port 0 learns its real number only once
    // bound.
    port_ = listening.port;
    LogLine(kLoopbackServerTag, QStringLiteral("✅")).text(QStringLiteral("Listening on 127.0.0.1:") + QString::number(port_));
    Q_EMIT runningChanged();
    return true;
}

void AgentLoopbackServer::stop()
{
    const bool wasRunning = listening_;
    if (listening_) {
        reception_->stopListening();
        listening_ = false;
        LogLine(kLoopbackServerTag, QStringLiteral("🛑")).text(QStringLiteral("Stopped"));
    }
    lastError_.reset();
    if (wasRunning)
        Q_EMIT runningChanged();
}

void AgentLoopbackServer::passTimeAt(SteadyTime when)
{
    // Keeps one timer, for the earliest time asked: with 5 s pending, 8 s is ignored and 3 s
    // replaces it. The later time is not lost, since `passTime` asks the reception what comes
    // next.
    if (timePassingAt_ && *timePassingAt_ <= when)
        return;
    timePassing_.cancel();
    timePassingAt_ = when;
    // A time already past gives a zero delay, not a negative one.
    const Duration delay = std::max(Duration::zero(), when - scheduler_.clock().now());
    timePassing_ = scheduler_.schedule(delay, [this, alive = alive_] {
        if (*alive)
            passTime();
    });
}

void AgentLoopbackServer::passTime()
{
    // Cleared first, or the old time would make `passTimeAt` ignore the later one returned here
    // and no timer would be set.
    timePassingAt_.reset();
    if (const std::optional<SteadyTime> next = reception_->passTime())
        passTimeAt(*next);
}

QCoro::Task<void> AgentLoopbackServer::answer(quint64 connection, AgentLoopbackRequest request)
{
    // Copied into the coroutine before it suspends, so the flag can still be read if the server is
    // destroyed during the handler's work.
    const auto alive = alive_;
    AgentLoopbackResponse response;
    // A handler that throws still yields a 500, so its connection is not left waiting; the details
    // go only to the log.
    try {
        response = co_await handler_(std::move(request));
    } catch (const std::exception& e) {
        LogLine(kLoopbackServerTag, QStringLiteral("❌"), LogLevel::Error).text(QStringLiteral("Route failed: ") + QString::fromUtf8(e.what()));
        response = AgentLoopbackResponse::error(500, QStringLiteral("The request could not be answered."));
    }
    if (*alive)
        reception_->answer(connection, response);
}

}  // namespace ploxen
