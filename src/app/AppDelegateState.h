#pragma once

// The application delegate's stored state, grouped by concern. Every field starts at its initial
// value here; the operations that change them live with the delegate's parts (start-up,
// activation and termination, trigger-key actions, the recording cycle). Dates are points on the
// monotonic clock unless they are printed as wall-clock time.

#include "input/HotkeyInputState.h"
#include "app/AppDelegateTypes.h"
#include "commands/AICommandPresentationDeduper.h"
#include "dictation/DictationCycleState.h"
#include "platform/CancellationToken.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace ploxen {

// The distant past, for throttle and deferral dates that have never been set.
inline constexpr SteadyTime kDistantPast = SteadyTime::min();

// The cycle's state (recording session, identity, transcription, AI presentation) comes from the
// dictation cycle; the rest is the delegate's own.
struct AppDelegateState : DictationCycleState {
    // --- Loading pill sequence ---------------------------------------------------------------
    std::optional<TaskHandle> loadingPillSequenceTask;
    std::vector<QString> loadingPillSequence;
    int loadingPillSequenceIndex = 0;
    LoadingPillContext loadingPillContext = LoadingPillContext::general;
    QString lastLoadingPillText;
    std::optional<QString> lastLoadingPillSource;
    SteadyTime lastLoadingPillUpdateAt = kDistantPast;
    int loadingPillEpoch = 0;
    static constexpr double loadingPillMinimumDwellSeconds = 0.9;

    // --- AI command and research presentation ------------------------------------------------
    std::optional<SteadyTime> aiUIRecoveryBreachStartedAt;
    AICommandPresentationDeduper aiCommandPresentationDeduper;
    static constexpr bool researchUsesOverlayOnlyIndicator = true;
    static constexpr std::uint64_t aiCommandActivationDelayNs = 220'000'000;
    static constexpr std::uint64_t aiCommandReleaseGraceNs = 240'000'000;

    // --- In-app text inputs ------------------------------------------------------------------
    std::optional<PloxenTextInputTarget> activePloxenTextInputTarget;
    std::optional<SteadyTime> lastPloxenTextInputFocusAt;

    // --- Hotkey health and recovery ----------------------------------------------------------
    std::vector<SteadyTime> hotkeyRecoveryAttempts;
    std::optional<SteadyTime> hotkeyRecoveryCircuitOpenedAt;
    bool hotkeyCircuitHintShown = false;
    bool hotkeyRecoveryPressSeenWhileCircuitOpen = false;
    std::optional<HotkeyInputState> lastObservedHotkeyInputState;
    std::optional<SteadyTime> lastHotkeyPermissionToastAt;
    std::optional<SteadyTime> lastFnWatchdogRecoveryAt;
    std::optional<SteadyTime> lastFnWatchdogObservedAt;
    std::optional<SteadyTime> lastEventTapUnrecoverableHintAt;

    // --- Start-up, prompts and warm-up -------------------------------------------------------
    std::optional<SteadyTime> lastAccessibilityPromptAttemptAt;
    std::optional<SteadyTime> lastMicrophonePromptAttemptAt;
    SteadyTime startupPromptDeferralUntil = kDistantPast;
    bool pendingMenuBarWelcomePopoverPresentation = false;
    bool isOnboardingPromptOwnerActive = false;
    bool didShowStartupNotchIntro = false;
    bool launchIntroOwnsStartupVisuals = false;
    // The warm-up's tasks are the start-up warm-up coordinator's.
    bool startupWarmupStatusActive = false;
    static constexpr double startupWarmupReadyPulseSeconds = 1.1;
    std::optional<SteadyTime> lastDidBecomeActiveWarmupAt;
    static constexpr double didBecomeActiveWarmupCooldown = 30.0;
    static constexpr std::uint64_t startupDictationReleaseGraceNs = 320'000'000;
    std::optional<QString> lastAgentManagedCloudSignature;
};

}  // namespace ploxen
