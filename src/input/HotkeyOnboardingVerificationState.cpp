/*
 * Converts the onboarding check's states to their raw strings and back. Both directions search one
 * table, so a string written by one is recognised by the other.
 */
#include "input/HotkeyOnboardingVerificationState.h"

#include "platform/RawValues.h"

namespace ploxen {
namespace {

// The row count is part of the type: a new state needs its own row here and a larger count.
constexpr std::array<std::pair<HotkeyOnboardingVerificationState, const char*>, 4> kHotkeyOnboardingVerificationStateRawValues{{
    {HotkeyOnboardingVerificationState::idle, "idle"},
    {HotkeyOnboardingVerificationState::pending, "pending"},
    {HotkeyOnboardingVerificationState::verified, "verified"},
    {HotkeyOnboardingVerificationState::failedConflict, "failedConflict"},
}};

}  // namespace

QString toString(HotkeyOnboardingVerificationState value) { return rawValue(kHotkeyOnboardingVerificationStateRawValues, value); }

std::optional<HotkeyOnboardingVerificationState> hotkeyOnboardingVerificationStateFromString(const QString& raw) { return caseForRawValue(kHotkeyOnboardingVerificationStateRawValues, raw); }

}  // namespace ploxen
