/*
 * Two pure functions narrow a requested choice while local privacy mode is on and hand it back
 * unchanged while it is off; the caller's own value is not altered, so the choice survives the
 * mode.
 */
#include "settings/LocalPrivacyPolicy.h"

namespace ploxen::LocalPrivacyPolicy {

STTProviderType effectiveProvider(STTProviderType selectedProvider, bool localPrivacyModeEnabled)
{
    if (localPrivacyModeEnabled && selectedProvider != STTProvider::canonicalLocalProvider)
        return STTProvider::canonicalLocalProvider;
    return selectedProvider;
}

CloudDictationPostProcessingMode effectivePostProcessingMode(CloudDictationPostProcessingMode requestedMode,
                                                             bool localPrivacyModeEnabled)
{
    return localPrivacyModeEnabled ? CloudDictationPostProcessingMode::fast : requestedMode;
}

}  // namespace ploxen::LocalPrivacyPolicy
