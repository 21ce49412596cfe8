/*
 * Starts, stops and repairs the session-wide key listener and passes what it hears on to the
 * manager's queue. start() creates the listener or turns to the manager's fallback monitor.
 * restart() is a stop, a short pause and a start, and the liveness check, the disabled notices and
 * the wake handling can each lead to it. A recovery flag, a backoff time and a minimum spacing
 * keep those repairs from piling up. Callbacks left with the scheduler, the listener or the
 * workspace check a weak copy of lifetime_ before they touch this object. attach() must have run
 * before start().
 */
#include "input/HotkeyEventTap.h"

#include "input/HotkeyEventFlags.h"
#include "input/HotkeyManager.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ploxen {
namespace {

const QString kHotkeyEventTapTag = QStringLiteral("[HotkeyManager]");

void hotkeyEventTapLog(const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(kHotkeyEventTapTag, {}, level).text(text);
}

QString hotkeyEventTapYesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Key down, key up, flags changed and system-defined: what the listener is asked for.
constexpr int kEventMask = 23552;

}  // namespace

HotkeyEventTap::HotkeyEventTap(Services services)
    : services_(std::move(services))
{
    // These four are used later without a null check, so a missing one ends the program here.
    // updateLastKnownExternalApp may stay empty: it is tested before each call.
    if (!services_.scheduler || !services_.listener || !services_.workspace || !services_.modifierProbe)
        qFatal("HotkeyEventTap needs a scheduler, a key listener, a workspace and a modifier probe");
}

HotkeyEventTap::~HotkeyEventTap()
{
    // The manager may already be gone: only what this object owns is torn down here.
    lifetime_.reset();
    // Both the listener and the workspace are borrowed pointers and must outlive this object. With
    // lifetime_ already reset, a callback that still arrives finds its weak copy expired and
    // returns.
    services_.listener->destroy();
    removeWorkspaceObservers();
}

// Something that never happened counts as infinitely long ago. So the first disabled notice passes
// the "> window" test, the first hard restart passes its spacing test, and the first wake is not
// throttled, with no special case at the callers.
double HotkeyEventTap::secondsSince(const std::optional<SteadyTime>& then) const
{
    if (!then)
        return std::numeric_limits<double>::infinity();
    return std::chrono::duration<double>(services_.scheduler->clock().now() - *then).count();
}

bool HotkeyEventTap::isEventTapEnabled() const
{
    return services_.listener->isCreated() && services_.listener->isEnabled();
}

// --- Start and stop --------------------------------------------------------------------------

