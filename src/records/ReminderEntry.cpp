/*
 * Computes when a repeating reminder is next due and how its interval reads in words, and stores
 * reminders as JSON. Label, seconds and due dates all derive from the one stored minute count.
 * make() guards new rules while fromJson() lets values below 1 through, so the other methods must
 * cope with zero and negative intervals. Writing replaces or drops non-finite dates, so that one
 * bad value does not make the list unreadable.
 */
#include "records/ReminderEntry.h"

#include "records/JsonCoding.h"

#include <cmath>
#include <limits>

namespace ploxen {

namespace {

constexpr qint64 kMinutesPerHour = 60;
constexpr qint64 kMinutesPerDay = 1440;
constexpr double kStepForInvalidInterval = 60;

}  // namespace

std::optional<ReminderRecurrence> ReminderRecurrence::make(qint64 intervalMinutes)
{
    if (intervalMinutes < 1)
        return std::nullopt;
    return ReminderRecurrence(intervalMinutes);
}

QString ReminderRecurrence::label() const
{
    // The day test comes before the hour test because whole days are whole hours too: 2880 gives
    // "every 2 days", not "every 48 hours". 120 gives "every 2 hours", and 90 stays in minutes.
    const qint64 m = intervalMinutes_;
    if (m == 1)
        return QStringLiteral("every minute");
    if (m == kMinutesPerHour)
        return QStringLiteral("every hour");
    if (m == kMinutesPerDay)
        return QStringLiteral("daily");
    if (m % kMinutesPerDay == 0)
        return QStringLiteral("every %1 days").arg(m / kMinutesPerDay);
    if (m % kMinutesPerHour == 0)
        return QStringLiteral("every %1 hours").arg(m / kMinutesPerHour);
    return QStringLiteral("every %1 minutes").arg(m);
}

qint64 ReminderRecurrence::intervalSeconds() const
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    // Compared before multiplying, since signed overflow is undefined. The division rounds toward
    // zero, so a minute count that passes both tests has a product that fits.
    if (intervalMinutes_ > kMax / 60)
        return kMax;
    if (intervalMinutes_ < kMin / 60)
        return kMin;
    return intervalMinutes_ * 60;
}

Date ReminderRecurrence::nextDueDate(Date after, Date from) const
{
    const qint64 seconds = intervalSeconds();
    // A step of zero would divide by zero below, and a negative one would count backwards.
    if (seconds < 1)
        return after.addingSeconds(kStepForInvalidInterval);
    const double step = static_cast<double>(seconds);
    const Date first = from.addingSeconds(step);
    // Occurrences start one step after `from`, so an earlier `after` gets that first one, even
    // when it lies before `from` itself.
    if (after < first)
        return first;
    // n stays a double: with large gaps or steps an integer could overflow.
    const double n = std::floor(after.secondsSince(from) / step);
    // With `from` at 0 s and a step of 3600 s, `after` = 5400 s gives n = 1 and so 7200 s. `after`
    // = 3600 s gives 7200 s too, since an occurrence equal to `after` does not count.
    Date next = from.addingSeconds((n + 1) * step);
    // Rounding at very large magnitudes can land on or before `after`; never return such a date.
    if (next <= after)
        next = next.addingSeconds(step);
    // Last resort: counting from `after` leaves the series of `from` + k × step.
    if (next <= after)
        next = after.addingSeconds(step);
    return next;
}

QJsonObject ReminderRecurrence::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("intervalMinutes"), intervalMinutes_);
    return object;
}

std::optional<ReminderRecurrence> ReminderRecurrence::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const auto minutes = json::exactInteger(value.toObject().value(QStringLiteral("intervalMinutes")));
    if (!minutes)
        return std::nullopt;
    // Uses the constructor and not make(), which would refuse a stored 0.
    return ReminderRecurrence(*minutes);
}

QJsonObject ReminderEntry::toJson() const
{
    QJsonObject object;
    json::putUuid(object, QStringLiteral("id"), id);
    object.insert(QStringLiteral("text"), text);
    // A false return means the date was not finite and Date() went in instead, which keeps the
    // required key readable.
    if (!json::putFiniteDate(object, QStringLiteral("createdAt"), createdAt, Date()))
        records::warnNonFiniteNumber("ReminderEntry", QStringLiteral("createdAt"));
    if (!json::putFiniteDate(object, QStringLiteral("dueAt"), dueAt, Date()))
        records::warnNonFiniteNumber("ReminderEntry", QStringLiteral("dueAt"));
    object.insert(QStringLiteral("isDone"), isDone);
    if (!json::putOptionalFiniteDate(object, QStringLiteral("completedAt"), completedAt))
        records::warnNonFiniteNumber("ReminderEntry", QStringLiteral("completedAt"));
    json::putOptional(object, QStringLiteral("noteId"), noteId);
    if (recurrence)
        object.insert(QStringLiteral("recurrence"), recurrence->toJson());
    return object;
}

std::optional<ReminderEntry> ReminderEntry::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    ReminderEntry reminder;
    reminder.id = reader.requiredUuid(QStringLiteral("id"));
    reminder.text = reader.requiredString(QStringLiteral("text"));
    reminder.createdAt = reader.requiredDate(QStringLiteral("createdAt"));
    reminder.dueAt = reader.requiredDate(QStringLiteral("dueAt"));
    reminder.isDone = reader.requiredBool(QStringLiteral("isDone"));
    reminder.completedAt = reader.optionalDate(QStringLiteral("completedAt"));
    reminder.noteId = reader.optionalUuid(QStringLiteral("noteId"));
    reminder.recurrence = reader.optionalRecord<ReminderRecurrence>(QStringLiteral("recurrence"), &ReminderRecurrence::fromJson);
    // Required reads fill their fields even when they fail, so the reminder means nothing until
    // this test passes.
    if (!reader.ok())
        return std::nullopt;
    return reminder;
}

QJsonArray ReminderEntry::toJsonList(const QList<ReminderEntry>& reminders)
{
    return json::encodeList<ReminderEntry>(reminders, [](const ReminderEntry& reminder) { return QJsonValue(reminder.toJson()); });
}

std::optional<QList<ReminderEntry>> ReminderEntry::fromJsonList(const QJsonValue& value)
{
    return json::decodeList<ReminderEntry>(value, &ReminderEntry::fromJson);
}

}  // namespace ploxen
