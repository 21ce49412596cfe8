#pragma once

// The clean-up policies as the text polisher reaches them: the personal dictionary stage, the
// long clean-up trigger, the judgement and brand repair of a cloud clean-up candidate and the
// texts of the settings vocabulary. What is not built here keeps the interface's own (safe-side)
// answers.

#include "platform/Clock.h"
#include "text/PersonalDictionaryProcessor.h"
#include "text/PolishPolicyServices.h"

namespace ploxen {

class PolishPolicies final : public PolishPolicyServices {
public:
    explicit PolishPolicies(const Clock& clock = Clock::system());

    QString applyPersonalDictionary(const QString& text, const PersonalVocabulary& dictionary, DictionaryMode mode,
                                    const TimingCallback& onTiming) const override;
    bool shouldRejectMeaningLossCleanupCandidate(const QString& original, const QString& candidate) const override;
    bool shouldRejectStructuredCleanupCandidate(const QString& original, const QString& candidate) const override;
    bool shouldPreferDeterministicCleanup(const QString& rawText, const QString& deterministicText,
                                          const QString& candidate) const override;
    QString repairBrandConfusion(const QString& text) const override;

private:
    PersonalDictionaryProcessor processor_;
};

}  // namespace ploxen
