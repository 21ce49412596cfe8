#pragma once

// The verdict of the transcript sanity check, stored as its raw value in the processing record's
// "audioSanityDecision" and logged. (The checks themselves belong to the cycle's lifecycle
// policies.)

#include <QString>

#include <optional>

namespace ploxen {

enum class TranscriptSanityDecision {
    accept,                     // "accept"
    rejectNoSpeech,             // "reject_no_speech"
    rejectLikelyHallucination,  // "reject_likely_hallucination"
    warnVirtualInput,           // "warn_virtual_input": recorded and logged only
};

QString toString(TranscriptSanityDecision decision);
// Exactly one of the four raw values.
std::optional<TranscriptSanityDecision> transcriptSanityDecisionFromString(const QString& raw);

namespace TranscriptSanityDecisions {
// True exactly for the two rejections.
bool blocksDelivery(TranscriptSanityDecision decision);
}  // namespace TranscriptSanityDecisions

}  // namespace ploxen
