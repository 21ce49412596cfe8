/*
 * Judges dictation latency in two independent ways. The release-gate part groups payloads by
 * normalised route and compares each group's 95th percentile for the first visible token with that
 * route's budget. The cloud part looks at a single payload, names the stage most likely to hold it
 * up, and prints the timings with that hint on one line. The functions keep no state and work only
 * on what they are passed.
 */
#include "diagnostics/DictationLatencyAnalysis.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace ploxen {

namespace {

// Parsing from text searches only this list, so a new enumerator needs an entry here as well as a
// case in toString.
constexpr CloudDictationLatencyBottleneck kBottlenecks[] = {
    CloudDictationLatencyBottleneck::postProcessing, CloudDictationLatencyBottleneck::upstreamGroqOrUpload,
    CloudDictationLatencyBottleneck::edgeOverhead, CloudDictationLatencyBottleneck::edgeAcceptable,
    CloudDictationLatencyBottleneck::insufficientData,
};

// Exact, case-sensitive match. Any other outcome counts towards the totals but not towards the
// final insertion percentile.
bool isConfirmedInsertion(const QString& outcome)
{
    return outcome == QLatin1String("injected_external_app") || outcome == QLatin1String("injected_ploxen_input");
}

}  // namespace

QString toString(CloudDictationLatencyBottleneck bottleneck)
{
    switch (bottleneck) {
    case CloudDictationLatencyBottleneck::postProcessing:
        return QStringLiteral("post_processing");
    case CloudDictationLatencyBottleneck::upstreamGroqOrUpload:
        return QStringLiteral("upstream_groq_or_upload");
    case CloudDictationLatencyBottleneck::edgeOverhead:
        return QStringLiteral("edge_overhead");
    case CloudDictationLatencyBottleneck::edgeAcceptable:
        return QStringLiteral("edge_acceptable");
    case CloudDictationLatencyBottleneck::insufficientData:
        return QStringLiteral("insufficient_data");
    }
    return {};
}

std::optional<CloudDictationLatencyBottleneck> cloudDictationLatencyBottleneckFromString(const QString& raw)
{
    // Comparing against toString keeps one set of spellings for both directions.
    for (CloudDictationLatencyBottleneck bottleneck : kBottlenecks) {
        if (toString(bottleneck) == raw)
            return bottleneck;
    }
    return std::nullopt;
}

namespace DictationLatencyReleaseGateAnalyzer {

QString normalizedRoute(const std::optional<QString>& route)
{
    if (!route)
        return QStringLiteral("unknown");
    const QString text = route->trimmed().toLower();
    if (text.isEmpty())
        return QStringLiteral("unknown");
    // The order of these tests decides mixed names: a text with both "local" and "cloud" is local.
    if (text.contains(QLatin1String("local")) || text.contains(QLatin1String("offline")) || text.contains(QLatin1String("sonvale")))
        return QStringLiteral("local");
    // Must come before the cloud test, or "cloud_cold" would match "cloud" and be filed as warm.
    // Every cloud route without "cold" in its name counts as warm.
    if (text.contains(QLatin1String("cold")))
        return QStringLiteral("cloud_cold");
    if (text.contains(QLatin1String("cloud")) || text.contains(QLatin1String("groq")) || text.contains(QLatin1String("proxy")))
        return QStringLiteral("cloud_warm");
    // An unrecognised route keeps its own trimmed, lower-cased name and so forms a group of its
    // own, one without a budget.
    return text;
}

std::optional<qint64> percentile95(QList<qint64> values)
{
    if (values.isEmpty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    // Nearest-rank percentile, so the answer is always a measured value and never interpolated.
    // With 20 values the rank is 19, the second largest; with fewer than 20 it is the largest, so
    // a single slow sample decides a small group.
    const auto rank = qint64(std::ceil(double(values.size()) * 0.95));
    const qint64 index = std::clamp<qint64>(rank - 1, 0, values.size() - 1);
    return values[index];
}

std::optional<qint64> firstTokenVisibleBudgetMs(const QString& normalizedRoute)
{
    if (normalizedRoute == QLatin1String("local"))
        return 800;
    if (normalizedRoute == QLatin1String("cloud_warm"))
        return 1200;
    if (normalizedRoute == QLatin1String("cloud_cold"))
        return 3000;
    return std::nullopt;
}

QList<DictationLatencyRouteP95Summary> summarizeByRoute(const QList<DictationLatencyPayload>& payloads)
{
    // QMap keeps its keys in ascending order of plain string comparison.
    QMap<QString, QList<const DictationLatencyPayload*>> groups;
    // The groups hold pointers into `payloads`, which stays alive and unchanged for the whole
    // call. They must not outlive it.
    for (const DictationLatencyPayload& payload : payloads)
        groups[normalizedRoute(payload.providerRoute)] << &payload;
    QList<DictationLatencyRouteP95Summary> summaries;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        DictationLatencyRouteP95Summary summary;
        summary.route = group.key();
        summary.sampleCount = int(group.value().size());
        QList<qint64> firstVisible, confirmedTotals, totals;
        for (const DictationLatencyPayload* payload : group.value()) {
            // Payloads without this timing are left out, so the percentile may rest on fewer
            // samples than sampleCount says.
            if (payload->firstTokenVisibleMs)
                firstVisible << *payload->firstTokenVisibleMs;
            if (isConfirmedInsertion(payload->outcome))
                confirmedTotals << payload->totalMs;
            totals << payload->totalMs;
        }
        summary.firstTokenVisibleP95Ms = percentile95(firstVisible);
        summary.firstTokenVisibleBudgetMs = firstTokenVisibleBudgetMs(summary.route);
        // The verdict is set only when there is both a measurement and a budget; otherwise the
        // field keeps its initial value. Meeting the budget exactly passes: 800 ms on the local
        // route is within 800.
        if (summary.firstTokenVisibleP95Ms && summary.firstTokenVisibleBudgetMs)
            summary.firstTokenVisiblePassesBudget = *summary.firstTokenVisibleP95Ms <= *summary.firstTokenVisibleBudgetMs;
        summary.confirmedInsertionSampleCount = int(confirmedTotals.size());
        // A group exists only because a payload was added to it, so this cannot be true merely for
        // want of samples.
        summary.allSamplesConfirmedInsertions = summary.confirmedInsertionSampleCount == summary.sampleCount;
        summary.finalInsertionP95Ms = percentile95(confirmedTotals);
        summary.totalP95Ms = percentile95(totals);
        summaries << summary;
    }
    return summaries;
}

}  // namespace DictationLatencyReleaseGateAnalyzer

