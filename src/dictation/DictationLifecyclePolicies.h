#pragma once

// The small decisions of the dictation cycle that the other policy headers do not hold: whether
// captured audio or a recognised transcript looks like no speech or a hallucination, which input
// mode a finished transcription belongs to, how a completion or failure report of the microphone
// is to be treated, and whether a hotkey recording whose release was missed must be stopped. Pure
// functions of plain values; safe on any thread.

#include "dictation/InputMode.h"
#include "records/AudioCaptureEvidence.h"
#include "records/TranscriptSanityDecision.h"

#include <QString>

#include <optional>

namespace ploxen {

namespace TranscriptSanityPolicy {

// An average level at or below this counts as no speech at all.
inline constexpr float minimumContentAverageRMS = 0.0001f;

// Before recognition: no buffers or an average level at or below the floor → rejectNoSpeech; a
// virtual input device → warnVirtualInput; otherwise accept.
TranscriptSanityDecision preTranscriptionDecision(const AudioCaptureEvidence& evidence);
// After recognition: evidence without buffers is not judged (accept); faint audio with almost no
// voiced buffers and a highly repetitive transcript → rejectLikelyHallucination; a virtual input
// device → warnVirtualInput; otherwise accept. The text alone never rejects.
TranscriptSanityDecision postTranscriptionDecision(const QString& transcript, const AudioCaptureEvidence& evidence);
// Some buffers, average level below 0.002 and voiced ratio below 0.03.
bool hasWeakSpeechEvidence(const AudioCaptureEvidence& evidence);
// Lower-cased tokens split at every user-perceived character that is neither a letter nor a
// number; at least 6 tokens, and one token at least 4 times making up at least 40 %, or one
// adjacent pair at least 3 times with twice its count at least half the token count.
bool hasHighlyRepetitiveTokenPattern(const QString& text);

}  // namespace TranscriptSanityPolicy

// What happens to a completed recording before any recognition.
struct RecordingScreeningDecision {
    enum class Action {
        transcribe,
        // Dropped without transcription: "too_quiet" when the audio held no speech, else "too_short".
        dismiss,
        // A dictation long enough to be meant but without speech: kept for retry and the user told.
        recoverableNoSpeech,
    };
    Action action = Action::transcribe;
    QString dismissReason;

    friend bool operator==(const RecordingScreeningDecision&, const RecordingScreeningDecision&) = default;
};

namespace RecordingScreeningPolicy {
// The least audio and length a recording of `mode` needs: 8,000 bytes and 0.15 s for the command
// modes, 50,000 bytes and 0.8 s for dictation and meetings.
qint64 minimumAudioBytes(InputMode mode);
double minimumDurationSeconds(InputMode mode);
// Size first, then (dictation only) no speech on a long enough recording, then length or no speech.
// A dictation the stop kept (at least its 1.0 s threshold) is never dropped for its size alone: with
// speech it is transcribed, without it kept for retry, so it cannot vanish unnoticed.
RecordingScreeningDecision decide(InputMode mode, qint64 audioBytes, double durationSeconds, TranscriptSanityDecision sanity);
}  // namespace RecordingScreeningPolicy

namespace TranscriptionCompletionModePolicy {

// The mode frozen for the running transcription when there is one, else the current mode: a
// transcription that started under one mode completes under it.
template <typename Mode>
Mode resolvedInputMode(const std::optional<Mode>& activeTranscriptionInputMode, const Mode& currentInputMode)
{
    return activeTranscriptionInputMode ? *activeTranscriptionInputMode : currentInputMode;
}

}  // namespace TranscriptionCompletionModePolicy

// How to treat a completion or failure report of the microphone.
enum class RecordingCallbackHandling {
    normal,                 // the stop already moved the cycle to processing
    adoptAutoStop,          // the engine stopped on its own while the key was held: treat it as the stop
    recoverLockedAutoStop,  // the engine stopped on its own during a locked recording: keep it alive
    ignoreStale,            // inconsistent or no recording: drop it
};

namespace RecordingCallbackHandlingPolicy {
// `isRecording`: the cycle's recording flag; `isProcessing`: the trigger-key manager's processing
// flag, both at the moment of the report.
RecordingCallbackHandling classify(bool isRecording, bool isProcessing, bool isLockedRecording);
}  // namespace RecordingCallbackHandlingPolicy

namespace VoiceStopCommand {
// A hands-free recording ends on a spoken "stop" (or "stopp"): the last word, stripped of
// ".,!?;:", said alone or right after a sentence ended with ".", "!" or "?". Case and white space
// around the transcript do not count.
bool isTerminalVoiceStopCommand(const QString& transcript);
}  // namespace VoiceStopCommand

namespace RecordingReleaseRecoveryPolicy {
// True exactly when all hold: recording, not locked, started by the trigger key, needing a
// physical release, the manager does not report the key down, its key engine is idle, and the
// system's own key state shows the key not held.
bool shouldRecover(bool isRecording, bool isLockedRecording, bool isHotkeyTrigger, bool requiresPhysicalHotkeyRelease,
                   bool managerReportsKeyDown, bool engineIsIdle, bool hotkeyIsPhysicallyDown);
}  // namespace RecordingReleaseRecoveryPolicy

}  // namespace ploxen
