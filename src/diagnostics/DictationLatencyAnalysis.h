#pragma once

// Judgements over latency reports: the release gate (p95 time to the first visible text per
// recognition route against the route's budget), the likely bottleneck of one cloud dictation,
// and the one-line summary logged for every submitted report. Pure functions.

#include "diagnostics/DictationLatencyPayload.h"

#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

enum class CloudDictationLatencyBottleneck { postProcessing, upstreamGroqOrUpload, edgeOverhead, edgeAcceptable, insufficientData };

// "post_processing", "upstream_groq_or_upload", "edge_overhead", "edge_acceptable", "insufficient_data".
QString toString(CloudDictationLatencyBottleneck bottleneck);
std::optional<CloudDictationLatencyBottleneck> cloudDictationLatencyBottleneckFromString(const QString& raw);

namespace CloudDictationLatencyThresholds {
inline constexpr qint64 acceptableEdgeP50Ms = 150;
inline constexpr qint64 optimizeEdgeP95Ms = 350;
inline constexpr double upstreamDominanceRatio = 0.8;
inline constexpr qint64 shortDictationPostProcessingTargetMs = 250;
}  // namespace CloudDictationLatencyThresholds

struct DictationLatencyRouteP95Summary {
    QString route;
    int sampleCount = 0;
    int confirmedInsertionSampleCount = 0;
    bool allSamplesConfirmedInsertions = false;
    std::optional<qint64> firstTokenVisibleP95Ms;
    std::optional<qint64> firstTokenVisibleBudgetMs;
    std::optional<bool> firstTokenVisiblePassesBudget;
    std::optional<qint64> finalInsertionP95Ms;
    std::optional<qint64> totalP95Ms;

    bool operator==(const DictationLatencyRouteP95Summary&) const = default;
};

namespace DictationLatencyReleaseGateAnalyzer {

// One summary per normalised route present, ordered by route name.
QList<DictationLatencyRouteP95Summary> summarizeByRoute(const QList<DictationLatencyPayload>& payloads);
// "local", "cloud_cold", "cloud_warm", "unknown" or the trimmed, lower-cased route itself.
QString normalizedRoute(const std::optional<QString>& route);
// Nearest-rank 95th percentile; none for no values.
std::optional<qint64> percentile95(QList<qint64> values);
// local 800, cloud_warm 1200, cloud_cold 3000 ms; none for any other route.
std::optional<qint64> firstTokenVisibleBudgetMs(const QString& normalizedRoute);

}  // namespace DictationLatencyReleaseGateAnalyzer

namespace CloudDictationLatencyAnalyzer {

CloudDictationLatencyBottleneck hint(const DictationLatencyPayload& payload);
CloudDictationLatencyBottleneck hint(std::optional<qint64> proxyRttMs, std::optional<qint64> upstreamRequestMs,
                                     std::optional<qint64> edgePostOverheadMs, std::optional<qint64> postProcessingMs);
// "route=… request=… proxyRtt=… upstream=… edge=… auth=… form=… access=… postRoute=…
// postProcessing=… delivery=… hint=…".
QString compactSummary(const DictationLatencyPayload& payload);
// "412ms", or "n/a" when absent.
QString formatMs(std::optional<qint64> value);

}  // namespace CloudDictationLatencyAnalyzer
}  // namespace ploxen
