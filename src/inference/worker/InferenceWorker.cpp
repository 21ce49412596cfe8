#include "inference/worker/InferenceWorker.h"

#include <QCoreApplication>

#include <cstdlib>

namespace ploxen {

InferenceWorker::InferenceWorker(std::vector<std::unique_ptr<InferenceEngine>> engines)
    : engines_(std::move(engines))
{
    engineContext_ = new QObject;
    engineContext_->moveToThread(&engineThread_);
    connect(&engineThread_, &QThread::finished, engineContext_, &QObject::deleteLater);
    engineThread_.start();
    connect(&socket_, &QLocalSocket::readyRead, this, &InferenceWorker::readMessages);
    // Without the application there is nobody to answer: end at once.
    connect(&socket_, &QLocalSocket::disconnected, qApp, [] { std::_Exit(0); });
}

InferenceWorker::~InferenceWorker()
{
    engineThread_.quit();
    engineThread_.wait();
}

bool InferenceWorker::connectTo(const QString& socketPath)
{
    socket_.connectToServer(socketPath);
    return socket_.waitForConnected(5000);
}

void InferenceWorker::readMessages()
{
    reader_.append(socket_.readAll());
    while (auto message = reader_.next()) {
        switch (message->kind) {
        case InferenceMessage::Kind::ping: {
            InferenceMessage pong;
            pong.kind = InferenceMessage::Kind::pong;
            pong.id = message->id;
            send(pong);
            break;
        }
        case InferenceMessage::Kind::cancel: {
            QMutexLocker locker(&cancelledLock_);
            cancelled_.insert(message->id);
            break;
        }
        case InferenceMessage::Kind::request:
            QMetaObject::invokeMethod(engineContext_, [this, request = std::move(*message)]() mutable {
                runOnEngineThread(std::move(request));
            });
            break;
        default:
            break;
        }
    }
    if (reader_.failed())
        std::_Exit(3);
}

bool InferenceWorker::isCancelled(quint64 id)
{
    QMutexLocker locker(&cancelledLock_);
    return cancelled_.contains(id);
}

void InferenceWorker::send(const InferenceMessage& message)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, message] { send(message); });
        return;
    }
    socket_.write(InferenceFraming::encode(message));
    socket_.flush();
}

void InferenceWorker::runOnEngineThread(InferenceMessage request)
{
    const quint64 id = request.id;
    InferenceEngineReply reply;
    if (isCancelled(id)) {
        reply = InferenceEngineReply::failure(QStringLiteral("Cancelled"), QStringLiteral("cancelled while queued"));
    } else {
        InferenceEngine* engine = nullptr;
        for (const auto& candidate : engines_) {
            if (candidate->name() == request.engine)
                engine = candidate.get();
        }
        if (!engine) {
            reply = InferenceEngineReply::failure(QStringLiteral("UnknownEngine"),
                                                  QStringLiteral("no engine named %1").arg(request.engine));
        } else {
            reply = engine->handle(
                request, [this, id] { return isCancelled(id); },
                [this, id](const QJsonObject& params, const QByteArray& payload) {
                    InferenceMessage partial;
                    partial.kind = InferenceMessage::Kind::partial;
                    partial.id = id;
                    partial.params = params;
                    partial.payload = payload;
                    send(partial);
                });
        }
    }
    InferenceMessage answer;
    answer.id = id;
    if (reply.ok) {
        answer.kind = InferenceMessage::Kind::result;
        answer.params = reply.params;
        answer.payload = reply.payload;
    } else {
        answer.kind = InferenceMessage::Kind::error;
        answer.params.insert(QStringLiteral("errorType"), reply.errorType);
        answer.params.insert(QStringLiteral("message"), reply.message);
    }
    send(answer);
    QMutexLocker locker(&cancelledLock_);
    cancelled_.remove(id);
}

InferenceEngineReply DiagnosticInferenceEngine::handle(const InferenceMessage& request,
                                                       const std::function<bool()>& isCancelled, const Partial& partial)
{
    const QString& op = request.operation;
    if (op == QStringLiteral("echo")) {
        InferenceEngineReply reply;
        reply.params = request.params;
        reply.payload = request.payload;
        return reply;
    }
    if (op == QStringLiteral("crash"))
        std::abort();
    if (op == QStringLiteral("exit"))
        std::_Exit(request.params.value(QStringLiteral("code")).toInt(1));
    if (op == QStringLiteral("stall")) {
        // Never answers and ignores cancellation, like a library stuck in a loop.
        for (;;)
            QThread::sleep(1);
    }
    if (op == QStringLiteral("progress")) {
        const int steps = request.params.value(QStringLiteral("steps")).toInt(3);
        for (int step = 1; step <= steps; ++step) {
            if (isCancelled())
                return InferenceEngineReply::failure(QStringLiteral("Cancelled"), QStringLiteral("cancelled"));
            partial(QJsonObject{{QStringLiteral("step"), step}}, {});
            QThread::msleep(static_cast<unsigned long>(request.params.value(QStringLiteral("intervalMs")).toInt(10)));
        }
        InferenceEngineReply reply;
        reply.params.insert(QStringLiteral("steps"), steps);
        return reply;
    }
    if (op == QStringLiteral("load")) {
        // A model load as the language-model engine reports it, with the reports a client must
        // not pass on: a step back, a value that is no number, one past the end.
        const QJsonValue script[] = {0.25, 0.1, QStringLiteral("half"), 0.6, 1.5, 1.0};
        for (const QJsonValue& value : script)
            partial(QJsonObject{{QStringLiteral("loadProgress"), value}}, {});
        InferenceEngineReply reply;
        reply.params.insert(QStringLiteral("nParams"), 1048576.0 * 3);
        reply.params.insert(QStringLiteral("loadMs"), 7);
        return reply;
    }
    return InferenceEngineReply::failure(QStringLiteral("UnknownOperation"), op);
}

}  // namespace ploxen
