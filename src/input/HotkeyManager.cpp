/*
 * Queues key events for delivery in order and keeps the trigger key, the shortcut table, the Fn
 * conflict record and the transient key state that the handling of those events works on. Events
 * from the fallback monitors are converted first, then take the same queue as other captured
 * events to handleFlagsChanged. Queued work carries a lifetime token and a generation number, both
 * compared on delivery, so work that outlived the manager, a reset or a listener stop is dropped.
 * Repeated Fn conflict signals start the fallback monitors, and such changes recompute the
 * published input state. A reset wipes the gesture but first notes what a trigger key still held
 * down has to finish at its release.
 */
#include "input/HotkeyManager.h"

#include "settings/ShortcutBindingsPolicy.h"
#include "settings/ShortcutCaptions.h"
#include "input/HotkeyEventFlags.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/SerialQueue.h"

#include <chrono>
#include <cstdio>

namespace ploxen {
namespace {

const QString kHotkeyManagerTag = QStringLiteral("[HotkeyManager]");

void hotkeyManagerLog(const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(kHotkeyManagerTag, {}, level).text(text);
}

}  // namespace

HotkeyManager::HotkeyManager(HotkeyManagerServices services)
    : services_(std::move(services))
    , shortcutBindings_(ShortcutBindingsPolicy::defaultShortcutBindings())
{
    // A missing service aborts here, which is why the methods below call the services without
    // checking them.
    if (!services_.clock || !services_.capturedEventDeliveryQueue || !services_.intentDispatch
        || !services_.tapLifecycle || !services_.pressCapture || !services_.debugEventLog
        || !services_.keyEventMonitor || !services_.isAccessibilityTrusted)
        qFatal("HotkeyManager needs every service of HotkeyManagerServices");
}

HotkeyManager::~HotkeyManager()
{
    // Queued deliveries see the lifetime token expire and do nothing.
    lifetime_.reset();
    // The monitors are removed directly. stopFallbackMonitor would also refresh the input state
    // and so notify observers in the middle of destruction.
    if (localMonitor_)
        services_.keyEventMonitor->removeMonitor(*localMonitor_);
    if (globalMonitor_)
        services_.keyEventMonitor->removeMonitor(*globalMonitor_);
}

double HotkeyManager::uptimeSeconds() const
{
    // Seconds as a double on the injected clock, the same scale as the event timestamps, so the
    // two can be subtracted directly.
    return std::chrono::duration<double>(services_.clock->now().time_since_epoch()).count();
}

// --- Vocabulary ------------------------------------------------------------------------------

HotkeyPowerDebugState HotkeyManager::powerDebugState() const
{
    // The four flags are bools filled in by position, so a changed field order in the struct would
    // swap them without a compile error.
    return {isProcessing_, isLockedRecording_, isKeyDown_, suppressFnUntilRelease_};
}

bool HotkeyManager::consumeNextHotkeyPressLocked(bool defaultValue)
{
    // Whether an override exists decides, not its value: a stored false beats a default of true.
    // It is gone after this call, so a second call returns the default.
    const bool value = nextHotkeyPressLockedOverride_.value_or(defaultValue);
    nextHotkeyPressLockedOverride_.reset();
    return value;
}

bool HotkeyManager::isFnConflictConditionActive() const
{
    // refreshInputState yields no fnConflictDegraded, so after a refresh the conflict flag alone
    // decides the answer.
    return inputState_() == HotkeyInputState::fnConflictDegraded || isFnConflictLikely_();
}

bool HotkeyManager::shouldKeepOutputInsideTuskelForCurrentSession() const
{
    return currentHotkey_ == HotkeyType::fn && isFnConflictConditionActive();
}

HotkeyInputState HotkeyManager::resolveInputStateForTesting(bool trusted, HotkeyType, HotkeyCaptureMode, bool eventTapCreated)
{
    // Trust is tested first and outweighs the listener: untrusted with a created tap is still
    // missingAccessibility, while trusted without a tap is fallbackLocalOnly.
    if (!trusted)
        return HotkeyInputState::missingAccessibility;
    return eventTapCreated ? HotkeyInputState::readyEventTap : HotkeyInputState::fallbackLocalOnly;
}

bool HotkeyManager::isAnyChordActive() const
{
    return isMeetingChordActive_ || isAICommandChordActive_ || isTranslateChordActive_ || isAgentChordActive_;
}

// --- Delivery --------------------------------------------------------------------------------

void HotkeyManager::enqueueCapturedHotkeyEvent(const CapturedHotkeyEvent& event)
{
    // Read when the event is queued, not when it is delivered. An event queued under generation 4
    // is recognised as stale if a reset has moved the counter to 5 by the time it runs.
    const quint64 generation = capturedEventGeneration_.load();
    std::weak_ptr<int> alive = lifetime_;
    services_.capturedEventDeliveryQueue->async([this, alive, generation, event] {
        if (alive.expired())
            return;
        // This comes after the lifetime check because it already reads a member. Even a stale
        // event is passed on for what it says about the trigger key, since a release lost here
        // would leave the key looking held.
        if (capturedEventGeneration_.load() != generation) {
            noteTriggerOfADroppedEvent(event);  // captured before a reset: stale
            return;
        }
        // The event keeps its own time, while the empty handler time stands for the moment of
        // delivery, so waiting in the queue does not falsify when the key moved.
        handleFlagsChanged(event.flags, event.source, event.eventType, event.keyCode, event.eventTimestamp, std::nullopt);
    });
}

void HotkeyManager::enqueueEventTapDisabled(EventTapDisabledType type)
{
    // This is the listener's counter, not the one for captured events: a key state reset leaves
    // the notice valid, and only a call to advanceListenerGeneration makes it stale.
    const quint64 generation = listenerGeneration_.load();
    std::weak_ptr<int> alive = lifetime_;
    services_.capturedEventDeliveryQueue->async([this, alive, generation, type] {
        if (alive.expired())
            return;
        if (listenerGeneration_.load() != generation)
            return;  // about a listener that has been stopped since
        if (eventTapDisabledDeliveryHandlerForTesting)
            eventTapDisabledDeliveryHandlerForTesting(type);
        else
            services_.tapLifecycle->handleEventTapDisabled(type);
    });
}

void HotkeyManager::enqueueFallbackEvent(const MonitoredKeyEvent& event)
{
    // An event without a positive time is stamped now, before it is queued, so the queue delay is
    // not added to it.
    const double timestamp = event.timestamp > 0 ? event.timestamp : uptimeSeconds();
    switch (event.type) {
    case MonitoredKeyEvent::Type::keyDown:
    case MonitoredKeyEvent::Type::keyUp:
        // Plain key events matter here for Fn alone. Other modifiers arrive as flagsChanged below,
        // with their key code passed through.
        if (event.keyCode != HotkeyEventFlags::fnKeyCode)
            return;
        enqueueCapturedHotkeyEvent({event.modifierFlags | HotkeyEventFlags::maskSecondaryFn, HotkeyEventSource::fallbackMonitor,
                                    event.type == MonitoredKeyEvent::Type::keyDown ? QStringLiteral("keyDown")
                                                                                   : QStringLiteral("keyUp"),
                                    HotkeyEventFlags::fnKeyCode, timestamp});
        return;
    case MonitoredKeyEvent::Type::flagsChanged:
        enqueueCapturedHotkeyEvent({event.modifierFlags, HotkeyEventSource::fallbackMonitor, QStringLiteral("flagsChanged"),
                                    event.keyCode, timestamp});
        return;
    case MonitoredKeyEvent::Type::other:
        return;
    }
}

// --- Configuration and input state -----------------------------------------------------------

void HotkeyManager::setHotkey(HotkeyType hotkey)
{
    // Worked out before currentHotkey_ is overwritten, as it needs the old key. While running, Fn
    // to Option gives true and Option to Control gives false; when not running there is no capture
    // to restart.
    const bool crossesFn = isRunning_ && ((currentHotkey_ == HotkeyType::fn) != (hotkey == HotkeyType::fn));
    currentHotkey_ = hotkey;
    // Keeps the push-to-talk entry equal to the trigger key. A table without that entry gets none
    // added.
    if (auto push = shortcutBindings_.find(ShortcutAction::pushToTalk);
        push != shortcutBindings_.end() && push->hotkey != hotkey)
        *push = push->withTriggerKey(hotkey);
    // The record concerns Fn only. Left standing under another trigger, it would keep
    // isFnConflictConditionActive true, and clearFnConflictAfterDispatchIfNeeded would not remove
    // it because it returns early for other keys.
    if (hotkey != HotkeyType::fn) {
        isFnConflictLikely_ = false;
        fnConflictSignalCount_ = 0;
    }
    std::printf("[HotkeyManager] Hotkey set to: %s\n", qPrintable(toString(hotkey)));
    std::fflush(stdout);
    // Fn and the other keys come through different capture paths.
    if (crossesFn)
        services_.tapLifecycle->restart();
}

void HotkeyManager::setShortcutBindings(const ShortcutBindings& bindings)
{
    // Stored before setHotkey runs, so that call finds the entry already matching and leaves it
    // alone. If the trigger is unchanged nothing crosses Fn and capture is not restarted; without
    // a push-to-talk entry the current trigger stays.
    shortcutBindings_ = bindings;
    // Hints and descriptions name the shortcuts the keys now do.
    ShortcutCaptions::setCurrentBindings(bindings);
    if (auto push = bindings.constFind(ShortcutAction::pushToTalk); push != bindings.constEnd())
        setHotkey(push->hotkey);
}

void HotkeyManager::refreshInputState(bool trusted)
{
    // With trust, any earlier start error is erased, so a caller reporting a different one has to
    // set it after this refresh.
    inputState_ = resolveInputStateForTesting(trusted, currentHotkey_, captureMode_(), eventTapCreated_());
    if (trusted)
        lastStartError_ = std::nullopt;
    else
        lastStartError_ = QStringLiteral("⚠️ Accessibility is off — text injection will fail! Allow accessibility when "
                                         "Ploxen asks, or turn on assistive technologies in your desktop's "
                                         "accessibility settings");
}

void HotkeyManager::recordFnConflictSignal(const QString& reason)
{
    if (currentHotkey_ != HotkeyType::fn)
        return;
    // The first signal only sets the flag. The second brings the count to 2 and starts the
    // fallback monitors, and a third finds them running. Clearing the record, as a successful
    // dispatch does, starts the count again from 0.
    ++fnConflictSignalCount_;
    isFnConflictLikely_ = true;
    hotkeyManagerLog(QStringLiteral("⚠️ Fn conflict signal #%1 | reason=%2").arg(fnConflictSignalCount_).arg(reason), LogLevel::Warning);
    if (fnConflictSignalCount_ > 1 && !usingFallbackMonitor_) {
        hotkeyManagerLog(QStringLiteral("⚠️ Escalating to fallback monitor after repeated Fn conflict signals"), LogLevel::Warning);
        startFallbackMonitor();
    }
    refreshInputState(services_.isAccessibilityTrusted());
}

void HotkeyManager::startFallbackMonitor()
{
    if (usingFallbackMonitor_)
        return;
    // Set before the refresh and the installation, so a nested call made by an observer of the
    // input state returns at the guard instead of installing the monitors twice.
    usingFallbackMonitor_ = true;
    refreshInputState(services_.isAccessibilityTrusted());
    hotkeyManagerLog(QStringLiteral("⚠️ Falling back to NSEvent flagsChanged monitor"), LogLevel::Warning);
    std::weak_ptr<int> alive = lifetime_;
    // The callback holds the token weakly: it does not keep the token alive, and a late call after
    // destruction does nothing.
    auto forward = [this, alive](const MonitoredKeyEvent& event) {
        if (!alive.expired())
            enqueueFallbackEvent(event);
    };
    localMonitor_ = services_.keyEventMonitor->addMonitor(KeyEventMonitor::Scope::application, forward);
    globalMonitor_ = services_.keyEventMonitor->addMonitor(KeyEventMonitor::Scope::global, forward);
}

void HotkeyManager::stopFallbackMonitor()
{
    if (!usingFallbackMonitor_)
        return;
    usingFallbackMonitor_ = false;
    if (localMonitor_)
        services_.keyEventMonitor->removeMonitor(*localMonitor_);
    if (globalMonitor_)
        services_.keyEventMonitor->removeMonitor(*globalMonitor_);
    // Emptying the tokens keeps the destructor from removing the same monitors a second time.
    localMonitor_.reset();
    globalMonitor_.reset();
    refreshInputState(services_.isAccessibilityTrusted());
}

// --- Reset -----------------------------------------------------------------------------------

void HotkeyManager::resetState(bool invalidateCapturedEvents, bool preserveDeduplicationState)
{
    hotkeyManagerLog(QStringLiteral("🔄 Resetting internal state"));
    if (invalidateCapturedEvents)
        ++capturedEventGeneration_;

    // The trigger key still down outlives the reset, with what its press still has to end.
    if (isKeyDown_ || modifierState_.isDown(currentHotkey_) || isAnyChordActive() || chordHoldsThePress_) {
        // Continues the note of an earlier reset in the same press. That reset cleared the flags
        // read below, so starting afresh would lose the dictation or command it had recorded.
        PressAResetForgot forgot = pressAResetForgot_.value_or(PressAResetForgot{});
        if (isTranslateChordActive_)
            forgot.endsACommand = FnComboKind::command;
        else if (isAICommandChordActive_)
            forgot.endsACommand = FnComboKind::control;
        else if (isAgentChordActive_)
            forgot.endsACommand = FnComboKind::option;
        else if (isKeyDown_ && !isLockedRecording_ && !isMeetingChordActive_ && !chordHoldsThePress_
                 && onboardingVerificationState_() != HotkeyOnboardingVerificationState::pending)
            forgot.endsADictation = true;  // a hold, whose release the normal path would have stopped
        // Stored even when neither field is set, as with a locked recording: the note's presence
        // alone says that the trigger key is still down, and its release then has nothing to end.
        pressAResetForgot_ = forgot;
    }

    // Clearing has to follow the note above, which is built from these very flags.
    isKeyDown_ = false;
    isLockedRecording_ = false;
    isMeetingChordActive_ = isAICommandChordActive_ = isTranslateChordActive_ = isAgentChordActive_ = false;
    lastMeetingChordPressedSample_ = lastAICommandChordPressedSample_ = false;
    lastTranslateChordPressedSample_ = lastAgentChordPressedSample_ = false;
    suppressFnUntilRelease_ = false;
    onboardingVerificationPressDispatched_ = false;
    modifierState_ = {};

    lastPressTime_.reset();
    services_.pressCapture->clearPressTimeCapture();
    currentFnPillLatencyToken_.reset();

    if (!preserveDeduplicationState) {
        lastHandledFlagsRaw_ = 0;
        lastHandledEventType_.clear();
        lastHandledKeyCode_ = -1;
        // Minus infinity makes the gap to the next event infinite, so it cannot fall inside a
        // deduplication window.
        lastHandledEventTime_ = -std::numeric_limits<double>::infinity();
    }

    fnActivationEngine_.reset();
    nextHotkeyPressLockedOverride_.reset();

    // A hold monitor or auto-lock timer left running would act on a gesture that has just been
    // forgotten.
    services_.intentDispatch->stopFnHoldStateMonitor();
    services_.intentDispatch->cancelAutoLockTimer();
}

// --- Chord support ---------------------------------------------------------------------------

void HotkeyManager::armFnEngineForComboIfNeeded(double at, bool basePressed)
{
    // When the key is already marked down its press has been seen, and rearming would overwrite
    // the real start time.
    if (currentHotkey_ != HotkeyType::fn || !basePressed || isKeyDown_)
        return;
    isKeyDown_ = true;
    // Fn and Shift going down together at 12.0 turn an idle engine into recording(12.0) and a
    // locked one into holding(12.0), with fnDownAt 12.0 and no combo yet. In other states a
    // gesture is under way and its times stay, though the key is now marked down.
    FnActivationEngine& engine = fnActivationEngine_;
    if (engine.state.is(FnActivationState::Kind::idle))
        engine.state = FnActivationState::recording(at);
    else if (engine.state.is(FnActivationState::Kind::locked))
        engine.state = FnActivationState::holding(at);
    else
        return;
    engine.fnDownAt = at;
    engine.activeCombo.reset();
    engine.activeComboStartedAt.reset();
}

void HotkeyManager::convergeFnComboStateAfterRelease()
{
    isKeyDown_ = false;
    services_.intentDispatch->stopFnHoldStateMonitor();
    // A locked recording outlives the chord's release, so the engine returns to locked rather than
    // idle. If it is already there, its remaining fields are left untouched.
    const FnActivationState target = isLockedRecording_ ? FnActivationState::locked() : FnActivationState::idle();
    if (fnActivationEngine_.state == target)
        return;
    fnActivationEngine_.state = target;
    fnActivationEngine_.fnDownAt.reset();
    fnActivationEngine_.activeCombo.reset();
    fnActivationEngine_.activeComboStartedAt.reset();
}

FnIntents HotkeyManager::releaseIntentsForStaleComboRecovery(const FnIntents& intents, FnComboKind kind)
{
    const FnIntent lock = FnIntent::lock(kind);
    FnIntents out = intents;
    // Not every kind need have a lock intent. Without this return, a none intent in the list would
    // compare equal and be turned into a run.
    if (lock.kind == FnIntent::Kind::none)
        return out;
    // A list holding lock(control) comes back with run(control, false) in the same place; other
    // intents and their order are unchanged.
    for (FnIntent& intent : out) {
        if (intent == lock)
            intent = FnIntent::run(kind, false);
    }
    return out;
}

void HotkeyManager::clearFnConflictAfterDispatchIfNeeded()
{
    // With neither flag nor count set, an ordinary press returns here without a log line or a
    // published assignment.
    if (currentHotkey_ != HotkeyType::fn || (!isFnConflictLikely_() && fnConflictSignalCount_ == 0))
        return;
    hotkeyManagerLog(QStringLiteral("✅ Clearing stale Fn conflict flag after successful delegate dispatch"));
    isFnConflictLikely_ = false;
    fnConflictSignalCount_ = 0;
}

// --- Injection entries -----------------------------------------------------------------------

void HotkeyManager::enqueueHotkeyEventForTesting(quint64 flags, HotkeyEventSource source, const QString& eventType,
                                                 std::optional<qint64> keyCode, double eventTimestamp)
{
    // Takes the real queue, so the event is handled on delivery and a reset that invalidates
    // captured events in between drops it.
    enqueueCapturedHotkeyEvent({flags, source, eventType, keyCode, eventTimestamp});
}

void HotkeyManager::enqueuePlainFnEventForTesting(bool pressed, double eventTimestamp, HotkeyEventSource source)
{
    enqueueCapturedHotkeyEvent({pressed ? HotkeyEventFlags::maskSecondaryFn : 0, source,
                                pressed ? QStringLiteral("keyDown") : QStringLiteral("keyUp"), HotkeyEventFlags::fnKeyCode,
                                eventTimestamp});
}

void HotkeyManager::simulateFlagsChangedForTesting(quint64 flags, const QString& eventType, std::optional<qint64> keyCode,
                                                   std::optional<double> eventTimestamp, std::optional<double> handlerTimestamp)
{
    // Skips the queue: the event is handled before this returns, with no generation check, and
    // counts as coming from the fallback monitor.
    handleFlagsChanged(flags, HotkeyEventSource::fallbackMonitor, eventType, keyCode, eventTimestamp, handlerTimestamp);
}

void HotkeyManager::simulatePushToTalkStateForTesting(bool pressed, std::optional<double> eventTimestamp,
                                                      std::optional<double> handlerTimestamp)
{
    // The flag bit follows the trigger key set at the time of the call, so a press and its release
    // should not straddle a setHotkey.
    handleFlagsChanged(pressed ? HotkeyEventFlags::flagMask(currentHotkey_) : 0, HotkeyEventSource::fallbackMonitor,
                       QStringLiteral("flagsChanged"), std::nullopt, eventTimestamp, handlerTimestamp);
}

}  // namespace ploxen
