#pragma once

// Recording fakes of every service the application delegate calls. Each call is appended, as
// "Service.operation(arguments)", to one journal shared by all of them, so tests compare the
// order of a whole sequence across services at once.

#include "app/AppDelegate.h"
#include "app/AppDelegateServices.h"
#include "records/MemoryStatus.h"
#include "records/AppNotifications.h"
#include "settings/FakeSettingsServices.h"
#include "settings/SettingsServices.h"
#include "records/SoundScope.h"
#include "research/ResearchAnswerCoordinator.h"
#include "research/ResearchExecutionProgress.h"
#include "support/QtPrinters.h"

#include <QStringList>

#include <memory>

namespace ploxen::test {

struct CallJournal {
    QStringList calls;
    void add(const QString& call) { calls << call; }
    // The calls whose text starts with `prefix`.
    QStringList matching(const QString& prefix) const
    {
        QStringList out;
        for (const QString& call : calls) {
            if (call.startsWith(prefix))
                out << call;
        }
        return out;
    }
    void clear() { calls.clear(); }
};

inline QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

struct FakeAccountSession : AccountSessionService {
    CallJournal& j;
    explicit FakeAccountSession(CallJournal& journal) : j(journal) {}
    void beginSavedSessionRestoreIfNeeded() override { j.add(QStringLiteral("Auth.beginSavedSessionRestoreIfNeeded")); }
};

struct FakeDiagnostics : RuntimeDiagnosticsService {
    CallJournal& j;
    explicit FakeDiagnostics(CallJournal& journal) : j(journal) {}
    void bump(const QString& event, const std::optional<QString>& reason, const std::optional<QString>&) override
    {
        j.add(QStringLiteral("Diagnostics.bump(%1%2)").arg(event, reason ? QStringLiteral(",") + *reason : QString()));
    }
    void startSnapshotTimerIfNeeded() override { j.add(QStringLiteral("Diagnostics.startSnapshotTimerIfNeeded")); }
    void emitSnapshotNow(const QString& trigger) override { j.add(QStringLiteral("Diagnostics.emitSnapshotNow(%1)").arg(trigger)); }
};

struct FakeHealth : RuntimeHealthService {
    CallJournal& j;
    std::function<void()> periodic;
    explicit FakeHealth(CallJournal& journal) : j(journal) {}
    void start(std::function<void()> tick) override
    {
        periodic = std::move(tick);
        j.add(QStringLiteral("Health.start"));
    }
    void stop() override { j.add(QStringLiteral("Health.stop")); }
    void updateRuntimeHealthFile(const QString& trigger) override { j.add(QStringLiteral("Health.updateRuntimeHealthFile(%1)").arg(trigger)); }
    void runPlainFnDispatchWatchdogIfNeeded() override { j.add(QStringLiteral("Health.runPlainFnDispatchWatchdogIfNeeded")); }
    void runRecordingReleaseRecoveryGuardIfNeeded() override { j.add(QStringLiteral("Health.runRecordingReleaseRecoveryGuardIfNeeded")); }
    void runAIUIRecoveryGuardIfNeeded() override { j.add(QStringLiteral("Health.runAIUIRecoveryGuardIfNeeded")); }
};

struct FakeAutomation : AutomationHooksService {
    CallJournal& j;
    explicit FakeAutomation(CallJournal& journal) : j(journal) {}
    void scheduleQAAutomationAutorunIfNeeded() override { j.add(QStringLiteral("Automation.scheduleQAAutomationAutorunIfNeeded")); }
    void logBetaParityRuntimeContext(const QString& trigger) override { j.add(QStringLiteral("Automation.logBetaParityRuntimeContext(%1)").arg(trigger)); }
    void processQAAutomationDictation(const QString& text, const RunningApplicationInfo& app) override
    {
        j.add(QStringLiteral("Automation.processQAAutomationDictation(%1,%2)").arg(text, app.bundleIdentifier));
    }
};

struct FakeMenuBar : MenuBarService {
    CallJournal& j;
    explicit FakeMenuBar(CallJournal& journal) : j(journal) {}
    void setupMenuBar() override { j.add(QStringLiteral("MenuBar.setupMenuBar")); }
    void refreshUpdateMenuItems() override { j.add(QStringLiteral("MenuBar.refreshUpdateMenuItems")); }
    void setRecordingMenuItemTitle(const QString& title) override { j.add(QStringLiteral("MenuBar.setRecordingMenuItemTitle(%1)").arg(title)); }
    void hidePillComponentPreview() override { j.add(QStringLiteral("MenuBar.hidePillComponentPreview")); }
    void handleShowPillComponentPreview() override { j.add(QStringLiteral("MenuBar.handleShowPillComponentPreview")); }
    void handleTranscriptionRetryRequested(const Notification&) override { j.add(QStringLiteral("MenuBar.handleTranscriptionRetryRequested")); }
    void handleTransientProcessingInfoRequested(const Notification&) override { j.add(QStringLiteral("MenuBar.handleTransientProcessingInfoRequested")); }
    void handleOnboardingDidComplete() override { j.add(QStringLiteral("MenuBar.handleOnboardingDidComplete")); }
    void tryPresentPendingMenuBarWelcomePopover(const QString& trigger) override
    {
        j.add(QStringLiteral("MenuBar.tryPresentPendingMenuBarWelcomePopover(%1)").arg(trigger));
    }
    void dismissMenuBarWelcomePopover(bool markSeen) override { j.add(QStringLiteral("MenuBar.dismissMenuBarWelcomePopover(%1)").arg(flag(markSeen))); }
};

struct FakeTimers : TimerPresentationService {
    CallJournal& j;
    explicit FakeTimers(CallJournal& journal) : j(journal) {}
    void startWorkTimerPulseTimer() override { j.add(QStringLiteral("Timers.startWorkTimerPulseTimer")); }
    void refreshWorkTimerUI() override { j.add(QStringLiteral("Timers.refreshWorkTimerUI")); }
    void presentCountdownCompletionAlert(bool playSound) override { j.add(QStringLiteral("Timers.presentCountdownCompletionAlert(%1)").arg(flag(playSound))); }
    void hideCountdownPopup() override { j.add(QStringLiteral("Timers.hideCountdownPopup")); }
};

struct FakeWindows : WindowService {
    CallJournal& j;
    int visibleWindows = 0;
    explicit FakeWindows(CallJournal& journal) : j(journal) {}
    void prewarmSummaryWorkspace() override { j.add(QStringLiteral("Windows.prewarmSummaryWorkspace")); }
    void prewarmSettingsWindowIfIdle() override { j.add(QStringLiteral("Windows.prewarmSettingsWindowIfIdle")); }
    void openSettings(Presentation) override { j.add(QStringLiteral("Windows.openSettings(standard)")); }
    void hideSettings() override { j.add(QStringLiteral("Windows.hideSettings")); }
    void scheduleStartupSettingsRevealIfAppropriate() override { j.add(QStringLiteral("Windows.scheduleStartupSettingsRevealIfAppropriate")); }
    int visibleWindowCountExcludingOverlay() const override { return visibleWindows; }
    void hideApplication() override { j.add(QStringLiteral("Windows.hideApplication")); }
};

struct FakeAgentRuntimeStop : AgentRuntimeService {
    CallJournal& j;
    explicit FakeAgentRuntimeStop(CallJournal& journal) : j(journal) {}
    void stop() override { j.add(QStringLiteral("AgentRuntime.stop")); }
};

struct FakeNotch : NotchPresentationService {
    CallJournal& j;
    bool hidden = true;
    std::function<void()> onHide;
    explicit FakeNotch(CallJournal& journal) : j(journal) {}
    bool isNotchPresentationHidden() const override { return hidden; }
    void setLaunchIntroOnHide(std::function<void()> handler) override
    {
        onHide = std::move(handler);
        j.add(QStringLiteral("Notch.setLaunchIntroOnHide"));
    }
    void showLaunchIntroIfNeeded() override { j.add(QStringLiteral("Notch.showLaunchIntroIfNeeded")); }
    void hideLaunchIntroIfVisible(bool immediately) override { j.add(QStringLiteral("Notch.hideLaunchIntroIfVisible(%1)").arg(flag(immediately))); }
    void setAIPresentationPinned(bool pinned, const QString& reason) override
    {
        j.add(QStringLiteral("Notch.setAIPresentationPinned(%1,%2)").arg(flag(pinned), reason));
    }
    void cancelAndHide(bool force) override { j.add(QStringLiteral("Notch.cancelAndHide(%1)").arg(flag(force))); }
    void applyAIUIOwner(AIUIOwner owner, const QString& phase, const std::optional<QUuid>&) override
    {
        j.add(QStringLiteral("Notch.applyAIUIOwner(%1,%2)").arg(toString(owner), phase));
    }
    void cancelPendingResearchOwnerTransition(const QString& reason) override
    {
        j.add(QStringLiteral("Notch.cancelPendingResearchOwnerTransition(%1)").arg(reason));
    }
    void dismissResearchPanelForNewCommand() override { j.add(QStringLiteral("Notch.dismissResearchPanelForNewCommand")); }
    void showCommandHintBanner(const QString& text, double seconds) override
    {
        j.add(QStringLiteral("Notch.showCommandHintBanner(%1,%2)").arg(text).arg(seconds));
    }
};

struct FakeOverlay : OverlaySurface {
    CallJournal& j;
    std::function<void(bool)> onFocus;
    std::function<void()> onClicked, onCancel, onStop;
    bool aiHidden = false;
    bool recoverable = false;
    bool canPresentWarmup = true;
    explicit FakeOverlay(CallJournal& journal) : j(journal) {}
    void close() override { j.add(QStringLiteral("Overlay.close")); }
    void setOnPassiveInputFocusChanged(std::function<void(bool)> handler) override { onFocus = std::move(handler); }
    void setOnClicked(std::function<void()> handler) override { onClicked = std::move(handler); }
    void setOnCancelRecording(std::function<void()> handler) override { onCancel = std::move(handler); }
    void setOnStopRecording(std::function<void()> handler) override { onStop = std::move(handler); }
    void setState(State state) override { j.add(QStringLiteral("Overlay.setState(%1)").arg(int(state))); }
    void setDetachedProcessingPillEnabled(bool enabled) override
    {
        j.add(QStringLiteral("Overlay.setDetachedProcessingPillEnabled(%1)").arg(flag(enabled)));
    }
    void setAIPresentationHidden(bool hidden) override
    {
        aiHidden = hidden;
        j.add(QStringLiteral("Overlay.setAIPresentationHidden(%1)").arg(flag(hidden)));
    }
    bool isAIPresentationHidden() const override { return aiHidden; }
    bool isShowingRecoverableState() const override { return recoverable; }
    void dismissHintPill(bool animated) override { j.add(QStringLiteral("Overlay.dismissHintPill(%1)").arg(flag(animated))); }
    void resetTransientHintSurfaces(bool animated, bool clearBadge) override
    {
        j.add(QStringLiteral("Overlay.resetTransientHintSurfaces(%1,%2)").arg(flag(animated), flag(clearBadge)));
    }
    void resetToMini(bool preserving) override { j.add(QStringLiteral("Overlay.resetToMini(%1)").arg(flag(preserving))); }
    void setLockedMode(bool locked) override { j.add(QStringLiteral("Overlay.setLockedMode(%1)").arg(flag(locked))); }
    void setModeBadge(const QString& text, const std::optional<QImage>&) override { j.add(QStringLiteral("Overlay.setModeBadge(%1)").arg(text)); }
    void setTranscribedText(const QString& text) override { j.add(QStringLiteral("Overlay.setTranscribedText(%1)").arg(text)); }
    void setListeningHint(const QString& hint) override { j.add(QStringLiteral("Overlay.setListeningHint(%1)").arg(hint)); }
    void setPartialText(const QString& text, float) override { j.add(QStringLiteral("Overlay.setPartialText(%1)").arg(text)); }
    void showProcessingPill(const QString& text) override { j.add(QStringLiteral("Overlay.showProcessingPill(%1)").arg(text)); }
    void showPermissionHint(PermissionIssueKind kind, const std::optional<QString>& detail) override
    {
        j.add(QStringLiteral("Overlay.showPermissionHint(%1,%2)").arg(int(kind)).arg(detail.value_or(QString())));
    }
    void showToast(const QString& text, std::optional<double> duration) override
    {
        j.add(QStringLiteral("Overlay.showToast(%1,%2)")
                  .arg(text, duration ? QString::number(*duration) : QStringLiteral("default")));
    }
    bool canPresentStartupWarmupStatus() const override { return canPresentWarmup; }
    void cancelStartupWarmupStatusFlow(const QString& reason) override
    {
        j.add(QStringLiteral("Overlay.cancelStartupWarmupStatusFlow(%1)").arg(reason));
    }
};

struct FakeOverlayFactory : OverlayFactory {
    CallJournal& j;
    FakeOverlay* last = nullptr;
    explicit FakeOverlayFactory(CallJournal& journal) : j(journal) {}
    std::unique_ptr<OverlaySurface> makeOverlay(bool suppressBootAnimation, bool startHidden) override
    {
        j.add(QStringLiteral("Overlays.makeOverlay(%1,%2)").arg(flag(suppressBootAnimation), flag(startHidden)));
        auto overlay = std::make_unique<FakeOverlay>(j);
        last = overlay.get();
        return overlay;
    }
};

struct FakeSpeech : SpeechService {
    CallJournal& j;
    bool transcribing = false;
    bool preparing = false;
    AppDelegate* transcriptionDelegate = nullptr;
    explicit FakeSpeech(CallJournal& journal) : j(journal) {}
    void startBackgroundLocalTranscriptionPreparationIfNeeded(const QString& reason) override
    {
        j.add(QStringLiteral("Speech.startBackgroundLocalTranscriptionPreparationIfNeeded(%1)").arg(reason));
    }
    bool isTranscriptionInProgress() const override { return transcribing; }
    bool isEffectiveProviderPreparing() const override { return preparing; }
    void startStartupWarmupIfNeeded() override { j.add(QStringLiteral("Speech.startStartupWarmupIfNeeded")); }
    void startMicrophoneNameMonitoringIfNeeded() override { j.add(QStringLiteral("Speech.startMicrophoneNameMonitoringIfNeeded")); }
    void setTranscriptionDelegate(AppDelegate* delegate) override
    {
        transcriptionDelegate = delegate;
        if (delegate)
            j.add(QStringLiteral("Speech.setTranscriptionDelegate"));
    }
    void setWakeWordDelegate(AppDelegate* delegate) override
    {
        if (delegate)
            j.add(QStringLiteral("Speech.setWakeWordDelegate"));
    }
    void updateWakeWordListeningState(const QString& reason) override { j.add(QStringLiteral("Speech.updateWakeWordListeningState(%1)").arg(reason)); }
    void stopWakeWordListening() override { j.add(QStringLiteral("Speech.stopWakeWordListening")); }
    std::optional<QUuid> lastPreviewCycle;
    QCoro::Task<LivePreviewTranscription> transcribeForLivePreview(QByteArray audio, std::optional<QUuid> cycleID,
                                                                  CancellationToken) override
    {
        lastPreviewCycle = cycleID;
        j.add(QStringLiteral("Speech.transcribeForLivePreview(%1)").arg(QString::fromUtf8(audio)));
        co_return DictationLivePreviewTranscript{QStringLiteral("preview of ") + QString::fromUtf8(audio), QStringLiteral("en")};
    }
};

struct FakeLocalLLM : LocalLLMWarmupService {
    bool preparing = false;
    bool isSelectedModelPreparing() const override { return preparing; }
};

struct FakeUpdates : UpdateService {
    CallJournal& j;
    std::function<void()> onState;
    explicit FakeUpdates(CallJournal& journal) : j(journal) {}
    std::shared_ptr<void> observeState(std::function<void()> callback) override
    {
        onState = std::move(callback);
        j.add(QStringLiteral("Updates.observeState"));
        onState();
        return std::shared_ptr<void>(nullptr, [this](void*) { onState = nullptr; });
    }
    void refreshIfNeeded(bool force) override { j.add(QStringLiteral("Updates.refreshIfNeeded(%1)").arg(flag(force))); }
};

struct FakePermissions : PermissionPromptService {
    CallJournal& j;
    std::optional<QString> fnWarning;
    explicit FakePermissions(CallJournal& journal) : j(journal) {}
    void requestAccessibilityPermissionsIfNeeded(bool prompt, const QString& trigger) override
    {
        j.add(QStringLiteral("Permissions.requestAccessibilityPermissionsIfNeeded(%1,%2)").arg(flag(prompt), trigger));
    }
    void handleOnboardingPromptOwnerActivated() override { j.add(QStringLiteral("Permissions.handleOnboardingPromptOwnerActivated")); }
    void handleOnboardingPromptOwnerDeactivated() override { j.add(QStringLiteral("Permissions.handleOnboardingPromptOwnerDeactivated")); }
    void checkFnSystemActionIfNeeded(bool when, std::function<void(const QString&)> showWarning) override
    {
        j.add(QStringLiteral("Permissions.checkFnSystemActionIfNeeded(%1)").arg(flag(when)));
        if (when && fnWarning)
            showWarning(*fnWarning);
    }
};

struct FakeHotkeys : HotkeyService {
    CallJournal& j;
    HotkeyManagerDelegate* delegate = nullptr;
    std::function<bool()> canOverride;
    std::function<void()> onLockedAttempt;
    bool startsRunning = true;
    bool running = false;
    HotkeyInputState state = HotkeyInputState::readyEventTap;
    bool keyDown = false;
    bool processing = false;
    bool locked = false;
    bool fnDown = false;
    std::optional<bool> nextPressLocked;
    explicit FakeHotkeys(CallJournal& journal) : j(journal) {}
    void setDelegate(HotkeyManagerDelegate* d) override
    {
        delegate = d;
        j.add(QStringLiteral("Hotkeys.setDelegate"));
    }
    bool hasDelegate() const override { return delegate != nullptr; }
    void setCanOverrideProcessingBlock(std::function<bool()> check) override
    {
        canOverride = std::move(check);
        j.add(QStringLiteral("Hotkeys.setCanOverrideProcessingBlock"));
    }
    void setOnProcessingLockedAttempt(std::function<void()> handler) override
    {
        onLockedAttempt = std::move(handler);
        j.add(QStringLiteral("Hotkeys.setOnProcessingLockedAttempt"));
    }
    void start() override
    {
        running = startsRunning;
        j.add(QStringLiteral("Hotkeys.start"));
    }
    void stop() override { j.add(QStringLiteral("Hotkeys.stop")); }
    bool isRunning() const override { return running; }
    HotkeyInputState inputState() const override { return state; }
    void ensureEventTapAlive() override { j.add(QStringLiteral("Hotkeys.ensureEventTapAlive")); }
    void resetState() override { j.add(QStringLiteral("Hotkeys.resetState")); }
    bool isHotkeyDown() const override { return keyDown; }
    bool isProcessing() const override { return processing; }
    void setProcessing(bool value) override
    {
        processing = value;
        j.add(QStringLiteral("Hotkeys.setProcessing(%1)").arg(flag(value)));
    }
    void enterLockedMode() override { j.add(QStringLiteral("Hotkeys.enterLockedMode")); }
    void stopLockedRecording() override { j.add(QStringLiteral("Hotkeys.stopLockedRecording")); }
    bool consumeNextHotkeyPressLocked(bool defaultValue) override { return std::exchange(nextPressLocked, std::nullopt).value_or(defaultValue); }
    bool isLocked() const override { return locked; }
    HotkeyType currentHotkey() const override { return HotkeyType::fn; }
    bool isFnPhysicallyDown() const override { return fnDown; }
    void closeHotkeyRecoveryCircuitIfPossible(const QString& trigger) override
    {
        j.add(QStringLiteral("Hotkeys.closeHotkeyRecoveryCircuitIfPossible(%1)").arg(trigger));
    }
    void updateHotkeyHealthUI(const QString& trigger) override { j.add(QStringLiteral("Hotkeys.updateHotkeyHealthUI(%1)").arg(trigger)); }
    void startAccessibilityRetryTimer() override { j.add(QStringLiteral("Hotkeys.startAccessibilityRetryTimer")); }
    void evaluateHotkeyHealth(const QString& trigger) override { j.add(QStringLiteral("Hotkeys.evaluateHotkeyHealth(%1)").arg(trigger)); }
    void toggleDebugPanel() override { j.add(QStringLiteral("Hotkeys.toggleDebugPanel")); }
};

struct FakeAudio : DictationAudioService {
    CallJournal& j;
    AudioEngineDelegate* delegate = nullptr;
    bool firstBuffer = false;
    std::optional<bool> hotkeyHeld;
    explicit FakeAudio(CallJournal& journal) : j(journal) {}
    void setDelegate(AudioEngineDelegate* d) override
    {
        delegate = d;
        if (d)
            j.add(QStringLiteral("Audio.setDelegate"));
    }
    void prewarm() override { j.add(QStringLiteral("Audio.prewarm")); }
    void setHotkeyHeld(bool held) override { hotkeyHeld = held; }
    bool hasReceivedFirstBuffer() const override { return firstBuffer; }
    std::optional<QByteArray> previewAudio;
    mutable std::optional<double> lastPreviewMinimum;
    std::optional<QByteArray> snapshotWAVDataForLivePreview(double minimum) const override
    {
        lastPreviewMinimum = minimum;
        return previewAudio;
    }
    void enableLockedMode(bool enforce, bool fromNow) override
    {
        j.add(QStringLiteral("Audio.enableLockedMode(%1,%2)").arg(flag(enforce), flag(fromNow)));
    }
};

struct FakeSound : SoundSettingsTarget, SoundLoopService {
    CallJournal& j;
    explicit FakeSound(CallJournal& journal) : j(journal) {}
    void setEnabled(bool enabled) override { j.add(QStringLiteral("Sound.setEnabled(%1)").arg(flag(enabled))); }
    void setSoundEffect(const QString& name) override { j.add(QStringLiteral("Sound.setSoundEffect(%1)").arg(name)); }
    void setOutputVolume(float volume) override { j.add(QStringLiteral("Sound.setOutputVolume(%1)").arg(double(volume))); }
    void setScopeEnabled(SoundScope scope, bool enabled) override
    {
        j.add(QStringLiteral("Sound.setScopeEnabled(%1,%2)").arg(int(scope)).arg(flag(enabled)));
    }
    void stopLoop(std::optional<LoopOwner> owner) override
    {
        j.add(QStringLiteral("Sound.stopLoop(%1)")
                  .arg(!owner ? QStringLiteral("any") : *owner == LoopOwner::countdownDue ? QStringLiteral("countdownDue") : QStringLiteral("reminderDue")));
    }
};

struct FakeMemory : MemoryManagerService {
    CallJournal& j;
    explicit FakeMemory(CallJournal& journal) : j(journal) {}
    QString formattedMemoryUsage() const override { return QStringLiteral("1.0 MB"); }
    MemoryStatus memoryStatus() const override { return {}; }
    void performCleanup(bool aggressive) override { j.add(QStringLiteral("Memory.performCleanup(%1)").arg(flag(aggressive))); }
};

struct FakeReminders : ReminderService {
    CallJournal& j;
    explicit FakeReminders(CallJournal& journal) : j(journal) {}
    void startNoteReminderManager() override { j.add(QStringLiteral("Reminders.startNoteReminderManager")); }
    void startReminderNotificationScheduler() override { j.add(QStringLiteral("Reminders.startReminderNotificationScheduler")); }
    void hideReminderPopup() override { j.add(QStringLiteral("Reminders.hideReminderPopup")); }
};

struct FakeCloudCredentials : ManagedCloudCredentialsSource {
    std::optional<QString> device;
    std::optional<QString> session;
    std::optional<QString> deviceToken() const override { return device; }
    std::optional<QString> cloudSessionToken() const override { return session; }
};

struct FakeRecordingCycle : RecordingCycleService {
    CallJournal& j;
    TranslationTargetLanguage pickerTarget{QStringLiteral("de"), QStringLiteral("German")};
    explicit FakeRecordingCycle(CallJournal& journal) : j(journal) {}
    void startRecording(bool locked, InputMode mode, RecordingTriggerSource trigger) override
    {
        j.add(QStringLiteral("Cycle.startRecording(%1,%2,%3)").arg(flag(locked), toString(mode), toString(trigger)));
    }
    void stopRecording() override { j.add(QStringLiteral("Cycle.stopRecording")); }
    void cancelRecording() override { j.add(QStringLiteral("Cycle.cancelRecording")); }
    void retryTranscription(const QUuid&) override { j.add(QStringLiteral("Cycle.retryTranscription")); }
    void showStillProcessingHintIfNeeded(const QString& source) override
    {
        j.add(QStringLiteral("Cycle.showStillProcessingHintIfNeeded(%1)").arg(source));
    }
    void cancelPendingRecordingStart(const QString& reason) override { j.add(QStringLiteral("Cycle.cancelPendingRecordingStart(%1)").arg(reason)); }
    TranslationTargetLanguage configureTranslationTargetPickerForRecording() override
    {
        j.add(QStringLiteral("Cycle.configureTranslationTargetPickerForRecording"));
        return pickerTarget;
    }
    QString dictationBadgeLabel() const override { return QStringLiteral("Local · Dictation"); }
    void prepareForSystemSleep() override { j.add(QStringLiteral("Cycle.prepareForSystemSleep")); }
    void logFnControlTrace(const QString& event, const QMap<QString, QString>&) override
    {
        j.add(QStringLiteral("Cycle.logFnControlTrace(%1)").arg(event));
    }
    void handleAccountDataChanged() override { j.add(QStringLiteral("Cycle.handleAccountDataChanged")); }
    void handleToggleRecording() override { j.add(QStringLiteral("Cycle.handleToggleRecording")); }
    void handleStopLockedRecording() override { j.add(QStringLiteral("Cycle.handleStopLockedRecording")); }
    void handleCancelRecording() override { j.add(QStringLiteral("Cycle.handleCancelRecording")); }
    void syncPassiveInputFocusState(const QString& reason) override { j.add(QStringLiteral("Cycle.syncPassiveInputFocusState(%1)").arg(reason)); }
    void handleAssistantChatInputFocusChanged(const Notification&) override { j.add(QStringLiteral("Cycle.handleAssistantChatInputFocusChanged")); }
    void handlePloxenTextInputFocusChanged(const Notification&) override { j.add(QStringLiteral("Cycle.handlePloxenTextInputFocusChanged")); }
    void setupEscKeyMonitor() override { j.add(QStringLiteral("Cycle.setupEscKeyMonitor")); }
    void setupTextEditingKeyMonitor() override { j.add(QStringLiteral("Cycle.setupTextEditingKeyMonitor")); }
    void removeKeyMonitors() override { j.add(QStringLiteral("Cycle.removeKeyMonitors")); }
    void audioLevelUpdated(float) override {}
    void recordingCompleted(const QByteArray&, const AudioCaptureEvidence&) override { j.add(QStringLiteral("Cycle.recordingCompleted")); }
    void recordingFailed(const RecordingError&) override { j.add(QStringLiteral("Cycle.recordingFailed")); }
    void recordingLimitWarning(int seconds) override { j.add(QStringLiteral("Cycle.recordingLimitWarning(%1)").arg(seconds)); }
    void recordingLimitReached() override { j.add(QStringLiteral("Cycle.recordingLimitReached")); }
};

struct FakeApplications : RunningApplicationsService {
    CallJournal& j;
    std::vector<RunningApplicationInfo> running;
    std::set<qint64> terminatedPids;
    mutable int queries = 0;
    explicit FakeApplications(CallJournal& journal) : j(journal) {}
    std::vector<RunningApplicationInfo> runningApplications(const QString& bundleIdentifier) const override
    {
        ++queries;
        std::vector<RunningApplicationInfo> out;
        for (const auto& app : running) {
            if (app.bundleIdentifier == bundleIdentifier)
                out.push_back(app);
        }
        return out;
    }
    bool isTerminated(const RunningApplicationInfo& app) const override { return terminatedPids.count(app.processIdentifier) > 0; }
    void openURL(const QUrl& url) override { j.add(QStringLiteral("Applications.openURL(%1)").arg(url.toString())); }
};

// A delegate over a real settings store (in-memory defaults, virtual time) and recording fakes.
struct FakeProcessingStatus : ProcessingStatusService {
    CallJournal& j;
    explicit FakeProcessingStatus(CallJournal& journal) : j(journal) {}
    void presentAICommandProcessingStatus(const QString& text, const QString& phase) override
    {
        j.add(QStringLiteral("Status.presentAICommandProcessingStatus(%1,%2)").arg(text, phase));
    }
    void presentDeterministicLoadingStatus(const QString& text, const QString& phase, const QString& prefix) override
    {
        j.add(QStringLiteral("Status.presentDeterministicLoadingStatus(%1,%2,%3)").arg(text, phase, prefix));
    }
    void showVisibleAICommandFailure(const QString& text, double duration) override
    {
        j.add(QStringLiteral("Status.showVisibleAICommandFailure(%1,%2)").arg(text).arg(duration));
    }
};

struct FakeResearchPresentation : ResearchPresentationService {
    CallJournal& j;
    std::vector<ResearchAnswerProgress> answerProgress;
    explicit FakeResearchPresentation(CallJournal& journal) : j(journal) {}
    void handleResearchAnswerProgress(const ResearchAnswerProgress& progress, bool notchOwns) override
    {
        answerProgress.push_back(progress);
        j.add(QStringLiteral("Research.handleResearchAnswerProgress(%1)").arg(flag(notchOwns)));
    }
    void handleResearchExecutionProgress(const ResearchExecutionProgress& progress, ResearchIntentKind kind,
                                         bool showOverlayStatus, const std::optional<QUuid>& session,
                                         bool structuredNews) override
    {
        j.add(QStringLiteral("Research.handleResearchExecutionProgress(%1,%2,%3,%4,%5)")
                  .arg(int(progress.kind))
                  .arg(int(kind))
                  .arg(flag(showOverlayStatus), session ? session->toString() : QStringLiteral("none"),
                       flag(structuredNews)));
    }
    void beginResearchUISession(const QUuid& id, NotchCommandKind mode, const std::optional<QUuid>& token,
                                bool overlayOnly) override
    {
        j.add(QStringLiteral("Research.beginResearchUISession(%1,%2,%3,%4)")
                  .arg(id.toString(), toString(mode), token ? token->toString() : QStringLiteral("none"),
                       flag(overlayOnly)));
    }
    void markResearchPresenting(const QUuid& id) override
    {
        j.add(QStringLiteral("Research.markResearchPresenting(%1)").arg(id.toString()));
    }
    void finishResearchUISession(const QUuid& id, bool failed, bool force) override
    {
        j.add(QStringLiteral("Research.finishResearchUISession(%1,%2,%3)").arg(id.toString(), flag(failed), flag(force)));
    }
};

struct FakeDelivery : TextDeliveryService {
    CallJournal& j;
    TextDeliveryDisposition disposition = TextDeliveryDisposition::failed;
    bool ploxenInputActive = false;
    bool deleteAttempted = true;
    std::vector<Injection> injections;
    explicit FakeDelivery(CallJournal& journal) : j(journal) {}
    TextDeliveryDisposition injectTextRespectingAssistantFocus(const Injection& injection) override
    {
        injections.push_back(injection);
        j.add(QStringLiteral("Delivery.inject(%1)").arg(injection.text));
        return disposition;
    }
    bool shouldInjectIntoActivePloxenInput() const override { return ploxenInputActive; }
    bool deleteLastCharacters(int count) override
    {
        j.add(QStringLiteral("Delivery.deleteLastCharacters(%1)").arg(count));
        return deleteAttempted;
    }
    void undoLastInjection() override { j.add(QStringLiteral("Delivery.undoLastInjection")); }
    void presentTranslatedSelectionInSummaryWorkspaceAfterOverlayReset(const QString& text, const QString& language,
                                                                       const QString& source) override
    {
        j.add(QStringLiteral("Delivery.presentTranslatedSelection(%1,%2,%3)").arg(text, language, source));
    }
    void presentGeneratedTextPanelAfterOverlayReset(const QString& text, const QString& language,
                                                    const QString& source) override
    {
        j.add(QStringLiteral("Delivery.presentGeneratedTextPanel(%1,%2,%3)").arg(text, language, source));
    }
};

struct AppDelegateHarness {
    SettingsStoreHarness settingsHarness;
    SettingsStore& settings = settingsHarness.make();
    CallJournal journal;
    FakeAccountSession accountSession{journal};
    FakeDiagnostics diagnostics{journal};
    FakeHealth health{journal};
    FakeAutomation automation{journal};
    FakeMenuBar menuBar{journal};
    FakeTimers timers{journal};
    FakeWindows windows{journal};
    FakeAgentRuntimeStop agentRuntime{journal};
    FakeNotch notch{journal};
    FakeOverlayFactory overlays{journal};
    FakeSpeech speech{journal};
    FakeLocalLLM localLLM;
    FakeUpdates updates{journal};
    FakePermissions permissions{journal};
    FakeHotkeys hotkeys{journal};
    FakeAudio audio{journal};
    FakeSound sound{journal};
    FakeMemory memory{journal};
    FakeReminders reminders{journal};
    FakeCloudCredentials managedCloud;
    FakeRecordingCycle cycle{journal};
    FakeApplications applications{journal};
    FakeProcessingStatus processingStatus{journal};
    FakeResearchPresentation research{journal};
    FakeDelivery delivery{journal};
    AppDelegate::Options options;
    std::unique_ptr<AppDelegate> delegate;

