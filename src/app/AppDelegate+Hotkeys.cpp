// What the delegate does with each trigger-key gesture: start, lock, promote or stop recordings,
// arm delayed starts and grace-period stops for the command chords, open the meeting screen, and
// react to an unrecoverable listener and to system sleep and wake.

#include "app/AppDelegate.h"

#include "records/AppNotifications.h"
#include "settings/SettingsStore.h"
#include "platform/Log.h"
#include "research/ResearchPresentationService.h"
#include "app/shell/WindowService.h"
#include "audio/DictationAudioService.h"
#include "diagnostics/RuntimeDiagnosticsService.h"
#include "dictation/ListeningHints.h"
#include "dictation/RecordingCycleService.h"
#include "input/HotkeyService.h"
#include "speech/SpeechService.h"
#include "ui/notch/NotchPresentationService.h"

namespace ploxen {

namespace {

using LifecycleMode = CommandHotkeyLifecycleCoordinator::Mode;

// A start-up dictation is one of the first three attempts within 90 s of launch.
constexpr double kStartupDictationWindowSeconds = 90.0;
constexpr int kStartupDictationAttempts = 3;
constexpr double kEventTapHintSeconds = 6.0;

void appDelegateHotkeysLog(const QString& emoji, const QString& text)
{
    LogLine("[Ploxen]", emoji).text(text);
}

// "🧭 [Ploxen][AI_CYCLE] ..." and its kin.
void cycleLog(const QString& cycle, const QString& text)
{
    LogLine(QStringLiteral("[Ploxen][%1]").arg(cycle), QStringLiteral("🧭")).text(text);
}

// Gives logs a short form of a token: no braces, upper case, first eight characters, so a token
// beginning 3f2a9c10- prints as 3F2A9C10. An absent token prints as none. The result is for
// reading and matching log lines, not for comparing tokens in code.
QString tokenText(const std::optional<QUuid>& token)
{
    return token ? token->toString(QUuid::WithoutBraces).toUpper().left(8) : QStringLiteral("none");
}

// The cast changes the type of the count and not its unit, so the result is right only while one
// tick of Duration is one nanosecond. handleChordPressed relies on the same thing when it hands a
// tick count back to armStart.
Duration nanoseconds(std::uint64_t ns)
{
    return Duration(static_cast<Duration::rep>(ns));
}

}  // namespace

// Starts a plain dictation, unless an AI or agent chord is already arming on the same key. The
// early return leaves the held flag in the audio service and the recovery circuit state as they
// were.
void AppDelegate::hotkeyPressed()
{
    // A press during the start-up release grace withdraws the stop that hotkeyReleased scheduled,
    // so a bouncing key leaves the recording running. This comes before the chord check, so it
    // happens even when the press is then skipped.
    startupDictationReleaseGraceTask_.cancel();
    startupDictationReleaseGraceTask_ = {};
    suppressStartupVisualNoiseForUserInteraction(QStringLiteral("hotkey_pressed"));
    if (commandHotkeyLifecycle_.hasAnyPendingStart({LifecycleMode::aiCommand, LifecycleMode::agentCommand})) {
        appDelegateHotkeysLog(QStringLiteral("🧭"), QStringLiteral("Skipping plain Fn start while command chord is arming"));
        return;
    }
    services_.audio->setHotkeyHeld(true);
    // With the recovery circuit open, the press is only noted here and the recording still starts.
    // The matching release in hotkeyReleased completes the proof and asks for the circuit to be
    // closed.
    if (state_.hotkeyRecoveryCircuitOpenedAt) {
        state_.hotkeyRecoveryPressSeenWhileCircuitOpen = true;
        services_.health->updateRuntimeHealthFile(QStringLiteral("hotkeyPressed:circuitOpen"));
    }
    appDelegateHotkeysLog(QStringLiteral("🔥"), QStringLiteral("hotkeyPressed() delegate called!"));
    // The first argument is the locked flag, which hotkeyDoublePressed passes as true. Here the
    // hotkey service supplies it, so even a single press can begin a locked recording.
    services_.recordingCycle->startRecording(services_.hotkeys->consumeNextHotkeyPressLocked(false), InputMode::dictation,
                                             RecordingTriggerSource::hotkey);
}

// Takes the cases in a fixed order: a start still pending is cancelled, a locked recording is
// kept, an early start-up release gets a grace period, and whatever remains is stopped at once.
// Moving the locked check below the stop paths would end hands-free recordings on key-up.
void AppDelegate::hotkeyReleased()
{
    appDelegateHotkeysLog(QStringLiteral("🔥"), QStringLiteral("hotkeyReleased() delegate called!"));
    services_.audio->setHotkeyHeld(false);
    // Nothing is being recorded yet, so there is nothing to stop and the start itself is
    // withdrawn. Returning here also means that such a short tap does not count towards closing
    // the recovery circuit.
    if (state_.pendingRecordingStart && !state_.isRecording) {
        services_.recordingCycle->cancelPendingRecordingStart(QStringLiteral("fn_released_before_start"));
        return;
    }
    // A full press-and-release cycle proves that capture works again.
    if (state_.hotkeyRecoveryCircuitOpenedAt && state_.hotkeyRecoveryPressSeenWhileCircuitOpen) {
        // Both conditions are needed: a release whose press came before the circuit opened shows
        // only half a cycle. This runs before the locked check, so the release that follows a
        // locking press counts as well.
        services_.hotkeys->closeHotkeyRecoveryCircuitIfPossible(QStringLiteral("hotkeyCycle"));
        services_.hotkeys->updateHotkeyHealthUI(QStringLiteral("hotkeyCycleRecovered"));
    }
    if (state_.isLockedRecording) {
        appDelegateHotkeysLog(QStringLiteral("🔒"), QStringLiteral("hotkeyReleased while locked - keep recording active"));
        return;
    }

    // Both limits must hold. A release 40 s after launch with an attempt count of 2 qualifies, and
    // so does one at exactly 90 s, but a count of 3 or an age of 91 s does not.
    const double launchAge = std::chrono::duration<double>(now() - state_.appLaunchDate).count();
    const bool startupAttempt = launchAge <= kStartupDictationWindowSeconds
                                && state_.startupDictationAttemptCount < kStartupDictationAttempts;
    // A chord that took over the press (the meeting chord ends the dictation the trigger key
    // began) stops it at once: the key is still held for the chord, which the grace would read as
    // the dictation's key still held, and keep it recording beside the chord's own.
    if (state_.currentInputMode == InputMode::dictation && state_.currentRecordingTrigger == RecordingTriggerSource::hotkey
        && startupAttempt && !services_.audio->hasReceivedFirstBuffer() && !services_.hotkeys->holdsAChord()) {
        // The microphone has not delivered yet: a release this early is often the key bouncing
        // while the first capture starts, so the stop waits a moment.
        appDelegateHotkeysLog(QStringLiteral("🧭"), QStringLiteral("Applying startup dictation release grace before stop"));
        // Cancelling first keeps at most one delayed stop waiting, since the handle stored below
        // replaces the old one.
        startupDictationReleaseGraceTask_.cancel();
        QPointer<AppDelegate> self(this);
        startupDictationReleaseGraceTask_ = scheduler_.schedule(nanoseconds(AppDelegateState::startupDictationReleaseGraceNs), [self] {
            if (!self)
                return;
            // The task is now running, so its handle is dropped before any of the returns below
            // and hotkeyPressed finds no spent task to cancel.
            self->startupDictationReleaseGraceTask_ = {};
            // The state is read again because the grace leaves time for change: the recording may
            // have ended, or a double press may have locked it, and in neither case should this
            // old release stop it.
            if (!self->state_.isRecording || self->state_.isLockedRecording)
                return;
            // The physical check applies only when the trigger is Fn; with another trigger key the
            // stop goes ahead. When it is skipped, no further stop is scheduled here, so ending
            // the recording is left to a later event.
            if (self->services_.hotkeys->currentHotkey() == HotkeyType::fn && self->services_.hotkeys->isFnPhysicallyDown()) {
                appDelegateHotkeysLog(QStringLiteral("🧭"), QStringLiteral("Skipping startup release stop because Fn is still physically held"));
                return;
            }
            self->services_.recordingCycle->stopRecording();
        });
        return;
    }
    services_.recordingCycle->stopRecording();
}

// Ends a recording whether or not it is locked. hotkeyReleased cannot serve for this, because it
// returns early for a locked recording.
void AppDelegate::hotkeyLockedStopRequested()
{
    appDelegateHotkeysLog(QStringLiteral("🔓"), QStringLiteral("hotkeyLockedStopRequested() delegate called"));
    services_.audio->setHotkeyHeld(false);
    if (state_.isRecording)
        services_.recordingCycle->stopRecording();
}

// Has three outcomes: a recording that is already locked is stopped, an unlocked one is promoted
// in place without losing what it has recorded so far, and with none running a new locked one
// starts. The locked case must be tested first, or the promotion branch would take it.
void AppDelegate::hotkeyDoublePressed()
{
    appDelegateHotkeysLog(QStringLiteral("🔥🔥"), QStringLiteral("hotkeyDoublePressed() delegate called! - LOCKED MODE"));
    services_.audio->setHotkeyHeld(true);
    suppressStartupVisualNoiseForUserInteraction(QStringLiteral("hotkey_double_pressed"));
    // A recording started from the tray or a button is hands-free from its start, but the key's
    // listener never latched it: its first tap is the stop a locked recording's tap is.
    if (state_.isRecording && state_.isLockedRecording) {
        appDelegateHotkeysLog(QStringLiteral("🔓"), QStringLiteral("Tap stops the hands-free recording"));
        services_.recordingCycle->stopRecording();
        return;
    }
    if (state_.isRecording) {
        appDelegateHotkeysLog(QStringLiteral("✅"), QStringLiteral("Upgrading existing recording to LOCKED mode"));
        promoteActiveDictationToLockedMode();
        return;
    }
    appDelegateHotkeysLog(QStringLiteral("✅"), QStringLiteral("Starting new LOCKED recording"));
    if (overlayWindow_)
        overlayWindow_->setLockedMode(true);
    services_.recordingCycle->startRecording(true, InputMode::dictation, RecordingTriggerSource::hotkey);
}

// Turns a long hold into a hands-free recording, so that letting go no longer ends it: once
// isLockedRecording is set, hotkeyReleased returns before its stop. Translate, AI, agent and
// meeting modes are left as they are, and the hold itself is not timed here.
void AppDelegate::hotkeyHeldLong()
{
    appDelegateHotkeysLog(QStringLiteral("⏱️"), QStringLiteral("hotkeyHeldLong() delegate called - switching to locked mode at 60s"));
    if (state_.currentInputMode != InputMode::dictation) {
        LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("60s max hold ignored outside dictation mode"));
        return;
    }
    if (state_.isRecording && !state_.isLockedRecording) {
        promoteActiveDictationToLockedMode();
        return;
    }
    LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("60s max hold ignored - not recording or already locked"));
}

