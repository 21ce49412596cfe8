#pragma once

// The dictation recording cycle: one dictation from the trigger press to exactly one terminal
// outcome. It decides whether a recording may start, opens the cycle, drives the recording session,
// stops and screens the captured audio, keeps it for retry as a pending job, has it transcribed
// with waits, retries and a watchdog, hands the transcript to completion, and tears everything down
// on cancel, Escape, sleep or an account change. Late effects of a finished, replaced or
// cancelled cycle, or of another account, are dropped by the cycle's guards.
//
// It works on the cycle state the delegate holds and shows itself through the delegate's
// presentation, both given by `attach`; until then every request is ignored. Every asynchronous
// step carries a DictationCycleContext (the cycle and its cancellation token). Time comes from the
// scheduler. Main thread only.

#include "dictation/DictationCycleControl.h"
#include "dictation/DictationFailure.h"
#include "dictation/DictationLifecyclePolicies.h"
#include "dictation/RecordingCyclePresentation.h"
#include "dictation/RecordingCycleService.h"
#include "dictation/RecordingStartGate.h"
#include "diagnostics/DictationTelemetryService.h"
#include "input/capture/CapturedTextSnapshot.h"
#include "input/capture/ExactTextReplacementTarget.h"
#include "platform/KeyEventMonitor.h"
#include "platform/Workspace.h"
#include "speech/PloxenTranscriptionResult.h"
#include "speech/TranscriptionRegistryService.h"

#include <QImage>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class AccountDataScope;
class AudioRetryCache;
class Clipboard;
class DictationAudioService;
class CommandHotkeyLifecycleCoordinator;
class HotkeyService;
class NotificationCenter;
class ResponderChain;
class RuntimeHealthService;
class Scheduler;
class SettingsStore;
class SoundSettingsTarget;
class TranscriptionCompletionService;

class RecordingCycle final : public QObject, public RecordingCycleService {
    Q_OBJECT
public:
    // The History entries that keep audio across the computer's sleep: no words were heard, so
    // they read as failed transcriptions and count in no statistics.
    static QString keptAcrossSleepTranscriptionText();
    static QString keptAcrossSleepRecordingText();

    // The subsystems around the cycle; none owned. Every one is required but `retryCache` (no
    // audio is kept without it), `completion` (without it a transcript ends in a logged
    // hand-off) and the three of the key monitors.
    struct Services {
        Scheduler* scheduler = nullptr;
        AccountDataScope* accountScope = nullptr;
        SettingsStore* settings = nullptr;
        NotificationCenter* notifications = nullptr;
        DictationAudioService* audio = nullptr;
        HotkeyService* hotkeys = nullptr;
        TranscriptionRegistryService* registry = nullptr;
        RuntimeHealthService* health = nullptr;
        DictationTelemetryService* telemetry = nullptr;
        SoundSettingsTarget* sound = nullptr;
        AudioRetryCache* retryCache = nullptr;
        TranscriptionCompletionService* completion = nullptr;
        // The Escape and text-editing key monitors are installed on `keyMonitor` (none: no
        // monitor). The text-editing monitor sends its actions along `responders` (none: no
        // text-editing monitor) and looks at the `clipboard` before a paste.
        KeyEventMonitor* keyMonitor = nullptr;
        ResponderChain* responders = nullptr;
        Clipboard* clipboard = nullptr;
    };

    // A selection capture the trigger-key handling deferred to after the pill shows.
    struct DeferredSelectionCapture {
        QString chord;
        std::optional<QUuid> token;
    };

