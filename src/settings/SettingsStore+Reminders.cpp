// The reminder operations of the settings store: add (tagging the linked note), delete (with the
// note tags), done and open, snooze, edit, advance a repeating reminder, clear the done ones.

#include "settings/SettingsStore.h"

#include "settings/AccountDataScope.h"
#include "settings/NoteCaptureServices.h"
#include "platform/LocaleDateText.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"

#include <QLocale>
#include <QMetaObject>
#include <QPointer>


#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace ploxen {

namespace {

const QString kSettingsStoreRemindersTag = QStringLiteral("[SettingsStore]");
// Two reminders with the same text whose due dates lie closer than this are one reminder.
constexpr double kDuplicateWindowSeconds = 60;

// Time style short, no date: the reminder tag names the time of day only.
QString shortTimeText(Date date)
{
    if (const std::optional<QString> text = localeDateText(date, LocaleDateStyle::shortTime))
        return *text;
    return date.toDateTime().toLocalTime().time().toString(QStringLiteral("HH:mm"));
}

qsizetype indexOfReminder(const QList<ReminderEntry>& reminders, const QUuid& id)
{
    const auto it = std::find_if(reminders.begin(), reminders.end(), [&](const ReminderEntry& r) { return r.id == id; });
    return it == reminders.end() ? -1 : it - reminders.begin();
}

}  // namespace

Date SettingsStore::wallNow() const
{
    return Date::fromDateTime(scheduler().clock().wallNow());
}

NoteCaptureServices& SettingsStore::noteCaptureServices() const
{
    return noteCaptureServices_ ? *noteCaptureServices_ : NoteCaptureServices::none();
}

void SettingsStore::runListOperation(std::function<void()> operation)
{
    if (isMainThread()) {
        operation();
        return;
    }
    // Queued with the store as context: Qt drops the call when the store is gone by then.
    const AccountDataLease lease = accountScope().current();
    QMetaObject::invokeMethod(
        this,
        [this, lease, operation = std::move(operation)] {
            if (accountScope().isCurrent(lease))
                operation();
        },
        Qt::QueuedConnection);
}

QString SettingsStore::reminderTagLabel(Date dueAt)
{
    return QStringLiteral("Reminder ") + shortTimeText(dueAt);
}

QString SettingsStore::reminderNoteText(const QString& reminderText)
{
    return QStringLiteral("Reminder: ") + reminderText;
}

// --- Adding ----------------------------------------------------------------------------------------

std::optional<QUuid> SettingsStore::addReminder(const QString& text, Date dueAt, const std::optional<QUuid>& noteId,
                                                const std::optional<ReminderRecurrence>& recurrence, const std::optional<QUuid>& id)
{
    const AccountDataLease lease = accountScope().current();
    if (isMainThread())
        return insertReminder(text, dueAt, noteId, recurrence, lease, id);
    std::optional<QUuid> added;
    runOnMainThreadAndWait([&] {
        if (accountScope().isCurrent(lease))
            added = insertReminder(text, dueAt, noteId, recurrence, lease, id);
    });
    return added;
}

