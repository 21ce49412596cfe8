// The microphone's results: a completed recording is screened, kept for retry and handed to
// transcription (or dismissed, or ended as a recoverable failure); a failed capture ends the cycle
// with one of its presentations; a locked dictation whose engine stopped on its own keeps going.

#include "dictation/RecordingCycle.h"

#include "audio/AudioRetryCache.h"
#include "audio/DictationAudioService.h"
#include "dictation/CommandHotkeyLifecycleCoordinator.h"
#include "dictation/DictationProcessingRequest.h"
#include "dictation/completion/DictationPresentationCoordinator.h"
#include "input/HotkeyService.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "records/AppNotifications.h"
#include "records/DictationProcessingRecord.h"
#include "records/HistoryEntry.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"
#include "settings/ShortcutCaptions.h"

#include <QPointer>

#include <algorithm>
#include <numeric>

namespace ploxen {

namespace {

using HintStyle = RecordingCyclePresentation::HintStyle;
using PillState = RecordingCyclePresentation::PillState;

void logRecordingCycleCapture(const QString& emoji, const QString& text)
{
    LogLine("[Ploxen]", emoji).text(text);
}

// QString::number keeps six significant digits by default, so 0.123456789 is logged as 0.123457.
QString numberText(double value)
{
    return QString::number(value);
}

}  // namespace

// Tells the caller whether a hands-free dictation is still live. True means the engine's callback
// must be ignored, because capture was already running or has just been restarted; false means the
// callback has to be handled like any other end of recording.
bool RecordingCycle::recoverLockedDictationAfterUnexpectedEngineStop(const QString& source)
{
    if (!ready() || !(s().isRecording && s().isLockedRecording && !services_.hotkeys->isProcessing()))
        return false;
    // If capture is already running again, nothing is restarted, but the answer is still true so
    // that the caller does not end the dictation.
    if (!services_.audio->isCapturing()) {
        logRecordingCycleCapture(QStringLiteral("🛡️"), QStringLiteral("Recovering locked dictation after unexpected engine stop (%1)").arg(source));
        // Set before the restart even though a locked dictation does not depend on a held key. The
        // normal and failed endings set it back to false.
        services_.audio->setHotkeyHeld(true);
        services_.audio->startRecording();
        // The restarted capture keeps the length limit of a hands-free recording.
        services_.audio->enableLockedMode(true, false);
        ui().setLockedLook(true);
        ui().setPillState(PillState::listening);
    }
    return true;
}

// Takes the finished audio through a fixed order: decide whether this callback belongs to the
// cycle, measure the recording, screen it, keep it for retry, then transcribe or wait for the
// provider. Each early return leaves the cycle in a state that another path has already settled or
// will finish.
void RecordingCycle::recordingCompleted(const QByteArray& audioData, const AudioCaptureEvidence& captureEvidence)
{
    // Audio recorded under an account that is no longer current is dropped here, before it can be
    // cached or transcribed.
    if (!ready() || !services_.accountScope->isCurrent(s().dictationAccountLease))
        return;
    // The same callback can arrive after a requested stop, after the engine stopped on its own, or
    // too late. The recording, processing and locked flags tell these cases apart, so they must be
    // read before any of them is changed below.
    switch (RecordingCallbackHandlingPolicy::classify(s().isRecording, services_.hotkeys->isProcessing(), s().isLockedRecording)) {
    case RecordingCallbackHandling::recoverLockedAutoStop:
        if (recoverLockedDictationAfterUnexpectedEngineStop(QStringLiteral("recordingCompleted"))) {
            logRecordingCycleCapture(QStringLiteral("ℹ️"), QStringLiteral("Ignoring locked auto-stop callback and keeping dictation live"));
            return;
        }
        // When recovery declines, the audio is not lost: it goes through the normal handling after
        // the switch.
        break;
    case RecordingCallbackHandling::adoptAutoStop: {
        logRecordingCycleCapture(QStringLiteral("🧭"), QStringLiteral("Adopting recordingCompleted after engine auto-stop (silence while key held)"));
        s().recordingSessionCoordinator.beginProcessing();
        s().isRecording = false;
        s().isLockedRecording = false;
        // From here the recording counts as started by the key, so the retry check further down
        // allows its audio to be kept.
        s().currentRecordingTrigger = RecordingTriggerSource::hotkey;
        setRecordingMenuItem();
        // The stop never ran on this road: the pipeline becomes busy and watched here, so a hung
        // provider cannot keep it busy for ever.
        services_.hotkeys->setProcessing(true);
        control_->beginOverlayCompletionCycle();
        // Needed here for the watchdog, and it must be read before recordingStartTime is reset
        // below. Without a start time the duration is 0.
        const double duration =
            s().recordingStartTime ? std::chrono::duration<double>(now() - *s().recordingStartTime).count() : 0.0;
        s().processingExpectedDurationSeconds = duration;
        startProcessingWatchdog(duration);
        ui().setPillState(PillState::processing);
        break;
    }
    // A late callback returns before the measurements and captures of the current cycle can be
    // overwritten.
    case RecordingCallbackHandling::ignoreStale:
        logRecordingCycleCapture(QStringLiteral("ℹ️"), QStringLiteral("Ignoring stale recordingCompleted callback (isRecording=%1, isProcessing=%2, size=%3)")
                                                          .arg(s().isRecording ? 1 : 0)
                                                          .arg(services_.hotkeys->isProcessing() ? 1 : 0)
                                                          .arg(audioData.size()));
        return;
    case RecordingCallbackHandling::normal:
        break;
    }

    services_.audio->setHotkeyHeld(false);
    s().lastAudioCaptureEvidence = captureEvidence;
    if (DictationPresentationCoordinator* preview = ui().dictationPresentation())
        preview->stopLivePreview(QStringLiteral("recording_completed"));
    const qint64 bytes = audioData.size();
    logRecordingCycleCapture(QStringLiteral("🎵"), QStringLiteral("Recording completed! Audio data size: %1 bytes").arg(bytes));
    // This is the time from the start to this callback, not a length read from the audio. A start
    // at 10.0 with the callback handled at 13.2 gives 3.2 seconds, including any delay before the
    // callback.
    if (s().recordingStartTime) {
        s().lastRecordingDuration = std::chrono::duration<double>(now() - *s().recordingStartTime).count();
        logRecordingCycleCapture(QStringLiteral("⏱"), QStringLiteral("Recording duration: %1s").arg(s().lastRecordingDuration, 0, 'f', 2));
    } else {
        s().lastRecordingDuration = 0;
    }
    // Cleared after both readings, so a later callback cannot measure from this recording's start.
    s().recordingStartTime.reset();
    services_.telemetry->noteAudioReady(bytes, s().lastRecordingDuration);

    // The mode stored with the running transcription is consulted along with the current one,
    // because the current mode may have changed since the recording began. The result selects the
    // screening limits and the road taken below.
    const InputMode mode =
        TranscriptionCompletionModePolicy::resolvedInputMode(s().processing.activeTranscriptionInputMode, s().currentInputMode);
    if (s().processing.activeTranscriptionInputMode && *s().processing.activeTranscriptionInputMode != s().currentInputMode)
        logRecordingCycleCapture(QStringLiteral("🧭"), QStringLiteral("Frozen recording mode %1 overriding drifted currentInputMode %2")
                                                          .arg(toString(mode), toString(s().currentInputMode)));
    // Recordings requested by automation are transcribed but leave nothing in the retry cache.
    const bool storeRetryAudio = s().currentRecordingTrigger != RecordingTriggerSource::qaAutomation;
    const auto& samples = s().audioLevelSamples;
    // The start value 0.0 makes the sum a double; an integer 0 would cut every partial sum down to
    // a whole number. For levels 0.1 and 0.3 the average is 0.2 and the peak 0.3. An empty list
    // gives 0 for both, avoiding a division by zero here and reading past the end below.
    const double tailAverage =
        samples.empty() ? 0.0 : std::accumulate(samples.begin(), samples.end(), 0.0) / double(samples.size());
    const double tailPeak = samples.empty() ? 0.0 : double(*std::max_element(samples.begin(), samples.end()));
    // Judges the evidence of the whole capture, not the tail levels computed above; those serve
    // the log and the dismissal text.
    const TranscriptSanityDecision sanity = TranscriptSanityPolicy::preTranscriptionDecision(captureEvidence);
    const double duration = s().lastRecordingDuration;
    logRecordingCycleCapture(QStringLiteral("🔍"),
                             QStringLiteral("Silent dismiss check: mode=") + toString(mode) + QStringLiteral(" audioData.count=")
                                 + QString::number(bytes) + QStringLiteral(", minAudioSize=") + QString::number(RecordingScreeningPolicy::minimumAudioBytes(mode))
                                 + QStringLiteral(", duration=") + numberText(duration) + QStringLiteral(", minDuration=")
                                 + numberText(RecordingScreeningPolicy::minimumDurationSeconds(mode)) + QStringLiteral(", tailAvgLevel=") + numberText(tailAverage)
                                 + QStringLiteral(", tailPeakLevel=") + numberText(tailPeak) + QStringLiteral(", sessionAvgRMS=")
                                 + numberText(captureEvidence.averageRMS) + QStringLiteral(", sessionPeakRMS=")
                                 + numberText(captureEvidence.peakRMS) + QStringLiteral(", voicedRatio=")
                                 + numberText(captureEvidence.voicedBufferRatio()) + QStringLiteral(", sanity=") + toString(sanity));

    const RecordingScreeningDecision screening = RecordingScreeningPolicy::decide(mode, bytes, duration, sanity);
    const bool dismiss = screening.action == RecordingScreeningDecision::Action::dismiss;
    // The notice does not end the method; a recording from a virtual input goes on through the
    // screening result like any other.
    if (sanity == TranscriptSanityDecision::warnVirtualInput)
        ui().showTransientProcessingInfo(QStringLiteral("Virtual audio input detected. Checking for speech…"), 2.2, HintStyle::notice);
    const bool transcribeFirst = mode == InputMode::dictation || mode == InputMode::meeting;
    logRecordingCycleCapture(QStringLiteral("🔍"), QStringLiteral("shouldDismiss=%1 | transcribeFirst=%2")
                                                      .arg(dismiss ? QStringLiteral("true") : QStringLiteral("false"),
                                                           transcribeFirst ? QStringLiteral("true") : QStringLiteral("false")));

    // Audio long enough to matter but without detected speech is offered for retry, so it has to
    // be cached before the failure is presented.
    if (screening.action == RecordingScreeningDecision::Action::recoverableNoSpeech) {
        // The returned id is ignored on purpose: it is valid even when nothing was stored. Whether
        // the audio was kept shows in currentAudioFileId, which is tested next.
        cacheAudioForRetry(audioData, captureEvidence, storeRetryAudio);
        // Without kept audio there is nothing to retry, and the user is not told there is.
        if (!s().currentAudioFileId) {
            silentDismiss(QStringLiteral("too_quiet"), mode, bytes, tailAverage);
            return;
        }
        logStartupDictationDiagnostics(StartupDictationOutcomeReason::tooQuiet);
        presentRecoverableDictationFailure(QStringLiteral("No speech was detected. Your audio is saved for retry."),
                                           *s().currentAudioFileId, QStringLiteral("reject_no_speech"));
        return;
    }
    // A dismissed recording leaves before the caching step, so its audio cannot be retried.
    if (dismiss) {
        silentDismiss(screening.dismissReason, mode, bytes, tailAverage);
        return;
    }

    // Transcription.
    const QUuid fileId = cacheAudioForRetry(audioData, captureEvidence, storeRetryAudio);
    if (mode == InputMode::dictation) {
        logStartupDictationDiagnostics(StartupDictationOutcomeReason::success);
        // Reuses the running cycle's id, or makes one if none is set. It is stored back at once
        // because the job policies compare the job's cycle with the current one, and a mismatch
        // would make them refuse the job.
        const DictationCycleID cycle = s().currentDictationCycleID.value_or(DictationCycleID());
        s().currentDictationCycleID = cycle;
        s().dictationAccountLease = services_.accountScope->current();
        // Gathers what a later attempt needs, since the captured target and the duration in the
        // shared state may belong to another dictation by then.
        PendingTranscriptionJob job;
        job.audioData = audioData;
        job.audioFileId = fileId;
        job.recordingDurationSeconds = s().lastRecordingDuration;
        job.inputMode = DictationJobInputMode::dictation;
        job.audioEvidence = DictationAudioEvidenceSnapshot{captureEvidence, DictationAudioEvidenceProvenance::captured};
        job.deliveryTarget = s().capturedExternalDeliveryTarget;
        job.deliveryWindow = s().capturedExternalDeliveryWindow;
        job.stage = DictationLifecycleStage::transcribing;
        job.retryAttempt = 0;
        job.retrySource = DictationRetrySource::initialCapture;
        job.requestedAt = wallDate();
        job.cycleID = cycle;
        job.accountLease = services_.accountScope->current();
        // Stored before the provider is checked, so the waiting road finds a job to resume. This
        // is a copy; changes to the local job after this line would not reach it.
        s().processing.pendingTranscriptionJob = job;
        const EffectiveSTTProviderSnapshot provider = services_.registry->effectiveProviderSnapshot();
        // With a provider that is not usable yet, the method ends here and transcribeAudio is left
        // to the resumed job.
        if (!provider.status.isUsable()) {
            logRecordingCycleCapture(QStringLiteral("🧭"), QStringLiteral("Deferring dictation transcription until provider is ready | status=")
                                                              + provider.status.displayText());
            // The stage is set before the wait begins, because a waiting job is accepted only
            // while the lifecycle stage is waitingForProvider.
            control_->setDictationLifecycleStage(DictationLifecycleStage::waitingForProvider, DictationFailureReason::providerPreparing);
            waitForProviderAndResumePendingDictationJob();
            return;
        }
    }
    logRecordingCycleCapture(QStringLiteral("🎯"), QStringLiteral("recordingCompleted: About to call transcribeAudio() with %1 bytes").arg(bytes));
    s().processing.activeTranscriptionInputMode = mode;
    // Just plain dictation is tracked as transcribing; for the other modes the dictation stage
    // goes to idle, with no failure reason.
    control_->setDictationLifecycleStage(mode == InputMode::dictation ? DictationLifecycleStage::transcribing : DictationLifecycleStage::idle,
                                         std::nullopt);
    transcribeAudio(audioData, s().currentDictationCycleID);
    logRecordingCycleCapture(QStringLiteral("🎯"), QStringLiteral("recordingCompleted: transcribeAudio() returned"));
}

// Remembers the audio in memory and, where allowed, in the retry cache. The returned id is fresh
// on each call and does not prove that anything was saved; currentAudioFileId is set when the
// audio went to the cache and empty otherwise.
QUuid RecordingCycle::cacheAudioForRetry(const QByteArray& audioData, const AudioCaptureEvidence& evidence,
                                                        bool storeRetryAudio)
{
    s().lastAudioData = audioData;
    // New audio starts with a clean retry count, so attempts made for the previous recording do
    // not count against it.
    s().retryCount = 0;
    const QUuid fileId = newUuid();
    if (storeRetryAudio && services_.retryCache) {
        s().currentAudioFileId = fileId;
        services_.retryCache->save(audioData, fileId,
                                   DictationAudioEvidenceSnapshot{evidence, DictationAudioEvidenceProvenance::captured}, {},
                                   s().dictationAccountLease);
    } else {
        // Nothing is kept, so nothing may later claim to be saved for retry.
        s().currentAudioFileId.reset();
        logRecordingCycleCapture(QStringLiteral("🧪"), storeRetryAudio
                                                           ? QStringLiteral("No retry cache in this process - skipping retry audio cache")
                                                           : QStringLiteral("QA transcript persistence disabled - skipping retry audio cache"));
    }
    return fileId;
}

// Ends a recording that is too quiet or too short without transcribing it and without an error
// message. Telemetry is closed as cancelled, the mode and trigger return to their defaults, and
// the pill goes back to mini, for quiet audio after a short error look.
void RecordingCycle::silentDismiss(const QString& reason, InputMode mode, qint64 bytes, double tailAverage)
{
    // Holds the id of the cycle ended here, or nothing if none was pending. The delayed steps
    // below need it to stay tied to this cycle.
    const std::optional<DictationCycleID> dismissed = control_->finishActiveCycleIfPending(DictationCycleOutcome::cancelled(reason));
    services_.telemetry->finishLatencyAttemptCancelled(reason);
    // Any reason other than "too_quiet" is reported as too short.
    const bool quiet = reason == QLatin1String("too_quiet");
    if (mode == InputMode::dictation)
        logStartupDictationDiagnostics(quiet ? StartupDictationOutcomeReason::tooQuiet : StartupDictationOutcomeReason::tooShort);
    const QString description = quiet ? QStringLiteral("silent (avg level: %1)").arg(tailAverage, 0, 'f', 4)
                                      : QStringLiteral("short (%1 bytes, %2s)").arg(bytes).arg(s().lastRecordingDuration, 0, 'f', 3);
    logRecordingCycleCapture(QStringLiteral("🤫"), QStringLiteral("Silent dismiss: ") + description + QStringLiteral(" - skip transcription"));
    if (operations_.playErrorSound)
        operations_.playErrorSound();
    // With no cycle to finish, the reset that finishing would bring has to be asked for directly.
    if (!dismissed)
        control_->resetWithoutFinishing(false);
    s().isLockedRecording = false;
    s().currentInputMode = InputMode::dictation;
    s().currentRecordingTrigger = RecordingTriggerSource::hotkey;
    ui().setLockedLook(false);
    s().aiCommandPresentationState = AICommandPresentationState::idle;
    // Uses the mode passed in, because currentInputMode has already been set back to dictation
    // above.
    if ((mode == InputMode::aiCommand || mode == InputMode::agentCommand)) {
        if (dismissed) {
            const DictationCycleID cycle = *dismissed;
            later(Duration::zero(), [this, cycle] {
                // Runs through the control with the dismissed cycle's id, so the clean-up is bound
                // to that cycle and not to whichever one is current when it fires.
                control_->applyPostTerminalEffect(
                    [this] {
                        ui().setNotchAIPresentationPinned(false, QStringLiteral("recordingCompleted_silentDismiss"));
                        ui().hideNotch(true);
                        // The hand-over to the overlay is queued separately so that it follows the
                        // hiding of the notch.
                        later(Duration::zero(), [this] {
                            ui().handAIPresentationToOverlay(QStringLiteral("recordingCompleted_silentDismiss"), std::nullopt);
                        });
                    },
                    cycle);
            });
        }
        resetAIInteraction();
    }
    services_.settings->lastRecordingSilent = true;
    services_.settings->lastTranscriptText = std::nullopt;
    if (quiet) {
        ui().setPillState(PillState::error);
        if (dismissed) {
            const DictationCycleID cycle = *dismissed;
            // The error look stays for 1.25 seconds before the pill shrinks; a recording that was
            // merely short skips it and collapses at once.
            later(secondsToDuration(1.25), [this, cycle] {
                control_->applyPostTerminalEffect([this] { ui().resetPillToMini(false); }, cycle);
            });
        }
    } else {
        ui().resetPillToMini(false);
    }
    postRecordingStateChanged(false, false, true);
    ui().updateWakeWordListeningState(QStringLiteral("recordingCompleted:silentDismiss"));
}

// --- Capture failure ---------------------------------------------------------------------------------

void RecordingCycle::recordingFailed(const RecordingError& error)
{
    if (!ready())
        return;
    // Done ahead of the sorting below, so pending release stops are cancelled even when the
    // callback turns out to be stale.
    if (commandHotkeys_)
        commandHotkeys_->cancelAllReleaseStops();
    const RecordingCallbackHandling handling =
        RecordingCallbackHandlingPolicy::classify(s().isRecording, services_.hotkeys->isProcessing(), s().isLockedRecording);
    // Recovery is attempted just for the locked case, since the second condition is not evaluated
    // otherwise. If it declines, the failure is handled in full below.
    if (handling == RecordingCallbackHandling::recoverLockedAutoStop
        && recoverLockedDictationAfterUnexpectedEngineStop(QStringLiteral("recordingFailed"))) {
        logRecordingCycleCapture(QStringLiteral("ℹ️"), QStringLiteral("Ignoring locked recordingFailed callback and keeping dictation live"));
        return;
    }
    if (handling == RecordingCallbackHandling::ignoreStale) {
        logRecordingCycleCapture(QStringLiteral("ℹ️"), QStringLiteral("Ignoring stale recordingFailed callback: ") + describe(error));
        return;
    }
    services_.audio->setHotkeyHeld(false);
    // The stop did not run on this road, so its state changes are made here. Unlike
    // recordingCompleted, no watchdog is started, because the cycle is finished a few lines below.
    if (handling == RecordingCallbackHandling::adoptAutoStop) {
        logRecordingCycleCapture(QStringLiteral("🧭"), QStringLiteral("Adopting recordingFailed after engine auto-stop (silence while key held)"));
        s().recordingSessionCoordinator.beginProcessing();
        s().isRecording = false;
        s().isLockedRecording = false;
        s().currentRecordingTrigger = RecordingTriggerSource::hotkey;
        setRecordingMenuItem();
    }
    if (DictationPresentationCoordinator* preview = ui().dictationPresentation())
        preview->stopLivePreview(QStringLiteral("recording_failed"));
    LogLine("[Ploxen]", QStringLiteral("❌"), LogLevel::Warning).text(QStringLiteral("Recording failed: ") + describe(error));
    const std::optional<DictationCycleID> finished =
        control_->finishActiveCycleIfPending(DictationCycleOutcome::failed(QStringLiteral("recording_failed")));
    s().lastTranscriptionFailureAt = wallDate();
    s().lastTranscriptionFailureMessage = describe(error);
    if (!finished)
        control_->resetWithoutFinishing(true);
    logStartupDictationDiagnostics(StartupDictationDiagnostics::outcomeReason(error));

    const MicrophoneAuthorizationStatus micStatus = services_.audio->microphoneAuthorizationStatus();
    // The error can hold other kinds than AudioError; the pointer is null for those, and each test
    // below checks it first, so they count as neither a permission nor a short or quiet failure.
    const AudioError* audioError = std::get_if<AudioError>(&error);
    const bool permissionFailure = audioError && *audioError == AudioError::permissionDenied;
    const bool shortOrQuiet = audioError && (*audioError == AudioError::tooShort || *audioError == AudioError::tooQuiet);
    // True for a short or quiet key dictation soon after launch when the microphone has not
    // delivered a single buffer. The press came too early rather than being silent. It has to be
    // worked out before the mode and trigger are reset below.
    const bool coldStart = shortOrQuiet && s().currentInputMode == InputMode::dictation
                           && s().currentRecordingTrigger == RecordingTriggerSource::hotkey
                           && StartupDictationDiagnostics::shouldTrackAttempt(
                               s().startupDictationAttemptCount, std::chrono::duration<double>(now() - s().appLaunchDate).count())
                           && !services_.audio->hasReceivedFirstBuffer();
    if (permissionFailure) {
        logRecordingCycleCapture(QStringLiteral("🧭"), QStringLiteral("Recording failure classified as microphone permission issue | micStatus=%1")
                                                          .arg(int(micStatus)));
        ui().requestMicrophonePermissionsIfNeeded(QStringLiteral("recordingFailed"));
        // This general wording remains when the status is neither undetermined, restricted nor
        // denied.
        QString hint = QStringLiteral("A microphone is needed to transcribe");
        if (micStatus == MicrophoneAuthorizationStatus::notDetermined)
            hint = QStringLiteral("Microphone permission needed: allow Ploxen to transcribe");
        else if (micStatus == MicrophoneAuthorizationStatus::restricted || micStatus == MicrophoneAuthorizationStatus::denied)
            hint = QStringLiteral("Microphone blocked: choose a working input device in your sound settings");
        // Queued rather than shown now, because the pill is reset to mini later in this method.
        later(Duration::zero(), [this, hint] { ui().showTransientProcessingInfo(hint, 2.8, HintStyle::notice); });
    }
    // Read before the start time is cleared in the next statement; it decides further down between
    // an error look and a silent collapse.
    const double heldFor = s().recordingStartTime ? std::chrono::duration<double>(now() - *s().recordingStartTime).count() : 0.0;
    s().recordingStartTime.reset();
    // Taken before the input mode is set back to dictation, after which the command modes could no
    // longer be told apart.
    const bool aiCommand = s().currentInputMode == InputMode::aiCommand || s().currentInputMode == InputMode::agentCommand;
    const bool aiCommandWithoutAudio = aiCommand && shortOrQuiet;

    s().isRecording = false;
    s().isLockedRecording = false;
    s().currentInputMode = InputMode::dictation;
    s().currentRecordingTrigger = RecordingTriggerSource::hotkey;
    setRecordingMenuItem();
    services_.hotkeys->resetState();
    ui().setLockedLook(false);
    // A cold start stays silent because it gets its own hint. A command without audio gets a
    // prompt to try again instead of the sound, and the remaining failures play it.
    if (!coldStart) {
        if (aiCommandWithoutAudio)
            later(Duration::zero(), [this] {
                ui().showTransientProcessingInfo(QStringLiteral("Still listening... try once more."), 1.25, HintStyle::notice);
            });
        else if (operations_.playErrorSound)
            operations_.playErrorSound();
    }
    // An interaction token can exist although the failed recording was not a command, so either
    // one is enough to release the AI surfaces.
    if (aiCommand || s().aiInteractionToken)
        releaseAIPresentationAfterFailure(aiCommand);

    // The order sets the priority: permission, cold start, command without audio, then the time
    // held. A quiet first dictation held for 3 seconds thus gets the wake-up hint, not the error
    // look.
    if (permissionFailure) {
        logRecordingCycleCapture(QStringLiteral("ℹ️"), QStringLiteral("Microphone permission failure - showing standardized info pill"));
        ui().resetPillToMini(false);
    } else if (coldStart) {
        logRecordingCycleCapture(QStringLiteral("🧭"), QStringLiteral("Cold-start dictation primer hint shown instead of error"));
        ui().resetPillToMini(false);
        later(Duration::zero(), [this] {
            ui().showTransientProcessingInfo(QStringLiteral("Ploxen was still waking up. Press %1 once more.").arg(ShortcutCaptions::action(ShortcutAction::pushToTalk)), 1.9, HintStyle::notice);
        });
    } else if (aiCommandWithoutAudio) {
        // The prompt for this case was already queued above, so the pill needs just its reset.
        ui().resetPillToMini(false);
    } else if (heldFor > 2.0) {
        LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Recording held for %1s - showing error").arg(heldFor, 0, 'f', 2));
        ui().setPillState(PillState::error);
        later(Duration::zero(), [this] {
            services_.settings->lastRecordingSilent = true;
            services_.settings->lastTranscriptText = std::nullopt;
        });
        const std::optional<DictationCycleID> cycle = s().currentDictationCycleID;
        // With a known cycle the reset is tied to it. Without one, the pill is reset only if still
        // no cycle exists after the two seconds, so a dictation begun meanwhile keeps its own
        // pill.
        later(std::chrono::seconds(2), [this, cycle] {
            if (cycle)
                control_->applyPostTerminalEffect([this] { ui().resetPillToMini(false); }, *cycle);
            else if (!s().currentDictationCycleID)
                ui().resetPillToMini(false);
        });
    } else {
        logRecordingCycleCapture(QStringLiteral("ℹ️"), QStringLiteral("Recording held for %1s - collapsing silently (no error)").arg(heldFor, 0, 'f', 2));
        ui().resetPillToMini(false);
    }
    ui().updateWakeWordListeningState(QStringLiteral("recordingFailed"));
}

// Releases the notch and hands the AI presentation to the overlay in a queued step, while the
// research session ids are forgotten right away.
void RecordingCycle::releaseAIPresentationAfterFailure(bool)
{
    // Within the queued step the pin is removed before the notch is hidden, and the hand-over
    // comes last.
    later(Duration::zero(), [this] {
        ui().cancelPendingResearchOwnerTransition(QStringLiteral("recording_failed"));
        ui().setNotchAIPresentationPinned(false, QStringLiteral("recording_failed"));
        ui().hideNotch(true);
        ui().handAIPresentationToOverlay(QStringLiteral("recording_failed"), s().aiInteractionToken);
    });
    resetAIInteraction();
    s().currentResearchSessionId.reset();
    s().activeResearchSessionId.reset();
    s().finishedResearchSessionIds.clear();
}

// Ends the cycle as failed while keeping its audio on offer: recoverable pill, retry banner and,
// outside automation, a history entry. The caller must pass the id of audio that was really
// cached, since both banner and history entry refer to it.
void RecordingCycle::presentRecoverableDictationFailure(const QString& message, const QUuid& audioFileId,
                                                        const QString& telemetryReason)
{
    if (!ready())
        return;
    // Read now because the trigger is set back to hotkey below, after which an automation run
    // would look like a user's dictation and be written to the history.
    const bool automation = s().currentRecordingTrigger == RecordingTriggerSource::qaAutomation;
    // Read before the finish below clears the recording-time captures, so the stored record still
    // names the application the text was meant for.
    const std::optional<QString> deliveryTarget =
        s().capturedExternalDeliveryTarget ? std::optional<QString>(s().capturedExternalDeliveryTarget->bundleIdentifier) : std::nullopt;
    // Without a cycle there is nothing to fail, and the method leaves the screen as it is.
    const std::optional<DictationCycleID> cycle = DictationCycleTaskContext::resolve(std::nullopt, s().currentDictationCycleID);
    if (!cycle)
        return;
    // A refused finish stops everything that follows, so the sound, banner and history entry
    // appear only for a cycle this call has ended.
    if (!control_->finishCycle(DictationCycleOutcome::failed(telemetryReason), cycle))
        return;
    control_->stampProgress();
    control_->cancelDictationHeartbeat();
    if (DictationPresentationCoordinator* preview = ui().dictationPresentation())
        preview->rollbackPreviewIfNeeded(QStringLiteral("recoverable_dictation_failure"));
    logRecordingCycleCapture(QStringLiteral("🛟"), QStringLiteral("Recoverable dictation failure: %1 audioFileId=%2")
                                                      .arg(telemetryReason, audioFileId.toString(QUuid::WithoutBraces).toUpper()));
    s().lastTranscriptionFailureAt = wallDate();
    s().lastTranscriptionFailureMessage = message;
    if (operations_.playErrorSound)
        operations_.playErrorSound();
    s().isLockedRecording = false;
    s().currentInputMode = InputMode::dictation;
    s().currentRecordingTrigger = RecordingTriggerSource::hotkey;
    ui().setLockedLook(false);
    ui().cancelLoadingPillSequencer();
    s().visibleAICommandFailureResetToken.reset();
    // Older hints and partial text are cleared before the recoverable pill and the banner are put
    // up, so that clearing does not remove the new presentation.
    ui().resetTransientHintSurfaces(false, true);
    ui().setDetachedProcessingPillEnabled(false);
    ui().clearPartialText();
    ui().setModeBadge(std::nullopt, std::nullopt);
    ui().setPillState(PillState::recoverable);
    showDictationRetryBanner(DictationFailureReason::transcriptionFailed, audioFileId);
    // Automation runs leave the history and the last-transcript settings untouched, while
    // telemetry and the completion notification below are sent for them too.
    if (!automation) {
        // The entry carries placeholder text in place of a transcript, and the audio id links it
        // to the cached recording.
        services_.settings->addHistoryEntry(newUuid(), HistoryEntry::failurePlaceholderText(message), std::nullopt, 0, false,
                                            0.0, audioFileId,
                                            DictationProcessingRecords::recoverableFailure(telemetryReason, deliveryTarget));
        services_.settings->lastRecordingSilent = true;
        services_.settings->lastTranscriptText = std::nullopt;
    }
    services_.telemetry->finishLatencyAttemptWithoutInjection(false, telemetryReason);
    AppNotifications::post(*services_.notifications, AppNotifications::transcriptionCompleted,
                           AppNotifications::TranscriptionCompletion::failed(message, true).userInfo());
    ui().updateWakeWordListeningState(QStringLiteral("recoverableDictationFailure"));
}

}  // namespace ploxen
