#pragma once

// The trigger-key service: it hears key events from its capture sources, keeps the modifier
// state, drops repeats, matches the user's shortcut bindings and turns the trigger key and its
// chords (Fn with Shift, Command, Control or Option) into delegate calls and Fn engine intents.
//
// Threads: every member is main-thread state. Capture sources on any thread only build a
// CapturedHotkeyEvent and hand it to enqueueCapturedHotkeyEvent, which queues it on the delivery
// queue (a serial queue that runs on the main thread). A generation counter read at queueing
// time and compared on delivery drops the events captured before a reset.

#include "settings/Published.h"
#include "settings/ShortcutBinding.h"
#include "input/CapturedHotkeyEvent.h"
#include "input/EventTapDisabledType.h"
#include "input/FnActivationCoordinator.h"
#include "input/FnActivationEngine.h"
#include "input/HotkeyCaptureMode.h"
#include "input/HotkeyFailureReason.h"
#include "input/HotkeyInputState.h"
#include "input/HotkeyManagerDelegate.h"
#include "input/HotkeyManagerServices.h"
#include "input/HotkeyModifierStateMachine.h"
#include "input/HotkeyOnboardingVerificationState.h"
#include "input/HotkeyPowerDebugState.h"
#include "platform/KeyEventMonitor.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace ploxen {

class HotkeyManager {
public:
    static constexpr double doubleClickThreshold = 0.4;
    static constexpr double flagsDeduplicationWindow = FnActivationEngine::deduplicationWindow;
    static constexpr double autoLockDelay = FnActivationEngine::autoLockThreshold;
    static constexpr double processingLockedAttemptThrottle = 0.9;
    // Declared for the Fn edge arbitration; no path uses it yet.
    static constexpr double plainFnPhysicalEdgePriorityWindow = 0.15;

    explicit HotkeyManager(HotkeyManagerServices services);
    ~HotkeyManager();
    HotkeyManager(const HotkeyManager&) = delete;
    HotkeyManager& operator=(const HotkeyManager&) = delete;

    void setDelegate(HotkeyManagerDelegate* delegate) { delegate_ = HotkeyManagerDelegateRef(delegate); }
    HotkeyManagerDelegate* delegate() const { return delegate_.get(); }

    // --- Vocabulary -------------------------------------------------------------------------

    HotkeyPowerDebugState powerDebugState() const;
    // The override the intent dispatch left for the press the delegate is handling, else
    // `defaultValue`; the override is used up either way.
    bool consumeNextHotkeyPressLocked(bool defaultValue);
    // While a key event is handled (and the delegate hears what it means): the time the event
    // itself carries, on the monotonic clock of `uptimeSeconds`; none outside that handling.
    std::optional<double> handledEventTime() const { return handledEventTime_; }
    // Fn is the trigger key and the Fn-conflict condition holds: delivery keeps text inside the
    // application.
    bool shouldKeepOutputInsideTuskelForCurrentSession() const;
    // The Fn-conflict condition: the input state says so or the conflict signal is set.
    bool isFnConflictConditionActive() const;
    // The pure mapping of refreshInputState; hotkey and capture mode do not influence it.
    static HotkeyInputState resolveInputStateForTesting(bool trusted, HotkeyType hotkey, HotkeyCaptureMode captureMode,
                                                        bool eventTapCreated);

    bool isLocked() const { return isLockedRecording_; }
    bool isHotkeyDown() const { return isKeyDown_; }
    // The application saw a press that produced nothing.
    void markDelegateDispatchMissing() { lastFailureReason_ = HotkeyFailureReason::delegateNotDispatched; }
    // "holding", "recording", "comboActive(control)", "idle" or "locked".
    QString fnEngineStateDescription() const;

    // --- Trigger-key verification during onboarding -----------------------------------------

