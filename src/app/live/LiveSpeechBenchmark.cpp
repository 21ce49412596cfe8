/*
 * Builds the benchmark's provider list from the registry's statuses, one entry per status and in
 * their order, and adapts each recognizer's outcome to the text-or-message result the benchmark
 * reads.
 */
#include "app/live/LiveSpeechBenchmark.h"

#include "records/STTProviderType.h"
#include "speech/ProviderManager.h"

namespace ploxen::LiveSpeechBenchmark {

QList<BenchmarkProvider> providers(ProviderManager& registry)
{
    QList<BenchmarkProvider> list;
    for (const auto& [type, status] : registry.getAllProviderStatuses()) {
        BenchmarkProvider provider{STTProvider::displayName(type), STTProvider::isLocal(type), status.isUsable(), {}};
        // A type with no recognizer stays in the list, with transcribe left as initialised above.
        if (SpeechToTextProvider* recognizer = registry.getProvider(type)) {
            // The recognizer is captured as a bare pointer, so it must outlive the running task.
            provider.transcribe = [recognizer](QByteArray audio) -> QCoro::Task<Result<BenchmarkTranscription, QString>> {
                const TranscriptionOutcome outcome = co_await recognizer->transcribe(std::move(audio), {}, CancellationToken{});
                if (!outcome.ok())
                    co_return Result<BenchmarkTranscription, QString>(failure(outcome.error().localizedDescription()));
                const STTTranscriptionResult& result = outcome.value();
                co_return Result<BenchmarkTranscription, QString>(BenchmarkTranscription{
                    result.text, result.providerInfo.model, result.providerInfo.runtime, result.providerInfo.isLocal});
            };
        }
        list.append(std::move(provider));
    }
    return list;
}

}  // namespace ploxen::LiveSpeechBenchmark
