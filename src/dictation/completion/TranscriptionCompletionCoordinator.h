#pragma once

// The completion preflight: when a transcript arrives, everything the rest of the completion relies
// on is frozen into one snapshot, and one verdict decides, before any command detection, routing or
// clean-up, whether the transcript may go on. Pure functions: no state, no logging, no clock.

#include "audio/DictationAudioEvidenceSnapshot.h"
#include "dictation/DictationCycle.h"
#include "dictation/PendingTranscriptionJob.h"
#include "records/AudioCaptureEvidence.h"
#include "records/TranscriptSanityDecision.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

// Whether a transcription that produced nothing should offer the user the kept audio.
struct SilentLossRecoveryDecision {
    bool shouldOfferRecovery = false;
    // "empty_transcript_with_audio" with kept audio, "no_retry_audio" without; the transcript does
    // not change it. Passed on as the telemetry reason of the recoverable failure.
    QString reason;

    friend bool operator==(const SilentLossRecoveryDecision&, const SilentLossRecoveryDecision&) = default;
};

// The preflight verdict on a transcript.
class TranscriptionCompletionPreflightDisposition {
public:
    enum class Kind {
        rejectTranscriptSanity,    // a dictation whose sanity verdict blocks delivery
        offerSilentRecovery,       // a dictation with no text although its audio is kept
        continueProcessing,        // go on with commands, routing and clean-up
        cancelWakeStopPhrase,      // a wake-phrase recording that said only the stop phrase
        rejectKnownHallucination,  // a phantom phrase over audio with weak speech evidence
        emptyResult,               // nothing to deliver
    };

    static TranscriptionCompletionPreflightDisposition rejectTranscriptSanity(TranscriptSanityDecision decision)
    {
        return {Kind::rejectTranscriptSanity, decision, {}};
    }
    static TranscriptionCompletionPreflightDisposition offerSilentRecovery(SilentLossRecoveryDecision decision)
    {
        return {Kind::offerSilentRecovery, std::nullopt, std::move(decision)};
    }
    static TranscriptionCompletionPreflightDisposition continueProcessing() { return {Kind::continueProcessing, {}, {}}; }
    static TranscriptionCompletionPreflightDisposition cancelWakeStopPhrase() { return {Kind::cancelWakeStopPhrase, {}, {}}; }
    static TranscriptionCompletionPreflightDisposition rejectKnownHallucination()
    {
        return {Kind::rejectKnownHallucination, {}, {}};
    }
    static TranscriptionCompletionPreflightDisposition emptyResult() { return {Kind::emptyResult, {}, {}}; }

    Kind kind() const { return kind_; }
    // rejectTranscriptSanity only.
    const std::optional<TranscriptSanityDecision>& sanityDecision() const { return sanity_; }
    // offerSilentRecovery only.
    const std::optional<SilentLossRecoveryDecision>& recoveryDecision() const { return recovery_; }

    friend bool operator==(const TranscriptionCompletionPreflightDisposition&,
                           const TranscriptionCompletionPreflightDisposition&) = default;

private:
    TranscriptionCompletionPreflightDisposition(Kind kind, std::optional<TranscriptSanityDecision> sanity,
                                                std::optional<SilentLossRecoveryDecision> recovery)
        : kind_(kind), sanity_(sanity), recovery_(std::move(recovery))
    {
    }

    Kind kind_;
    std::optional<TranscriptSanityDecision> sanity_;
    std::optional<SilentLossRecoveryDecision> recovery_;
};

// What the completion works on from here: later steps read the mode, job, evidence and text from
// this snapshot, never from the delegate's changing state.
struct TranscriptionCompletionSnapshot {
    DictationCycleID cycleID;
    DictationJobInputMode inputMode = DictationJobInputMode::dictation;
    // The pending job of this very cycle; only in mode dictation.
    std::optional<PendingTranscriptionJob> dictationJob;
    DictationAudioEvidenceSnapshot audioEvidence;
    // The transcript trimmed of whitespace and newlines at both ends.
    QString rawText;
    TranscriptSanityDecision transcriptSanityDecision = TranscriptSanityDecision::accept;
    TranscriptionCompletionPreflightDisposition disposition = TranscriptionCompletionPreflightDisposition::continueProcessing();

    friend bool operator==(const TranscriptionCompletionSnapshot&, const TranscriptionCompletionSnapshot&) = default;
};

class TranscriptionCompletionCoordinator {
public:
    TranscriptionCompletionCoordinator() = delete;

    // `activeInputMode` is the mode recorded when this cycle's transcription started, `pendingJob`
    // the delegate's pending job whatever cycle it belongs to, `fallbackAudioEvidence` the last
    // capture's evidence, `audioFileID` the audio kept for retry, `transcript` the recogniser's
    // untrimmed text and `isWakeStopPhrase` whether a wake-phrase recording said only a stop phrase.
    static TranscriptionCompletionSnapshot freeze(const DictationCycleID& cycleID,
                                                  const std::optional<DictationJobInputMode>& activeInputMode,
                                                  DictationJobInputMode currentInputMode,
                                                  const std::optional<PendingTranscriptionJob>& pendingJob,
                                                  const AudioCaptureEvidence& fallbackAudioEvidence,
                                                  const std::optional<QUuid>& audioFileID, const QString& transcript,
                                                  bool isWakeStopPhrase);

    // Offered when audio is kept and the transcript, trimmed, is empty (an absent one counts as
    // empty).
    static SilentLossRecoveryDecision silentLossRecoveryDecision(const std::optional<QString>& transcript,
                                                                 const std::optional<QUuid>& audioFileID);

private:
    // The phrases speech recognisers emit over silence: a fixed list of thanks and goodbyes, and
    // short texts in asterisks ("*music*").
    static bool isKnownHallucination(const QString& text);
};

}  // namespace ploxen
