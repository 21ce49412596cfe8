/*
 * Sends requests to a separate worker process over a local socket and hands the answers back to
 * awaiting coroutines. The first request starts the worker, and requests made meanwhile wait for
 * that same start. Answers are matched to callers by message id, while a deadline per request and
 * a shared ping watch for a worker that hangs. Losing the worker in any way goes through
 * `workerLost`, which fails what is in flight and leaves the client ready to start another.
 * Callbacks carry the generation they were made in and do nothing once it has moved on.
 */
#include "inference/InferenceClient.h"

#include "platform/AppPaths.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"
#include "platform/SharedCompletion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>

#include <atomic>
#include <map>

namespace ploxen {

namespace {

const QString kInferenceClientTag = QStringLiteral("[InferenceClient]");

InferenceError inferenceError(InferenceError::Kind kind, QString errorType, QString message)
{
    return InferenceError{kind, std::move(errorType), std::move(message)};
}

// The clients of one process (the speech and the language-model stacks have one each) start their
// workers side by side in one folder: each names its sockets with a number of its own, or a start
// would remove the socket another client's worker is about to connect to.
int nextClientNumber()
{
    // Atomic, so two clients constructed at the same moment on different threads still get
    // different numbers; the first one is 1.
    static std::atomic<int> clients{0};
    return ++clients;
}

}  // namespace

struct InferenceClient::Private {
    // A start moves from none to starting, and the worker's connection moves it to running.
    // `workerLost` and `close` lead back to none from either.
    enum class State { none, starting, running };

    // Held through shared pointers by the maps, the queued completion and the awaiting `request`,
    // so it outlives its removal from `pending`.
    struct Pending {
        SharedCompletion<InferenceOutcome> done;
        PartialHandler partial;
        // How long the worker may go without answering or reporting progress, and the timer of it.
        Duration allowance{};
        TimerHandle deadline;
    };

    Private(InferenceClient* owner, Options opts, Scheduler& sched)
        : q(owner)
        , options(std::move(opts))
        , scheduler(sched)
    {
    }

    InferenceClient* q;
    Options options;
    Scheduler& scheduler;
    const int clientNumber = nextClientNumber();
    State state = State::none;
    // Rises with a start, a loss and a close. A timer or signal handler compares its captured
    // value with this one to learn whether it still speaks for the current worker.
    int generation = 0;
    int starts = 0;
    // These three have no parent object: `workerLost` deletes them later and clears the pointers,
    // and the destructor deletes whatever is left.
    QLocalServer* server = nullptr;
    QProcess* process = nullptr;
    QLocalSocket* socket = nullptr;
    InferenceFraming::Reader reader;
    // Replaced on each start, so a waiter must hold a copy of the one it joined.
    SharedCompletion<bool> started;
    // Set before `started` completes with false, because `request` reads it for its error message.
    QString startError;
    TimerHandle startTimer;
    std::map<quint64, std::shared_ptr<Pending>> pending;
    // Answered, their waiters not yet resumed (see finish).
    std::map<Pending*, std::shared_ptr<Pending>> finishing;
    // Once closed, the client starts no worker and answers every request at once.
    bool closed = false;
    // Not reset for a new worker, so an id is not used twice in the life of the client.
    quint64 nextId = 1;
    TimerHandle pingTimer;
    bool pingOutstanding = false;
    SteadyTime pingSentAt{};
    int pongs = 0;

    QString socketFolder() const
    {
        if (!options.socketFolder.isEmpty())
            return options.socketFolder;
        return QDir(AppPaths::runtime()).filePath(QStringLiteral("ploxen-inference"));
    }

    // Gives true once a worker is connected. Callers that arrive during a start join it instead of
    // launching a second process; after a failed start the next caller tries again.
    QCoro::Task<bool> ensureWorker()
    {
        if (closed)
            co_return false;
        if (state == State::running)
            co_return true;
        if (state == State::none)
            startWorker();
        // Copied because a later start replaces the member. When `startWorker` fails on the spot,
        // this completion already holds false before the wait begins.
        SharedCompletion<bool> completion = started;
        co_return co_await completion.wait();
    }

