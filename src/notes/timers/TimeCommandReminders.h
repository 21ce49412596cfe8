#pragma once

// The application's createReminder for spoken time commands: a note "Reminder: <text>" and the
// reminder tied to it, in the settings store of the signed-in account.

#include "platform/Result.h"
#include "notes/timers/TimeCommandCoordinator.h"

namespace ploxen {

class AccountDataScope;
class SettingsStore;

namespace TimeCommandReminders {

// Nobody signed in: nothing is stored (the account's collections are neither loaded nor saved
// then). An open reminder already set for the same text, repeat rule and minute is not set again
// (`alreadySet`).
// A reminder that is not stored gets no note, so no note claims a reminder that does not exist.
Result<void, ReminderCreationFailure> create(SettingsStore& store, const AccountDataScope& scope,
                                             const ReminderIntent& intent);

}  // namespace TimeCommandReminders

}  // namespace ploxen
