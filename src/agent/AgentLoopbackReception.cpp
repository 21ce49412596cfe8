#include "agent/AgentLoopbackReception.h"

#include "agent/TuskelLocalAgentAuth.h"

#include <QHash>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ploxen {

namespace {

// The system caps it at its own maximum.
constexpr int kLoopbackListenBacklog = 4096;
constexpr qsizetype kLoopbackReadChunk = 65536;
constexpr quint64 kLoopbackWakeId = 1;
constexpr quint64 kLoopbackListenerId = 2;
constexpr quint64 kLoopbackFirstConnectionId = 16;
// Out of descriptors, the listener is looked at again this much later.
constexpr Duration kLoopbackShortageRetry = std::chrono::milliseconds(50);

QString loopbackSystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

class AgentLoopbackReception::Loop {
public:
    Loop(Limits limits, const Clock& clock, Callbacks callbacks, std::atomic<int>& open)
        : limits_(limits)
        , clock_(clock)
        , callbacks_(std::move(callbacks))
        , open_(open)
        , epoll_(::epoll_create1(EPOLL_CLOEXEC))
        , wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        epoll_event event{EPOLLIN, {.u64 = kLoopbackWakeId}};
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
        buffer_.resize(kLoopbackReadChunk);
        thread_ = std::thread([this] { run(); });
    }

    ~Loop()
    {
        post([this] { quit_ = true; });
        thread_.join();
        for (auto& [id, peer] : peers_)
            ::close(peer->fd);
        if (listener_ >= 0)
            ::close(listener_);
        ::close(wake_);
        ::close(epoll_);
    }

    // Runs `work` on the loop's thread later.
    void post(std::function<void()> work)
    {
        {
            const std::lock_guard lock(mutex_);
            posted_.push_back(std::move(work));
        }
        const quint64 one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
    }

    // Runs `work` on the loop's thread and waits for it.
    template <typename Work>
    auto call(Work work) -> decltype(work())
    {
        auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
        auto result = task->get_future();
        post([task] { (*task)(); });
        return result.get();
    }

    Listening listen(quint16 port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return {0, loopbackSystemError(errno)};
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || ::listen(fd, kLoopbackListenBacklog) != 0) {
            const int error = errno;
            ::close(fd);
            return {0, loopbackSystemError(error)};
        }
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        const quint16 bound = ntohs(address.sin_port);
        call([this, fd, bound] {
            listener_ = fd;
            port_ = bound;
            listenerWatched_ = false;
            listenerPaused_ = false;
            watchListener(true);
        });
        return {bound, QString()};
    }

    void stopListening()
    {
        call([this] {
            if (listener_ < 0)
                return;
            ::close(listener_);
            listener_ = -1;
            listenerWatched_ = false;
            shortageUntil_.reset();
        });
    }

    void setToken(const QString& token)
    {
        call([this, token] { token_ = token; });
    }

    void answer(quint64 connection, AgentLoopbackResponse response)
    {
        post([this, connection, response = std::move(response)] {
            const auto found = peers_.find(connection);
            if (found != peers_.end() && found->second->stage == Stage::answering)
                respond(*found->second, response);
        });
    }

    std::optional<SteadyTime> passTime()
    {
        return call([this] {
            passTimeNow();
            promised_ = nextDue();
            return promised_;
        });
    }

