#pragma once

// The on-device model runtime as the text polisher uses it: whether a model is ready, one polish
// generation, stopping the running generation when a deadline passes, and the reasoning mode the
// words of a text ask for. The model runtime implements it over its own task vocabulary; the
// default bodies answer as an absent runtime (no model is ready, every generation fails as
// unavailable).

#include "platform/CancellationToken.h"
#include "platform/Result.h"
#include "records/LocalLLMModel.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>

#include <optional>

namespace ploxen {

// The two model tasks a clean-up asks for, and how much the model may reason first.
enum class LocalModelPolishTask { format, rewrite };
enum class LocalModelReasoningMode { fast, thinking };
QString toString(LocalModelPolishTask value);
QString toString(LocalModelReasoningMode value);

// One polish generation; every field reaches the runtime unchanged.
struct LocalModelPolishRequest {
    QString text;
    LocalLLMModel model = LocalLLMModel::qwen3_5_08b_4bit;
    std::optional<LocalModelPolishTask> task;  // none: the runtime detects it from the instructions
    std::optional<QString> systemPrompt;
    std::optional<QString> customInstructions;
    bool preferCompactDictationPrompt = false;
    std::optional<QString> contextProfilePrompt;
    LocalModelReasoningMode reasoningMode = LocalModelReasoningMode::fast;
    std::optional<qint64> preferredTokenBudget;
    std::optional<bool> publishStreamingPreview;

    friend bool operator==(const LocalModelPolishRequest&, const LocalModelPolishRequest&) = default;
};

struct LocalModelPolishFailure {
    enum class Kind {
        unavailable,     // no runtime in this build
        modelNotReady,   // the model is not loaded and ready
        cancelled,       // the generation was stopped
        generationFailed,
    };
    Kind kind = Kind::unavailable;
    QString description;

    friend bool operator==(const LocalModelPolishFailure&, const LocalModelPolishFailure&) = default;
};

class LocalModelPolishRuntime {
public:
    virtual ~LocalModelPolishRuntime() = default;

    // Main thread; reads the published status, no side effects.
    virtual bool isModelReady(LocalLLMModel) const { return false; }
    // The reasoning mode the words of the text and instructions request.
    virtual LocalModelReasoningMode detectReasoningMode(const QString&, const std::optional<QString>&) const
    {
        return LocalModelReasoningMode::fast;
    }
    // Main thread. Stops early when the token is cancelled.
    virtual QCoro::Task<Result<QString, LocalModelPolishFailure>> polish(LocalModelPolishRequest, CancellationToken)
    {
        co_return failure(LocalModelPolishFailure{LocalModelPolishFailure::Kind::unavailable,
                                                QStringLiteral("The on-device model runtime is not available.")});
    }
    // Main thread; stops the running generation, if any, because its deadline passed.
    virtual void cancelActiveInferenceForDeadline() {}
};

}  // namespace ploxen
