/*
 * Binds the polisher's policy interface to the concrete policies. Dictionary calls go to a
 * processor this object owns, thought-aware questions and candidate judgements go to static policy
 * functions, and the context profile goes to an optional resolver. Arguments and results pass
 * through unchanged, so a change in behaviour belongs in the policy that is called. Methods not
 * overridden here, such as cleanupTrigger and cloudCleanupRoute, keep the interface's own bodies.
 */
#include "text/PolishPolicies.h"

#include "text/CloudDictationCleanupPolicy.h"
#include "text/ThoughtAwareDictationPolicy.h"

namespace ploxen {

// The processor holds the clock by reference, so a clock passed in must outlive this object as
// well. An empty resolver is a valid argument.
PolishPolicies::PolishPolicies(const Clock& clock, ContextProfileResolver contextProfileResolver)
    : processor_(clock), contextProfileResolver_(std::move(contextProfileResolver))
{
}

DictationContextProfile PolishPolicies::resolvedContextProfile(AppProfile appProfile) const
{
    // Calling an empty std::function throws std::bad_function_call, hence the test first.
    if (contextProfileResolver_)
        return contextProfileResolver_(appProfile);
    // The qualified name calls the base body directly; an unqualified call would dispatch back to
    // this override and recurse without end.
    return PolishPolicyServices::resolvedContextProfile(appProfile);
}

QString PolishPolicies::applyPersonalDictionary(const QString& text, const PersonalVocabulary& dictionary, DictionaryMode mode,
                                                const TimingCallback& onTiming) const
{
    // Each PolishPolicies has its own processor and so its own cached index; keeping one object
    // across dictations is what makes the reuse work. The near-miss-skipped callback stays at its
    // empty default.
    return processor_.apply(text, dictionary, mode, onTiming);
}

ThoughtAwareDictationAnalysis PolishPolicies::analyzeThoughtAware(const QString& text) const
{
    return ThoughtAwareDictationPolicy::analyze(text);
}

bool PolishPolicies::hasExplicitItemPriorityRankCue(const QString& text) const
{
    return ThoughtAwareDictationPolicy::hasExplicitItemPriorityRankCue(text);
}

ThoughtAwareModelContext PolishPolicies::thoughtAwareModelContext(const QString& sourceText, const PersonalVocabulary& dictionary,
                                                                  const QStringList& groundedNameCandidates) const
{
    return ThoughtAwareDictationPolicy::modelContext(sourceText, dictionary, groundedNameCandidates);
}

std::optional<QString> PolishPolicies::projectedDeliverableText(const QString& text, const PersonalVocabulary& dictionary,
                                                                const QStringList& groundedNameCandidates) const
{
    return ThoughtAwareDictationPolicy::projectedDeliverableText(text, dictionary, groundedNameCandidates);
}

QString PolishPolicies::thoughtAwareModelInput(const QString& deliverableText, const ThoughtAwareModelContext& context) const
{
    return ThoughtAwareDictationPolicy::modelInput(deliverableText, context);
}

QStringList PolishPolicies::trustedNameCandidates(const PersonalVocabulary& dictionary, int limit) const
{
    return ThoughtAwareDictationPolicy::trustedNameCandidates(dictionary, limit);
}

QStringList PolishPolicies::resolvedGroundedNameCandidates(const QString& sourceText, const PersonalVocabulary& dictionary,
                                                           const QStringList& externallyGroundedCandidates) const
{
    return ThoughtAwareDictationPolicy::resolvedGroundedNameCandidates(sourceText, dictionary, externallyGroundedCandidates);
}

bool PolishPolicies::preservesUngroundedNameDescription(const QString& sourceText, const QString& candidate) const
{
    return ThoughtAwareDictationPolicy::preservesUngroundedNameDescription(sourceText, candidate);
}

bool PolishPolicies::shouldRejectMeaningLossCleanupCandidate(const QString& original, const QString& candidate) const
{
    return CloudDictationCleanupPolicy::shouldRejectMeaningLossCleanupCandidate(original, candidate);
}

// Replaces the base rule, under which a candidate that differs in more than its outer whitespace
// is rejected.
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
