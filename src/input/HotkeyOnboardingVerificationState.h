#pragma once

// Progress of the onboarding check that the chosen trigger key reaches the application.

#include <QString>

#include <optional>

namespace ploxen {

enum class HotkeyOnboardingVerificationState {
    idle,  // "idle"
    pending,  // "pending"
    verified,  // "verified"
    failedConflict,  // "failedConflict"
};

QString toString(HotkeyOnboardingVerificationState value);
// Only the exact raw values (case-sensitive); anything else gives nothing.
std::optional<HotkeyOnboardingVerificationState> hotkeyOnboardingVerificationStateFromString(const QString& raw);

}  // namespace ploxen
