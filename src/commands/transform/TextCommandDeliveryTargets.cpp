/*
 * Decides between typing a text into an application and showing it in a panel, by walking from the
 * strongest evidence to the weakest and returning at the first rule that applies. The order of the
 * checks is therefore part of the rules, and the evidence callbacks after a decided rule are not
 * called.
 */
#include "commands/transform/TextCommandDeliveryTargets.h"

#include "delivery/ExternalInjectionPolicy.h"
#include "platform/Log.h"

namespace ploxen {

namespace TextCommandDeliveryTargets {

TextCommandDeliveryTarget forTextCommand(const TextCommandDeliveryEvidence& e, bool autoInject, bool hasStrongSelectionEvidence)
{
    if (!autoInject)
        return TextCommandDeliveryTarget::panel;
    // This stands before the evidence checks, so even an editable focus cannot override a hotkey
    // conflict.
    if (ExternalInjectionPolicy::shouldKeepOutputInsideTuskelForHotkeyConflict(e.currentHotkey, e.hotkeyInputState, e.hotkeyConflictLikely))
        return TextCommandDeliveryTarget::panel;
    if (e.focusedElementEditable())
        return TextCommandDeliveryTarget::inject;
    // The remembered focus counts only while the capture is current; an older recording says
    // nothing about where the user is now.
    if (e.recordingCaptureIsCurrent && e.capturedHadEditableFocusAtRecordingStart)
        return TextCommandDeliveryTarget::inject;
    // A strong selection returns before the browser rule below, so text selected in a browser can
    // still be replaced there.
    if (hasStrongSelectionEvidence) {
        LogLine(QStringLiteral("[TextCommandDelivery]")).text(QStringLiteral("Selection evidence present -> preferring external injection"));
        return TextCommandDeliveryTarget::inject;
    }
    // The application seen by the current recording wins; otherwise the present one is looked up,
    // and there may be none.
    const std::optional<RunningApplicationInfo> preferred = e.recordingCaptureIsCurrent && e.capturedPreferredExternalApp
                                                                ? e.capturedPreferredExternalApp
                                                                : e.preferredExternalAppForInjection();
    const bool recentEditable = e.hasRecentExternalEditableFocus() || (e.recordingCaptureIsCurrent && e.capturedHadEditableFocusAtRecordingStart);
    const std::optional<QString> bundle = preferred ? std::optional(preferred->bundleIdentifier) : std::nullopt;
    // The block must come before the general attempt rule, which is asked only for targets that
    // passed it.
    if (ExternalInjectionPolicy::shouldBlockBrowserGuessWithoutEditableEvidence(false, recentEditable, bundle)) {
        LogLine(QStringLiteral("[TextCommandDelivery]")).text(QStringLiteral("Blocking browser guess without editable focus evidence"));
        return TextCommandDeliveryTarget::panel;
    }
    return ExternalInjectionPolicy::shouldAttemptExternalInjection(false, recentEditable, e.hasLikelyExternalInjectionTarget(preferred), false,
                                                                   bundle)
               ? TextCommandDeliveryTarget::inject
               : TextCommandDeliveryTarget::panel;
}

TextCommandDeliveryTarget forMessageCompose(const TextCommandDeliveryEvidence& e, bool autoInject)
{
    if (!autoInject)
        return TextCommandDeliveryTarget::panel;
    // Unlike a text command, a composed message may go into this application's own input, so that
    // is asked first.
    if (e.shouldInjectIntoActivePloxenInput())
        return TextCommandDeliveryTarget::inject;
    if (e.focusedElementEditable())
        return TextCommandDeliveryTarget::inject;
    // A focus that could not be read in time is no reason to keep the message from the field
    // the recording began in: it goes there, as a dictation's text does.
    if (e.recordingCaptureIsCurrent && e.capturedHadEditableFocusAtRecordingStart)
        return TextCommandDeliveryTarget::inject;
    return TextCommandDeliveryTarget::panel;
}

}  // namespace TextCommandDeliveryTargets

}  // namespace ploxen
