#pragma once

// One recorded meeting of the signed-in account: its transcript, when and how long, and the
// summary and key points produced for it, as text and as structured documents.

#include "records/MeetingKeyPointsDocument.h"
#include "records/MeetingSummaryDocument.h"
#include "records/RecordSupport.h"
#include "platform/Date.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

// Build with designated initialisers; the values are stored unchanged:
//   MeetingSession{.transcript = text, .duration = seconds, .languageHint = "de"}
struct MeetingSession {
    QUuid id = QUuid::createUuid();
    QString transcript {};
    Date timestamp = records::now();
    double duration = 0;  // seconds
    std::optional<QString> summary {};
    std::optional<QString> keyPoints {};
    std::optional<MeetingSummaryDocument> summaryDocument {};
    std::optional<MeetingKeyPointsDocument> keyPointsDocument {};
    std::optional<QString> languageHint {};
    // The recording ended without a stop (the application was killed or crashed); what had been
    // transcribed by then was recovered at the next launch.
    bool interrupted = false;

    // Never writes a value that fails when read back: a non-finite duration is written as 0 and a
    // non-finite timestamp as the reference date, with a warning.
    QJsonObject toJson() const;
    // "id", "transcript", "timestamp" and "duration" are required. An optional key that is present
    // is read strictly: a malformed document fails the session rather than reading as absent.
    static std::optional<MeetingSession> fromJson(const QJsonValue& value);
    static QJsonArray toJsonList(const QList<MeetingSession>& sessions);
    // One session that fails fails the whole list.
    static std::optional<QList<MeetingSession>> fromJsonList(const QJsonValue& value);

    friend bool operator==(const MeetingSession&, const MeetingSession&) = default;
};

}  // namespace ploxen