    void startWorker()
    {
        // The state has to change before the first step that can fail: `workerLost` ignores calls
        // in state none, and only a start in progress completes `started`.
        state = State::starting;
        started = SharedCompletion<bool>();
        startError.clear();
        reader = InferenceFraming::Reader();
        const int gen = ++generation;
        ++starts;

        const QString folder = socketFolder();
        if (!AppPaths::ensurePrivateFolder(folder)) {
            failStart(QStringLiteral("cannot create the private socket folder"));
            return;
        }
        // Process 4242, client 2, third start gives "worker-4242-2-3.sock". The start number gives
        // a restarted worker a fresh name.
        const QString path = QDir(folder).filePath(QStringLiteral("worker-%1-%2-%3.sock")
                                                       .arg(QCoreApplication::applicationPid())
                                                       .arg(clientNumber)
                                                       .arg(starts));
        // A socket file left behind by a crashed process with the same id would make `listen`
        // fail. Listening comes before the process starts, so the worker finds the socket when it
        // connects.
        QLocalServer::removeServer(path);
        server = new QLocalServer;
        server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!server->listen(path)) {
            failStart(QStringLiteral("cannot listen on the worker socket: %1").arg(server->errorString()));
            return;
        }
        QObject::connect(server, &QLocalServer::newConnection, q, [this, gen] { onConnected(gen); });

        const QString program = options.workerProgram.isEmpty() ? defaultWorkerProgram() : options.workerProgram;
        process = new QProcess;
        process->setProgram(program);
        process->setArguments({QStringLiteral("--socket"), path});
        process->setProcessEnvironment(options.environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::finished, q, [this, gen](int exitCode, QProcess::ExitStatus status) {
            if (gen != generation)
                return;
            const QString how = status == QProcess::CrashExit ? QStringLiteral("crashed")
                                                              : QStringLiteral("exited with code %1").arg(exitCode);
            workerLost(InferenceError::Kind::workerStopped, QStringLiteral("the inference worker %1").arg(how));
        });
        // A crash also raises `errorOccurred`, but `finished` reports that one. Only a program
        // that never started gets no `finished` and has to be handled here.
        QObject::connect(process, &QProcess::errorOccurred, q, [this, gen, program](QProcess::ProcessError error) {
            if (gen != generation || error != QProcess::FailedToStart)
                return;
            workerLost(InferenceError::Kind::workerUnavailable,
                       QStringLiteral("the inference worker could not be started (%1)").arg(QFileInfo(program).fileName()));
        });
        // Covers a worker that runs but never connects, which neither process signal would report.
        startTimer = scheduler.schedule(options.startTimeout, [this, gen] {
            if (gen == generation && state == State::starting)
                workerLost(InferenceError::Kind::workerUnavailable, QStringLiteral("the inference worker did not connect"));
        });
        LogLine(kInferenceClientTag, QStringLiteral("🚀")).text(QStringLiteral("Starting inference worker")).kv(QStringLiteral("start"), starts);
        // Comes last, so that a failure reported from inside `start` finds its handler connected.
        process->start();
    }

    void failStart(const QString& reason)
    {
        workerLost(InferenceError::Kind::workerUnavailable, reason);
    }

    void onConnected(int gen)
    {
        if (gen != generation || state != State::starting || !server)
            return;
        socket = server->nextPendingConnection();
        if (!socket)
            return;
        // One connection per worker: nobody else gets in through this name afterwards.
        server->close();
        startTimer.cancel();
        QObject::connect(socket, &QLocalSocket::readyRead, q, [this, gen] {
            if (gen == generation)
                readMessages();
        });
        QObject::connect(socket, &QLocalSocket::disconnected, q, [this, gen] {
            if (gen == generation)
                workerLost(InferenceError::Kind::workerStopped, QStringLiteral("the inference worker closed its connection"));
        });
        // Set before the waiters are told: they go on to `send`, which drops messages unless the
        // state is running.
        state = State::running;
        started.complete(true);
    }

