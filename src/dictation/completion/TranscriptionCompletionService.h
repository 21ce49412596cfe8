#pragma once

// The completion router as the recording cycle hands it a transcript, and the one decision of the
// router the cycle asks itself. Without completion in this build nothing takes the transcript: the
// cycle logs the hand-off (never the text) and ends the dictation without delivering anything.

#include "dictation/DictationCycle.h"
#include "speech/PloxenTranscriptionResult.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

class TranscriptionCompletionService {
public:
    virtual ~TranscriptionCompletionService() = default;
    // Takes the transcript of `cycle`; from then on completion ends the cycle itself, passing each
    // of its steps through the cycle's guards. False when there is no completion to take it.
    virtual bool transcriptionCompleted(const PloxenTranscriptionResult& /*result*/, const DictationCycleContext& /*cycle*/)
    {
        return false;
    }
};

// Whether a transcription that produced nothing should offer the user the kept audio.
struct SilentLossRecoveryDecision {
    bool shouldOfferRecovery = false;
    QString reason;

    friend bool operator==(const SilentLossRecoveryDecision&, const SilentLossRecoveryDecision&) = default;
};

namespace TranscriptionCompletionCoordinator {
// Offered when audio is kept and the transcript, trimmed, is empty or absent
// ("empty_transcript_with_audio"); never without kept audio ("no_retry_audio").
SilentLossRecoveryDecision silentLossRecoveryDecision(const std::optional<QString>& transcript,
                                                      const std::optional<QUuid>& audioFileID);
}  // namespace TranscriptionCompletionCoordinator

}  // namespace ploxen
