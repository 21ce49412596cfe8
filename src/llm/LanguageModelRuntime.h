#pragma once

// The on-device language-model package as the local runtime uses it: load a GGUF model file
// (reporting how much of it is read), stream one generation from role/content messages with the
// sampling and cache settings of a profile, forget a model. The real form runs llama.cpp in the ploxen-inference worker (which also
// keeps the prompt-prefix cache of each model); the in-memory form scripts answers for tests.
// Main thread; the work itself runs in the worker.

#include "llm/LLMInferenceProfile.h"
#include "platform/CancellationToken.h"
#include "platform/Result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

class InferenceClient;

struct LanguageModelError {
    enum class Kind {
        cancelled,    // called off by the caller
        outOfMemory,  // the model or its context did not fit in memory
        modelRejected,  // the file is missing or no model the library takes
        workerLost,   // the worker crashed, exited or stopped answering
        failed,       // any other failure of the library
    };
    Kind kind = Kind::failed;
    QString message;

    bool operator==(const LanguageModelError&) const = default;
};

struct LanguageModelLoad {
    qint64 parameterCount = 0;
    qint64 loadMs = 0;
};

// The runtime's record of a finished generation.
struct LanguageModelCompletion {
    int promptTokens = 0;
    int generatedTokens = 0;
    double promptSeconds = 0;
    double generationSeconds = 0;
    QString stopReason;
};

// How the prompt-prefix cache served one generation.
struct LanguageModelPrefixUse {
    bool used = false;  // false: the generation ran without the cache (quantized or switched off)
    int reusedTokens = 0;
    int prefilledTokens = 0;
    bool stored = false;
    int storedTokens = 0;
    bool trimmable = false;
};

struct LanguageModelGeneration {
    QString text;
    std::optional<LanguageModelCompletion> completion;
    LanguageModelPrefixUse prefix;
};

struct LanguageModelRequest {
    QString modelPath;
    QJsonArray messages;  // objects with "role" and "content"
    LLMInferenceProfile profile;
    int maxTokens = 64;
    bool disableThinking = true;
    bool usePrefixCache = true;
};

class LanguageModelRuntime {
public:
    using TextHandler = std::function<void(const QString& chunk)>;
    // The fraction of the model file loaded so far: rising, from 0 to 1.
    using ProgressHandler = std::function<void(double fraction)>;

    virtual ~LanguageModelRuntime() = default;
    virtual QCoro::Task<Result<LanguageModelLoad, LanguageModelError>> load(QString modelPath, ProgressHandler onProgress,
                                                                            CancellationToken token) = 0;
    // `onText` receives the text in whole characters as it is generated.
    virtual QCoro::Task<Result<LanguageModelGeneration, LanguageModelError>> generate(LanguageModelRequest request,
                                                                                       TextHandler onText,
                                                                                       CancellationToken token) = 0;
    // Frees the model, its contexts and its cached prompt.
    virtual void unload(const QString& modelPath) = 0;
    // Forgets every cached prompt prefix.
    virtual void clearCaches() = 0;
};

// The real form: llama.cpp in the supervised worker.
class WorkerLanguageModelRuntime final : public LanguageModelRuntime {
public:
    // `extraParameters` go with every generation (tests pass the worker's test switches there);
    // `engine` names the worker's engine (tests name a scripted one).
    explicit WorkerLanguageModelRuntime(InferenceClient& client, QJsonObject extraParameters = {},
                                        QString engine = QStringLiteral("llama.cpp"));

    QCoro::Task<Result<LanguageModelLoad, LanguageModelError>> load(QString modelPath, ProgressHandler onProgress,
                                                                    CancellationToken token) override;
    QCoro::Task<Result<LanguageModelGeneration, LanguageModelError>> generate(LanguageModelRequest request,
                                                                               TextHandler onText,
                                                                               CancellationToken token) override;
    void unload(const QString& modelPath) override;
    void clearCaches() override;

    // The request parameters the worker's engine reads.
    static QJsonObject generationParameters(const LanguageModelRequest& request);

    // Whether a dictation records at the moment a generation is asked for: the worker leaves the
    // recording a core more on a small machine. Unset, none does.
    void setRecordingProbe(std::function<bool()> isRecording) { isRecording_ = std::move(isRecording); }

private:
    InferenceClient& client_;
    QJsonObject extraParameters_;
    QString engine_;
    std::function<bool()> isRecording_;
};

}  // namespace ploxen