// Makes the running recording locked without restarting it. The session coordinator is asked
// first, and if it refuses, nothing else has been touched and the recording still ends on release.
// Both callers have already checked that a recording is running and is not locked.
void AppDelegate::promoteActiveDictationToLockedMode()
{
    if (!state_.recordingSessionCoordinator.lock()) {
        appDelegateHotkeysLog(QStringLiteral("🧭"), QStringLiteral("Locked-mode promotion rejected by session coordinator phase=")
                                      + toString(state_.recordingSessionCoordinator.phase()));
        return;
    }
    state_.isLockedRecording = true;
    state_.currentRecordingRequiresPhysicalHotkeyRelease = false;
    services_.audio->setHotkeyHeld(true);
    if (overlayWindow_)
        overlayWindow_->setLockedMode(true);
    services_.audio->enableLockedMode(false, false);
    postRecordingStateChanged(true, true);
}

// Does not start or stop a meeting itself: it opens the window, then posts one notification for
// the tab and one that toggles the recording. Because the second is a toggle, the same chord
// serves for both starting and stopping.
void AppDelegate::hotkeyFnShiftPressed()
{
    appDelegateHotkeysLog(QStringLiteral("🎛️"), QStringLiteral("hotkeyFnShiftPressed() delegate called - starting/stopping meeting recording"));
    suppressStartupVisualNoiseForUserInteraction(QStringLiteral("hotkey_fn_shift_pressed"));
    // Set before either notification goes out, so a receiver that reads the mode finds meeting.
    state_.currentInputMode = InputMode::meeting;
    // The main window opens on its Meetings page but leaves the keyboard in the field the user
    // types in: what is typed after the chord goes there, and a click on the window takes it.
    services_.windows->openSettings(WindowService::Presentation::withoutTheKeyboard);
    AppNotifications::post(notifications_, AppNotifications::showMeetingsTab);
    AppNotifications::post(notifications_, AppNotifications::meetingHotkeyToggleRecording);
}

