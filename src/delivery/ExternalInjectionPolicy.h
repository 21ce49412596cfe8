#pragma once

// Whether output may go into another application at all: not while the trigger key is likely
// taken by another program (the keystrokes would reach it too), not into a browser without
// evidence of an editable field, and otherwise only with enough evidence of an editable target.
// Pure.

#include "input/HotkeyInputState.h"
#include "settings/HotkeyType.h"

#include <QString>

#include <optional>

namespace ploxen::ExternalInjectionPolicy {

// Only for the Fn trigger: true in the degraded Fn state or when a conflict is likely.
bool shouldKeepOutputInsideTuskelForHotkeyConflict(HotkeyType currentHotkey, HotkeyInputState hotkeyInputState,
                                                    bool hotkeyConflictLikely);
// A browser chosen without any evidence of an editable field.
bool shouldBlockBrowserGuessWithoutEditableEvidence(bool confirmedEditable, bool recentExternalEditableFocus,
                                                    const std::optional<QString>& preferredExternalAppBundleIdentifier);
bool shouldAttemptExternalInjection(bool confirmedEditable, bool recentExternalEditableFocus, bool hasPreviousExternalApp,
                                    bool requireConfirmedEditableTarget,
                                    const std::optional<QString>& preferredExternalAppBundleIdentifier);

}  // namespace ploxen::ExternalInjectionPolicy
