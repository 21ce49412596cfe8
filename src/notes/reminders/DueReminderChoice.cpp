/*
 * Picks the item to alert about and tells when the pick may change. It keeps no state: notes,
 * reminders, snoozes and the moment are passed in, so a caller asks choose for the item and uses
 * nextChange to time its next question. Any eligible task wins over every standalone reminder,
 * even one that fell due earlier.
 */
#include "notes/reminders/DueReminderChoice.h"

#include <algorithm>
#include <cmath>

namespace ploxen::DueReminderChoice {

namespace {

// Applies in both directions and excludes the limit: 59 seconds apart is a match, 60 is not.
constexpr double kDueReminderMatchSeconds = 60;

bool snoozedPast(const QHash<QUuid, Date>& snoozes, const QUuid& id, Date reference)
{
    const auto it = snoozes.constFind(id);
    // A snooze ending exactly at the reference no longer holds, which lets the item return at the
    // moment nextChange names.
    return it != snoozes.constEnd() && it.value() > reference;
}

// The open reminders of each note, in the store's order; made once per choice, only when a task
// is due, so an evaluation stays linear in the number of tasks and reminders.
QHash<QUuid, QList<const ReminderEntry*>> openRemindersByNote(const QList<ReminderEntry>& reminders)
{
    QHash<QUuid, QList<const ReminderEntry*>> byNote;
    for (const ReminderEntry& reminder : reminders) {
        // The pointers lead into the caller's list and hold only while it is unchanged. Reminders
        // without a note are left out, as they cannot match a task.
        if (reminder.noteId && !reminder.isDone)
            byNote[*reminder.noteId].append(&reminder);
    }
    return byNote;
}

}  // namespace

QString contentKey(const QUuid& noteId, const QString& text)
{
    return noteId.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("::") + text.trimmed().toLower();
}

std::optional<ActiveNoteReminder> choose(const QList<NoteEntry>& notes, const QList<ReminderEntry>& reminders, Date reference,
                                         const DueReminderSnoozes& snoozes, std::optional<Date> dueAfter)
{
    // The bound itself is excluded: with dueAfter at 10:00, an item due at 10:00 is passed over
    // and one due at 10:01 counts.
    const auto fellDueTooEarly = [&dueAfter](Date due) { return dueAfter && !(*dueAfter < due); };
    std::optional<QHash<QUuid, QList<const ReminderEntry*>>> byNote;
    std::optional<ActiveNoteReminder> earliestTask;
    for (const NoteEntry& note : notes) {
        for (const NoteTaskItem& task : note.tasks) {
            if (task.isDone || !task.dueAt)
                continue;
            if (snoozedPast(snoozes.byTask, task.id, reference))
                continue;
            // Testing for emptiness first saves building a key string for each task when nothing
            // is snoozed.
            if (!snoozes.byTaskKey.isEmpty()) {
                const auto it = snoozes.byTaskKey.constFind(contentKey(note.id, task.text));
                if (it != snoozes.byTaskKey.constEnd() && it.value() > reference)
                    continue;
            }
            if (reference < *task.dueAt || fellDueTooEarly(*task.dueAt))
                continue;
            if (!byNote)
                byNote = openRemindersByNote(reminders);
            const ReminderEntry* match = nullptr;
            for (const ReminderEntry* reminder : byNote->value(note.id)) {
                // Without a shared id, a reminder belongs to a task if it has the same note, the
                // same text regardless of case, and nearly the same time. The first such reminder
                // is taken.
                if (reminder->text.compare(task.text, Qt::CaseInsensitive) == 0
                    && std::abs(reminder->dueAt.secondsSince(*task.dueAt)) < kDueReminderMatchSeconds) {
                    match = reminder;
                    break;
                }
            }
            // A repeating reminder stands for its task.
            if (match && match->recurrence)
                continue;
            // Stable: only a strictly earlier task replaces the one found first.
            if (!earliestTask || *task.dueAt < earliestTask->dueAt) {
                // The alert's id stays null here and is created once below, for the winner only.
                earliestTask = ActiveNoteReminder{QUuid(), note.id, task.id,
                                                  match ? std::optional(match->id) : std::nullopt, task.text, *task.dueAt};
            }
        }
    }
    if (earliestTask) {
        earliestTask->id = QUuid::createUuid();
        return earliestTask;
    }

    const ReminderEntry* earliest = nullptr;
    for (const ReminderEntry& reminder : reminders) {
        // Reminders tied to a note are considered here too, which is how a repeating one alerts in
        // place of the task skipped above. Its own id is looked up in byTask because its alert
        // carries that id as taskId.
        if (reminder.isDone || reference < reminder.dueAt || fellDueTooEarly(reminder.dueAt)
            || snoozedPast(snoozes.byTask, reminder.id, reference))
            continue;
        if (!earliest || reminder.dueAt < earliest->dueAt)
            earliest = &reminder;
    }
    if (!earliest)
        return std::nullopt;
    // Using the reminder's id for both taskId and reminderId is what makes isStandaloneReminder()
    // true.
    return ActiveNoteReminder{earliest->id, earliest->noteId.value_or(QUuid::createUuid()), earliest->id, earliest->id,
                              earliest->text, earliest->dueAt};
}

std::optional<Date> nextChange(const QList<NoteEntry>& notes, const QList<ReminderEntry>& reminders, Date reference,
                               const DueReminderSnoozes& snoozes)
{
    std::optional<Date> next;
    // Moments at or before the reference are ignored. With the reference at 10:00, a task due at
    // 9:50, a reminder at 10:20 and a snooze until 10:05, the result is 10:05.
    const auto consider = [&](Date at) {
        if (reference < at && (!next || at < *next))
            next = at;
    };
    for (const NoteEntry& note : notes) {
        for (const NoteTaskItem& task : note.tasks) {
            if (!task.isDone && task.dueAt)
                consider(*task.dueAt);
        }
    }
    for (const ReminderEntry& reminder : reminders) {
        if (!reminder.isDone)
            consider(reminder.dueAt);
    }
    // Snoozes that have run out may still be in the tables; consider passes over them.
    for (const Date& until : snoozes.byTask)
        consider(until);
    for (const Date& until : snoozes.byTaskKey)
        consider(until);
    return next;
}

}  // namespace ploxen::DueReminderChoice
