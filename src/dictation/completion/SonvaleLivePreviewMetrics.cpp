#include "dictation/completion/SonvaleLivePreviewMetrics.h"

#include "platform/Log.h"

namespace ploxen {

LivePreviewMetricsStage& LivePreviewMetricsStage::shared()
{
    static LivePreviewMetricsStage stage;
    return stage;
}

void LivePreviewMetricsStage::stageLivePreviewCycle(const SonvaleLivePreviewMetrics& metrics)
{
    staged_ = metrics;
    LogLine(QStringLiteral("[SonvalePreview]"), QStringLiteral("📊"))
        .kv(QStringLiteral("mode"), toString(metrics.mode))
        .kv(QStringLiteral("ticks"), metrics.ticksStarted)
        .kv(QStringLiteral("completed"), metrics.ticksCompletedBeforeRelease)
        .kv(QStringLiteral("failed"), metrics.ticksFailedBeforeRelease)
        .kv(QStringLiteral("in_flight_at_release"), metrics.tickInFlightAtRelease ? 1 : 0);
}

}  // namespace ploxen
