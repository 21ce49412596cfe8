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
        if (!reminder.isDone && reminder.text == text && reminder.recurrence == intent.recurrence
            && std::abs(reminder.dueAt.secondsSince(intent.dueAt)) < kSameReminderWindowSeconds)
            return true;
    }
    return false;
}

}  // namespace

Result<void, ReminderCreationFailure> create(SettingsStore& store, const AccountDataScope& scope,
                                             const ReminderIntent& intent)
{
    if (!scope.current().accountID)
        return failure(ReminderCreationFailure::notSignedIn);

    const std::optional<QUuid> noteId = store.addNoteReturningId(SettingsStore::reminderNoteText(intent.text),
                                                                 std::nullopt, std::nullopt, false, false);
    if (store.addReminder(intent.text, intent.dueAt, noteId, intent.recurrence))
        return {};

    if (noteId)
        store.deleteNote(*noteId);
    if (alreadySet(store, intent))
        return failure(ReminderCreationFailure::alreadySet);
    LogLine(QStringLiteral("[TimeCommandCoordinator]"), QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Reminder refused by the store"))
        .kv(QStringLiteral("noteRemoved"), noteId.has_value());
    return failure(ReminderCreationFailure::notStored);
}

}  // namespace ploxen::TimeCommandReminders
