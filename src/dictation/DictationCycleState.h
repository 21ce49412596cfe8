#pragma once

// The state of the one dictation cycle that is current: the recording session, the cycle's
// identity and account, its transcription and processing, what was captured at recording time and
// the AI presentation it drives. The application delegate holds it (its state extends this one)
// and the recording cycle reads and changes it, both on the main thread only. Times are points on
// the monotonic clock unless a field says otherwise.

#include "delivery/RecentDictationDecisionBuffer.h"
#include "dictation/AIUIOwner.h"
#include "dictation/DictationCycle.h"
#include "dictation/DictationHeartbeat.h"
#include "dictation/DictationLifecycleStage.h"
#include "dictation/DictationProcessingState.h"
#include "dictation/InputMode.h"
#include "dictation/PendingRecordingStart.h"
#include "dictation/RecordingSessionCoordinator.h"
#include "input/capture/CapturedTextSnapshot.h"
#include "input/capture/ExactTextReplacementTarget.h"
#include "platform/CancellationToken.h"
#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"
#include "records/AudioCaptureEvidence.h"
#include "settings/AccountDataScope.h"
#include "settings/TranslationTargetLanguage.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace ploxen {

// The handle of a running task: cancelling it asks the task to stop at its next await.
using TaskHandle = CancellationToken;

// How the overlay presentation of the current cycle ended: not yet, collapsed after the first
// injection of delivered text, or any other way.
enum class OverlayCompletionState { pending, injectedCollapsed, finished };
enum class ResearchUIState { idle, clarifying, searching, synthesizing, presenting, failed };
enum class AICommandPresentationState { idle, running, presenting, completed, failed };

// Raw values, equal to the case names; parsing accepts exactly those.
QString toString(ResearchUIState value);
std::optional<ResearchUIState> researchUIStateFromString(const QString& raw);
QString toString(AICommandPresentationState value);
std::optional<AICommandPresentationState> aiCommandPresentationStateFromString(const QString& raw);

struct DictationCycleState {
    // --- Recording session (one recording at a time) --------------------------------------
    RecordingSessionCoordinator<InputMode, RecordingTriggerSource> recordingSessionCoordinator{
        InputMode::dictation, RecordingTriggerSource::hotkey};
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
    // Without such a place: the window the recording began in, when it offers no accessible text
    // (a terminal); the text is pasted there with that window's own keystroke.
    std::optional<DesktopWindow> capturedExternalDeliveryWindow;
    bool capturedHadEditableFocusAtRecordingStart = false;
    std::optional<RunningApplicationInfo> qaAutomationPreferredExternalAppOverride;
    std::optional<TranslationTargetLanguage> translateTargetAtRecordingStart;
    std::optional<QDateTime> aiCommandCycleStartedAt;
    bool didPrewarmRepairDictationCleanupForCurrentRecording = false;
    std::vector<float> audioLevelSamples;
    static constexpr int maxAudioLevelSamples = 100;
    AudioCaptureEvidence lastAudioCaptureEvidence = AudioCaptureEvidence::empty();
    int startupDictationAttemptCount = 0;
    SteadyTime appLaunchDate{};

    // --- Dictation cycle identity ----------------------------------------------------------
    // The cycle opened at recording start; it stays current after it ends, until the next opens.
    std::optional<DictationCycleID> currentDictationCycleID;
    DictationCycleFinalizer dictationCycleFinalizer;
    // The account the current cycle belongs to.
    AccountDataLease dictationAccountLease;
    OverlayCompletionState overlayCompletionState = OverlayCompletionState::pending;

    // --- Transcription and processing ------------------------------------------------------
    std::optional<QByteArray> lastAudioData;
    std::optional<QUuid> currentAudioFileId;
    int retryCount = 0;
    static constexpr int maxRetries = 1;
    std::optional<TaskHandle> polishTask;
    std::optional<TaskHandle> activeSTTTask;
    std::optional<QUuid> activeSTTTaskToken;
    // The last cycle whose audio reached the managed cloud route; never cleared.
    std::optional<DictationCycleID> managedSTTCycleID;
    std::optional<SteadyTime> managedCloudPhaseStartedAt;
    // Lifecycle stage and its reason, the pending job and the mode being transcribed.
    DictationProcessingState processing;
    std::shared_ptr<DictationHeartbeat> dictationHeartbeat;
    TimerHandle processingWatchdogTimer;
    std::optional<SteadyTime> processingStartedAt;
    std::optional<SteadyTime> processingLastProgressAt;
    // A confirmation of this cycle's is on screen: the user decides, nothing is processing. The
    // watchdog of that cycle then counts neither a stall nor its wall time.
    std::optional<DictationCycleID> processingWatchdogHeldFor;
    int processingWatchdogHolds = 0;
    std::optional<SteadyTime> processingWatchdogHeldSince;
    double processingExpectedDurationSeconds = 0;
    std::optional<Date> lastTranscriptionFailureAt;
    std::optional<QString> lastTranscriptionFailureMessage;
    ModelReloadFlag modelReload;
    StillProcessingHintThrottle stillProcessingHint;
    // The delivery decisions of recent dictations; forgotten when the account changes.
    RecentDictationDecisionBuffer recentDictationDecisionBuffer;

    // --- AI command and research presentation ------------------------------------------------
    ResearchUIState researchUIState = ResearchUIState::idle;
    std::optional<QUuid> activeResearchSessionId;
    std::optional<QUuid> currentResearchSessionId;
    std::set<QUuid> overlayOnlyResearchSessionIds;
    std::set<QUuid> finishedResearchSessionIds;
    AICommandPresentationState aiCommandPresentationState = AICommandPresentationState::idle;
    std::optional<QUuid> aiInteractionToken;
    std::uint64_t aiResearchCancelEpoch = 0;
    AIUIOwner aiUIOwner = AIUIOwner::overlay;
    std::optional<QUuid> visibleAICommandFailureResetToken;
    std::optional<TaskHandle> pendingNotchVisibilityGuardTask;
};

}  // namespace ploxen