    void beginOnboardingTriggerVerification(HotkeyType preferredHotkey);
    void resetOnboardingTriggerVerification();
    // The onboarding screen's timer ran out.
    void failOnboardingTriggerVerificationIfPending();
    // Whether a press of the trigger that went down at `pressedAt` (the event's own time) takes
    // part in the check: while it is pending, and also once it has run out for lack of a press
    // when this one went down before that and is read only now (the application was busy); the
    // check is then pending again, for this press.
    bool onboardingVerificationTakesPressAt(double pressedAt);
    // Option, when Fn is taken by the system.
    void switchToRecommendedFallbackHotkey();
    // The release rule: a pending verification with its press outstanding is settled.
    void settleOnboardingVerificationOnRelease();

    // --- Key events -------------------------------------------------------------------------

    // From any thread: queues the event for handling on the main thread in arrival order.
    void enqueueCapturedHotkeyEvent(const CapturedHotkeyEvent& event);
    // From any thread: queues a notice that the system switched the key listener off.
    void enqueueEventTapDisabled(EventTapDisabledType type);
    // The fallback monitors' events, converted into captured events.
    void enqueueFallbackEvent(const MonitoredKeyEvent& event);

    // Handles one key event (main thread). Times are seconds on the monotonic clock; a missing
    // handler time is "now", a missing event time the handler time.
    void handleFlagsChanged(quint64 flags, HotkeyEventSource source, const QString& eventType,
                            std::optional<qint64> keyCode, std::optional<double> eventTimestamp,
                            std::optional<double> handlerTimestamp);

    // --- Configuration and input state ------------------------------------------------------

    void setHotkey(HotkeyType hotkey);
    HotkeyType currentHotkey() const { return currentHotkey_; }
    // Stores the table; a push-to-talk entry also sets the trigger key.
    void setShortcutBindings(const ShortcutBindings& bindings);
    const ShortcutBindings& shortcutBindings() const { return shortcutBindings_; }

    void refreshInputState(bool trusted);
    void recordFnConflictSignal(const QString& reason);
    int fnConflictSignalCount() const { return fnConflictSignalCount_; }
    // Installs the application-level monitors once (the lane used when the listener fails).
    void startFallbackMonitor();
    void stopFallbackMonitor();
    bool usingFallbackMonitor() const { return usingFallbackMonitor_; }

    // Clears all transient key state. With `invalidateCapturedEvents`, events queued and not yet
    // delivered are dropped; with `preserveDeduplicationState`, the duplicate filter keeps the last
    // event. Whether the keys held made a chord is no transient state and stays: their releases
    // are the chord's whatever was reset meanwhile. Nor is it that the trigger key is still down:
    // until it is let go its press is no new one, and its release ends what the press began (the
    // dictation it held, the command its chord started), never a tap that locks or starts one.
    void resetState(bool invalidateCapturedEvents, bool preserveDeduplicationState);
    void resetState() { resetState(true, false); }
    // The reset the application asks for (it lost the focus, a recording ended or was cancelled):
    // what the keys were doing is forgotten, never what they did. An event already heard is still
    // handled after it (a chord's second key pressed a moment before makes the chord), and a copy
    // of one handled is still known for one.
    void resetGestureState() { resetState(false, true); }

    // Queued tap-disabled notices older than this are dropped; the listener's stop advances it.
    void advanceListenerGeneration() { ++listenerGeneration_; }
    quint64 capturedEventGeneration() const { return capturedEventGeneration_; }
    quint64 listenerGeneration() const { return listenerGeneration_; }

    // --- Published state --------------------------------------------------------------------
    // Observers hear each assignment before the value is stored.

    Published<HotkeyInputState>& inputState() { return inputState_; }
    Published<HotkeyCaptureMode>& captureMode() { return captureMode_; }
    Published<HotkeyOnboardingVerificationState>& onboardingVerificationState() { return onboardingVerificationState_; }
    Published<bool>& isFnConflictLikely() { return isFnConflictLikely_; }
    Published<std::optional<QString>>& lastStartError() { return lastStartError_; }
    Published<bool>& eventTapCreated() { return eventTapCreated_; }
    Published<std::optional<QString>>& lastEventTapFailureReason() { return lastEventTapFailureReason_; }

    // --- State shared with the intent dispatch and the tap lifecycle -------------------------

