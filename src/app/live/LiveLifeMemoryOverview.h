#pragma once

// The running application's data for the chat's overview questions ("what topics are in my notes
// about the launch"): the signed-in account's dictations, notes, reminders, meetings, finished work
// periods, research answers and assistant events as they are now, its lifetime totals as the user
// reads them, and relative times in the user's locale.

#include "assistant/AssistantReplyLadder.h"

namespace ploxen {

class SettingsStore;

namespace LiveLifeMemoryOverview {

AssistantReplyLadder::Operations::LifeMemory lifeMemoryOverviewSnapshot(SettingsStore& settings, AssistantMemoryStore& memory, Date now);

}  // namespace LiveLifeMemoryOverview
}  // namespace ploxen
