/*
 * Lets a test run the real AppDelegate against replaceable services under virtual time. The
 * harness owns the settings, the journal, the delegate and the fakes, except for the overlay,
 * which the factory fake creates on request. services() hands out the addresses and make() builds
 * the delegate from them. A test can set fields on the fakes, call make() or launched(), trigger
 * something, let time run with settle() or advance(), and then read the journal or the fields. The
 * journaling fakes hold a reference to the journal, so the order of the harness members decides
 * what is still alive during teardown.
 */
#pragma once

// Recording fakes of every service the application delegate calls. Each call is appended, as
// "Service.operation(arguments)", to one journal shared by all of them, so tests compare the
// order of a whole sequence across services at once.

#include "account/AccountSessionService.h"
#include "agent/AgentRuntimeService.h"
#include "app/AppDelegate.h"
#include "app/AppDelegateServices.h"
#include "app/UpdateService.h"
#include "app/shell/MenuBarService.h"
#include "app/shell/PermissionPromptService.h"
#include "app/shell/WindowService.h"
#include "audio/DictationAudioService.h"
#include "audio/SoundLoopService.h"
#include "delivery/TextDeliveryService.h"
#include "diagnostics/AutomationHooksService.h"
#include "diagnostics/RuntimeDiagnosticsService.h"
#include "dictation/RecordingCycleService.h"
#include "input/HotkeyService.h"
#include "input/capture/RunningApplicationsService.h"
#include "llm/LocalLLMWarmupService.h"
#include "llm/ManagedCloudCredentialsSource.h"
#include "notes/ReminderService.h"
#include "notes/timers/TimerPresentationService.h"
#include "records/MemoryStatus.h"
#include "research/ResearchAnswerCoordinator.h"
#include "research/ResearchPresentationService.h"
#include "settings/SettingsServices.h"
#include "speech/SpeechService.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"
#include "ui/alerts/InMemoryNativeToolConfirmation.h"
#include "ui/notch/NotchPresentationService.h"
#include "ui/overlay/OverlaySurface.h"
#include "ui/overlay/ProcessingStatusService.h"

#include <QStringList>

#include <memory>
#include <set>

