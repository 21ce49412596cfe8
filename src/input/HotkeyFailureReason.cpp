/*
 * Translates failure reasons to their raw texts and back, with one table serving both directions
 * so that they cannot drift apart.
 */
#include "input/HotkeyFailureReason.h"

#include "platform/RawValues.h"

namespace ploxen {
namespace {

// A new case needs a row here and a higher count. Surplus rows do not compile, but a count set too
// high leaves a row with a null text.
constexpr std::array<std::pair<HotkeyFailureReason, const char*>, 8> kHotkeyFailureReasonRawValues{{
    {HotkeyFailureReason::none, "none"},
    {HotkeyFailureReason::dedupSuppressed, "dedup_suppressed"},
    {HotkeyFailureReason::processingLocked, "processing_locked"},
    {HotkeyFailureReason::bindingMismatch, "binding_mismatch"},
    {HotkeyFailureReason::stateGuardSuppressed, "state_guard_suppressed"},
    {HotkeyFailureReason::tapDisabled, "tap_disabled"},
    {HotkeyFailureReason::eventTapCreationFailed, "event_tap_creation_failed"},
    {HotkeyFailureReason::delegateNotDispatched, "delegate_not_dispatched"},
}};

}  // namespace

QString toString(HotkeyFailureReason value) { return rawValue(kHotkeyFailureReasonRawValues, value); }

std::optional<HotkeyFailureReason> hotkeyFailureReasonFromString(const QString& raw) { return caseForRawValue(kHotkeyFailureReasonRawValues, raw); }

}  // namespace ploxen
