/*
 * Converts the live-preview counters to JSON and back, refusing a record that is incomplete or
 * names an unlisted mode.
 */
#include "diagnostics/LivePreviewLatencyMetrics.h"

#include "records/JsonCoding.h"

namespace ploxen {

// The comparison is exact and case-sensitive, so "Off" or an empty string is refused.
bool LivePreviewLatencyMetrics::isPreviewModeCode(const QString& code)
{
    return code == QLatin1String("off") || code == QLatin1String("cumulative_replay") || code == QLatin1String("shared_continuous");
}

// The mode is written unchecked, so one outside the accepted codes produces an object that
// fromJson refuses. Key names must match those read there.
QJsonObject LivePreviewLatencyMetrics::toJson() const
{
    return QJsonObject{
        {QStringLiteral("mode"), mode},
        {QStringLiteral("ticksStarted"), ticksStarted},
        {QStringLiteral("ticksCompletedBeforeRelease"), ticksCompletedBeforeRelease},
        {QStringLiteral("ticksFailedBeforeRelease"), ticksFailedBeforeRelease},
        {QStringLiteral("tickInFlightAtRelease"), tickInFlightAtRelease},
        {QStringLiteral("activeRequestsAtFinalStart"), activeRequestsAtFinalStart},
        {QStringLiteral("overlapWithFinalMs"), overlapWithFinalMs},
    };
}

std::optional<LivePreviewLatencyMetrics> LivePreviewLatencyMetrics::fromJson(const QJsonObject& object)
{
    json::ObjectReader reader(object);
    LivePreviewLatencyMetrics metrics;
    metrics.mode = reader.requiredString(QStringLiteral("mode"));
    metrics.ticksStarted = int(reader.requiredInt(QStringLiteral("ticksStarted")));
    metrics.ticksCompletedBeforeRelease = int(reader.requiredInt(QStringLiteral("ticksCompletedBeforeRelease")));
    metrics.ticksFailedBeforeRelease = int(reader.requiredInt(QStringLiteral("ticksFailedBeforeRelease")));
    metrics.tickInFlightAtRelease = reader.requiredBool(QStringLiteral("tickInFlightAtRelease"));
    metrics.activeRequestsAtFinalStart = int(reader.requiredInt(QStringLiteral("activeRequestsAtFinalStart")));
    metrics.overlapWithFinalMs = int(reader.requiredInt(QStringLiteral("overlapWithFinalMs")));
    // The reader is asked once, after all the reads, so a failed read does not return early; the
    // partly filled metrics are dropped here. A new required key would make records stored without
    // it unreadable.
    if (!reader.ok() || !isPreviewModeCode(metrics.mode))
        return std::nullopt;
    return metrics;
}

}  // namespace ploxen