void AppDelegate::hotkeyFnCommandPressed()
{
    appDelegateHotkeysLog(QStringLiteral("🌍"), QStringLiteral("hotkeyFnCommandPressed() delegate called - arming Translate mode"));
    handleChordPressed(LifecycleMode::translate, InputMode::translate);
}

void AppDelegate::hotkeyFnControlPressed()
{
    appDelegateHotkeysLog(QStringLiteral("🤖"), QStringLiteral("hotkeyFnControlPressed() delegate called - arming AI command mode"));
    services_.recordingCycle->logFnControlTrace(QStringLiteral("combo_down"), {{QStringLiteral("source"), QStringLiteral("hotkey_delegate")}});
    handleChordPressed(LifecycleMode::aiCommand, InputMode::aiCommand);
}

void AppDelegate::hotkeyFnOptionPressed()
{
    appDelegateHotkeysLog(QStringLiteral("🤖"), QStringLiteral("hotkeyFnOptionPressed() delegate called - arming Agent command mode"));
    handleChordPressed(LifecycleMode::agentCommand, InputMode::agentCommand);
}

// Records the press at once and leaves the arming to a scheduled turn. A release that arrives in
// between only stamps releasedAt, because awaitingArm is still true, and the scheduled turn then
// handles press and release in order. The entry is replaced whole, so the releasedAt of an earlier
// press cannot be taken for this one's.
void AppDelegate::handleChordPressed(LifecycleMode lifecycleMode, InputMode mode)
{
    // The press counts from when the chord went down, which a busy main thread hears late.
    chordPresses_[lifecycleMode] = ChordPress{keyEventTime(), std::nullopt, true};
    // The scheduled work can outlive the delegate. The QPointer becomes null when the delegate is
    // destroyed, and the lambdas test it before they touch a member.
    QPointer<AppDelegate> self(this);
    scheduler_.schedule(Duration::zero(), [self, lifecycleMode, mode] {
        if (!self)
            return;
        // The entry is looked up when the turn runs, not copied at the press, so it carries a
        // release stamped in the meantime.
        ChordPress& press = self->chordPresses_[lifecycleMode];
        // Cleared before anything else, because from here on a release is handled directly. If it
        // were still true, the call to handleCommandHotkeyRelease made by handleHeardRelease below
        // would return without doing its work.
        press.awaitingArm = false;
        const QString reason = mode == InputMode::translate   ? QStringLiteral("hotkey_fn_command_pressed")
                               : mode == InputMode::aiCommand ? QStringLiteral("hotkey_fn_control_pressed")
                                                              : QStringLiteral("hotkey_fn_option_pressed");
        self->suppressStartupVisualNoiseForUserInteraction(reason);
        // Released before this turn came: the release is handled now, as it would have been then.
        const bool released = press.releasedAt.has_value();
        // Translate goes straight to its inner handler, because hotkeyFnCommandReleased would
        // stamp releasedAt again with a later time. The shared AI and agent handler can be called
        // as it is, since it keeps a release time that is not earlier than the press.
        const auto handleHeardRelease = [self, lifecycleMode, mode] {
            if (lifecycleMode == LifecycleMode::translate)
                self->handleTranslateChordRelease();
            else if (lifecycleMode == LifecycleMode::aiCommand)
                self->handleCommandHotkeyRelease(lifecycleMode, mode, QStringLiteral("AI_CYCLE"), QStringLiteral("fn_control_released_before_start"));
            else
                self->handleCommandHotkeyRelease(lifecycleMode, mode, QStringLiteral("AGENT_CYCLE"), QStringLiteral("fn_option_released_before_start"));
        };
        // A press within the release grace of the same chord keeps its recording alive.
        self->commandHotkeyLifecycle_.cancelReleaseStop(lifecycleMode);
        // The trigger key of the chord may already have begun a plain dictation. That recording is
        // converted where it can be, and the armed start is dropped so that it cannot fire later
        // on top of the converted recording.
        if (self->promoteActiveHotkeyRecordingToCommandMode(mode)) {
            self->cancelArmedChordStart(lifecycleMode, QStringLiteral("promoted_existing_hotkey_dictation"));
            if (released)
                handleHeardRelease();
            return;
        }
        // Clears a start left by an earlier press of this chord. For a chord already released, it
        // also means that the release handler finds no pending start and judges by the recording
        // state alone.
        self->cancelArmedChordStart(lifecycleMode, QStringLiteral("rearm"));
        if (released) {
            // The key events' times say whether the chord was held long enough to start.
            if (self->chordHeldPastActivation(lifecycleMode))
                self->activateArmedCommandStart(mode);
            handleHeardRelease();
            return;
        }
        // The delay runs from the press: what the main thread took to get here is already spent.
        const Duration delay = nanoseconds(AppDelegateState::aiCommandActivationDelayNs);
        // Clamped at both ends of the sum: a press stamped later than now counts as no time spent,
        // and an overrun leaves zero. A negative remainder would become a huge delay in the
        // unsigned cast below.
        const Duration spent = std::max(Duration::zero(), self->now() - press.pressedAt);
        // Taking a delay of 300 ms as an example, a turn that runs 120 ms after the press arms for
        // 180 ms, and one that runs 450 ms after it arms for zero.
        const Duration remaining = std::max(Duration::zero(), delay - spent);
        self->commandHotkeyLifecycle_.armStart(lifecycleMode, std::uint64_t(remaining.count()), [self, mode] {
            if (self)
                self->activateArmedCommandStart(mode);
        });
    });
}

