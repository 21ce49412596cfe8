/*
 * Supplies the default bodies of the policy interface, plus the names of two of its enums. The
 * bodies fall into two groups: some forward to the real dictionary, clean-up and settings code,
 * while the others ignore their arguments or compare texts and give a neutral or rejecting answer.
 * A subclass replaces the second group where it has a real policy and can leave the first as it
 * is.
 */
#include "text/PolishPolicyServices.h"

#include "text/CloudDictationCleanupPolicy.h"
#include "text/LongDictationCleanupPolicy.h"
#include "text/PersonalDictionaryProcessor.h"
#include "text/PolishSettingsVocabulary.h"

namespace ploxen {

QString toString(DictationCleanupTrigger value)
{
    // There is no default label, so a compiler with switch warnings on can point out an enumerator
    // that was added without a name.
    switch (value) {
    case DictationCleanupTrigger::none: return QStringLiteral("none");
    case DictationCleanupTrigger::longDuration: return QStringLiteral("longDuration");
    case DictationCleanupTrigger::wordCount: return QStringLiteral("wordCount");
    case DictationCleanupTrigger::repairMarker: return QStringLiteral("repairMarker");
    case DictationCleanupTrigger::timeRepairMarker: return QStringLiteral("timeRepairMarker");
    }
    return {};
}

// The names differ from the enumerators for two tiers, because short and long are C++ keywords:
// shortTier gives "short", longTier gives "long".
QString toString(CloudDictationCleanupTier value)
{
    switch (value) {
    case CloudDictationCleanupTier::shortTier: return QStringLiteral("short");
    case CloudDictationCleanupTier::medium: return QStringLiteral("medium");
    case CloudDictationCleanupTier::longTier: return QStringLiteral("long");
    }
    return {};
}

QString PolishPolicyServices::applyPersonalDictionary(const QString& text, const PersonalVocabulary& dictionary,
                                                      DictionaryMode mode, const TimingCallback& onTiming) const
{
    // One processor, on the system clock, serves every object that uses this body. C++ initialises
    // a function-local static once even when threads race, and the processor allows concurrent
    // calls. Callers that alternate between different dictionaries replace each other's cached
    // index.
    static const PersonalDictionaryProcessor processor;
    return processor.apply(text, dictionary, mode, onTiming);
}

ThoughtAwareDictationAnalysis PolishPolicyServices::analyzeThoughtAware(const QString&) const { return {}; }

bool PolishPolicyServices::hasExplicitItemPriorityRankCue(const QString&) const { return false; }

ThoughtAwareModelContext PolishPolicyServices::thoughtAwareModelContext(const QString& sourceText, const PersonalVocabulary&,
                                                                        const QStringList&) const
{
    ThoughtAwareModelContext context;
    // This call is virtual: a subclass that overrides only analyzeThoughtAware still gets its
    // signals into the context. With the base body the set is that of a default-constructed
    // analysis.
    context.activeTransforms = analyzeThoughtAware(sourceText).signalSet;
    return context;
}

std::optional<QString> PolishPolicyServices::projectedDeliverableText(const QString&, const PersonalVocabulary&,
                                                                      const QStringList&) const
{
    return std::nullopt;
}

QString PolishPolicyServices::thoughtAwareModelInput(const QString& deliverableText, const ThoughtAwareModelContext&) const
{
    return deliverableText.trimmed();
}

QStringList PolishPolicyServices::trustedNameCandidates(const PersonalVocabulary&, int) const { return {}; }

QStringList PolishPolicyServices::resolvedGroundedNameCandidates(const QString&, const PersonalVocabulary&,
                                                                 const QStringList&) const
{
    return {};
}

bool PolishPolicyServices::preservesUngroundedNameDescription(const QString&, const QString&) const { return false; }

bool PolishPolicyServices::shouldRejectMeaningLossCleanupCandidate(const QString& original, const QString& candidate) const
{
    const QString reference = original.trimmed();
    // Outer whitespace does not count as a change. "Hallo Welt" against " Hallo Welt " gives
    // false, against "Hallo" gives true; a blank original gives false for whatever candidate
    // comes, as there is no meaning to lose.
    return !reference.isEmpty() && reference != candidate.trimmed();
}

bool PolishPolicyServices::shouldRejectStructuredCleanupCandidate(const QString& original, const QString& candidate) const
{
    // Unlike the meaning-loss check, a blank original is not exempt: "" against "Hallo" is
    // rejected here but passes there.
    return original.trimmed() != candidate.trimmed();
}

bool PolishPolicyServices::shouldPreferDeterministicCleanup(const QString&, const QString&, const QString&) const
{
    return false;
}

QString PolishPolicyServices::cloudCleanupSystemPrompt(const DictationContextProfile& profile) const
{
    return CloudDictationCleanupPolicy::systemPrompt(profile);
}

QString PolishPolicyServices::cloudCleanupUserPrompt(const QString& sourceText,
                                                     const std::optional<CursorContextSnapshot>& cursorContext) const
{
    return CloudDictationCleanupPolicy::userPrompt(sourceText, cursorContext);
}

QString PolishPolicyServices::repairBrandConfusion(const QString& text) const { return text; }

CloudDictationCleanupRoute PolishPolicyServices::cloudCleanupRoute(std::optional<double> recordingDurationSeconds,
                                                                   int wordCount) const
{
    return CloudDictationCleanupPolicy::route(recordingDurationSeconds, wordCount);
}

DictationCleanupTrigger PolishPolicyServices::cleanupTrigger(const QString& rawText, double recordingDurationSeconds,
                                                             int wordCount) const
{
    return LongDictationCleanupPolicy::cleanupTrigger(rawText, recordingDurationSeconds, wordCount);
}

QString PolishPolicyServices::contextPresetSystemPrompt(ContextPreset preset) const
{
    return PolishSettingsVocabulary::systemPrompt(preset);
}

QString PolishPolicyServices::appProfileToneRules(AppProfile profile) const { return PolishSettingsVocabulary::toneRules(profile); }

// Ignores the setting and answers with a default-constructed profile; a subclass that can see the
// application in front replaces it.
DictationContextProfile PolishPolicyServices::resolvedContextProfile(AppProfile) const { return {}; }

}  // namespace ploxen
