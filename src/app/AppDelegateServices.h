#pragma once

// What the application delegate asks of the subsystems around it, one small interface per
// subsystem, holding only the operations the delegate calls (named as those subsystems name
// them). Each subsystem implements its interface when it exists; until then the null forms of
// NullAppDelegateServices stand in. Every operation is called on the main thread.

#include "app/AppDelegateRecords.h"
#include "app/AppDelegateTypes.h"
#include "records/PloxenTextInjectionMode.h"
#include "settings/HotkeyType.h"
#include "settings/TranslationTargetLanguage.h"
#include "audio/AudioEngineDelegate.h"
#include "dictation/completion/DictationLivePreviewTranscript.h"
#include "records/DeliveryResults.h"
#include "input/HotkeyInputState.h"
#include "input/PermissionIssueKind.h"
#include "ui/notch/NotchCommandKind.h"
#include "platform/CancellationToken.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"
#include "research/ResearchRecords.h"

#include <QImage>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ploxen {

class AppDelegate;
class CountdownTimerEngine;
class HotkeyManagerDelegate;
class WorkTimerEngine;
struct ResearchAnswerProgress;
struct ResearchExecutionProgress;
class MemoryManagerService;
class SoundSettingsTarget;

// Account and sign-in.
class AccountSessionService {
public:
    virtual ~AccountSessionService() = default;
    // Starts restoring the saved session in the background; returns at once.
    virtual void beginSavedSessionRestoreIfNeeded() = 0;
};

// Diagnostics: the runtime diagnostics log, the runtime health file and its guards.
class RuntimeDiagnosticsService {
public:
    virtual ~RuntimeDiagnosticsService() = default;
    virtual void bump(const QString& event, const std::optional<QString>& reason, const std::optional<QString>& extra) = 0;
    virtual void startSnapshotTimerIfNeeded() = 0;
    virtual void emitSnapshotNow(const QString& trigger) = 0;
};

class RuntimeHealthService {
public:
    virtual ~RuntimeHealthService() = default;
    // Replaces any running timer with a repeating 15 s timer calling `periodic`.
    virtual void start(std::function<void()> periodic) = 0;
    virtual void stop() = 0;
    // Rewrites the runtime health file with the application's current state.
    virtual void updateRuntimeHealthFile(const QString& trigger) = 0;
    virtual void runPlainFnDispatchWatchdogIfNeeded() = 0;
    virtual void runRecordingReleaseRecoveryGuardIfNeeded() = 0;
    virtual void runAIUIRecoveryGuardIfNeeded() = 0;
};

// The environment-driven automation hooks.
class AutomationHooksService {
public:
    virtual ~AutomationHooksService() = default;
    virtual void scheduleQAAutomationAutorunIfNeeded() = 0;
    virtual void logBetaParityRuntimeContext(const QString& trigger) = 0;
    // Runs one automation-requested dictation of `text` into `targetApp`.
    virtual void processQAAutomationDictation(const QString& text, const RunningApplicationInfo& targetApp) = 0;
};

// The tray item and its menu, the welcome popover and the pill preview window.
class MenuBarService {
public:
    virtual ~MenuBarService() = default;
    virtual void setupMenuBar() = 0;
    // Retitles the version and update entries.
    virtual void refreshUpdateMenuItems() = 0;
    virtual void setRecordingMenuItemTitle(const QString& title) = 0;
    virtual void hidePillComponentPreview() = 0;
    virtual void handleShowPillComponentPreview() = 0;
    virtual void handleTranscriptionRetryRequested(const Notification& notification) = 0;
    virtual void handleTransientProcessingInfoRequested(const Notification& notification) = 0;
    virtual void handleOnboardingDidComplete() = 0;
    virtual void tryPresentPendingMenuBarWelcomePopover(const QString& trigger) = 0;
    virtual void dismissMenuBarWelcomePopover(bool markSeen) = 0;
};

// Work timer and countdown presentation.
class TimerPresentationService {
public:
    virtual ~TimerPresentationService() = default;
    virtual void startWorkTimerPulseTimer() = 0;
    virtual void refreshWorkTimerUI() = 0;
    virtual void presentCountdownCompletionAlert(bool playSound) = 0;
    virtual void hideCountdownPopup() = 0;
};

