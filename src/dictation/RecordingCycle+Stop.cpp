// Stopping a recording (dropping one too short to process, or moving it into processing), and the
// processing watchdog with its forced reset.

#include "dictation/RecordingCycle.h"

#include "audio/DictationAudioService.h"
#include "dictation/CommandHotkeyLifecycleCoordinator.h"
#include "dictation/completion/DictationPresentationCoordinator.h"
#include "diagnostics/ProcessingWatchdogPolicy.h"
#include "input/HotkeyService.h"
#include "platform/Log.h"
#include "settings/SettingsStore.h"

#include <QPointer>

#include <cmath>

namespace ploxen {

namespace {

using HintStyle = RecordingCyclePresentation::HintStyle;

void logRecordingCycleStop(const QString& emoji, const QString& text)
{
    LogLine("[Ploxen]", emoji).text(text);
}

// The tag becomes a second bracket after the app name, so "AI_UI" gives the prefix
// "[Ploxen][AI_UI]".
void logRecordingCycleAI(const QString& tag, const QString& text)
{
    LogLine(QStringLiteral("[Ploxen][%1]").arg(tag), QStringLiteral("🧭")).text(text);
}

// A recording shorter than this is dropped without processing; one exactly as long is processed.
double shortDismissThreshold(InputMode mode)
{
    switch (mode) {
    case InputMode::dictation:
    case InputMode::meeting:
        return 1.0;
    case InputMode::translate:
    case InputMode::aiCommand:
    case InputMode::agentCommand:
        return 0.22;
    }
    // Reached only for a value outside the enumerators; it falls back to the longer limit. The
    // switch has no default label, so compilers that check enum switches can point out a new mode.
    return 1.0;
}

// Translate is not an AI mode here, although it shares the 0.22 limit with the two command modes.
bool isAIMode(InputMode mode)
{
    return mode == InputMode::aiCommand || mode == InputMode::agentCommand;
}

// Shortens a token for log lines: one that starts with 3f2a9c10 is logged as "3F2A9C10", and a
// missing one as "none".
QString tokenPrefix(const std::optional<QUuid>& token)
{
    return token ? token->toString(QUuid::WithoutBraces).toUpper().left(8) : QStringLiteral("none");
}

// Converts to seconds with a millisecond fraction, so 1500 ms after the epoch gives 1.5. A missing
// time gives 0.0, which is why startedAt=0.000 in the log means that no start was recorded.
double epochSeconds(const std::optional<QDateTime>& time)
{
    return time ? double(time->toMSecsSinceEpoch()) / 1000.0 : 0.0;
}

// These strings go to telemetry, apart from the toString() names used in the logs, so a changed
// spelling splits the recorded values. A value outside the enumerators gives a null string.
QString latencyModeLabel(InputMode mode)
{
    switch (mode) {
    case InputMode::dictation:
        return QStringLiteral("dictation");
    case InputMode::translate:
        return QStringLiteral("translate");
    case InputMode::aiCommand:
        return QStringLiteral("ai_command");
    case InputMode::agentCommand:
        return QStringLiteral("agent_command");
    case InputMode::meeting:
        return QStringLiteral("meeting");
    }
    return {};
}

QString latencyTriggerLabel(RecordingTriggerSource trigger)
{
    switch (trigger) {
    case RecordingTriggerSource::hotkey:
        return QStringLiteral("hotkey");
    case RecordingTriggerSource::wakeWord:
        return QStringLiteral("wake_word");
    case RecordingTriggerSource::qaAutomation:
        return QStringLiteral("qa_automation");
    }
    return {};
}

}  // namespace

// Asks the session coordinator to move to processing, brings the mode and trigger in the state in
// line with its snapshot, clears the recording flags, and then takes one of two paths by duration.
// A call while nothing is recording does nothing.
void RecordingCycle::stopRecording()
{
    if (!ready() || !s().isRecording)
        return;
    // This comes before any state is changed: when the coordinator refuses, the early return
    // leaves the recording flags, the audio service and the hotkeys as they were.
    const std::optional<RecordingSessionSnapshot<InputMode, RecordingTriggerSource>> session =
        s().recordingSessionCoordinator.beginProcessing();
    if (!session) {
        logRecordingCycleStop(QStringLiteral("🧭"), QStringLiteral("stopRecording ignored by session coordinator phase=%1")
                                                       .arg(toString(s().recordingSessionCoordinator.phase())));
        return;
    }
    // The session's snapshot wins over the state. Both paths below take the mode from the state,
    // and telemetry takes the trigger from it, so a drifted value would process or label the
    // recording as something else.
    if (session->mode != s().currentInputMode || session->trigger != s().currentRecordingTrigger) {
        logRecordingCycleStop(QStringLiteral("🧭"), QStringLiteral("Recording session snapshot restored drifted mode/trigger before stop"));
        s().currentInputMode = session->mode;
        s().currentRecordingTrigger = session->trigger;
    }
    // The command hotkey coordinator is optional. Release stops it still has pending are dropped,
    // because this call is already stopping the recording.
    if (commandHotkeys_)
        commandHotkeys_->cancelAllReleaseStops();
    services_.audio->setHotkeyHeld(false);
    if (DictationPresentationCoordinator* preview = ui().dictationPresentation())
        preview->stopLivePreview(QStringLiteral("stop_recording"));

    // The coordinator measures the recording up to now() and asks the callback for the limit that
    // belongs to the mode it passes in.
    const auto decision = s().recordingSessionCoordinator.stopDecision(now(), [](const InputMode& mode) {
        return shortDismissThreshold(mode);
    });
    if (!decision) {
        logRecordingCycleStop(QStringLiteral("🧭"), QStringLiteral("stopRecording missing frozen stop decision"));
        return;
    }
    const double duration = decision->duration;
    // Cleared before either path runs, so that a further stopRecording() call returns at its first
    // check.
    s().isRecording = false;
    s().isLockedRecording = false;
    s().currentRecordingRequiresPhysicalHotkeyRelease = false;
    setRecordingMenuItem();
    logRecordingCycleStop(QStringLiteral("⏹️"), QStringLiteral("Stopping recording (duration: %1s)...").arg(duration, 0, 'f', 2));

    // For example, 0.6 s of dictation is below 1.0 and is dismissed, while 0.6 s of an AI command
    // is above 0.22 and gets processed.
    if (decision->shouldDismissWithoutProcessing())
        shortDismiss(duration, s().currentInputMode);
    else
        beginProcessingAfterStop(duration);
}

// Ends the cycle as cancelled, discards the audio and puts the mode, trigger and captured targets
// back to their defaults. UI work that belongs to the ended cycle is handed to later() together
// with that cycle's ID, not run in place.
void RecordingCycle::shortDismiss(double duration, InputMode mode)
{
    logRecordingCycleStop(QStringLiteral("🤫"), QStringLiteral("Very short recording (%1s) - silent dismiss (no processing)").arg(duration, 0, 'f', 2));
    const bool aiMode = isAIMode(mode);
    // Asked once, up front, because the answer depends on the current input mode, which is set
    // back to dictation further down. A later call could give a different result for the same
    // dismissal.
    const bool preserveNotch = shouldPreserveNotchForActiveAICycle();
    const QString reason = aiMode ? QStringLiteral("released_transient_filtered") : QStringLiteral("shortDismiss_dictation");
    // Holds an ID only if a cycle was still pending. Without one, the hint, the research
    // cancellation and the notch hiding below are all skipped.
    const std::optional<DictationCycleID> dismissed = control_->finishActiveCycleIfPending(DictationCycleOutcome::cancelled(reason));

    const double stoppedAt = double(services_.scheduler->clock().wallNow().toMSecsSinceEpoch()) / 1000.0;
    logRecordingCycleAI(QStringLiteral("AI_CYCLE"), QStringLiteral("phase=stop mode=%1 duration=%2 dismissReason=%3 startedAt=%4 stoppedAt=%5")
                                                        .arg(mode == InputMode::aiCommand ? QStringLiteral("aiCommand") : QStringLiteral("dictation"))
                                                        .arg(duration, 0, 'f', 3)
                                                        .arg(reason)
                                                        .arg(epochSeconds(s().aiCommandCycleStartedAt), 0, 'f', 3)
                                                        .arg(stoppedAt, 0, 'f', 3));
    logRecordingCycleAI(QStringLiteral("AI_UI"), QStringLiteral("stop currentInputMode=") + toString(mode));
    // Passed to later() so that the logged notch state reflects the changes made in the rest of
    // this function.
    later(Duration::zero(), [this] {
        logRecordingCycleAI(QStringLiteral("AI_UI"), QStringLiteral("shortDismiss notchState=%1 notchVisible=%2")
                                                         .arg(ui().notchStateDescription())
                                                         .arg(ui().isNotchCompactVisible() ? 1 : 0));
    });
    // AI modes answer a too short press with a brief hint and no sound; the other modes play the
    // stop sound, if one is set, and show no hint.
    if (aiMode) {
        if (dismissed) {
            // The lambda needs its own copy of the ID, since the local optional is gone once this
            // function returns.
            const DictationCycleID cycle = *dismissed;
            later(Duration::zero(), [this, cycle] {
                control_->applyPostTerminalEffect(
                    [this] { ui().showTransientProcessingInfo(QStringLiteral("Still listening..."), 1.1, HintStyle::notice); }, cycle);
            });
        }
    } else if (operations_.playStopSound) {
        operations_.playStopSound();
    }
    // Unlike the processing path, which calls stopRecording(), this cancels the capture, so the
    // short audio is not passed on.
    services_.audio->cancelRecording();
    if (operations_.resumeMedia)
        operations_.resumeMedia();

    // When another AI interaction still occupies the notch, the overlay, partial text, badge and
    // pill are left alone, so that a stray short press does not wipe its display.
    if (preserveNotch) {
        logRecordingCycleAI(QStringLiteral("AI_UI"), QStringLiteral("preserving active AI notch during dictation short-dismiss token=")
                                                         + tokenPrefix(s().aiInteractionToken));
    } else {
        if (aiMode && dismissed) {
            const DictationCycleID cycle = *dismissed;
            later(Duration::zero(), [this, cycle] {
                control_->applyPostTerminalEffect([this] { cancelActiveAIResearch(QStringLiteral("short_dismiss_ai")); }, cycle);
            });
        }
        // The handover needs the current interaction token, so it must stay ahead of the
        // resetAIInteraction() calls below.
        ui().handAIPresentationToOverlay(QStringLiteral("short_dismiss"), s().aiInteractionToken);
        ui().clearPartialText();
        ui().setModeBadge(std::nullopt, std::nullopt);
        ui().setPillState(RecordingCyclePresentation::PillState::mini);
    }
    // Back to the defaults for the next recording. The checks below use the local aiMode, which
    // was worked out from the mode argument and is not affected by this.
    s().currentInputMode = InputMode::dictation;
    s().currentRecordingTrigger = RecordingTriggerSource::hotkey;
    s().processing.activeTranscriptionInputMode.reset();
    if (aiMode) {
        resetAIInteraction();
        s().aiCommandCycleStartedAt.reset();
    }
    // The notch is hidden only if the compact presentation is enabled, no other interaction needs
    // it, and a cycle was really ended here.
    if (services_.settings->enableNotchCompactPresentation() && !preserveNotch && dismissed) {
        const DictationCycleID cycle = *dismissed;
        later(Duration::zero(), [this, cycle] {
            control_->applyPostTerminalEffect(
                [this] {
                    ui().setNotchAIPresentationPinned(false, QStringLiteral("short_dismiss"));
                    ui().hideNotch(false);
                },
                cycle);
        });
    }
    postRecordingStateChanged(false, false, true);
    ui().updateWakeWordListeningState(QStringLiteral("stopRecording:shortDismiss"));
    s().aiCommandCycleStartedAt.reset();
    // A short dictation made while an AI interaction is running must not reset that interaction.
    if (!preserveNotch)
        resetAIInteraction();
    // These describe where the dropped recording's text would have gone. Left in place, they could
    // direct a later result to the wrong app or window. The processing path leaves them set.
    s().capturedPreferredExternalAppForInjection.reset();
    s().capturedExternalDeliveryTarget.reset();
    s().capturedExternalDeliveryWindow.reset();
    s().capturedHadEditableFocusAtRecordingStart = false;
}

// Prepares everything the processing phase relies on (token, hotkey flag, watchdog, UI, telemetry)
// and stops the audio capture only near the end, so that this state is in place before the audio
// is handed on.
void RecordingCycle::beginProcessingAfterStop(double duration)
{
    const InputMode mode = s().currentInputMode;
    const bool aiMode = isAIMode(mode);
    if (aiMode) {
        // The overlay handover below and shouldPreserveNotchForActiveAICycle() both depend on this
        // token; without one, the running command would not count as an active AI interaction.
        if (!s().aiInteractionToken) {
            s().aiInteractionToken = newUuid();
            LogLine("[Ploxen][AI_UI]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("stopRecording recovered missing aiInteractionToken -> ") + tokenPrefix(s().aiInteractionToken));
        }
        const double stoppedAt = double(services_.scheduler->clock().wallNow().toMSecsSinceEpoch()) / 1000.0;
        logRecordingCycleAI(QStringLiteral("AI_CYCLE"),
                            QStringLiteral("phase=stop mode=aiCommand duration=%1 dismissReason=none startedAt=%2 stoppedAt=%3 token=%4")
                                .arg(duration, 0, 'f', 3)
                                .arg(epochSeconds(s().aiCommandCycleStartedAt), 0, 'f', 3)
                                .arg(stoppedAt, 0, 'f', 3)
                                .arg(tokenPrefix(s().aiInteractionToken)));
        logRecordingCycleAI(QStringLiteral("AI_UI"), QStringLiteral("stop currentInputMode=") + toString(mode));
        // Reset only after the log line above has used it.
        s().aiCommandCycleStartedAt.reset();
    }
    // Must come before the watchdog starts: a tick that finds the hotkey service not processing
    // cancels the watchdog.
    services_.hotkeys->setProcessing(true);
    control_->beginOverlayCompletionCycle();
    ui().updateWakeWordListeningState(QStringLiteral("stopRecording"));
    s().processingExpectedDurationSeconds = duration;
    startProcessingWatchdog(duration);
    ui().setTranscribedText(QString());
    // An AI command goes on in the overlay, so the notch is unpinned and hidden before the
    // presentation is handed over with its token.
    if (aiMode) {
        ui().setNotchAIPresentationPinned(false, QStringLiteral("ai_release_overlay_only"));
        ui().hideNotch(true);
        ui().handAIPresentationToOverlay(QStringLiteral("release_overlay_only"), s().aiInteractionToken);
    }
    ui().setPillState(RecordingCyclePresentation::PillState::processing);
    // Only dictation shows a badge, with the icon of the app captured as frontmost; every other
    // mode clears it.
    if (mode == InputMode::dictation)
        ui().setModeBadge(dictationBadgeLabel(), s().capturedFrontAppIcon);
    else
        ui().setModeBadge(std::nullopt, std::nullopt);
    ui().setLockedLook(false);
    if (operations_.resumeMedia)
        operations_.resumeMedia();
    postRecordingStateChanged(false, false, false);
    // Begun before the audio is stopped, so that the stop falls within the measured attempt. The
    // cycle ID is left out when there is no current cycle.
    services_.telemetry->beginLatencyAttempt(latencyModeLabel(mode), latencyTriggerLabel(s().currentRecordingTrigger),
                                             operations_.launchOrigin ? operations_.launchOrigin() : QStringLiteral("noncanonical"),
                                             s().currentDictationCycleID ? std::optional<QUuid>(s().currentDictationCycleID->rawValue())
                                                                         : std::nullopt);
    services_.audio->stopRecording();
    logRecordingCycleStop(QStringLiteral("⏹️"), QStringLiteral("Recording stopped at %1")
                                                   .arg(double(services_.scheduler->clock().wallNow().toMSecsSinceEpoch()) / 1000.0, 0, 'f', 3));
    logRecordingCycleStop(QStringLiteral("⏱️"), QStringLiteral("[TIMING] Recording END → Starting transcription flow..."));
}

// --- The processing watchdog ---------------------------------------------------------------------------

void RecordingCycle::startProcessingWatchdog(double expectedDurationSeconds)
{
    if (!ready())
        return;
    // Ends an earlier chain first; otherwise two chains could tick side by side, with only the
    // newer one reachable through the stored handle.
    control_->cancelProcessingWatchdog();
    control_->cancelDictationHeartbeat();
    const SteadyTime startedAt = now();
    // Both times start equal, so the stall check counts from now and not from the progress of an
    // earlier cycle.
    s().processingStartedAt = startedAt;
    s().processingLastProgressAt = startedAt;
    const double stallLimit = ProcessingWatchdogPolicy::stallTimeoutSeconds;
    // The stall limit is the same for every recording, while this one is worked out from the
    // length of the recording.
    const double wallLimit = ProcessingWatchdogPolicy::maxWallTimeSeconds(expectedDurationSeconds);
    logRecordingCycleStop(QStringLiteral("⏰"), QStringLiteral("Starting processing watchdog (stall=%1s, max=%2s, expected=%3s)")
                                                   .arg(qint64(stallLimit))
                                                   .arg(qint64(wallLimit))
                                                   .arg(expectedDurationSeconds, 0, 'f', 1));
    scheduleWatchdogTick(startedAt, stallLimit, expectedDurationSeconds, wallLimit);
}

void RecordingCycle::scheduleWatchdogTick(SteadyTime startedAt, double stallLimit, double expectedDuration, double wallLimit)
{
    // A repeating 1 s tick: each firing schedules the next under the handle the state keeps, so that
    // cancelling the watchdog stops the chain, also from inside a tick.
    QPointer<RecordingCycle> self(this);
    s().processingWatchdogTimer =
        services_.scheduler->schedule(std::chrono::seconds(1), [self, startedAt, stallLimit, expectedDuration, wallLimit] {
            // Returning here schedules no further tick, so the chain ends by itself once the
            // object is destroyed or no longer ready.
            if (!self || !self->ready())
                return;
            // The next tick is scheduled before the check runs. In the reverse order, a check that
            // cancels the watchdog would be followed by a new tick, and the chain would go on.
            self->scheduleWatchdogTick(startedAt, stallLimit, expectedDuration, wallLimit);
            self->watchdogTick(startedAt, stallLimit, expectedDuration, wallLimit);
        });
}

// Passes over the checks while processing is over or held, applies a separate limit during a
// managed cloud phase, and otherwise tests first for missing progress and then for total time.
void RecordingCycle::watchdogTick(SteadyTime timerStartedAt, double stallLimit, double expectedDuration, double wallLimit)
{
    if (!services_.hotkeys->isProcessing()) {
        control_->cancelProcessingWatchdog();
        return;
    }
    // The user is deciding on a confirmation the cycle asked for: nothing is stalled.
    if (control_->isProcessingWatchdogHeld())
        return;
    const SteadyTime current = now();
    // While a managed cloud phase is running, only its own limit counts, measured from the start
    // of that phase. The return skips the stall and total time checks even when the limit has not
    // been reached.
    if (s().managedCloudPhaseStartedAt) {
        if (std::chrono::duration<double>(current - *s().managedCloudPhaseStartedAt).count()
            > ProcessingWatchdogPolicy::managedCloudWallTimeSeconds)
            forceResetProcessingState(QStringLiteral("managed cloud max wall time exceeded"));
        return;
    }
    // The times in the state take precedence; the time the chain was started with serves only when
    // they are unset.
    const SteadyTime startedAt = s().processingStartedAt.value_or(timerStartedAt);
    const SteadyTime lastProgress = s().processingLastProgressAt.value_or(startedAt);
    const double sinceProgress = std::chrono::duration<double>(current - lastProgress).count();
    const double sinceStart = std::chrono::duration<double>(current - startedAt).count();
    // Progress restarts this count but not the total. With a stall limit of 30, progress at 100 s
    // and a tick at 120 s, 20 passes here, while the full 120 is still held against wallLimit. If
    // both limits are exceeded, the stall is the reported reason.
    if (sinceProgress > stallLimit) {
        forceResetProcessingState(QStringLiteral("stalled %1s (expected %2s)").arg(qint64(sinceProgress)).arg(expectedDuration, 0, 'f', 1));
    } else if (sinceStart > wallLimit) {
        forceResetProcessingState(
            QStringLiteral("max wall time exceeded %1s (expected %2s)").arg(qint64(sinceStart)).arg(expectedDuration, 0, 'f', 1));
    }
}

// Chooses the mildest way out that fits: fail a running managed cloud transcription as retryable,
// fail any other active dictation stage as retryable, or, with the stage idle, reset the whole
// cycle. Does nothing if processing has already ended.
void RecordingCycle::forceResetProcessingState(const QString& reason)
{
    if (!ready() || !services_.hotkeys->isProcessing())
        return;
    // The cycle's audio having gone to the managed cloud stays known after its transcript came
    // back (it is never sent again); the watchdog blames that transcription only while its task
    // still runs, never the command the transcript went on to.
    if (s().managedSTTCycleID && s().managedSTTCycleID == s().currentDictationCycleID && s().activeSTTTask) {
        LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Processing watchdog stopped the managed cloud transcription (") + reason + QLatin1Char(')'));
        // The task is cancelled before the failure is handled, so that it is no longer running
        // when the retryable state is set up.
        cancelActiveSTTTask();
        handleRetryableDictationFailure(classifyDictationFailureReason(std::nullopt, reason), std::nullopt);
        return;
    }
    // A stage other than idle means that dictation work is in progress, so the failure handler
    // takes over and the full reset below is not reached.
    if (s().processing.stage != DictationLifecycleStage::idle) {
        const DictationFailureReason classified = classifyDictationFailureReason(std::nullopt, reason);
        LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Processing watchdog routed through retryable dictation handler (%1)").arg(toString(classified)));
        handleRetryableDictationFailure(classified, std::nullopt);
        return;
    }
    LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Processing watchdog triggered -> force reset (") + reason + QLatin1Char(')'));
    // Copied before the cycle is finished, because the deferred pill reset at the end needs to
    // know which cycle it belongs to.
    const std::optional<DictationCycleID> resetCycle = s().currentDictationCycleID;
    // With no pending cycle to mark as failed, the control is still reset, just without recording
    // an outcome.
    if (!control_->finishActiveCycleIfPending(DictationCycleOutcome::failed(QStringLiteral("processing_watchdog"))))
        control_->resetWithoutFinishing(true);
    s().isLockedRecording = false;
    s().currentInputMode = InputMode::dictation;
    s().currentRecordingTrigger = RecordingTriggerSource::hotkey;
    later(Duration::zero(), [this] {
        ui().cancelPendingResearchOwnerTransition(QStringLiteral("force_reset"));
        s().currentResearchSessionId.reset();
        s().activeResearchSessionId.reset();
    });
    resetAIInteraction();
    ui().handAIPresentationToOverlay(QStringLiteral("force_reset"), std::nullopt);
    ui().setLockedLook(false);
    later(Duration::zero(), [this] { ui().setNotchAIPresentationPinned(false, QStringLiteral("force_reset")); });
    // Cancelled before the handle is released; afterwards there would be nothing left here to
    // cancel it through.
    if (s().polishTask)
        s().polishTask->cancel();
    s().polishTask.reset();
    later(Duration::zero(), [this, resetCycle] {
        const auto resetPill = [this] {
            ui().resetPillToMini(false);
            resetTransientAudioVisuals();
            ui().updateWakeWordListeningState(QStringLiteral("forceResetProcessingState"));
        };
        // With a known cycle, the reset is tied to its ID. Without one, it runs only if there is
        // still no current cycle, so that a recording begun in the meantime keeps its pill.
        if (resetCycle)
            control_->applyPostTerminalEffect(resetPill, *resetCycle);
        else if (!s().currentDictationCycleID)
            resetPill();
    });
}

// Tells whether the notch belongs to an AI interaction other than the recording being stopped. It
// needs an interaction token, and an AI command recording always gets false, since the notch is
// then its own.
bool RecordingCycle::shouldPreserveNotchForActiveAICycle() const
{
    if (!state_ || s().currentInputMode == InputMode::aiCommand || !s().aiInteractionToken)
        return false;
    // A command that is running or showing its result, or an open research session, is enough to
    // keep the notch.
    if (s().aiCommandPresentationState == AICommandPresentationState::running
        || s().aiCommandPresentationState == AICommandPresentationState::presenting || s().activeResearchSessionId)
        return true;
    // Otherwise the notch is kept only while processing is under way. A short dismissal never sets
    // that flag itself, so here it stems from earlier work.
    return services_.hotkeys->isProcessing();
}

}  // namespace ploxen