    FnActivationEngine& fnActivationEngine() { return fnActivationEngine_; }
    const FnActivationCoordinator& fnActivationCoordinator() const { return fnActivationCoordinator_; }
    const HotkeyModifierStateMachine& modifierState() const { return modifierState_; }
    void setKeyDown(bool down) { isKeyDown_ = down; }
    void setLockedRecording(bool locked) { isLockedRecording_ = locked; }
    bool isRunning() const { return isRunning_; }
    void setRunning(bool running) { isRunning_ = running; }
    // How many keys other than modifiers and the trigger the session's keyboard has pressed so
    // far, as the session-wide listener heard them (a program's keystrokes among them); none
    // while that listener does not run, when typing cannot be told.
    std::optional<quint64> typedKeyCount() const
    {
        return isRunning_ && eventTapCreated_.get() ? std::optional(typedKeys_) : std::nullopt;
    }
    void noteTypedKey() { ++typedKeys_; }
    bool isProcessing() const { return isProcessing_; }
    void setProcessing(bool processing) { isProcessing_ = processing; }
    // Asked whether a press may start although processing is under way (a stuck flag).
    void setCanOverrideProcessingBlock(std::function<bool()> check) { canOverrideProcessingBlock_ = std::move(check); }
    // Asked whether the processing under way is only a command waiting for the user's answer to
    // its question: the one block the meeting chord is taken beside.
    void setProcessingOnlyWaitsForTheUser(std::function<bool()> check) { processingOnlyWaitsForTheUser_ = std::move(check); }
    bool suppressFnUntilRelease() const { return suppressFnUntilRelease_; }
    bool isMeetingChordActive() const { return isMeetingChordActive_; }
    bool isTranslateChordActive() const { return isTranslateChordActive_; }
    bool isAICommandChordActive() const { return isAICommandChordActive_; }
    bool isAgentChordActive() const { return isAgentChordActive_; }
    bool isAnyChordActive() const;
    // The keys held made a chord during this press of the trigger key: until the trigger key is
    // let go, none of them acts alone, also once the chord itself has ended or a reset has
    // forgotten it (a recording that ends resets the key state).
    bool chordHoldsThePress() const { return chordHoldsThePress_; }
    // The trigger key was down when the key state was last reset and has not been let go since.
    bool triggerHeldThroughAReset() const { return pressAResetForgot_.has_value(); }
    std::optional<bool> nextHotkeyPressLockedOverride() const { return nextHotkeyPressLockedOverride_; }
    void setNextHotkeyPressLockedOverride(std::optional<bool> value) { nextHotkeyPressLockedOverride_ = value; }
    bool onboardingVerificationPressDispatched() const { return onboardingVerificationPressDispatched_; }
    // A key sent by a program (XTest: a remote or virtual desktop passes the user's keys on that
    // way, and so does input automation) took part in the running check. It counts, and the check
    // says where it came from.
    bool onboardingVerificationKeyFromProgram() const { return onboardingVerificationKeyFromProgram_; }
    void noteOnboardingVerificationKeyFromProgram() { onboardingVerificationKeyFromProgram_ = true; }
    void setOnboardingVerificationPressDispatched(bool value) { onboardingVerificationPressDispatched_ = value; }
    std::optional<QUuid> currentFnPillLatencyToken() const { return currentFnPillLatencyToken_; }
    void setCurrentFnPillLatencyToken(std::optional<QUuid> token) { currentFnPillLatencyToken_ = token; }
    HotkeyFailureReason lastFailureReason() const { return lastFailureReason_; }
    void setLastFailureReason(HotkeyFailureReason reason) { lastFailureReason_ = reason; }
    // Forgets the Fn conflict evidence (flag and count).
    void clearFnConflictRecord()
    {
        isFnConflictLikely_ = false;
        fnConflictSignalCount_ = 0;
    }
    HotkeyPressCapture& pressCapture() { return *services_.pressCapture; }
    HotkeyDebugEventLog& debugEventLog() { return *services_.debugEventLog; }
    const Clock& clock() const { return *services_.clock; }
    bool isAccessibilityTrusted() const { return services_.isAccessibilityTrusted(); }
    // The processing gate of a press; false when the press is refused.
    bool passesProcessingGate(const QString& blockedMessage, const QString& overrideMessage);
    // Calls the delegate on the main thread, when it still exists.
    void dispatchToDelegate(HotkeyDelegateOperation operation);
    std::optional<QDateTime> lastHotkeyEventAt() const { return lastHotkeyEventAt_; }
    std::optional<HotkeyEventSource> lastHotkeyEventSource() const { return lastHotkeyEventSource_; }
    std::optional<QDateTime> lastRawFnDownObservedAt() const { return lastRawFnDownObservedAt_; }
    std::optional<QDateTime> lastHotkeyDelegateDispatchAt() const { return lastHotkeyDelegateDispatchAt_; }
    void setLastHotkeyDelegateDispatchAt(const QDateTime& at) { lastHotkeyDelegateDispatchAt_ = at; }
    double lastPhysicalFnEdgeAt() const { return lastPhysicalFnEdgeAt_; }