// Windows: the main ("settings") window, the meeting window and the summary workspace.
class WindowService {
public:
    enum class Presentation { standard };
    virtual ~WindowService() = default;
    virtual void prewarmSummaryWorkspace() = 0;
    virtual void prewarmSettingsWindowIfIdle() = 0;
    virtual void openSettings(Presentation presentation) = 0;
    virtual void hideSettings() = 0;
    virtual void scheduleStartupSettingsRevealIfAppropriate() = 0;
    // Visible windows of the application other than the recording overlay.
    virtual int visibleWindowCountExcludingOverlay() const = 0;
    // Hides every window of the application (it stays in the tray).
    virtual void hideApplication() = 0;
};

// The managed local agent runtime.
class AgentRuntimeService {
public:
    virtual ~AgentRuntimeService() = default;
    // Harmless when none runs; a stopped runtime starts again on demand.
    virtual void stop() = 0;
};

// The notch presentation: the launch intro, the AI presentation's surfaces, the research panel and
// the command hint banner.
class NotchPresentationService {
public:
    virtual ~NotchPresentationService() = default;
    virtual bool isNotchPresentationHidden() const = 0;
    // The launch intro.
    virtual void setLaunchIntroOnHide(std::function<void()> onHide) = 0;
    virtual void showLaunchIntroIfNeeded() = 0;
    virtual void hideLaunchIntroIfVisible(bool immediately) = 0;
    virtual void setAIPresentationPinned(bool pinned, const QString& reason) = 0;
    virtual void cancelAndHide(bool force) = 0;
    // Hands the AI command presentation to `owner` for `phase` (a later main-thread task).
    virtual void applyAIUIOwner(AIUIOwner owner, const QString& phase, const std::optional<QUuid>& token) = 0;
    virtual void cancelPendingResearchOwnerTransition(const QString& reason) = 0;
    virtual void dismissResearchPanelForNewCommand() = 0;
    virtual void showCommandHintBanner(const QString& text, double durationSeconds) = 0;
};

// The recording pill window.
class OverlaySurface {
public:
    enum class State { mini, idle, loading, listening, locked, processing, success, recoverable, error };
    using PermissionIssueKind = ploxen::PermissionIssueKind;

    virtual ~OverlaySurface() = default;
    virtual void close() = 0;
    virtual void setOnPassiveInputFocusChanged(std::function<void(bool focused)> handler) = 0;
    virtual void setOnClicked(std::function<void()> handler) = 0;
    virtual void setOnCancelRecording(std::function<void()> handler) = 0;
    virtual void setOnStopRecording(std::function<void()> handler) = 0;
    virtual void setState(State state) = 0;
    virtual void setDetachedProcessingPillEnabled(bool enabled) = 0;
    virtual void setAIPresentationHidden(bool hidden) = 0;
    virtual bool isAIPresentationHidden() const = 0;
    virtual bool isShowingRecoverableState() const = 0;
    virtual void dismissHintPill(bool animated) = 0;
    virtual void resetTransientHintSurfaces(bool animated, bool clearModeBadge) = 0;
    virtual void resetToMini(bool preservingNodePreview) = 0;
    virtual void setLockedMode(bool locked) = 0;
    virtual void setModeBadge(const QString& text, const std::optional<QImage>& icon) = 0;
    virtual void setTranscribedText(const QString& text) = 0;
    virtual void setListeningHint(const QString& hint) = 0;
    virtual void setPartialText(const QString& text, float progress) = 0;
    virtual void showProcessingPill(const QString& text) = 0;
    virtual void showPermissionHint(PermissionIssueKind issue, const std::optional<QString>& detail) = 0;
    // A toast for `durationSeconds`, or for the pill's default toast duration when none is given.
    virtual void showToast(const QString& text, std::optional<double> durationSeconds) = 0;
    virtual bool canPresentStartupWarmupStatus() const = 0;
    virtual void cancelStartupWarmupStatusFlow(const QString& reason) = 0;
};

class OverlayFactory {
public:
    virtual ~OverlayFactory() = default;
    virtual std::unique_ptr<OverlaySurface> makeOverlay(bool suppressBootAnimation, bool startHidden) = 0;
};

