#pragma once

// The services the agent's native tools reach in other subsystems, bound for the running
// application: the text command runner's language models, the web research and its summaries,
// the reminders' notification centre and the local file search.

#include "agent/NativeToolDispatcher.h"

#include <memory>

namespace ploxen {

class ReminderNotificationCenterClient;

// `reminders` none: reminders are not authorised. It must outlive the tools.
std::shared_ptr<const NativeToolDispatcher::Environment> liveNativeTools(ReminderNotificationCenterClient* reminders);

}  // namespace ploxen
