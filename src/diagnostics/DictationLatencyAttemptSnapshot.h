#pragma once

// One dictation's latency while it runs: the attempt the latency recorder holds from the moment
// recording stops until the dictation is delivered, shown in a panel or given up, plus the two
// small types it shares with the report (outcome codes and named processing steps).
//
// Points in time are monotonic-clock instants (nanosecond resolution), so spans round exactly and
// a wall-clock step during a dictation does not distort them; only the report's `recordedAt` is a
// wall-clock time.

#include "diagnostics/LivePreviewLatencyMetrics.h"
#include "platform/Clock.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

enum class DictationLatencyOutcome {
    injectedIntoPloxenInput,
    injectedIntoExternalApp,
    panelPresented,
    completedWithoutInjection,
    cancelled,
    failed,
};

// "injected_ploxen_input", "injected_external_app", "panel_presented",
// "completed_without_injection", "cancelled", "failed".
QString toString(DictationLatencyOutcome outcome);
// Exact, case-sensitive match of the six codes.
std::optional<DictationLatencyOutcome> dictationLatencyOutcomeFromString(const QString& raw);

struct DictationLatencyStepMetric {
    QString name;
    qint64 durationMs = 0;

    // The rounded, never negative length of a step from `startedAt` to `endedAt`.
    static DictationLatencyStepMetric between(const QString& name, SteadyTime startedAt, SteadyTime endedAt);

    // Exactly "name" and "durationMs", both required when reading.
    QJsonObject toJson() const;
    static std::optional<DictationLatencyStepMetric> fromJson(const QJsonObject& object);

    bool operator==(const DictationLatencyStepMetric&) const = default;
};

struct DictationLatencyAttemptSnapshot {
    // Fixed when the attempt opens.
    QUuid id;
    SteadyTime startedAt;
    QString mode;          // the input mode's latency label ("dictation" for the attempts kept)
    QString trigger;       // "hotkey", "wake_word" or "qa_automation"
    QString launchOrigin;  // "applications" or "noncanonical"

    std::optional<SteadyTime> audioReadyAt;
    std::optional<SteadyTime> transcriptionStartedAt;
    std::optional<SteadyTime> transcriptCompletedAt;
    std::optional<SteadyTime> firstTokenVisibleAt;
    std::optional<SteadyTime> postProcessingCompletedAt;
    std::optional<QString> postProcessingRoute;
    std::optional<SteadyTime> deliveryStartedAt;
    std::optional<SteadyTime> deliveryCompletedAt;
    std::optional<double> audioDurationSeconds;
    std::optional<qint64> audioBytes;
    std::optional<QString> providerRoute;
    std::optional<QString> provider;
    std::optional<QString> model;
    std::optional<bool> isLocal;
    std::optional<qint64> providerLatencyMs;
    std::optional<qint64> proxyRttMs;
    std::optional<qint64> providerProcessingMs;
    std::optional<qint64> edgePostOverheadMs;
    std::optional<qint64> authValidationMs;
    std::optional<qint64> formDataParseMs;
    std::optional<qint64> accessChecksMs;
    std::optional<qint64> upstreamRequestMs;
    std::optional<qint64> postGroqWritebackMs;
    // Decides the outcome of a successful finish; not reported.
    std::optional<QString> lastDeliveryOutcome;
    std::optional<QJsonObject> localASR;
    std::optional<QString> localASRFailureReason;
    std::optional<LivePreviewLatencyMetrics> livePreview;
    std::optional<QUuid> localASRCycleID;
    std::optional<QUuid> authoritativeLocalASRCycleID;
    std::optional<QUuid> expectedFinalLocalASRRequestID;
    std::optional<SteadyTime> localASRFinalStartedAt;
    qint64 previewOverlapAccumulatedMs = 0;
    QList<DictationLatencyStepMetric> processingSteps;

    bool operator==(const DictationLatencyAttemptSnapshot&) const = default;
};

}  // namespace ploxen
