#pragma once

#include "records/CloudTextPreset.h"
#include "records/STTProviderType.h"

namespace ploxen {

// What local privacy mode leaves of a choice: with it on, speech is recognised on the device and
// the cloud clean-up does no more than the fast stage.
namespace LocalPrivacyPolicy {

// The selected provider, or the on-device provider when privacy mode is on and the selected one
// is not on the device. The provider registry asks this for every dictation.
STTProviderType effectiveProvider(STTProviderType selectedProvider, bool localPrivacyModeEnabled);
// The requested mode, or `fast` whenever privacy mode is on.
CloudDictationPostProcessingMode effectivePostProcessingMode(CloudDictationPostProcessingMode requestedMode,
                                                             bool localPrivacyModeEnabled);

}  // namespace LocalPrivacyPolicy

}  // namespace ploxen
