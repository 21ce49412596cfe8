#include "app/live/LiveAssistantCheckInHeartbeat.h"

#include "settings/SettingsStore.h"

namespace ploxen::LiveAssistantCheckInHeartbeat {

std::unique_ptr<AssistantCheckInHeartbeat> make(SettingsStore& settings, AssistantMemoryStore& memory, Scheduler& scheduler)
{
    SettingsStore* store = &settings;
    AssistantCheckInHeartbeat::Operations ops;
    ops.activeWorkTimer = [store] { return store->activeWorkTimerSnapshot.get(); };
    ops.reminders = [store] { return store->reminders.get(); };
    return std::make_unique<AssistantCheckInHeartbeat>(memory, scheduler,
                                                       AssistantCheckInHeartbeat::Settings{settings.enableAdminAssistantHeartbeat,
                                                                                           settings.assistantHeartbeatIntervalMinutes},
                                                       std::move(ops));
}

}  // namespace ploxen::LiveAssistantCheckInHeartbeat