// Speech: provider readiness and warm-up, the transcription manager and the wake phrase.
class SpeechService {
public:
    virtual ~SpeechService() = default;
    virtual void startBackgroundLocalTranscriptionPreparationIfNeeded(const QString& reason) = 0;
    virtual bool isTranscriptionInProgress() const = 0;
    virtual bool isEffectiveProviderPreparing() const = 0;
    // The start-up warm-up of on-device transcription and its hint.
    virtual void startStartupWarmupIfNeeded() = 0;
    virtual void startMicrophoneNameMonitoringIfNeeded() = 0;
    // The transcription manager and the wake-phrase listener hold the delegate weakly.
    virtual void setTranscriptionDelegate(AppDelegate* delegate) = 0;
    virtual void setWakeWordDelegate(AppDelegate* delegate) = 0;
    virtual void updateWakeWordListeningState(const QString& reason) = 0;
    virtual void stopWakeWordListening() = 0;
    // Transcribes a WAV snapshot of the recording so far with the selected provider, tagged with
    // the cycle; no language hint, no timestamps, no cloud fallback for completed chunks.
    virtual QCoro::Task<LivePreviewTranscription> transcribeForLivePreview(QByteArray audio, std::optional<QUuid> cycleID,
                                                                          CancellationToken token) = 0;
};

// The local language-model runtime.
class LocalLLMWarmupService {
public:
    virtual ~LocalLLMWarmupService() = default;
    // Whether the selected model is loading (a model that is simply not loaded does not count).
    virtual bool isSelectedModelPreparing() const = 0;
};

// Update checks.
class UpdateService {
public:
    virtual ~UpdateService() = default;
    // Calls `onState` with the current state at once and on every change until the returned
    // handle is dropped.
    [[nodiscard]] virtual std::shared_ptr<void> observeState(std::function<void()> onState) = 0;
    virtual void refreshIfNeeded(bool force) = 0;
};

// Permission prompts and the Fn system-action warning.
class PermissionPromptService {
public:
    virtual ~PermissionPromptService() = default;
    virtual void requestAccessibilityPermissionsIfNeeded(bool prompt, const QString& trigger) = 0;
    virtual void handleOnboardingPromptOwnerActivated() = 0;
    virtual void handleOnboardingPromptOwnerDeactivated() = 0;
    // Calls `showWarning` with the warning text when the system's Fn action conflicts and `when`
    // allows showing it now.
    virtual void checkFnSystemActionIfNeeded(bool when, std::function<void(const QString&)> showWarning) = 0;
};

// The trigger-key service as the delegate drives it: the listener's lifecycle and health on top
// of the key handling of HotkeyManager.
class HotkeyService {
public:
    virtual ~HotkeyService() = default;
    virtual void setDelegate(HotkeyManagerDelegate* delegate) = 0;
    virtual bool hasDelegate() const = 0;
    virtual void setCanOverrideProcessingBlock(std::function<bool()> check) = 0;
    virtual void setOnProcessingLockedAttempt(std::function<void()> handler) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual HotkeyInputState inputState() const = 0;
    virtual void ensureEventTapAlive() = 0;
    virtual void resetState() = 0;
    virtual bool isHotkeyDown() const = 0;
    virtual bool isProcessing() const = 0;
    virtual void setProcessing(bool processing) = 0;
    virtual void enterLockedMode() = 0;
    virtual void stopLockedRecording() = 0;
    // The one-shot override the intent dispatch left for the press being handled, else
    // `defaultValue`.
    virtual bool consumeNextHotkeyPressLocked(bool defaultValue) = 0;
    // The manager latched the current gesture (locked recording).
    virtual bool isLocked() const = 0;
    virtual HotkeyType currentHotkey() const = 0;
    // Whether the Fn key is physically held right now.
    virtual bool isFnPhysicallyDown() const = 0;
    virtual void closeHotkeyRecoveryCircuitIfPossible(const QString& trigger) = 0;
    // The hotkey health display and its retry timer.
    virtual void updateHotkeyHealthUI(const QString& trigger) = 0;
    virtual void startAccessibilityRetryTimer() = 0;
    virtual void evaluateHotkeyHealth(const QString& trigger) = 0;
    virtual void toggleDebugPanel() = 0;
};