void HotkeyEventTap::start()
{
    assertMainThread("HotkeyEventTap::start");
    HotkeyManager& m = *manager_;
    hotkeyEventTapLog(QStringLiteral("🚀 start() called"));
    // Installed before the "already started" return, so a repeated start() still puts back
    // observers that are absent. Those already there are left alone.
    installWorkspaceObservers();
    if (services_.listener->isCreated()) {
        hotkeyEventTapLog(QStringLiteral("⚠️ Already started, skipping"), LogLevel::Warning);
        return;
    }

    // A lack of trust does not stop the attempt: the listener is tried anyway, and this value then
    // decides which state and error texts a failure leaves behind.
    const bool trusted = m.isAccessibilityTrusted();
    hotkeyEventTapLog(QStringLiteral("🔐 AXIsProcessTrusted() = %1").arg(hotkeyEventTapYesNo(trusted)));
    if (!trusted) {
        hotkeyEventTapLog(QStringLiteral("⚠️ AXIsProcessTrusted() returned false, but trying to create event tap anyway..."),
            LogLevel::Warning);
        // This desktop's switch for it, as the General settings show it too.
        hotkeyEventTapLog(QStringLiteral("💡 If this fails, user needs to turn on the desktop's accessibility bus: "
                                         "gsettings set org.gnome.desktop.interface toolkit-accessibility true"));
        m.inputState() = HotkeyInputState::missingAccessibility;
        m.lastStartError() = QStringLiteral("Accessibility permission missing");
    }

    // The outcome of the previous attempt is cleared first, so nothing read during creation shows
    // a listener or a failure reason from an earlier start.
    m.eventTapCreated() = false;
    m.lastEventTapFailureReason() = std::nullopt;
    hotkeyEventTapLog(QStringLiteral("📡 Creating event tap with mask: %1 (flagsChanged + keyDown + keyUp + sysDefined) | activeConsume=false")
            .arg(kEventMask));
    m.captureMode() = HotkeyCaptureMode::passiveObserve;

    // The callbacks hold a weak copy, not a shared one: a shared copy would keep the token alive
    // after the destructor's reset, and the expired() tests would never fire.
    std::weak_ptr<int> alive = lifetime_;
    QString error;
    const bool created = services_.listener->create(
        [this, alive](const MonitoredKeyEvent& event) {
            if (!alive.expired())
                onListenerEvent(event);
        },
        [this, alive](GlobalKeyListener::DisabledReason reason) {
            if (alive.expired())
                return;
            // Handed to the manager's queue and not treated here: the recovery destroys the very
            // listener whose callback is running.
            manager_->enqueueEventTapDisabled(reason == GlobalKeyListener::DisabledReason::timeout
                                                  ? EventTapDisabledType::byTimeout
                                                  : EventTapDisabledType::byUserInput);
        },
        &error);

    if (created) {
        // Creating the listener does not count as having it on: isEventTapEnabled() and the
        // liveness check ask for both, so it is switched on before the manager is marked as
        // running.
        services_.listener->setEnabled(true);
        m.setRunning(true);
        m.eventTapCreated() = true;
        // A start that is itself a recovery from a disabled notice keeps the burst and its
        // backoff; otherwise the next notice would always count as the first.
        if (!isRecoveringFromTapDisable_) {
            eventTapDisableBurstCount_ = 0;
            nextEventTapRecoveryAllowedAt_.reset();
        }
        // A newly created listener starts with a clean liveness record, so failures of the one
        // before it do not count towards the unrecoverable threshold.
        livenessFailureStreak_ = 0;
        isEventTapUnrecoverable_ = false;
        hotkeyEventTapLog(QStringLiteral("🔧 Using passive event-tap primary lane"));
        // The fallback from an earlier failed start may still be running. It is stopped now that
        // the listener delivers the keys, so that one key press does not come in from two sources.
        m.stopFallbackMonitor();
        m.refreshInputState(trusted);
        m.lastEventTapFailureReason() = std::nullopt;
        m.setLastFailureReason(HotkeyFailureReason::none);
        const QString key = toString(m.currentHotkey());
        hotkeyEventTapLog(QStringLiteral("✅ Event tap created successfully!"));
        hotkeyEventTapLog(QStringLiteral("✅ AXIsProcessTrusted: %1 (needed for text injection)").arg(hotkeyEventTapYesNo(trusted)));
        hotkeyEventTapLog(QStringLiteral("✅ Listening for: %1 key").arg(key));
        hotkeyEventTapLog(QStringLiteral("✅ Capture mode: %1").arg(toString(m.captureMode()())));
        hotkeyEventTapLog(QStringLiteral("✅ Flag mask: %1").arg(HotkeyEventFlags::flagMask(m.currentHotkey())));
        hotkeyEventTapLog(QStringLiteral("🎯 Press and hold %1 to start recording!").arg(key));
        m.debugEventLog().logEvent(QStringLiteral("EVENT_TAP"),
                                   QStringLiteral("✅ Event tap created successfully! Listening for ") + key, 0);
        logHealth();
        return;
    }

    hotkeyEventTapLog(QStringLiteral("❌ Failed to create event tap!"), LogLevel::Error);
    if (!error.isEmpty())
        hotkeyEventTapLog(QStringLiteral("❌ Key listener: %1").arg(error), LogLevel::Error);
    hotkeyEventTapLog(QStringLiteral("❌ This usually means:"), LogLevel::Error);
    hotkeyEventTapLog(QStringLiteral("❌ 1. Accessibility permissions not properly granted"), LogLevel::Error);
    hotkeyEventTapLog(QStringLiteral("❌ 2. App needs to be restarted after granting permissions"), LogLevel::Error);
    hotkeyEventTapLog(QStringLiteral("❌ 3. Try removing and re-adding the app in Accessibility settings"), LogLevel::Error);
    // Not running means that ensureEventTapAlive() returns at once from now on: it repairs a
    // listener that exists and does not retry a failed creation. That takes another start() or
    // restart().
    m.setRunning(false);
    m.eventTapCreated() = false;
    m.captureMode() = HotkeyCaptureMode::passiveObserve;
    m.setLastFailureReason(HotkeyFailureReason::eventTapCreationFailed);
    // The fallback refreshes the input state; the texts that explain the failure come after it so
    // that they stay.
    m.startFallbackMonitor();
    // With trust the state says that keys arrive only through the local fallback; without it the
    // missing permission is named as the cause, even though the fallback was started in both
    // cases.
    if (trusted) {
        m.inputState() = HotkeyInputState::fallbackLocalOnly;
        m.lastStartError() = QStringLiteral("Event tap creation failed, using local fallback monitor");
        m.lastEventTapFailureReason() = QStringLiteral("Key listener could not start (no X11 display to listen on)");
    } else {
        m.inputState() = HotkeyInputState::missingAccessibility;
        m.lastStartError() = QStringLiteral("Accessibility permission missing");
        m.lastEventTapFailureReason() = QStringLiteral("Accessibility permission missing");
    }
    logHealth();
}

