/*
 * Watches whether the trigger key can be heard, repairs it within limits and tells the user what
 * is wrong. evaluateHotkeyHealth() is the centre: it refreshes a running listener, restarts a dead
 * one or asks for the accessibility permission, then reports through updateHotkeyHealthUI(). A
 * chain of timed ticks calls it until the listener is ready or the recovery circuit is open. The
 * circuit opens after too many restarts in a short time and stops further ones; a press and
 * release of the trigger key closes it. The outside world is reached through the operations given
 * to the constructor.
 */
#include "input/HotkeyHealthMonitor.h"

#include "platform/Log.h"
#include "platform/RawValues.h"
#include "settings/ShortcutCaptions.h"

#include <chrono>

namespace ploxen {
namespace {

const QString kHotkeyHealthMonitorTag = QStringLiteral("[Ploxen]");

// The raw texts go into the log line that names the issue. The count is part of the type, so a new
// case needs both a row and a higher count.
constexpr std::array<std::pair<PermissionIssueKind, const char*>, 6> kHotkeyHealthMonitorRawValues{{
    {PermissionIssueKind::accessibilityMissing, "accessibilityMissing"},
    {PermissionIssueKind::inputMonitoringLikelyMissing, "inputMonitoringLikelyMissing"},
    {PermissionIssueKind::fnConflictLikely, "fnConflictLikely"},
    {PermissionIssueKind::fnSystemActionConflict, "fnSystemActionConflict"},
    {PermissionIssueKind::microphoneMissing, "microphoneMissing"},
    {PermissionIssueKind::unknown, "unknown"},
}};

QString hotkeyHealthMonitorYesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

QString toString(PermissionIssueKind value) { return rawValue(kHotkeyHealthMonitorRawValues, value); }

// What the user reads, as opposed to the raw text for the log.
QString hintText(PermissionIssueKind value)
{
    switch (value) {
    case PermissionIssueKind::accessibilityMissing:
        return QStringLiteral("Turn on accessibility so Ploxen can see where you type.");
    case PermissionIssueKind::inputMonitoringLikelyMissing:
        return QStringLiteral("The trigger key works only in Ploxen's own windows. Use an X11 session to dictate everywhere.");
    case PermissionIssueKind::fnConflictLikely:
        return QStringLiteral("Another program also uses your trigger key. Choose a different one in Settings.");
    case PermissionIssueKind::fnSystemActionConflict:
        return QStringLiteral("Remove the desktop shortcut on your trigger key in your keyboard settings.");
    case PermissionIssueKind::microphoneMissing:
        return QStringLiteral("A microphone is needed to transcribe");
    case PermissionIssueKind::unknown:
        return QStringLiteral("Permission needed");
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers that check
    // for it can point out a case added without a text.
    return {};
}

std::optional<PermissionIssueKind> resolveHotkeyIssue(HotkeyInputState state, bool isAccessibilityTrusted)
{
    // Missing trust outweighs the input state: an untrusted desktop gives accessibilityMissing
    // even while the state is readyEventTap.
    if (!isAccessibilityTrusted)
        return PermissionIssueKind::accessibilityMissing;
    switch (state) {
    case HotkeyInputState::missingAccessibility:
        return PermissionIssueKind::accessibilityMissing;
    case HotkeyInputState::fnConflictDegraded:
        return PermissionIssueKind::fnConflictLikely;
    case HotkeyInputState::fallbackLocalOnly:
        return PermissionIssueKind::inputMonitoringLikelyMissing;
    case HotkeyInputState::readyEventTap:
        return std::nullopt;
    }
    // No issue, for a value outside the enum just as for a ready listener.
    return std::nullopt;
}

HotkeyHealthMonitor::HotkeyHealthMonitor(Scheduler& scheduler, Operations operations)
    : scheduler_(scheduler)
    , ops_(std::move(operations))
{
    // The operations are called later without a test, and calling an empty std::function throws.
    // Checking them together here makes a forgotten one show up at construction.
    if (!ops_.isRecording || !ops_.cancelArmedChords || !ops_.isAccessibilityTrusted || !ops_.inputState
        || !ops_.isRunning || !ops_.eventTapCreated || !ops_.microphoneAuthorizationStatus || !ops_.restartHotkeyManager
        || !ops_.refreshInputState
        || !ops_.requestAccessibilityPermissions || !ops_.hasCompletedOnboarding || !ops_.isOnboardingPromptOwnerActive
        || !ops_.showPermissionHint || !ops_.updateRuntimeHealthFile)
        qFatal("HotkeyHealthMonitor needs every operation");
}

HotkeyHealthMonitor::~HotkeyHealthMonitor()
{
    // Only the retry tick is cancelled. The delayed report after a restart may still be waiting
    // and is stopped by its weak copy of lifetime_.
    retryTimer_.cancel();
}

// --- Retry timer -----------------------------------------------------------------------------

void HotkeyHealthMonitor::startAccessibilityRetryTimer()
{
    retryTimer_.cancel();
    // Cancelling takes care of a tick that is waiting; the new number takes care of one that is
    // running right now, which would otherwise go on and schedule a second chain.
    ++retryGeneration_;
    scheduleRetryTick();
}

void HotkeyHealthMonitor::scheduleRetryTick()
{
    std::weak_ptr<int> alive = lifetime_;
    const quint64 generation = retryGeneration_;
    // Each tick is a single shot that books the next one at its end, so an evaluation is never
    // overtaken by the following tick.
    retryTimer_ = scheduler_.schedule(secondsToDuration(retryInterval), [this, alive, generation] {
        if (alive.expired() || generation != retryGeneration_)
            return;
        evaluateHotkeyHealth(QStringLiteral("retryTimer"));
        if (generation != retryGeneration_)
            return;  // restarted meanwhile
        // An open circuit ends the chain, as further ticks could not restart anything. Closing the
        // circuit does not revive it; that takes startAccessibilityRetryTimer().
        if (isCircuitOpen()) {
            retryTimer_ = {};
            LogLine(kHotkeyHealthMonitorTag, QStringLiteral("🚫")).text(QStringLiteral("Hotkey retry timer stopped - recovery circuit is open"));
            return;
        }
        if (ops_.inputState() == HotkeyInputState::readyEventTap) {
            retryTimer_ = {};
            LogLine(kHotkeyHealthMonitorTag, QStringLiteral("✅")).text(QStringLiteral("Hotkey manager healthy - stopping retry timer"));
            return;
        }
        scheduleRetryTick();
    });
}

// --- Evaluation ------------------------------------------------------------------------------

void HotkeyHealthMonitor::evaluateHotkeyHealth(const QString& trigger)
{
    // A recording in progress is left alone, since a restart could interrupt the held key that
    // drives it. The retry chain goes on, so the check is made up for at a later tick.
    if (ops_.isRecording())
        return;
    // With the circuit open nothing is repaired, only reported. The update can still close the
    // circuit if the state is ready and a press has been seen.
    if (isCircuitOpen()) {
        updateHotkeyHealthUI(trigger + QStringLiteral(":circuitOpen"));
        ops_.updateRuntimeHealthFile(trigger + QStringLiteral(":circuitOpen"));
        return;
    }
    if (ops_.isAccessibilityTrusted()) {
        lastSkippedPromptTrigger_.clear();
        if (ops_.isRunning() && ops_.eventTapCreated()) {
            // The listener runs: a restart would only leave it deaf for a moment and lose a key
            // held meanwhile. What can be stale is its input state, worked out while the trust was
            // still unknown (the accessibility bus answers after the start).
            ops_.refreshInputState();
            updateHotkeyHealthUI(trigger);
            return;
        }
        // Asks the breaker before each restart. A refusal is still reported, so the display does
        // not keep an outdated state.
        if (!registerHotkeyRecoveryAttempt(trigger)) {
            updateHotkeyHealthUI(trigger + QStringLiteral(":circuitBlocked"));
            return;
        }
        // The restart forgets the keys held: a chord armed before it could never be let go.
        ops_.cancelArmedChords();
        ops_.restartHotkeyManager();
        std::weak_ptr<int> alive = lifetime_;
        // The result is looked at after a delay and not right after the call, so that the
        // restarted listener has time to come up and report its state.
        scheduler_.schedule(secondsToDuration(postRestartDelay), [this, alive, trigger] {
            if (alive.expired())
                return;
            updateHotkeyHealthUI(trigger + QStringLiteral(":postRestart"));
            ops_.updateRuntimeHealthFile(trigger + QStringLiteral(":postRestart"));
        });
        return;
    }
    // The permission is asked for only once onboarding is complete and does not own the prompt;
    // otherwise two places would ask the user at the same time.
    if (!ops_.isOnboardingPromptOwnerActive() && ops_.hasCompletedOnboarding()) {
        lastSkippedPromptTrigger_.clear();
        ops_.requestAccessibilityPermissions(true, QStringLiteral("hotkeyHealth:") + trigger);
        updateHotkeyHealthUI(trigger);
        ops_.updateRuntimeHealthFile(trigger);
        return;
    }
    // Onboarding may own the prompt for minutes: each retry tick would skip it again.
    if (trigger != lastSkippedPromptTrigger_) {
        lastSkippedPromptTrigger_ = trigger;
        LogLine(kHotkeyHealthMonitorTag, QStringLiteral("⏱️")).text(QStringLiteral("Skipping accessibility prompt during onboarding ownership | trigger=") + trigger);
    }
    // The distinct suffix lets the health file tell a prompt held back by onboarding from one that
    // was made.
    updateHotkeyHealthUI(trigger + QStringLiteral(":onboardingPending"));
    ops_.updateRuntimeHealthFile(trigger + QStringLiteral(":onboardingPending"));
}

// --- Circuit breaker -------------------------------------------------------------------------

void HotkeyHealthMonitor::pruneHotkeyRecoveryAttempts(SteadyTime now)
{
    // Attempts are appended in time order, so the oldest is at the front and the loop can stop at
    // the first one young enough. One exactly as old as the window still counts.
    while (!attempts_.empty() && now - attempts_.front() > secondsToDuration(recoveryAttemptWindow))
        attempts_.pop_front();
}

bool HotkeyHealthMonitor::registerHotkeyRecoveryAttempt(const QString& trigger)
{
    if (isCircuitOpen())
        return false;
    const SteadyTime now = scheduler_.clock().now();
    pruneHotkeyRecoveryAttempts(now);
    const int before = int(attempts_.size());
    // The attempt is recorded even when it is about to be refused. If recoveryAttemptsAllowed is
    // n, attempts 1 to n within the window pass and attempt n + 1 opens the circuit.
    attempts_.push_back(now);
    if (before < recoveryAttemptsAllowed)
        return true;

    circuitOpenedAt_ = now;
    // Only a press made after the opening may close the circuit, so an earlier sighting is
    // forgotten.
    pressSeenWhileCircuitOpen_ = false;
    if (!circuitHintShown_) {
        circuitHintShown_ = true;
        // Shown once per opening; closing the circuit allows it again. The single argument fills
        // both places marked %1.
        ops_.showPermissionHint(PermissionIssueKind::unknown,
                                QStringLiteral("%1 recovery paused after repeated failures. Press %1 once to recover.")
                                    .arg(ShortcutCaptions::action(ShortcutAction::pushToTalk)));
    }
    LogLine(kHotkeyHealthMonitorTag, QStringLiteral("🚫"))
        .text(QStringLiteral("Hotkey recovery circuit opened | attempts=%1 window=%2s | trigger=%3")
                  .arg(before + 1)
                  .arg(int(recoveryAttemptWindow))
                  .arg(trigger));
    ops_.updateRuntimeHealthFile(trigger + QStringLiteral(":circuitOpened"));
    return false;
}

void HotkeyHealthMonitor::closeHotkeyRecoveryCircuitIfPossible(const QString& trigger)
{
    if (!isCircuitOpen())
        return;
    circuitOpenedAt_.reset();
    // The old attempts go too; if they stayed, the very next restart could open the circuit again.
    attempts_.clear();
    circuitHintShown_ = false;
    pressSeenWhileCircuitOpen_ = false;
    LogLine(kHotkeyHealthMonitorTag, QStringLiteral("✅")).text(QStringLiteral("Hotkey recovery circuit closed | trigger=") + trigger);
    ops_.updateRuntimeHealthFile(trigger + QStringLiteral(":circuitClosed"));
}

void HotkeyHealthMonitor::hotkeyPressed()
{
    if (isCircuitOpen())
        pressSeenWhileCircuitOpen_ = true;
}

void HotkeyHealthMonitor::hotkeyReleased()
{
    // A full press and release while the circuit is open shows that the key gets through. A
    // release whose press came before the opening proves less and is ignored.
    if (!isCircuitOpen() || !pressSeenWhileCircuitOpen_)
        return;
    closeHotkeyRecoveryCircuitIfPossible(QStringLiteral("hotkeyCycle"));
    updateHotkeyHealthUI(QStringLiteral("hotkeyCycleRecovered"));
}

// --- Health update ---------------------------------------------------------------------------

void HotkeyHealthMonitor::updateHotkeyHealthUI(const QString& trigger)
{
    const HotkeyInputState state = ops_.inputState();
    const bool trusted = ops_.isAccessibilityTrusted();
    const QString health = QStringLiteral("trigger=%1 | trusted=%2 | running=%3 | state=%4 | eventTap=%5 | mic=%6")
                               .arg(trigger, hotkeyHealthMonitorYesNo(trusted), hotkeyHealthMonitorYesNo(ops_.isRunning()), toString(state),
                                    hotkeyHealthMonitorYesNo(ops_.eventTapCreated()))
                               .arg(ops_.microphoneAuthorizationStatus());
    // The retry tick looks again every few seconds: what it saw last time is not logged again.
    const bool logged = health != lastLoggedHealth_;
    // The trigger is part of the compared text, so the same condition is logged again when
    // something else caused the check.
    if (logged) {
        lastLoggedHealth_ = health;
        LogLine(kHotkeyHealthMonitorTag, QStringLiteral("🩺")).text(QStringLiteral("Hotkey health | ") + health);
    }

    if (state == HotkeyInputState::readyEventTap) {
        if (lastObservedInputState_ != HotkeyInputState::readyEventTap)
            LogLine(kHotkeyHealthMonitorTag, QStringLiteral("✅")).text(QStringLiteral("Hotkey input recovered to ready_event_tap | trigger=") + trigger);
        // A ready listener wipes the count of earlier attempts, so later trouble starts with the
        // full allowance.
        attempts_.clear();
        // Being ready is not enough to close an open circuit: a press must have been seen as well.
        if (isCircuitOpen() && pressSeenWhileCircuitOpen_)
            closeHotkeyRecoveryCircuitIfPossible(QStringLiteral("readyState"));
        // Only the issue is forgotten, not the time of the last hint. A listener that keeps
        // failing and recovering therefore does not bring up a hint at every turn.
        lastPermissionHintIssue_.reset();
        lastObservedInputState_ = state;
        ops_.updateRuntimeHealthFile(trigger + QStringLiteral(":ready"));
        return;
    }

    lastObservedInputState_ = state;
    const std::optional<PermissionIssueKind> issue = resolveHotkeyIssue(ops_.inputState(), ops_.isAccessibilityTrusted());
    if (!issue)
        return;
    if (logged)
        LogLine(kHotkeyHealthMonitorTag, QStringLiteral("🧭")).text(QStringLiteral("Fn issue classified as %1 | trigger=%2").arg(toString(*issue), trigger));
    // During onboarding the issue is written to the health file, but no hint is shown on top of
    // onboarding's own prompts.
    if (ops_.isOnboardingPromptOwnerActive()) {
        ops_.updateRuntimeHealthFile(trigger + QStringLiteral(":onboardingOwned"));
        return;
    }
    const SteadyTime now = scheduler_.clock().now();
    const bool sameIssue = !lastPermissionHintIssue_ || *lastPermissionHintIssue_ == *issue;
    const bool shownRecently = lastPermissionHintAt_ && now - *lastPermissionHintAt_ <= secondsToDuration(permissionHintRepeatInterval);
    // A hint is held back only if it is recent and the issue has not changed. Going from
    // fnConflictLikely to accessibilityMissing shows the new hint at once; the same issue waits
    // until the repeat interval has passed.
    if (!(sameIssue && shownRecently)) {
        ops_.showPermissionHint(*issue, std::nullopt);
        lastPermissionHintAt_ = now;
        lastPermissionHintIssue_ = issue;
    }
    ops_.updateRuntimeHealthFile(trigger + QStringLiteral(":degraded"));
}

}  // namespace ploxen
