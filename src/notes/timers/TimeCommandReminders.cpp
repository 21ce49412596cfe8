#include "notes/timers/TimeCommandReminders.h"

#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"
#include "platform/Log.h"

#include <cmath>

namespace ploxen::TimeCommandReminders {

namespace {

// The store's own window for a repeated request of the same reminder.
constexpr double kSameReminderWindowSeconds = 60;

bool alreadySet(const SettingsStore& store, const ReminderIntent& intent)
{
    const QString text = intent.text.trimmed();
    for (const ReminderEntry& reminder : store.reminders()) {
        // Compared as the store compares them: the same text in other letter case is the same reminder.
        if (!reminder.isDone && reminder.text.compare(text, Qt::CaseInsensitive) == 0 && reminder.recurrence == intent.recurrence
            && std::abs(reminder.dueAt.secondsSince(intent.dueAt)) < kSameReminderWindowSeconds)
            return true;
    }
    return false;
}

}  // namespace

Result<void, ReminderCreationFailure> create(SettingsStore& store, const AccountDataScope& scope, const ReminderIntent& intent,
                                             const std::optional<QUuid>& id)
{
    if (!scope.current().accountID)
        return failure(ReminderCreationFailure::notSignedIn);

    // The reminder first, tied to the note it is about to get, then the note: each reaches the disk
    // in a write of its own, and a Ploxen that dies between them leaves a reminder that rings (its
    // note missing, as after the note's deletion), never a note that claims a reminder not set.
    const QUuid noteId = QUuid::createUuid();
    if (store.addReminder(intent.text, intent.dueAt, noteId, intent.recurrence, id)) {
        store.addNoteReturningId(SettingsStore::reminderNoteText(intent.text), std::nullopt, std::nullopt, false, false, noteId);
        return {};
    }

    if (alreadySet(store, intent))
        return failure(ReminderCreationFailure::alreadySet);
    LogLine(QStringLiteral("[TimeCommandCoordinator]"), QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Reminder refused by the store"));
    return failure(ReminderCreationFailure::notStored);
}

}  // namespace ploxen::TimeCommandReminders