    // --- Chord support for the intent dispatch ----------------------------------------------

    // For the Fn trigger only: a chord whose Fn press the manager has not seen yet (Fn went down
    // together with the modifier) starts the engine's gesture at `at`, without intents.
    void armFnEngineForComboIfNeeded(double at, bool basePressed);
    // After a chord's release: the key is up, the poller stops and the engine agrees with the
    // manager's locked flag.
    void convergeFnComboStateAfterRelease();
    // A stale chord is released, never latched: its lock intent becomes its release.
    static FnIntents releaseIntentsForStaleComboRecovery(const FnIntents& intents, FnComboKind kind);
    // A press reached the delegate: a stale Fn conflict signal is cleared.
    void clearFnConflictAfterDispatchIfNeeded();

    // --- Injection entries: synthetic input through the real paths --------------------------

    void enqueueHotkeyEventForTesting(quint64 flags, HotkeyEventSource source, const QString& eventType,
                                      std::optional<qint64> keyCode, double eventTimestamp);
    // A key down or up of the Fn key (flags 0x800000 or 0).
    void enqueuePlainFnEventForTesting(bool pressed, double eventTimestamp, HotkeyEventSource source);
    void simulateFlagsChangedForTesting(quint64 flags, const QString& eventType = QStringLiteral("flagsChanged"),
                                        std::optional<qint64> keyCode = std::nullopt,
                                        std::optional<double> eventTimestamp = std::nullopt,
                                        std::optional<double> handlerTimestamp = std::nullopt);
    // The trigger key's bit when pressed, else no flags.
    void simulatePushToTalkStateForTesting(bool pressed, std::optional<double> eventTimestamp = std::nullopt,
                                           std::optional<double> handlerTimestamp = std::nullopt);
    // When set, delivered tap-disabled notices go here instead of the tap lifecycle.
    std::function<void(EventTapDisabledType)> eventTapDisabledDeliveryHandlerForTesting;

    // Seconds on the monotonic clock the key events are stamped with.
    double uptimeSeconds() const;

private:
    struct ChordPath;
    struct EventFacts;

    // What a press of the trigger key that a reset forgot still has to do at its release.
    struct PressAResetForgot {
        bool endsADictation = false;              // it held a dictation, which still records
        std::optional<FnComboKind> endsACommand;  // it made a command chord, whose recording runs
    };

    static const std::array<ChordPath, 3>& commandChordPaths();
    // An event while the trigger key is down since before the last reset: true when it is taken
    // here, as no new press. At the key's release (or a press of it whose release was never
    // heard) the forgotten press ends what it began, and the event goes on.
    bool handleKeyOfAPressAResetForgot(const EventFacts& facts);
    // The forgotten press is over: it ends the dictation or command it began.
    void endPressAResetForgot();
    // A queued event dropped by a reset still tells whether the trigger key is down.
    void noteTriggerOfADroppedEvent(const CapturedHotkeyEvent& event);
    // An event of keys whose chord has ended (or was reset) while the trigger key is still down:
    // true when it is taken here, doing nothing but ending the press at the trigger's release.
    bool handleKeyOfAnEndedChord(const EventFacts& facts);
    bool handleMeetingChord(const EventFacts& facts);
    bool handleChord(const ChordPath& chord, const EventFacts& facts);
    void handlePlainTrigger(const EventFacts& facts);
    void handleClassicPath(const EventFacts& facts);
    void checkBindingMismatch(const EventFacts& facts);

