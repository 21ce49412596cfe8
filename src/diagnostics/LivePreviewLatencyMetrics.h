#pragma once

// The live-preview counters of one dictation as its latency record and report carry them. The
// preview mode belongs to speech recognition; it travels here as its raw code ("off",
// "cumulative_replay", "shared_continuous"), so that the record needs nothing above it.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace ploxen {

struct LivePreviewLatencyMetrics {
    QString mode = QStringLiteral("off");
    int ticksStarted = 0;
    int ticksCompletedBeforeRelease = 0;
    int ticksFailedBeforeRelease = 0;
    bool tickInFlightAtRelease = false;
    // Filled by the latency recorder: preview requests of the cycle still running when the final
    // request started, and the milliseconds they ran beside it, summed over the requests.
    int activeRequestsAtFinalStart = 0;
    int overlapWithFinalMs = 0;

    // A cycle without live preview.
    static LivePreviewLatencyMetrics off() { return {}; }
    static bool isPreviewModeCode(const QString& code);

    // All seven keys, always.
    QJsonObject toJson() const;
    // Every key is required; a mode outside the three codes fails.
    static std::optional<LivePreviewLatencyMetrics> fromJson(const QJsonObject& object);

    bool operator==(const LivePreviewLatencyMetrics&) const = default;
};

}  // namespace ploxen
