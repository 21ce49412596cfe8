#pragma once

// Three repairs the health heartbeat runs every 15 s, in this order, for states that otherwise only
// a restart would clear:
//   the Fn dispatch watchdog  — the Fn key went down physically but the delegate never heard of it
//                               (a raw key-down more than 1.2 s and at most 4 s old, at most one
//                               recovery per key-down, recoveries at least 10 s apart);
//   the recording release guard — a hold-to-talk recording still runs although the key is up;
//   the AI presentation guard — the notch owns an AI presentation but shows nothing (repaired when
//                               the breach still holds more than 1 s after it was first seen).
// Main thread only; time comes from the clock it is given.

#include "platform/Clock.h"

#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

class RuntimeHealthGuards {
public:
    struct FnWatchdogInputs {
        bool isRecording = false;
        bool isProcessing = false;
        bool triggerKeyIsFn = false;
        std::optional<SteadyTime> lastRawFnDownObservedAt;
        std::optional<SteadyTime> lastHotkeyDelegateDispatchAt;
    };
    struct ReleaseGuardInputs {
        bool isRecording = false;
        bool isLockedRecording = false;
        bool isHotkeyTrigger = false;
        bool requiresPhysicalHotkeyRelease = false;
        bool managerReportsKeyDown = false;
        bool engineIsIdle = false;
        bool hotkeyIsPhysicallyDown = false;
        std::optional<SteadyTime> recordingStartTime;
    };
    struct AIPresentationInputs {
        bool isRecording = false;
        bool isProcessing = false;
        bool hasActiveResearchSession = false;
        bool overlayAIPresentationHidden = false;
        bool compactNotchPresentationEnabled = false;
        bool notchAgentWorkingVisible = false;
        bool notchOwnsAIPresentation = false;
        bool aiOwnerIsNotch = false;
    };

    struct Operations {
        std::function<FnWatchdogInputs()> fnWatchdogInputs = [] { return FnWatchdogInputs{}; };
        std::function<ReleaseGuardInputs()> releaseGuardInputs = [] { return ReleaseGuardInputs{}; };
        std::function<AIPresentationInputs()> aiPresentationInputs = [] { return AIPresentationInputs{}; };
        std::function<void()> markDelegateDispatchMissing = [] {};
        std::function<void(const QString& trigger)> evaluateHotkeyHealth = [](const QString&) {};
        std::function<void(const QString& trigger)> updateRuntimeHealthFile = [](const QString&) {};
        std::function<void()> stopRecording = [] {};
        std::function<void(const QString& reason)> recoverAIUIPresentation = [](const QString&) {};
    };

    static constexpr double fnWindowLowerSeconds = 1.2;
    static constexpr double fnWindowUpperSeconds = 4.0;
    static constexpr double fnRecoverySpacingSeconds = 10.0;
    static constexpr double aiBreachSeconds = 1.0;

    RuntimeHealthGuards(const Clock& clock, Operations operations);

    void runPlainFnDispatchWatchdogIfNeeded();
    void runRecordingReleaseRecoveryGuardIfNeeded();
    void runAIUIRecoveryGuardIfNeeded();

    // Whether a missed release leaves a recording to stop: a running, unlocked hold-to-talk
    // recording of the trigger key, while neither the manager nor the keyboard has the key down
    // and the Fn engine is idle.
    static bool shouldRecoverRelease(const ReleaseGuardInputs& inputs);

    std::optional<SteadyTime> lastFnWatchdogObservedAt() const { return lastFnWatchdogObservedAt_; }
    std::optional<SteadyTime> aiUIRecoveryBreachStartedAt() const { return aiUIRecoveryBreachStartedAt_; }

private:
    const Clock& clock_;
    Operations ops_;
    std::optional<SteadyTime> lastFnWatchdogObservedAt_;
    std::optional<SteadyTime> lastFnWatchdogRecoveryAt_;
    std::optional<SteadyTime> aiUIRecoveryBreachStartedAt_;
};

}  // namespace ploxen