// The dictation microphone, as far as the delegate drives it.
class DictationAudioService {
public:
    virtual ~DictationAudioService() = default;
    virtual void setDelegate(AudioEngineDelegate* delegate) = 0;
    virtual void prewarm() = 0;
    virtual void setHotkeyHeld(bool held) = 0;
    virtual bool hasReceivedFirstBuffer() const = 0;
    virtual void enableLockedMode(bool enforceDurationLimit, bool startLimitFromNow) = 0;
    // A WAV of everything recorded so far; none while less than `minimumDurationSeconds` is there.
    virtual std::optional<QByteArray> snapshotWAVDataForLivePreview(double minimumDurationSeconds) const = 0;
};

// The delegate's status presenters on the recording pill.
class ProcessingStatusService {
public:
    virtual ~ProcessingStatusService() = default;
    virtual void presentAICommandProcessingStatus(const QString& text, const QString& phase) = 0;
    virtual void presentDeterministicLoadingStatus(const QString& text, const QString& phase,
                                                   const QString& ownerSourcePrefix) = 0;
    virtual void showVisibleAICommandFailure(const QString& text, double durationSeconds) = 0;
};

// The research user-interface session steps of the delegate.
class ResearchPresentationService {
public:
    virtual ~ResearchPresentationService() = default;
    virtual void handleResearchAnswerProgress(const ResearchAnswerProgress& progress, bool notchOwnsResearchStatus) = 0;
    virtual void handleResearchExecutionProgress(const ResearchExecutionProgress& progress, ResearchIntentKind intentKind,
                                                 bool showOverlayStatus, const std::optional<QUuid>& researchSessionID,
                                                 bool structuredNews) = 0;
    virtual void beginResearchUISession(const QUuid& sessionId, NotchCommandKind mode, const std::optional<QUuid>& token,
                                        bool overlayOnly) = 0;
    virtual void markResearchPresenting(const QUuid& sessionId) = 0;
    virtual void finishResearchUISession(const QUuid& sessionId, bool failed, bool forceFinish) = 0;
};

// Text delivery, as far as the delegate's own bindings reach it.
class TextDeliveryService {
public:
    // One delivery of text to the focused own input or to the external target.
    struct Injection {
        QString text;
        bool allowExternalInjection = true;
        bool allowPloxenInputInjection = true;
        bool requireConfirmedEditableTarget = false;
        bool hasStrongSelectionEvidence = false;
        PloxenTextInjectionMode injectionMode = PloxenTextInjectionMode::append;
        std::optional<QString> previousPreviewText;
        std::optional<RunningApplicationInfo> preferredExternalAppOverride;
        std::optional<QUuid> historyEntryId;
        std::optional<RecentExternalDictationContext> recentExternalDictationContext;
        ExternalDeliveryPolicy externalDeliveryPolicy = ExternalDeliveryPolicy::provisionalPreview;
        std::function<void(TextDeliveryResult)> onExternalDeliveryCompleted;
    };

    virtual ~TextDeliveryService() = default;
    virtual TextDeliveryDisposition injectTextRespectingAssistantFocus(const Injection& injection) = 0;
    // One of the application's own text inputs has fresh focus and should receive dictated text.
    virtual bool shouldInjectIntoActivePloxenInput() const = 0;
    // Synthetic backspaces in the remembered external target; whether it was attempted.
    virtual bool deleteLastCharacters(int count) = 0;
    virtual void undoLastInjection() = 0;
    virtual void presentTranslatedSelectionInSummaryWorkspaceAfterOverlayReset(const QString& text,
                                                                               const QString& panelLanguage,
                                                                               const QString& source) = 0;
    virtual void presentGeneratedTextPanelAfterOverlayReset(const QString& text, const QString& panelLanguage,
                                                            const QString& source) = 0;
};

// Sound loops (the alarm of a due reminder or countdown).
class SoundLoopService {
public:
    enum class LoopOwner { reminderDue, countdownDue };
    virtual ~SoundLoopService() = default;
    virtual void stopLoop(std::optional<LoopOwner> owner) = 0;
};

// Notes and reminders.
class ReminderService {
public:
    virtual ~ReminderService() = default;
    virtual void startNoteReminderManager() = 0;
    virtual void startReminderNotificationScheduler() = 0;
    virtual void hideReminderPopup() = 0;
};

