#pragma once

// The text polisher's local model pass carried by the on-device model runtime: the polisher's two
// tasks and reasoning modes in the runtime's vocabulary, its failures in the polisher's.

#include "llm/LocalLLMProcessor.h"
#include "text/LocalModelPolishRuntime.h"

namespace ploxen {

class LocalLLMProcessorPolishRuntime final : public LocalModelPolishRuntime {
public:
    explicit LocalLLMProcessorPolishRuntime(LocalLLMProcessor& processor);

    bool isModelReady(LocalLLMModel model) const override;
    LocalModelReasoningMode detectReasoningMode(const QString& text, const std::optional<QString>& instructions) const override;
    // The runtime cannot stop for a token; a cancelled token is answered as cancelled before the
    // generation starts and when it ends, and the polisher's deadline stops it through
    // `cancelActiveInferenceForDeadline`.
    QCoro::Task<Result<QString, LocalModelPolishFailure>> polish(LocalModelPolishRequest request, CancellationToken token) override;
    void cancelActiveInferenceForDeadline() override;

    // The request in the runtime's vocabulary (the model travels apart).
    static LocalLLMPolishRequest runtimeRequest(const LocalModelPolishRequest& request);
    static LocalModelPolishFailure polishFailure(const LocalLLMError& error);

private:
    LocalLLMProcessor& processor_;
};

}  // namespace ploxen
