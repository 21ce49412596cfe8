#pragma once

// The last reason a key event produced no delegate call; the runtime health file carries the raw
// value.

#include <QString>

#include <optional>

namespace ploxen {

enum class HotkeyFailureReason {
    none,  // "none"
    dedupSuppressed,  // "dedup_suppressed"
    processingLocked,  // "processing_locked"
    bindingMismatch,  // "binding_mismatch"
    stateGuardSuppressed,  // "state_guard_suppressed"
    tapDisabled,  // "tap_disabled"
    eventTapCreationFailed,  // "event_tap_creation_failed"
    delegateNotDispatched,  // "delegate_not_dispatched"
};

QString toString(HotkeyFailureReason value);
// Only the exact raw values (case-sensitive); anything else gives nothing.
std::optional<HotkeyFailureReason> hotkeyFailureReasonFromString(const QString& raw);

}  // namespace ploxen
