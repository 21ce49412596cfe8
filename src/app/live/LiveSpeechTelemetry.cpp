#include "app/live/LiveSpeechTelemetry.h"

#include "diagnostics/DictationLatencyTelemetry.h"
#include "diagnostics/RuntimeDiagnostics.h"
#include "speech/STTTranscriptionResult.h"
#include "speech/SonvaleMetrics.h"
#include "speech/SonvaleRecognitionModes.h"

namespace ploxen {

namespace {

LocalASRRequestPurpose liveSpeechTelemetryPurpose(SonvaleRequestPurpose purpose)
{
    return purpose == SonvaleRequestPurpose::livePreview ? LocalASRRequestPurpose::livePreview : LocalASRRequestPurpose::final;
}

}  // namespace

LiveSpeechTelemetry::Dependencies LiveSpeechTelemetry::shared()
{
    return {[]() -> RuntimeDiagnosticsService& { return RuntimeDiagnostics::shared(); },
            []() -> DictationLatencyTelemetry& { return DictationLatencyTelemetry::shared(); },
            []() -> SessionLogger& { return SessionLogger::shared(); }};
}

LocalASRRequestSnapshot LiveSpeechTelemetry::requestFacts(const SonvaleTranscriptionRequestSnapshot& request)
{
    return {request.id, request.cycleID, liveSpeechTelemetryPurpose(request.purpose), toString(request.selectedMode),
            toString(request.previewMode)};
}

LocalASRRequestMetrics LiveSpeechTelemetry::metricsFacts(const SonvaleASRMetrics& metrics)
{
    return {metrics.requestID, metrics.cycleID, liveSpeechTelemetryPurpose(metrics.purpose), metrics.toJson()};
}

TranscriptionSessionFacts LiveSpeechTelemetry::sessionFacts(const STTTranscriptionResult& result)
{
    const ProviderInfo& info = result.providerInfo;
    return {result.text, result.language, result.latencyMs, info.provider, info.model, info.version, info.runtime, info.isLocal};
}

void LiveSpeechTelemetry::bump(const QString& name, const QString& reason)
{
    d_.diagnostics().bump(name, reason, std::nullopt);
}

void LiveSpeechTelemetry::noteLocalASRRequestStarted(const SonvaleTranscriptionRequestSnapshot& request)
{
    d_.latency().noteLocalASRRequestStarted(requestFacts(request));
}

void LiveSpeechTelemetry::noteLocalASRRequestCompleted(const SonvaleASRMetrics& metrics)
{
    d_.latency().noteLocalASRRequestCompleted(metricsFacts(metrics));
}

void LiveSpeechTelemetry::noteLocalASRRequestFailed(const SonvaleTranscriptionRequestSnapshot& request, const QString& errorType,
                                                    const std::optional<SonvaleASRMetrics>& metrics)
{
    d_.latency().noteLocalASRRequestFailed(requestFacts(request), errorType,
                                       metrics ? std::optional(metricsFacts(*metrics)) : std::nullopt);
}

void LiveSpeechTelemetry::logTranscription(const STTTranscriptionResult& result, std::optional<int> audioLengthMs)
{
    d_.sessions().logTranscription(sessionFacts(result), audioLengthMs ? std::optional<qint64>(*audioLengthMs) : std::nullopt);
}

}  // namespace ploxen
