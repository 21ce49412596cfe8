#pragma once

// The settings store's handles on the sound manager, the memory manager and the local model
// runtime of the running application. The store is built (with its services fixed) before those managers exist, so it
// is given these stand-ins, which pass every call on to the manager registered here once it
// exists and ignore calls until then (the delegate pushes the current sound settings at start-up).
// Main thread only.

#include "settings/SettingsServices.h"

namespace ploxen::LiveSettingsTargets {

SoundSettingsTarget& sound();
MemoryManagerService& memoryManager();
LocalLLMRuntimeService& localLLM();
UserAnswerWaitTarget& userAnswerWait();

// Null unregisters.
void registerSound(SoundSettingsTarget* target);
void registerMemoryManager(MemoryManagerService* service);
void registerLocalLLM(LocalLLMRuntimeService* runtime);
// Empty unregisters.
void registerUserAnswerWait(std::function<std::function<void()>()> hold);

}  // namespace ploxen::LiveSettingsTargets
