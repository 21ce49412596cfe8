#pragma once

// The clean-up policies as the text polisher reaches them: the personal dictionary stage, the
// thought-aware decisions, the judgement and brand repair of a cloud clean-up candidate and,
// through the resolver the application gives, the dictation profile of the application in front;
// the interface's own bodies give the trigger, routes, prompts and texts of the settings vocabulary.

#include "platform/Clock.h"
#include "text/PersonalDictionaryProcessor.h"
#include "text/PolishPolicyServices.h"

#include <functional>

namespace ploxen {

class PolishPolicies final : public PolishPolicyServices {
public:
    // The dictation profile for a setting, judged from the application in front.
    using ContextProfileResolver = std::function<DictationContextProfile(AppProfile)>;

    // Without a resolver the profile is the interface's own answer.
    explicit PolishPolicies(const Clock& clock = Clock::system(), ContextProfileResolver contextProfileResolver = {});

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
    DictationContextProfile resolvedContextProfile(AppProfile appProfile) const override;

private:
    PersonalDictionaryProcessor processor_;
    ContextProfileResolver contextProfileResolver_;
};

}  // namespace ploxen
