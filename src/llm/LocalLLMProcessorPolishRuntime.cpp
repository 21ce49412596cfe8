/*
 * Adapts the shared on-device model processor to the interface the text polisher calls. A polish
 * request is translated into the runtime's own request type and awaited on the processor, and its
 * answer or error is translated back. The object keeps no state beyond a reference to the
 * processor, which therefore has to outlive it and any polish still running.
 */
#include "llm/LocalLLMProcessorPolishRuntime.h"

#include "llm/LLMInferenceProfile.h"

namespace ploxen {

LocalLLMProcessorPolishRuntime::LocalLLMProcessorPolishRuntime(LocalLLMProcessor& processor) : processor_(processor) {}

bool LocalLLMProcessorPolishRuntime::isModelReady(LocalLLMModel model) const { return processor_.isModelReady(model); }

LocalModelReasoningMode LocalLLMProcessorPolishRuntime::detectReasoningMode(const QString& text,
                                                                            const std::optional<QString>& instructions) const
{
    // Any result other than thinking is reported as fast.
    return LLMInferenceProfiles::detectReasoningMode(text, instructions) == LocalLLMReasoningMode::thinking
               ? LocalModelReasoningMode::thinking
               : LocalModelReasoningMode::fast;
}

// Optional fields that are unset are not copied, so the defaults of LocalLLMPolishRequest stay in
// force for the task and the token budget.
LocalLLMPolishRequest LocalLLMProcessorPolishRuntime::runtimeRequest(const LocalModelPolishRequest& request)
{
    LocalLLMPolishRequest out;
    out.text = request.text;
    // With a task set, rewrite maps to rewrite and any other value to format.
    if (request.task)
        out.task = *request.task == LocalModelPolishTask::rewrite ? LLMTaskType::rewrite : LLMTaskType::format;
    out.systemPrompt = request.systemPrompt;
    out.customInstructions = request.customInstructions;
    out.preferCompactDictationPrompt = request.preferCompactDictationPrompt;
    out.contextProfilePrompt = request.contextProfilePrompt;
    out.reasoningMode = request.reasoningMode == LocalModelReasoningMode::thinking ? LocalLLMReasoningMode::thinking
                                                                                   : LocalLLMReasoningMode::fast;
    if (request.preferredTokenBudget)
        out.preferredTokenBudget = int(*request.preferredTokenBudget);
    out.publishStreamingPreview = request.publishStreamingPreview;
    return out;
}

LocalModelPolishFailure LocalLLMProcessorPolishRuntime::polishFailure(const LocalLLMError& error)
{
    switch (error.kind) {
    case LocalLLMError::Kind::cancelled: return {LocalModelPolishFailure::Kind::cancelled, error.description()};
    case LocalLLMError::Kind::modelNotLoaded:
    case LocalLLMError::Kind::selectionRequiresReselection:
        return {LocalModelPolishFailure::Kind::modelNotReady, error.description()};
    case LocalLLMError::Kind::inferenceError: return {LocalModelPolishFailure::Kind::generationFailed, error.description()};
    }
    // Reached only if the kind holds a value outside the cases above; the switch has no default,
    // so compilers that check enum switches can point out a new kind.
    return {LocalModelPolishFailure::Kind::generationFailed, error.description()};
}

// The request is taken by value so that it lives in the coroutine frame while the generation is
// awaited.
QCoro::Task<Result<QString, LocalModelPolishFailure>> LocalLLMProcessorPolishRuntime::polish(LocalModelPolishRequest request,
                                                                                            CancellationToken token)
{
    using Answer = Result<QString, LocalModelPolishFailure>;
    const LocalModelPolishFailure cancelled{LocalModelPolishFailure::Kind::cancelled, {}};
    if (token.isCancelled())
        co_return Answer(failure(cancelled));
    auto answer = co_await processor_.polish(request.model, runtimeRequest(request));
    // Cancellation is checked before the answer is looked at, so a token cancelled during the
    // generation yields cancelled even if the model finished or failed with another error.
    if (token.isCancelled())
        co_return Answer(failure(cancelled));
    if (!answer.ok())
        co_return Answer(failure(polishFailure(answer.error())));
    co_return Answer(answer.value());
}

void LocalLLMProcessorPolishRuntime::cancelActiveInferenceForDeadline() { processor_.cancelActiveInferenceForDeadline(); }

}  // namespace ploxen