// Prefers the time of the key event being handled and falls back to the current time when there is
// none. Presses and releases are both stamped through this, so their difference measures the hold
// and not the delay in handling it.
SteadyTime AppDelegate::keyEventTime() const
{
    const std::optional<SteadyTime> heard = services_.hotkeys->handledKeyEventTime();
    return heard ? *heard : now();
}

// Answers only for a chord that has been released; with no recorded press or no release it is
// false. The limit is inclusive: with an example delay of 200 ms, a press at 1000 ms released at
// 1200 ms counts, and one released at 1199 ms does not.
bool AppDelegate::chordHeldPastActivation(LifecycleMode lifecycleMode) const
{
    const auto it = chordPresses_.find(lifecycleMode);
    if (it == chordPresses_.end() || !it->second.releasedAt)
        return false;
    return *it->second.releasedAt - it->second.pressedAt >= nanoseconds(AppDelegateState::aiCommandActivationDelayNs);
}

// Callers need not check for a pending start first: the log line is written only if there is one,
// and the cancel is requested either way. Logging comes first because the AI line reads the token
// of the pending start.
void AppDelegate::cancelArmedChordStart(LifecycleMode lifecycleMode, const QString& reason)
{
    if (commandHotkeyLifecycle_.hasPendingStart(lifecycleMode)) {
        switch (lifecycleMode) {
        case LifecycleMode::translate:
            cycleLog(QStringLiteral("TRANSLATE_CYCLE"), QStringLiteral("pending_start_cancel reason=") + reason);
            break;
        case LifecycleMode::aiCommand:
            cycleLog(QStringLiteral("AI_CYCLE"), QStringLiteral("pending_start_cancel reason=%1 token=%2")
                                              .arg(reason, tokenText(commandHotkeyLifecycle_.pendingStartToken(lifecycleMode))));
            break;
        case LifecycleMode::agentCommand:
            cycleLog(QStringLiteral("AGENT_CYCLE"), QStringLiteral("pending_start_cancel reason=") + reason);
            break;
        }
    }
    commandHotkeyLifecycle_.cancelPendingStart(lifecycleMode);
}