void HotkeyEventTap::stop()
{
    // An outside stop also drops a held press. Only restart() asks to keep one, since only then
    // does a new listener follow to hear the release.
    stop(false);
}

void HotkeyEventTap::stop(bool keepHeldPress)
{
    assertMainThread("HotkeyEventTap::stop");
    HotkeyManager& m = *manager_;
    m.advanceListenerGeneration();
    services_.listener->destroy();
    m.setRunning(false);
    m.stopFallbackMonitor();
    // The observers go with the listener, so a stopped object no longer reacts to sleep, wake or
    // application changes. start() registers them again.
    removeWorkspaceObservers();
    m.eventTapCreated() = false;
    m.captureMode() = HotkeyCaptureMode::passiveObserve;
    m.inputState() = m.isAccessibilityTrusted() ? HotkeyInputState::fallbackLocalOnly : HotkeyInputState::missingAccessibility;
    // The key state of a held press stays, and so do its hold poll and the events the old
    // listener already queued: they may carry its release.
    if (!keepHeldPress)
        m.resetState(true, false);
    std::printf("[HotkeyManager] Stopped\n");
    // Standard output is usually buffered in blocks when it goes to a pipe or file; without the
    // flush the line could show up much later.
    std::fflush(stdout);
}

void HotkeyEventTap::restart()
{
    hotkeyEventTapLog(QStringLiteral("🔄 Restarting event tap..."));
    // Read before stop(), which may reset the key state, and carried by value to the delayed start
    // so that both halves of the restart follow the same decision.
    const bool keepHeldPress = manager_->isHotkeyDown();
    stop(keepHeldPress);
    std::weak_ptr<int> alive = lifetime_;
    services_.scheduler->schedule(secondsToDuration(restartDelay), [this, alive, keepHeldPress] {
        if (alive.expired())
            return;
        // The listener has to be back before the keyboard is read. The other way round, a release
        // between the reading and the start would be seen by neither, and the press would never
        // end.
        start();
        if (keepHeldPress)
            endPressReleasedDuringRestart();
    });
}