    void readMessages()
    {
        reader.append(socket->readAll());
        const int gen = generation;
        // Handling a message can run a caller's partial handler, and that may stop the worker. The
        // generation has then changed, and the rest of the buffer belongs to a worker that is
        // gone.
        while (gen == generation) {
            std::optional<InferenceMessage> message = reader.next();
            if (!message)
                break;
            handle(*message);
        }
        if (gen == generation && reader.failed())
            workerLost(InferenceError::Kind::workerStopped, QStringLiteral("the inference worker sent a broken frame"));
    }

    void handle(const InferenceMessage& message)
    {
        if (message.kind == InferenceMessage::Kind::pong) {
            pingOutstanding = false;
            ++pongs;
            return;
        }
        const auto found = pending.find(message.id);
        if (found == pending.end())
            return;  // called off already
        // The copy keeps the entry alive while the partial handler runs, even if that handler
        // causes its removal from `pending`.
        std::shared_ptr<Pending> entry = found->second;
        if (message.kind == InferenceMessage::Kind::partial) {
            // Progress: the worker is still at it.
            armDeadline(message.id, *entry);
            if (entry->partial)
                entry->partial(message.params, message.payload);
            return;
        }
        // Removed before it is finished, so a second answer with the same id finds nothing. Any
        // kind other than a result is turned into a remote error built from the message's params.
        pending.erase(found);
        if (message.kind == InferenceMessage::Kind::result)
            finish(entry, InferenceReply{message.params, message.payload});
        else
            finish(entry, failure(inferenceError(InferenceError::Kind::remote,
                                                 message.params.value(QStringLiteral("errorType")).toString(),
                                                 message.params.value(QStringLiteral("message")).toString())));
    }

    // Waiters resume from the event loop, never inside a socket or process signal handler.
    void finish(const std::shared_ptr<Pending>& entry, InferenceOutcome outcome)
    {
        entry->deadline.cancel();
        // Between leaving `pending` and the queued call the entry is listed here, or `close` could
        // not find its waiter.
        finishing.emplace(entry.get(), entry);
        QMetaObject::invokeMethod(
            q,
            [this, entry, outcome = std::move(outcome)]() mutable {
                finishing.erase(entry.get());
                entry->done.complete(std::move(outcome));
            },
            Qt::QueuedConnection);
    }

    // Every waiter hears now, inside this call: the requests in flight and those answered but not
    // yet told fail with `workerStopped`, and a start in progress fails. The waiters resume in
    // what they awaited, which reads nothing of this client afterwards.
    void close()
    {
        if (closed)
            return;
        // Set first, so a waiter that resumes during this call and asks again is refused instead
        // of starting a new worker.
        closed = true;
        const QString reason = QStringLiteral("the inference client was closed");
        if (state == State::starting)
            startError = reason;
        // The worker itself goes with the client; its signals no longer reach this state.
        ++generation;
        state = State::none;
        startTimer.cancel();
        pingTimer.cancel();
        // Gathered into a list of their own, since completing an entry can run code that touches
        // the maps being walked.
        std::vector<std::shared_ptr<Pending>> waiting;
        for (auto& [id, entry] : pending)
            waiting.push_back(entry);
        for (auto& [key, entry] : finishing)
            waiting.push_back(entry);
        pending.clear();
        finishing.clear();
        const InferenceOutcome stopped = failure(inferenceError(InferenceError::Kind::workerStopped, QStringLiteral("InferenceWorkerError"), reason));
        for (const std::shared_ptr<Pending>& entry : waiting) {
            entry->deadline.cancel();
            entry->done.complete(stopped);
        }
        started.complete(false);
    }

    void armDeadline(quint64 id, Pending& entry)
    {
        entry.deadline.cancel();
        const int gen = generation;
        // Captures the id, not the entry, so an answered request makes the timer harmless. A
        // missed deadline condemns the whole worker: the other requests in flight fail with it.
        entry.deadline = scheduler.schedule(entry.allowance, [this, id, gen] {
            if (gen == generation && pending.count(id))
                workerLost(InferenceError::Kind::workerUnresponsive, QStringLiteral("the inference worker did not answer in time"));
        });
    }

