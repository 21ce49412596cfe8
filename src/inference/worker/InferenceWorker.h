#pragma once

// The worker process's side of the protocol: it connects to the application's socket, answers
// pings at once from its main thread, runs requests one after another on an engine thread, and
// ends when the application goes away.

#include "inference/InferenceMessage.h"
#include "inference/worker/InferenceEngine.h"

#include <QLocalSocket>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThread>

#include <memory>
#include <vector>

namespace ploxen {

class InferenceWorker : public QObject {
    Q_OBJECT
public:
    explicit InferenceWorker(std::vector<std::unique_ptr<InferenceEngine>> engines);
    ~InferenceWorker() override;

    // False when the socket cannot be reached.
    bool connectTo(const QString& socketPath);

private:
    void readMessages();
    void send(const InferenceMessage& message);
    void runOnEngineThread(InferenceMessage request);
    bool isCancelled(quint64 id);

    std::vector<std::unique_ptr<InferenceEngine>> engines_;
    QLocalSocket socket_;
    InferenceFraming::Reader reader_;
    QThread engineThread_;
    QObject* engineContext_ = nullptr;
    QMutex cancelledLock_;
    QSet<quint64> cancelled_;
};

// An engine that only exists when the worker runs under tests ("diagnostic"): echo answers with
// its input, crash aborts the process, exit ends it, stall never answers, progress sends partials,
// load plays a model load's progress reports.
class DiagnosticInferenceEngine final : public InferenceEngine {
public:
    QString name() const override { return QStringLiteral("diagnostic"); }
    InferenceEngineReply handle(const InferenceMessage& request, const std::function<bool()>& isCancelled,
                                const Partial& partial) override;
};

}  // namespace ploxen
