#pragma once

// The application delegate's stored state, grouped by concern. Every field starts at its initial
// value here; the operations that change them live with the delegate's parts (start-up,
// activation and termination, trigger-key actions, the recording cycle). Dates are points on the
// monotonic clock unless they are printed as wall-clock time.

#include "input/HotkeyInputState.h"
#include "app/AppDelegateTypes.h"
#include "settings/TranslationTargetLanguage.h"
#include "records/AudioCaptureEvidence.h"
#include "input/capture/CapturedTextSnapshot.h"
#include "input/capture/ExactTextReplacementTarget.h"
#include "delivery/RecentDictationDecisionBuffer.h"
#include "dictation/DictationCycle.h"
#include "dictation/DictationFailure.h"
#include "dictation/DictationLifecycleStage.h"
#include "dictation/PendingRecordingStart.h"
#include "dictation/PendingTranscriptionJob.h"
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

// The handle of a running task: cancelling it asks the task to stop at its next await.
using TaskHandle = CancellationToken;

// The distant past, for throttle and deferral dates that have never been set.
inline constexpr SteadyTime kDistantPast = SteadyTime::min();

struct AppDelegateState {
    // --- Recording session (one recording at a time) --------------------------------------
    bool isRecording = false;
    bool isLockedRecording = false;
    std::optional<PendingRecordingStart<InputMode, RecordingTriggerSource>> pendingRecordingStart;
    InputMode currentInputMode = InputMode::dictation;
    RecordingTriggerSource currentRecordingTrigger = RecordingTriggerSource::hotkey;
    bool currentRecordingRequiresPhysicalHotkeyRelease = false;
    std::optional<SteadyTime> recordingStartTime;
    double lastRecordingDuration = 0;
    std::optional<QImage> capturedFrontAppIcon;
    std::optional<QString> capturedFrontAppName;
    std::optional<QString> capturedSelection;
    std::optional<CapturedTextSnapshot> capturedSelectionSnapshot;
    std::optional<RunningApplicationInfo> capturedPreferredExternalAppForInjection;
    std::optional<ExactTextReplacementTarget> capturedExternalDeliveryTarget;
    bool capturedHadEditableFocusAtRecordingStart = false;
    std::optional<RunningApplicationInfo> qaAutomationPreferredExternalAppOverride;
    std::optional<TranslationTargetLanguage> translateTargetAtRecordingStart;
    std::optional<QDateTime> aiCommandCycleStartedAt;
    bool didPrewarmRepairDictationCleanupForCurrentRecording = false;
    std::vector<float> audioLevelSamples;
    static constexpr int maxAudioLevelSamples = 100;
    AudioCaptureEvidence lastAudioCaptureEvidence = AudioCaptureEvidence::empty();
    int startupDictationAttemptCount = 0;

    // --- Dictation cycle identity ----------------------------------------------------------
    // The cycle opened at recording start; it stays current after it ends, until the next opens.
    std::optional<DictationCycleID> currentDictationCycleID;
    DictationCycleFinalizer dictationCycleFinalizer;

    // --- Transcription and processing ------------------------------------------------------
    std::optional<QByteArray> lastAudioData;
    std::optional<QUuid> currentAudioFileId;
    int retryCount = 0;
    static constexpr int maxRetries = 1;
    std::optional<TaskHandle> polishTask;
    std::optional<TaskHandle> activeSTTTask;
    std::optional<QUuid> activeSTTTaskToken;
    std::optional<QUuid> managedSTTCycleID;
    std::optional<SteadyTime> managedCloudPhaseStartedAt;
    std::optional<InputMode> activeTranscriptionInputMode;
    std::optional<PendingTranscriptionJob> pendingTranscriptionJob;
    DictationLifecycleStage dictationLifecycleStage = DictationLifecycleStage::idle;
    std::optional<DictationFailureReason> dictationProcessingFailureReason;
    TimerHandle dictationHeartbeatTimer;
    TimerHandle processingWatchdogTimer;
    std::optional<SteadyTime> processingStartedAt;
    std::optional<SteadyTime> processingLastProgressAt;
    double processingExpectedDurationSeconds = 0;
    std::optional<SteadyTime> lastTranscriptionFailureAt;
    std::optional<QString> lastTranscriptionFailureMessage;
    bool isModelReloadInProgress = false;
    std::optional<SteadyTime> lastModelReloadAttemptAt;
    SteadyTime lastProcessingLockedHintAt = kDistantPast;
    static constexpr double processingLockedHintThrottleSeconds = 0.9;
    OverlayCompletionState overlayCompletionState = OverlayCompletionState::pending;
    RecentDictationDecisionBuffer recentDictationDecisionBuffer;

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
    ResearchUIState researchUIState = ResearchUIState::idle;
    std::optional<QUuid> activeResearchSessionId;
    std::optional<QUuid> currentResearchSessionId;
    std::set<QUuid> overlayOnlyResearchSessionIds;
    std::set<QUuid> finishedResearchSessionIds;
    AICommandPresentationState aiCommandPresentationState = AICommandPresentationState::idle;
    std::optional<QUuid> aiInteractionToken;
    std::optional<SteadyTime> aiUIRecoveryBreachStartedAt;
    std::uint64_t aiResearchCancelEpoch = 0;
    static constexpr bool researchUsesOverlayOnlyIndicator = true;
    AIUIOwner aiUIOwner = AIUIOwner::overlay;
    std::optional<QUuid> visibleAICommandFailureResetToken;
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
    SteadyTime appLaunchDate{};
    std::optional<SteadyTime> lastAccessibilityPromptAttemptAt;
    std::optional<SteadyTime> lastMicrophonePromptAttemptAt;
    SteadyTime startupPromptDeferralUntil = kDistantPast;
    bool pendingMenuBarWelcomePopoverPresentation = false;
    bool isOnboardingPromptOwnerActive = false;
    bool didShowStartupNotchIntro = false;
    bool launchIntroOwnsStartupVisuals = false;
    bool startupWarmupStatusActive = false;
    std::optional<TaskHandle> startupWarmupTask;
    std::optional<TaskHandle> startupWarmupHintTask;
    static constexpr double startupWarmupReadyPulseSeconds = 1.1;
    std::optional<SteadyTime> lastDidBecomeActiveWarmupAt;
    static constexpr double didBecomeActiveWarmupCooldown = 30.0;
    static constexpr std::uint64_t startupDictationReleaseGraceNs = 320'000'000;
    std::optional<QString> lastAgentManagedCloudSignature;

    // --- Countdown completion ----------------------------------------------------------------
    std::optional<QUuid> handledCountdownCompletionToken;
    std::optional<QString> pendingCountdownCompletionLabel;
};

}  // namespace ploxen
