#pragma once

// Which single item is due at a moment: the earliest due open note task (a task whose matching
// reminder repeats is left to that reminder), else the earliest due open standalone reminder.
// Snoozes keep an item quiet until their date. Ties keep the notes' and the tasks' order.

#include "notes/reminders/ActiveNoteReminder.h"
#include "records/NoteEntry.h"
#include "records/ReminderEntry.h"

#include <QHash>
#include <QList>

#include <optional>

namespace ploxen {

struct DueReminderSnoozes {
    QHash<QUuid, Date> byTask;
    // Keyed by the content key: a task with another id but the same note and text is covered.
    QHash<QString, Date> byTaskKey;
};

namespace DueReminderChoice {

// The note's id in upper case, "::", the text trimmed and lower-cased.
QString contentKey(const QUuid& noteId, const QString& text);

// With `dueAfter`, only items that fell due later than it count: those that came due since then.
std::optional<ActiveNoteReminder> choose(const QList<NoteEntry>& notes, const QList<ReminderEntry>& reminders, Date reference,
                                         const DueReminderSnoozes& snoozes, std::optional<Date> dueAfter = std::nullopt);

// The first moment after `reference` at which an item falls due or a snooze ends: when `choose`
// may answer otherwise next. Nothing when no such moment lies ahead.
std::optional<Date> nextChange(const QList<NoteEntry>& notes, const QList<ReminderEntry>& reminders, Date reference,
                               const DueReminderSnoozes& snoozes);

}  // namespace DueReminderChoice

}  // namespace ploxen
