// The transcriber's calls bound to the running services: the provider registry's chunk route
// (on-device recognizer first, the selected cloud provider as fallback), the polisher's
// deterministic clean-up and the selected on-device model.

#include "meetings/StreamingTranscriber.h"

#include "llm/LocalLLMProcessor.h"
#include "speech/ProviderManager.h"
#include "text/TextPolisher.h"

namespace ploxen {

// Builds the four operations the transcriber calls, each a lambda around one of the passed
// services. Recognition and model editing are coroutines that pass on the caller's token and turn
// the service's own error into the result type the transcriber expects; the two text steps run
// synchronously. The services are captured by reference, so they must outlive the returned object
// and whatever copies are made of it.
StreamingTranscriber::Operations StreamingTranscriber::Operations::over(ProviderManager& providers, TextPolisher& polisher,
                                                                        LocalLLMProcessor& models)
{
    Operations operations;
    // The chunk index in the second parameter is left unnamed because recognition here depends on
    // the audio, the hint and the token alone.
    operations.transcribe = [&providers](QByteArray audio, qint64, QString hint,
                                         CancellationToken token) -> QCoro::Task<Result<STTTranscriptionResult, StreamingTranscriberError>> {
        const TranscriptionOutcome outcome = co_await providers.transcribeForLivePreview(audio, std::nullopt, hint, true, true, token);
        // The provider's error is reduced to its localized text, which later reaches the delegate
        // and the log unchanged.
        if (!outcome.ok())
            co_return Result<STTTranscriptionResult, StreamingTranscriberError>(
                failure(StreamingTranscriberError{outcome.error().localizedDescription()}));
        co_return Result<STTTranscriptionResult, StreamingTranscriberError>(outcome.value());
    };
    operations.deterministicCleanup = [&polisher](const QString& text) {
        return polisher.finalizePlainDictation(text, std::nullopt, std::nullopt, DictionaryMode::preserveExactOnly, true, false);
    };
    operations.modelEdit = [&models](QString text, QString systemPrompt, CancellationToken token) -> QCoro::Task<Result<QString, QString>> {
        LocalLLMPolishRequest request;
        request.text = text;
        request.task = LLMTaskType::cleanup;
        request.systemPrompt = systemPrompt;
        request.preferCompactDictationPrompt = true;
        request.reasoningMode = LocalLLMReasoningMode::fast;
        request.preferredTokenBudget = 700;
        const Result<QString, LocalLLMError> reply = co_await models.polishUsingSelectedModel(request, token);
        // A failed edit carries a plain description; the caller logs it and keeps its
        // deterministic text, so a model failure costs no transcript.
        if (!reply.ok())
            co_return Result<QString, QString>(failure(reply.error().description()));
        co_return Result<QString, QString>(reply.value());
    };
    operations.normalizeModelOutput = [&polisher](const QString& text) { return polisher.normalizeDictationOutput(text, false, false); };
    return operations;
}

}  // namespace ploxen
