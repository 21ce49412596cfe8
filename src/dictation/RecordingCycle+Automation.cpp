// Automation-requested dictations of ready text: no recording, but the same cycle, delivery
// target and completion road as a dictation the user spoke.

#include "dictation/RecordingCycle.h"
#include "dictation/DictationCycleControl.h"
#include "dictation/completion/DictationPresentationCoordinator.h"
#include "input/HotkeyService.h"
#include "records/AudioCaptureEvidence.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Workspace.h"
#include "settings/AccountDataScope.h"
#include "speech/PloxenTranscriptionResult.h"
#include "speech/TranscriptText.h"

namespace ploxen {

// Returns true when an exact editable target was found in the given application. False means
// either that the cycle is not ready, in which case nothing was touched, or that no such target
// was found, in which case the old captures are already cleared.
bool RecordingCycle::captureQAAutomationDeliveryTarget(const RunningApplicationInfo& target)
{
    assertMainThread("RecordingCycle::captureQAAutomationDeliveryTarget");
    if (!ready())
        return false;
    // Clears what an earlier dictation captured before anything new is stored. The delivery window
    // is not filled in again here, so without this step the text could be paired with an old
    // window.
    s().capturedPreferredExternalAppForInjection.reset();
    s().capturedExternalDeliveryTarget.reset();
    s().capturedExternalDeliveryWindow.reset();
    s().capturedHadEditableFocusAtRecordingStart = false;
    s().capturedPreferredExternalAppForInjection = target;
    // Without the capture operation the target stays empty, and the focus flag derived from it
    // below becomes false.
    s().capturedExternalDeliveryTarget =
        operations_.captureExactEditableTarget ? operations_.captureExactEditableTarget(target) : std::nullopt;
    s().capturedHadEditableFocusAtRecordingStart = s().capturedExternalDeliveryTarget.has_value();
    return s().capturedHadEditableFocusAtRecordingStart;
}

// Runs a cycle that begins directly at processing, since the text is already there. It stores the
// application's name and icon but does not capture a delivery target; that is the work of
// captureQAAutomationDeliveryTarget.
bool RecordingCycle::completeQAAutomationDictation(const QString& text, const RunningApplicationInfo& target)
{
    assertMainThread("RecordingCycle::completeQAAutomationDictation");
    if (!ready())
        return false;
    if (DictationPresentationCoordinator* preview = ui().dictationPresentation())
        preview->beginCycle();
    s().capturedFrontAppIcon = operations_.applicationIcon ? operations_.applicationIcon(target) : std::nullopt;
    s().capturedFrontAppName = target.localizedName;
    // There is no audio behind this text, so the id of an earlier recording must not stay attached
    // to the cycle.
    s().currentAudioFileId.reset();
    s().lastRecordingDuration = 0;
    s().currentRecordingTrigger = RecordingTriggerSource::qaAutomation;
    s().currentInputMode = InputMode::dictation;
    s().processing.activeTranscriptionInputMode = InputMode::dictation;
    // The returned id is carried into the context of the hand-off below, which ties the transcript
    // to this cycle.
    const DictationCycleID cycle = control_->beginNewCycle();

    control_->beginOverlayCompletionCycle();
    // Marks the pipeline busy before the transcript is handed off.
    services_.hotkeys->setProcessing(true);
    ui().setDetachedProcessingPillEnabled(false);
    ui().setPillState(RecordingCyclePresentation::PillState::processing);
    ui().setModeBadge(dictationBadgeLabel(), s().capturedFrontAppIcon);
    ui().setProcessingStatus(QStringLiteral("Formatting dictation..."));
    ui().updateWakeWordListeningState(QStringLiteral("qaAutomationDictation"));

    // The automation's text stands in for a recognizer's and is cleaned the same way.
    PloxenTranscriptionResult result;
    result.text = TranscriptText::withoutControls(text);
    result.provider = QStringLiteral("qa-dictation");
    handOffTranscript(result, DictationCycleContext::make(cycle));
    return true;
}

// Sets up the state a cycle would have if a recording of the given length had just ended, leaving
// the audio itself to be supplied afterwards. Returns false if the cycle is not ready or the
// session coordinator refuses.
bool RecordingCycle::beginQAAutomationAudioCycle(double durationSeconds, const RunningApplicationInfo& target)
{
    assertMainThread("RecordingCycle::beginQAAutomationAudioCycle");
    if (!ready())
        return false;
    const DictationCycleID cycle;
    // Backdates the start by the audio's length: with 4.5 seconds of audio and a clock at 100, the
    // recording counts as started at 95.5.
    const SteadyTime startedAt = now() - secondsToDuration(durationSeconds);
    // The coordinator has to pass through both steps, start and processing. If either is refused
    // the session is cancelled and the method returns before the captured and cycle state below is
    // overwritten.
    if (!s().recordingSessionCoordinator.begin(InputMode::dictation, RecordingTriggerSource::qaAutomation, false, false,
                                               cycle.rawValue(), startedAt)
        || !s().recordingSessionCoordinator.beginProcessing()) {
        s().recordingSessionCoordinator.cancel();
        return false;
    }
    if (DictationPresentationCoordinator* preview = ui().dictationPresentation())
        preview->beginCycle();
    // The result is not needed here; the cycle goes on even when no editable target was found.
    captureQAAutomationDeliveryTarget(target);
    s().capturedFrontAppIcon = operations_.applicationIcon ? operations_.applicationIcon(target) : std::nullopt;
    s().capturedFrontAppName = target.localizedName;
    s().currentAudioFileId.reset();
    s().lastRecordingDuration = durationSeconds;
    s().lastAudioCaptureEvidence = AudioCaptureEvidence::empty();
    s().audioLevelSamples = {0.1f};
    s().currentRecordingTrigger = RecordingTriggerSource::qaAutomation;
    s().currentInputMode = InputMode::dictation;
    s().processing.activeTranscriptionInputMode = InputMode::dictation;
    s().currentDictationCycleID = cycle;
    // recordingCompleted drops its audio unless this lease is current, so it has to be taken
    // before the audio arrives.
    s().dictationAccountLease = services_.accountScope->current();
    s().dictationCycleFinalizer.begin(cycle);
    // recordingCompleted measures its duration from this time, which is why the backdated value is
    // stored and not the present one.
    s().recordingStartTime = startedAt;
    // The start time is set although nothing records: the session is already in its processing
    // phase.
    s().isRecording = false;
    s().isLockedRecording = false;
    s().currentRecordingRequiresPhysicalHotkeyRelease = false;

    control_->beginOverlayCompletionCycle();
    services_.hotkeys->setProcessing(true);
    s().processingExpectedDurationSeconds = durationSeconds;
    startProcessingWatchdog(durationSeconds);
    if (operations_.beginLiveSentenceSession)
        operations_.beginLiveSentenceSession();
    ui().setDetachedProcessingPillEnabled(false);
    ui().setTranscribedText(QString());
    ui().setPillState(RecordingCyclePresentation::PillState::processing);
    ui().setModeBadge(dictationBadgeLabel(), s().capturedFrontAppIcon);
    ui().setLockedLook(false);
    ui().setProcessingStatus(QStringLiteral("Transcribing..."));
    ui().updateWakeWordListeningState(QStringLiteral("qaAutomationAudioDictation"));
    return true;
}

}  // namespace ploxen