    // What the cycle asks of neighbours without an interface of their own. Each may be left unset:
    // it then does nothing, or answers none (or false).
    struct Operations {
        // Other players, and the cycle's sounds.
        std::function<void()> pauseMedia;
        std::function<void()> resumeMedia;
        std::function<void()> playStartSound;
        std::function<void()> playStopSound;
        std::function<void()> playErrorSound;
        // Trigger-to-pill latency trace.
        std::function<std::optional<QUuid>()> currentLatencyToken;
        std::function<void(const QString& event, const std::optional<QUuid>& token, const QMap<QString, QString>& details)>
            latencyTrace;
        // Capture around the press.
        std::function<std::optional<RunningApplicationInfo>()> previousApp;
        std::function<std::optional<RunningApplicationInfo>()> preferredExternalAppForInjection;
        std::function<std::optional<DeferredSelectionCapture>()> consumePendingDeferredSelectionCapture;
        std::function<std::optional<CapturedTextSnapshot>()> consumeCapturedSelectionSnapshot;
        std::function<std::optional<CapturedTextSnapshot>(const QString& chord, const std::optional<QUuid>& token)>
            captureDeferredSelectionAtPress;
        // Calls `then` once the press's selection, still being read, has an answer; false (and
        // `then` is never called) when no read is under way.
        std::function<bool(std::function<void()> then)> whenPressSelectionSettles;
        std::function<std::optional<ExactTextReplacementTarget>(const std::optional<RunningApplicationInfo>& preferredApp)>
            captureExactEditableTarget;
        // The window the press was made over, when it is that application's and offers no
        // accessible text to paste into (a terminal); none otherwise.
        std::function<std::optional<DesktopWindow>(const std::optional<RunningApplicationInfo>& preferredApp)>
            captureTextlessWindowTarget;
        std::function<std::optional<RunningApplicationInfo>()> frontmostApplication;
        std::function<std::optional<QImage>(const RunningApplicationInfo& app)> applicationIcon;
        std::function<bool()> accessibilityIsTrusted;
        // Warm-ups of the text pipeline, the clean-up model, the word-deletion editor and the live
        // sentence pipeline, and the agent session of a new dictation.
        std::function<void(const QString& reason)> prewarmDeterministicPipeline;
        std::function<void(const QString& reason)> prepareSelectedCleanupModel;
        std::function<void()> prepareWordDeletionEditor;
        std::function<void()> beginLiveSentenceSession;
        std::function<void()> resetAgentSession;
        // A spoken self-correction or time-correction marker in a partial transcript.
        std::function<bool(const QString& text)> containsRepairMarker;
        // What a start refused for want of a signed-in account tells the user; unset: "Sign in to
        // start dictating." (nobody can sign in while no backend is set, and the hint says so).
        std::function<QString()> signInRequiredHint;
        // "applications" when the application runs from its installed place, else "noncanonical".
        std::function<QString()> launchOrigin;
        // Whether the first-run setup is on screen (it then owns the speech model's download);
        // unset: it is not.
        std::function<bool()> isFirstRunSetupOnScreen;
        // Puts the resting pill's passive focus look in step with where the keyboard focus is
        // (another application's text input, or one of our own).
        std::function<void(const QString& reason)> syncPassiveInputFocusState;
    };

    RecordingCycle(Services services, Operations operations, QObject* parent = nullptr);
    ~RecordingCycle() override;

    // The state the cycle works on, the delegate's presentation and its chord coordinator (whose
    // release stops the cycle cancels). Replaces an earlier attachment; none detaches.
    void attach(DictationCycleState* state, RecordingCyclePresentation* presentation,
                CommandHotkeyLifecycleCoordinator* commandHotkeys);
    bool isAttached() const { return state_ != nullptr; }
    DictationCycleControl& control() { return *control_; }
    // The delegate's presentation; none until attached.
    RecordingCyclePresentation* presentation() const { return presentation_; }

    // --- RecordingCycleService ---------------------------------------------------------------------
    void startRecording(bool locked, InputMode mode, RecordingTriggerSource trigger) override;
    void stopRecording() override;
    void cancelRecording() override;
    void retryTranscription(const QUuid& audioFileId) override;
    void retryLocalTranscriptionSetup() override;
    bool handOffTranscribedUtterance(const PloxenTranscriptionResult& result, InputMode mode, TranscribedUtteranceOrigin origin) override;
    void showStillProcessingHintIfNeeded(const QString& source) override;
    void cancelPendingRecordingStart(const QString& reason) override;
    TranslationTargetLanguage configureTranslationTargetPickerForRecording() override;
    QString dictationBadgeLabel() const override;
    void prepareForSystemSleep() override;
    void handleAccountDataChanged() override;
    void handleToggleRecording() override;
    void handleStopLockedRecording() override;
    void handleCancelRecording() override;
    void syncPassiveInputFocusState(const QString& reason) override;
    void detachFromDelegate() override;
    bool setupEscKeyMonitor() override;
    bool setupTextEditingKeyMonitor() override;
    void removeKeyMonitors() override;
    bool captureQAAutomationDeliveryTarget(const RunningApplicationInfo& target) override;
    bool completeQAAutomationDictation(const QString& text, const RunningApplicationInfo& target) override;
    bool beginQAAutomationAudioCycle(double durationSeconds, const RunningApplicationInfo& target) override;

