#pragma once

// The settings store's handles on speech recognition in the running application. The store is
// built before the provider registry, the transcription manager and the wake-phrase listener
// (which read the store when they are made), so these pass calls on only once those exist and
// ignore them until then. Main thread only.

#include "settings/SettingsServices.h"

namespace ploxen {
class TranscriptionManager;
}

namespace ploxen::LiveSpeechSettingsTargets {

ProviderSettingsTarget& providers();
ProviderStatusTarget& providerStatus();
SpeechCacheMaintenance& speechCaches();
TranscriptionSettingsTarget& transcription();
WakeWordSettingsTarget& wakeWord();

// Null unregisters.
void registerTranscriptionManager(TranscriptionManager* manager);
void registerWakeWordListener(WakeWordSettingsTarget* listener);

}  // namespace ploxen::LiveSpeechSettingsTargets
