#pragma once

#include "app/shell/AccessibilityTrust.h"
#include "app/shell/MicrophonePermissionCoordinator.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

// The application delegate's two ways to ask for a system permission. Both stay silent while
// onboarding owns the prompts and throttle repeated asks; the accessibility one also waits out a
// window after launch. Main thread only.
class PermissionPromptGate final : public QObject {
    Q_OBJECT
public:
    static constexpr Duration kAccessibilityPromptThrottle = std::chrono::seconds(60);
    static constexpr Duration kMicrophonePromptThrottle = std::chrono::seconds(30);

    // `onboardingPromptOwnerReleased` runs after onboarding gives the prompts back (the welcome
    // popover may show then).
    PermissionPromptGate(const Clock& clock, AccessibilityTrust& accessibility,
                         MicrophonePermissionCoordinator& microphone,
                         std::function<void()> onboardingPromptOwnerReleased = {}, QObject* parent = nullptr);
    ~PermissionPromptGate() override;

    // Whether accessibility is trusted now.
    bool requestAccessibilityPermissionsIfNeeded(bool prompt, const QString& trigger);
    // Fire and forget; the answer is logged.
    void requestMicrophonePermissionsIfNeeded(const QString& trigger);

    void handleOnboardingPromptOwnerActivated();
    void handleOnboardingPromptOwnerDeactivated();

    // The start-up sequence sets the launch deferral and its scheduled prompt; onboarding taking
    // the prompts over cancels both.
    void setStartupPromptDeferral(SteadyTime until, TimerHandle deferredPrompt = {});

    bool isOnboardingPromptOwnerActive() const { return onboardingOwnsPrompts_; }
    std::optional<SteadyTime> startupPromptDeferralUntil() const { return startupPromptDeferralUntil_; }
    std::optional<SteadyTime> lastAccessibilityPromptAttemptAt() const { return lastAccessibilityPrompt_; }
    std::optional<SteadyTime> lastMicrophonePromptAttemptAt() const { return lastMicrophonePrompt_; }
    bool hasDeferredStartupPrompt() const { return deferredStartupPrompt_.isValid(); }

private:
    const Clock& clock_;
    AccessibilityTrust& accessibility_;
    MicrophonePermissionCoordinator& microphone_;
    std::function<void()> onboardingPromptOwnerReleased_;

    bool onboardingOwnsPrompts_ = false;
    std::optional<SteadyTime> startupPromptDeferralUntil_;  // none: the distant past
    TimerHandle deferredStartupPrompt_;
    std::optional<SteadyTime> lastAccessibilityPrompt_;
    std::optional<SteadyTime> lastMicrophonePrompt_;
};

}  // namespace ploxen