    void audioLevelUpdated(float level) override;
    void recordingCompleted(const QByteArray& audioData, const AudioCaptureEvidence& captureEvidence) override;
    void recordingFailed(const RecordingError& error) override;
    void recordingLimitWarning(int secondsRemaining) override;
    void recordingLimitReached() override;

    // --- Starting ----------------------------------------------------------------------------------
    // Undoes a start that cannot proceed and tells the user why when `showHint`.
    void abortBlockedRecordingStart(const QString& message, double durationSeconds, RecordingCyclePresentation::HintStyle style,
                                    bool showHint);
    void queuePendingRecordingStart(bool locked, InputMode mode, RecordingTriggerSource trigger,
                                    const EffectiveSTTProviderSnapshot& snapshot);
    void warmEffectiveTranscriptionProviderIfNeeded(const EffectiveSTTProviderSnapshot& snapshot);
    RuntimeHealthTranscriptionState resolveRuntimeTranscriptionState() const;
    // The four warm-ups of a dictation start.
    void prewarmDeterministicDictationPipelineOnRecordingStartIfNeeded(InputMode mode);
    void prewarmDictationCleanupOnRecordingStartIfNeeded(InputMode mode, bool usesAdminSonvale);
    void scheduleLongDictationCleanupPrewarmIfNeeded(InputMode mode, const std::optional<SteadyTime>& recordingStartedAt,
                                                     bool usesAdminSonvale);
    void prewarmRepairDictationCleanupIfNeeded(const QString& partialText);

    // --- Recording-time context ----------------------------------------------------------------------
    void captureRecordingTimeDeliveryContext();
    // A recording started from a menu began while the menu held the keyboard focus: the place the
    // user types in is looked for again, for a short while, once the menu has let the focus go.
    void captureDeliveryTargetOnceFocusReturns(std::optional<SteadyTime> recordingStartedAt, int attemptsLeft);
    void schedulePostVisualRecordingHydration(InputMode mode, const std::optional<SteadyTime>& recordingStartedAt,
                                              const std::optional<QUuid>& traceToken);
    void applyCapturedSelectionSnapshot(const std::optional<CapturedTextSnapshot>& snapshot,
                                        const std::optional<QUuid>& traceToken);
    void showContextualToast(const QString& message);
    void logStartupDictationDiagnostics(StartupDictationOutcomeReason reason);

    // --- Processing ----------------------------------------------------------------------------------
    void startProcessingWatchdog(double expectedDurationSeconds);
    void forceResetProcessingState(const QString& reason);
    void resetTransientAudioVisuals();
    // True when the report belongs to a live locked dictation, which keeps recording.
    bool recoverLockedDictationAfterUnexpectedEngineStop(const QString& source);
    void presentRecoverableDictationFailure(const QString& message, const QUuid& audioFileId, const QString& telemetryReason);

    // --- Transcription -------------------------------------------------------------------------------
    void transcribeAudio(const QByteArray& audioData, const std::optional<DictationCycleID>& cycleID);
    // A partial transcript of the running recording (the legacy transcription manager's).
    void transcriptionPartialResult(const QString& text, float progress) override;
    void cancelActiveSTTTask();
    void executePendingTranscriptionJob(const PendingTranscriptionJob& job);
    void waitForProviderAndResumePendingDictationJob();
    DictationFailureReason classifyDictationFailureReason(const std::optional<DictationError>& error,
                                                          const std::optional<QString>& watchdogReason) const;
    void handleRetryableDictationFailure(DictationFailureReason reason, const std::optional<DictationError>& underlyingError);
    void transcriptionFailed(const DictationError& error);
    void showDictationRetryBanner(DictationFailureReason reason, const QUuid& audioFileId);
    // Finishes the cycle without injection and, when that finish counted, presents its end.
    bool completeOverlayWithoutInjection(bool success, const std::optional<QString>& errorMessage, bool preserveNodePreview,
                                         const std::optional<DictationCycleID>& cycleID);

    // --- Teardown ----------------------------------------------------------------------------------
    // `unclaimedIn`: the window of ours where nothing took the Escape, which then may be the
    // meeting screen's own; null for an Escape pressed in another application or kept from the
    // window because it ended something.
    void handleEscAction(QObject* unclaimedIn = nullptr);
    void cancelActiveAIResearch(const QString& reason);
    bool hasActiveAIPresentationState() const;
    // The same without the pill's hidden AI presentation: something under way to end. Without
    // `countEndedCommand`, an AI command whose presentation has completed or failed does not count.
    bool hasAIPresentationWork(bool countEndedCommand = true) const;
    bool shouldPreserveNotchForActiveAICycle() const;

private:
    struct Pieces;