// True means that the recording is in the requested mode, either converted now or in it already,
// and the caller must not arm another start. False leaves the recording as it was. Only an
// unlocked recording begun by the hotkey can be converted, and only from dictation: an AI chord
// during a translate recording returns false.
bool AppDelegate::promoteActiveHotkeyRecordingToCommandMode(InputMode mode)
{
    if (!state_.isRecording || state_.isLockedRecording || state_.currentRecordingTrigger != RecordingTriggerSource::hotkey)
        return false;
    // Covers a second press of the same chord within its release grace: the caller has just
    // cancelled the stop, and this keeps it from starting again.
    if (state_.currentInputMode == mode)
        return true;
    if (state_.currentInputMode != InputMode::dictation)
        return false;
    // Asked before any field changes, so a refusal leaves the dictation whole.
    if (!state_.recordingSessionCoordinator.promote(mode)) {
        appDelegateHotkeysLog(QStringLiteral("🧭"), QStringLiteral("Command-mode promotion rejected by session coordinator phase=")
                                      + toString(state_.recordingSessionCoordinator.phase()));
        return false;
    }
    state_.currentInputMode = mode;
    state_.processing.activeTranscriptionInputMode = mode;

    // Translate returns before the token, start time and UI owner are set up below; those belong
    // to the AI and agent cycles.
    if (mode == InputMode::translate) {
        const TranslationTargetLanguage target = services_.recordingCycle->configureTranslationTargetPickerForRecording();
        if (overlayWindow_)
            overlayWindow_->setListeningHint(ListeningHints::text(InputMode::translate, false, target.name));
        services_.notch->cancelAndHide(true);
        cycleLog(QStringLiteral("TRANSLATE_CYCLE"), QStringLiteral("promoted active hotkey recording dictation -> translate target=") + target.code);
        return true;
    }

    const bool agent = mode == InputMode::agentCommand;
    // A token or start time that already exists is kept, so the cycle goes on under the same
    // identity. activateArmedCommandStart, in contrast, replaces both each time.
    if (!state_.aiInteractionToken)
        state_.aiInteractionToken = QUuid::createUuid();
    if (!state_.aiCommandCycleStartedAt)
        state_.aiCommandCycleStartedAt = scheduler_.clock().wallNow();
    state_.aiCommandPresentationState = AICommandPresentationState::running;
    if (overlayWindow_) {
        overlayWindow_->setModeBadge(agent ? QStringLiteral("Agent") : QStringLiteral("AI Research"), std::nullopt);
        overlayWindow_->setListeningHint(ListeningHints::text(mode, false));
    }
    services_.notch->setAIPresentationPinned(false, agent ? QStringLiteral("promoted_from_dictation_hold_agent")
                                                          : QStringLiteral("promoted_from_dictation_hold_ai"));
    services_.notch->cancelAndHide(true);
    // Comes after the token has been ensured above, since the ownership is claimed under that
    // token.
    applyAIUIOwner(AIUIOwner::overlay,
                                    agent ? QStringLiteral("hold_listening_promoted_agent") : QStringLiteral("hold_listening_promoted_ai"),
                                    state_.aiInteractionToken);
    cycleLog(QStringLiteral("AI_CYCLE"), QStringLiteral("promoted active hotkey recording dictation -> %1 token=%2")
                                  .arg(toString(mode), tokenText(state_.aiInteractionToken)));
    return true;
}

