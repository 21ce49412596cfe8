// The transcript stages of every dictation (stage 0, personal corrections, personal dictionary),
// the deterministic plain-dictation road, the formatting decision and the general polish entry.

#include "platform/Log.h"
#include "text/SentenceStreamPolisher.h"
#include "text/TextMetrics.h"
#include "text/TextPolisher.h"
#include "text/TextTools.h"

#include <algorithm>

namespace ploxen {

namespace {

QDateTime draftStageNow()
{
    // UTC, so a change to or from daylight saving time during a dictation does not distort a
    // step's duration.
    return QDateTime::currentDateTimeUtc();
}

// A wrong form made only of punctuation, symbols and spaces (at most four characters) is never
// replaced: it would rewrite ordinary punctuation everywhere.
bool isSymbolOnlyCorrectionSource(const QString& source)
{
    // The limit applies after trimming and counts UTF-16 units, so an emoji outside the basic
    // plane uses two of the four.
    const QString trimmed = source.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 4)
        return false;
    // Works on whole code points, because the two halves of a surrogate pair would not be classed
    // as a symbol. One letter or digit is enough to keep a source usable, as in "c++".
    for (char32_t c : trimmed.toUcs4()) {
        if (QChar::isLetter(c) || QChar::isDigit(c))
            return false;
        // The space is tested on its own because it is neither punctuation nor symbol; ". ."
        // therefore still counts as symbols only.
        const bool punctuationOrSymbol = QChar::isPunct(c) || QChar::isSymbol(c) || c == U' ';
        if (!punctuationOrSymbol)
            return false;
    }
    return true;
}

}  // namespace

QString TextPolisher::applyPersonalCorrections(const QString& text, const PersonalVocabulary& corrections)
{
    if (!corrections || corrections->isEmpty())
        return text;
    QList<std::pair<QString, QString>> pairs;
    for (auto it = corrections->cbegin(); it != corrections->cend(); ++it)
        pairs.append({it.key(), it.value()});
    // Longer sources go first so that a short one cannot break up a longer phrase. With "type
    // script" and "script" both listed, replacing "script" first would leave "type script" without
    // a match. Sources of equal length keep the map's order.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    QString result = text;
    // Each pair works on the result of the pairs before it, so a later, shorter source can also
    // match inside text that an earlier replacement put in.
    for (const auto& [source, target] : pairs) {
        if (isSymbolOnlyCorrectionSource(source))
            continue;
        // The source is escaped and taken literally, and the boundaries keep "cat" from changing
        // "category". Case is ignored when matching, but the target goes in exactly as stored.
        const Regex pattern(QStringLiteral("(?i)\\b") + Regex::escapedPattern(source) + QStringLiteral("\\b"));
        if (!pattern.isValid())
            continue;
        const QList<RegexMatch> matches = pattern.allMatches(result);
        // Goes from the last match to the first, because the positions refer to the text before
        // any replacement. With "ab" to "abc" in "ab ab" the matches start at 0 and 3; replacing
        // the first one first would move the second to 4.
        for (qsizetype i = matches.size() - 1; i >= 0; --i)
            result.replace(matches[i].start(), matches[i].length(), target);
    }
    return result;
}

QString TextPolisher::applyPersonalDictionary(const QString& text, const PersonalVocabulary& dictionary,
                                              DictionaryMode mode) const
{
    // The policy object does the replacing and reports its timed steps through the callback. The
    // callback holds this as a raw pointer, so it must not be called after the polisher is gone.
    return policies()->applyPersonalDictionary(text, dictionary, mode,
                                               [this](const QString& name, const QDateTime& start, const QDateTime& end) {
                                                   recordDevelopmentDictationStep({name, start, end});
                                               });
}

