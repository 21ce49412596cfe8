#pragma once

// The stored latency report of one dictation ("dictation_latency_v1"): built from the attempt when
// it ends, written as compact JSON in a fixed key order, and submitted as a local feedback entry
// that is never uploaded.

#include "diagnostics/DictationLatencyAttemptSnapshot.h"
#include "diagnostics/LocalFeedbackSink.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

struct DictationLatencyPayload {
    QDateTime recordedAt;  // UTC, written to the second
    QString releaseChannel;
    QString bundleVersion;
    QString mode;
    QString trigger;
    QString launchOrigin;
    QString outcome;
    std::optional<QString> failureReason;
    std::optional<double> audioDurationSeconds;
    std::optional<qint64> audioBytes;
    std::optional<QString> providerRoute;
    std::optional<QString> provider;
    std::optional<QString> model;
    std::optional<bool> isLocal;
    std::optional<qint64> stopToAudioReadyMs;
    std::optional<qint64> audioReadyToRequestStartMs;
    std::optional<qint64> requestToTranscriptMs;
    std::optional<qint64> firstTokenVisibleMs;
    std::optional<QString> postProcessingRoute;
    std::optional<qint64> postProcessingMs;
    std::optional<qint64> deliveryMs;
    qint64 totalMs = 0;
    std::optional<qint64> providerLatencyMs;
    std::optional<qint64> proxyRttMs;
    std::optional<qint64> providerProcessingMs;
    std::optional<qint64> edgePostOverheadMs;
    std::optional<qint64> authValidationMs;
    std::optional<qint64> formDataParseMs;
    std::optional<qint64> accessChecksMs;
    std::optional<qint64> upstreamRequestMs;
    std::optional<qint64> postGroqWritebackMs;
    std::optional<QJsonObject> localASR;
    std::optional<QString> localASRFailureReason;
    std::optional<LivePreviewLatencyMetrics> livePreview;
    std::optional<QList<DictationLatencyStepMetric>> processingSteps;

    // Compact, keys in the order of the fields, absent values left out (never null).
    QByteArray toJson() const;
    // Needs the eight always-present keys; other keys are optional, unknown ones ignored.
    static std::optional<DictationLatencyPayload> fromJson(const QByteArray& json);

    bool operator==(const DictationLatencyPayload&) const = default;
};

// The release values every report carries.
struct DictationLatencyReleaseInfo {
    QString releaseChannel;
    QString bundleVersion;
};

namespace DictationLatencyPayloadBuilder {

// The report of `attempt` ended at `finishedAt` (monotonic; `recordedAt` is the same moment on the
// wall clock). Spans whose points are missing are left out; spans never go below 0.
DictationLatencyPayload build(const DictationLatencyAttemptSnapshot& attempt, SteadyTime finishedAt, const QDateTime& recordedAt,
                              DictationLatencyOutcome outcome, const std::optional<QString>& failureReason,
                              const DictationLatencyReleaseInfo& release);

// The local feedback entry of the event "dictation_latency_v1" that carries `payload`.
FeedbackSubmission feedbackSubmission(const DictationLatencyPayload& payload, DictationLatencyOutcome outcome);

}  // namespace DictationLatencyPayloadBuilder
}  // namespace ploxen
