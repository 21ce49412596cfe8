#pragma once

// What the latency recorder is told of one on-device recognition request: which request, for which
// cycle, final or live preview, and (when it ends) its metrics. Speech recognition owns the richer
// request and metrics records; it hands over these facts, the metrics already in their JSON form,
// which the latency report embeds whole.

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

enum class LocalASRRequestPurpose { final, livePreview };

// "final" or "live_preview".
QString toString(LocalASRRequestPurpose purpose);

struct LocalASRRequestSnapshot {
    QUuid id;
    std::optional<QUuid> cycleID;
    LocalASRRequestPurpose purpose = LocalASRRequestPurpose::final;
    // Raw codes of the recognition mode and the preview mode, for log lines.
    QString selectedMode;
    QString previewMode;

    bool operator==(const LocalASRRequestSnapshot&) const = default;
};

struct LocalASRRequestMetrics {
    QUuid requestID;
    std::optional<QUuid> cycleID;
    LocalASRRequestPurpose purpose = LocalASRRequestPurpose::final;
    // The request's metrics record in its own JSON form ("localASR" in the report).
    QJsonObject json;

    bool operator==(const LocalASRRequestMetrics&) const = default;
};

}  // namespace ploxen
