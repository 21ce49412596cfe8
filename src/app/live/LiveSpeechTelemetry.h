#pragma once

// What speech recognition reports of its work, delivered in the running application: counters to
// the runtime diagnostics log, every on-device recognition request (final and live preview) to the
// dictation latency recorder, and every finished transcription to the session log (counted, never
// kept as text).

#include "diagnostics/LocalASRRequestFacts.h"
#include "diagnostics/SessionLogger.h"
#include "speech/SpeechSettings.h"

#include <functional>

namespace ploxen {

class DictationLatencyTelemetry;
class RuntimeDiagnosticsService;

class LiveSpeechTelemetry final : public SpeechTelemetry {
public:
    // Each is reached on first use, so the session log's file is read only when speech
    // recognition first reports.
    struct Dependencies {
        std::function<RuntimeDiagnosticsService&()> diagnostics;
        std::function<DictationLatencyTelemetry&()> latency;
        std::function<SessionLogger&()> sessions;
    };

    explicit LiveSpeechTelemetry(Dependencies dependencies) : d_(std::move(dependencies)) {}
    // The process's diagnostics log, latency recorder and session log.
    static Dependencies shared();

    void bump(const QString& name, const QString& reason) override;
    void noteLocalASRRequestStarted(const SonvaleTranscriptionRequestSnapshot& request) override;
    void noteLocalASRRequestCompleted(const SonvaleASRMetrics& metrics) override;
    void noteLocalASRRequestFailed(const SonvaleTranscriptionRequestSnapshot& request, const QString& errorType,
                                   const std::optional<SonvaleASRMetrics>& metrics) override;
    void logTranscription(const STTTranscriptionResult& result, std::optional<int> audioLengthMs) override;

    // The facts the diagnostics subsystem keeps of speech recognition's records.
    static LocalASRRequestSnapshot requestFacts(const SonvaleTranscriptionRequestSnapshot& request);
    static LocalASRRequestMetrics metricsFacts(const SonvaleASRMetrics& metrics);
    static TranscriptionSessionFacts sessionFacts(const STTTranscriptionResult& result);

private:
    Dependencies d_;
};

}  // namespace ploxen