std::optional<QUuid> SettingsStore::insertReminder(const QString& text, Date dueAt, const std::optional<QUuid>& noteId,
                                                   const std::optional<ReminderRecurrence>& recurrence,
                                                   const AccountDataLease& lease, const std::optional<QUuid>& id)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // With nobody signed in the list is never saved and is replaced at the next sign-in: the
    // caller must not be told the reminder exists.
    if (!lease.accountID) {
        LogLine(kSettingsStoreRemindersTag, QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Reminder not added: nobody is signed in"));
        return std::nullopt;
    }
    // A NaN or infinite due date would be stored as 2001-01-01 and fire at once.
    if (!dueAt.isFinite()) {
        LogLine(kSettingsStoreRemindersTag, QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Reminder not added: the due date is not a finite time"));
        return std::nullopt;
    }

    const QList<ReminderEntry>& existing = reminders();
    const bool duplicate = std::any_of(existing.begin(), existing.end(), [&](const ReminderEntry& r) {
        return !r.isDone && r.recurrence == recurrence && r.text.compare(trimmed, Qt::CaseInsensitive) == 0 &&
               std::abs(r.dueAt.secondsSince(dueAt)) < kDuplicateWindowSeconds;
    });
    if (duplicate)
        return std::nullopt;

    // An id already given is never given twice.
    if (id && std::any_of(existing.begin(), existing.end(), [&id](const ReminderEntry& r) { return r.id == *id; }))
        return std::nullopt;
    const ReminderEntry reminder{
        .id = id && !id->isNull() ? *id : QUuid::createUuid(),
        .text = trimmed,
        .createdAt = wallNow(),
        .dueAt = dueAt,
        .noteId = noteId,
        .recurrence = recurrence,
    };
    reminders.mutate([&](QList<ReminderEntry>& list) { list.prepend(reminder); });

    if (noteId) {
        // On a later turn of the main loop, so a caller that is itself changing the notes list
        // finishes first.
        QPointer<SettingsStore> guard(this);
        scheduler().schedule(Duration::zero(), [guard, lease, noteId = *noteId, reminderId = reminder.id, dueAt] {
            if (guard && guard->accountScope().isCurrent(lease))
                guard->addReminderTagToNote(noteId, reminderId, dueAt);
        });
    }
    return reminder.id;
}

void SettingsStore::addReminderTagToNote(const QUuid& noteId, const QUuid& reminderId, Date dueAt)
{
    QList<NoteEntry> list = notes();
    const auto it = std::find_if(list.begin(), list.end(), [&](const NoteEntry& n) { return n.id == noteId; });
    if (it == list.end() || it->hasReminderTag(reminderId))
        return;
    NoteEntry note = *it;
    note.tags.append(NoteEnrichmentTag{
        .type = NoteEnrichmentTagType::reminder,
        .label = reminderTagLabel(dueAt),
        .reminderId = reminderId,
    });
    *it = NoteEntry::make(std::move(note));
    notes = std::move(list);
}

// --- Changing --------------------------------------------------------------------------------------

void SettingsStore::deleteReminder(const QUuid& id)
{
    runListOperation([this, id] {
        reminders.mutate([&](QList<ReminderEntry>& list) {
            list.removeIf([&](const ReminderEntry& r) { return r.id == id; });
        });
        // Tags point at the reminder by id, whatever note the reminder names. Each changed note
        // is assigned on its own; unchanged notes are not rewritten.
        const qsizetype count = notes().size();
        for (qsizetype i = 0; i < count && i < notes().size(); ++i) {
            if (!notes()[i].hasReminderTag(id))
                continue;
            QList<NoteEntry> list = notes();
            list[i] = NoteEntry::make(list[i].removingReminderTags(id));
            notes = std::move(list);
        }
    });
}

void SettingsStore::setReminderDone(const QUuid& id, bool isDone)
{
    runListOperation([this, id, isDone] {
        QList<ReminderEntry> list = reminders();
        const qsizetype index = indexOfReminder(list, id);
        if (index < 0)
            return;
        ReminderEntry& reminder = list[index];
        const Date now = wallNow();
        if (isDone && reminder.recurrence) {
            // A repeating reminder is never left done: it moves on along its grid.
            reminder.dueAt = reminder.recurrence->nextDueDate(now, reminder.dueAt);
            reminder.isDone = false;
            reminder.completedAt = std::nullopt;
        } else {
            reminder.isDone = isDone;
            reminder.completedAt = isDone ? std::optional<Date>(now) : std::nullopt;
        }
        reminders = std::move(list);
    });
}

void SettingsStore::snoozeReminder(const QUuid& id, qint64 minutes)
{
    runListOperation([this, id, minutes] {
        QList<ReminderEntry> list = reminders();
        const qsizetype index = indexOfReminder(list, id);
        if (index < 0)
            return;
        ReminderEntry& reminder = list[index];
        // In floating point: any whole number of minutes gives a finite date, no overflow.
        reminder.dueAt = wallNow().addingSeconds(static_cast<double>(minutes) * 60.0);
        reminder.isDone = false;
        reminder.completedAt = std::nullopt;
        reminders = std::move(list);
    });
}

void SettingsStore::updateReminderText(const QUuid& id, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    runListOperation([this, id, trimmed] {
        QList<ReminderEntry> list = reminders();
        const qsizetype index = indexOfReminder(list, id);
        if (index < 0)
            return;
        // The note's reminder tag shows only the time, so it stays as it is.
        const QString oldText = list[index].text;
        const std::optional<QUuid> noteId = list[index].noteId;
        list[index].text = trimmed;
        reminders = std::move(list);
        if (noteId)
            keepReminderNoteInStep(*noteId, oldText, trimmed);
    });
}

void SettingsStore::keepReminderNoteInStep(const QUuid& noteId, const QString& oldText, const QString& newText)
{
    const QList<NoteEntry>& list = notes();
    const auto note = std::find_if(list.begin(), list.end(), [&](const NoteEntry& n) { return n.id == noteId; });
    // Only the note filed to carry the reminder follows it, and only while it still reads as it was
    // filed: a note the user wrote or edited keeps the user's words.
    if (note == list.end()
        || (note->text != filedNoteText(reminderNoteText(oldText), false) && note->text != reminderNoteText(oldText)))
        return;
    const QString renamed = filedNoteText(reminderNoteText(newText), false);
    if (renamed != note->text)
        applyNoteUpdate(noteId, renamed);
}

void SettingsStore::advanceRecurringReminder(const QUuid& id, Date after)
{
    runListOperation([this, id, after] {
        QList<ReminderEntry> list = reminders();
        const qsizetype index = indexOfReminder(list, id);
        if (index < 0 || !list[index].recurrence)
            return;
        ReminderEntry& reminder = list[index];
        reminder.dueAt = reminder.recurrence->nextDueDate(after, reminder.dueAt);
        reminder.isDone = false;
        reminder.completedAt = std::nullopt;
        reminders = std::move(list);
    });
}

void SettingsStore::clearCompletedReminders()
{
    runListOperation([this] {
        // Tags of the removed reminders stay on their notes.
        reminders.mutate([](QList<ReminderEntry>& list) { list.removeIf([](const ReminderEntry& r) { return r.isDone; }); });
    });
}

}  // namespace ploxen
