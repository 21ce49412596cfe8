// The handling of one key event: normalising the Fn bit, the duplicate filter, the modifier
// state, the bindings, and then, in a fixed order, the keys of a chord that has ended while the
// trigger key is still down, the meeting chord, the translate, AI command and agent chords, and
// the plain trigger (the Fn gesture engine or the classic press and release).

#include "input/HotkeyManager.h"

#include "input/HotkeyBindingMatcher.h"
#include "input/HotkeyEventFlags.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

#include <array>
#include <cmath>

namespace ploxen {
namespace {

const QString kHotkeyManagerFlagHandlingTag = QStringLiteral("[HotkeyManager]");

void hotkeyManagerFlagHandlingLog(const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(kHotkeyManagerFlagHandlingTag, {}, level).text(text);
}

// The duplicate filter compares differences of doubles; an event exactly one window after the
// previous one must count as new although the subtraction lands a hair below the window.
constexpr double kHotkeyManagerFlagHandlingTimestampSlack = 1e-9;

enum ChordIndex { kMeeting = 0, kTranslate = 1, kAICommand = 2, kAgent = 3 };

bool isOneOf(const QString& value, std::initializer_list<QLatin1String> candidates)
{
    for (QLatin1String candidate : candidates) {
        if (value == candidate)
            return true;
    }
    return false;
}

}  // namespace

struct HotkeyManager::EventFacts {
    struct Chord {
        ShortcutBinding binding;
        bool match = false;
        bool baseHeld = false;
        bool risingEdge = false;
    };

    quint64 flags = 0;
    HotkeyEventSource source = HotkeyEventSource::eventTap;
    QString eventType;
    std::optional<qint64> keyCode;
    double eventTime = 0;
    double handlerTime = 0;
    QDateTime now;
    bool isFnKeyEvent = false;
    bool isPhysicalFnPress = false;

    ShortcutBinding push;
    bool pushMatch = false;
    bool pushIsPlainFn = false;
    std::array<Chord, 4> chords;
    bool anyChordMatch = false;
    bool triggerHeld = false;
};

// One of the translate, AI command and agent chords: which binding, flag and sample it uses and
// what it logs. What each chord says alike is made of its name ("Fn+Command") and of the name its
// event sources start with ("fn_command").
struct HotkeyManager::ChordPath {
    ChordIndex index;
    FnComboKind kind;
    bool HotkeyManager::*active;
    QLatin1String name;
    QLatin1String sourceName;
    const char* start;
    const char* startTrace;  // an extra trace line, or null
    const char* release;
    const char* releaseTrace;
    const char* locked;

