#pragma once

// The application's side of the inference worker: starts `ploxen-inference`, talks to it over a
// private local socket (owner-only, in the user's runtime folder), and supervises it. A worker
// that crashes, exits or stops answering costs only the requests in flight, which fail with
// `workerStopped` or `workerUnresponsive`; the next request starts a fresh worker. Main thread only.
//
// Two watches end a worker that no longer serves: while requests are in flight it is pinged every
// `pingInterval`, and one that leaves a ping unanswered for `pingTimeout` is hung as a whole (a
// stopped or starved process). Its socket thread keeps answering pings while an engine is stuck
// inside a library call, so every request also carries a deadline: the longest the worker may go
// without answering it or reporting progress on it (a partial re-arms the deadline).

#include "inference/InferenceMessage.h"
#include "platform/CancellationToken.h"
#include "platform/Clock.h"
#include "platform/Result.h"

#include <QObject>
#include <QProcessEnvironment>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class Scheduler;

struct InferenceReply {
    QJsonObject params;
    QByteArray payload;
};

struct InferenceError {
    enum class Kind {
        workerUnavailable,   // the worker could not be started or did not connect
        workerStopped,       // it crashed or exited while the request was in flight
        workerUnresponsive,  // it stopped answering (ping or the request's deadline) and was ended
        remote,              // the engine answered with an error (`errorType`, `message`)
        cancelled,           // the caller called the request off
    };
    Kind kind = Kind::remote;
    QString errorType;
    QString message;

    bool operator==(const InferenceError&) const = default;
};

using InferenceOutcome = Result<InferenceReply, InferenceError>;

class InferenceClient : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString workerProgram;                 // empty: beside the application, or $PLOXEN_INFERENCE_WORKER
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QString socketFolder;                  // empty: "ploxen-inference" in the runtime folder
        Duration startTimeout = std::chrono::seconds(15);
        // A pong comes from the worker's socket thread at once, busy engine or not: a few seconds
        // without one means the process itself is stopped, well before a dictation's processing
        // watchdog (20 s without progress) gives up on it.
        Duration pingInterval = std::chrono::seconds(1);
        Duration pingTimeout = std::chrono::seconds(3);
        // The deadline of a request that names none.
        Duration requestDeadline = std::chrono::seconds(60);
    };
    using PartialHandler = std::function<void(const QJsonObject& params, const QByteArray& payload)>;

    InferenceClient(Options options, Scheduler& scheduler);
    ~InferenceClient() override;

    // The process's client with the default options.
    static InferenceClient& shared();

    // Runs one request. `deadline`: the longest the worker may go without answering or reporting
    // progress (none: `Options::requestDeadline`); past it the worker counts as stuck and is ended.
    QCoro::Task<InferenceOutcome> request(QString engine, QString operation, QJsonObject params, QByteArray payload = {},
                                          PartialHandler onPartial = {}, CancellationToken token = {},
                                          std::optional<Duration> deadline = std::nullopt);

    // Ends the running worker (the requests in flight fail); the next request starts a new one.
    void stopWorker();
    // For an owner about to go: every request still waiting fails now (`workerStopped`), inside
    // this call, while what awaits it still exists; later requests fail at once and the worker
    // ends with the client. The destructor closes the client too.
    void close();
    // How many workers were started so far, and the running one's process id (0 when none).
    int workerStarts() const;
    qint64 workerProcessId() const;
    // How many pings the workers answered so far.
    int pingsAnswered() const;

    static QString defaultWorkerProgram();

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

}  // namespace ploxen