    void send(const InferenceMessage& message)
    {
        if (socket && state == State::running) {
            socket->write(InferenceFraming::encode(message));
            socket->flush();
        }
    }

    // The single way down for a worker, whether it crashed, hung, failed to start or was stopped.
    // Repeated calls return at once because the first sets the state to none.
    void workerLost(InferenceError::Kind kind, const QString& reason)
    {
        if (state == State::none)
            return;
        const bool wasStarting = state == State::starting;
        state = State::none;
        // Raised before the teardown, because aborting the socket and killing the process can
        // raise signals whose handlers would otherwise report a second loss.
        ++generation;
        startTimer.cancel();
        pingTimer.cancel();
        pingOutstanding = false;
        LogLine(kInferenceClientTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Inference worker lost"))
            .kv(QStringLiteral("reason"), reason)
            .kv(QStringLiteral("inFlight"), static_cast<int>(pending.size()));
        auto lost = std::move(pending);
        pending.clear();
        for (auto& [id, entry] : lost)
            finish(entry, failure(inferenceError(kind, QStringLiteral("InferenceWorkerError"), reason)));
        if (socket) {
            socket->disconnect(q);
            socket->abort();
            // Deleted later, not here: this may be running inside a signal handler of that very
            // object.
            socket->deleteLater();
            socket = nullptr;
        }
        if (server) {
            server->close();
            server->deleteLater();
            server = nullptr;
        }
        if (process) {
            process->disconnect(q);
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                // Blocks the calling thread for up to 2000 ms so the killed process can be
                // collected before its object goes.
                process->waitForFinished(2000);
            }
            process->deleteLater();
            process = nullptr;
        }
        // Last, with the pointers cleared and the reason stored: a resumed waiter reads
        // `startError`, and a new start needs the fields free.
        if (wasStarting) {
            startError = reason;
            started.complete(false);
        }
    }

    // Keeps at most one ping timer. The chain ends when a tick finds no request in flight, and the
    // next request starts it again.
    void schedulePing()
    {
        if (pingTimer.isValid() || state != State::running)
            return;
        const int gen = generation;
        pingTimer = scheduler.schedule(options.pingInterval, [this, gen] {
            pingTimer = TimerHandle();
            if (gen != generation || pending.empty())
                return;
            const SteadyTime now = scheduler.clock().now();
            // Judged only on ticks. With an interval of 5 s and a timeout of 12 s, a ping sent at
            // 5 s passes at 10 and 15 s and fails at 20 s.
            if (pingOutstanding && now - pingSentAt >= options.pingTimeout) {
                // A pong that arrived while this thread was busy still counts.
                if (socket)
                    socket->waitForReadyRead(0);
                if (gen != generation)
                    return;
                if (pingOutstanding) {
                    workerLost(InferenceError::Kind::workerUnresponsive, QStringLiteral("the inference worker stopped answering"));
                    return;
                }
            }
            // No second ping goes out while one is unanswered, so `pingSentAt` keeps the time of
            // the oldest silence.
            if (!pingOutstanding) {
                pingOutstanding = true;
                pingSentAt = now;
                InferenceMessage ping;
                ping.kind = InferenceMessage::Kind::ping;
                send(ping);
            }
            schedulePing();
        });
    }
};

InferenceClient::InferenceClient(Options options, Scheduler& scheduler)
    : d_(std::make_unique<Private>(this, std::move(options), scheduler))
{
}

InferenceClient::~InferenceClient()
{
    // A caller still waiting hears that the worker stopped, or it would wait for good. Signals of
    // a dying socket or process must not reach a half-destroyed client, nor may its pending
    // timers: their work reads the client's state, which is gone once they fire (close ends both).
    d_->close();
    // After `close` the state is none and `workerLost` would do nothing, so the teardown is done
    // by hand. Plain deletes are used because no event loop may run again to carry out a deferred
    // one.
    if (d_->socket)
        d_->socket->disconnect(this);
    if (d_->server)
        d_->server->disconnect(this);
    if (d_->process) {
        d_->process->disconnect(this);
        d_->process->kill();
        d_->process->waitForFinished(2000);
        delete d_->process;
    }
    delete d_->socket;
    delete d_->server;
}