// Starts the recording a chord asked for. It is reached when the activation delay runs out, or
// from the release paths when the key events show a long enough hold. Translate needs only the
// recording, while AI and agent first clear what the previous cycle left behind.
void AppDelegate::activateArmedCommandStart(InputMode mode)
{
    if (mode == InputMode::translate) {
        services_.recordingCycle->startRecording(services_.hotkeys->isLocked(), InputMode::translate, RecordingTriggerSource::hotkey);
        return;
    }
    const bool agent = mode == InputMode::agentCommand;
    // Only an AI command dismisses the research panel; an agent command leaves it alone.
    if (!agent)
        services_.notch->dismissResearchPanelForNewCommand();
    services_.research->cancelPendingResearchOwnerTransition(agent ? QStringLiteral("new_agent_cycle") : QStringLiteral("new_ai_cycle"));
    // The new token, the emptied research session state and the start time are all in place before
    // startRecording is called, so the recording does not begin under the identity of the previous
    // cycle.
    state_.aiInteractionToken = QUuid::createUuid();
    state_.currentResearchSessionId.reset();
    state_.activeResearchSessionId.reset();
    state_.finishedResearchSessionIds.clear();
    state_.aiUIOwner = AIUIOwner::overlay;
    state_.aiCommandCycleStartedAt = scheduler_.clock().wallNow();
    // Milliseconds become seconds with three decimals in the log, so 1234567 ms is written as
    // 1234.567.
    const double startedAt = state_.aiCommandCycleStartedAt->toMSecsSinceEpoch() / 1000.0;
    if (agent) {
        cycleLog(QStringLiteral("AGENT_CYCLE"), QStringLiteral("phase=start mode=agentCommand startedAt=%1").arg(startedAt, 0, 'f', 3));
    } else {
        cycleLog(QStringLiteral("AI_CYCLE"), QStringLiteral("phase=start mode=aiCommand startedAt=%1 token=%2")
                                      .arg(startedAt, 0, 'f', 3)
                                      .arg(tokenText(state_.aiInteractionToken)));
    }
    // The lock is read when the start fires and not when the chord went down, so a lock made
    // during the activation delay is honoured.
    services_.recordingCycle->startRecording(services_.hotkeys->isLocked(), mode, RecordingTriggerSource::hotkey);
    if (!agent) {
        services_.recordingCycle->logFnControlTrace(QStringLiteral("recording_start"),
                                                    {{QStringLiteral("token"), tokenText(state_.aiInteractionToken)},
                                                     {QStringLiteral("mode"), QStringLiteral("aiCommand")}});
    }
}

void AppDelegate::hotkeyFnCommandReleased()
{
    appDelegateHotkeysLog(QStringLiteral("🌍"), QStringLiteral("hotkeyFnCommandReleased() delegate called - stopping Translate recording"));
    services_.audio->setHotkeyHeld(false);
    ChordPress& press = chordPresses_[LifecycleMode::translate];
    // Stamped before the awaitingArm test, because the scheduled press handling reads this time to
    // decide whether the chord was held long enough.
    press.releasedAt = keyEventTime();
    // The press's own handling has not run yet; it handles this release when it does.
    if (press.awaitingArm)
        return;
    handleTranslateChordRelease();
}