// Each stage takes the output of the one before: cleanup, then corrections, then dictionary.
// Corrections therefore match against cleaned text, and the dictionary sees the corrected wording.
// recordsDevelopmentTelemetry governs the step records made here; the log lines are written either
// way.
TranscriptDraft TextPolisher::prepareTranscriptDraft(const QString& text, const PersonalVocabulary& corrections,
                                                     const PersonalVocabulary& dictionary, DictionaryMode dictionaryMode,
                                                     bool allowSelfCorrectionCut, bool developerDictationModeEnabled,
                                                     bool recordsDevelopmentTelemetry) const
{
    QDateTime started = draftStageNow();
    const QString stage0 = applyDeterministicCleanup(text, allowSelfCorrectionCut, developerDictationModeEnabled);
    if (recordsDevelopmentTelemetry)
        recordDevelopmentDictationStep({QStringLiteral("stage0_cleanup"), started, draftStageNow()});
    LogLine("[TextPolisher]", QStringLiteral("🧹")).text(QStringLiteral("Stage 0 cleanup complete"));

    // Restarted after the log line, so that the time spent logging is not charged to the next
    // step.
    started = draftStageNow();
    const QString corrected = applyPersonalCorrections(stage0, corrections);
    if (recordsDevelopmentTelemetry)
        recordDevelopmentDictationStep({QStringLiteral("personal_corrections"), started, draftStageNow()});
    if (corrections && !corrections->isEmpty())
        LogLine("[TextPolisher]", QStringLiteral("📚"))
            .text(QStringLiteral("Stage 0.45 corrections pass complete (%1 pairs)").arg(corrections->size()));

    started = draftStageNow();
    const QString dictionaryText = applyPersonalDictionary(corrected, dictionary, dictionaryMode);
    if (recordsDevelopmentTelemetry)
        recordDevelopmentDictationStep({QStringLiteral("personal_dictionary"), started, draftStageNow()});
    if (dictionary && !dictionary->isEmpty())
        LogLine("[TextPolisher]", QStringLiteral("📖"))
            .text(QStringLiteral("Stage 0.5 dictionary pass complete (%1 terms, mode: %2)")
                      .arg(dictionary->size())
                      .arg(toString(dictionaryMode)));
    // The dictionary result is passed twice, so the draft already has a usable final text before
    // any later stage replaces it. The text between corrections and dictionary is not kept
    // separately.
    return TranscriptDraft{text, stage0, dictionaryText, dictionaryText};
}

QString TextPolisher::renderedFinalText(const QString& text, bool developerDictationModeEnabled, bool recorded) const
{
    QDateTime started = draftStageNow();
    // Normalisation comes before paragraphing, so topic shifts are sought in normalised text and
    // the paragraph breaks added afterwards are not normalised again.
    const QString normalized = normalizeDictationOutput(text, developerDictationModeEnabled, recorded);
    if (recorded)
        recordDevelopmentDictationStep({QStringLiteral("final_normalization"), started, draftStageNow()});
    started = draftStageNow();
    const QString paragraphed = SentenceStreamPolisher::explicitTopicShiftParagraphedText(normalized);
    if (recorded)
        recordDevelopmentDictationStep({QStringLiteral("topic_shift_paragraphing"), started, draftStageNow()});
    return paragraphed;
}

TranscriptDraft TextPolisher::finalizePlainDictationDraft(const QString& text, const PersonalVocabulary& corrections,
                                                          const PersonalVocabulary& dictionary, DictionaryMode dictionaryMode,
                                                          bool allowSelfCorrectionCut, bool developerDictationModeEnabled,
                                                          bool recordsDevelopmentTelemetry) const
{
    const TranscriptDraft draft = prepareTranscriptDraft(text, corrections, dictionary, dictionaryMode, allowSelfCorrectionCut,
                                                         developerDictationModeEnabled, recordsDevelopmentTelemetry);
    // No model is involved on this road. applyingFinalText yields a draft with the rendered text,
    // while the local draft is const and stays as prepared.
    return draft.applyingFinalText(renderedFinalText(draft.finalText, developerDictationModeEnabled, recordsDevelopmentTelemetry));
}

QString TextPolisher::finalizePlainDictation(const QString& text, const PersonalVocabulary& corrections,
                                             const PersonalVocabulary& dictionary, DictionaryMode dictionaryMode,
                                             bool allowSelfCorrectionCut, bool developerDictationModeEnabled) const
{
    // Always records telemetry; a caller that must avoid the step records made along this road
    // uses finalizePlainDictationDraft with the flag off.
    return finalizePlainDictationDraft(text, corrections, dictionary, dictionaryMode, allowSelfCorrectionCut,
                                       developerDictationModeEnabled, true)
        .finalText;
}

