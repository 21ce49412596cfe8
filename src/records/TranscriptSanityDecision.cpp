/*
 * Turns a sanity verdict into its stored text and back, and tells which verdicts hold a text back.
 */
#include "records/TranscriptSanityDecision.h"

#include "platform/RawValues.h"

#include <array>
#include <utility>

namespace ploxen {

namespace {

// Both directions read this one table, so a new verdict needs a row and a larger array size.
// Changing a text here stops records already stored with it from matching.
constexpr std::array<std::pair<TranscriptSanityDecision, const char*>, 4> kDecisions{
    {{TranscriptSanityDecision::accept, "accept"},
     {TranscriptSanityDecision::rejectNoSpeech, "reject_no_speech"},
     {TranscriptSanityDecision::rejectLikelyHallucination, "reject_likely_hallucination"},
     {TranscriptSanityDecision::warnVirtualInput, "warn_virtual_input"}}};

}  // namespace

QString toString(TranscriptSanityDecision decision) { return rawValue(kDecisions, decision); }

std::optional<TranscriptSanityDecision> transcriptSanityDecisionFromString(const QString& raw)
{
    return caseForRawValue(kDecisions, raw);
}

namespace TranscriptSanityDecisions {

bool blocksDelivery(TranscriptSanityDecision decision)
{
    // Names the blocking verdicts one by one, so a verdict added later lets the text through until
    // it is listed.
    return decision == TranscriptSanityDecision::rejectNoSpeech
        || decision == TranscriptSanityDecision::rejectLikelyHallucination;
}

}  // namespace TranscriptSanityDecisions

}  // namespace ploxen
