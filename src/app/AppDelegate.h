#pragma once

// The one object that ties the running application together: it is built by the process entry,
// lives on the main thread until the process ends, brings every long-lived service up in a fixed
// order once launching has finished, reacts to activation, reopening and termination, and answers
// the trigger-key gestures. Its state is AppDelegateState; the services around it come in through
// AppDelegateServices.

#include "settings/AccountDataScope.h"
#include "app/AppDelegateServices.h"
#include "app/AppDelegateState.h"
#include "app/AppDelegateTypes.h"
#include "dictation/CommandHotkeyLifecycleCoordinator.h"
#include "dictation/DictationCycleControl.h"
#include "dictation/RecordingCyclePresentation.h"
#include "dictation/completion/LivePreviewServices.h"
#include "records/DeliveryResults.h"
#include "records/ExactTextReplacementResult.h"
#include "records/NotchCommandKind.h"
#include "records/NotchProgressPhase.h"
#include "records/PloxenTextInjectionMode.h"
#include "ui/overlay/OverlaySurface.h"
#include "audio/AudioEngineDelegate.h"
#include "dictation/RecordingSessionCoordinator.h"
#include "input/HotkeyManagerDelegate.h"
#include "speech/TranscriptionManagerDelegate.h"
#include "speech/WakeWordManagerDelegate.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "research/ResearchAnswerCoordinator.h"
#include "research/ResearchExecutionProgress.h"
#include "research/ResearchRetryHandler.h"
#include "notes/timers/TimeCommandCoordinator.h"

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;

