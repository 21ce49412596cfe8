/*
 * Stores work sessions, the state of a work timer and that of a countdown as JSON, and reads them
 * back. The writers use small put helpers that replace or drop a number JSON cannot hold and log
 * its record and key, so the result can still be read. The readers pull their fields through one
 * ObjectReader, which remembers a failure, and hand out a record only when no read failed. A key,
 * and whether it is required, must agree between a writer and its reader.
 */
#include "records/TimerRecords.h"

#include "records/JsonCoding.h"
#include "records/RecordSupport.h"

namespace ploxen {

namespace {

void putNumber(QJsonObject& object, const char* record, const QString& key, double value)
{
    // The fallback 0 keeps the key present, because the readers require these numbers: a NaN in
    // elapsedSeconds is written as 0 and logged under "WorkTimerSession".
    if (!json::putFiniteNumber(object, key, value, 0))
        records::warnNonFiniteNumber(record, key);
}

void putDate(QJsonObject& object, const char* record, const QString& key, Date date)
{
    // The dates written through this helper are required on reading, so a non-finite one becomes
    // the reference date instead of going missing.
    if (!json::putFiniteDate(object, key, date, Date()))
        records::warnNonFiniteNumber(record, key);
}

void putOptionalDate(QJsonObject& object, const char* record, const QString& key, const std::optional<Date>& date)
{
    // There is no fallback here: a non-finite date is left out and reads back as none, where a
    // substitute would pass for a real moment.
    if (!json::putOptionalFiniteDate(object, key, date))
        records::warnNonFiniteNumber(record, key);
}

QJsonArray pausesJson(const QList<WorkTimerPauseInterval>& pauses)
{
    return json::encodeList<WorkTimerPauseInterval>(pauses,
                                                    [](const WorkTimerPauseInterval& pause) { return pause.toJson(); });
}

// A present "pauses" must be an array of pauses; it is required.
QList<WorkTimerPauseInterval> requiredPauses(json::ObjectReader& reader)
{
    const QString key = QStringLiteral("pauses");
    // A missing key is looked up as an undefined value, which is no array and so fails like a
    // wrong type. One unreadable pause fails the whole list.
    const auto pauses =
        json::decodeList<WorkTimerPauseInterval>(reader.object().value(key), &WorkTimerPauseInterval::fromJson);
    if (!pauses) {
        // The empty list returned next looks just like a valid list without pauses, so the failure
        // must be recorded in the reader, where the caller's ok() test finds it.
        reader.fail(key);
        return {};
    }
    return *pauses;
}

}  // namespace

QJsonObject WorkTimerPauseInterval::toJson() const
{
    QJsonObject object;
    // Both ends are required on reading, so only a pause that is over fits here; WorkTimerSnapshot
    // has pauseStartedAt for one without an end.
    putDate(object, "WorkTimerPauseInterval", QStringLiteral("startedAt"), startedAt);
    putDate(object, "WorkTimerPauseInterval", QStringLiteral("resumedAt"), resumedAt);
    return object;
}

std::optional<WorkTimerPauseInterval> WorkTimerPauseInterval::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    WorkTimerPauseInterval pause;
    pause.startedAt = reader.requiredDate(QStringLiteral("startedAt"));
    pause.resumedAt = reader.requiredDate(QStringLiteral("resumedAt"));
    if (!reader.ok())
        return std::nullopt;
    return pause;
}

QJsonObject WorkTimerSession::toJson() const
{
    // Names the record in warnings only; it does not go into the JSON.
    constexpr const char* kRecord = "WorkTimerSession";
    QJsonObject object;
    json::putUuid(object, QStringLiteral("id"), id);
    object.insert(QStringLiteral("taskName"), taskName);
    // An absent project or category is written as its default name, so the absence does not
    // survive a round trip: the session read back holds the default name.
    object.insert(QStringLiteral("projectName"), projectName.value_or(QString(WorkTimerDefaults::projectName)));
    object.insert(QStringLiteral("categoryName"), categoryName.value_or(QString(WorkTimerDefaults::categoryName)));
    putDate(object, kRecord, QStringLiteral("startedAt"), startedAt);
    putDate(object, kRecord, QStringLiteral("endedAt"), endedAt);
    putNumber(object, kRecord, QStringLiteral("elapsedSeconds"), elapsedSeconds);
    object.insert(QStringLiteral("pauses"), pausesJson(pauses));
    return object;
}

