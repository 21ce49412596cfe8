/*
 * Turns trigger-key events into recording actions: the activation engine decides what a press or
 * release means, and the resulting intents are carried out by changing the manager's state and
 * calling its delegate. A press also starts a poll of the physical key, which feeds a release back
 * through the manager when no release event arrived. A timer turns a long hold into a locked
 * recording. The lock and key-down flags live in the manager while the activation state lives in
 * the engine, so the steps here keep the two in agreement. The manager must be set before events
 * are handled or timers fire.
 */
#include "input/HotkeyIntentDispatcher.h"

#include "input/FnPillLatencyTrace.h"
#include "input/HotkeyEventFlags.h"
#include "input/HotkeyManager.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/ModifierProbe.h"

#include <QMap>

#include <chrono>
#include <cmath>

namespace ploxen {
namespace {

const QString kHotkeyIntentDispatcherTag = QStringLiteral("[HotkeyManager]");

void hotkeyIntentDispatcherLog(const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(kHotkeyIntentDispatcherTag, {}, level).text(text);
}

// Gives the short name used in trace details. For the three chord kinds the pressed flag picks the
// _down or _up form; the other kinds ignore it.
QString intentLabel(const FnIntent& intent)
{
    switch (intent.kind) {
    case FnIntent::Kind::runFnControl:
        return intent.pressed ? QStringLiteral("control_down") : QStringLiteral("control_up");
    case FnIntent::Kind::runFnCommand:
        return intent.pressed ? QStringLiteral("command_down") : QStringLiteral("command_up");
    case FnIntent::Kind::runFnOption:
        return intent.pressed ? QStringLiteral("option_down") : QStringLiteral("option_up");
    case FnIntent::Kind::startRecording:
        return QStringLiteral("start");
    case FnIntent::Kind::stopRecording:
        return QStringLiteral("stop");
    case FnIntent::Kind::toggleLock:
        return QStringLiteral("toggle_lock");
    case FnIntent::Kind::lockActiveRecording:
        return QStringLiteral("lock_active");
    case FnIntent::Kind::lockFnControl:
        return QStringLiteral("lock_control");
    case FnIntent::Kind::lockFnCommand:
        return QStringLiteral("lock_command");
    case FnIntent::Kind::lockFnOption:
        return QStringLiteral("lock_option");
    case FnIntent::Kind::runFnShift:
        return QStringLiteral("shift");
    case FnIntent::Kind::none:
        return QStringLiteral("none");
    }
    return QStringLiteral("none");
}

// Trace details are string pairs, so booleans are written as 1 or 0.
QString flag(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

HotkeyIntentDispatcher::HotkeyIntentDispatcher(Scheduler& scheduler, const ModifierProbe& probe, FnPillLatencyTrace& trace)
    : scheduler_(scheduler)
    , probe_(probe)
    , trace_(trace)
{
}

HotkeyIntentDispatcher::~HotkeyIntentDispatcher() = default;

// Restarting while a wake-up is already scheduled just replaces the work and moves the deadline,
// so frequent restarts do not pile up callbacks in the scheduler. For example, a 60 s timer
// restarted after 10 s still wakes at 60 s, sees 10 s left, arms again for those and runs its work
// at 70 s.
void HotkeyIntentDispatcher::CoalescedTimer::start(double delaySeconds, std::function<void()> work)
{
    work_ = std::move(work);
    deadline_ = scheduler_.clock().now() + secondsToDuration(delaySeconds);
    if (!pending_)
        arm(secondsToDuration(delaySeconds));
}

void HotkeyIntentDispatcher::CoalescedTimer::arm(Duration delay)
{
    pending_ = true;
    // A scheduled callback may run after this timer is gone. The weak pointer is captured by value
    // and tested first, before the callback touches a member through this.
    std::weak_ptr<bool> alive = alive_;
    scheduler_.schedule(delay, [this, alive] {
        if (alive.expired())
            return;
        // Cleared before the work runs, so that a start from inside the work schedules a new
        // wake-up instead of counting on this one, which is already spent.
        pending_ = false;
        if (!deadline_)
            return;  // cancelled
        const SteadyTime now = scheduler_.clock().now();
        if (now < *deadline_) {
            arm(*deadline_ - now);  // restarted since: wait for the new deadline
            return;
        }
        // The deadline goes before the work is called: work that starts the timer again sets a new
        // deadline, and clearing it afterwards would silently cancel that restart.
        deadline_.reset();
        // Runs a copy because the work may call start on this same timer, as the hold-state poll
        // does. That assigns work_, which would destroy the function object while it is still
        // executing.
        const std::function<void()> work = work_;
        work();
    });
}

double HotkeyIntentDispatcher::secondsSince(SteadyTime then) const
{
    return std::chrono::duration<double>(scheduler_.clock().now() - then).count();
}

// --- Labels ----------------------------------------------------------------------------------

QString HotkeyIntentDispatcher::fnTraceStateLabel(const FnActivationState& state)
{
    switch (state.kind) {
    case FnActivationState::Kind::holding:
        return QStringLiteral("holding");
    case FnActivationState::Kind::recording:
        return QStringLiteral("recording");
    case FnActivationState::Kind::comboActive:
        return QStringLiteral("combo_") + toString(state.combo);
    case FnActivationState::Kind::idle:
        return QStringLiteral("idle");
    case FnActivationState::Kind::locked:
        return QStringLiteral("locked");
    }
    return {};
}

QString HotkeyIntentDispatcher::fnTraceMilliseconds(double seconds)
{
    // Negative spans become 0, which covers an event stamped later than the time it was handled.
    // Otherwise rounds to whole milliseconds: 0.0126 s gives 13.
    return QString::number(qint64(std::llround(std::max(seconds, 0.0) * 1000)));
}

QString HotkeyIntentDispatcher::fnTraceIntentLabel(const FnIntents& intents)
{
    // An empty list is written as none, so the trace shows that the engine saw the event and asked
    // for nothing. Several intents are joined in order, for instance "stop,shift".
    if (intents.empty())
        return QStringLiteral("none");
    QStringList labels;
    for (const FnIntent& intent : intents)
        labels << intentLabel(intent);
    return labels.join(QLatin1Char(','));
}

// --- Intents ---------------------------------------------------------------------------------

void HotkeyIntentDispatcher::applyFnIntents(const FnIntents& intents, const QString& source)
{
    // Intents run in list order. A break leaves just the switch, so an intent that is refused or
    // does not apply does not hold back the ones after it.
    assertMainThread("HotkeyIntentDispatcher::applyFnIntents");
    HotkeyManager& m = *manager_;
    for (const FnIntent& intent : intents) {
        switch (intent.kind) {
        case FnIntent::Kind::runFnControl:
            m.dispatchToDelegate(intent.pressed ? &HotkeyManagerDelegate::hotkeyFnControlPressed
                                                : &HotkeyManagerDelegate::hotkeyFnControlReleased);
            break;
        case FnIntent::Kind::runFnCommand:
            m.dispatchToDelegate(intent.pressed ? &HotkeyManagerDelegate::hotkeyFnCommandPressed
                                                : &HotkeyManagerDelegate::hotkeyFnCommandReleased);
            break;
        case FnIntent::Kind::runFnOption:
            m.dispatchToDelegate(intent.pressed ? &HotkeyManagerDelegate::hotkeyFnOptionPressed
                                                : &HotkeyManagerDelegate::hotkeyFnOptionReleased);
            break;
        case FnIntent::Kind::startRecording:
            // The processing gate comes before the lock test, and a press is dispatched only when
            // both let it through. A recording that is already locked is not started a second time
            // by a hold.
            if (!m.passesProcessingGate(QStringLiteral("⚠️ fn HOLD BLOCKED - processing in progress"),
                                        QStringLiteral("⚠️ Processing block override - resetting stuck state")))
                break;
            if (m.isLocked())
                break;
            pressSteps(PressKind::hold, source);
            break;
        case FnIntent::Kind::stopRecording:
            // Once the recording is locked, letting go of the key must not end it, so the stop is
            // dropped here. This is what keeps a recording running after the auto-lock timer fired
            // during the hold.
            if (m.isLocked())
                break;
            cancelAutoLockTimer();
            m.dispatchToDelegate(&HotkeyManagerDelegate::hotkeyReleased);
            hotkeyIntentDispatcherLog(QStringLiteral("⏹️ Fn hold released dictation | source=%1").arg(source));
            break;
        case FnIntent::Kind::toggleLock:
            cancelAutoLockTimer();
            // Turning the lock off comes before the processing gate, so a locked recording can be
            // stopped even while the gate would refuse a new start.
            if (m.isLocked()) {
                stopLockedRecording();
                hotkeyIntentDispatcherLog(QStringLiteral("🔓 Fn tap toggled locked dictation OFF | source=%1").arg(source));
                break;
            }
            if (!m.passesProcessingGate(QStringLiteral("⚠️ fn TAP BLOCKED - processing in progress"),
                                        QStringLiteral("⚠️ Processing block override - resetting stuck state")))
                break;
            pressSteps(PressKind::tapToggle, source);
            break;
        case FnIntent::Kind::lockActiveRecording:
            if (m.isLocked())
                break;
            // The recording is already running and becomes hands-free. The timer is cancelled
            // first, since it would otherwise fire later and report a long hold for a recording
            // that is locked by now. Manager and engine are both set to locked before the delegate
            // is called, so delegate code finds them in agreement.
            cancelAutoLockTimer();
            m.setLockedRecording(true);
            m.setKeyDown(false);
            m.fnActivationEngine().state = FnActivationState::locked();
            m.setLastHotkeyDelegateDispatchAt(m.clock().wallNow());
            m.clearFnConflictAfterDispatchIfNeeded();
            trace_.log(QStringLiteral("delegate_dispatch"), m.currentFnPillLatencyToken(),
                       {{QStringLiteral("intent"), QStringLiteral("lockActiveRecording")}, {QStringLiteral("source"), source}});
            m.dispatchToDelegate(&HotkeyManagerDelegate::hotkeyDoublePressed);
            hotkeyIntentDispatcherLog(QStringLiteral("🔒 Fn quick tap locked active dictation | source=%1").arg(source));
            break;
        case FnIntent::Kind::lockFnControl:
        case FnIntent::Kind::lockFnCommand:
        case FnIntent::Kind::lockFnOption: {
            // The chord's recording already runs; it only becomes hands-free.
            cancelAutoLockTimer();
            m.setLockedRecording(true);
            // With the key marked as up, a release that arrives later on the plain Fn path is
            // ignored instead of being handed to the engine.
            m.setKeyDown(false);
            m.fnActivationEngine().state = FnActivationState::locked();
            const char* text = intent.kind == FnIntent::Kind::lockFnControl ? "🔒 Fn+Control tap locked AI command recording"
                : intent.kind == FnIntent::Kind::lockFnCommand              ? "🔒 Fn+Command tap locked Translate recording"
                                                                            : "🔒 Fn+Option tap locked Agent command recording";
            hotkeyIntentDispatcherLog(QString::fromUtf8(text) + QStringLiteral(" | source=") + source);
            break;
        }
        case FnIntent::Kind::runFnShift:
            // A plain dictation started by the same key press is ended before the shift action is
            // dispatched, so the delegate sees its release first. A locked recording is left
            // alone, as it does not depend on the key.
            if (m.isHotkeyDown() && !m.isLocked()) {
                cancelAutoLockTimer();
                m.dispatchToDelegate(&HotkeyManagerDelegate::hotkeyReleased);
                m.setKeyDown(false);
                hotkeyIntentDispatcherLog(QStringLiteral("⏹️ Fn+Shift stopped immediate plain dictation before meeting toggle | source=%1").arg(source));
            }
            m.dispatchToDelegate(&HotkeyManagerDelegate::hotkeyFnShiftPressed);
            break;
        case FnIntent::Kind::none:
            break;
        }
    }
}

// Shared by hold and tap starts; the two differ in the lock flag, the auto-lock timer and the
// labels. The previous app and the selection are captured first, before the delegate gets the
// chance to react to the press and change what is in front. All manager state is in place before
// the delegate call, which comes last apart from logging.
void HotkeyIntentDispatcher::pressSteps(PressKind kind, const QString& source)
{
    HotkeyManager& m = *manager_;
    const bool hold = kind == PressKind::hold;
    m.pressCapture().savePreviousApp();
    m.pressCapture().captureSelectionAtPressFast(hold ? QStringLiteral("fn_hold") : QStringLiteral("fn_tap_toggle"),
                                                 m.currentFnPillLatencyToken());
    // A hold passes false and a tap true, the same value that the lock flag gets on the next line.
    m.setNextHotkeyPressLockedOverride(!hold);
    m.setLockedRecording(!hold);
    m.setLastHotkeyDelegateDispatchAt(m.clock().wallNow());
    m.setOnboardingVerificationPressDispatched(m.onboardingVerificationState()()
                                               == HotkeyOnboardingVerificationState::pending);
    m.clearFnConflictAfterDispatchIfNeeded();
    // Must follow the lock flag being set above: startAutoLockTimer returns early while the
    // manager is locked, so a stale true would leave a hold without its timer.
    if (hold)
        startAutoLockTimer();
    trace_.log(QStringLiteral("delegate_dispatch"), m.currentFnPillLatencyToken(),
               {{QStringLiteral("intent"), hold ? QStringLiteral("startRecording") : QStringLiteral("toggleLock")},
                {QStringLiteral("source"), source}});
    m.dispatchToDelegate(&HotkeyManagerDelegate::hotkeyPressed);
    if (hold)
        hotkeyIntentDispatcherLog(QStringLiteral("🎤 Fn hold started dictation | source=%1").arg(source));
    else
        hotkeyIntentDispatcherLog(QStringLiteral("🔒 Fn tap toggled locked dictation ON | source=%1").arg(source));
}

void HotkeyIntentDispatcher::notifyProcessingLockedAttempt()
{
    // The time is stored only when a notification passes, so refused calls do not extend the quiet
    // period. Someone pressing the key repeatedly still gets a notification each time the throttle
    // interval has run out.
    if (lastProcessingLockedAttemptAt_ && secondsSince(*lastProcessingLockedAttemptAt_) < processingLockedAttemptThrottle)
        return;
    lastProcessingLockedAttemptAt_ = scheduler_.clock().now();
    if (onProcessingLockedAttempt)
        onProcessingLockedAttempt();
}

// --- Plain Fn --------------------------------------------------------------------------------

void HotkeyIntentDispatcher::handlePlainFnTogglePath(double eventAt, double handledAt, bool isPushPressed,
                                                     const QString& eventType, HotkeyEventSource source)
{
    HotkeyManager& m = *manager_;
    if (m.currentHotkey() != HotkeyType::fn)
        return;

    if (m.onboardingVerificationState()() == HotkeyOnboardingVerificationState::pending
        || (isPushPressed && !m.isHotkeyDown() && m.onboardingVerificationTakesPressAt(eventAt))) {
        // The key only completes the verification and starts nothing.
        if (isPushPressed) {
            // A repeated down is ignored, so the press is noted once.
            if (!m.isHotkeyDown()) {
                m.setKeyDown(true);
                m.setOnboardingVerificationPressDispatched(true);
                LogLine(kHotkeyIntentDispatcherTag, QStringLiteral("⌨️")).text(QStringLiteral("Onboarding Fn verification down received"));
            }
        } else if (m.isHotkeyDown() && m.onboardingVerificationPressDispatched()) {
            // Verification needs a full press and release: the up counts only if the down was seen
            // and noted by the branch above. An up without it changes nothing here, and the state
            // stays as it was.
            m.setKeyDown(false);
            m.setOnboardingVerificationPressDispatched(false);
            m.onboardingVerificationState() = HotkeyOnboardingVerificationState::verified;
            m.clearFnConflictRecord();
            LogLine(kHotkeyIntentDispatcherTag, QStringLiteral("✅")).text(QStringLiteral("Onboarding Fn verification full down/up received"));
        }
        m.setLastFailureReason(HotkeyFailureReason::none);
        return;
    }

    // An up without a recorded down does nothing. That happens after a press the processing gate
    // refused, or when an intent has already marked the key as up. The event type tells a release
    // made up by the poll from a real one in the logs.
    if (!isPushPressed) {
        if (m.isHotkeyDown())
            completePlainFnRelease(eventAt, handledAt,
                                   eventType == QLatin1String("pollFnUp") ? QStringLiteral("fn_poll_synthetic_up")
                                                                          : QStringLiteral("fn_up"),
                                   source);
        return;
    }

    if (m.isHotkeyDown())
        return;  // a repeated down
    // The gate is skipped while locked, so the press that is meant to end a locked recording still
    // reaches the engine.
    if (!m.isLocked()
        && !m.passesProcessingGate(QStringLiteral("⚠️ fn BLOCKED - processing in progress"),
                                   QStringLiteral("⚠️ Processing block override - resetting stuck state")))
        return;  // refused: the key stays up, so its release is ignored too

    FnActivationEngine& engine = m.fnActivationEngine();
    // The engine must agree with the manager before it sees the press, or it would read the press
    // from a leftover state. The manager's lock flag decides: unlocked means the engine restarts
    // from idle, locked means it is put into locked.
    if (!m.isLocked() && !engine.state.is(FnActivationState::Kind::idle)) {
        hotkeyIntentDispatcherLog(QStringLiteral("🩺 Plain Fn down with non-idle engine state (%1) and no locked recording — resetting engine "
                           "to recover")
                .arg(describe(engine.state)));
        engine.reset();
    } else if (m.isLocked() && !engine.state.is(FnActivationState::Kind::locked)) {
        hotkeyIntentDispatcherLog(QStringLiteral("🩺 Plain Fn locked-state convergence from %1").arg(describe(engine.state)));
        engine.reset();
        engine.state = FnActivationState::locked();
    }

    // The flag is set before the intents run, because they can clear it again, as the lock and
    // unlock intents do. Setting it afterwards would undo that.
    m.setKeyDown(true);
    startFnHoldStateMonitorIfNeeded();
    // One new token per press. It is set before the engine runs, so the dispatch line and the
    // later release line of this press carry the same token and can be matched in the trace.
    m.setCurrentFnPillLatencyToken(QUuid::createUuid());

    // Both values are read before the engine handles the event, since handling it and applying the
    // intents can change them. The matching after values are added once the intents have run.
    const QString engineBefore = fnTraceStateLabel(engine.state);
    const bool lockedBefore = m.isLocked();
    const FnIntents intents = engine.handle(FnInputEvent::down(eventAt));
    QMap<QString, QString> details{
        {QStringLiteral("engine_before"), engineBefore},
        {QStringLiteral("event_age_ms"), fnTraceMilliseconds(handledAt - eventAt)},
        {QStringLiteral("event_source"), toString(source)},
        {QStringLiteral("event_type"), eventType},
        {QStringLiteral("intent"), fnTraceIntentLabel(intents)},
        {QStringLiteral("manager_locked_before"), flag(lockedBefore)},
        {QStringLiteral("path"), QStringLiteral("plain_fn")},
    };
    applyFnIntents(intents, QStringLiteral("fn_down"));
    details.insert(QStringLiteral("engine_after"), fnTraceStateLabel(engine.state));
    details.insert(QStringLiteral("manager_locked_after"), flag(m.isLocked()));
    trace_.log(QStringLiteral("fn_down"), m.currentFnPillLatencyToken(), details);
    m.setLastFailureReason(HotkeyFailureReason::none);
}

void HotkeyIntentDispatcher::completePlainFnRelease(double eventAt, double handledAt, const QString& intentSource,
                                                    HotkeyEventSource source)
{
    HotkeyManager& m = *manager_;
    FnActivationEngine& engine = m.fnActivationEngine();
    // Taken before the engine handles the up, which may change its state and its down time. The
    // down time gives the physical duration: down at 10.0 s and up at 10.25 s is traced as 250.
    const QString engineBefore = fnTraceStateLabel(engine.state);
    const std::optional<double> fnDownAt = engine.fnDownAt;
    const bool lockedBefore = m.isLocked();
    // Marked as up and the poll stopped before the intents run, so the poll cannot report a second
    // release for the same press.
    m.setKeyDown(false);
    stopFnHoldStateMonitor();

    const FnIntents intents = engine.handle(FnInputEvent::up(eventAt));
    QMap<QString, QString> details{
        {QStringLiteral("engine_before"), engineBefore},
        {QStringLiteral("event_age_ms"), fnTraceMilliseconds(handledAt - eventAt)},
        {QStringLiteral("event_source"), toString(source)},
        {QStringLiteral("intent"), fnTraceIntentLabel(intents)},
        {QStringLiteral("manager_locked_before"), flag(lockedBefore)},
        {QStringLiteral("path"), QStringLiteral("plain_fn")},
    };
    if (fnDownAt)
        details.insert(QStringLiteral("physical_duration_ms"), fnTraceMilliseconds(eventAt - *fnDownAt));
    applyFnIntents(intents, intentSource);
    // Set again because the intents have called delegate code since the first time; the press is
    // over whatever that code did.
    m.setKeyDown(false);
    // Runs after the intents, as they may have changed the lock. It leaves the engine locked or
    // idle to match.
    convergeEngineWithManager();
    details.insert(QStringLiteral("engine_after"), fnTraceStateLabel(engine.state));
    details.insert(QStringLiteral("manager_locked_after"), flag(m.isLocked()));
    trace_.log(QStringLiteral("fn_up"), m.currentFnPillLatencyToken(), details);
    m.settleOnboardingVerificationOnRelease();
    m.setLastFailureReason(HotkeyFailureReason::none);
}

void HotkeyIntentDispatcher::convergeEngineWithManager()
{
    FnActivationEngine& engine = manager_->fnActivationEngine();
    const FnActivationState target = manager_->isLocked() ? FnActivationState::locked() : FnActivationState::idle();
    // An engine that already matches is left untouched, so whatever else it remembers is not
    // thrown away by the reset.
    if (engine.state == target)
        return;
    engine.reset();
    engine.state = target;
}

// --- Hold-state poll -------------------------------------------------------------------------

void HotkeyIntentDispatcher::startFnHoldStateMonitorIfNeeded()
{
    if (manager_->currentHotkey() != HotkeyType::fn)
        return;
    // Clears the miss count and first-up time of an earlier press, so old misses cannot count
    // towards releasing this one.
    stopFnHoldStateMonitor();
    scheduleNextPoll();
}

void HotkeyIntentDispatcher::scheduleNextPoll()
{
    // The timer runs once per start, so each poll arms the next. Cancelling drops the deadline,
    // and a wake-up still waiting in the scheduler then does nothing.
    fnHoldStateMonitor_.start(fnHoldStatePollInterval, [this] {
        // Armed again before the poll: a poll that ends the press stops it.
        scheduleNextPoll();
        evaluateFnHoldState(std::nullopt, std::nullopt);
    });
}

void HotkeyIntentDispatcher::stopFnHoldStateMonitor()
{
    fnHoldStateMonitor_.cancel();
    fnReleaseMissCount_ = 0;
    firstObservedFnUpAt_.reset();
}

// One poll step, which ends a press whose release event got lost. The press is ended only after
// fnReleaseMissThreshold reads in a row find the key up; a single read that finds it held starts
// the count over. The arguments replace the probe's answer and the time of the read when given.
void HotkeyIntentDispatcher::evaluateFnHoldState(std::optional<bool> fnStillHeldOverride, std::optional<double> observedAt)
{
    HotkeyManager& m = *manager_;
    if (m.currentHotkey() != HotkeyType::fn) {
        stopFnHoldStateMonitor();
        return;
    }
    // While a chord is active the poll stops instead of judging the key, so it cannot end the
    // press under a running chord.
    if (!m.isHotkeyDown() || m.isAnyChordActive()) {
        stopFnHoldStateMonitor();
        return;
    }
    bool flagsOk = false;
    bool keyOk = false;
    const quint64 flags = probe_.currentFlags(&flagsOk);
    // Either source is enough to count the key as held. If one source fails and the other can be
    // read and says up, the read is a miss.
    const bool heldByFlags = flagsOk && HotkeyEventFlags::contains(flags, HotkeyEventFlags::maskSecondaryFn);
    // The call stands left of the && on purpose: it is evaluated first, so keyOk is already
    // written when it is tested.
    const bool heldByKeyState = probe_.isFnHeld(&keyOk) && keyOk;
    const double at = observedAt.value_or(m.uptimeSeconds());
    // A probe that cannot see the keyboard proves nothing: the press counts as held.
    const bool held = fnStillHeldOverride.value_or(heldByFlags || heldByKeyState || (!flagsOk && !keyOk));
    if (held) {
        fnReleaseMissCount_ = 0;
        firstObservedFnUpAt_.reset();
        return;
    }
    // The first miss of a row is remembered as the likely moment of release; later misses only
    // confirm it.
    if (fnReleaseMissCount_ == 0)
        firstObservedFnUpAt_ = at;
    ++fnReleaseMissCount_;
    if (fnReleaseMissCount_ < fnReleaseMissThreshold)
        return;

    hotkeyIntentDispatcherLog(QStringLiteral("🧭 Synthesizing Fn release (poll) | sessionFnHeldByFlags=%1 sessionFnHeldByKeyState=%2")
            .arg(int(heldByFlags))
            .arg(int(heldByKeyState)));
    const double firstUp = firstObservedFnUpAt_.value_or(at);
    trace_.log(QStringLiteral("fn_synthetic_up_confirmed"), m.currentFnPillLatencyToken(),
               {{QStringLiteral("confirmation_delay_ms"), fnTraceMilliseconds(at - firstUp)},
                {QStringLiteral("miss_count"), QString::number(fnReleaseMissCount_)},
                {QStringLiteral("source"), QStringLiteral("physical_state_poll")}});
    // Sends the release through the manager's normal flag handling. The Fn bit is cleared and
    // other modifiers are kept, or all are taken as up when the flags could not be read. The first
    // miss is passed as well as the current time, so the wait for confirmation need not count as
    // holding: misses at 10.00 s and 10.05 s put the release at 10.00 s, with a delay of 50 ms in
    // the trace line above.
    m.handleFlagsChanged((flagsOk ? flags : 0) & ~HotkeyEventFlags::maskSecondaryFn, HotkeyEventSource::modifierPoll,
                         QStringLiteral("pollFnUp"), HotkeyEventFlags::fnKeyCode, firstUp, at);
    // The release path stops the poll; make sure a path that did not end the press stops it too.
    if (!m.isHotkeyDown())
        stopFnHoldStateMonitor();
}

// --- Auto-lock and locked mode ---------------------------------------------------------------

void HotkeyIntentDispatcher::startAutoLockTimer()
{
    HotkeyManager& m = *manager_;
    if (m.isLocked()) {
        hotkeyIntentDispatcherLog(QStringLiteral("🔒 Auto-lock timer skipped - recording already locked"));
        return;
    }
    // Starts the full delay from now, whatever was left of an earlier hold.
    cancelAutoLockTimer();
    hotkeyIntentDispatcherLog(QStringLiteral("⏱️ Starting auto-lock timer (%1s)").arg(autoLockDelay, 0, 'f', 1));
    holdTimer_.start(autoLockDelay, [this] {
        HotkeyManager& manager = *manager_;
        hotkeyIntentDispatcherLog(QStringLiteral("🔒 Auto-lock triggered - Fn held for 60s"));
        // The lock is set before the delegate hears of the long hold. The key stays marked as
        // down, since it is still pressed; its later release goes through the normal release path,
        // where the lock keeps the recording from being stopped.
        manager.setLockedRecording(true);
        manager.fnActivationEngine().markAutoLocked();
        manager.dispatchToDelegate(&HotkeyManagerDelegate::hotkeyHeldLong);
    });
}

void HotkeyIntentDispatcher::cancelAutoLockTimer()
{
    holdTimer_.cancel();
}

void HotkeyIntentDispatcher::stopLockedRecording()
{
    HotkeyManager& m = *manager_;
    // Makes a second stop harmless: the delegate is asked to stop once per locked recording.
    if (!m.isLocked())
        return;
    hotkeyIntentDispatcherLog(QStringLiteral("🔓 Stopping locked recording"));
    // All state is cleared before the delegate call, so a stop requested again from inside it
    // returns at the check above. Marking the key as up also means that, when a key press ended
    // the recording, the release of that press is ignored.
    m.setLockedRecording(false);
    m.setKeyDown(false);
    m.fnActivationEngine().reset();
    stopFnHoldStateMonitor();
    cancelAutoLockTimer();
    m.dispatchToDelegate(&HotkeyManagerDelegate::hotkeyLockedStopRequested);
}

void HotkeyIntentDispatcher::enterLockedMode()
{
    // Makes the recording hands-free without telling the delegate. The key-down flag is left
    // alone, so a key still held is released through the normal path and the recording stays
    // locked.
    HotkeyManager& m = *manager_;
    if (m.isLocked())
        return;
    hotkeyIntentDispatcherLog(QStringLiteral("🔒 Entering locked mode via overlay click"));
    m.setLockedRecording(true);
    m.fnActivationEngine().state = FnActivationState::locked();
    // Without this the timer of a hold in progress would fire later and send the delegate a
    // long-hold call for a recording that is already locked.
    cancelAutoLockTimer();
}

void HotkeyIntentDispatcher::toggleLockedMode()
{
    // The manager's lock flag alone decides the direction; the processing gate is not asked here.
    if (manager_->isLocked())
        stopLockedRecording();
    else
        enterLockedMode();
}

}  // namespace ploxen
