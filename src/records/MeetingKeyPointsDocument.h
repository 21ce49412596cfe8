#pragma once

// The structured key points of a meeting: topic sections of bullets. Its Markdown rendering is
// the key-points text kept with the meeting.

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

    // Title and context line trimmed (a blank context line absent); sections without a title or
    // items dropped.
    static MeetingKeyPointsDocument make(MeetingKeyPointsDocument fields);

    QString markdownText() const;

    // "title" and "sections" are required and stored as read: reading does not clean, so a
    // stored document keeps what it held.
    QJsonObject toJson() const;
    static std::optional<MeetingKeyPointsDocument> fromJson(const QJsonValue& value);
    friend bool operator==(const MeetingKeyPointsDocument&, const MeetingKeyPointsDocument&) = default;
};

}  // namespace ploxen
