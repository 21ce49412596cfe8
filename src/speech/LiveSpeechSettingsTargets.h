#pragma once

// The settings store's handles on speech recognition in the running application. The store is
// built before the provider registry (which reads the store when it is made), so these pass calls
// on only once the registry exists and ignore them until then. Main thread only.

#include "settings/SettingsServices.h"

namespace ploxen::LiveSpeechSettingsTargets {

ProviderSettingsTarget& providers();
ProviderStatusTarget& providerStatus();
SpeechCacheMaintenance& speechCaches();

}  // namespace ploxen::LiveSpeechSettingsTargets
