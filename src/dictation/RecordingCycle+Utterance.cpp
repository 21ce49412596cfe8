// Words that are already text when they reach the cycle: what was said after the wake phrase, and
// transcripts the transcription manager finished. They skip recording and recognition and go on
// to completion in a cycle of their own, watched like any other processing.

#include "dictation/RecordingCycle.h"

#include "dictation/RecordingCyclePresentation.h"
#include "input/HotkeyService.h"
#include "platform/Log.h"

#include <optional>
#include <utility>

namespace ploxen {

namespace {
using PillState = RecordingCyclePresentation::PillState;
}

bool RecordingCycle::handOffTranscribedUtterance(const PloxenTranscriptionResult& result, InputMode mode, TranscribedUtteranceOrigin origin)
{
    if (!ready())
        return false;
    // Beside a command that waits for the user's answer to its question, the words take the
    // pipeline it held; the question stays up.
    if (!s().isRecording && control_->isProcessingWatchdogHeld()) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🛡️")).text(QStringLiteral("Transcribed utterance begins beside a command waiting for its confirmation"));
        control_->handOverFromWaitingCommand();
    }
    if (s().isRecording || control_->isTranscriptionPipelineBusy()) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🛑"))
            .text(QStringLiteral("Transcribed utterance dropped: a dictation is running"))
            .kv(QStringLiteral("chars"), int(result.text.size()));
        return false;
    }
    const DictationCycleID cycle = control_->beginNewCycle();
    s().capturedPreferredExternalAppForInjection.reset();
    s().capturedExternalDeliveryTarget.reset();
    s().capturedExternalDeliveryWindow.reset();
    s().capturedHadEditableFocusAtRecordingStart = false;
    if (origin == TranscribedUtteranceOrigin::wakePhrase) {
        // No key press saved the application in front: the one the user works in now, and the
        // field in focus there, which only the words' own text may go into.
        std::optional<RunningApplicationInfo> preferred =
            operations_.preferredExternalAppForInjection ? operations_.preferredExternalAppForInjection() : std::nullopt;
        s().capturedExternalDeliveryTarget =
            operations_.captureExactEditableTarget ? operations_.captureExactEditableTarget(preferred) : std::nullopt;
        s().capturedPreferredExternalAppForInjection = std::move(preferred);
        s().capturedHadEditableFocusAtRecordingStart = s().capturedExternalDeliveryTarget.has_value();
    }
    s().retryCount = 0;
    s().lastAudioData.reset();
    s().currentAudioFileId.reset();
    s().lastRecordingDuration = result.recordingDurationSeconds;
    s().processing.activeTranscriptionInputMode = mode;
    ui().setPillState(PillState::processing);
    services_.hotkeys->setProcessing(true);
    control_->beginOverlayCompletionCycle();
    startProcessingWatchdog(result.recordingDurationSeconds);
    ui().updateWakeWordListeningState(QStringLiteral("transcribedUtterance"));
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("📝"))
        .text(QStringLiteral("Transcribed utterance handed on"))
        .kv(QStringLiteral("chars"), int(result.text.size()))
        .kv(QStringLiteral("mode"), toString(mode))
        .kv(QStringLiteral("cycle"), cycle.logText());
    handOffTranscript(result, DictationCycleContext::make(cycle));
    return true;
}

}  // namespace ploxen
