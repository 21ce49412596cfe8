/*
 * Supplies service objects that let the application delegate run with parts of its surroundings
 * absent, next to two thin adapters that do real work. One class implements all the idle services
 * and hands itself out for each of them, and it also makes the idle overlays. Its questions answer
 * with constants that agree with one another, so a caller takes its ordinary "not available" path
 * without testing for null. The little state kept is what a caller may set and then read back. The
 * adapters take the place of single entries: dictation calls go on to an audio engine, and web
 * addresses go to the desktop.
 */
#pragma once

// The stand-ins the application delegate is built with until each subsystem around it exists:
// every operation does nothing and every question gets the answer of an idle, absent service.
// The live services (app/live) put the real ones that exist in their place.

#include "app/AppDelegateServices.h"
#include "records/MemoryStatus.h"
#include "settings/SettingsServices.h"

#include <memory>

namespace ploxen {

// The forward declaration is enough because only a reference is kept here. The calls into the
// engine are in the .cpp, which includes its full header, so users of this header do not depend on
// the engine's.
class AudioEngine;

// A pill window that shows nothing.
class NullOverlaySurface final : public OverlaySurface {
public:
    // There is no window to tear down, so closing twice, or using the surface after closing,
    // changes nothing. The hidden flag also keeps its value.
    void close() override {}
    // The callback is dropped, not stored: it is destroyed with the parameter, so whatever it
    // captured is not kept alive by the surface. The same holds for the three setters below, and
    // code waiting for one of these callbacks will not be called.
    void setOnPassiveInputFocusChanged(std::function<void(bool)>) override {}
    void setOnClicked(std::function<void()>) override {}
    void setOnCancelRecording(std::function<void()>) override {}
    void setOnStopRecording(std::function<void()>) override {}
    // The state is not remembered, so no question on this class reflects what was set here.
    void setState(State) override {}
    void setDetachedProcessingPillEnabled(bool) override {}
    // Unlike the other setters here this one remembers its value, because the question below must
    // agree with it: after a call with true, isAIPresentationHidden() gives true until a call with
    // false.
    void setAIPresentationHidden(bool hidden) override { aiPresentationHidden_ = hidden; }
    bool isAIPresentationHidden() const override { return aiPresentationHidden_; }
    // Stays false even after setState() was given a recoverable state, since nothing is on show to
    // recover from.
    bool isShowingRecoverableState() const override { return false; }
    void dismissHintPill(bool) override {}
    // Resets have nothing to undo. They leave the hidden flag alone, so a caller that wants the
    // presentation back must still call setAIPresentationHidden(false).
    void resetTransientHintSurfaces(bool, bool) override {}
    void resetToMini(bool) override {}
    void setLockedMode(bool) override {}
    void setModeBadge(const QString&, const std::optional<QImage>&) override {}
    // Texts are neither kept nor drawn. Setting the transcript, the hint or the partial text in
    // any order has the same result, and an empty string is no special case.
    void setTranscribedText(const QString&) override {}
    void setListeningHint(const QString&) override {}
    void setPartialText(const QString&, float) override {}
    // No pill appears and no later call is needed to take one away, so unbalanced show and dismiss
    // calls do no harm here.
    void showProcessingPill(const QString&) override {}
    void showPermissionHint(PermissionIssueKind, const std::optional<QString>&) override {}
    // The optional duration is ignored along with the text: no timer starts, whether a number or
    // nothing is passed, so nothing fires after the surface is gone.
    void showToast(const QString&, std::optional<double>) override {}
    // A refusal, not an error: a caller that asks first learns that no warm-up status can be
    // shown. It fits with the cancel below, which has no flow to end.
    bool canPresentStartupWarmupStatus() const override { return false; }
    void cancelStartupWarmupStatusFlow(const QString&) override {}

private:
    // Belongs to one surface. Each makeOverlay() call builds a new one, so a replacement starts
    // with the flag false whatever its predecessor was told.
    bool aiPresentationHidden_ = false;
};

// One object stands behind all 26 services, so calls made through different interfaces meet here.
// Where two bases declare the same signature, as with stop(), a single override serves both;
// giving it a body would affect every service that shares it. The two setDelegate() overloads
// differ only in pointer type, so a bare nullptr passed on this class itself is ambiguous, while a
// call through either interface is not. A new service needs a base here, its overrides, and an
// entry in services(); the delegate finds it through that entry.
class NullAppDelegateServices final : public AccountSessionService,
                                      public RuntimeDiagnosticsService,
                                      public RuntimeHealthService,
                                      public AutomationHooksService,
                                      public MenuBarService,
                                      public TimerPresentationService,
                                      public WindowService,
                                      public AgentRuntimeService,
                                      public NotchPresentationService,
                                      public OverlayFactory,
                                      public SpeechService,
                                      public LocalLLMWarmupService,
                                      public UpdateService,
                                      public PermissionPromptService,
                                      public HotkeyService,
                                      public DictationAudioService,
                                      public SoundSettingsTarget,
                                      public SoundLoopService,
                                      public MemoryManagerService,
                                      public ReminderService,
                                      public ManagedCloudCredentialsSource,
                                      public RecordingCycleService,
                                      public RunningApplicationsService,
                                      public ProcessingStatusService,
                                      public ResearchPresentationService,
                                      public TextDeliveryService {
public:
    // Every member points at this object.
    AppDelegateServices services();

    // Account, diagnostics, automation
    void beginSavedSessionRestoreIfNeeded() override {}
    void bump(const QString&, const std::optional<QString>&, const std::optional<QString>&) override {}
    void startSnapshotTimerIfNeeded() override {}
    void emitSnapshotNow(const QString&) override {}
    void start(std::function<void()>) override {}
    // Also the agent runtime's and the hotkey service's stop.
    void stop() override {}
    void updateRuntimeHealthFile(const QString&) override {}
    void runPlainFnDispatchWatchdogIfNeeded() override {}
    void runRecordingReleaseRecoveryGuardIfNeeded() override {}
    void runAIUIRecoveryGuardIfNeeded() override {}
    void scheduleQAAutomationAutorunIfNeeded() override {}
    void logBetaParityRuntimeContext(const QString&) override {}
    void processQAAutomationDictation(const QString&, const RunningApplicationInfo&) override {}

    // Menu bar, timers, windows
    void setupMenuBar() override {}
    void refreshUpdateMenuItems() override {}
    void setRecordingMenuItemTitle(const QString&) override {}
    void hidePillComponentPreview() override {}
    void handleShowPillComponentPreview() override {}
    void handleTranscriptionRetryRequested(const Notification&) override {}
    void handleTransientProcessingInfoRequested(const Notification&) override {}
    void handleOnboardingDidComplete() override {}
    void tryPresentPendingMenuBarWelcomePopover(const QString&) override {}
    void dismissMenuBarWelcomePopover(bool) override {}
    void startWorkTimerPulseTimer() override {}
    void refreshWorkTimerUI() override {}
    void presentCountdownCompletionAlert(bool) override {}
    void hideCountdownPopup() override {}
    void prewarmSummaryWorkspace() override {}
    void prewarmSettingsWindowIfIdle() override {}
    void openSettings(Presentation) override {}
    void hideSettings() override {}
    void scheduleStartupSettingsRevealIfAppropriate() override {}
    int visibleWindowCountExcludingOverlay() const override { return 0; }
    void hideApplication() override {}

    // Notch and overlay
    bool isNotchPresentationHidden() const override { return true; }
    void setLaunchIntroOnHide(std::function<void()>) override {}
    void showLaunchIntroIfNeeded() override {}
    void hideLaunchIntroIfVisible(bool) override {}
    void setAIPresentationPinned(bool, const QString&) override {}
    void cancelAndHide(bool) override {}
    void applyAIUIOwner(AIUIOwner, const QString&, const std::optional<QUuid>&) override {}
    void cancelPendingResearchOwnerTransition(const QString&) override {}
    void dismissResearchPanelForNewCommand() override {}
    void showCommandHintBanner(const QString&, double) override {}
    std::unique_ptr<OverlaySurface> makeOverlay(bool, bool) override { return std::make_unique<NullOverlaySurface>(); }

    // Speech and language model
    void startBackgroundLocalTranscriptionPreparationIfNeeded(const QString&) override {}
    bool isTranscriptionInProgress() const override { return false; }
    bool isEffectiveProviderPreparing() const override { return false; }
    void startStartupWarmupIfNeeded() override {}
    void startMicrophoneNameMonitoringIfNeeded() override {}
    void setTranscriptionDelegate(AppDelegate*) override {}
    void setWakeWordDelegate(AppDelegate*) override {}
    void updateWakeWordListeningState(const QString&) override {}
    void stopWakeWordListening() override {}
    QCoro::Task<LivePreviewTranscription> transcribeForLivePreview(QByteArray, std::optional<QUuid>,
                                                                  CancellationToken) override;
    bool isSelectedModelPreparing() const override { return false; }

    // Updates and permissions
    std::shared_ptr<void> observeState(std::function<void()> onState) override;
    void refreshIfNeeded(bool) override {}
    void requestAccessibilityPermissionsIfNeeded(bool, const QString&) override {}
    void handleOnboardingPromptOwnerActivated() override {}
    void handleOnboardingPromptOwnerDeactivated() override {}
    void checkFnSystemActionIfNeeded(bool, std::function<void(const QString&)>) override {}

    // Hotkeys: no listener runs.
    void setDelegate(HotkeyManagerDelegate* delegate) override { hotkeyDelegate_ = delegate; }
    bool hasDelegate() const override { return hotkeyDelegate_ != nullptr; }
    void setCanOverrideProcessingBlock(std::function<bool()>) override {}
    void setOnProcessingLockedAttempt(std::function<void()>) override {}
    void start() override {}
    bool isRunning() const override { return false; }
    HotkeyInputState inputState() const override { return HotkeyInputState::missingAccessibility; }
    void ensureEventTapAlive() override {}
    void resetState() override {}
    bool isHotkeyDown() const override { return false; }
    bool isProcessing() const override { return false; }
    void setProcessing(bool) override {}
    void enterLockedMode() override {}
    void stopLockedRecording() override {}
    bool consumeNextHotkeyPressLocked(bool defaultValue) override { return defaultValue; }
    bool isLocked() const override { return false; }
    HotkeyType currentHotkey() const override { return HotkeyType::fn; }
    bool isFnPhysicallyDown() const override { return false; }
    void closeHotkeyRecoveryCircuitIfPossible(const QString&) override {}
    void updateHotkeyHealthUI(const QString&) override {}
    void startAccessibilityRetryTimer() override {}
    void evaluateHotkeyHealth(const QString&) override {}
    void toggleDebugPanel() override {}

    // Audio and sound
    void setDelegate(AudioEngineDelegate*) override {}
    void prewarm() override {}
    void setHotkeyHeld(bool) override {}
    bool hasReceivedFirstBuffer() const override { return false; }
    void enableLockedMode(bool, bool) override {}
    std::optional<QByteArray> snapshotWAVDataForLivePreview(double) const override { return std::nullopt; }
    void setEnabled(bool) override {}
    void setSoundEffect(const QString&) override {}
    void setOutputVolume(float) override {}
    void setScopeEnabled(SoundScope, bool) override {}
    void stopLoop(std::optional<LoopOwner>) override {}
    QString formattedMemoryUsage() const override;
    MemoryStatus memoryStatus() const override;
    void performCleanup(bool) override {}

    // Reminders and cloud credentials
    void startNoteReminderManager() override {}
    void startReminderNotificationScheduler() override {}
    void hideReminderPopup() override {}
    std::optional<QString> deviceToken() const override { return std::nullopt; }
    std::optional<QString> cloudSessionToken() const override { return std::nullopt; }

    // Recording cycle
    void startRecording(bool, InputMode, RecordingTriggerSource) override {}
    void stopRecording() override {}
    void cancelRecording() override {}
    void retryTranscription(const QUuid&) override {}
    void showStillProcessingHintIfNeeded(const QString&) override {}
    void cancelPendingRecordingStart(const QString&) override {}
    TranslationTargetLanguage configureTranslationTargetPickerForRecording() override { return {}; }
    QString dictationBadgeLabel() const override { return QStringLiteral("Dictation"); }
    void prepareForSystemSleep() override {}
    void logFnControlTrace(const QString&, const QMap<QString, QString>&) override {}
    void handleAccountDataChanged() override {}
    void handleToggleRecording() override {}
    void handleStopLockedRecording() override {}
    void handleCancelRecording() override {}
    void syncPassiveInputFocusState(const QString&) override {}
    void handleAssistantChatInputFocusChanged(const Notification&) override {}
    void handlePloxenTextInputFocusChanged(const Notification&) override {}
    void setupEscKeyMonitor() override {}
    void setupTextEditingKeyMonitor() override {}
    void removeKeyMonitors() override {}
    void audioLevelUpdated(float) override {}
    void recordingCompleted(const QByteArray&, const AudioCaptureEvidence&) override {}
    void recordingFailed(const RecordingError&) override {}
    void recordingLimitWarning(int) override {}
    void recordingLimitReached() override {}

    // Desktop
    std::vector<RunningApplicationInfo> runningApplications(const QString&) const override { return {}; }
    bool isTerminated(const RunningApplicationInfo&) const override { return true; }
    void openURL(const QUrl&) override {}

    // Pill status, research session, delivery
    void presentAICommandProcessingStatus(const QString&, const QString&) override {}
    void presentDeterministicLoadingStatus(const QString&, const QString&, const QString&) override {}
    void showVisibleAICommandFailure(const QString&, double) override {}
    void handleResearchAnswerProgress(const ResearchAnswerProgress&, bool) override {}
    void handleResearchExecutionProgress(const ResearchExecutionProgress&, ResearchIntentKind, bool,
                                         const std::optional<QUuid>&, bool) override
    {
    }
    void beginResearchUISession(const QUuid&, NotchCommandKind, const std::optional<QUuid>&, bool) override {}
    void markResearchPresenting(const QUuid&) override {}
    void finishResearchUISession(const QUuid&, bool, bool) override {}
    // Nothing can be delivered yet.
    TextDeliveryDisposition injectTextRespectingAssistantFocus(const Injection&) override
    {
        // Reports failure instead of pretending success, so the caller can tell that the text
        // reached no field. It agrees with deleteLastCharacters() below, which answers false
        // because nothing was typed that could be removed.
        return TextDeliveryDisposition::failed;
    }
    bool shouldInjectIntoActivePloxenInput() const override { return false; }
    bool deleteLastCharacters(int) override { return false; }
    void undoLastInjection() override {}
    void presentTranslatedSelectionInSummaryWorkspaceAfterOverlayReset(const QString&, const QString&,
                                                                       const QString&) override
    {
    }
    void presentGeneratedTextPanelAfterOverlayReset(const QString&, const QString&, const QString&) override {}

private:
    HotkeyManagerDelegate* hotkeyDelegate_ = nullptr;
};

// The dictation microphone as the delegate drives it.
class AudioEngineDictationService final : public DictationAudioService {
public:
    // The engine is borrowed and must outlive the adapter. Construction only binds the reference:
    // it neither starts the engine nor sets a delegate. Being explicit, it keeps an engine from
    // turning into a service unnoticed in a call.
    explicit AudioEngineDictationService(AudioEngine& engine) : engine_(engine) {}
    // The adapter keeps no copy of the pointer, so it is the engine's use of the delegate that
    // decides how long the delegate must live. Destroying the adapter does not clear it: a caller
    // that is finished has to do that itself, while the engine still exists.
    void setDelegate(AudioEngineDelegate* delegate) override;
    // Goes to the engine each time. The adapter does not remember an earlier call, so whether
    // repeating it costs anything is up to the engine.
    void prewarm() override;
    // The held state lives in the engine alone. The caller must report the release as well as the
    // press, since the adapter watches no key and resets nothing by itself.
    void setHotkeyHeld(bool held) override;
    // Asked of the engine at each call and not cached, so the answer can change between two calls.
    // The idle service above answers false for good, so code that waits for true needs a way out.
    bool hasReceivedFirstBuffer() const override;
    // Both arguments are bool, so swapping them at a call or in the forwarding compiles without
    // complaint. Keep the order the same here, in the .cpp and in the engine.
    void enableLockedMode(bool enforceDurationLimit, bool startLimitFromNow) override;
    // The minimum is in seconds. The engine's result is passed on as it is, including an empty
    // optional, so callers must handle having no data. With the idle service above an empty
    // optional is the only answer.
    std::optional<QByteArray> snapshotWAVDataForLivePreview(double minimumDurationSeconds) const override;

private:
    // Not owned. As a reference it cannot be null or be pointed at another engine, so switching
    // engines means building a new adapter.
    AudioEngine& engine_;
};

// Opening URLs in the desktop's default handler; the rest of the desktop is not known yet.
class DesktopApplicationsService final : public RunningApplicationsService {
public:
    // The filter argument is ignored and the list is empty. Emptiness here means that nothing is
    // known about running applications, not that a search found none.
    std::vector<RunningApplicationInfo> runningApplications(const QString&) const override { return {}; }
    // Agrees with the empty list above: an application that is not known to run counts as ended.
    // This holds for any argument, including a description obtained elsewhere, so the answer is no
    // proof that a process has exited.
    bool isTerminated(const RunningApplicationInfo&) const override { return true; }
    // Only web addresses leave the application this way.
    void openURL(const QUrl& url) override;
};

}  // namespace ploxen
