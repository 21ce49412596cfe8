#pragma once

// The bookkeeping of the current dictation cycle over the state the delegate holds: opening its
// overlay completion, the single finish that resets the whole pipeline, the two guards every late
// effect passes, the lifecycle stage with its heartbeat, and the busy test of the pipeline. It owns
// nothing but references, so the delegate and the recording cycle each keep one over the same
// state and agree on every answer. Main thread only.

#include "dictation/DictationCycleState.h"

#include <functional>
#include <optional>

namespace ploxen {

class AccountDataScope;
class DictationTelemetryService;
class HotkeyService;
class RuntimeHealthService;
class Scheduler;

class DictationCycleControl {
public:
    struct Services {
        AccountDataScope* accountScope = nullptr;
        HotkeyService* hotkeys = nullptr;
        RuntimeHealthService* health = nullptr;
        Scheduler* scheduler = nullptr;
        // The provider registry runs a transcription now.
        std::function<bool()> isProviderTranscriptionInProgress;
        // Where a cycle that ends cancelled or failed closes its latency attempt; none: the
        // caller closes it.
        DictationTelemetryService* telemetry = nullptr;
    };

    DictationCycleControl(DictationCycleState& state, Services services);

    DictationCycleState& state() const { return state_; }

    // --- Cycle identity, finish and guards -------------------------------------------------
    // Keeps the current cycle (a new one when there is none), takes the account lease, begins the
    // cycle in the finalizer (an ended cycle stays ended) and marks the overlay pending.
    // A fresh cycle becomes the current one, for the account signed in now.
    DictationCycleID beginNewCycle();
    void beginOverlayCompletionCycle();
    // Finishes `cycleID` (else the current cycle) with `outcome`; only the first finish of a
    // running cycle counts and resets the pipeline. A cancelled or failed finish also closes the
    // cycle's own latency attempt, so it is reported now and as what it was, not later as
    // superseded by the next dictation. True when this call finished it.
    bool finishCycle(const DictationCycleOutcome& outcome, const std::optional<DictationCycleID>& cycleID = std::nullopt);
    // Finishes the current cycle only while it still runs; the cycle it finished, if any. Never
    // logs a duplicate.
    std::optional<DictationCycleID> finishActiveCycleIfPending(const DictationCycleOutcome& outcome);
    // Runs `effect` only while the account is the cycle's, `cycleID` is current and running, and
    // the asking task was not cancelled; whether it ran. A refusal is logged.
    bool apply(const std::function<void()>& effect, const DictationCycleID& cycleID, bool taskCancelled = false);
    bool apply(const std::function<void()>& effect, const DictationCycleContext& context)
    {
        return apply(effect, context.cycleID, context.isCancelled());
    }
    // As apply for effects that belong to the end of the cycle: it may have ended, but no newer
    // cycle may have opened and the account must be the same.
    bool applyPostTerminalEffect(const std::function<void()>& effect, const DictationCycleID& cycleID);
    // The resets a finish does, for the teardown paths that found no cycle to finish: the session
    // (when `cancelSession`), the overlay completion, the busy flag and key state, the watchdog,
    // the pending processing and the recording-time delivery context.
    void resetWithoutFinishing(bool cancelSession);

    // --- Lifecycle stage and heartbeat ----------------------------------------------------------
    // Stores the stage and reason, moves the pending job along, logs and writes the health file.
    void setDictationLifecycleStage(DictationLifecycleStage stage, const std::optional<DictationFailureReason>& reason);
    // Stamps processing progress every 4 s while the pipeline is busy; replaces a running one.
    void startDictationHeartbeat(const QString& source);
    void cancelDictationHeartbeat();
    // Heartbeat off, job and frozen mode gone, stage idle.
    void resetPendingDictationProcessingState();
    // Processing, a provider transcription, a pending job or a queued start.
    bool isTranscriptionPipelineBusy() const;

    // --- Watchdog fields ---------------------------------------------------------------------------
    void cancelProcessingWatchdog();
    // Records a sign of progress now, only while the pipeline is processing.
    void stampProgress();
    // While `cycleID`, the current cycle, waits for the user's answer to a confirmation: its
    // processing watchdog pauses, and the time waited is not counted against it once the returned
    // call (to be made once, when the answer came) resumes it. Holds of one cycle nest; a hold
    // asked for another cycle than the current one holds nothing.
    std::function<void()> holdProcessingWatchdog(const DictationCycleID& cycleID);
    // Whether the current cycle's watchdog is held now.
    bool isProcessingWatchdogHeld() const;
    // What the user begins now takes the pipeline from a command that only waits for the user's
    // answer: the command's recording session, processing state and hold go (its question stays,
    // and the command goes on by itself once answered).
    void handOverFromWaitingCommand();

private:
    DictationCycleState& state_;
    Services services_;
};

}  // namespace ploxen
