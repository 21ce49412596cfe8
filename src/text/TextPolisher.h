#pragma once

// The dictation clean-up engine's deterministic core: the final normalisation that every finished
// dictation passes (with the polisher's seventeen passes bound into the pipeline), the stage-0
// clean-up of a transcript, and the rule passes both use. One process-wide instance; the passes
// are pure and may run on any thread.

#include "text/ComposedTextCommandIntent.h"
#include "text/DeterministicTextPipeline.h"
#include "text/RegexReplacementRule.h"
#include "text/SpokenListFormatting.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace ploxen {

class TextPolisher {
public:
    using RegexReplacementRule = ploxen::RegexReplacementRule;

    // One timed stage reported to the latency telemetry.
    struct DevelopmentStep {
        QString name;
        QDateTime startedAt;
        QDateTime endedAt;
    };
    using DevelopmentStepSink = std::function<void(const std::vector<DevelopmentStep>&)>;
    using ComposedTextCommandDetector = std::function<ComposedTextCommandIntent(const QString&)>;

    static TextPolisher& shared();
    TextPolisher() = default;

    // The final normalisation with the polisher's passes bound: the one entry through which every
    // finished text, deterministic or from a model, is normalised.
    QString normalizeDictationOutput(const QString& text, bool developerDictationModeEnabled,
                                     bool recordsDevelopmentTelemetry) const;

    // Stage 0 of a transcript: self-corrections, artefacts, spoken symbols, fillers, stutters,
    // vocabulary repairs, numbers, names, the sentence end and the leading capital.
    QString applyDeterministicCleanup(const QString& text, bool allowSelfCorrectionCut,
                                      bool developerDictationModeEnabled) const;
    // Stage 0 of one sentence of the live preview (no self-correction cut).
    QString prepareSentenceForStreamingPipeline(const QString& text, bool developerDictationModeEnabled) const;

    SpokenListFormatting::Environment makeSpokenListFormattingEnvironment(bool developerDictationModeEnabled) const;
    DeterministicTextPipeline::Environment makeFinalNormalizationEnvironment(bool developerDictationModeEnabled) const;

    // Where development steps go and who detects the transforms a dictation asks for; set by the
    // application at start-up. Unset, steps are dropped and only list commands are recognised.
    void setDevelopmentStepSink(DevelopmentStepSink sink);
    void setComposedTextCommandDetector(ComposedTextCommandDetector detector);
    // Steps reach the sink on the main thread: at once from there, posted from other threads.
    void recordDevelopmentDictationSteps(const std::vector<DevelopmentStep>& steps) const;

    // --- passes of the final normalisation and of stage 0 ---
    static QString applyLastChanceRepairFragments(const QString& text);
    static QString applyQuibboStyleDictationRepairs(const QString& text);
    static QString repairGluedSentencePunctuation(const QString& text);
    static QString repairEmailLocalPartSymbols(const QString& text);
    static QString normalizeNaturalDictationPhrasing(const QString& text, bool textHeldCorrectionMarker);
    static QString applyLiteralPunctuationCues(const QString& text);
    static QString applyProtectedDictationTerms(const QString& text);
    static QString collapseDoubledQuotes(const QString& text);
    static QString applyGermanConversationalCommas(const QString& text);
    static QString repairGermanNeedEnumeration(const QString& text);
    static QString repairSectionStructuredDictationArtifacts(const QString& text);
    static QString applyDirectGermanDenRepair(const QString& text);
    static QString convertSpokenSymbols(const QString& text);

    static QString ensureTerminalSentencePunctuation(const QString& text);
    static QString ensureTerminalSentencePunctuationInLine(const QString& line);
    static bool looksLikeQuestionLine(const QString& line);
    static bool looksLikeExclamationLine(const QString& line, const QStringList& words);
    static QString capitalizeLeadingNaturalSentenceIfNeeded(const QString& text);
    static QString normalizeWhitespacePreservingLayout(const QString& text);
    static QString maybeApplyDeveloperModeTerminalSentencePunctuation(const QString& text);
    static bool looksLikeNaturalLanguageDeveloperDictation(const QString& line);
    static std::optional<QString> lastNonEmptyLine(const QString& text);
    static bool looksLikeGermanWorkDictation(const QString& text);

    // The marker pattern text of the last-chance repairs (every marker of every language).
    static const QString& lastChanceMarkerPattern();

private:
    mutable std::mutex mutex_;
    DevelopmentStepSink developmentStepSink_;
    ComposedTextCommandDetector composedTextCommandDetector_;
};

}  // namespace ploxen
