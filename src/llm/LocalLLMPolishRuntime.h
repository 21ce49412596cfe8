#pragma once

// The on-device model runtime as the text polisher uses it: whether a model is ready, one polish
// generation, stopping the running generation when a deadline passes, and the reasoning mode the
// words of a text ask for. The runtime implements it; the default bodies answer as an absent
// runtime (no model is ready, every generation fails as unavailable).

#include "llm/LLMTaskType.h"
#include "platform/CancellationToken.h"
#include "platform/Result.h"
#include "records/LocalLLMModel.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>

#include <optional>

namespace ploxen {

// One polish generation; every field reaches the runtime unchanged.
struct LocalLLMPolishRequest {
    QString text;
    LocalLLMModel model = LocalLLMModel::qwen3_5_08b_4bit;
    std::optional<LLMTaskType> task;  // none: the runtime detects it from the instructions
    std::optional<QString> systemPrompt;
    std::optional<QString> customInstructions;
    bool preferCompactDictationPrompt = false;
    std::optional<QString> contextProfilePrompt;
    LocalLLMReasoningMode reasoningMode = LocalLLMReasoningMode::fast;
    std::optional<qint64> preferredTokenBudget;
    std::optional<bool> publishStreamingPreview;

    friend bool operator==(const LocalLLMPolishRequest&, const LocalLLMPolishRequest&) = default;
};

struct LocalLLMPolishFailure {
    enum class Kind {
        unavailable,     // no runtime in this build
        modelNotReady,   // the model is not loaded and ready
        cancelled,       // the generation was stopped
        generationFailed,
    };
    Kind kind = Kind::unavailable;
    QString description;

    friend bool operator==(const LocalLLMPolishFailure&, const LocalLLMPolishFailure&) = default;
};

class LocalLLMPolishRuntime {
public:
    virtual ~LocalLLMPolishRuntime() = default;

    // Main thread; reads the published status, no side effects.
    virtual bool isModelReady(LocalLLMModel) const { return false; }
    // The reasoning mode the words of the text and instructions request.
    virtual LocalLLMReasoningMode detectReasoningMode(const QString&, const std::optional<QString>&) const
    {
        return LocalLLMReasoningMode::fast;
    }
    // Main thread. Stops early when the token is cancelled.
    virtual QCoro::Task<Result<QString, LocalLLMPolishFailure>> polish(LocalLLMPolishRequest, CancellationToken)
    {
        co_return failure(LocalLLMPolishFailure{LocalLLMPolishFailure::Kind::unavailable,
                                                QStringLiteral("The on-device model runtime is not available.")});
    }
    // Main thread; stops the running generation, if any, because its deadline passed.
    virtual void cancelActiveInferenceForDeadline() {}
};

}  // namespace ploxen
