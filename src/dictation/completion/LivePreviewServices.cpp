/*
 * Fills the function slots the live preview calls through, either with neutral forms that need no
 * other subsystem or with forms that forward to the running text and telemetry objects. Neither
 * bundle keeps preview state of its own: metrics are staged elsewhere, and the sentence session
 * belongs to the polisher.
 */
#include "dictation/completion/LivePreviewServices.h"

#include "diagnostics/DictationLatencyTelemetry.h"
#include "diagnostics/LivePreviewLatencyMetrics.h"
#include "text/PolishPolicyServices.h"
#include "text/PunctuationRecognizer.h"
#include "text/SentenceStreamPolisher.h"

namespace ploxen {

LivePreviewServices LivePreviewServices::standalone()
{
    LivePreviewServices services;
    services.replacePunctuation = [](const QString& text, const QString&) { return text; };
    services.isThoughtAwareCueActive = [](const QString&) { return false; };
    services.ingestPreviewText = [](const QString&) {};
    services.endSentenceSession = [](const QString&) {};
    services.clearStagedLivePreviewCycle = [] { LivePreviewMetricsStage::shared().clearStagedLivePreviewCycle(); };
    services.stageLivePreviewCycle = [](const SonvaleLivePreviewMetrics& metrics) {
        LivePreviewMetricsStage::shared().stageLivePreviewCycle(metrics);
    };
    return services;
}

// The returned functions hold plain references to `sentences` and `latency`, so both objects must
// outlive every copy of the bundle. Only `policies` is owned, moved into the cue function.
LivePreviewServices LivePreviewServices::live(SentenceStreamPolisher& sentences, DictationLatencyTelemetry& latency,
                                              std::function<std::shared_ptr<const PolishPolicyServices>()> policies)
{
    LivePreviewServices services;
    services.replacePunctuation = [](const QString& text, const QString& language) {
        return PunctuationRecognizer::replacePunctuation(text, language);
    };
    services.isThoughtAwareCueActive = [policies = std::move(policies)](const QString& text) {
        // The policies are fetched again on each call, so a change takes effect with the next
        // preview text; the shared pointer keeps them alive during the analysis. No provider or no
        // policies means no cue.
        const std::shared_ptr<const PolishPolicyServices> current = policies ? policies() : nullptr;
        return current && current->analyzeThoughtAware(text).isActive();
    };
    services.ingestPreviewText = [&sentences](const QString& previewText) { sentences.ingest(previewText); };
    services.endSentenceSession = [&sentences](const QString& reason) { sentences.endSession(reason); };
    services.clearStagedLivePreviewCycle = [&latency] { latency.clearStagedLivePreviewCycle(); };
    services.stageLivePreviewCycle = [&latency](const SonvaleLivePreviewMetrics& metrics) {
        LivePreviewLatencyMetrics staged;
        // Copied field by field between two separate types: a metric added to one reaches the
        // telemetry only when a line is added here.
        staged.mode = toString(metrics.mode);
        staged.ticksStarted = metrics.ticksStarted;
        staged.ticksCompletedBeforeRelease = metrics.ticksCompletedBeforeRelease;
        staged.ticksFailedBeforeRelease = metrics.ticksFailedBeforeRelease;
        staged.tickInFlightAtRelease = metrics.tickInFlightAtRelease;
        staged.activeRequestsAtFinalStart = metrics.activeRequestsAtFinalStart;
        staged.overlapWithFinalMs = metrics.overlapWithFinalMs;
        latency.stageLivePreviewCycle(staged);
    };
    return services;
}

}  // namespace ploxen
