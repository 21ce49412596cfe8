/*
 * Codes recorded meetings as JSON, one at a time or as a list. The list methods go through the
 * single-session pair, so the same rules hold for both. Optional values are left out of the JSON
 * when absent, and one check at the end of reading decides whether the whole session is accepted.
 */
#include "records/MeetingSession.h"

#include "records/JsonCoding.h"

namespace ploxen {

QJsonObject MeetingSession::toJson() const
{
    QJsonObject object;
    json::putUuid(object, QStringLiteral("id"), id);
    object.insert(QStringLiteral("transcript"), transcript);
    // A false result means the replacement given as the last argument was written instead. The
    // warning passes on the record type and field name, not the session's content.
    if (!json::putFiniteDate(object, QStringLiteral("timestamp"), timestamp, Date()))
        records::warnNonFiniteNumber("MeetingSession", QStringLiteral("timestamp"));
    if (!json::putFiniteNumber(object, QStringLiteral("duration"), duration, 0))
        records::warnNonFiniteNumber("MeetingSession", QStringLiteral("duration"));
    json::putOptional(object, QStringLiteral("summary"), summary);
    json::putOptional(object, QStringLiteral("keyPoints"), keyPoints);
    // A document that is absent leaves no key at all, and fromJson reads the missing key back as
    // absent.
    if (summaryDocument)
        object.insert(QStringLiteral("summaryDocument"), summaryDocument->toJson());
    if (keyPointsDocument)
        object.insert(QStringLiteral("keyPointsDocument"), keyPointsDocument->toJson());
    json::putOptional(object, QStringLiteral("languageHint"), languageHint);
    // Written only when true, which keeps the key out of ordinary sessions; a missing key is read
    // back as false.
    if (interrupted)
        object.insert(QStringLiteral("interrupted"), true);
    return object;
}

std::optional<MeetingSession> MeetingSession::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    MeetingSession session;
    session.id = reader.requiredUuid(QStringLiteral("id"));
    session.transcript = reader.requiredString(QStringLiteral("transcript"));
    session.timestamp = reader.requiredDate(QStringLiteral("timestamp"));
    session.duration = reader.requiredDouble(QStringLiteral("duration"));
    session.summary = reader.optionalString(QStringLiteral("summary"));
    session.keyPoints = reader.optionalString(QStringLiteral("keyPoints"));
    // The nested document has its own fromJson. If that refuses the value, the reader records a
    // failure and the session is lost with it, even when the transcript was readable.
    session.summaryDocument = reader.optionalRecord<MeetingSummaryDocument>(QStringLiteral("summaryDocument"),
                                                                            &MeetingSummaryDocument::fromJson);
    session.keyPointsDocument = reader.optionalRecord<MeetingKeyPointsDocument>(QStringLiteral("keyPointsDocument"),
                                                                                &MeetingKeyPointsDocument::fromJson);
    session.languageHint = reader.optionalString(QStringLiteral("languageHint"));
    session.interrupted = reader.optionalBool(QStringLiteral("interrupted")).value_or(false);
    if (!reader.ok())
        return std::nullopt;
    return session;
}

QJsonArray MeetingSession::toJsonList(const QList<MeetingSession>& sessions)
{
    return json::encodeList<MeetingSession>(sessions, [](const MeetingSession& session) { return QJsonValue(session.toJson()); });
}

std::optional<QList<MeetingSession>> MeetingSession::fromJsonList(const QJsonValue& value)
{
    return json::decodeList<MeetingSession>(value, &MeetingSession::fromJson);
}

}  // namespace ploxen
