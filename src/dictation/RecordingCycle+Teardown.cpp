// Tearing a dictation or an AI presentation down from outside: the user cancels (the pill's
// button, the cancel notification, Escape), the system is about to sleep, or the account changes.
// Each ends a still-running cycle once, as cancelled, and returns everything to rest.

#include "dictation/RecordingCycle.h"

#include "audio/AudioRetryCache.h"
#include "audio/DictationAudioService.h"
#include "dictation/CommandHotkeyLifecycleCoordinator.h"
#include "dictation/completion/DictationPresentationCoordinator.h"
#include "input/HotkeyService.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "records/AppNotifications.h"
#include "records/DictationProcessingRecord.h"
#include "settings/SettingsStore.h"

namespace ploxen {

namespace {

using HintStyle = RecordingCyclePresentation::HintStyle;

void logRecordingCycleTeardown(const QString& emoji, const QString& text)
{
    LogLine("[Ploxen]", emoji).text(text);
}

void cancelTask(std::optional<TaskHandle>& task)
{
    if (task)
        task->cancel();
    task.reset();
}

}  // namespace

bool RecordingCycle::hasActiveAIPresentationState() const
{
    // A hidden pill is AI presentation only while the notch holds the screen in its place. Hidden
    // with nothing shown instead (the launch intro's hold on a desktop without a notch), it has
    // nothing to end, and tearing it down would bring the resting pill out on an Escape meant for
    // a popover; nor is the notch's meeting, timer or due reminder an AI presentation (an Escape
    // during a meeting was meant for a card that came up, or for the meeting).
    return hasAIPresentationWork() || (ready() && ui().isAIPresentationHidden() && ui().isNotchShowingAIPresentation());
}

bool RecordingCycle::hasAIPresentationWork(bool countEndedCommand) const
{
    if (!ready())
        return false;
    // A completion can be pending only for a cycle that was opened: before the first one nothing
    // is pending, and an Escape then belongs to the window it was pressed in.
    const bool completionPending = s().overlayCompletionState == OverlayCompletionState::pending && s().currentDictationCycleID;
    const AICommandPresentationState command = s().aiCommandPresentationState;
    const bool commandCounts = countEndedCommand ? command != AICommandPresentationState::idle
                                                 : command == AICommandPresentationState::running
                                                       || command == AICommandPresentationState::presenting;
    return commandCounts || s().activeResearchSessionId
           || s().currentResearchSessionId || services_.hotkeys->isProcessing() || completionPending
           || s().aiUIOwner == AIUIOwner::notch;
}

void RecordingCycle::handleEscAction(QObject* unclaimedIn)
{
    if (!ready())
        return;
    if (s().isRecording) {
        cancelRecording();
        return;
    }
    // A command waiting for the user's answer to its confirmation: Escape answers no.
    if (control_->isProcessingWatchdogHeld()) {
        ui().declineWaitingConfirmations();
        return;
    }
    if (ui().isResearchPanelVisible()) {
        cancelActiveAIResearch(QStringLiteral("esc_panel"));
        return;
    }
    // One that nothing took in a window of ours, with nothing on screen to end (else the window
    // would not have had it): it was meant for the newest card or panel that came up over that
    // window by itself (an alert that came due), which it puts away, before the state an ended
    // command leaves and before the meeting behind it.
    if (unclaimedIn && ui().handEscapeToWindowThatCameUp(unclaimedIn))
        return;
    if (hasActiveAIPresentationState()) {
        // What an ended command leaves (its state stays until the next recording) shows nothing:
        // an Escape nothing took in a window of ours clears that state and goes on to the meeting
        // behind it, which stops on its first Escape, not on the second.
        const bool onlyAnEndedCommandsState = unclaimedIn && !hasAIPresentationWork(false) && !ui().isNotchShowingAIPresentation();
        if (!onlyAnEndedCommandsState) {
            cancelActiveAIResearch(QStringLiteral("esc"));
            return;
        }
        teardownAIPresentationState();
    }
    if (!ui().isShowingTransientResultState()) {
        // With none up it is the meeting's, which its screen answers when it is that window's. An
        // Escape in another application was that application's.
        if (unclaimedIn)
            AppNotifications::postMeetingEscape(*services_.notifications, unclaimedIn);
        return;
    }
    // Escape puts away what the pill shows, a notice with it.
    ui().dismissToast();
    ui().resetPillToMini(false);
    postTranscriptionCompletedReset();
    ui().updateWakeWordListeningState(QStringLiteral("escDismissTransientResult"));
}

void RecordingCycle::teardownAIPresentationState()
{
    s().researchUIState = ResearchUIState::idle;
    s().aiCommandPresentationState = AICommandPresentationState::idle;
    s().activeResearchSessionId.reset();
    s().currentResearchSessionId.reset();
    resetAIInteraction();
}

void RecordingCycle::cancelActiveAIResearch(const QString& reason)
{
    if (!ready())
        return;
    const bool finished =
        control_->finishActiveCycleIfPending(DictationCycleOutcome::cancelled(QStringLiteral("research_") + reason)).has_value();
    ++s().aiResearchCancelEpoch;
    ui().cancelPendingResearchOwnerTransition(QStringLiteral("cancel_") + reason);
    cancelTask(s().pendingNotchVisibilityGuardTask);
    s().finishedResearchSessionIds.clear();
    s().overlayOnlyResearchSessionIds.clear();
    teardownAIPresentationState();
    s().currentInputMode = InputMode::dictation;
    s().currentRecordingTrigger = RecordingTriggerSource::hotkey;
    if (!finished)
        control_->resetWithoutFinishing(true);
    cancelTask(s().polishTask);
    ui().setNotchAIPresentationPinned(false, QStringLiteral("cancel_") + reason);
    ui().hideNotch(true);
    ui().closeResearchPanel(true);
    ui().closeResearchSummaryPanel();
    ui().setModeBadge(std::nullopt, std::nullopt);
    ui().cancelLoadingPillSequencer();
    s().visibleAICommandFailureResetToken.reset();
    ui().resetTransientHintSurfaces(false, true);
    ui().setDetachedProcessingPillEnabled(false);
    ui().clearPartialText();
    ui().setAIPresentationHidden(false);
    ui().dismissToast();
    ui().resetPillToMini(false);
    resetTransientAudioVisuals();
    postTranscriptionCompletedReset();
    ui().updateWakeWordListeningState(QStringLiteral("cancelActiveAIResearch:") + reason);
}

void RecordingCycle::cancelRecording()
{
    if (!ready())
        return;
    cancelActiveSTTTask();
    LogLine("[Ploxen]", QStringLiteral("❌")).text(QStringLiteral("Cancelling recording"));
    const bool finished =
        control_->finishActiveCycleIfPending(DictationCycleOutcome::cancelled(QStringLiteral("recording_cancelled"))).has_value();
    s().recordingSessionCoordinator.cancel();
    services_.audio->setHotkeyHeld(false);
    if (commandHotkeys_)
        commandHotkeys_->cancelAll();
    if (operations_.playErrorSound)
        operations_.playErrorSound();
    s().isRecording = false;
    s().isLockedRecording = false;
    s().currentRecordingTrigger = RecordingTriggerSource::hotkey;
    setRecordingMenuItem();
    if (!finished)
        control_->resetWithoutFinishing(false);
    cancelTask(s().polishTask);
    services_.audio->cancelRecording();
    s().aiCommandPresentationState = AICommandPresentationState::idle;
    later(Duration::zero(), [this] { ui().handAIPresentationToOverlay(QStringLiteral("cancel_recording"), std::nullopt); });
    resetAIInteraction();
    ui().setLockedLook(false);
    ui().cancelLoadingPillSequencer();
    s().visibleAICommandFailureResetToken.reset();
    ui().resetTransientHintSurfaces(false, true);
    ui().setDetachedProcessingPillEnabled(false);
    // A cancelled recording takes its notices with it.
    ui().dismissToast();
    ui().resetPillToMini(false);
    if (services_.settings->enableNotchCompactPresentation()) {
        later(Duration::zero(), [this] {
            ui().setNotchAIPresentationPinned(false, QStringLiteral("cancel_recording"));
            ui().hideNotch(false);
        });
    }
    if (operations_.resumeMedia)
        operations_.resumeMedia();
    postRecordingStateChanged(false, false, true);
    ui().updateWakeWordListeningState(QStringLiteral("cancelRecording"));
    logRecordingCycleTeardown(QStringLiteral("✅"), QStringLiteral("Recording cancelled - ready for new recording"));
}

void RecordingCycle::prepareForSystemSleep()
{
    if (!ready())
        return;
    const QString reason = QStringLiteral("system_sleep");
    cancelActiveSTTTask();
    logRecordingCycleTeardown(QStringLiteral("🌙"), QStringLiteral("Preparing for system sleep - clearing transient recording state"));

    // What was said so far, and audio already waiting for its transcript, stays reachable after
    // the wake: a running dictation's audio goes to the retry cache rather than being dropped, and
    // a pending job's audio (already there) gets a history entry pointing at it.
    if (s().isRecording && s().currentInputMode == InputMode::dictation)
        keepLiveRecordingForRetry();
    const std::optional<PendingTranscriptionJob> job = s().processing.pendingTranscriptionJob;

    const bool finished = control_->finishActiveCycleIfPending(DictationCycleOutcome::cancelled(reason)).has_value();
    s().recordingSessionCoordinator.cancel();
    services_.audio->setHotkeyHeld(false);
    if (DictationPresentationCoordinator* preview = ui().dictationPresentation())
        preview->stopLivePreview(reason);
    services_.audio->cancelRecording();
    if (commandHotkeys_) {
        commandHotkeys_->cancelPendingStart(CommandHotkeyLifecycleCoordinator::Mode::aiCommand);
        for (const auto mode : {CommandHotkeyLifecycleCoordinator::Mode::agentCommand, CommandHotkeyLifecycleCoordinator::Mode::translate}) {
            if (commandHotkeys_->hasPendingStart(mode))
                LogLine(mode == CommandHotkeyLifecycleCoordinator::Mode::agentCommand ? QStringLiteral("[Ploxen][AGENT_CYCLE]")
                                                                                      : QStringLiteral("[Ploxen][TRANSLATE_CYCLE]"),
                        QStringLiteral("🧭"))
                    .text(QStringLiteral("pending_start_cancel reason=") + reason);
            commandHotkeys_->cancelPendingStart(mode);
        }
        commandHotkeys_->cancelAllReleaseStops();
    }
    ui().cancelPendingResearchOwnerTransition(reason);
    cancelTask(s().pendingNotchVisibilityGuardTask);
    cancelTask(s().polishTask);
    if (job && s().currentAudioFileId == job->audioFileId && job->accountLease == s().dictationAccountLease)
        keepPendingAudioReachable(*job);
    s().processing.pendingTranscriptionJob.reset();
    s().pendingRecordingStart.reset();
    if (!finished) {
        s().capturedPreferredExternalAppForInjection.reset();
        s().capturedExternalDeliveryTarget.reset();
        s().capturedExternalDeliveryWindow.reset();
        s().capturedHadEditableFocusAtRecordingStart = false;
    }
    s().isRecording = false;
    s().isLockedRecording = false;
    s().recordingStartTime.reset();
    s().currentInputMode = InputMode::dictation;
    s().currentRecordingTrigger = RecordingTriggerSource::hotkey;
    if (!finished)
        s().overlayCompletionState = OverlayCompletionState::finished;
    teardownAIPresentationState();
    s().overlayOnlyResearchSessionIds.clear();
    s().finishedResearchSessionIds.clear();
    if (!finished) {
        services_.hotkeys->setProcessing(false);
        services_.hotkeys->resetState();
        control_->cancelProcessingWatchdog();
        control_->resetPendingDictationProcessingState();
    }
    setRecordingMenuItem();
    ui().setNotchAIPresentationPinned(false, reason);
    ui().hideNotch(true);
    ui().closeResearchPanel(false);
    ui().closeResearchSummaryPanel();
    ui().setLockedLook(false);
    ui().setAIPresentationHidden(false);
    ui().setModeBadge(std::nullopt, std::nullopt);
    ui().clearPartialText();
    ui().cancelLoadingPillSequencer();
    s().visibleAICommandFailureResetToken.reset();
    ui().resetTransientHintSurfaces(false, true);
    ui().setDetachedProcessingPillEnabled(false);
    ui().dismissToast();
    ui().resetPillToMini(false);
    resetTransientAudioVisuals();
    postRecordingStateChanged(false, false, true);
    ui().updateWakeWordListeningState(reason);
}

QString RecordingCycle::keptAcrossSleepTranscriptionText()
{
    return HistoryEntry::failurePlaceholderText(QStringLiteral("Interrupted by sleep. Your audio is saved for retry."));
}

QString RecordingCycle::keptAcrossSleepRecordingText()
{
    return HistoryEntry::failurePlaceholderText(QStringLiteral("Recording interrupted by sleep. Your audio is saved for retry."));
}

void RecordingCycle::addInterruptedDictationToHistory(const QString& text, const QUuid& audioFileId, double durationSeconds,
                                                      const std::optional<ExactTextReplacementTarget>& deliveryTarget)
{
    DictationProcessingRecord record;
    record.route = DictationProcessingRoute::other;
    record.backend = QStringLiteral("blocked_before_delivery");
    record = record.recordingFallback(QStringLiteral("system_sleep"));
    if (deliveryTarget)
        record.deliveryTargetBundleIdentifier = deliveryTarget->bundleIdentifier;
    record.deliveryResult = TextDeliveryResult::blocked;
    services_.settings->addHistoryEntry(newUuid(), text, std::nullopt, 0, false, durationSeconds, audioFileId, record);
    logRecordingCycleTeardown(QStringLiteral("🌙"), QStringLiteral("Dictation kept for retry across sleep audioFileId=")
                                                        + audioFileId.toString(QUuid::WithoutBraces).toUpper());
}

void RecordingCycle::keepPendingAudioReachable(const PendingTranscriptionJob& job)
{
    // The audio is already in the retry cache; the history entry makes it findable for a retry.
    addInterruptedDictationToHistory(keptAcrossSleepTranscriptionText(), job.audioFileId, job.recordingDurationSeconds, job.deliveryTarget);
}

void RecordingCycle::keepLiveRecordingForRetry()
{
    if (!services_.retryCache || s().currentRecordingTrigger == RecordingTriggerSource::qaAutomation)
        return;
    // Only what the stop would have kept: at least its one-second threshold.
    const std::optional<QByteArray> audio = services_.audio->snapshotWAVDataForLivePreview(1.0);
    if (!audio)
        return;
    const QUuid audioFileId = newUuid();
    services_.retryCache->save(*audio, audioFileId, DictationAudioEvidenceSnapshot::legacyUnknown(), {}, s().dictationAccountLease);
    const double duration = s().recordingStartTime ? std::chrono::duration<double>(now() - *s().recordingStartTime).count() : 0.0;
    addInterruptedDictationToHistory(keptAcrossSleepRecordingText(), audioFileId, duration, s().capturedExternalDeliveryTarget);
}

void RecordingCycle::handleAccountDataChanged()
{
    if (!ready())
        return;
    const QString reason = QStringLiteral("account_changed");
    cancelPendingRecordingStart(reason);
    if (commandHotkeys_) {
        commandHotkeys_->cancelPendingStart(CommandHotkeyLifecycleCoordinator::Mode::aiCommand);
        for (const auto mode : {CommandHotkeyLifecycleCoordinator::Mode::agentCommand, CommandHotkeyLifecycleCoordinator::Mode::translate}) {
            if (commandHotkeys_->hasPendingStart(mode))
                LogLine(mode == CommandHotkeyLifecycleCoordinator::Mode::agentCommand ? QStringLiteral("[Ploxen][AGENT_CYCLE]")
                                                                                      : QStringLiteral("[Ploxen][TRANSLATE_CYCLE]"),
                        QStringLiteral("🧭"))
                    .text(QStringLiteral("pending_start_cancel reason=") + reason);
            commandHotkeys_->cancelPendingStart(mode);
        }
    }
    if (s().isRecording || services_.hotkeys->isProcessing() || s().processing.pendingTranscriptionJob)
        cancelRecording();
    cancelActiveSTTTask();
    cancelTask(s().polishTask);
    ++s().aiResearchCancelEpoch;
    s().currentDictationCycleID.reset();
    ui().closeResearchPanel(false);
    s().processing.pendingTranscriptionJob.reset();
    s().lastAudioData.reset();
    s().currentAudioFileId.reset();
    s().recentDictationDecisionBuffer.reset();
    s().capturedPreferredExternalAppForInjection.reset();
    s().capturedExternalDeliveryTarget.reset();
    s().capturedExternalDeliveryWindow.reset();
    s().capturedHadEditableFocusAtRecordingStart = false;
    // A notice of the other account's dictation does not stay on.
    ui().dismissToast();
}

}  // namespace ploxen
