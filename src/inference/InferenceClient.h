#pragma once

// The application's side of the inference worker: starts `ploxen-inference`, talks to it over a
// private local socket (owner-only, in the user's runtime folder), and supervises it. A worker
// that crashes, exits or stops answering costs only the requests in flight, which fail with
// `workerStopped` or `workerUnresponsive`; the next request starts a fresh worker. Main thread only.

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
        Duration pingInterval = std::chrono::seconds(5);
        Duration pingTimeout = std::chrono::seconds(15);
    };
    using PartialHandler = std::function<void(const QJsonObject& params, const QByteArray& payload)>;

    InferenceClient(Options options, Scheduler& scheduler);
    ~InferenceClient() override;

    // The process's client with the default options.
    static InferenceClient& shared();

    // Runs one request. `deadline`: the longest the worker may take; past it the worker counts as
    // stuck and is ended.
    QCoro::Task<InferenceOutcome> request(QString engine, QString operation, QJsonObject params, QByteArray payload = {},
                                          PartialHandler onPartial = {}, CancellationToken token = {},
                                          std::optional<Duration> deadline = std::nullopt);

    // Ends the running worker (the requests in flight fail); the next request starts a new one.
    void stopWorker();
    // How many workers were started so far, and the running one's process id (0 when none).
    int workerStarts() const;
    qint64 workerProcessId() const;

    static QString defaultWorkerProgram();

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

}  // namespace ploxen