TextPolishRouter::Environment TextPolisher::textPolishRouterEnvironment(bool developerDictationModeEnabled) const
{
    TextPolishRouter::Environment environment;
    // The list environment is built once here and stored in the lambda, so the developer mode is
    // fixed when the router environment is made, not when a text is analysed.
    environment.analyzeOrderedListRouting = [listEnvironment = makeSpokenListFormattingEnvironment(developerDictationModeEnabled)](
                                                const QString& text) {
        return SpokenListFormatting::analyzeOrderedListRouting(text, listEnvironment);
    };
    // Keeps what policies() returned at this moment instead of capturing this and asking again on
    // each call.
    environment.analyzeThoughtAware = [policy = policies()](const QString& text) { return policy->analyzeThoughtAware(text); };
    return environment;
}

DictationFormattingDecision TextPolisher::decideDictationFormatting(
    const QString& text, bool developerDictationModeEnabled,
    const std::optional<ThoughtAwareDictationAnalysis>& precomputedThoughtAwareAnalysis) const
{
    return TextPolishRouter::formattingDecision(text, precomputedThoughtAwareAnalysis,
                                                textPolishRouterEnvironment(developerDictationModeEnabled));
}

QString TextPolisher::inferenceTextForRequest(const QString& text, const PolishRequest& request) const
{
    // Both conditions are needed: the second also guards the dereference. A thought-aware request
    // without a model context is sent with its text unchanged.
    if (request.dictationFormattingIntent == DictationFormattingIntent::thoughtAware && request.thoughtAwareModelContext)
        return policies()->thoughtAwareModelInput(text, *request.thoughtAwareModelContext);
    return text;
}

// Text, request and token are taken by value, because the coroutine can suspend and outlive the
// caller's arguments. textModel is a plain pointer, so its target must stay alive until the task
// has finished.
QCoro::Task<Result<TranscriptDraft, PolishFailure>> TextPolisher::polishAutoDraft(QString text, PolishRequest request,
                                                                                  CancellationToken token,
                                                                                  std::optional<TextModelRun>* textModel)
{
    using DraftResult = Result<TranscriptDraft, PolishFailure>;
    // These cases skip every stage, so not even cleanup, corrections or dictionary touch the text.
    if (request.level == PolishLevel::off || text.isEmpty() || request.preset == ContextPreset::raw)
        co_return DraftResult(TranscriptDraft::fromRawTranscript(text));
    LogLine("[TextPolisher]", QStringLiteral("🔍"))
        .text(QStringLiteral("polishAuto entered - level: %1, textLength: %2, words: %3")
                  .arg(toString(request.level))
                  .arg(text.size())
                  .arg(TextMetrics::wordCount(text)));
    // Self-corrections are never cut here: the general entry serves texts that are not dictation.
    const TranscriptDraft draft = prepareTranscriptDraft(text, request.corrections, request.dictionary, request.dictionaryMode,
                                                         false, request.executionSnapshot.developerDictationModeEnabled, true);
    // Light stops after the deterministic stages, so its final text is the dictionary result and
    // no model call is awaited.
    if (request.level == PolishLevel::light) {
        LogLine("[TextPolisher]", QStringLiteral("⚡")).text(QStringLiteral("Light level - Stage 0 + 0.5 only (no LLM)"));
        co_return DraftResult(draft);
    }
    // Only the prepared final text goes on to the model. If that fails, the caller gets the error
    // alone and the prepared draft is dropped, so any fallback to it has to be made elsewhere.
    const PolishOutcome polished = co_await polishPreparedText(draft.finalText, request, false, false, std::move(token), textModel);
    if (!polished.ok())
        co_return DraftResult(failure(polished.error()));
    co_return DraftResult(draft.applyingFinalText(polished.value()));
}

QCoro::Task<PolishOutcome> TextPolisher::polishAuto(QString text, PolishRequest request, CancellationToken token)
{
    // Runs the same path without a textModel argument and reduces the draft to its final text; an
    // error is passed on unchanged.
    const auto draft = co_await polishAutoDraft(std::move(text), std::move(request), std::move(token));
    if (!draft.ok())
        co_return PolishOutcome(failure(draft.error()));
    co_return PolishOutcome(draft.value().finalText);
}

}  // namespace ploxen
