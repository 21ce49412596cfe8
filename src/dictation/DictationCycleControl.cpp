/*
 * Moves a dictation cycle from its opening to its single finish by editing the shared state and
 * calling the hotkey, telemetry, health and scheduler services. Opening writes one identity to
 * both the current cycle and the finalizer and takes an account lease; a late effect runs only
 * while all three still match. A finish asks the finalizer first and resets the pipeline only when
 * the outcome was applied. Watchdog holds count nested waits, and the last release shifts the
 * stored times so that the wait is not counted.
 */
#include "dictation/DictationCycleControl.h"

#include "diagnostics/DictationTelemetryService.h"
#include "diagnostics/RuntimeDiagnosticsService.h"
#include "input/HotkeyService.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "settings/AccountDataScope.h"

namespace ploxen {

namespace {

void logCycleControl(const QString& text)
{
    LogLine("[Ploxen]", QStringLiteral("🧭")).text(text);
}

}  // namespace

DictationCycleControl::DictationCycleControl(DictationCycleState& state, Services services)
    : state_(state), services_(std::move(services))
{
}

DictationCycleID DictationCycleControl::beginNewCycle()
{
    const DictationCycleID cycle;
    state_.currentDictationCycleID = cycle;
    state_.dictationAccountLease = services_.accountScope->current();
    state_.dictationCycleFinalizer.begin(cycle);
    return cycle;
}

void DictationCycleControl::beginOverlayCompletionCycle()
{
    // A current cycle is reused even when it has already ended. The lease is still taken again
    // below, so later effects are checked against the account of this moment.
    const DictationCycleID cycle = state_.currentDictationCycleID.value_or(DictationCycleID());
    state_.currentDictationCycleID = cycle;
    state_.dictationAccountLease = services_.accountScope->current();
    // Beginning the cycle that is already active changes nothing: an ended cycle stays ended.
    state_.dictationCycleFinalizer.begin(cycle);
    state_.overlayCompletionState = OverlayCompletionState::pending;
}

bool DictationCycleControl::finishCycle(const DictationCycleOutcome& outcome, const std::optional<DictationCycleID>& cycleID)
{
    const std::optional<DictationCycleID> cycle = cycleID ? cycleID : state_.currentDictationCycleID;
    if (!cycle) {
        logCycleControl(QStringLiteral("Cycle finish ignored: missing cycle identity"));
        return false;
    }
    // The finalizer must decide before anything is reset: if cycle B has begun, a late finish for
    // A returns below, where it would otherwise clear B's session, watchdog and captured target.
    const DictationCycleFinishDecision decision = state_.dictationCycleFinalizer.finish(*cycle, outcome);
    if (decision != DictationCycleFinishDecision::applied) {
        logCycleControl(QStringLiteral("Cycle finish ignored decision=%1 cycle=%2").arg(toString(decision), cycle->logText()));
        return false;
    }
    // The reset of a finished cycle, in this order.
    state_.recordingSessionCoordinator.finish();
    // Only a delivered outcome collapses the overlay; completedWithoutInjection(true) ends as
    // finished, just like a failure.
    state_.overlayCompletionState = outcome.kind() == DictationCycleOutcome::Case::delivered
                                        ? OverlayCompletionState::injectedCollapsed
                                        : OverlayCompletionState::finished;
    services_.hotkeys->setProcessing(false);
    services_.hotkeys->resetState();
    cancelProcessingWatchdog();
    resetPendingDictationProcessingState();
    // What was captured for this recording must not leak into the next one. The current cycle ID
    // and the lease stay in place, because applyPostTerminalEffect still compares against them.
    state_.capturedPreferredExternalAppForInjection.reset();
    state_.capturedExternalDeliveryTarget.reset();
    state_.capturedExternalDeliveryWindow.reset();
    state_.capturedHadEditableFocusAtRecordingStart = false;
    // From here the trigger key starts the next dictation.
    logCycleControl(QStringLiteral("Cycle finished outcome=%1 cycle=%2").arg(outcome.description(), cycle->logText()));
    // The finishing calls below take no cycle ID, so this check keeps them from closing an attempt
    // that belongs to another cycle. Delivered and completedWithoutInjection outcomes leave the
    // attempt open here.
    if (services_.telemetry && services_.telemetry->hasOpenLatencyAttempt(cycle->rawValue())) {
        if (outcome.kind() == DictationCycleOutcome::Case::cancelled)
            services_.telemetry->finishLatencyAttemptCancelled(outcome.reason());
        else if (outcome.kind() == DictationCycleOutcome::Case::failed)
            services_.telemetry->finishLatencyAttemptWithoutInjection(false, outcome.reason());
    }
    return true;
}

std::optional<DictationCycleID> DictationCycleControl::finishActiveCycleIfPending(const DictationCycleOutcome& outcome)
{
    const std::optional<DictationCycleID> cycle = state_.currentDictationCycleID;
    // Testing first lets an ended or absent cycle return quietly, without the refusal line that
    // finishCycle would log.
    if (!cycle || !state_.dictationCycleFinalizer.canApplyEffect(*cycle))
        return std::nullopt;
    return finishCycle(outcome, cycle) ? cycle : std::nullopt;
}

bool DictationCycleControl::apply(const std::function<void()>& effect, const DictationCycleID& cycleID, bool taskCancelled)
{
    // With no current cycle the ID comparison is false, so the effect is refused. Once a cycle has
    // ended, its outcome makes this guard refuse what applyPostTerminalEffect still lets through.
    const bool passes = services_.accountScope->isCurrent(state_.dictationAccountLease)
                        && state_.currentDictationCycleID == cycleID
                        && DictationCycleEffectPolicy::mayApply(cycleID, state_.dictationCycleFinalizer.activeCycleID,
                                                                state_.dictationCycleFinalizer.terminalOutcome, taskCancelled);
    if (!passes) {
        logCycleControl(QStringLiteral("Deferred cycle effect ignored cycle=%1").arg(cycleID.logText()));
        return false;
    }
    // An empty effect counts as applied; calling an empty std::function would throw.
    if (effect)
        effect();
    return true;
}

bool DictationCycleControl::applyPostTerminalEffect(const std::function<void()>& effect, const DictationCycleID& cycleID)
{
    const bool passes = services_.accountScope->isCurrent(state_.dictationAccountLease)
                        && state_.currentDictationCycleID == cycleID && state_.dictationCycleFinalizer.isActive(cycleID);
    if (!passes) {
        logCycleControl(QStringLiteral("Deferred terminal cycle effect ignored cycle=%1").arg(cycleID.logText()));
        return false;
    }
    if (effect)
        effect();
    return true;
}

void DictationCycleControl::resetWithoutFinishing(bool cancelSession)
{
    // Unlike a finish, this cancels the session instead of finishing it, records no outcome in the
    // finalizer and leaves any latency attempt alone.
    if (cancelSession)
        state_.recordingSessionCoordinator.cancel();
    state_.overlayCompletionState = OverlayCompletionState::finished;
    services_.hotkeys->setProcessing(false);
    services_.hotkeys->resetState();
    cancelProcessingWatchdog();
    resetPendingDictationProcessingState();
    state_.capturedPreferredExternalAppForInjection.reset();
    state_.capturedExternalDeliveryTarget.reset();
    state_.capturedExternalDeliveryWindow.reset();
    state_.capturedHadEditableFocusAtRecordingStart = false;
}

void DictationCycleControl::setDictationLifecycleStage(DictationLifecycleStage stage,
                                                       const std::optional<DictationFailureReason>& reason)
{
    state_.processing.setStage(stage, reason);
    logCycleControl(DictationLifecycleStages::stageChangeLogText(stage, reason));
    services_.health->updateRuntimeHealthFile(DictationLifecycleStages::healthFileTrigger(stage));
}

void DictationCycleControl::startDictationHeartbeat(const QString& source)
{
    // Created on first use and kept in the shared state, so every control over that state drives
    // the same heartbeat. The callbacks capture the state and the hotkey service, not this object,
    // and so do not depend on its lifetime.
    if (!state_.dictationHeartbeat) {
        DictationCycleState* state = &state_;
        HotkeyService* hotkeys = services_.hotkeys;
        state_.dictationHeartbeat = std::make_shared<DictationHeartbeat>(
            *services_.scheduler,
            DictationHeartbeat::Operations{[hotkeys] { return hotkeys->isProcessing(); },
                                           [state](SteadyTime now) { state->processingLastProgressAt = now; }});
    }
    state_.dictationHeartbeat->start(source);
}

void DictationCycleControl::cancelDictationHeartbeat()
{
    if (state_.dictationHeartbeat)
        state_.dictationHeartbeat->cancel();
}

void DictationCycleControl::resetPendingDictationProcessingState()
{
    cancelDictationHeartbeat();
    state_.processing.pendingTranscriptionJob.reset();
    state_.processing.activeTranscriptionInputMode.reset();
    // Goes through the normal stage change, so every reset logs a line and updates the health
    // file, even if the stage was idle before.
    setDictationLifecycleStage(DictationLifecycleStage::idle, std::nullopt);
}

bool DictationCycleControl::isTranscriptionPipelineBusy() const
{
    TranscriptionPipelineActivity activity;
    activity.hotkeyManagerIsProcessing = services_.hotkeys->isProcessing();
    // A callback that was not supplied counts as no provider transcription running.
    activity.providerTranscriptionInProgress =
        services_.isProviderTranscriptionInProgress && services_.isProviderTranscriptionInProgress();
    activity.hasPendingTranscriptionJob = state_.processing.pendingTranscriptionJob.has_value();
    activity.hasPendingRecordingStart = state_.pendingRecordingStart.has_value();
    return activity.isBusy();
}

void DictationCycleControl::cancelProcessingWatchdog()
{
    state_.processingWatchdogTimer.cancel();
    state_.processingWatchdogTimer = {};
    state_.processingStartedAt.reset();
    state_.processingLastProgressAt.reset();
}

void DictationCycleControl::stampProgress()
{
    // Without this test, a late sign of progress would bring back the timestamp that
    // cancelProcessingWatchdog cleared.
    if (services_.hotkeys->isProcessing())
        state_.processingLastProgressAt = services_.scheduler->clock().now();
}

std::function<void()> DictationCycleControl::holdProcessingWatchdog(const DictationCycleID& cycleID)
{
    if (state_.currentDictationCycleID != cycleID)
        return [] {};
    // A hold left by an earlier cycle is dropped and counting restarts; that cycle's release calls
    // then fail the ID check and change nothing.
    if (state_.processingWatchdogHeldFor != cycleID) {
        state_.processingWatchdogHeldFor = cycleID;
        state_.processingWatchdogHolds = 0;
    }
    if (state_.processingWatchdogHolds++ == 0)
        state_.processingWatchdogHeldSince = services_.scheduler->clock().now();
    DictationCycleState* state = &state_;
    Scheduler* scheduler = services_.scheduler;
    // Copies of the returned function share this flag, so calling several copies, or one of them
    // twice, releases the hold only once.
    auto released = std::make_shared<bool>(false);
    return [state, scheduler, cycleID, released] {
        if (std::exchange(*released, true) || state->processingWatchdogHeldFor != cycleID || state->processingWatchdogHolds <= 0)
            return;
        if (--state->processingWatchdogHolds > 0)
            return;
        // The wait moves the watchdog's clocks on by its length: processing goes on from here.
        const SteadyTime now = scheduler->clock().now();
        // Example: holds at 10 s and 12 s, releases at 15 s and 20 s. The first release only
        // lowers the count to 1; the second finds a wait of 10 s and moves a start of 4 s to 14 s,
        // so elapsed time is 6 s, as it was when the wait began.
        const auto waited = now - state->processingWatchdogHeldSince.value_or(now);
        if (state->processingStartedAt)
            *state->processingStartedAt += waited;
        if (state->managedCloudPhaseStartedAt)
            *state->managedCloudPhaseStartedAt += waited;
        // Set to now rather than shifted, so the time without progress is counted afresh from the
        // answer.
        if (state->processingLastProgressAt)
            state->processingLastProgressAt = now;
        state->processingWatchdogHeldFor.reset();
        state->processingWatchdogHeldSince.reset();
    };
}

void DictationCycleControl::handOverFromWaitingCommand()
{
    // The pipeline's part of the command's cycle is over: it reached the user, with its question.
    if (!finishActiveCycleIfPending(DictationCycleOutcome::completedWithoutInjection(true)))
        resetWithoutFinishing(true);
    // Neither path above touches the hold. Clearing it here turns release calls still outstanding
    // into no-ops, so they cannot shift the clocks of the dictation that takes over.
    state_.processingWatchdogHeldFor.reset();
    state_.processingWatchdogHolds = 0;
    state_.processingWatchdogHeldSince.reset();
}

bool DictationCycleControl::isProcessingWatchdogHeld() const
{
    // Two empty optionals compare equal, hence the separate test that a held cycle exists. A hold
    // left from an earlier cycle does not count for the current one.
    return state_.processingWatchdogHolds > 0 && state_.processingWatchdogHeldFor
           && state_.processingWatchdogHeldFor == state_.currentDictationCycleID;
}

}  // namespace ploxen
