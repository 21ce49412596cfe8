#include "dictation/completion/SonvaleLivePreviewMetrics.h"

#include "platform/Log.h"

namespace ploxen {

QString toString(SonvalePreviewMode mode)
{
    switch (mode) {
    case SonvalePreviewMode::off:
        return QStringLiteral("off");
    case SonvalePreviewMode::cumulativeReplay:
        return QStringLiteral("cumulative_replay");
    case SonvalePreviewMode::sharedContinuous:
        return QStringLiteral("shared_continuous");
    }
    return {};
}

std::optional<SonvalePreviewMode> sonvalePreviewModeFromString(const QString& raw)
{
    for (SonvalePreviewMode mode :
         {SonvalePreviewMode::off, SonvalePreviewMode::cumulativeReplay, SonvalePreviewMode::sharedContinuous}) {
        if (toString(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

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
