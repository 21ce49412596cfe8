#include "text/PolishPolicies.h"

#include "text/LongDictationCleanupPolicy.h"
#include "text/PolishSettingsVocabulary.h"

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

DictationCleanupTrigger PolishPolicies::cleanupTrigger(const QString& rawText, double recordingDurationSeconds, int wordCount) const
{
    return LongDictationCleanupPolicy::cleanupTrigger(rawText, recordingDurationSeconds, wordCount);
}

QString PolishPolicies::contextPresetSystemPrompt(ContextPreset preset) const
{
    return PolishSettingsVocabulary::systemPrompt(preset);
}

QString PolishPolicies::appProfileToneRules(AppProfile profile) const
{
    return PolishSettingsVocabulary::toneRules(profile);
}

}  // namespace ploxen
