#include "dictation/DictationLatencyFacts.h"

namespace ploxen {

namespace {

std::optional<qint64> wholeMilliseconds(const std::optional<int>& value)
{
    return value ? std::optional<qint64>(*value) : std::nullopt;
}

}  // namespace

DictationLatencyTranscription dictationLatencyTranscription(const PloxenTranscriptionResult& result)
{
    DictationLatencyTranscription facts;
    facts.provider = result.provider;
    facts.model = result.model;
    facts.isLocal = result.isLocal;
    facts.latencyMs = result.latencyMs;
    if (const auto& d = result.latencyDiagnostics) {
        facts.diagnostics = DictationLatencyRouteDiagnostics{
            d->route,
            wholeMilliseconds(d->proxyRttMs),
            wholeMilliseconds(d->providerProcessingMs),
            wholeMilliseconds(d->edgePostOverheadMs),
            wholeMilliseconds(d->authValidationMs),
            wholeMilliseconds(d->formDataParseMs),
            wholeMilliseconds(d->accessChecksMs),
            wholeMilliseconds(d->upstreamRequestMs),
            wholeMilliseconds(d->postGroqWritebackMs)};
    }
    return facts;
}

}  // namespace ploxen