    // The source of one of its events: "fn_command_combo_down" of "combo_down".
    QString source(const char* event) const { return sourceName + QLatin1Char('_') + QLatin1String(event); }
    // A log line about it: `mark`, its name and `what`.
    QString said(const char* mark, const char* what) const
    {
        return QString::fromUtf8(mark) + QLatin1Char(' ') + name + QLatin1Char(' ') + QString::fromUtf8(what);
    }
};

const std::array<HotkeyManager::ChordPath, 3>& HotkeyManager::commandChordPaths()
{
    static const std::array<ChordPath, 3> paths{{
        {kTranslate, FnComboKind::command, &HotkeyManager::isTranslateChordActive_, QLatin1String("Fn+Command"),
         QLatin1String("fn_command"), "🌍 Fn+Command detected - Translate mode start", nullptr,
         "🌍 Fn+Command released - Translate mode stop | reason=released_base", nullptr,
         "🔓 Fn+Command pressed while locked - confirming translation"},
        {kAICommand, FnComboKind::control, &HotkeyManager::isAICommandChordActive_, QLatin1String("Fn+Control"),
         QLatin1String("fn_control"), "🤖 Fn+Control detected - AI command mode start", "event=combo_down source=hotkey_manager",
         "🤖 Fn+Control released - AI command mode stop | reason=released_base", "event=combo_up source=hotkey_manager",
         "🔓 Fn+Control pressed while locked - confirming command recording"},
        {kAgent, FnComboKind::option, &HotkeyManager::isAgentChordActive_, QLatin1String("Fn+Option"),
         QLatin1String("fn_option"), "🤖 Fn+Option detected - Agent mode start", nullptr,
         "🤖 Fn+Option released - Agent mode stop | reason=released_base", nullptr,
         "🔓 Fn+Option pressed while locked - confirming command recording"},
    }};
    return paths;
}

void HotkeyManager::handleFlagsChanged(quint64 flags, HotkeyEventSource source, const QString& eventType,
                                       std::optional<qint64> keyCode, std::optional<double> eventTimestamp,
                                       std::optional<double> handlerTimestamp)
{
    assertMainThread("HotkeyManager::handleFlagsChanged");

    EventFacts facts;
    facts.source = source;
    facts.eventType = eventType;
    facts.keyCode = keyCode;
    facts.handlerTime = handlerTimestamp.value_or(uptimeSeconds());
    facts.eventTime = eventTimestamp.value_or(facts.handlerTime);
    // The delegate reads the event's own time while it hears what the event means.
    struct HandledEventTime {
        std::optional<double>& slot;
        std::optional<double> previous;
        HandledEventTime(std::optional<double>& s, double at) : slot(s), previous(std::exchange(s, at)) {}
        ~HandledEventTime() { slot = previous; }
    } heardEventTime(handledEventTime_, facts.eventTime);
    facts.now = services_.clock->wallNow();
    facts.isFnKeyEvent = keyCode == HotkeyEventFlags::fnKeyCode;
    facts.isPhysicalFnPress = facts.isFnKeyEvent
        && isOneOf(eventType, {QLatin1String("keyDown"), QLatin1String("pollFnDown"), QLatin1String("hidFnDown")});

    // The Fn key's own events carry the Fn bit in both directions; the type tells press from release.
    if (currentHotkey_ == HotkeyType::fn && (facts.isFnKeyEvent || eventType == QLatin1String("nxSysDefined"))) {
        if (isOneOf(eventType, {QLatin1String("keyDown"), QLatin1String("pollFnDown"), QLatin1String("hidFnDown")}))
            flags |= HotkeyEventFlags::maskSecondaryFn;
        else if (isOneOf(eventType, {QLatin1String("keyUp"), QLatin1String("pollFnUp"), QLatin1String("hidFnUp")}))
            flags &= ~HotkeyEventFlags::maskSecondaryFn;
    }
    facts.flags = flags;

    lastHotkeyEventAt_ = facts.now;
    lastHotkeyEventSource_ = source;
    if (HotkeyEventFlags::contains(flags, HotkeyEventFlags::maskSecondaryFn) && facts.isFnKeyEvent)
        lastRawFnDownObservedAt_ = facts.now;
    if (currentHotkey_ == HotkeyType::fn && facts.isFnKeyEvent
        && isOneOf(eventType, {QLatin1String("keyDown"), QLatin1String("keyUp"), QLatin1String("pollFnDown"),
                               QLatin1String("pollFnUp"), QLatin1String("hidFnDown"), QLatin1String("hidFnUp")}))
        lastPhysicalFnEdgeAt_ = facts.eventTime;

    // One change can arrive twice (listener and fallback monitors), whatever the source.
    const qint64 keyCodeKey = keyCode.value_or(-1);
    const double sinceLast = facts.eventTime - lastHandledEventTime_;
    if (flags == lastHandledFlagsRaw_ && eventType == lastHandledEventType_ && keyCodeKey == lastHandledKeyCode_
        && (std::isnan(sinceLast) || sinceLast < flagsDeduplicationWindow - kHotkeyManagerFlagHandlingTimestampSlack)) {
        lastFailureReason_ = HotkeyFailureReason::dedupSuppressed;
        return;
    }
    // A copy that a slower source hears only after a later edge was handled: taken as new, the
    // press of a tap that just ended a hands-free recording would start another one.
    if (eventTimestamp && sinceLast < -kHotkeyManagerFlagHandlingTimestampSlack) {
        hotkeyManagerFlagHandlingLog(QStringLiteral("Dropped a key event captured before the last one handled | source=%1 eventType=%2")
                                         .arg(toString(source), eventType));
        lastFailureReason_ = HotkeyFailureReason::dedupSuppressed;
        return;
    }
    lastHandledFlagsRaw_ = flags;
    lastHandledEventType_ = eventType;
    lastHandledKeyCode_ = keyCodeKey;
    lastHandledEventTime_ = facts.eventTime;

    modifierState_.shiftDown = HotkeyEventFlags::contains(flags, HotkeyEventFlags::maskShift);
    modifierState_.controlDown = HotkeyEventFlags::contains(flags, HotkeyEventFlags::maskControl);
    modifierState_.optionDown = HotkeyEventFlags::contains(flags, HotkeyEventFlags::maskAlternate);
    modifierState_.commandDown = HotkeyEventFlags::contains(flags, HotkeyEventFlags::maskCommand);
    const bool fnBit = HotkeyEventFlags::contains(flags, HotkeyEventFlags::maskSecondaryFn);
    if (isOneOf(eventType, {QLatin1String("pollFnDown"), QLatin1String("hidFnDown")}))
        modifierState_.fnDown = true;
    else if (isOneOf(eventType, {QLatin1String("pollFnUp"), QLatin1String("hidFnUp")}))
        modifierState_.fnDown = false;
    else if (facts.isFnKeyEvent && eventType == QLatin1String("keyDown"))
        modifierState_.fnDown = true;
    else if (facts.isFnKeyEvent && eventType == QLatin1String("keyUp"))
        modifierState_.fnDown = false;
    else if (facts.isFnKeyEvent)
        modifierState_.fnDown = fnBit;
    else if (eventType == QLatin1String("flagsChanged") && keyCode && !fnBit)
        ;  // another modifier changed and says nothing about Fn: Fn stays as it was
    else
        modifierState_.fnDown = fnBit;

    services_.debugEventLog->logEvent(QStringLiteral("HOTKEY_EVENT"), QStringLiteral("handleFlagsChanged called"), flags);

    const auto baseHeld = [&](HotkeyType key) {
        return modifierState_.isDown(key) || HotkeyEventFlags::contains(flags, key)
            || (key == HotkeyType::fn && facts.isFnKeyEvent && eventType == QLatin1String("keyDown"));
    };
    const auto matches = [&](const ShortcutBinding& binding) {
        return HotkeyBindingMatcher::matchesWithStateFallback(flags, binding, eventType, keyCode, modifierState_);
    };
    facts.push = HotkeyBindingMatcher::binding(shortcutBindings_, ShortcutAction::pushToTalk, currentHotkey_);
    facts.pushMatch = matches(facts.push);
    facts.pushIsPlainFn = HotkeyBindingMatcher::isPlainFn(facts.push);
    const std::array<std::pair<ShortcutAction, bool>, 4> chordSources{{
        {ShortcutAction::meetingMode, lastMeetingChordPressedSample_},
        {ShortcutAction::translateMode, lastTranslateChordPressedSample_},
        {ShortcutAction::aiCommandMode, lastAICommandChordPressedSample_},
        {ShortcutAction::agentMode, lastAgentChordPressedSample_},
    }};
    for (size_t i = 0; i < chordSources.size(); ++i) {
        EventFacts::Chord& chord = facts.chords[i];
        chord.binding = HotkeyBindingMatcher::binding(shortcutBindings_, chordSources[i].first, currentHotkey_);
        chord.match = matches(chord.binding);
        chord.baseHeld = baseHeld(chord.binding.hotkey);
        chord.risingEdge = chord.match && !chordSources[i].second;
        facts.anyChordMatch = facts.anyChordMatch || chord.match;
    }
    facts.triggerHeld = baseHeld(facts.push.hotkey);

    if (onboardingVerificationState_() == HotkeyOnboardingVerificationState::pending && facts.anyChordMatch
        && onboardingVerificationPressDispatched_) {
        // A chord must not count as the verification press.
        onboardingVerificationPressDispatched_ = false;
        isKeyDown_ = false;
        LogLine(kHotkeyManagerFlagHandlingTag, QStringLiteral("⌨️")).text(QStringLiteral("Onboarding Fn verification deferred for chord"));
    }

    bool handled = handleKeyOfAPressAResetForgot(facts);
    if (!handled)
        handled = handleKeyOfAnEndedChord(facts);
    if (!handled && facts.anyChordMatch) {
        chordHoldsThePress_ = true;
        // A chord made after a reset takes the press over: from here on it is the chord's, which
        // ends (or hands on) the dictation the forgotten press held.
        pressAResetForgot_.reset();
    }
    if (!handled)
        handled = handleMeetingChord(facts);
    for (const ChordPath& chord : commandChordPaths()) {
        if (handled)
            break;
        handled = handleChord(chord, facts);
    }
    if (!handled)
        handlePlainTrigger(facts);
    if (!facts.triggerHeld) {
        chordHoldsThePress_ = false;
        pressAResetForgot_.reset();
    }

    // Whatever path the event took, the next event's rising edges compare with this one.
    lastMeetingChordPressedSample_ = facts.chords[kMeeting].match;
    lastTranslateChordPressedSample_ = facts.chords[kTranslate].match;
    lastAICommandChordPressedSample_ = facts.chords[kAICommand].match;
    lastAgentChordPressedSample_ = facts.chords[kAgent].match;
}

void HotkeyManager::noteTriggerOfADroppedEvent(const CapturedHotkeyEvent& event)
{
    const bool fnKeyEvent = currentHotkey_ == HotkeyType::fn && event.keyCode == HotkeyEventFlags::fnKeyCode;
    bool down = HotkeyEventFlags::contains(event.flags, currentHotkey_);
    if (fnKeyEvent && isOneOf(event.eventType, {QLatin1String("keyDown"), QLatin1String("pollFnDown"), QLatin1String("hidFnDown")}))
        down = true;
    else if (fnKeyEvent && isOneOf(event.eventType, {QLatin1String("keyUp"), QLatin1String("pollFnUp"), QLatin1String("hidFnUp")}))
        down = false;
    if (down) {
        // Its press may be the one dropped: the key is held all the same.
        if (!pressAResetForgot_)
            pressAResetForgot_ = PressAResetForgot{};
        return;
    }
    // Its release: what a forgotten press began ends now, not at whatever key comes next.
    chordHoldsThePress_ = false;
    endPressAResetForgot();
}

bool HotkeyManager::handleKeyOfAPressAResetForgot(const EventFacts& facts)
{
    if (!pressAResetForgot_)
        return false;
    const bool newPress = facts.isPhysicalFnPress && currentHotkey_ == HotkeyType::fn;
    if (facts.triggerHeld && !newPress) {
        if (facts.anyChordMatch || !facts.pushMatch || chordHoldsThePress_)
            return false;  // a chord completed now is made, the keys of one made before are its own
        // Another key let go (a chord's, one pressed before the reset) leaves the trigger alone
        // in the flags: the same press, not a new one.
        hotkeyManagerFlagHandlingLog(QStringLiteral("🧭 Trigger held through a reset - not a new press | eventType=%1")
                                         .arg(facts.eventType));
        lastFailureReason_ = HotkeyFailureReason::none;
        return true;
    }
    // Its release (or a press again, whose release was never heard): the press is over.
    endPressAResetForgot();
    return false;  // the release (or the new press) goes on as usual
}

void HotkeyManager::endPressAResetForgot()
{
    if (!pressAResetForgot_)
        return;
    const PressAResetForgot forgot = *pressAResetForgot_;
    pressAResetForgot_.reset();
    if (forgot.endsACommand) {
        for (const ChordPath& path : commandChordPaths()) {
            if (path.kind != *forgot.endsACommand)
                continue;
            hotkeyManagerFlagHandlingLog(QString::fromUtf8(path.release));
            if (path.releaseTrace)
                LogLine(QStringLiteral("[FNCTRL_TRACE]"), QStringLiteral("🧭")).text(QString::fromUtf8(path.releaseTrace));
            services_.intentDispatch->applyFnIntents({FnIntent::run(path.kind, false)}, path.source("combo_up"));
        }
    } else if (forgot.endsADictation && currentHotkey_ == HotkeyType::fn) {
        services_.intentDispatch->applyFnIntents({FnIntent::stopRecording()}, QStringLiteral("fn_up"));
    } else if (forgot.endsADictation) {
        services_.intentDispatch->cancelAutoLockTimer();
        hotkeyManagerFlagHandlingLog(QStringLiteral("⏹️ %1 key RELEASED - stopping recording").arg(toString(currentHotkey_)));
        dispatchToDelegate(&HotkeyManagerDelegate::hotkeyReleased);
    }
}

bool HotkeyManager::handleKeyOfAnEndedChord(const EventFacts& facts)
{
    if (!chordHoldsThePress_ || isAnyChordActive() || isKeyDown_)
        return false;  // no chord made, the chord's own handling goes on, or a dictation holds the key
    if (facts.isPhysicalFnPress && currentHotkey_ == HotkeyType::fn) {
        // A new press of the trigger key: the release of the last one was never heard.
        chordHoldsThePress_ = false;
        return false;
    }
    lastFailureReason_ = HotkeyFailureReason::none;
    if (facts.triggerHeld) {
        // A chord key let go, or one of a pair pressed again, while the trigger key stays down:
        // the press belongs to the chord that was made, which nothing starts a second time.
        hotkeyManagerFlagHandlingLog(QStringLiteral("🧭 Key of an ended chord ignored - trigger still held | eventType=%1")
                                         .arg(facts.eventType));
        return true;
    }
    hotkeyManagerFlagHandlingLog(QStringLiteral("🧭 Trigger released after its chord ended - the press ends with nothing more to do"));
    chordHoldsThePress_ = false;
    suppressFnUntilRelease_ = false;
    convergeFnComboStateAfterRelease();
    return true;
}

bool HotkeyManager::handleMeetingChord(const EventFacts& facts)
{
    const EventFacts::Chord& meeting = facts.chords[kMeeting];
    if (meeting.match && isMeetingChordActive_) {
        if (meeting.risingEdge) {
            // A chord left active by a missed release; the next matching edge starts it afresh.
            isMeetingChordActive_ = false;
            suppressFnUntilRelease_ = false;
            fnActivationEngine_.reset();
        }
        return true;
    }
    if (meeting.match) {
        // Blocked while a dictation is processed, with no override of a stuck block; taken beside a
        // command that only waits for the user's answer, as every other press is.
        if (isProcessing_ && processingOnlyWaitsForTheUser_ && processingOnlyWaitsForTheUser_()) {
            hotkeyManagerFlagHandlingLog(QStringLiteral("⚠️ Fn+Shift taken beside a command waiting for its confirmation"), LogLevel::Warning);
            isProcessing_ = false;
            resetState(false, true);
        }
        if (isProcessing_) {
            hotkeyManagerFlagHandlingLog(QStringLiteral("⚠️ Fn+Shift BLOCKED - processing in progress"), LogLevel::Warning);
            lastFailureReason_ = HotkeyFailureReason::processingLocked;
            services_.intentDispatch->notifyProcessingLockedAttempt();
            return true;
        }
        hotkeyManagerFlagHandlingLog(QStringLiteral("🎛️ Fn+Shift detected - toggling meeting mode"));
        isMeetingChordActive_ = true;
        suppressFnUntilRelease_ = true;
        armFnEngineForComboIfNeeded(facts.eventTime, meeting.baseHeld);
        services_.intentDispatch->cancelAutoLockTimer();
        const FnIntents intents = fnActivationEngine_.handle(FnInputEvent::comboEvent(FnComboKind::shift, true, facts.eventTime));
        services_.intentDispatch->applyFnIntents(intents, QStringLiteral("fn_shift_combo_down"));
        return true;
    }
    if (isMeetingChordActive_) {
        if (meeting.baseHeld) {
            hotkeyManagerFlagHandlingLog(QStringLiteral("🎛️ Fn+Shift keepAlive - baseHeld=true reason=shift_released_first"));
            return true;
        }
        isMeetingChordActive_ = false;
        suppressFnUntilRelease_ = false;
        // The meeting toggled at the press; the release has nothing left to do.
        fnActivationEngine_.handle(FnInputEvent::up(facts.eventTime));
        convergeFnComboStateAfterRelease();
        return true;
    }
    return false;
}

bool HotkeyManager::handleChord(const ChordPath& path, const EventFacts& facts)
{
    const EventFacts::Chord& chord = facts.chords[path.index];
    bool& active = this->*path.active;

    if (chord.match) {
        if ((chord.risingEdge || facts.isPhysicalFnPress) && active) {
            // The release of the previous chord never arrived: end it now, then start again.
            hotkeyManagerFlagHandlingLog(path.said("⚠️", "stale active recovery on rising edge"), LogLevel::Warning);
            const FnIntents intents = fnActivationEngine_.handle(FnInputEvent::up(facts.eventTime));
            services_.intentDispatch->applyFnIntents(releaseIntentsForStaleComboRecovery(intents, path.kind),
                                                     path.source("stale_recover_up"));
            active = false;
            suppressFnUntilRelease_ = false;
            isKeyDown_ = false;
            fnActivationEngine_.reset();
        }
        if (active)
            return true;  // the chord goes on
        if (isLockedRecording_) {
            hotkeyManagerFlagHandlingLog(QString::fromUtf8(path.locked));
            isKeyDown_ = true;
            services_.intentDispatch->stopLockedRecording();
            return true;
        }
        if (!passesProcessingGate(path.said("⚠️", "BLOCKED - processing in progress"),
                                  path.said("⚠️", "processing block override - resetting stuck state")))
            return true;

        hotkeyManagerFlagHandlingLog(QString::fromUtf8(path.start));
        if (path.startTrace)
            LogLine(QStringLiteral("[FNCTRL_TRACE]"), QStringLiteral("🧭")).text(QString::fromUtf8(path.startTrace));
        active = true;
        suppressFnUntilRelease_ = true;
        armFnEngineForComboIfNeeded(facts.eventTime, chord.baseHeld);
        services_.intentDispatch->cancelAutoLockTimer();
        const FnIntents intents = fnActivationEngine_.handle(FnInputEvent::comboEvent(path.kind, true, facts.eventTime));
        services_.pressCapture->savePreviousApp();
        services_.pressCapture->captureSelectionAtPressFast(path.sourceName, std::nullopt);
        services_.intentDispatch->applyFnIntents(intents, path.source("combo_down"));
        return true;
    }

    if (!active)
        return false;
    if (chord.baseHeld) {
        // The chord's modifier went up while the trigger key is still held: the chord stays.
        hotkeyManagerFlagHandlingLog(path.said("🧭", "keepAlive - baseHeld=true reason=released_transient_filtered"));
        return true;
    }
    active = false;
    suppressFnUntilRelease_ = false;
    hotkeyManagerFlagHandlingLog(QString::fromUtf8(path.release));
    if (path.releaseTrace)
        LogLine(QStringLiteral("[FNCTRL_TRACE]"), QStringLiteral("🧭")).text(QString::fromUtf8(path.releaseTrace));
    const FnIntents intents = fnActivationEngine_.handle(FnInputEvent::up(facts.eventTime));
    services_.intentDispatch->applyFnIntents(intents, path.source("combo_up"));
    convergeFnComboStateAfterRelease();
    return true;
}

bool HotkeyManager::passesProcessingGate(const QString& blockedMessage, const QString& overrideMessage)
{
    if (!isProcessing_)
        return true;
    if (canOverrideProcessingBlock_ && canOverrideProcessingBlock_()) {
        hotkeyManagerFlagHandlingLog(overrideMessage, LogLevel::Warning);
        isProcessing_ = false;
        resetState(false, true);
        return true;
    }
    hotkeyManagerFlagHandlingLog(blockedMessage, LogLevel::Warning);
    lastFailureReason_ = HotkeyFailureReason::processingLocked;
    services_.intentDispatch->notifyProcessingLockedAttempt();
    return false;
}

void HotkeyManager::handlePlainTrigger(const EventFacts& facts)
{
    if (suppressFnUntilRelease_) {
        // Left over from a chord that has ended.
        suppressFnUntilRelease_ = false;
        isKeyDown_ = false;
        fnActivationEngine_.reset();
    }
    if (facts.pushIsPlainFn) {
        services_.intentDispatch->handlePlainFnTogglePath(facts.eventTime, facts.handlerTime, facts.pushMatch,
                                                          facts.eventType, facts.source);
        return;
    }
    handleClassicPath(facts);
}

void HotkeyManager::handleClassicPath(const EventFacts& facts)
{
    const QString key = toString(currentHotkey_);
    const bool pressed = facts.pushMatch;

    if (isLockedRecording_) {
        // The classic key neither stops nor restarts a hands-free recording.
        if (pressed) {
            if (!isKeyDown_)
                hotkeyManagerFlagHandlingLog(QStringLiteral("🔒 %1 key PRESSED while locked - ignoring base hotkey").arg(key));
            isKeyDown_ = true;
            services_.intentDispatch->cancelAutoLockTimer();
            lastFailureReason_ = HotkeyFailureReason::none;
        } else if (isKeyDown_) {
            isKeyDown_ = false;
            services_.intentDispatch->cancelAutoLockTimer();
            hotkeyManagerFlagHandlingLog(QStringLiteral("🔒 %1 key RELEASED - locked mode, continuing recording").arg(key));
            lastFailureReason_ = HotkeyFailureReason::none;
        } else {
            checkBindingMismatch(facts);
        }
        return;
    }

    if (pressed && !isKeyDown_) {
        if (!passesProcessingGate(QStringLiteral("⚠️ %1 BLOCKED - processing in progress").arg(key),
                                  QStringLiteral("⚠️ Processing block override - resetting stuck state")))
            return;
        isKeyDown_ = true;
        const QDateTime now = services_.clock->wallNow();
        if (lastPressTime_ && lastPressTime_->msecsTo(now) < qint64(doubleClickThreshold * 1000)) {
            hotkeyManagerFlagHandlingLog(QStringLiteral("⚡⚡ %1 DOUBLE-CLICK - locked recording mode").arg(key));
            isLockedRecording_ = true;
            lastPressTime_.reset();
            services_.intentDispatch->cancelAutoLockTimer();
            dispatchToDelegate(&HotkeyManagerDelegate::hotkeyDoublePressed);
            return;
        }
        hotkeyManagerFlagHandlingLog(QStringLiteral("🎤 %1 key PRESSED - starting recording").arg(key));
        lastPressTime_ = now;
        hotkeyManagerFlagHandlingLog(QStringLiteral("💾 Saving previous app..."));
        services_.pressCapture->savePreviousApp();
        services_.pressCapture->captureSelectionSnapshotAtPress();
        hotkeyManagerFlagHandlingLog(QStringLiteral("⏱️ Starting auto-lock timer..."));
        services_.intentDispatch->startAutoLockTimer();
        lastHotkeyDelegateDispatchAt_ = now;
        onboardingVerificationPressDispatched_ = onboardingVerificationTakesPressAt(facts.eventTime);
        clearFnConflictAfterDispatchIfNeeded();
        dispatchToDelegate(&HotkeyManagerDelegate::hotkeyPressed);
        return;
    }

    if (!pressed && isKeyDown_) {
        isKeyDown_ = false;
        services_.intentDispatch->cancelAutoLockTimer();
        settleOnboardingVerificationOnRelease();
        hotkeyManagerFlagHandlingLog(QStringLiteral("⏹️ %1 key RELEASED - stopping recording").arg(key));
        dispatchToDelegate(&HotkeyManagerDelegate::hotkeyReleased);
        return;
    }

    // Not pressed with the key already up, or a repeat of a press under way.
    checkBindingMismatch(facts);
}

void HotkeyManager::checkBindingMismatch(const EventFacts& facts)
{
    const bool sawTrigger = HotkeyEventFlags::contains(facts.flags, currentHotkey_)
        || (facts.isFnKeyEvent && facts.eventType == QLatin1String("keyDown"));
    if (!sawTrigger) {
        lastFailureReason_ = HotkeyFailureReason::none;
        return;
    }
    lastFailureReason_ = HotkeyFailureReason::bindingMismatch;
    hotkeyManagerFlagHandlingLog(QStringLiteral("⚠️ Fn match rejected | reason=binding_mismatch source=%1 eventType=%2 keyCode=%3 observedFlags=%4 "
                       "expectedBinding=%5")
            .arg(toString(facts.source), facts.eventType,
                 facts.keyCode ? QString::number(*facts.keyCode) : QStringLiteral("nil"), QString::number(facts.flags),
                 HotkeyBindingMatcher::describeBinding(facts.push)),
        LogLevel::Warning);
}

void HotkeyManager::settleOnboardingVerificationOnRelease()
{
    if (onboardingVerificationState_() != HotkeyOnboardingVerificationState::pending
        || !onboardingVerificationPressDispatched_)
        return;
    onboardingVerificationPressDispatched_ = false;
    if (currentHotkey_ != HotkeyType::fn || !isFnConflictConditionActive()) {
        onboardingVerificationState_ = HotkeyOnboardingVerificationState::verified;
        isFnConflictLikely_ = false;
        fnConflictSignalCount_ = 0;
        return;
    }
    onboardingVerificationState_ = HotkeyOnboardingVerificationState::failedConflict;
    recordFnConflictSignal(QStringLiteral("onboarding_release_in_degraded_mode"));
}

void HotkeyManager::dispatchToDelegate(HotkeyDelegateOperation operation)
{
    fnActivationCoordinator_.dispatch(delegate_, operation);
}

}  // namespace ploxen