    AppDelegateHarness()
    {
        settingsHarness.settle();
        options.environment = QProcessEnvironment();
    }

    AppDelegateServices services()
    {
        AppDelegateServices s;
        s.accountSession = &accountSession;
        s.diagnostics = &diagnostics;
        s.health = &health;
        s.automation = &automation;
        s.menuBar = &menuBar;
        s.timers = &timers;
        s.windows = &windows;
        s.agentRuntime = &agentRuntime;
        s.notch = &notch;
        s.overlays = &overlays;
        s.speech = &speech;
        s.localLLM = &localLLM;
        s.updates = &updates;
        s.permissions = &permissions;
        s.hotkeys = &hotkeys;
        s.audio = &audio;
        s.sound = &sound;
        s.soundLoops = &sound;
        s.memory = &memory;
        s.reminders = &reminders;
        s.managedCloud = &managedCloud;
        s.recordingCycle = &cycle;
        s.applications = &applications;
        s.processingStatus = &processingStatus;
        s.research = &research;
        s.delivery = &delivery;
        return s;
    }

    AppDelegate& make()
    {
        delegate = std::make_unique<AppDelegate>(settings, settingsHarness.scope, settingsHarness.notifications,
                                                 settingsHarness.time.scheduler(), services(), options);
        return *delegate;
    }
    // Builds the delegate, runs the start-up and its immediate follow-ups (not the delayed work)
    // and forgets the calls made so far.
    AppDelegate& launched()
    {
        make().applicationDidFinishLaunching();
        settle();
        journal.clear();
        return *delegate;
    }
    FakeOverlay& overlay() { return *overlays.last; }
    void advance(Duration by) { settingsHarness.time.advance(by); }
    void settle() { settingsHarness.time.settle(); }
};

}  // namespace ploxen::test
