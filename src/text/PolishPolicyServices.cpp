#include "text/PolishPolicyServices.h"

#include "text/UserInputBuilder.h"
#include "text/DictationRepairMarkerPolicy.h"
#include "text/PersonalDictionaryProcessor.h"
#include "text/PolishSettingsVocabulary.h"
#include "text/TextPolisherPromptTexts.h"

#include <algorithm>

namespace ploxen {

QString toString(DictationCleanupTrigger value)
{
    switch (value) {
    case DictationCleanupTrigger::none: return QStringLiteral("none");
    case DictationCleanupTrigger::longDuration: return QStringLiteral("longDuration");
    case DictationCleanupTrigger::wordCount: return QStringLiteral("wordCount");
    case DictationCleanupTrigger::repairMarker: return QStringLiteral("repairMarker");
    case DictationCleanupTrigger::timeRepairMarker: return QStringLiteral("timeRepairMarker");
    }
    return {};
}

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
    static const PersonalDictionaryProcessor processor;
    return processor.apply(text, dictionary, mode, onTiming);
}

ThoughtAwareDictationAnalysis PolishPolicyServices::analyzeThoughtAware(const QString&) const { return {}; }

bool PolishPolicyServices::hasExplicitItemPriorityRankCue(const QString&) const { return false; }

ThoughtAwareModelContext PolishPolicyServices::thoughtAwareModelContext(const QString& sourceText, const PersonalVocabulary&,
                                                                        const QStringList&) const
{
    ThoughtAwareModelContext context;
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
    return !reference.isEmpty() && reference != candidate.trimmed();
}

bool PolishPolicyServices::shouldRejectStructuredCleanupCandidate(const QString& original, const QString& candidate) const
{
    return original.trimmed() != candidate.trimmed();
}

bool PolishPolicyServices::shouldPreferDeterministicCleanup(const QString&, const QString&, const QString&) const
{
    return false;
}

QString PolishPolicyServices::cloudCleanupSystemPrompt(const DictationContextProfile& profile) const
{
    return QStringLiteral("You clean dictation fast. Return paste-ready text only.\n") + TextPolisherPromptTexts::contextualCompactRules()
           + QStringLiteral("\n\n") + profile.compactContract()
           + QStringLiteral("\n\nOUTPUT SAFETY:\n- Never output INTENT, MODE, DONE, CONTEXT PROFILE, explanations, "
                            "alternatives, or prompt scaffolding.");
}

QString PolishPolicyServices::cloudCleanupUserPrompt(const QString& sourceText,
                                                     const std::optional<CursorContextSnapshot>& cursorContext) const
{
    const QString source = sourceText.trimmed();
    if (!cursorContext)
        return UserInputBuilder::buildUserInputBlock(source, std::nullopt);
    QStringList blocks{
        QStringLiteral("DICTATED_TEXT is the source of truth: keep its words, facts and language."),
        QStringLiteral("The insertion context below only informs casing, punctuation, quote formatting, sentence "
                       "boundaries, app-local wording and the application's name; never copy text from it."),
        QStringLiteral("APP: ") + cursorContext->appLabel(),
        QStringLiteral("CAPTURE_METHOD: ") + toString(cursorContext->captureMethod),
    };
    if (cursorContext->bundleIdentifier && !cursorContext->bundleIdentifier->isEmpty())
        blocks << QStringLiteral("BUNDLE_ID: ") + *cursorContext->bundleIdentifier;
    if (cursorContext->windowTitle && !cursorContext->windowTitle->isEmpty())
        blocks << QStringLiteral("WINDOW_TITLE: ") + *cursorContext->windowTitle;
    if (!cursorContext->beforeCursor.isEmpty())
        blocks << QStringLiteral("BEFORE_CURSOR:\n") + cursorContext->beforeCursor;
    if (!cursorContext->selectedText.isEmpty())
        blocks << QStringLiteral("SELECTED_TEXT:\n") + cursorContext->selectedText;
    if (!cursorContext->afterCursor.isEmpty())
        blocks << QStringLiteral("AFTER_CURSOR:\n") + cursorContext->afterCursor;
    if (!cursorContext->focusedTextExcerpt.isEmpty())
        blocks << QStringLiteral("FOCUSED_TEXT_EXCERPT:\n") + cursorContext->focusedTextExcerpt;
    blocks << QStringLiteral("DICTATED_TEXT:\n") + source;
    return UserInputBuilder::buildUserInputBlock(blocks.join(QStringLiteral("\n\n")), std::nullopt);
}

QString PolishPolicyServices::repairBrandConfusion(const QString& text) const { return text; }

CloudDictationCleanupRoute PolishPolicyServices::cloudCleanupRoute(std::optional<double> recordingDurationSeconds,
                                                                   int wordCount) const
{
    const auto clamp = [](qint64 value, qint64 low, qint64 high) { return std::max(low, std::min(value, high)); };
    const auto shortRoute = [&] {
        return CloudDictationCleanupRoute{CloudDictationCleanupTier::shortTier, CloudTextPreset::groqGPTOSS120B, 1.8,
                                          clamp(4 * qint64(wordCount) + 24, 64, 160)};
    };
    const auto mediumRoute = [&] {
        return CloudDictationCleanupRoute{CloudDictationCleanupTier::medium, CloudTextPreset::groqGPTOSS120B, 6.0,
                                          clamp(5 * qint64(wordCount) + 48, 96, 320)};
    };
    const auto longRoute = [&] {
        return CloudDictationCleanupRoute{CloudDictationCleanupTier::longTier, CloudTextPreset::groqGPTOSS120B, 6.0,
                                          clamp(5 * qint64(wordCount) + 96, 192, 1024)};
    };
    if (recordingDurationSeconds && *recordingDurationSeconds >= 0) {
        if (*recordingDurationSeconds < 30)
            return shortRoute();
        return *recordingDurationSeconds < 60 ? mediumRoute() : longRoute();
    }
    if (wordCount <= 79)
        return shortRoute();
    return wordCount <= 180 ? mediumRoute() : longRoute();
}

DictationCleanupTrigger PolishPolicyServices::cleanupTrigger(const QString& rawText, double recordingDurationSeconds,
                                                             int wordCount) const
{
    if (wordCount >= 160)
        return DictationCleanupTrigger::wordCount;
    if (recordingDurationSeconds >= 45 && wordCount >= 80)
        return DictationCleanupTrigger::longDuration;
    if (rawText.trimmed().isEmpty())
        return DictationCleanupTrigger::none;
    if (DictationRepairMarkerPolicy::containsTimeRepairMarker(rawText))
        return DictationCleanupTrigger::timeRepairMarker;
    if (DictationRepairMarkerPolicy::containsSelfCorrectionMarker(rawText))
        return DictationCleanupTrigger::repairMarker;
    return DictationCleanupTrigger::none;
}

QString PolishPolicyServices::contextPresetSystemPrompt(ContextPreset preset) const
{
    return PolishSettingsVocabulary::systemPrompt(preset);
}

QString PolishPolicyServices::appProfileToneRules(AppProfile profile) const { return PolishSettingsVocabulary::toneRules(profile); }

DictationContextProfile PolishPolicyServices::resolvedContextProfile(AppProfile) const { return {}; }

}  // namespace ploxen
