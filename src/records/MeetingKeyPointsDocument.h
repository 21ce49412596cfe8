#pragma once

// The structured key points of a meeting, as the meeting subsystem produces it; stored whole in a
// meeting session and compared as a whole.

#include "records/MeetingSummaryDocument.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

struct MeetingKeyPointsDocument {
    QString title {};
    std::optional<QString> contextLine {};
    QList<MeetingBulletSection> sections {};

    QJsonObject toJson() const;
    // "title" and "sections" are required; a member of the wrong form fails the document.
    static std::optional<MeetingKeyPointsDocument> fromJson(const QJsonValue& value);
    friend bool operator==(const MeetingKeyPointsDocument&, const MeetingKeyPointsDocument&) = default;
};

}  // namespace ploxen