void HotkeyEventTap::endPressReleasedDuringRestart()
{
    HotkeyManager& m = *manager_;
    // Only a press that is still open needs an end. Events the old listener had queued may have
    // closed it during the pause, and a second release must not be made up.
    if (!m.isHotkeyDown())
        return;  // its release arrived meanwhile
    bool ok = false;
    // ok tells a real reading from a failed one. A failed reading is treated like a key still
    // held, since ending a press on a guess would cut off a user who is still holding the key.
    const quint64 flags = services_.modifierProbe->currentFlags(&ok);
    const HotkeyType key = m.currentHotkey();
    if (!ok || HotkeyEventFlags::contains(flags, key))
        return;  // still held (or unknown): the listener hears the release, the Fn poll backs it up
    hotkeyEventTapLog(QStringLiteral("🔄 Trigger key went up during the restart - ending its press"));
    const double now = m.uptimeSeconds();
    // The release is fed in as if it had been observed, with modifierPoll as its source. Fn is
    // named by its key code and has its bit cleared; for other keys the probe gives just the
    // flags, so no key code is passed, and the absent flag is what marks the release.
    if (key == HotkeyType::fn)
        m.handleFlagsChanged(flags & ~HotkeyEventFlags::maskSecondaryFn, HotkeyEventSource::modifierPoll,
                             QStringLiteral("pollFnUp"), HotkeyEventFlags::fnKeyCode, now, now);
    else
        m.handleFlagsChanged(flags, HotkeyEventSource::modifierPoll, QStringLiteral("flagsChanged"), std::nullopt, now, now);
}

void HotkeyEventTap::logHealth()
{
    HotkeyManager& m = *manager_;
    // The bools are turned into ints and print as 0 or 1, as in "trusted=1 | eventTap=0 |
    // fallback=1". The eventTap value is asked of the listener itself, not taken from the
    // manager's own record.
    hotkeyEventTapLog(QStringLiteral("Health | trusted=%1 | eventTap=%2 | fallback=%3 | inputState=%4")
            .arg(int(m.isAccessibilityTrusted()))
            .arg(int(services_.listener->isCreated()))
            .arg(int(m.usingFallbackMonitor()))
            .arg(toString(m.inputState()())));
}

// --- Listener events -------------------------------------------------------------------------

void HotkeyEventTap::onListenerEvent(const MonitoredKeyEvent& event)
{
    // Sorts what the listener hears. Fn key events, modifier changes and system events that carry
    // the Fn bit are queued for the manager; ordinary keys leave at most a note that something was
    // typed.
    HotkeyManager& m = *manager_;
    if (event.synthetic && m.onboardingVerificationState()() == HotkeyOnboardingVerificationState::pending) {
        // On a remote or virtual desktop every key of the user's arrives this way: it counts, and
        // the check tells that it came from a program.
        if (!m.onboardingVerificationKeyFromProgram())
            hotkeyEventTapLog(QStringLiteral("⌨️ A key sent by a program counts for the trigger check"));
        m.noteOnboardingVerificationKeyFromProgram();
    }
    // An event without a usable time (zero or below) gets the manager's present uptime, so a
    // queued event does not carry a zero time.
    const double at = event.timestamp > 0 ? event.timestamp : m.uptimeSeconds();
    switch (event.type) {
    case MonitoredKeyEvent::Type::keyDown:
    case MonitoredKeyEvent::Type::keyUp:
        // For keys other than Fn just the press matters, as a sign of typing. Their releases are
        // dropped, and their key codes are not passed on.
        if (event.keyCode != HotkeyEventFlags::fnKeyCode) {
            if (event.type == MonitoredKeyEvent::Type::keyDown)
                m.noteTypedKey();
            return;
        }
        // Both directions carry the Fn bit; the type tells press from release.
        m.enqueueCapturedHotkeyEvent({event.modifierFlags | HotkeyEventFlags::maskSecondaryFn, HotkeyEventSource::eventTap,
                                      event.type == MonitoredKeyEvent::Type::keyDown ? QStringLiteral("keyDown")
                                                                                     : QStringLiteral("keyUp"),
                                      HotkeyEventFlags::fnKeyCode, at});
        return;
    case MonitoredKeyEvent::Type::flagsChanged:
        // Queued whichever modifier changed: no comparison with the current trigger key is made at
        // this point.
        m.enqueueCapturedHotkeyEvent(
            {event.modifierFlags, HotkeyEventSource::eventTap, QStringLiteral("flagsChanged"), event.keyCode, at});
        return;
    case MonitoredKeyEvent::Type::other:
        // System-defined events without the Fn bit have nothing to say about the trigger and are
        // dropped. Those with it go on without a key code.
        if (HotkeyEventFlags::contains(event.modifierFlags, HotkeyEventFlags::maskSecondaryFn))
            m.enqueueCapturedHotkeyEvent(
                {event.modifierFlags, HotkeyEventSource::eventTap, QStringLiteral("nxSysDefined"), std::nullopt, at});
        return;
    }
}