namespace ploxen {

struct AppDelegateCoordinators;
class DictationPresentationCoordinator;
class StartupWarmupCoordinator;
class RecordingCyclePresenter;
struct DictationProcessingRecord;
struct TranscriptDraft;
class SettingsStore;

class AppDelegate : public QObject,
                    public HotkeyManagerDelegate,
                    public AudioEngineDelegate,
                    public WakeWordManagerDelegate,
                    public TranscriptionManagerDelegate {
    Q_OBJECT
public:
    // Application-wide notification names declared by the start-up (each string equals its name).
    static const QString showPillComponentPreview;
    static const QString transcriptionRetryRequested;
    static const QString transientProcessingInfoRequested;
    // Posted by the cloud backend client when its managed credentials change.
    static const QString proxyAuthStateChanged;

    // Timing of the start-up.
    static constexpr Duration summaryWorkspacePrewarmDelay = std::chrono::milliseconds(1200);
    static constexpr Duration settingsWindowPrewarmDelay = std::chrono::milliseconds(2500);
    static constexpr Duration launchPromptDeferralWithIntro = std::chrono::milliseconds(4800);
    static constexpr Duration launchPromptDeferral = std::chrono::milliseconds(1200);
    static constexpr Duration notchIntroStartDelay = std::chrono::milliseconds(900);
    static constexpr Duration didBecomeActiveFocusSyncDelay = std::chrono::milliseconds(200);
    static constexpr Duration settingsCloseCheckDelay = std::chrono::milliseconds(100);
    static constexpr Duration eventTapHintInterval = std::chrono::seconds(300);

    // The product's home page, opened from the menu.
    static const QUrl homePageURL;

    struct Options {
        // The process's environment (automation switches).
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The process runs under a test host: the start-up stops at once.
        bool isTestHost = false;
        // Asks the application to quit when another instance runs (posted); true then.
        std::function<bool()> shouldTerminateAsDuplicateInstance;
        // The announcement, model-cache set-up and init marker of the construction.
        std::function<void()> constructionSteps;
        // The research answer coordinator's services.
        ResearchAnswerCoordinator::Operations researchAnswerOperations = ResearchAnswerCoordinator::Operations::live();
        // The neighbouring services of the live preview; empty: the ones that work without them.
        std::function<LivePreviewServices()> livePreviewServices;
    };

    AppDelegate(SettingsStore& settings, AccountDataScope& accountScope, NotificationCenter& notifications,
                Scheduler& scheduler, AppDelegateServices services, Options options, QObject* parent = nullptr);
    ~AppDelegate() override;

    // --- Start-up ------------------------------------------------------------------------
    void applicationDidFinishLaunching();
    void scheduleDeferredLaunchPrompts();
    void scheduleLaunchNotchIntroIfNeeded();
    void suppressStartupVisualNoiseForUserInteraction(const QString& reason);
    // The start-up warm-up and its "Ploxen Loading" hint on the pill.
    StartupWarmupCoordinator& startupWarmup();
    bool hasStartupWarmupHintTask() const;
    // The pill's warm-up flows set the flag and call the hint off through these.
    void setStartupWarmupStatusActive(bool active);
    void cancelStartupWarmupTasks();

    // --- Activation, reopen and termination ------------------------------------------------
    void appDidResignActive();
    void appDidBecomeActive();
    // Maps the application's state changes onto becoming active and resigning active. While a
    // menu or floating panel of ours holds the keyboard, the application stays as it was.
    void handleApplicationStateChanged(Qt::ApplicationState state);
    // A click on the launcher icon while running: opens the main window.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Runs once, at the end of the process.
    void applicationWillTerminate();
    void quitApp();
    void toggleRecording();
    void handleCountdownCompleted();
    void handleProxyAuthStateChanged();
    void settingsWindowWillClose();
    void menuWillOpen();
    void openPloxenHome();
    // An agent command from an automation URL: any armed agent chord is dropped, then the agent
    // command coordinator runs the trimmed text and its outcome is logged.
    void processQAAutomationAgentCommand(const QString& text);
    // The debug-panel shortcut (Ctrl+Shift+D, the platform's Command+Shift+D): true when the
    // event was the shortcut and is swallowed.
    bool handleDebugPanelShortcut(const QKeyEvent& event);

    // --- State and coordinators --------------------------------------------------------------
    const AppDelegateState& state() const { return state_; }
    AppDelegateState& mutableStateForTesting() { return state_; }
    // The one buffer of recently verified external dictations, for later decisions.
    RecentDictationDecisionBuffer& recentDictationDecisionBuffer() { return state_.recentDictationDecisionBuffer; }
    OverlaySurface* overlayWindow() const { return overlayWindow_.get(); }
    // Which of the application's own inputs has the focus, as text delivery's router tracks it.
    void syncActivePloxenTextInputTarget(std::optional<PloxenTextInputTarget> target);
    std::optional<DictationCycleID> currentDictationCycleID() const { return state_.currentDictationCycleID; }
    RecordingSessionCoordinator<InputMode, RecordingTriggerSource>& recordingSessionCoordinator()
    {
        return state_.recordingSessionCoordinator;
    }
    CommandHotkeyLifecycleCoordinator& commandHotkeyLifecycle() { return commandHotkeyLifecycle_; }
    // What the recording cycle works on and shows itself through (given to it by the live wiring).
    DictationCycleState& cycleState() { return state_; }
    // The running dictation's watchdog and cycle bookkeeping.
    DictationCycleControl& cycleControl() { return cycleControl_; }
    RecordingCyclePresentation& recordingCyclePresentation();
    // A short notice on the pill for `seconds`, which the end of the dictation it tells about
    // leaves in place and a new recording puts away. Nothing of `text` is logged: it may hold the
    // user's words (a dictionary entry).
    void showTransientProcessingInfo(const QString& text, double seconds);
    bool isTerminated() const { return terminated_; }

    // Cancels the running transcription attempt, if any, and clears its fields.
    void cancelActiveSTTTask();
    // Puts the AI presentation back on a plain pill: any research hand-back and the notch's pin
    // and compact go, the pill shows at rest, the owner is the overlay and no research session is
    // shown; the interaction's token stays only while a recording runs.
    void recoverAIUIPresentation(const QString& reason);
    // What an owner of notch asks the notch to show, when it is not showing already.
    struct NotchOwnerRequest {
        std::optional<NotchCommandKind> mode;
        std::optional<QString> hint;
        std::optional<NotchProgressPhase> progress;
        std::optional<QString> progressText;
    };
    // Hands the AI presentation to `owner` on a later turn. Stale tokens change nothing; the notch
    // owns it only with a token, the compact notch setting on and the notch visible after the
    // pill was synced with it; in every other case the pill shows and owns it.
    void applyAIUIOwner(AIUIOwner owner, const QString& phase, const std::optional<QUuid>& token,
                        const NotchOwnerRequest& notch = {});
    // A guarded move to `to`, skipped when stale, when the owner is not the expected one, or
    // when it already is `to`. To the overlay it releases the notch's pin but leaves its panel.
    void transitionAIOwner(std::optional<AIUIOwner> expected, AIUIOwner to, const std::optional<QUuid>& token,
                           const QString& reason);
    // 0.45 s after the pill was hidden for the notch: a hidden pill with no notch showing is
    // recovered. One guard at a time.
    void scheduleNotchVisibilityGuard(const QString& phase, const std::optional<QUuid>& token);
    void cancelNotchVisibilityGuard();
    // 1 s after a research session began or finished: the same check for that session.
    void scheduleResearchUIInvariantWatchdog(const QUuid& sessionId, const QString& reason);
    // The notch shows the AI presentation (the compact notch setting on).
    bool isNotchVisibleForAIPresentation() const;
    // Ends an AI command's presentation with the compact notch setting on (nothing otherwise):
    // the notch's pin goes; a success retracts the notch and hands the pill back 0.38 s later at
    // rest, a failure hides the notch and hands back at once. With a research session running, a
    // failure finishes that session instead and a success leaves it to the session.
    void completeAICommandPresentation(bool success, bool preserveNodePreview, bool preserveVisibleFailure);
    // The presentation's end once `cycle` has finished, on a later turn and only while it is still
    // the terminal cycle. After the first typed text the pill collapses at once. Without typed
    // text: research that owns the outcome keeps the pill hidden; a failure shows for 1.0 s; a
    // success for 3.0 s in an AI mode and 0.35 s otherwise (an AI command at the notch completes
    // there, and with its node preview kept only the completion's reset follows, 0.38 s later).
    void presentCompletionAfterFirstInjection(const DictationCycleID& cycle);
    void presentCompletionWithoutInjection(bool success, const std::optional<QString>& errorMessage, bool preserveNodePreview,
                                           const DictationCycleID& cycle);
    static constexpr Duration kCompletionSuccessHold = std::chrono::milliseconds(350);
    static constexpr Duration kCompletionAISuccessHold = std::chrono::milliseconds(3000);
    static constexpr Duration kCompletionFailureHold = std::chrono::milliseconds(1000);
    // A failure's words follow its error look, which shows no text, as a toast that the reset
    // to the resting pill keeps.
    static constexpr double kCompletionFailureWordsSeconds = 4.0;
    static constexpr Duration kCompletionNodePreviewHold = std::chrono::milliseconds(380);
    // The research session the presentation follows (the active one, else the last begun) is
    // presented on the overlay only.
    bool isCurrentResearchLifecycleOverlayOnly() const;
    bool shouldShowResearchNotchProgress() const;
    bool isCompactNotchPresentationEnabled() const;

    // --- The dictation cycle: one finish, and the guards of late effects ------------------------
    // Opens (or keeps) the current cycle, takes the account lease and marks the overlay pending.
    void beginOverlayCompletionCycle();
    // Finishes `cycleID` (else the current cycle) once; true when this call finished it.
    bool finishCycle(const DictationCycleOutcome& outcome, const std::optional<DictationCycleID>& cycleID = std::nullopt);
    // Finishes the current cycle when it is still running; the cycle it finished, if any.
    std::optional<DictationCycleID> finishActiveCycleIfPending(const DictationCycleOutcome& outcome);
    // Runs `effect` only while the account and the running cycle are still those of `cycleID` and
    // the asking task was not cancelled; whether it ran.
    bool apply(const std::function<void()>& effect, const DictationCycleID& cycleID, bool taskCancelled = false);
    // As apply, for effects that belong to the end of the cycle: it may have ended, but no newer
    // cycle may have opened.
    bool applyPostTerminalEffect(const std::function<void()>& effect, const DictationCycleID& cycleID);
    void resetPendingDictationProcessingState();
    void cancelProcessingWatchdog();
    // An overlay toast, kept longer when it says a note was saved.
    void showContextualToast(const QString& message);
    // Whether an AI command's result about `topic` is a second presentation, on the surface
    // `source` names, by the recording that already presented it within the last 45 s, and must
    // not be presented again (logged, and traced as a dropped presentation). The recording is the
    // interaction `token` names, else the dictation cycle the caller runs for, else the AI command
    // of the moment; a presentation of none of them is never dropped. A new press is a new
    // recording: the same question asked again is presented again.
    bool shouldSuppressDuplicateAICommandPresentation(const QString& topic, const QString& source, const std::optional<QUuid>& token);
    // Posts the own-input text injection with its user information.
    void postPloxenTextInjection(const QString& text, PloxenTextInputTarget target, PloxenTextInjectionMode mode,
                                 const std::optional<QString>& previousPreviewText);

    // --- Coordinators made on first use -------------------------------------------------------
    DictationPresentationCoordinator& dictationPresentationCoordinator();
    const TimeCommandCoordinator& timeCommandCoordinator();
    // The history retry of a research question, bound weakly to the delegate.
    ResearchRetryHandler researchRetryHandler();
    ResearchTask<FactualAnswer> retryResearchAnswer(QString question, int timeoutMs);

    // --- Completion flow -----------------------------------------------------------------------
    // The running application a captured text came from: the first the desktop lists with that
    // id; none for no id or an empty one (the desktop is not asked then).
    std::optional<RunningApplicationInfo> runningApplication(const std::optional<QString>& snapshotBundleIdentifier) const;

    // --- Callbacks handed to other parts -------------------------------------------------------
    // The translation target picker's selection of a recording.
    std::function<void(const QString& code)> makeTranslationTargetSelection();
    // The delayed automation dictation of `text` into `targetApp`.
    std::function<void()> makeDelayedQAAutomationDictation(const QString& text, const RunningApplicationInfo& targetApp);
    // The link action of an answer panel: opens `url` only while `lease` is current.
    std::function<void(const QUrl& url)> makeAnswerPanelLinkAction(const AccountDataLease& lease);
    // The dismissal of the countdown completion alert.
    std::function<void()> makeCountdownAlertDismissal();

    // The dictation completion task's callbacks. The record updaters return an updated copy.
    static DictationProcessingRecord recordCleanupErrorFallback(const DictationProcessingRecord& record,
                                                                const QString& errorDescription);
    static DictationProcessingRecord recordCleanupReasonFallback(const DictationProcessingRecord& record,
                                                                 const QString& reason);
    static DictationProcessingRecord recordPostProcessingFallback(const DictationProcessingRecord& record,
                                                                  const QString& reason);
    static DictationProcessingRecord recordDraftAndStage(const DictationProcessingRecord& record,
                                                         const TranscriptDraft& draft, const QString& stage,
                                                         qint64 milliseconds);
    static DictationProcessingRecord recordDelivery(const DictationProcessingRecord& record, TextDeliveryResult result);
    static DictationProcessingRecord recordExactReplacementDelivery(const DictationProcessingRecord& record,
                                                                    ExactTextReplacementResult result);
    // Resumes the waiting task with the first result only.
    static std::function<void(ExactTextReplacementResult)> makeExactReplacementContinuation(
        std::function<void(ExactTextReplacementResult)> resume);
    // Status of a processing phase: the AI-command status for AI and agent commands, else the
    // deterministic loading status.
    std::function<void(const QString& text, const QString& phase)> makePhaseStatusPresenter(InputMode mode);
    // The AI-command status; shows nothing when `suppressed`.
    std::function<void(const QString& text, const QString& phase)> makeAICommandStatusPresenter(bool suppressed = false);
    std::function<void()> makeResearchFollowUpProgress();
    // Asks the user to confirm the native tool action `message` describes; true only for Confirm.
    QCoro::Task<bool> confirmNativeToolAction(QString message);
    // A lookup's status with the kind of the intent it reports on; the structured news lookup's
    // stays off the overlay.
    std::function<void(const ResearchPrimaryFlowProgress&)> makeResearchPrimaryFlowProgress(bool notchOwnsResearchStatus,
                                                                                         const std::optional<QUuid>& researchSessionID);
    std::function<void()> makeResearchPresentationDone(const QUuid& sessionId);
    std::function<void()> makeResearchUISessionStart(const QUuid& sessionId, NotchCommandKind mode,
                                                     const std::optional<QUuid>& token, bool overlayOnly);
    std::function<QString()> makeCloudAccessWarningText(bool withFinalPeriod);
    std::function<void(const QString& message)> makeContextualToast();
    // Shows the held message once a delivery is confirmed; a failed delivery keeps it held.
    std::function<void(TextDeliveryResult)> makeToastAfterDelivery(std::shared_ptr<std::optional<QString>> pendingToast);
    std::function<void(const QString& message, double durationSeconds)> makeVisibleAICommandFailure();
    // A text command that failed: its cycle ends as failed and the pill shows `message` in words
    // for `duration` seconds before it goes back to rest.
    void completeCompactTextCommandFailure(const QString& message, double duration, bool preserveNodePreview);
    std::function<void()> makeOpenSettingsRequest();
    // Runs an effect (an agent step, a composing phase) only while `cycleID` accepts effects.
    std::function<void(std::function<void()> effect)> makeCycleEffectRunner(const DictationCycleID& cycleID);
    std::function<void()> makeTranslatedSelectionPanel(const QString& text, const QString& panelLanguage,
                                                       const QString& source);
    std::function<void()> makeGeneratedTextPanel(const QString& text, const QString& panelLanguage,
                                                 const QString& source);
    // Finishes the research session in a task of its own, after the caller has returned.
    void scheduleDeferredResearchFinish(const QUuid& sessionId, bool forceFinish);
    // The research sessions' presentation in the pill and around the notch.
    ResearchPresentationService& researchPresentation() { return *services_.research; }
    // Posts the own-input text injection on the main thread from any thread.
    void postPloxenTextInjectionOnMainThread(const QVariantMap& userInfo);
    // Age in whole seconds of `given` at `captured`, truncated toward zero; never negative.
    static qint64 healthFileAgeSeconds(const QDateTime& captured, const QDateTime& given);

    // --- Trigger-key gestures ------------------------------------------------------------------
    void hotkeyPressed() override;
    void hotkeyReleased() override;
    void hotkeyLockedStopRequested() override;
    void hotkeyDoublePressed() override;
    void hotkeyHeldLong() override;
    void hotkeyFnShiftPressed() override;
    void hotkeyFnControlPressed() override;
    void hotkeyFnControlReleased() override;
    void hotkeyFnCommandPressed() override;
    void hotkeyFnCommandReleased() override;
    void hotkeyFnOptionPressed() override;
    void hotkeyFnOptionReleased() override;
    void hotkeySystemWillSleep() override;
    void hotkeySystemDidWake() override;
    void hotkeyEventTapUnrecoverable() override;

    // --- Microphone results, handed to the recording cycle -------------------------------------
    void audioLevelUpdated(float level) override;
    void recordingCompleted(const QByteArray& audioData, const AudioCaptureEvidence& captureEvidence) override;
    void recordingFailed(const RecordingError& error) override;
    void recordingLimitWarning(int secondsRemaining) override;
    void recordingLimitReached() override;

    // --- The wake phrase and the transcription manager -------------------------------------------
    void wakeWordDetected(const QString& phrase, float confidence, const std::optional<QString>& trailingText) override;
    void wakeWordError(WakeWordManagerError error, const QString& description) override;
    void transcriptionCompleted(const PloxenTranscriptionResult& result) override;
    void transcriptionFailed(const std::optional<TranscriptionError>& error, const std::optional<SpeechError>& providerError) override;
    void transcriptionPartialResult(const QString& text, float progress) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class RecordingCyclePresenter;
    class StartupWarmupBridge;

private:
    // Start-up steps.
    void startRuntimeHealthMonitoring();
    void createOverlayWindow(bool introExpected);
    // Tells the user of values that came back from the rescue files of a run that could not write
    // them before it quit.
    void tellOfRestoredValues();
    void subscribeToSettingsAndUpdates();
    void startHotkeyCapture();
    void addNotificationObservers();
    bool canOverrideProcessingBlock() const;
    void showFnSystemActionWarning(const QString& text);
    void handleLaunchIntroHidden();
    bool launchIntroExpected() const;

    // Overlay callbacks.
    void overlayClicked();

    // Trigger-key helpers.
    void promoteActiveDictationToLockedMode();
    bool promoteActiveHotkeyRecordingToCommandMode(InputMode mode);
    void handleChordPressed(CommandHotkeyLifecycleCoordinator::Mode lifecycleMode, InputMode mode);
    void handleCommandHotkeyRelease(CommandHotkeyLifecycleCoordinator::Mode lifecycleMode, InputMode mode,
                                    const QString& cycleLogName, const QString& pendingRecordingReason);
    void cancelArmedChordStart(CommandHotkeyLifecycleCoordinator::Mode lifecycleMode, const QString& reason);
    void activateArmedCommandStart(InputMode mode);
    void handleTranslateChordRelease();
    // The time the key event being heard carries, else now.
    SteadyTime keyEventTime() const;
    // Whether the chord's press and its release, by the key events' own times, lie at least the
    // activation delay apart: it was held, whenever the main thread got to either event.
    bool chordHeldPastActivation(CommandHotkeyLifecycleCoordinator::Mode lifecycleMode) const;
    void postRecordingStateChanged(bool isRecording, bool isLocked);

    // The completion steps' parts.
    bool isStaleCompletion(const std::optional<QUuid>& token, const QString& which) const;
    void endCompletedCycleInput();
    void resetPillAfterCompletion();
    void scheduleGatedCompletionStep(Duration delay, const DictationCycleID& cycle, std::function<void()> step);

    SteadyTime now() const { return scheduler_.clock().now(); }

    SettingsStore& settings_;
    AccountDataScope& accountScope_;
    NotificationCenter& notifications_;
    Scheduler& scheduler_;
    AppDelegateServices services_;
    Options options_;

    AppDelegateState state_;
    // The cycle's bookkeeping over `state_`; the recording cycle keeps its own over the same state.
    DictationCycleControl cycleControl_;
    CommandHotkeyLifecycleCoordinator commandHotkeyLifecycle_;
    // A chord's press as its key events tell it: when the chord went down and, once heard, when it
    // came up, and whether the press's handling still waits for its later turn.
    struct ChordPress {
        SteadyTime pressedAt;
        std::optional<SteadyTime> releasedAt;
        bool awaitingArm = false;
    };
    std::map<CommandHotkeyLifecycleCoordinator::Mode, ChordPress> chordPresses_;

    std::unique_ptr<OverlaySurface> overlayWindow_;
    ResearchAnswerCoordinator researchAnswerCoordinator_;
    std::unique_ptr<AppDelegateCoordinators> coordinators_;
    std::unique_ptr<StartupWarmupBridge> startupWarmupBridge_;
    std::unique_ptr<StartupWarmupCoordinator> startupWarmup_;
    std::unique_ptr<DictationPresentationCoordinator> dictationPresentationCoordinator_;
    std::unique_ptr<RecordingCyclePresentation> recordingCyclePresenter_;
    std::optional<TimeCommandCoordinator> timeCommandCoordinator_;
    std::vector<NotificationCenter::Token> observers_;
    std::vector<std::shared_ptr<void>> appSubscriptions_;
    std::vector<QMetaObject::Connection> applicationConnections_;
    bool debugKeyMonitorInstalled_ = false;
    bool lastApplicationActive_ = false;
    bool terminated_ = false;

    TimerHandle deferredStartupPromptWorkItem_;
    TimerHandle startupSettingsRevealWorkItem_;
    TimerHandle startupDictationReleaseGraceTask_;
    TimerHandle pendingNotchVisibilityGuard_;
};

}  // namespace ploxen
