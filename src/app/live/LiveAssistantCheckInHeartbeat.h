#pragma once

// The running application's assistant check-in over the chat's store: the switch and interval are
// the settings', the work timer and reminders the signed-in account's.

#include "assistant/AssistantCheckInHeartbeat.h"

#include <memory>

namespace ploxen {

class SettingsStore;

namespace LiveAssistantCheckInHeartbeat {

std::unique_ptr<AssistantCheckInHeartbeat> make(SettingsStore& settings, AssistantMemoryStore& memory, Scheduler& scheduler);

}  // namespace LiveAssistantCheckInHeartbeat
}  // namespace ploxen