namespace ploxen::test {

// The fakes refer to the journal and do not own it, so it must outlive them. There is no lock;
// calls from several threads at once would have to be serialised by the test.
struct CallJournal {
    // Holds the lines in the order of the calls, duplicates included, so a test can compare the
    // whole list at once.
    QStringList calls;
    void add(const QString& call) { calls << call; }
    // The calls whose text starts with `prefix`.
    QStringList matching(const QString& prefix) const
    {
        QStringList out;
        for (const QString& call : calls) {
            // The match is case-sensitive plain text, so the dot matters: the prefix "Overlay."
            // finds the overlay's lines, while "Overlay" also finds Overlays.makeOverlay. An empty
            // prefix returns every line.
            if (call.startsWith(prefix))
                out << call;
        }
        return out;
    }
    // Drops the lines but leaves the fields of the fakes alone, so values stored by earlier calls
    // still answer later queries.
    void clear() { calls.clear(); }};

// Writes booleans as words, so journal lines read (true,false). inline lets several test sources
// include this header without duplicate definitions at link time.
inline QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Holds no state of its own. The restore is logged and no session result follows, so a test that
// depends on an account has to supply it elsewhere.
struct FakeAccountSession : AccountSessionService {
    CallJournal& j;
    explicit FakeAccountSession(CallJournal& journal) : j(journal) {}
    void beginSavedSessionRestoreIfNeeded() override;
};

struct FakeDiagnostics : RuntimeDiagnosticsService {
    CallJournal& j;
    explicit FakeDiagnostics(CallJournal& journal) : j(journal) {}
    void bump(const QString& event, const std::optional<QString>& reason, const std::optional<QString>&) override;
    void startSnapshotTimerIfNeeded() override;
    void emitSnapshotNow(const QString& trigger) override;
};

struct FakeHealth : RuntimeHealthService {
    CallJournal& j;
    // Empty until start() has run. Calling an empty std::function throws, so a test starts the
    // service before it plays a tick.
    std::function<void()> periodic;
    explicit FakeHealth(CallJournal& journal) : j(journal) {}
    void start(std::function<void()> tick) override;
    void stop() override;
    void updateRuntimeHealthFile(const QString& trigger) override;
    void runPlainFnDispatchWatchdogIfNeeded() override;
    void runRecordingReleaseRecoveryGuardIfNeeded() override;
    void runAIUIRecoveryGuardIfNeeded() override;
};

struct FakeAutomation : AutomationHooksService {
    CallJournal& j;
    explicit FakeAutomation(CallJournal& journal) : j(journal) {}
    void scheduleQAAutomationAutorunIfNeeded() override;
    void logBetaParityRuntimeContext(const QString& trigger) override;
    void processQAAutomationDictation(const QString& text, const RunningApplicationInfo& app) override;
};

struct FakeMenuBar : MenuBarService {
    CallJournal& j;
    explicit FakeMenuBar(CallJournal& journal) : j(journal) {}
    void setupMenuBar() override;
    void refreshUpdateMenuItems() override;
    void setRecordingMenuItemTitle(const QString& title) override;
    void hidePillComponentPreview() override;
    void handleShowPillComponentPreview() override;
    void handleTranscriptionRetryRequested(const Notification&) override;
    void handleTransientProcessingInfoRequested(const Notification&) override;
    void handleOnboardingDidComplete() override;
    void tryPresentPendingMenuBarWelcomePopover(const QString& trigger) override;
    void dismissMenuBarWelcomePopover(bool markSeen) override;
};

struct FakeTimers : TimerPresentationService {
    CallJournal& j;
    explicit FakeTimers(CallJournal& journal) : j(journal) {}
    void startWorkTimerPulseTimer() override;
    void refreshWorkTimerUI() override;
    void presentCountdownCompletionAlert(bool playSound) override;
    void hideCountdownPopup() override;
    void clearCountdownCompletionAlert(bool hidePopup, bool silence) override;
};

struct FakeWindows : WindowService {
    CallJournal& j;
    // Zero at first, so the caller sees no open window until a test says otherwise.
    int visibleWindows = 0;
    explicit FakeWindows(CallJournal& journal) : j(journal) {}
    void prewarmSummaryWorkspace() override;
    void prewarmSettingsWindowIfIdle() override;
    void openSettings(Presentation) override;
    void openAssistantChat(Presentation) override;
    void hideSettings() override;
    void scheduleStartupSettingsRevealIfAppropriate() override;
    int visibleWindowCountExcludingOverlay() const override;
    void hideApplication() override;
};

struct FakeAgentRuntimeStop : AgentRuntimeService {
    CallJournal& j;
    explicit FakeAgentRuntimeStop(CallJournal& journal) : j(journal) {}
    void stop() override;
};

// Commands write lines, while the three flags hidden, owns and panelShows answer the queries. No
// command changes a flag, so a test moves them itself when a command should have a visible effect.
struct FakeNotch : NotchPresentationService {
    CallJournal& j;
    // True at first, while owns and panelShows are false. The flags are not tied together, so a
    // test that shows the notch changes each one its caller will ask about.
    bool hidden = true;
    bool owns = false;
    std::function<void()> onHide;
    explicit FakeNotch(CallJournal& journal) : j(journal) {}
    bool isNotchPresentationHidden() const override;
    void setLaunchIntroOnHide(std::function<void()> handler) override;
    void showLaunchIntroIfNeeded() override;
    void hideLaunchIntroIfVisible(bool immediately) override;
    void setAIPresentationPinned(bool pinned, const QString& reason) override;
    void cancelAndHide(bool force) override;
    void dismissResearchPanelForNewCommand() override;
    void showCommandHintBanner(const QString& text, double seconds) override;
    void beginAICommand(NotchCommandKind mode, const std::optional<QString>& hint) override;
    // owns stays as it was, so ownsAIPresentation() keeps its answer after a retract until the
    // test clears the flag.
    void completeAndRetract() override { j.add(QStringLiteral("Notch.completeAndRetract")); }
    bool ownsAIPresentation() const override { return owns; }
    bool panelShows = false;
    bool isResearchPanelVisible() const override { return panelShows; }
};

// Created by FakeOverlayFactory, which hands ownership to the caller. The handlers the caller
// installs are held in fields, so a test acts as the user by calling onClicked(), onCancel() or
// onStop(). They are empty until installed, and calling an empty one throws.
struct FakeOverlay : OverlaySurface {
    // Constant, so a caller's path for an unavailable overlay is not reached with this fake.
    bool isAvailable() const override { return true; }
    CallJournal& j;
    std::function<void(bool)> onFocus;
    std::function<void()> onClicked, onCancel, onStop;
    // Follows setAIPresentationHidden(). The two flags below have no setter and change when a test
    // assigns them.
    bool aiHidden = false;
    bool recoverable = false;
    bool canPresentWarmup = true;
    explicit FakeOverlay(CallJournal& journal) : j(journal) {}
    void close() override;
    void setOnPassiveInputFocusChanged(std::function<void(bool)> handler) override;
    void setOnClicked(std::function<void()> handler) override;
    void setOnCancelRecording(std::function<void()> handler) override;
    void setOnStopRecording(std::function<void()> handler) override;
    void setState(State state) override;
    void setDetachedProcessingPillEnabled(bool enabled) override;
    void setAIPresentationHidden(bool hidden) override;
    bool isAIPresentationHidden() const override;
    bool isShowingRecoverableState() const override;
    void dismissHintPill(bool animated) override;
    void resetTransientHintSurfaces(bool animated, bool clearBadge) override;
    void resetToMini(bool preserving) override;
    void setLockedMode(bool locked) override;
    void setModeBadge(const QString& text, const std::optional<QImage>&) override;
    void setTranscribedText(const QString& text) override;
    void setListeningHint(const QString& hint) override;
    void setPartialText(const QString& text, float) override;
    void showProcessingPill(const QString& text) override;
    void showPermissionHint(PermissionIssueKind kind, const std::optional<QString>& detail) override;
    void showToast(const QString& text, std::optional<double> duration) override;
    bool canPresentStartupWarmupStatus() const override;
    void cancelStartupWarmupStatusFlow(const QString& reason) override;
};

struct FakeOverlayFactory : OverlayFactory {
    CallJournal& j;
    // Null until makeOverlay() has run, and not to be used once the caller has destroyed the
    // overlay. It gives the test access to the fake after ownership has gone to the caller.
    FakeOverlay* last = nullptr;
    explicit FakeOverlayFactory(CallJournal& journal) : j(journal) {}
    std::unique_ptr<OverlaySurface> makeOverlay(bool suppressBootAnimation, bool startHidden) override;
};

struct FakeSpeech : SpeechService {
    CallJournal& j;
    // transcribing and preparing are separate conditions for a test to set; the calls that start
    // preparation or warm-up do not change them.
    bool transcribing = false;
    bool preparing = false;
    // Points at the delegate last passed in, or null after it has been cleared. It is not owned; a
    // test can compare it with the delegate it built.
    AppDelegate* transcriptionDelegate = nullptr;
    explicit FakeSpeech(CallJournal& journal) : j(journal) {}
    void startBackgroundLocalTranscriptionPreparationIfNeeded(const QString& reason) override;
    bool isTranscriptionInProgress() const override;
    bool isEffectiveProviderPreparing() const override;
    void startStartupWarmupIfNeeded() override;
    void startMicrophoneNameMonitoringIfNeeded() override;
    bool setTranscriptionDelegate(AppDelegate* delegate) override;
    void setWakeWordDelegate(AppDelegate* delegate) override;
    void updateWakeWordListeningState(const QString& reason) override;
    void stopWakeWordListening() override;
    // Empty both before the first preview and after a preview without a cycle. The journal line
    // tells these apart.
    std::optional<QUuid> lastPreviewCycle;
    QCoro::Task<LivePreviewTranscription> transcribeForLivePreview(QByteArray audio, std::optional<QUuid> cycleID,
                                                                  CancellationToken) override;
};

// Has no journal, because its one operation is a query.
struct FakeLocalLLM : LocalLLMWarmupService {
    bool preparing = false;
    bool isSelectedModelPreparing() const override;
};

struct FakeUpdates : UpdateService {
    CallJournal& j;
    // Set while the observer keeps its handle and cleared when the handle is released. A test
    // plays a state change by calling it, and an empty value shows that the observer has let go.
    std::function<void()> onState;
    explicit FakeUpdates(CallJournal& journal) : j(journal) {}
    std::shared_ptr<void> observeState(std::function<void()> callback) override;
    void refreshIfNeeded(bool force) override;
};

struct FakePermissions : PermissionPromptService {
    CallJournal& j;
    // The text passed to the caller's warning callback. Empty means the check finds nothing to
    // warn about, so the callback is not called.
    std::optional<QString> fnWarning;
    explicit FakePermissions(CallJournal& journal) : j(journal) {}
    void requestAccessibilityPermissionsIfNeeded(bool prompt, const QString& trigger) override;
    void handleOnboardingPromptOwnerActivated() override;
    void handleOnboardingPromptOwnerDeactivated() override;
    void checkFnSystemActionIfNeeded(bool when, std::function<void(const QString&)> showWarning) override;
};

// Combines wiring that is stored, answers that the test sets and commands that are logged. start()
// and setProcessing() are the commands that also change an answer, and
// consumeNextHotkeyPressLocked() uses one up. The other answers stay as the test left them.
struct FakeHotkeys : HotkeyService {
    CallJournal& j;
    HotkeyManagerDelegate* delegate = nullptr;
    std::function<bool()> canOverride;
    std::function<void()> onLockedAttempt;
    // Copied into running by start(). Keeping the two apart leaves isRunning() false before the
    // start and lets a test arrange a start that does not take hold.
    bool startsRunning = true;
    bool running = false;
    // Ready by default, so a test of trouble with the input chooses another state. start() and
    // ensureEventTapAlive() do not alter it.
    HotkeyInputState state = HotkeyInputState::readyEventTap;
    bool keyDown = false;
    bool processing = false;
    bool locked = false;
    bool fnDown = false;
    bool chord = false;
    // Has three cases: empty leaves the choice to the caller's default, while true and false
    // override that default for one press.
    std::optional<bool> nextPressLocked;
    // The time the key event being heard carries; none: as if heard when it happened.
    std::optional<SteadyTime> eventTime;
    explicit FakeHotkeys(CallJournal& journal) : j(journal) {}
    void setDelegate(HotkeyManagerDelegate* d) override;
    bool hasDelegate() const override;
    void setCanOverrideProcessingBlock(std::function<bool()> check) override;
    void setOnProcessingLockedAttempt(std::function<void()> handler) override;
    void start() override;
    void stop() override;
    bool isRunning() const override;
    HotkeyInputState inputState() const override;
    void ensureEventTapAlive() override;
    void resetState() override;
    bool isHotkeyDown() const override;
    bool isProcessing() const override;
    void setProcessing(bool value) override;
    void enterLockedMode() override;
    void stopLockedRecording() override;
    bool consumeNextHotkeyPressLocked(bool defaultValue) override;
    bool isLocked() const override;
    HotkeyType currentHotkey() const override;
    bool isFnPhysicallyDown() const override;
    bool holdsAChord() const override { return chord; }
    std::optional<SteadyTime> handledKeyEventTime() const override { return eventTime; }
    void closeHotkeyRecoveryCircuitIfPossible(const QString& trigger) override;
    void updateHotkeyHealthUI(const QString& trigger) override;
    void startAccessibilityRetryTimer() override;
    void evaluateHotkeyHealth(const QString& trigger) override;
    void toggleDebugPanel() override;
};

struct FakeAudio : DictationAudioService {
    CallJournal& j;
    AudioEngineDelegate* delegate = nullptr;
    // No command turns this on, prewarm() included. A test sets it to play the moment when sound
    // starts to arrive.
    bool firstBuffer = false;
    std::optional<bool> hotkeyHeld;
    explicit FakeAudio(CallJournal& journal) : j(journal) {}
    void setDelegate(AudioEngineDelegate* d) override;
    void prewarm() override;
    void setHotkeyHeld(bool held) override;
    bool hasReceivedFirstBuffer() const override;
    // Empty plays an engine with no audio to offer. An optional that holds an empty array is a
    // different case: the caller then receives a snapshot of zero bytes.
    std::optional<QByteArray> previewAudio;
    // Mutable because the snapshot method is const. It holds the minimum from the latest call and
    // is empty if there was none.
    mutable std::optional<double> lastPreviewMinimum;
    std::optional<QByteArray> snapshotWAVDataForLivePreview(double minimum) const override;
    void enableLockedMode(bool enforce, bool fromNow) override;
};

// One object behind two interfaces: the harness passes its address both as sound and as
// soundLoops. Both sets of calls use the prefix "Sound.", so one search in the journal finds them
// together.
struct FakeSound : SoundSettingsTarget, SoundLoopService {
    CallJournal& j;
    explicit FakeSound(CallJournal& journal) : j(journal) {}
    void setEnabled(bool enabled) override;
    void setSoundEffect(const QString& name) override;
    void setOutputVolume(float volume) override;
    void setScopeEnabled(SoundScope scope, bool enabled) override;
    void stopLoop(std::optional<LoopOwner> owner) override;
};

// Reports the same usage text and a default status whatever happens, so performCleanup() has no
// effect that a later query could show.
struct FakeMemory : MemoryManagerService {
    CallJournal& j;
    explicit FakeMemory(CallJournal& journal) : j(journal) {}
    QString formattedMemoryUsage() const override;
    MemoryStatus memoryStatus() const override;
    void performCleanup(bool aggressive) override;
};

// Starting the manager or the scheduler schedules nothing, so no reminder comes up on its own.
struct FakeReminders : ReminderService {
    CallJournal& j;
    explicit FakeReminders(CallJournal& journal) : j(journal) {}
    void startNoteReminderManager() override;
    void startReminderNotificationScheduler() override;
    void hideReminderPopup() override;
};

// Both tokens are empty by default, so the caller finds no credentials until a test supplies them.
// Lookups are not journaled.
struct FakeCloudCredentials : ManagedCloudCredentialsSource {
    std::optional<QString> device;
    std::optional<QString> session;
    std::optional<QString> deviceToken() const override;
    std::optional<QString> cloudSessionToken() const override;
};

// Takes the calls meant for the recording cycle and runs no recording. Lines carry the simple
// arguments; ids, audio, errors and trace details are dropped, and audio levels go to their own
// list.
struct FakeRecordingCycle : RecordingCycleService {
    CallJournal& j;
    // Returned by configureTranslationTargetPickerForRecording(). The default is a definite
    // language, so a test that does not care which one is used needs no setup.
    TranslationTargetLanguage pickerTarget{QStringLiteral("de"), QStringLiteral("German")};
    std::vector<float> levels;
    explicit FakeRecordingCycle(CallJournal& journal) : j(journal) {}
    void startRecording(bool locked, InputMode mode, RecordingTriggerSource trigger) override;
    void stopRecording() override;
    void cancelRecording() override;
    void retryTranscription(const QUuid&) override;
    void showStillProcessingHintIfNeeded(const QString& source) override;
    void cancelPendingRecordingStart(const QString& reason) override;
    TranslationTargetLanguage configureTranslationTargetPickerForRecording() override;
    QString dictationBadgeLabel() const override;
    void prepareForSystemSleep() override;
    void logFnControlTrace(const QString& event, const QMap<QString, QString>&) override;
    void handleAccountDataChanged() override;
    void handleToggleRecording() override;
    void handleStopLockedRecording() override;
    void handleCancelRecording() override;
    void syncPassiveInputFocusState(const QString& reason) override;
    void handleAssistantChatInputFocusChanged(const Notification&) override;
    void handlePloxenTextInputFocusChanged(const Notification&) override;
    bool setupEscKeyMonitor() override;
    bool setupTextEditingKeyMonitor() override;
    void removeKeyMonitors() override;
    void audioLevelUpdated(float) override;
    void recordingCompleted(const QByteArray&, const AudioCaptureEvidence&) override;
    void recordingFailed(const RecordingError&) override;
    void recordingLimitWarning(int seconds) override;
    void recordingLimitReached() override;
};

// running and terminatedPids are independent inputs, so an application has to be put in each list
// it should appear in. queries counts calls to runningApplications() but not to isTerminated().
struct FakeApplications : RunningApplicationsService {
    CallJournal& j;
    std::vector<RunningApplicationInfo> running;
    std::set<qint64> terminatedPids;
    // Mutable because the count goes up inside a const method. Clearing the journal does not reset
    // it, so a test compares it with a value read earlier.
    mutable int queries = 0;
    explicit FakeApplications(CallJournal& journal) : j(journal) {}
    std::vector<RunningApplicationInfo> runningApplications(const QString& bundleIdentifier) const override;
    bool isTerminated(const RunningApplicationInfo& app) const override;
    void openURL(const QUrl& url) override;
};

// A delegate over a real settings store (in-memory defaults, virtual time) and recording fakes.
struct FakeProcessingStatus : ProcessingStatusService {
    CallJournal& j;
    explicit FakeProcessingStatus(CallJournal& journal) : j(journal) {}
    void presentAICommandProcessingStatus(const QString& text, const QString& phase) override;
    void presentDeterministicLoadingStatus(const QString& text, const QString& phase, const QString& prefix) override;
    void showVisibleAICommandFailure(const QString& text, double duration) override;
    // Hides the pill for the notch when the notch shows the AI presentation.
    std::function<bool()> notchShows = [] { return false; };
    bool syncOverlayWithNotchAIOwnership(const QString& phase, const std::optional<QUuid>& token) override;
};

struct FakeResearchPresentation : ResearchPresentationService {
    CallJournal& j;
    // Copies of the answer progress reports, oldest first. Execution progress is not kept here; it
    // leaves just its journal line.
    std::vector<ResearchAnswerProgress> answerProgress;
    explicit FakeResearchPresentation(CallJournal& journal) : j(journal) {}
    void handleResearchAnswerProgress(const ResearchAnswerProgress& progress, bool notchOwns) override;
    void handleResearchExecutionProgress(const ResearchExecutionProgress& progress, ResearchIntentKind kind,
                                         bool showOverlayStatus, const std::optional<QUuid>& session,
                                         bool structuredNews) override;
    void beginResearchUISession(const QUuid& id, NotchCommandKind mode, const std::optional<QUuid>& token,
                                bool overlayOnly) override;
    void markResearchPresenting(const QUuid& id) override;
    void finishResearchUISession(const QUuid& id, bool failed, bool force) override;
    void cancelPendingResearchOwnerTransition(const QString& reason) override;
};

struct FakeDelivery : TextDeliveryService {
    CallJournal& j;
    // Failed by default, so a test of a successful delivery chooses another disposition first. The
    // injection is recorded either way.
    TextDeliveryDisposition disposition = TextDeliveryDisposition::failed;
    bool ploxenInputActive = false;
    // True by default, in contrast to disposition, so deletions count as attempted unless a test
    // says otherwise.
    bool deleteAttempted = true;
    std::vector<Injection> injections;
    explicit FakeDelivery(CallJournal& journal) : j(journal) {}
    TextDeliveryDisposition injectTextRespectingAssistantFocus(const Injection& injection) override;
    bool shouldInjectIntoActivePloxenInput() const override;
    bool deleteLastCharacters(int count) override;
    void undoLastInjection() override;
    void presentTranslatedSelectionInSummaryWorkspaceAfterOverlayReset(const QString& text, const QString& language,
                                                                       const QString& source) override;
    void presentGeneratedTextPanelAfterOverlayReset(const QString& text, const QString& language,
                                                    const QString& source) override;
};

// Members are built from top to bottom and destroyed from bottom to top, and the harness relies on
// both. The journal stands before the fakes that refer to it, and the delegate stands last, so it
// is destroyed while the services it was given still exist. A new fake belongs between the two.
// The harness must stay at one address, since the fakes and the service pointers refer into it.
struct AppDelegateHarness {
    SettingsStoreHarness settingsHarness;
    // make() runs inside this initialiser, so settingsHarness has to be declared above it.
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
    InMemoryNativeToolConfirmation toolConfirmation;
    // Passed on by make(), so a test adjusts it before that call.
    AppDelegate::Options options;
    // Null until make() or launched() has run.
    std::unique_ptr<AppDelegate> delegate;