void HotkeyEventTap::enqueueEventTapDisabledForTesting(EventTapDisabledType type)
{
    manager_->enqueueEventTapDisabled(type);
}

// --- Liveness --------------------------------------------------------------------------------

void HotkeyEventTap::ensureEventTapAlive()
{
    HotkeyManager& m = *manager_;
    // Nothing to check before a start or during the pause of a restart, when the listener does not
    // exist. While a disabled notice is being recovered from, that recovery owns the repair and a
    // second restart would cut into it.
    if (!m.isRunning() || !services_.listener->isCreated() || isRecoveringFromTapDisable_)
        return;
    // One healthy check wipes the streak, so only failures in a row add up to "unrecoverable".
    if (services_.listener->isEnabled()) {
        livenessFailureStreak_ = 0;
        if (isEventTapUnrecoverable_) {
            isEventTapUnrecoverable_ = false;
            hotkeyEventTapLog(QStringLiteral("🩺 Event tap recovered — clearing unrecoverable flag"));
            logHealth();
        }
        return;
    }

    ++livenessFailureStreak_;
    m.setLastFailureReason(HotkeyFailureReason::tapDisabled);
    hotkeyEventTapLog(QStringLiteral("🩺 Liveness check: event tap DISABLED (streak=%1) — reviving").arg(livenessFailureStreak_),
        LogLevel::Warning);
    // The mild repair comes first: switching the same listener back on loses no events to a
    // restart pause. setEnabled() reports nothing here, so the result is read back.
    services_.listener->setEnabled(true);
    if (services_.listener->isEnabled()) {
        hotkeyEventTapLog(QStringLiteral("🩺 Event tap re-enabled in place"));
        livenessFailureStreak_ = 0;
        m.setLastFailureReason(HotkeyFailureReason::none);
        logHealth();
        return;
    }
    // Hard restarts are kept more than 5 s apart. If checks fail at 0 s, 3 s and 6 s, those at 0 s
    // and 6 s restart and the one at 3 s only adds to the streak.
    if (secondsSince(lastLivenessRevivalAt_) > livenessRestartMinimumSpacing) {
        lastLivenessRevivalAt_ = services_.scheduler->clock().now();
        hotkeyEventTapLog(QStringLiteral("🩺 Re-enable failed — performing hard restart"), LogLevel::Warning);
        restart();
    }
    // The flag makes the delegate hear of it once, at the fourth failure in a row, and not at the
    // fifth or sixth. A healthy check or a successful start() clears it, after which it can be
    // reported anew.
    if (livenessFailureStreak_ >= livenessUnrecoverableThreshold && !isEventTapUnrecoverable_) {
        isEventTapUnrecoverable_ = true;
        hotkeyEventTapLog(QStringLiteral("🚨 Event tap unrecoverable after %1 cycles — notifying delegate").arg(livenessFailureStreak_),
            LogLevel::Error);
        logHealth();
        m.dispatchToDelegate(&HotkeyManagerDelegate::hotkeyEventTapUnrecoverable);
    }
}

