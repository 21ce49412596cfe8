/*
 * Decides from word count, recording length and spoken repair markers whether a dictation gets a
 * clean-up, and which time and token limits go with it. cleanupTrigger names the reason, which
 * modelTimeoutSeconds and allowsSmartStructuredRouting then take as input. The functions keep no
 * state, so a caller must pass the same duration and word count to each for the answers to agree.
 */
#include "text/LongDictationCleanupPolicy.h"

#include "text/DictationRepairMarkerPolicy.h"
#include "text/TextTools.h"

namespace ploxen::LongDictationCleanupPolicy {

// Looks at length alone: a 20-word text with a repair marker gives false here, although
// cleanupTrigger reports a repair for it.
bool shouldRun(double recordingDurationSeconds, int wordCount)
{
    return wordCount >= wordCountFallbackThreshold
           || (recordingDurationSeconds >= durationThresholdSeconds && wordCount >= durationWordCountThreshold);
}

DictationCleanupTrigger cleanupTrigger(const QString& rawText, double recordingDurationSeconds, int wordCount)
{
    // Tested before the duration, so 50 s with 170 words reports wordCount, while 50 s with 100
    // words reports longDuration.
    if (wordCount >= wordCountFallbackThreshold)
        return DictationCleanupTrigger::wordCount;
    if (recordingDurationSeconds >= durationThresholdSeconds && wordCount >= durationWordCountThreshold)
        return DictationCleanupTrigger::longDuration;
    if (TextTools::trimmed(rawText).isEmpty())
        return DictationCleanupTrigger::none;
    if (DictationRepairMarkerPolicy::containsTimeRepairMarker(rawText))
        return DictationCleanupTrigger::timeRepairMarker;
    if (DictationRepairMarkerPolicy::containsSelfCorrectionMarker(rawText))
        return DictationCleanupTrigger::repairMarker;
    return DictationCleanupTrigger::none;
}

double modelTimeoutSeconds(DictationCleanupTrigger trigger, double recordingDurationSeconds, int wordCount)
{
    // Either limit is enough here, unlike in shouldRun: 50 s with 20 words already gets 6.0 s.
    if (recordingDurationSeconds >= durationThresholdSeconds || wordCount >= 120)
        return maxTimeoutSeconds;
    // Below those limits, a 40-word repair gets 4.5 s and a 20-word one 1.2 s.
    if (isRepairRelated(trigger))
        return wordCount >= 30 ? mediumTimeoutSeconds : repairTimeoutSeconds;
    return timeoutSeconds;
}

int localCleanupTokenBudget(int wordCount)
{
    return wordCount < 120 ? 64 : 160;
}

int cloudCleanupTokenBudget(int wordCount)
{
    return wordCount < 160 ? 160 : 384;
}

bool allowsSmartStructuredRouting(DictationCleanupTrigger trigger)
{
    return trigger == DictationCleanupTrigger::longDuration || trigger == DictationCleanupTrigger::wordCount;
}

std::optional<DictationCleanupTrigger> dictationCleanupTriggerFromString(const QString& raw)
{
    // Matching goes through toString, so the spellings live in one place; a trigger left out of
    // this list could not be read back.
    for (DictationCleanupTrigger trigger : {DictationCleanupTrigger::none, DictationCleanupTrigger::longDuration,
                                            DictationCleanupTrigger::wordCount, DictationCleanupTrigger::repairMarker,
                                            DictationCleanupTrigger::timeRepairMarker}) {
        if (toString(trigger) == raw)
            return trigger;
    }
    return std::nullopt;
}

std::optional<LongDictationCleanupMode> longDictationCleanupModeFromString(const QString& raw)
{
    using M = LongDictationCleanupMode;
    for (M mode : {M::shortCleanup, M::shortCloudLLM, M::shortCloudTimeout, M::shortCloudDeterministic, M::longLLM,
                   M::longTimeout, M::longDeterministic, M::repairLLM, M::repairTimeout, M::repairDeterministic}) {
        if (toString(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

}  // namespace ploxen::LongDictationCleanupPolicy
