#pragma once

// Watches whether global trigger-key capture works and repairs it: classifies the input state
// into a permission or conflict issue and shows its hint on the recording pill, restarts the
// hotkey manager from a 3 s retry timer and other health triggers while capture is not ready (a
// listener that runs is never restarted: at most its input state is read again), and
// stops restarting through a circuit breaker when 7 restart requests fall within 120 s without
// capture becoming ready in between, until one trigger-key press and release proves that capture
// works again. Every outcome reaches the runtime health file with a trigger text saying why.
//
// Main thread only. The application delegate owns one and forwards its triggers.

#include "input/HotkeyInputState.h"
#include "input/PermissionIssueKind.h"
#include "platform/Scheduler.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

QString toString(PermissionIssueKind value);
// The hint the pill shows for the issue.
QString hintText(PermissionIssueKind value);
// The issue behind a capture state; none when capture is ready.
std::optional<PermissionIssueKind> resolveHotkeyIssue(HotkeyInputState state, bool isAccessibilityTrusted);

class HotkeyHealthMonitor {
public:
    static constexpr double retryInterval = 3;
    static constexpr double recoveryAttemptWindow = 120;
    static constexpr int recoveryAttemptsAllowed = 6;
    static constexpr double postRestartDelay = 0.25;
    static constexpr double permissionHintRepeatInterval = 8;

    // What the monitor reads and drives; every member must be set.
    struct Operations {
        std::function<bool()> isRecording;
        // Drops the chord starts and release stops that wait: called right before a restart,
        // which forgets the keys held; a chord held through a check without one is kept.
        std::function<void()> cancelArmedChords;
        std::function<bool()> isAccessibilityTrusted;
        std::function<HotkeyInputState()> inputState;
        std::function<bool()> isRunning;
        std::function<bool()> eventTapCreated;
        std::function<int()> microphoneAuthorizationStatus;  // 0 not determined … 3 authorized
        std::function<void()> restartHotkeyManager;
        // Has the manager compute its input state again from the current trust.
        std::function<void()> refreshInputState;
        std::function<void(bool prompt, const QString& trigger)> requestAccessibilityPermissions;
        std::function<bool()> hasCompletedOnboarding;
        std::function<bool()> isOnboardingPromptOwnerActive;
        std::function<void(PermissionIssueKind, const std::optional<QString>& detail)> showPermissionHint;
        std::function<void(const QString& trigger)> updateRuntimeHealthFile;
    };

    HotkeyHealthMonitor(Scheduler& scheduler, Operations operations);
    ~HotkeyHealthMonitor();

    void startAccessibilityRetryTimer();
    bool isRetryTimerRunning() const { return retryTimer_.isValid(); }
    void evaluateHotkeyHealth(const QString& trigger);
    // Books a restart; false when the circuit is open or opens now.
    bool registerHotkeyRecoveryAttempt(const QString& trigger);
    void closeHotkeyRecoveryCircuitIfPossible(const QString& trigger);
    void updateHotkeyHealthUI(const QString& trigger);

    // The trigger key's press and release as the delegate sees them: a press while the circuit is
    // open is noted, the release after it closes the circuit.
    void hotkeyPressed();
    void hotkeyReleased();

    bool isCircuitOpen() const { return circuitOpenedAt_.has_value(); }
    int recoveryAttemptCount() const { return int(attempts_.size()); }
    bool pressSeenWhileCircuitOpen() const { return pressSeenWhileCircuitOpen_; }

private:
    void scheduleRetryTick();
    void pruneHotkeyRecoveryAttempts(SteadyTime now);

    Scheduler& scheduler_;
    Operations ops_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);

    TimerHandle retryTimer_;
    quint64 retryGeneration_ = 0;
    std::deque<SteadyTime> attempts_;
    std::optional<SteadyTime> circuitOpenedAt_;
    bool circuitHintShown_ = false;
    bool pressSeenWhileCircuitOpen_ = false;
    std::optional<HotkeyInputState> lastObservedInputState_;
    // The trigger and state of the last "Hotkey health" line.
    QString lastLoggedHealth_;
    // The trigger of the last skipped prompt while onboarding owns it; cleared once it prompts.
    QString lastSkippedPromptTrigger_;
    std::optional<PermissionIssueKind> lastPermissionHintIssue_;
    std::optional<SteadyTime> lastPermissionHintAt_;
};

}  // namespace ploxen
