#pragma once

// The account's reminders: one moment each, optionally tied to a note, optionally repeating at a
// fixed interval.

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

// The repeat rule of a reminder: a fixed number of minutes from one occurrence to the next.
class ReminderRecurrence {
public:
    // Nothing for an interval below 1 minute: a rule with a zero or negative step is never made.
    static std::optional<ReminderRecurrence> make(qint64 intervalMinutes);

    qint64 intervalMinutes() const { return intervalMinutes_; }

    // "every minute", "every hour", "daily", "every 7 days", "every 2 hours", "every 90 minutes".
    // Stored values below 1 go through the same rules.
    QString label() const;

    // The first moment `from` + k × step (k ≥ 1) strictly after `after`. The step is the interval
    // in seconds, not a calendar unit. A stored interval below 1 gives `after` + 60 s; one whose
    // seconds do not fit 64 bits is taken as the largest step that does.
    Date nextDueDate(Date after, Date from) const;
    // The interval in whole seconds, saturated to the 64-bit range; below 1 for stored values
    // below 1 minute.
    qint64 intervalSeconds() const;

    QJsonObject toJson() const;
    // "intervalMinutes" is required and must be an integer; every integer is read unchanged,
    // 0 and negative ones included, because earlier data may hold them.
    static std::optional<ReminderRecurrence> fromJson(const QJsonValue& value);

    friend bool operator==(const ReminderRecurrence&, const ReminderRecurrence&) = default;

private:
    explicit ReminderRecurrence(qint64 intervalMinutes) : intervalMinutes_(intervalMinutes) {}

    qint64 intervalMinutes_ = 1;
};

// Build with designated initialisers and give `text` and `dueAt`; the fields are stored as given:
//   ReminderEntry{.text = "Call back", .dueAt = due, .recurrence = ReminderRecurrence::make(1440)}
struct ReminderEntry {
    QUuid id = QUuid::createUuid();
    QString text {};
    Date createdAt = records::now();
    Date dueAt {};  // for a repeating reminder, its next occurrence
    bool isDone = false;
    std::optional<Date> completedAt {};
    std::optional<QUuid> noteId {};  // the note the reminder belongs to
    std::optional<ReminderRecurrence> recurrence {};

    // Never writes a value that fails when read back: a non-finite date is written as the
    // reference date (completedAt is left out), with a warning.
    QJsonObject toJson() const;
    // "id", "text", "createdAt", "dueAt" and "isDone" are required; "completedAt", "noteId" and
    // "recurrence" may be missing or null.
    static std::optional<ReminderEntry> fromJson(const QJsonValue& value);
    static QJsonArray toJsonList(const QList<ReminderEntry>& reminders);
    // One reminder that fails fails the whole list.
    static std::optional<QList<ReminderEntry>> fromJsonList(const QJsonValue& value);

    friend bool operator==(const ReminderEntry&, const ReminderEntry&) = default;
};

}  // namespace ploxen
