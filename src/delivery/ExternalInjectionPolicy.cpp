#include "delivery/ExternalInjectionPolicy.h"

#include "delivery/SupportedBrowser.h"

namespace ploxen::ExternalInjectionPolicy {

bool shouldKeepOutputInsideTuskelForHotkeyConflict(HotkeyType currentHotkey, HotkeyInputState hotkeyInputState,
                                                    bool hotkeyConflictLikely)
{
    if (currentHotkey != HotkeyType::fn)
        return false;
    return hotkeyInputState == HotkeyInputState::fnConflictDegraded || hotkeyConflictLikely;
}

bool shouldBlockBrowserGuessWithoutEditableEvidence(bool confirmedEditable, bool recentExternalEditableFocus,
                                                    const std::optional<QString>& preferredExternalAppBundleIdentifier)
{
    return !confirmedEditable && !recentExternalEditableFocus
           && SupportedBrowsers::from(preferredExternalAppBundleIdentifier).has_value();
}

bool shouldAttemptExternalInjection(bool confirmedEditable, bool recentExternalEditableFocus, bool hasPreviousExternalApp,
                                    bool requireConfirmedEditableTarget,
                                    const std::optional<QString>& preferredExternalAppBundleIdentifier)
{
    if (confirmedEditable || recentExternalEditableFocus)
        return true;
    if (SupportedBrowsers::from(preferredExternalAppBundleIdentifier))
        return false;
    if (requireConfirmedEditableTarget)
        return false;
    return hasPreviousExternalApp;
}

}  // namespace ploxen::ExternalInjectionPolicy