// --- Disabled notices ------------------------------------------------------------------------

void HotkeyEventTap::handleEventTapDisabled(EventTapDisabledType type)
{
    HotkeyManager& m = *manager_;
    const QString label = type == EventTapDisabledType::byTimeout ? QStringLiteral("timeout") : QStringLiteral("user_input");
    const SteadyTime now = services_.scheduler->clock().now();

    // Looks for an Fn press seen less than 1.5 s (1500 ms) before the notice, which hints at
    // something else acting on that key. It stands ahead of the early returns so that notices
    // skipped below still count as signals.
    if (m.currentHotkey() == HotkeyType::fn && m.lastRawFnDownObservedAt()
        && m.lastRawFnDownObservedAt()->msecsTo(m.clock().wallNow()) < qint64(fnConflictWindow * 1000))
        m.recordFnConflictSignal(QStringLiteral("tap_disabled_") + label);

    // The restart already under way covers this notice too. Burst count and backoff stay as they
    // are.
    if (isRecoveringFromTapDisable_) {
        hotkeyEventTapLog(QStringLiteral("⚠️ Event tap disabled (%1) during active recovery; skipping duplicate restart").arg(label),
            LogLevel::Warning);
        return;
    }
    // Notices inside the backoff are dropped, not postponed: no restart is queued for the moment
    // the backoff ends.
    if (nextEventTapRecoveryAllowedAt_ && now < *nextEventTapRecoveryAllowedAt_) {
        const double remaining = std::chrono::duration<double>(*nextEventTapRecoveryAllowedAt_ - now).count();
        hotkeyEventTapLog(QStringLiteral("⚠️ Event tap disabled (%1) but recovery backoff active (%2s)").arg(label).arg(remaining, 0, 'f', 1),
            LogLevel::Warning);
        return;
    }
    // More than 20 s since the last accepted notice starts a new burst. Skipped notices do not
    // move that time, since they return before it is set.
    if (secondsSince(lastEventTapDisableAt_) > eventTapDisableRecoveryResetWindow)
        eventTapDisableBurstCount_ = 0;
    ++eventTapDisableBurstCount_;
    lastEventTapDisableAt_ = now;
    isRecoveringFromTapDisable_ = true;

    // Doubles with each accepted notice of a burst: the first gives 2^0 = 1 s, the second 2 s, the
    // third 4 s, the fifth 16 s, and the sixth would give 32 s but is held at 30 s.
    const double backoff = std::min(std::pow(2.0, std::max(eventTapDisableBurstCount_ - 1, 0)), eventTapDisableRecoveryMaxBackoff);
    nextEventTapRecoveryAllowedAt_ = now + secondsToDuration(backoff);
    hotkeyEventTapLog(QStringLiteral("⚠️ Event tap disabled (%1) - performing hard hotkey restart (burst=%2, nextBackoff=%3s)")
            .arg(label)
            .arg(eventTapDisableBurstCount_)
            .arg(qint64(backoff)),
        LogLevel::Warning);

    m.setLastFailureReason(HotkeyFailureReason::tapDisabled);
    m.fnActivationEngine().handle(FnInputEvent::systemEvent(FnSystemEvent::tapDisabled, m.uptimeSeconds()));
    m.resetState(true, false);

    std::weak_ptr<int> alive = lifetime_;
    // Scheduled with no delay instead of called, so the code that delivered the notice can finish
    // before the listener is destroyed.
    services_.scheduler->schedule(Duration::zero(), [this, alive] {
        if (alive.expired())
            return;
        restart();
        // The 0.75 s run from the call of restart(), whose start() follows after 0.1 s. The flag
        // is therefore still set when start() looks at it, which is what keeps the burst count and
        // the backoff alive.
        services_.scheduler->schedule(secondsToDuration(recoveryFlagClearDelay), [this, alive] {
            if (alive.expired())
                return;
            isRecoveringFromTapDisable_ = false;
            logHealth();
        });
    });
}