    HotkeyManagerServices services_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    HotkeyManagerDelegateRef delegate_;

    // capture
    std::optional<KeyEventMonitor::Token> globalMonitor_;
    std::optional<KeyEventMonitor::Token> localMonitor_;
    bool usingFallbackMonitor_ = false;
    bool isRunning_ = false;
    quint64 typedKeys_ = 0;

    // key state
    HotkeyModifierStateMachine modifierState_;
    bool isKeyDown_ = false;
    HotkeyType currentHotkey_ = HotkeyType::fn;
    ShortcutBindings shortcutBindings_;
    bool suppressFnUntilRelease_ = false;

    // engine
    FnActivationEngine fnActivationEngine_;
    FnActivationCoordinator fnActivationCoordinator_;

    // delivery
    std::atomic<quint64> capturedEventGeneration_{0};
    std::atomic<quint64> listenerGeneration_{0};

    // chords
    bool isMeetingChordActive_ = false;
    bool isAICommandChordActive_ = false;
    bool isTranslateChordActive_ = false;
    bool isAgentChordActive_ = false;
    bool lastMeetingChordPressedSample_ = false;
    bool lastAICommandChordPressedSample_ = false;
    bool lastTranslateChordPressedSample_ = false;
    bool lastAgentChordPressedSample_ = false;
    // Says what the keys are, not what they started: resetState keeps it.
    bool chordHoldsThePress_ = false;
    // Set by a reset while the trigger key is down, until the key is let go or a chord takes the
    // press over.
    std::optional<PressAResetForgot> pressAResetForgot_;

    // dictation
    bool isProcessing_ = false;
    std::function<bool()> canOverrideProcessingBlock_;
    std::function<bool()> processingOnlyWaitsForTheUser_;

    // classic path
    std::optional<QDateTime> lastPressTime_;
    bool isLockedRecording_ = false;
    std::optional<bool> nextHotkeyPressLockedOverride_;

    // deduplication
    quint64 lastHandledFlagsRaw_ = 0;
    QString lastHandledEventType_;
    qint64 lastHandledKeyCode_ = -1;
    double lastHandledEventTime_ = -std::numeric_limits<double>::infinity();
    std::optional<double> handledEventTime_;
    double lastPhysicalFnEdgeAt_ = -std::numeric_limits<double>::infinity();

    // diagnostics
    std::optional<QDateTime> lastHotkeyEventAt_;
    std::optional<HotkeyEventSource> lastHotkeyEventSource_;
    HotkeyFailureReason lastFailureReason_ = HotkeyFailureReason::none;
    std::optional<QDateTime> lastRawFnDownObservedAt_;
    std::optional<QDateTime> lastHotkeyDelegateDispatchAt_;

    // press-time capture
    std::optional<QUuid> currentFnPillLatencyToken_;

    // onboarding
    bool onboardingVerificationPressDispatched_ = false;
    bool onboardingVerificationKeyFromProgram_ = false;
    // When the running check ran out for lack of a press, on the key events' clock.
    std::optional<double> onboardingVerificationRanOutAt_;
    int fnConflictSignalCount_ = 0;

    // published
    Published<HotkeyInputState> inputState_{QStringLiteral("inputState"), HotkeyInputState::missingAccessibility};
    Published<HotkeyCaptureMode> captureMode_{QStringLiteral("captureMode"), HotkeyCaptureMode::passiveObserve};
    Published<HotkeyOnboardingVerificationState> onboardingVerificationState_{
        QStringLiteral("onboardingVerificationState"), HotkeyOnboardingVerificationState::idle};
    Published<bool> isFnConflictLikely_{QStringLiteral("isFnConflictLikely"), false};
    Published<std::optional<QString>> lastStartError_{QStringLiteral("lastStartError"), std::nullopt};
    Published<bool> eventTapCreated_{QStringLiteral("eventTapCreated"), false};
    Published<std::optional<QString>> lastEventTapFailureReason_{QStringLiteral("lastEventTapFailureReason"), std::nullopt};
};

}  // namespace ploxen