InferenceClient& InferenceClient::shared()
{
    assertMainThread("InferenceClient::shared");
    static InferenceClient client(Options{}, Scheduler::main());
    return client;
}

QString InferenceClient::defaultWorkerProgram()
{
    // An empty variable counts as unset; otherwise the worker is looked for beside the
    // application's own executable.
    const QString fromEnvironment = qEnvironmentVariable("PLOXEN_INFERENCE_WORKER");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ploxen-inference"));
}

QCoro::Task<InferenceOutcome> InferenceClient::request(QString engine, QString operation, QJsonObject params,
                                                       QByteArray payload, PartialHandler onPartial,
                                                       CancellationToken token, std::optional<Duration> deadline)
{
    assertMainThread("InferenceClient::request");
    if (token.isCancelled())
        co_return failure(inferenceError(InferenceError::Kind::cancelled, QStringLiteral("CancellationError"), {}));
    Private* d = d_.get();
    const bool running = co_await d->ensureWorker();
    if (!running)
        co_return failure(inferenceError(InferenceError::Kind::workerUnavailable, QStringLiteral("InferenceWorkerError"),
                                         d->closed ? QStringLiteral("the inference client was closed") : d->startError));
    // Checked again because the start may have taken a while; nothing has been sent yet, so there
    // is nothing to call off.
    if (token.isCancelled())
        co_return failure(inferenceError(InferenceError::Kind::cancelled, QStringLiteral("CancellationError"), {}));

    const quint64 id = d->nextId++;
    auto entry = std::make_shared<Private::Pending>();
    entry->partial = std::move(onPartial);
    d->pending.emplace(id, entry);
    InferenceMessage message;
    message.kind = InferenceMessage::Kind::request;
    message.id = id;
    message.engine = std::move(engine);
    message.operation = std::move(operation);
    message.params = std::move(params);
    message.payload = std::move(payload);
    d->send(message);
    d->schedulePing();
    entry->allowance = deadline.value_or(d->options.requestDeadline);
    d->armDeadline(id, *entry);
    QPointer<InferenceClient> self(this);
    // The callback only posts to the main thread, where the client's state lives. By then the
    // client may be gone or the request answered, hence the guarded pointer and the lookup by id.
    const quint64 cancelId = token.onCancel([self, id] {
        postToMainThread([self, id] {
            if (!self)
                return;
            Private* p = self->d_.get();
            const auto found = p->pending.find(id);
            if (found == p->pending.end())
                return;
            std::shared_ptr<Private::Pending> cancelled = found->second;
            // The caller does not wait for the worker to confirm: with the entry gone, a late
            // answer to this id is ignored.
            p->pending.erase(found);
            InferenceMessage cancel;
            cancel.kind = InferenceMessage::Kind::cancel;
            cancel.id = id;
            p->send(cancel);
            p->finish(cancelled, failure(inferenceError(InferenceError::Kind::cancelled, QStringLiteral("CancellationError"), {})));
        });
    });
    InferenceOutcome outcome = co_await entry->done.wait();
    // Otherwise a token shared by many requests would keep a callback for each finished one. From
    // the wait on, only locals are used, not the client.
    token.removeOnCancel(cancelId);
    co_return outcome;
}

void InferenceClient::close()
{
    d_->close();
}

// Requests in flight fail with `workerStopped`, and the next request starts a fresh worker unless
// the client is closed. Without a worker this does nothing.
void InferenceClient::stopWorker()
{
    d_->workerLost(InferenceError::Kind::workerStopped, QStringLiteral("the inference worker was stopped"));
}

// Counts attempts, including those that failed before a process was launched.
int InferenceClient::workerStarts() const
{
    return d_->starts;
}

int InferenceClient::pingsAnswered() const
{
    return d_->pongs;
}

// Gives 0 until the worker has connected, even if its process already runs, and 0 again after a
// loss or a close.
qint64 InferenceClient::workerProcessId() const
{
    return d_->process && d_->state == Private::State::running ? d_->process->processId() : 0;
}

}  // namespace ploxen