// --- Sleep and wake --------------------------------------------------------------------------

void HotkeyEventTap::handleSystemWillSleep()
{
    HotkeyManager& m = *manager_;
    hotkeyEventTapLog(QStringLiteral("🌙 System will sleep - clearing transient hotkey state"));
    // Nothing is restarted before sleep; that is left to the wake. The state is reset before the
    // delegate is told, so that it does not meet a press left over from before.
    m.fnActivationEngine().handle(FnInputEvent::systemEvent(FnSystemEvent::sleepWake, m.uptimeSeconds()));
    m.setProcessing(false);
    m.resetState(true, false);
    m.dispatchToDelegate(&HotkeyManagerDelegate::hotkeySystemWillSleep);
    logHealth();
}

void HotkeyEventTap::handleSystemDidWake()
{
    HotkeyManager& m = *manager_;
    // A second wake notice within 1.5 s is ignored as a whole, with no reset, delegate call or
    // restart. After a wake at 0 s, one at 1.0 s is dropped and one at 1.5 s is handled.
    if (secondsSince(lastWakeRecoveryAt_) < wakeRecoveryThrottle) {
        hotkeyEventTapLog(QStringLiteral("⏭️ Wake recovery throttled"));
        return;
    }
    lastWakeRecoveryAt_ = services_.scheduler->clock().now();
    hotkeyEventTapLog(QStringLiteral("☀️ System woke - restarting hotkey listeners"));
    m.fnActivationEngine().handle(FnInputEvent::systemEvent(FnSystemEvent::sleepWake, m.uptimeSeconds()));
    m.setProcessing(false);
    m.resetState(true, false);
    m.dispatchToDelegate(&HotkeyManagerDelegate::hotkeySystemDidWake);
    if (wakeRecoveryHandlerForTesting)
        wakeRecoveryHandlerForTesting();
    else
        restart();
}

// --- Workspace -------------------------------------------------------------------------------

void HotkeyEventTap::installWorkspaceObservers()
{
    Workspace& workspace = *services_.workspace;
    std::weak_ptr<int> alive = lifetime_;
    // Each observer is guarded by its own token, so calling this again does not register a
    // callback twice.
    if (!activationObserver_) {
        activationObserver_ = workspace.onDidActivateApplication([this, alive](const RunningApplicationInfo& app) {
            if (!alive.expired() && services_.updateLastKnownExternalApp)
                services_.updateLastKnownExternalApp(app, QStringLiteral("workspaceDidActivate"));
        });
        // The activation callback reports only later switches, so the application in front now is
        // recorded by hand. A restart removes and reinstalls the observers, so this runs then as
        // well.
        if (const auto front = workspace.frontmostApplication(); front && services_.updateLastKnownExternalApp)
            services_.updateLastKnownExternalApp(*front, QStringLiteral("startup"));
    }
    if (!willSleepObserver_) {
        willSleepObserver_ = workspace.onWillSleep([this, alive] {
            if (!alive.expired())
                handleSystemWillSleep();
        });
    }
    if (!didWakeObserver_) {
        didWakeObserver_ = workspace.onDidWake([this, alive] {
            if (!alive.expired())
                handleSystemDidWake();
        });
    }
}

void HotkeyEventTap::removeWorkspaceObservers()
{
    // Goes over pointers so that the members themselves are emptied. An emptied token lets the
    // next install register again and makes a second removal harmless.
    for (std::optional<Workspace::Token>* token : {&activationObserver_, &willSleepObserver_, &didWakeObserver_}) {
        if (*token)
            services_.workspace->removeObserver(**token);
        token->reset();
    }
}

}  // namespace ploxen