private:
    enum class Stage {
        reading,    // its request is on its way
        answering,  // handed over; its answer is awaited
        writing,    // its answer is on its way out
        lingering,  // answered; what the peer still sends is read and dropped
    };

    struct Peer {
        quint64 id = 0;
        int fd = -1;
        SteadyTime accepted;
        QByteArray received;
        Stage stage = Stage::reading;
        bool authorised = false;  // its head carried the token; it holds one of the request slots
        bool counted = true;      // among the open connections
        bool finishedSending = false;
        uint32_t watched = 0;     // the events it is watched for
        QByteArray out;
        qsizetype written = 0;
        SteadyTime lingeringSince;
        std::list<Peer*>::iterator place;  // in the list of its stage's deadlines
        std::list<Peer*>* list = nullptr;
    };

    void run()
    {
        std::vector<epoll_event> events(128);
        while (!quit_) {
            const int count = ::epoll_wait(epoll_, events.data(), int(events.size()), waitMilliseconds());
            for (int i = 0; i < count && !quit_; ++i) {
                const quint64 id = events[i].data.u64;
                if (id == kLoopbackWakeId) {
                    quint64 drained = 0;
                    [[maybe_unused]] const auto read = ::read(wake_, &drained, sizeof drained);
                    runPosted();
                } else if (id == kLoopbackListenerId) {
                    acceptWaiting();
                } else if (const auto found = peers_.find(id); found != peers_.end()) {
                    serve(*found->second, events[i].events);
                }
            }
            if (quit_)
                break;
            passTimeNow();
            promiseNextDue();
        }
    }

    void runPosted()
    {
        std::vector<std::function<void()>> work;
        {
            const std::lock_guard lock(mutex_);
            work.swap(posted_);
        }
        for (const auto& item : work)
            item();
    }

    // How long the loop may sleep: until the next deadline by the clock.
    int waitMilliseconds() const
    {
        const std::optional<SteadyTime> due = nextDue();
        if (!due)
            return -1;
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(*due - clock_.now()).count();
        return int(std::clamp<qint64>(rest, 0, 60000));
    }

    // --- Taking connections --------------------------------------------------------------------

    void watchListener(bool wanted)
    {
        if (listener_ < 0 || wanted == listenerWatched_)
            return;
        epoll_event event{EPOLLIN, {.u64 = kLoopbackListenerId}};
        ::epoll_ctl(epoll_, wanted ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, listener_, &event);
        listenerWatched_ = wanted;
    }

    // Takes every connect the listen queue holds, so that it never fills.
    void acceptWaiting()
    {
        while (listener_ >= 0) {
            if (int(pending_.size()) >= limits_.pendingCeiling) {
                makeRoom(clock_.now());
                if (int(pending_.size()) >= limits_.pendingCeiling) {
                    // Further connects wait in the queue until a peer leaves or may make room.
                    listenerPaused_ = true;
                    watchListener(false);
                    return;
                }
            }
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                take(fd);
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                shortageUntil_ = clock_.now() + kLoopbackShortageRetry;
                watchListener(false);
            }
            return;
        }
    }

    void resumeListening()
    {
        if (listener_ < 0 || listenerWatched_ || shortageUntil_ || int(pending_.size()) >= limits_.pendingCeiling)
            return;
        listenerPaused_ = false;
        watchListener(true);
    }

    void take(int fd)
    {
        auto owned = std::make_unique<Peer>();
        Peer& peer = *owned;
        peer.id = nextId_++;
        peer.fd = fd;
        peer.accepted = clock_.now();
        peers_.emplace(peer.id, std::move(owned));
        place(peer, &pending_);
        // The time it may be pushed out is asked for before it counts as open, so that whoever
        // sees it counted finds that time asked for.
        promiseNextDue();
        open_.fetch_add(1);
        // Read at once: the runtime sends its head as soon as it is connected, and a connect that
        // waited in the queue may have been closed by its peer already. Either is done with here,
        // without being watched.
        if (readFrom(peer))
            watch(peer, EPOLLIN | EPOLLRDHUP);
    }

    void place(Peer& peer, std::list<Peer*>* list)
    {
        if (peer.list)
            peer.list->erase(peer.place);
        peer.list = list;
        if (list)
            peer.place = list->insert(list->end(), &peer);
    }

    void watch(Peer& peer, uint32_t events)
    {
        if (events == peer.watched)
            return;
        epoll_event event{events, {.u64 = peer.id}};
        const int operation = events == 0 ? EPOLL_CTL_DEL : peer.watched == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
        ::epoll_ctl(epoll_, operation, peer.fd, &event);
        peer.watched = events;
    }

    // --- One connection ------------------------------------------------------------------------

    void serve(Peer& peer, uint32_t events)
    {
        switch (peer.stage) {
        case Stage::reading:
            readFrom(peer);
            return;
        case Stage::writing:
            if (events & (EPOLLERR | EPOLLHUP))
                close(peer);
            else
                writeTo(peer);
            return;
        case Stage::lingering:
            drain(peer);
            return;
        case Stage::answering:
            return;
        }
    }

    // Reads what the peer sent; false once it has left the reading stage (answered, handed over
    // or gone: it may no longer exist).
    bool readFrom(Peer& peer)
    {
        for (;;) {
            const ssize_t count = ::recv(peer.fd, buffer_.data(), size_t(buffer_.size()), 0);
            if (count > 0) {
                peer.received.append(buffer_.constData(), count);
                if (!frame(peer))
                    return false;
                continue;
            }
            if (count == 0) {
                // The peer sent all it will: read what arrived. One that closed without a word
                // (as a flood's connects do) reads no answer: it is only closed, the cheapest
                // there is, so that taking connects stays cheaper than making them.
                peer.finishedSending = true;
                if (peer.received.isEmpty())
                    close(peer);
                else
                    process(peer);
                return false;
            }
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            respond(peer, AgentLoopbackResponse::error(400, QStringLiteral("Invalid request: ") + loopbackSystemError(errno)));
            return false;
        }
    }

    // True while the request is still on its way.
    bool frame(Peer& peer)
    {
        const auto framing = AgentLoopbackServerParsing::frame(peer.received, limits_.request);
        if (framing.state == AgentLoopbackServerParsing::Framing::State::refused) {
            respond(peer, *framing.refusal);
            return false;
        }
        if (!peer.authorised && framing.headers) {
            // A head without the token (or for another host) is answered at once; its body is
            // not waited for.
            if (!admits(*framing.headers)) {
                respond(peer, refusalOf(*framing.headers));
                return false;
            }
            if (authorised_ >= limits_.maxConnections) {
                respond(peer, AgentLoopbackResponse::error(503, QStringLiteral("Too many connections")));
                return false;
            }
            peer.authorised = true;
            ++authorised_;
            place(peer, &authorisedReading_);
            resumeListening();
        }
        if (framing.state == AgentLoopbackServerParsing::Framing::State::complete) {
            process(peer);
            return false;
        }
        return true;
    }

    void process(Peer& peer)
    {
        auto parsed = AgentLoopbackServerParsing::parse(peer.received);
        peer.received.clear();
        if (parsed.refusal) {
            respond(peer, *parsed.refusal);
            return;
        }
        if (!admits(parsed.request->headers)) {
            respond(peer, refusalOf(parsed.request->headers));
            return;
        }
        // No further bytes are read; a request being answered has no time limit of its own.
        peer.stage = Stage::answering;
        place(peer, nullptr);
        watch(peer, 0);
        resumeListening();
        callbacks_.dispatch(peer.id, std::move(*parsed.request));
    }

    bool admits(const QHash<QByteArray, QByteArray>& headers) const
    {
        if (const auto host = headers.constFind("host"); host != headers.cend()) {
            const QByteArray port = ':' + QByteArray::number(port_);
            const QByteArray name = host->toLower();
            if (name != "127.0.0.1" + port && name != "localhost" + port)
                return false;
        }
        return TuskelLocalAgentAuth::isAuthorized(headers, token_);
    }

    // The answer to a head it does not admit: 401 without the token, else 400 for the host.
    AgentLoopbackResponse refusalOf(const QHash<QByteArray, QByteArray>& headers) const
    {
        if (TuskelLocalAgentAuth::isAuthorized(headers, token_))
            return AgentLoopbackResponse::error(400, QStringLiteral("Invalid Host header"));
        return AgentLoopbackResponse::error(401, QStringLiteral("Unauthorized"));
    }

    void respond(Peer& peer, const AgentLoopbackResponse& response)
    {
        if (peer.counted) {
            peer.counted = false;
            open_.fetch_sub(1);
        }
        if (peer.authorised) {
            peer.authorised = false;
            --authorised_;
        }
        place(peer, nullptr);
        peer.received.clear();
        peer.out = response.serialized();
        peer.written = 0;
        peer.stage = Stage::writing;
        resumeListening();
        writeTo(peer);
    }

    void writeTo(Peer& peer)
    {
        while (peer.written < peer.out.size()) {
            const ssize_t count = ::send(peer.fd, peer.out.constData() + peer.written, size_t(peer.out.size() - peer.written),
                                         MSG_NOSIGNAL);
            if (count > 0) {
                peer.written += count;
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                watch(peer, EPOLLOUT);
                return;
            }
            // The peer is gone: a failed send is not tried again.
            close(peer);
            return;
        }
        linger(peer);
    }

    // The answer is out: no more is sent, and what the peer still sends is read, so that closing
    // with unread bytes does not reset the connection before the peer has read the answer.
    void linger(Peer& peer)
    {
        // A peer that sent all it will has nothing left to read.
        if (peer.finishedSending) {
            close(peer);
            return;
        }
        peer.out.clear();
        ::shutdown(peer.fd, SHUT_WR);
        peer.stage = Stage::lingering;
        peer.lingeringSince = clock_.now();
        place(peer, &lingering_);
        watch(peer, EPOLLIN | EPOLLRDHUP);
        drain(peer);
    }

    void drain(Peer& peer)
    {
        for (;;) {
            const ssize_t count = ::recv(peer.fd, buffer_.data(), size_t(buffer_.size()), 0);
            if (count > 0)
                continue;
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            close(peer);
            return;
        }
    }

    void close(Peer& peer)
    {
        if (peer.counted)
            open_.fetch_sub(1);
        if (peer.authorised)
            --authorised_;
        place(peer, nullptr);
        ::close(peer.fd);
        const quint64 id = peer.id;
        peers_.erase(id);
        resumeListening();
    }

    // --- Time ----------------------------------------------------------------------------------

    void passTimeNow()
    {
        const SteadyTime now = clock_.now();
        // The lists keep the order in which their peers got there, so the due ones lead.
        const auto timeOut = [this](Peer& peer) {
            respond(peer, AgentLoopbackResponse::error(408, QStringLiteral("Request timed out")));
        };
        while (!pending_.empty() && now >= pendingDeadline(*pending_.front()))
            timeOut(*pending_.front());
        std::vector<Peer*> late;
        for (Peer* peer : authorisedReading_) {
            if (now >= peer->accepted + limits_.requestTimeout)
                late.push_back(peer);
        }
        for (Peer* peer : late)
            timeOut(*peer);
        while (!lingering_.empty() && now >= lingering_.front()->lingeringSince + limits_.lingerTime)
            close(*lingering_.front());
        makeRoom(now);
        if (shortageUntil_ && now >= *shortageUntil_) {
            shortageUntil_.reset();
            resumeListening();
            acceptWaiting();
        } else if (listenerPaused_) {
            resumeListening();
        }
    }

    SteadyTime pendingDeadline(const Peer& peer) const
    {
        return peer.accepted + std::min(limits_.headTimeout, limits_.requestTimeout);
    }

    // Pushes out the oldest peers without a head past `evictableAfter` while more than
    // `maxPendingConnections` are held.
    void makeRoom(SteadyTime now)
    {
        while (int(pending_.size()) > limits_.maxPendingConnections) {
            Peer& oldest = *pending_.front();
            const quint64 id = oldest.id;
            if (now - oldest.accepted < limits_.evictableAfter)
                return;
            // Its head may have come a moment ago: what the socket holds is read first, and a
            // head with the token leaves these slots.
            if (readFrom(oldest) && !pending_.empty() && pending_.front()->id == id)
                respond(oldest, AgentLoopbackResponse::error(503, QStringLiteral("Too many connections")));
        }
    }

    std::optional<SteadyTime> nextDue() const
    {
        std::optional<SteadyTime> due;
        const auto consider = [&due](SteadyTime when) {
            if (!due || when < *due)
                due = when;
        };
        if (!pending_.empty()) {
            consider(pendingDeadline(*pending_.front()));
            if (int(pending_.size()) > limits_.maxPendingConnections)
                consider(pending_.front()->accepted + limits_.evictableAfter);
        }
        for (const Peer* peer : authorisedReading_)
            consider(peer->accepted + limits_.requestTimeout);
        if (!lingering_.empty())
            consider(lingering_.front()->lingeringSince + limits_.lingerTime);
        if (shortageUntil_)
            consider(*shortageUntil_);
        return due;
    }

    // Asks for `passTime` where the next deadline comes before the time asked for last.
    void promiseNextDue()
    {
        const std::optional<SteadyTime> due = nextDue();
        if (!due || (promised_ && *promised_ <= *due))
            return;
        promised_ = due;
        if (callbacks_.wantsTimePassed)
            callbacks_.wantsTimePassed(*due);
    }

    const Limits limits_;
    const Clock& clock_;
    const Callbacks callbacks_;
    std::atomic<int>& open_;
    const int epoll_;
    const int wake_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;

    // The loop's own, touched on its thread only.
    bool quit_ = false;
    int listener_ = -1;
    quint16 port_ = 0;
    bool listenerWatched_ = false;
    bool listenerPaused_ = false;
    std::optional<SteadyTime> shortageUntil_;
    QString token_;
    quint64 nextId_ = kLoopbackFirstConnectionId;
    int authorised_ = 0;
    std::unordered_map<quint64, std::unique_ptr<Peer>> peers_;
    std::list<Peer*> pending_;  // without a whole head yet, oldest first
    std::list<Peer*> authorisedReading_;
    std::list<Peer*> lingering_;
    std::optional<SteadyTime> promised_;
    QByteArray buffer_;
};

AgentLoopbackReception::AgentLoopbackReception(Limits limits, const Clock& clock, Callbacks callbacks)
    : loop_(std::make_unique<Loop>(limits, clock, std::move(callbacks), open_))
{
}

AgentLoopbackReception::~AgentLoopbackReception() = default;

AgentLoopbackReception::Listening AgentLoopbackReception::listen(quint16 port) { return loop_->listen(port); }

void AgentLoopbackReception::stopListening() { loop_->stopListening(); }

void AgentLoopbackReception::setToken(const QString& token) { loop_->setToken(token); }

void AgentLoopbackReception::answer(quint64 connection, AgentLoopbackResponse response)
{
    loop_->answer(connection, std::move(response));
}

std::optional<SteadyTime> AgentLoopbackReception::passTime() { return loop_->passTime(); }

}  // namespace ploxen