    AppDelegateHarness()
    {
        // Runs work still pending in the settings harness before a delegate exists, so that it
        // does not mix with the calls under test.
        settingsHarness.settle();
        // An empty environment and not a copy of the machine's, so variables set on a developer's
        // computer do not reach the delegate through these options. Tests insert the ones they
        // need before make().
        options.environment = QProcessEnvironment();
    }

    // Fills a new set of pointers on each call, while the harness keeps ownership. make() calls
    // this itself, so a test that wants to swap or drop a service changes its own copy and
    // constructs a delegate with it.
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
        s.nativeToolConfirmation = &toolConfirmation;
        return s;
    }

    AppDelegate& make()
    {
        // On a second call the new delegate is constructed before the old one is destroyed, so
        // both exist for a moment. References returned earlier are then no longer valid.
        delegate = std::make_unique<AppDelegate>(settings, settingsHarness.scope, settingsHarness.notifications,
                                                 settingsHarness.time.scheduler(), services(), options);
        return *delegate;
    }
    // Builds the delegate, runs the start-up and its immediate follow-ups (not the delayed work)
    // and forgets the calls made so far.
    AppDelegate& launched()
    {
        make().applicationDidFinishLaunching();
        // Lets the immediate follow-ups finish before the journal is emptied; otherwise their
        // lines would turn up in the test's own sequence.
        settle();
        // Empties the text alone. Stored handlers, queries, levels and injections keep what
        // start-up left in them.
        journal.clear();
        return *delegate;
    }
    // Requires that an overlay has been made and still exists, because last is dereferenced
    // without a check.
    FakeOverlay& overlay() { return *overlays.last; }
    // Moves virtual time, so work delayed by seconds can run without real waiting. The delegate's
    // scheduler comes from this same clock.
    void advance(Duration by) { settingsHarness.time.advance(by); }
    // Used for work that is already due; work set for a later time needs advance().
    void settle() { settingsHarness.time.settle(); }};

}  // namespace ploxen::test