namespace CloudDictationLatencyAnalyzer {

// The first matching rule wins, so slow post-processing hides a slow upstream, and a dominant
// upstream hides edge overhead. Absent timings skip their rule instead of counting as zero.
CloudDictationLatencyBottleneck hint(std::optional<qint64> proxyRttMs, std::optional<qint64> upstreamRequestMs,
                                     std::optional<qint64> edgePostOverheadMs, std::optional<qint64> postProcessingMs)
{
    using namespace CloudDictationLatencyThresholds;
    if (postProcessingMs && *postProcessingMs > shortDictationPostProcessingTargetMs)
        return CloudDictationLatencyBottleneck::postProcessing;
    // The test for a positive round trip guards the division. The ratio is the share of the round
    // trip spent upstream: 900 of 1000 ms is 0.9.
    if (proxyRttMs && *proxyRttMs > 0 && upstreamRequestMs
        && double(*upstreamRequestMs) / double(*proxyRttMs) > upstreamDominanceRatio)
        return CloudDictationLatencyBottleneck::upstreamGroqOrUpload;
    if (!edgePostOverheadMs)
        return CloudDictationLatencyBottleneck::insufficientData;
    if (*edgePostOverheadMs > optimizeEdgeP95Ms)
        return CloudDictationLatencyBottleneck::edgeOverhead;
    if (*edgePostOverheadMs < acceptableEdgeP50Ms)
        return CloudDictationLatencyBottleneck::edgeAcceptable;
    // Reached when the overhead is neither above optimizeEdgeP95Ms nor below acceptableEdgeP50Ms,
    // so this result can also mean an inconclusive measurement, not just a missing one.
    return CloudDictationLatencyBottleneck::insufficientData;
}

CloudDictationLatencyBottleneck hint(const DictationLatencyPayload& payload)
{
    return hint(payload.proxyRttMs, payload.upstreamRequestMs, payload.edgePostOverheadMs, payload.postProcessingMs);
}

QString formatMs(std::optional<qint64> value)
{
    return value ? QString::number(*value) + QStringLiteral("ms") : QStringLiteral("n/a");
}

// The route is printed as recorded, not normalised, so it can differ from the group name in the
// route summaries. Missing timings show as "n/a", which keeps every key present and in the same
// order.
QString compactSummary(const DictationLatencyPayload& p)
{
    const QStringList tokens = {
        QStringLiteral("route=") + p.providerRoute.value_or(QStringLiteral("unknown")),
        QStringLiteral("request=") + formatMs(p.requestToTranscriptMs),
        QStringLiteral("proxyRtt=") + formatMs(p.proxyRttMs),
        QStringLiteral("upstream=") + formatMs(p.upstreamRequestMs),
        QStringLiteral("edge=") + formatMs(p.edgePostOverheadMs),
        QStringLiteral("auth=") + formatMs(p.authValidationMs),
        QStringLiteral("form=") + formatMs(p.formDataParseMs),
        QStringLiteral("access=") + formatMs(p.accessChecksMs),
        QStringLiteral("postRoute=") + p.postProcessingRoute.value_or(QStringLiteral("unknown")),
        QStringLiteral("postProcessing=") + formatMs(p.postProcessingMs),
        QStringLiteral("delivery=") + formatMs(p.deliveryMs),
        QStringLiteral("hint=") + toString(hint(p)),
    };
    return tokens.join(QLatin1Char(' '));
}

}  // namespace CloudDictationLatencyAnalyzer
}  // namespace ploxen