// Settles a translate release by how far the start had got: still armed, waiting to record,
// recording, or none of these. Activating a long enough hold changes that state, so the later
// tests read it afresh.
void AppDelegate::handleTranslateChordRelease()
{
    // Used only where no translate recording came about; it puts back the mode, the captured
    // target and the overlay together, so that the next plain press finds dictation.
    auto resetTranslateMode = [this] {
        state_.currentInputMode = InputMode::dictation;
        state_.translateTargetAtRecordingStart.reset();
        if (overlayWindow_)
            overlayWindow_->resetToMini(false);
    };
    if (commandHotkeyLifecycle_.hasPendingStart(LifecycleMode::translate)) {
        // Held past its activation by the key events' times, though the start had not come yet:
        // it starts now and stops after the release grace, as a held chord does.
        if (chordHeldPastActivation(LifecycleMode::translate)) {
            // The armed start is cancelled before the activation, or it could fire afterwards as a
            // second start.
            cancelArmedChordStart(LifecycleMode::translate, QStringLiteral("held_past_activation"));
            activateArmedCommandStart(InputMode::translate);
        } else {
            cancelArmedChordStart(LifecycleMode::translate, QStringLiteral("released_before_activation"));
            resetTranslateMode();
            return;
        }
    }
    // With neither a pending nor a running recording, the mode is reset only if it is still
    // translate. A mode set by another gesture since then, such as meeting, is kept.
    if (!state_.pendingRecordingStart && !state_.isRecording) {
        if (state_.currentInputMode == InputMode::translate)
            resetTranslateMode();
        return;
    }
    if (state_.pendingRecordingStart && !state_.isRecording) {
        services_.recordingCycle->cancelPendingRecordingStart(QStringLiteral("fn_command_released_before_start"));
        resetTranslateMode();
        return;
    }
    if (state_.isLockedRecording)
        return;
    QPointer<AppDelegate> self(this);
    commandHotkeyLifecycle_.scheduleReleaseStop(
        LifecycleMode::translate, AppDelegateState::aiCommandReleaseGraceNs,
        [self] { return self && self->state_.isRecording; },
        [self] {
            if (self)
                self->services_.recordingCycle->stopRecording();
        });
}

void AppDelegate::hotkeyFnControlReleased()
{
    appDelegateHotkeysLog(QStringLiteral("🤖"), QStringLiteral("hotkeyFnControlReleased() delegate called - stopping AI command recording"));
    handleCommandHotkeyRelease(LifecycleMode::aiCommand, InputMode::aiCommand, QStringLiteral("AI_CYCLE"),
                               QStringLiteral("fn_control_released_before_start"));
}

void AppDelegate::hotkeyFnOptionReleased()
{
    appDelegateHotkeysLog(QStringLiteral("🤖"), QStringLiteral("hotkeyFnOptionReleased() delegate called - stopping Agent command recording"));
    handleCommandHotkeyRelease(LifecycleMode::agentCommand, InputMode::agentCommand, QStringLiteral("AGENT_CYCLE"),
                               QStringLiteral("fn_option_released_before_start"));
}

