#pragma once

// The one way a command sets a reminder, on the AI keys, after the wake phrase and in the chat: a
// note "Reminder: <text>" and the reminder tied to it, in the settings store of the signed-in
// account.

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
// `id`: the reminder's, where the caller must find it again (the chat's request after a crash);
// else a new one.
Result<void, ReminderCreationFailure> create(SettingsStore& store, const AccountDataScope& scope, const ReminderIntent& intent,
                                             const std::optional<QUuid>& id = std::nullopt);

}  // namespace TimeCommandReminders

}  // namespace ploxen
