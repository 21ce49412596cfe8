#pragma once

// When a dictation gets a model clean-up beyond the deterministic rules (a long dictation, or one
// with a spoken self-correction), how long the model may take and how many tokens it may write.
// Pure; any thread.

#include "text/PolishPolicyServices.h"
#include "text/TextPolishingResults.h"

#include <QString>

#include <optional>

namespace ploxen::LongDictationCleanupPolicy {

inline constexpr double durationThresholdSeconds = 45.0;
inline constexpr int durationWordCountThreshold = 80;
inline constexpr int wordCountFallbackThreshold = 160;
inline constexpr int structuredSectionWordCountThreshold = 80;
inline constexpr double timeoutSeconds = 2.5;
inline constexpr double repairTimeoutSeconds = 1.2;
inline constexpr double mediumTimeoutSeconds = 4.5;
inline constexpr double maxTimeoutSeconds = 6.0;
// How long a recording must have run before the clean-up model is warmed up.
inline constexpr double prewarmLeadSeconds = 10.0;
// A repair-related dictation this short may take the instant deterministic repair lane.
inline constexpr int instantRepairWordCountThreshold = 18;

// Long: at least 160 words, or at least 45 s with at least 80 words. NaN is never long.
bool shouldRun(double recordingDurationSeconds, int wordCount);
// Length first, then an empty text, then a spoken time repair, then a self-correction.
DictationCleanupTrigger cleanupTrigger(const QString& rawText, double recordingDurationSeconds, int wordCount);
double modelTimeoutSeconds(DictationCleanupTrigger trigger, double recordingDurationSeconds, int wordCount);
int localCleanupTokenBudget(int wordCount);
int cloudCleanupTokenBudget(int wordCount);

bool allowsSmartStructuredRouting(DictationCleanupTrigger trigger);
std::optional<DictationCleanupTrigger> dictationCleanupTriggerFromString(const QString& raw);
std::optional<LongDictationCleanupMode> longDictationCleanupModeFromString(const QString& raw);

}  // namespace ploxen::LongDictationCleanupPolicy
