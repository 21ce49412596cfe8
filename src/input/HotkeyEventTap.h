#pragma once

// The life of the session-wide key listener that feeds the hotkey manager: creating it (or the
// application-level fallback monitors when it cannot be created), stopping and restarting, the
// periodic liveness check and its repair, the system's "listener disabled" notices with an
// exponential backoff, the clean-up around sleep and wake, and the workspace observers that
// feed press-time capture. The listener only listens; every failure degrades to something that
// still delivers key events, and a repair never runs twice at once.
//
// Main thread only. Built before the manager (the manager needs it as a service) and attached to
// it right after.

#include "input/HotkeyManagerServices.h"
#include "platform/GlobalKeyListener.h"
#include "platform/ModifierProbe.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class HotkeyManager;

class HotkeyEventTap final : public HotkeyTapLifecycle {
public:
    static constexpr double eventTapDisableRecoveryResetWindow = 20;
    static constexpr double eventTapDisableRecoveryMaxBackoff = 30;
    static constexpr double recoveryFlagClearDelay = 0.75;
    static constexpr double restartDelay = 0.1;
    static constexpr double livenessRestartMinimumSpacing = 5;
    static constexpr int livenessUnrecoverableThreshold = 4;
    static constexpr double wakeRecoveryThrottle = 1.5;
    static constexpr double fnConflictWindow = 1.5;

    struct Services {
        Scheduler* scheduler = nullptr;
        GlobalKeyListener* listener = nullptr;
        Workspace* workspace = nullptr;
        // Press-time capture's record of the application to paste back into.
        std::function<void(const RunningApplicationInfo&, const QString& reason)> updateLastKnownExternalApp;
        // The keyboard as it is now: a restart reads whether a held trigger key went up meanwhile.
        const ModifierProbe* modifierProbe = nullptr;
    };

    explicit HotkeyEventTap(Services services);
    ~HotkeyEventTap() override;

    void attach(HotkeyManager& manager) { manager_ = &manager; }

    void start();
    void stop();
    // Stops and starts again 0.1 s later. A press the delegate has been told of outlives it: the
    // new listener hears its release, and a release that came while no listener was there is
    // read from the keyboard once the listener is back.
    void restart() override;
    // The liveness check; cheap, meant for a periodic timer.
    void ensureEventTapAlive();
    bool isEventTapEnabled() const;
    void handleEventTapDisabled(EventTapDisabledType type) override;
    void handleSystemWillSleep();
    void handleSystemDidWake();
    void logHealth();

    bool isRecoveringFromTapDisable() const { return isRecoveringFromTapDisable_; }
    int eventTapDisableBurstCount() const { return eventTapDisableBurstCount_; }
    int livenessFailureStreak() const { return livenessFailureStreak_; }
    bool isEventTapUnrecoverable() const { return isEventTapUnrecoverable_; }
    bool hasWorkspaceObservers() const { return activationObserver_.has_value(); }

    // --- Injection entries --------------------------------------------------------------------
    void simulateSystemWillSleepForTesting() { handleSystemWillSleep(); }
    void simulateSystemDidWakeForTesting() { handleSystemDidWake(); }
    void resetWakeRecoveryThrottleForTesting() { lastWakeRecoveryAt_.reset(); }
    // Goes through the same queue as the listener's notices.
    void enqueueEventTapDisabledForTesting(EventTapDisabledType type = EventTapDisabledType::byTimeout);
    // When set, replaces the restart at the end of a wake recovery.
    std::function<void()> wakeRecoveryHandlerForTesting;

private:
    void stop(bool keepHeldPress);
    void endPressReleasedDuringRestart();
    void installWorkspaceObservers();
    void removeWorkspaceObservers();
    void onListenerEvent(const MonitoredKeyEvent& event);
    double secondsSince(const std::optional<SteadyTime>& then) const;

    Services services_;
    HotkeyManager* manager_ = nullptr;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);

    std::optional<Workspace::Token> activationObserver_;
    std::optional<Workspace::Token> willSleepObserver_;
    std::optional<Workspace::Token> didWakeObserver_;

    std::optional<SteadyTime> lastEventTapDisableAt_;
    bool isRecoveringFromTapDisable_ = false;
    int eventTapDisableBurstCount_ = 0;
    std::optional<SteadyTime> nextEventTapRecoveryAllowedAt_;
    std::optional<SteadyTime> lastLivenessRevivalAt_;
    int livenessFailureStreak_ = 0;
    bool isEventTapUnrecoverable_ = false;
    std::optional<SteadyTime> lastWakeRecoveryAt_;
};

}  // namespace ploxen
