#include "text/PolishPolicies.h"

#include "text/CloudDictationCleanupPolicy.h"

namespace ploxen {

PolishPolicies::PolishPolicies(const Clock& clock)
    : processor_(clock)
{
}

QString PolishPolicies::applyPersonalDictionary(const QString& text, const PersonalVocabulary& dictionary, DictionaryMode mode,
                                                const TimingCallback& onTiming) const
{
    return processor_.apply(text, dictionary, mode, onTiming);
}

bool PolishPolicies::shouldRejectMeaningLossCleanupCandidate(const QString& original, const QString& candidate) const
{
    return CloudDictationCleanupPolicy::shouldRejectMeaningLossCleanupCandidate(original, candidate);
}

bool PolishPolicies::shouldRejectStructuredCleanupCandidate(const QString& original, const QString& candidate) const
{
    return CloudDictationCleanupPolicy::shouldRejectStructuredCleanupCandidate(original, candidate);
}

bool PolishPolicies::shouldPreferDeterministicCleanup(const QString& rawText, const QString& deterministicText,
                                                      const QString& candidate) const
{
    return CloudDictationCleanupPolicy::shouldPreferDeterministicCleanup(rawText, deterministicText, candidate);
}

QString PolishPolicies::repairBrandConfusion(const QString& text) const
{
    return CloudDictationCleanupPolicy::repairTuskelBrandConfusion(text);
}

}  // namespace ploxen
