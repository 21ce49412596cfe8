#pragma once

// How the live preview of one recording went, staged for the dictation's latency record at
// release. The preview mode is speech recognition's.

#include "speech/SonvaleRecognitionModes.h"

#include <QString>

#include <optional>

namespace ploxen {

struct SonvaleLivePreviewMetrics {
    SonvalePreviewMode mode = SonvalePreviewMode::off;
    int ticksStarted = 0;
    int ticksCompletedBeforeRelease = 0;
    int ticksFailedBeforeRelease = 0;
    bool tickInFlightAtRelease = false;
    int activeRequestsAtFinalStart = 0;
    int overlapWithFinalMs = 0;

    bool operator==(const SonvaleLivePreviewMetrics&) const = default;
};

// Holds the metrics staged for the current recognition scope until the latency record takes them.
// Stands in for the staging of the dictation latency telemetry until that subsystem exists.
class LivePreviewMetricsStage {
public:
    static LivePreviewMetricsStage& shared();

    void clearStagedLivePreviewCycle() { staged_.reset(); }
    // Stages `metrics` and logs them.
    void stageLivePreviewCycle(const SonvaleLivePreviewMetrics& metrics);
    const std::optional<SonvaleLivePreviewMetrics>& staged() const { return staged_; }

private:
    std::optional<SonvaleLivePreviewMetrics> staged_;
};

}  // namespace ploxen