// Serves both the AI and the agent chord, and is called from the key-up handlers as well as from
// the scheduled turn in handleChordPressed. It first settles the release time, then activates a
// late start if the hold was long enough, and only then asks the lifecycle coordinator what the
// release means.
void AppDelegate::handleCommandHotkeyRelease(LifecycleMode lifecycleMode, InputMode mode, const QString& cycleLogName,
                                             const QString& pendingRecordingReason)
{
    services_.audio->setHotkeyHeld(false);
    ChordPress& press = chordPresses_[lifecycleMode];
    // Keeps a release already stamped for this press, since the scheduled turn calls here again
    // later. With a press at 0 ms, a release at 80 ms and the turn at 500 ms, stamping again would
    // turn an 80 ms tap into a 500 ms hold.
    if (!press.releasedAt || *press.releasedAt < press.pressedAt)
        press.releasedAt = keyEventTime();
    // The press's own handling has not run yet; it handles this release when it does.
    if (press.awaitingArm)
        return;
    // Held past its activation by the key events' times, though the start had not come yet (the
    // main thread was busy): it starts now and stops after the release grace, as a held chord does.
    if (commandHotkeyLifecycle_.hasPendingStart(lifecycleMode) && chordHeldPastActivation(lifecycleMode)) {
        cancelArmedChordStart(lifecycleMode, QStringLiteral("held_past_activation"));
        activateArmedCommandStart(mode);
    }
    // Filled in after the possible activation above, so the decision sees the token and the
    // recording state which that start has just produced.
    CommandHotkeyLifecycleCoordinator::ReleaseContext context;
    context.hasPendingRecordingStart = state_.pendingRecordingStart.has_value();
    context.isRecording = state_.isRecording;
    context.hasInteractionToken = state_.aiInteractionToken.has_value();
    context.isLockedRecording = state_.isLockedRecording;

    auto restoreDictationBadge = [this] {
        if (overlayWindow_)
            overlayWindow_->setModeBadge(services_.recordingCycle->dictationBadgeLabel(), state_.capturedFrontAppIcon);
    };
    using Decision = CommandHotkeyLifecycleCoordinator::ReleaseDecision;
    switch (commandHotkeyLifecycle_.releaseDecision(lifecycleMode, context)) {
    // The chord was let go before its delay ran out. The token and start time go with the armed
    // start, because a token left behind would be reported as an active interaction at the next
    // release.
    case Decision::cancelPendingStart:
        cancelArmedChordStart(lifecycleMode, QStringLiteral("released_before_activation"));
        state_.aiInteractionToken.reset();
        state_.aiCommandCycleStartedAt.reset();
        state_.currentInputMode = InputMode::dictation;
        restoreDictationBadge();
        if (overlayWindow_) {
            overlayWindow_->setTranscribedText(QString());
            overlayWindow_->resetToMini(false);
        }
        return;
    case Decision::cancelPendingRecordingStart:
        services_.recordingCycle->cancelPendingRecordingStart(pendingRecordingReason);
        state_.aiInteractionToken.reset();
        state_.aiCommandCycleStartedAt.reset();
        state_.currentInputMode = InputMode::dictation;
        restoreDictationBadge();
        return;
    // No cycle belongs to this release. The mode and badge are put back only if the mode is still
    // this chord's own, which leaves a mode set elsewhere untouched.
    case Decision::ignoreInactiveCycle:
        cycleLog(cycleLogName, QStringLiteral("phase=release_ignored reason=no_active_cycle"));
        if (state_.currentInputMode == mode) {
            state_.currentInputMode = InputMode::dictation;
            restoreDictationBadge();
        }
        return;
    case Decision::keepLockedRecording:
        return;
    // The only decision that goes on past the switch, to the delayed stop at the end.
    case Decision::scheduleStop:
        break;
    }

    if (mode == InputMode::aiCommand) {
        // A missing start time is logged as 0.000 and does not hold up the release.
        const double startedAt = state_.aiCommandCycleStartedAt ? state_.aiCommandCycleStartedAt->toMSecsSinceEpoch() / 1000.0 : 0.0;
        const double releasedAt = scheduler_.clock().wallNow().toMSecsSinceEpoch() / 1000.0;
        const QString token = tokenText(state_.aiInteractionToken);
        cycleLog(QStringLiteral("AI_CYCLE"), QStringLiteral("phase=release mode=aiCommand reason=released_base startedAt=%1 releasedAt=%2 token=%3")
                                      .arg(startedAt, 0, 'f', 3)
                                      .arg(releasedAt, 0, 'f', 3)
                                      .arg(token));
        cycleLog(QStringLiteral("AI_UI"), QStringLiteral("release currentInputMode=%1 token=%2").arg(toString(state_.currentInputMode), token));
        // The mode may have changed while the chord was down. For the AI chord, the release puts
        // it back before the stop is scheduled, so the recording ends as an AI command; the agent
        // chord has no such correction.
        if (state_.currentInputMode != InputMode::aiCommand) {
            LogLine("[Ploxen][AI_UI]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("release mode override (was %1 -> aiCommand) token=%2").arg(toString(state_.currentInputMode), token));
            state_.currentInputMode = InputMode::aiCommand;
        }
    }
    QPointer<AppDelegate> self(this);
    // Unlike the translate stop, this one also goes ahead when there is only an interaction token
    // and no recording.
    commandHotkeyLifecycle_.scheduleReleaseStop(
        lifecycleMode, AppDelegateState::aiCommandReleaseGraceNs,
        [self] { return self && (self->state_.isRecording || self->state_.aiInteractionToken.has_value()); },
        [self] {
            if (self)
                self->services_.recordingCycle->stopRecording();
        });
}

void AppDelegate::hotkeyEventTapUnrecoverable()
{
    // Limits the banner to one per interval: a repeat that comes sooner returns without moving the
    // stored time, so a steady run of failures still brings the hint back once the interval has
    // passed. The first failure has no stored time and shows it at once.
    if (state_.lastEventTapUnrecoverableHintAt && now() - *state_.lastEventTapUnrecoverableHintAt < eventTapHintInterval)
        return;
    state_.lastEventTapUnrecoverableHintAt = now();
    LogLine("[Ploxen]", QStringLiteral("🚨"), LogLevel::Warning).text(QStringLiteral("Event tap unrecoverable — surfacing restart hint to user"));
    services_.notch->showCommandHintBanner(QStringLiteral("The trigger key isn't responding — quit and reopen Ploxen to fix it."), kEventTapHintSeconds);
}

void AppDelegate::hotkeySystemWillSleep()
{
    services_.recordingCycle->prepareForSystemSleep();
}

void AppDelegate::hotkeySystemDidWake()
{
    appDelegateHotkeysLog(QStringLiteral("☀️"), QStringLiteral("System wake recovery finished - hotkeys should be live again"));
    // The release of a key held as the system went to sleep may not be heard, so the flag is
    // cleared here without waiting for one.
    services_.audio->setHotkeyHeld(false);
    services_.speech->updateWakeWordListeningState(QStringLiteral("system_wake"));
    services_.health->updateRuntimeHealthFile(QStringLiteral("systemWakeRecovery"));
}

}  // namespace ploxen