// The managed-cloud credentials of the cloud backend client.
class ManagedCloudCredentialsSource {
public:
    virtual ~ManagedCloudCredentialsSource() = default;
    virtual std::optional<QString> deviceToken() const = 0;
    virtual std::optional<QString> cloudSessionToken() const = 0;
};

// The delegate operations of the dictation recording cycle and of text delivery. The
// microphone's results go to it unchanged.
class RecordingCycleService : public AudioEngineDelegate {
public:
    virtual ~RecordingCycleService() = default;
    virtual void startRecording(bool locked, InputMode mode, RecordingTriggerSource trigger) = 0;
    virtual void stopRecording() = 0;
    virtual void cancelRecording() = 0;
    virtual void retryTranscription(const QUuid& audioFileId) = 0;
    virtual void showStillProcessingHintIfNeeded(const QString& source) = 0;
    virtual void cancelPendingRecordingStart(const QString& reason) = 0;
    // Freezes the active translation target for the recording, shows the picker and returns it.
    virtual TranslationTargetLanguage configureTranslationTargetPickerForRecording() = 0;
    virtual QString dictationBadgeLabel() const = 0;
    virtual void prepareForSystemSleep() = 0;
    virtual void logFnControlTrace(const QString& event, const QMap<QString, QString>& details) = 0;
    virtual void handleAccountDataChanged() = 0;
    virtual void handleToggleRecording() = 0;
    virtual void handleStopLockedRecording() = 0;
    virtual void handleCancelRecording() = 0;
    virtual void syncPassiveInputFocusState(const QString& reason) = 0;
    virtual void handleAssistantChatInputFocusChanged(const Notification& notification) = 0;
    virtual void handlePloxenTextInputFocusChanged(const Notification& notification) = 0;
    // The Escape monitors and the text-editing shortcut monitor, and their removal.
    virtual void setupEscKeyMonitor() = 0;
    virtual void setupTextEditingKeyMonitor() = 0;
    virtual void removeKeyMonitors() = 0;
};

// The desktop's running applications and URL opening. Applications are named by exact id.
class RunningApplicationsService {
public:
    virtual ~RunningApplicationsService() = default;
    // The running applications with that id, in the order the desktop lists them.
    virtual std::vector<RunningApplicationInfo> runningApplications(const QString& bundleIdentifier) const = 0;
    virtual bool isTerminated(const RunningApplicationInfo& application) const = 0;
    virtual void openURL(const QUrl& url) = 0;
};

// Everything the delegate is built with. None may be null: the null forms stand in for the
// subsystems that do not exist yet.
struct AppDelegateServices {
    AccountSessionService* accountSession = nullptr;
    RuntimeDiagnosticsService* diagnostics = nullptr;
    RuntimeHealthService* health = nullptr;
    AutomationHooksService* automation = nullptr;
    MenuBarService* menuBar = nullptr;
    TimerPresentationService* timers = nullptr;
    WindowService* windows = nullptr;
    AgentRuntimeService* agentRuntime = nullptr;
    NotchPresentationService* notch = nullptr;
    OverlayFactory* overlays = nullptr;
    SpeechService* speech = nullptr;
    LocalLLMWarmupService* localLLM = nullptr;
    UpdateService* updates = nullptr;
    PermissionPromptService* permissions = nullptr;
    HotkeyService* hotkeys = nullptr;
    DictationAudioService* audio = nullptr;
    SoundSettingsTarget* sound = nullptr;
    SoundLoopService* soundLoops = nullptr;
    MemoryManagerService* memory = nullptr;
    ReminderService* reminders = nullptr;
    ManagedCloudCredentialsSource* managedCloud = nullptr;
    RecordingCycleService* recordingCycle = nullptr;
    RunningApplicationsService* applications = nullptr;
    ProcessingStatusService* processingStatus = nullptr;
    ResearchPresentationService* research = nullptr;
    TextDeliveryService* delivery = nullptr;
    // The timer engines the application owns for its whole life.
    CountdownTimerEngine* countdownTimerEngine = nullptr;
    WorkTimerEngine* workTimerEngine = nullptr;

    // True when every member is set.
    bool isComplete() const;
};

}  // namespace ploxen
