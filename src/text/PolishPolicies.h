#pragma once

// The clean-up policies as the text polisher reaches them: the personal dictionary stage, the
// thought-aware decisions, the judgement and brand repair of a cloud clean-up candidate; the
// interface's own bodies give the trigger, routes, prompts and texts of the settings vocabulary.

#include "platform/Clock.h"
#include "text/PersonalDictionaryProcessor.h"
#include "text/PolishPolicyServices.h"

namespace ploxen {

class PolishPolicies final : public PolishPolicyServices {
public:
    explicit PolishPolicies(const Clock& clock = Clock::system());

    QString applyPersonalDictionary(const QString& text, const PersonalVocabulary& dictionary, DictionaryMode mode,
                                    const TimingCallback& onTiming) const override;
    ThoughtAwareDictationAnalysis analyzeThoughtAware(const QString& text) const override;
    bool hasExplicitItemPriorityRankCue(const QString& text) const override;
    ThoughtAwareModelContext thoughtAwareModelContext(const QString& sourceText, const PersonalVocabulary& dictionary,
                                                      const QStringList& groundedNameCandidates) const override;
    std::optional<QString> projectedDeliverableText(const QString& text, const PersonalVocabulary& dictionary,
                                                    const QStringList& groundedNameCandidates) const override;
    QString thoughtAwareModelInput(const QString& deliverableText, const ThoughtAwareModelContext& context) const override;
    QStringList trustedNameCandidates(const PersonalVocabulary& dictionary, int limit) const override;
    QStringList resolvedGroundedNameCandidates(const QString& sourceText, const PersonalVocabulary& dictionary,
                                               const QStringList& externallyGroundedCandidates) const override;
    bool preservesUngroundedNameDescription(const QString& sourceText, const QString& candidate) const override;
    bool shouldRejectMeaningLossCleanupCandidate(const QString& original, const QString& candidate) const override;
    bool shouldRejectStructuredCleanupCandidate(const QString& original, const QString& candidate) const override;
    bool shouldPreferDeterministicCleanup(const QString& rawText, const QString& deterministicText,
                                          const QString& candidate) const override;
    QString repairBrandConfusion(const QString& text) const override;

private:
    PersonalDictionaryProcessor processor_;
};

}  // namespace ploxen
