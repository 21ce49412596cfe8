#include "speech/OnDeviceSpeechEngine.h"

#include "inference/InferenceClient.h"
#include "platform/Async.h"
#include "platform/MainThread.h"

#include <QJsonArray>

#include <algorithm>

namespace ploxen {

namespace {

const QString kSherpaEngineName = QStringLiteral("sherpa-onnx");

// The worker gets this long for each operation before it counts as stuck and is ended. A load of
// the full model reads about 700 MB and builds the recognizer: seconds, a minute on a slow disk.
// Freeing it takes moments. A decode runs far faster than real time; ten times the audio (and a
// minute for a cold load in a fresh worker) only ends a worker that is stuck.
constexpr Duration kModelLoadDeadline = std::chrono::seconds(120);
constexpr Duration kModelUnloadDeadline = std::chrono::seconds(30);

Duration decodeDeadline(qsizetype pcmBytes)
{
    const double seconds = double(pcmBytes) / 32000.0;
    return secondsToDuration(10.0 * seconds + 60.0);
}

SpeechError speechErrorFrom(const InferenceError& error)
{
    switch (error.kind) {
    case InferenceError::Kind::cancelled: return SpeechError::cancelled();
    case InferenceError::Kind::remote:
        if (error.errorType == QStringLiteral("Cancelled"))
            return SpeechError::cancelled();
        return SpeechError::other(error.errorType, error.message);
    case InferenceError::Kind::workerUnresponsive:
        return SpeechError::stalled(QStringLiteral("The on-device recognizer stopped responding."));
    case InferenceError::Kind::workerUnavailable:
    case InferenceError::Kind::workerStopped: return SpeechError::other(QStringLiteral("InferenceWorkerError"), error.message);
    }
    return SpeechError::other(error.errorType, error.message);
}

QJsonObject modelParams(const OnDeviceModelSet& models)
{
    return {{QStringLiteral("model"), models.folder}, {QStringLiteral("featureDim"), models.featureDim}};
}

}  // namespace

WorkerSpeechEngine::WorkerSpeechEngine(InferenceClient& client) : client_(client) {}

QCoro::Task<Result<OnDeviceModelSet, SpeechError>> WorkerSpeechEngine::loadModelSet(QString folder)
{
    const OnDeviceModelSet models{folder, 128};
    // Arguments named before the await: GCC 12 mishandles some temporaries inside co_await.
    const QJsonObject params = modelParams(models);
    const QString operation = QStringLiteral("load");
    InferenceOutcome outcome = co_await client_.request(kSherpaEngineName, operation, params, QByteArray(),
                                                        InferenceClient::PartialHandler(), CancellationToken(), kModelLoadDeadline);
    if (!outcome.ok())
        co_return failure(speechErrorFrom(outcome.error()));
    co_return models;
}

QCoro::Task<Result<QString, SpeechError>> WorkerSpeechEngine::transcribeSamples(OnDeviceModelSet models, QByteArray pcm16,
                                                                                QStringList hotwords, CancellationToken token)
{
    QJsonObject params = modelParams(models);
    if (!hotwords.isEmpty())
        params.insert(QStringLiteral("hotwords"), QJsonArray::fromStringList(hotwords));
    const Duration deadline = decodeDeadline(pcm16.size());
    const QString operation = QStringLiteral("decode");
    InferenceOutcome outcome = co_await client_.request(kSherpaEngineName, operation, params, std::move(pcm16),
                                                        InferenceClient::PartialHandler(), token, deadline);
    if (!outcome.ok())
        co_return failure(speechErrorFrom(outcome.error()));
    co_return outcome.value().params.value(QStringLiteral("text")).toString();
}

void WorkerSpeechEngine::releaseModelSet(const OnDeviceModelSet& models)
{
    // Nobody waits for it; a worker that is not running holds nothing to free.
    if (client_.workerProcessId() == 0)
        return;
    startDetached([](InferenceClient* client, QJsonObject params) -> QCoro::Task<void> {
        const QString operation = QStringLiteral("unload");
        co_await client->request(kSherpaEngineName, operation, params, QByteArray(), InferenceClient::PartialHandler(),
                                 CancellationToken(), kModelUnloadDeadline);
    }(&client_, QJsonObject{{QStringLiteral("model"), models.folder}}), QStringLiteral("WorkerSpeechEngine.release"));
}

QCoro::Task<Result<OnDeviceModelSet, SpeechError>> InMemorySpeechEngine::loadModelSet(QString folder)
{
    loadedFolders.append(folder);
    if (loadFailure)
        co_return failure(*loadFailure);
    co_return OnDeviceModelSet{folder, 128};
}

QCoro::Task<Result<QString, SpeechError>> InMemorySpeechEngine::transcribeSamples(OnDeviceModelSet, QByteArray pcm16,
                                                                                  QStringList hotwords, CancellationToken token)
{
    decodes.append(Decode{pcm16, hotwords});
    if (token.isCancelled())
        co_return failure(SpeechError::cancelled());
    if (onDecode)
        onDecode();
    if (decodeAnswers.isEmpty())
        co_return QStringLiteral("hello world");
    const int index = std::min(answered_++, int(decodeAnswers.size()) - 1);
    co_return Result<QString, SpeechError>(decodeAnswers.at(index));
}

}  // namespace ploxen
