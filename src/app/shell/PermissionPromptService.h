#pragma once

// Permission prompts and the Fn system-action warning.

#include <QString>

#include <functional>

namespace ploxen {

class PermissionPromptService {
public:
    virtual ~PermissionPromptService() = default;
    virtual void requestAccessibilityPermissionsIfNeeded(bool /*prompt*/, const QString& /*trigger*/) {}
    // Asks for the microphone when it was never granted (throttled; never while onboarding owns the
    // prompts); `trigger` labels the log.
    virtual void requestMicrophonePermissionsIfNeeded(const QString& /*trigger*/) {}
    virtual void handleOnboardingPromptOwnerActivated() {}
    virtual void handleOnboardingPromptOwnerDeactivated() {}
    // Calls `showWarning` with the warning text when the system's Fn action conflicts and `when`
    // allows showing it now.
    virtual void checkFnSystemActionIfNeeded(bool /*when*/, std::function<void(const QString&)> /*showWarning*/) {}
};

}  // namespace ploxen
