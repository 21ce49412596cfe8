#pragma once

// The on-device speech package as the Parakeet provider uses it: load a transducer model set from
// a folder, decode a 16 kHz mono recording with it (optionally biased toward hotwords). The real
// form runs the recognizer in the ploxen-inference worker; the in-memory form scripts answers for
// tests. Main thread; the decodes themselves run elsewhere.

#include "platform/CancellationToken.h"
#include "platform/Result.h"
#include "speech/ProviderError.h"

#include <functional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro6/qcoro/qcorotask.h>

namespace ploxen {

class InferenceClient;

// A loaded model set: which folder, checked and loaded by the engine.
struct OnDeviceModelSet {
    QString folder;
    int featureDim = 128;
    bool operator==(const OnDeviceModelSet&) const = default;
};

class OnDeviceSpeechEngine {
public:
    virtual ~OnDeviceSpeechEngine() = default;

    // Checks the folder and loads its recognizer; the engine keeps it loaded for later decodes.
    virtual QCoro::Task<Result<OnDeviceModelSet, SpeechError>> loadModelSet(QString folder) = 0;
    // Decodes 16 kHz mono s16le samples. `hotwords`: lines of space-separated token pieces.
    virtual QCoro::Task<Result<QString, SpeechError>> transcribeSamples(OnDeviceModelSet models, QByteArray pcm16,
                                                                        QStringList hotwords, CancellationToken token) = 0;
    // Frees the memory the loaded model set holds; requests already running keep going.
    virtual void releaseModelSet(const OnDeviceModelSet& models) = 0;
};

// The real form: the sherpa-onnx recognizer in the supervised worker. Every request carries a
// deadline, so a worker stuck in a load, a decode or an unload is ended rather than waited on; a
// decode whose worker stopped responding fails as `SpeechError::stalled`.
class WorkerSpeechEngine final : public OnDeviceSpeechEngine {
public:
    explicit WorkerSpeechEngine(InferenceClient& client);

    QCoro::Task<Result<OnDeviceModelSet, SpeechError>> loadModelSet(QString folder) override;
    QCoro::Task<Result<QString, SpeechError>> transcribeSamples(OnDeviceModelSet models, QByteArray pcm16,
                                                                QStringList hotwords, CancellationToken token) override;
    void releaseModelSet(const OnDeviceModelSet& models) override;

private:
    InferenceClient& client_;
};

// The in-memory form: answers scripted per folder, records what it was asked.
class InMemorySpeechEngine final : public OnDeviceSpeechEngine {
public:
    struct Decode {
        QByteArray pcm16;
        QStringList hotwords;
    };

    QCoro::Task<Result<OnDeviceModelSet, SpeechError>> loadModelSet(QString folder) override;
    QCoro::Task<Result<QString, SpeechError>> transcribeSamples(OnDeviceModelSet models, QByteArray pcm16,
                                                                QStringList hotwords, CancellationToken token) override;

    // Answers in order; the last one repeats. Empty: the text "hello world".
    QList<Result<QString, SpeechError>> decodeAnswers;
    // Called as each decode starts (after it is recorded), before its answer is chosen.
    std::function<void()> onDecode;
    std::optional<SpeechError> loadFailure;
    void releaseModelSet(const OnDeviceModelSet& models) override { releasedFolders.append(models.folder); }
    QList<QString> loadedFolders;
    QList<QString> releasedFolders;
    QList<Decode> decodes;

private:
    int answered_ = 0;
};

}  // namespace ploxen
