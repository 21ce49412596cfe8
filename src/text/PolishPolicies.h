#pragma once

// The clean-up policies as the text polisher reaches them: the personal dictionary stage, the
// long clean-up trigger and the texts of the settings vocabulary. What is not built here keeps
// the interface's own (safe-side) answers.

#include "platform/Clock.h"
#include "text/PersonalDictionaryProcessor.h"
#include "text/PolishPolicyServices.h"

namespace ploxen {

class PolishPolicies final : public PolishPolicyServices {
public:
    explicit PolishPolicies(const Clock& clock = Clock::system());

    QString applyPersonalDictionary(const QString& text, const PersonalVocabulary& dictionary, DictionaryMode mode,
                                    const TimingCallback& onTiming) const override;
    DictationCleanupTrigger cleanupTrigger(const QString& rawText, double recordingDurationSeconds, int wordCount) const override;
    QString contextPresetSystemPrompt(ContextPreset preset) const override;
    QString appProfileToneRules(AppProfile profile) const override;

private:
    PersonalDictionaryProcessor processor_;
};

}  // namespace ploxen
