// The identity of the one dictation cycle that is current, its single finish, and the two guards
// every late effect of a cycle passes through.

#include "app/AppDelegate.h"
#include "platform/Log.h"
#include "input/HotkeyService.h"

namespace ploxen {

void AppDelegate::beginOverlayCompletionCycle()
{
    const DictationCycleID cycle = state_.currentDictationCycleID.value_or(DictationCycleID());
    state_.currentDictationCycleID = cycle;
    dictationAccountLease_ = accountScope_.current();
    // Beginning the cycle that is already active changes nothing: an ended cycle stays ended.
    state_.dictationCycleFinalizer.begin(cycle);
    state_.overlayCompletionState = OverlayCompletionState::pending;
}

bool AppDelegate::finishCycle(const DictationCycleOutcome& outcome, const std::optional<DictationCycleID>& cycleID)
{
    const std::optional<DictationCycleID> cycle = cycleID ? cycleID : state_.currentDictationCycleID;
    if (!cycle) {
        LogLine("[Tuskel]", QStringLiteral("🧭")).text(QStringLiteral("Cycle finish ignored: missing cycle identity"));
        return false;
    }
    const DictationCycleFinishDecision decision = state_.dictationCycleFinalizer.finish(*cycle, outcome);
    if (decision != DictationCycleFinishDecision::applied) {
        LogLine("[Tuskel]", QStringLiteral("🧭"))
            .text(QStringLiteral("Cycle finish ignored decision=%1 cycle=%2").arg(toString(decision), cycle->logText()));
        return false;
    }
    recordingSessionCoordinator_.finish();
    state_.overlayCompletionState = outcome.kind() == DictationCycleOutcome::Case::delivered
                                        ? OverlayCompletionState::injectedCollapsed
                                        : OverlayCompletionState::finished;
    services_.hotkeys->setProcessing(false);
    services_.hotkeys->resetState();
    cancelProcessingWatchdog();
    resetPendingDictationProcessingState();
    state_.capturedPreferredExternalAppForInjection.reset();
    state_.capturedExternalDeliveryTarget.reset();
    state_.capturedHadEditableFocusAtRecordingStart = false;
    return true;
}

std::optional<DictationCycleID> AppDelegate::finishActiveCycleIfPending(const DictationCycleOutcome& outcome)
{
    const std::optional<DictationCycleID> cycle = state_.currentDictationCycleID;
    if (!cycle || !state_.dictationCycleFinalizer.canApplyEffect(*cycle))
        return std::nullopt;
    return finishCycle(outcome, cycle) ? cycle : std::nullopt;
}

bool AppDelegate::apply(const std::function<void()>& effect, const DictationCycleID& cycleID, bool taskCancelled)
{
    const bool passes = accountScope_.isCurrent(dictationAccountLease_) && state_.currentDictationCycleID == cycleID
                        && DictationCycleEffectPolicy::mayApply(cycleID, state_.dictationCycleFinalizer.activeCycleID,
                                                                state_.dictationCycleFinalizer.terminalOutcome,
                                                                taskCancelled);
    if (!passes) {
        LogLine("[Tuskel]", QStringLiteral("🧭"))
            .text(QStringLiteral("Deferred cycle effect ignored cycle=%1").arg(cycleID.logText()));
        return false;
    }
    if (effect)
        effect();
    return true;
}

bool AppDelegate::applyPostTerminalEffect(const std::function<void()>& effect, const DictationCycleID& cycleID)
{
    const bool passes = accountScope_.isCurrent(dictationAccountLease_) && state_.currentDictationCycleID == cycleID
                        && state_.dictationCycleFinalizer.isActive(cycleID);
    if (!passes) {
        LogLine("[Tuskel]", QStringLiteral("🧭"))
            .text(QStringLiteral("Deferred terminal cycle effect ignored cycle=%1").arg(cycleID.logText()));
        return false;
    }
    if (effect)
        effect();
    return true;
}

void AppDelegate::resetPendingDictationProcessingState()
{
    state_.dictationHeartbeatTimer.cancel();
    state_.dictationHeartbeatTimer = {};
    state_.pendingTranscriptionJob.reset();
    state_.activeTranscriptionInputMode.reset();
    state_.dictationLifecycleStage = DictationLifecycleStage::idle;
    state_.dictationProcessingFailureReason.reset();
}

void AppDelegate::cancelProcessingWatchdog()
{
    state_.processingWatchdogTimer.cancel();
    state_.processingWatchdogTimer = {};
    state_.processingStartedAt.reset();
    state_.processingLastProgressAt.reset();
}

void AppDelegate::showContextualToast(const QString& message)
{
    if (!overlayWindow_)
        return;
    const QString folded = message.trimmed().toLower();
    const bool noteSaved = folded.contains(QStringLiteral("note saved")) || folded.contains(QStringLiteral("saved to notes"));
    overlayWindow_->showToast(message, noteSaved ? 4.0 : 1.15);
}

}  // namespace ploxen