    SteadyTime now() const;
    Date wallDate() const;
    QUuid newUuid() const { return QUuid::createUuid(); }
    DictationCycleState& s() const { return *state_; }
    RecordingCyclePresentation& ui() const { return *presentation_; }
    bool ready() const { return state_ && presentation_; }
    // Runs `work` later on the main thread while this cycle object lives.
    void later(Duration delay, std::function<void()> work);
    void postRecordingStateChanged(bool isRecording, bool isLocked, bool cancelled);
    void postTranscriptionCompletedReset();
    void setRecordingMenuItem();
    void resetAIInteraction();
    void releaseAIPresentationAfterFailure(bool aiCommand);
    void startLivePreviewAndWarmups(const RecordingStartGateOutcome& outcome, InputMode mode, bool locked,
                                    RecordingTriggerSource trigger);
    void shortDismiss(double duration, InputMode mode);
    void beginProcessingAfterStop(double duration);
    void silentDismiss(const QString& reason, InputMode mode, qint64 bytes, double tailAverage);
    // Keeps the audio for the in-task retry and, when allowed, in the retry cache; the new audio
    // id, which becomes current only when the cache has it.
    QUuid cacheAudioForRetry(const QByteArray& audioData, const AudioCaptureEvidence& evidence, bool storeRetryAudio);
    void routeTranscriptionFailure(const DictationCycleContext& context, InputMode mode, const DictationError& error);
    void handOffTranscript(const PloxenTranscriptionResult& result, const DictationCycleContext& context);
    void scheduleWatchdogTick(SteadyTime startedAt, double stallLimit, double expectedDuration, double wallLimit);
    void watchdogTick(SteadyTime startedAt, double stallLimit, double expectedDuration, double wallLimit);
    void teardownAIPresentationState();
    void keepLiveRecordingForRetry();
    void keepPendingAudioReachable(const PendingTranscriptionJob& job);
    void addInterruptedDictationToHistory(const QString& text, const QUuid& audioFileId, double durationSeconds,
                                          const std::optional<ExactTextReplacementTarget>& deliveryTarget);

    // The key monitors: an Escape key down is handled on the main thread after its event (and
    // dropped when the monitors were removed meanwhile); the local monitor keeps it from the
    // window only when it tears something down, and otherwise leaves it to the window, whose
    // own Escape it is unless nothing there takes it. A key a popup, menu, list or sheet of ours
    // has is that popup's alone. A text-editing shortcut goes to the responders.
    void queueEscAction(QObject* unclaimedIn);
    bool escapeTearsSomethingDown() const;
    bool handleTextEditingKey(const MonitoredKeyEvent& event);
    void removeEscKeyMonitors();

    QCoro::Task<void> waitForPendingRecordingStart(QUuid requestID, bool ownsReloadFlag);
    QCoro::Task<void> warmProvider();
    QCoro::Task<void> retryLocalSetup();
    // After a readiness wait failed: a failed on-device setup with its reason and a retry, else
    // the short "still setting up" notice.
    void presentProviderReadinessFailure();
    // What a start refused for want of an account says: the account's own advice, or the plain one.
    QString signInNotice() const;
    QCoro::Task<void> runTranscription(QByteArray audioData, DictationCycleContext context, double duration, QUuid taskToken);
    QCoro::Task<void> waitForProvider(DictationCycleContext context);

    Services services_;
    Operations operations_;
    DictationCycleState* state_ = nullptr;
    RecordingCyclePresentation* presentation_ = nullptr;
    CommandHotkeyLifecycleCoordinator* commandHotkeys_ = nullptr;
    std::unique_ptr<DictationCycleControl> control_;
    std::optional<KeyEventMonitor::Token> escKeyMonitor_;
    std::optional<KeyEventMonitor::Token> globalEscKeyMonitor_;
    std::optional<KeyEventMonitor::Token> unclaimedEscKeyMonitor_;
    std::optional<KeyEventMonitor::Token> textEditingKeyMonitor_;
    // Raised whenever the Escape monitors go: an Escape queued before then is dropped.
    quint64 escKeyMonitorGeneration_ = 0;
};

}  // namespace ploxen