std::optional<WorkTimerSession> WorkTimerSession::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    WorkTimerSession session;
    session.id = reader.requiredUuid(QStringLiteral("id"));
    session.taskName = reader.requiredString(QStringLiteral("taskName"));
    // Data without these two keys still loads, with the same default names the writer uses.
    session.projectName = reader.optionalString(QStringLiteral("projectName")).value_or(QString(WorkTimerDefaults::projectName));
    session.categoryName = reader.optionalString(QStringLiteral("categoryName")).value_or(QString(WorkTimerDefaults::categoryName));
    session.startedAt = reader.requiredDate(QStringLiteral("startedAt"));
    session.endedAt = reader.requiredDate(QStringLiteral("endedAt"));
    session.elapsedSeconds = reader.requiredDouble(QStringLiteral("elapsedSeconds"));
    // Must come before the ok() test, since it reports a bad list only through the reader.
    session.pauses = requiredPauses(reader);
    // Required reads hand back a plain value even when they fail, so the session must not leave
    // this method untested.
    if (!reader.ok())
        return std::nullopt;
    return session;
}

QJsonObject WorkTimerSnapshot::toJson() const
{
    constexpr const char* kRecord = "WorkTimerSnapshot";
    QJsonObject object;
    json::putUuid(object, QStringLiteral("id"), id);
    object.insert(QStringLiteral("taskName"), taskName);
    object.insert(QStringLiteral("projectName"), projectName.value_or(QString(WorkTimerDefaults::projectName)));
    object.insert(QStringLiteral("categoryName"), categoryName.value_or(QString(WorkTimerDefaults::categoryName)));
    putDate(object, kRecord, QStringLiteral("startedAt"), startedAt);
    putNumber(object, kRecord, QStringLiteral("accumulatedPausedSeconds"), accumulatedPausedSeconds);
    object.insert(QStringLiteral("pauses"), pausesJson(pauses));
    // The one optional date of this record: the reader accepts a snapshot without it, so a timer
    // with no open pause loads too.
    putOptionalDate(object, kRecord, QStringLiteral("pauseStartedAt"), pauseStartedAt);
    return object;
}

std::optional<WorkTimerSnapshot> WorkTimerSnapshot::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    WorkTimerSnapshot snapshot;
    snapshot.id = reader.requiredUuid(QStringLiteral("id"));
    snapshot.taskName = reader.requiredString(QStringLiteral("taskName"));
    snapshot.projectName = reader.optionalString(QStringLiteral("projectName")).value_or(QString(WorkTimerDefaults::projectName));
    snapshot.categoryName = reader.optionalString(QStringLiteral("categoryName")).value_or(QString(WorkTimerDefaults::categoryName));
    snapshot.startedAt = reader.requiredDate(QStringLiteral("startedAt"));
    snapshot.accumulatedPausedSeconds = reader.requiredDouble(QStringLiteral("accumulatedPausedSeconds"));
    // The same rule as for a session: an empty array is valid, but a missing one fails the
    // snapshot.
    snapshot.pauses = requiredPauses(reader);
    snapshot.pauseStartedAt = reader.optionalDate(QStringLiteral("pauseStartedAt"));
    if (!reader.ok())
        return std::nullopt;
    return snapshot;
}

QJsonObject CountdownTimerSnapshot::toJson() const
{
    constexpr const char* kRecord = "CountdownTimerSnapshot";
    QJsonObject object;
    json::putUuid(object, QStringLiteral("id"), id);
    // Unlike the project and category names above, an absent label gets no default, neither here
    // nor on reading, so it stays absent.
    json::putOptional(object, QStringLiteral("label"), label);
    putNumber(object, kRecord, QStringLiteral("totalSeconds"), totalSeconds);
    putNumber(object, kRecord, QStringLiteral("remainingSeconds"), remainingSeconds);
    // endAt may be absent but startedAt may not, hence the two helpers: a non-finite endAt
    // disappears, while a non-finite startedAt becomes the reference date.
    putOptionalDate(object, kRecord, QStringLiteral("endAt"), endAt);
    putDate(object, kRecord, QStringLiteral("startedAt"), startedAt);
    return object;
}

std::optional<CountdownTimerSnapshot> CountdownTimerSnapshot::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    CountdownTimerSnapshot snapshot;
    snapshot.id = reader.requiredUuid(QStringLiteral("id"));
    snapshot.label = reader.optionalString(QStringLiteral("label"));
    snapshot.totalSeconds = reader.requiredDouble(QStringLiteral("totalSeconds"));
    snapshot.remainingSeconds = reader.requiredDouble(QStringLiteral("remainingSeconds"));
    snapshot.endAt = reader.optionalDate(QStringLiteral("endAt"));
    snapshot.startedAt = reader.requiredDate(QStringLiteral("startedAt"));
    // One test covers all reads above; a failed one costs the whole countdown, not just its field.
    if (!reader.ok())
        return std::nullopt;
    return snapshot;
}

}  // namespace ploxen
