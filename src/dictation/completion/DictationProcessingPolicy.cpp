/*
 * Answers the routing questions for a dictation from flags, counts and text that the caller passes
 * in. The answers build on one another: the explicit trigger test feeds the dispatch-intent test,
 * whose result can rule out smart formatting and the short repair slice, and the smart-formatting
 * and forced-fast results are in turn inputs of requiresModelProcessing. Nothing is kept between
 * calls, so the caller has to work through them in that order and hand each result on. The text
 * tests compare against fixed word lists; some lower-case their input first, others expect it
 * normalised already.
 */
#include "dictation/completion/DictationProcessingPolicy.h"

#include "platform/RawValues.h"
#include "records/CloudTextPreset.h"
#include "records/DictationFormatting.h"
#include "text/CloudDictationCleanupPolicy.h"
#include "text/ComposedTextCommandIntent.h"
#include "text/PolishPolicyServices.h"
#include "text/TextTools.h"

#include <QSet>

namespace ploxen {

namespace {

// One table serves both directions, so toString and the parser cannot drift apart. A new enum case
// needs a row here and a larger array size; a raised size without a row would leave an element
// with a null name.
constexpr std::array<std::pair<ShortRepairCleanupRouteDecision, const char*>, 4> kShortRepairCleanupRouteDecisions{{
    {ShortRepairCleanupRouteDecision::notShortRepairSlice, "not_short_repair_slice"},
    {ShortRepairCleanupRouteDecision::fastPathDeterministic, "fast_path_deterministic"},
    {ShortRepairCleanupRouteDecision::balancedDeterministic, "balanced_deterministic"},
    {ShortRepairCleanupRouteDecision::cloudProCleanup, "cloud_pro_cleanup"},
}};

// Leading words that ask for a utility rather than dictation, each with its trailing space.
const char* const kDictationUtilityTriggerPrefixes[] = {
    "translate ", "rephrase ", "summarize ", "summarise ", "research ",
    "remind me ", "reminder to ", "set reminder ", "erinnerung an ", "timer ",
};

// A note trigger is one of these alone or followed by one space and more words.
const char* const kDictationNoteTriggerPhrases[] = {
    "take a note", "note", "note:", "note that", "take note", "save this", "save this as a note",
    "save this as note", "save a note", "save note", "notiz", "notiz:", "notiz to", "brain dump",
    "brain dump:", "brain-dump", "braindump",
};

// German note requests that count however they continue.
const char* const kDictationNoteTriggerOpenings[] = {
    "speicher das als notiz", "speicher dir das als notiz", "speichere das als notiz",
    "speichere dir das als notiz", "merke dir das als notiz", "merk dir das als notiz",
};

// Demanding either the whole text or a space after the phrase keeps longer words out: "note buy
// milk" matches through "note", while "notebook" does not.
bool isDictationNoteTrigger(const QString& text)
{
    for (const char* phrase : kDictationNoteTriggerPhrases) {
        const QString p = QString::fromUtf8(phrase);
        if (text == p || text.startsWith(p + QLatin1Char(' ')))
            return true;
    }
    // No space is demanded here, so "merk dir das als notiz: milch" matches although a colon
    // follows the phrase directly.
    for (const char* opening : kDictationNoteTriggerOpenings) {
        if (text.startsWith(QString::fromUtf8(opening)))
            return true;
    }
    return false;
}

}  // namespace

QString toString(ShortRepairCleanupRouteDecision value) { return rawValue(kShortRepairCleanupRouteDecisions, value); }

std::optional<ShortRepairCleanupRouteDecision> shortRepairCleanupRouteDecisionFromString(const QString& raw)
{
    return caseForRawValue(kShortRepairCleanupRouteDecisions, raw);
}

namespace DictationProcessingPolicy {

bool requiresModelProcessing(const ModelProcessingInputs& in)
{
    if (!in.hasTranscriptText)
        return false;
    // These three outrank the forced fast path, so they must be tested before it.
    if (in.shouldBlockMixedThoughtAwareUtility || in.shouldPreferSmartStructuredDictation
        || in.shouldRunBrenvikDictationCleanup)
        return true;
    // Placed above the last test so that it overrules polish: with both forceFastPlainDictation
    // and hasPolish set, the result is false.
    if (in.forceFastPlainDictation)
        return false;
    return in.hasNonCaptureStructuredUtilityIntent || in.hasPolish || in.shouldRunLongDictationCleanup;
}

bool shouldForceFastPlainDictation(const UtilityIntentInputs& in, bool shouldRunLongDictationCleanup)
{
    return in.isPlainFnDictation && !in.hasAnyUtilityIntent && !in.hasExplicitDictationUtilityTrigger
        && !shouldRunLongDictationCleanup;
}

bool hasAnyUtilityDispatchIntent(const UtilityIntentInputs& in)
{
    // A trigger phrase counts by itself only in plain dictation; for any other recording
    // hasAnyUtilityIntent alone decides.
    return in.hasAnyUtilityIntent || (in.isPlainFnDictation && in.hasExplicitDictationUtilityTrigger);
}

bool shouldPreferSmartStructuredDictation(bool isPlainFnDictation, bool hasAnyUtilityDispatchIntent,
                                          const DictationFormattingDecision& decision)
{
    return isPlainFnDictation && !hasAnyUtilityDispatchIntent && decision.intent == DictationFormattingIntent::thoughtAware
        && decision.confidence != DictationFormattingConfidence::low;
}

ShortRepairCleanupRouteDecision shortRepairCleanupRouteDecision(const ShortRepairSliceInputs& in)
{
    // Both word limits are inclusive: 4 and 159 words are inside the slice, 3 and 160 are not. The
    // count comes from the caller and is not checked against rawText, which is why blank text gets
    // a test of its own.
    const bool isSlice = in.isPlainFnDictation && in.isCloudResult && !in.hasAnyUtilityDispatchIntent
        && isRepairRelated(in.cleanupTrigger) && in.wordCount >= CloudDictationCleanupPolicy::minimumShortCleanupWords
        && in.wordCount <= CloudDictationCleanupPolicy::maximumShortCleanupWords && !TextTools::trimmed(in.rawText).isEmpty();
    if (!isSlice)
        return ShortRepairCleanupRouteDecision::notShortRepairSlice;
    switch (in.mode) {
    case CloudDictationPostProcessingMode::fast: return ShortRepairCleanupRouteDecision::fastPathDeterministic;
    case CloudDictationPostProcessingMode::balanced: return ShortRepairCleanupRouteDecision::balancedDeterministic;
    case CloudDictationPostProcessingMode::quality: return ShortRepairCleanupRouteDecision::cloudProCleanup;
    }
    // Reached for a mode value that no case names; it falls back to normal routing instead of
    // choosing a clean-up.
    return ShortRepairCleanupRouteDecision::notShortRepairSlice;
}

bool shouldResolveCloudConfigurationGroups(bool shouldRunCloudProCleanup, bool requiresModelProcessing,
                                           PolishBackendPreference backendPreference)
{
    // Tested first, so the clean-up gets its configurations even when the preference is localOnly
    // or requiresModelProcessing is false.
    if (shouldRunCloudProCleanup)
        return true;
    if (!requiresModelProcessing)
        return false;
    return backendPreference != PolishBackendPreference::localOnly;
}

PolishLevel polishLevelAfterMinimumEnforcement(PolishLevel selectedLevel, bool enforceMinimum, bool isPlainDictation)
{
    if (!enforceMinimum || isPlainDictation)
        return selectedLevel;
    // Every level but heavy comes out as medium, including one that is off. Comparing with heavy
    // by name means the numeric order of the enumerators does not matter.
    return selectedLevel == PolishLevel::heavy ? PolishLevel::heavy : PolishLevel::medium;
}

bool shouldRunPlainFnCommandParser(bool isPlainFnDictation, bool hasExplicitDictationUtilityTrigger)
{
    return !isPlainFnDictation || hasExplicitDictationUtilityTrigger;
}

bool hasExplicitDictationUtilityTrigger(const QString& normalizedCommandText, bool hasPromptEnhanceKeyword,
                                        bool hasSelectionCaptureDirective)
{
    if (hasPromptEnhanceKeyword)
        return true;
    // The space inside each prefix makes it a whole word with something after it: "timer ten
    // minutes" matches, "timers" and a bare "timer" do not.
    for (const char* prefix : kDictationUtilityTriggerPrefixes) {
        if (normalizedCommandText.startsWith(QString::fromUtf8(prefix)))
            return true;
    }
    // The selection-capture directive silences note triggers only; the keyword and the utility
    // verbs have already returned true by this point.
    return !hasSelectionCaptureDirective && isDictationNoteTrigger(normalizedCommandText);
}

bool shouldBypassSelectionCaptureForNote(const QString& rawText, bool hasSelectionCaptureRouting,
                                         bool hasExternalSelectionAtParser)
{
    // With no routing and no selection there is nothing for the note to give way to, so the text
    // is not looked at.
    if (!hasSelectionCaptureRouting && !hasExternalSelectionAtParser)
        return false;
    // A brain dump stays a note command whatever is selected.
    const QString text = TextTools::trimmed(rawText.toLower());
    if (text.startsWith(QLatin1String("brain dump")) || text.startsWith(QLatin1String("braindump")))
        return false;
    // Further into the text the phrase must stand between spaces, so "start a brain dump about
    // work" is found here after the leading tests have failed.
    for (const char* inner : {" brain dump ", " braindump ", " brain-dump "}) {
        if (text.contains(QLatin1String(inner)))
            return false;
    }
    return true;
}

// Splits the body into runs of letters and digits and stops at the first run that is not a pointer
// word. "call the plumber" is true at "call"; "that down" uses up both words and is false, as is
// an empty body.
bool noteCarriesItsOwnWords(const QString& body)
{
    // Built once, on the first call. Entries must be lower case and free of punctuation to match a
    // split word; the lone "s" is there because "what's" splits into "what" and "s". Any word
    // missing from the set makes a note count as having its own words.
    static const QSet<QString> pointers = {
        QStringLiteral("this"),      QStringLiteral("that"),     QStringLiteral("it"),       QStringLiteral("these"),
        QStringLiteral("those"),     QStringLiteral("the"),      QStringLiteral("a"),        QStringLiteral("an"),
        QStringLiteral("of"),        QStringLiteral("as"),       QStringLiteral("to"),       QStringLiteral("for"),
        QStringLiteral("my"),        QStringLiteral("me"),       QStringLiteral("down"),     QStringLiteral("here"),
        QStringLiteral("please"),    QStringLiteral("now"),      QStringLiteral("later"),    QStringLiteral("selection"),
        QStringLiteral("selected"),  QStringLiteral("highlighted"), QStringLiteral("text"),  QStringLiteral("screen"),
        QStringLiteral("page"),      QStringLiteral("window"),   QStringLiteral("what"),     QStringLiteral("whats"),
        QStringLiteral("is"),        QStringLiteral("on"),       QStringLiteral("in"),       QStringLiteral("s"),
        QStringLiteral("i"),         QStringLiteral("all"),      QStringLiteral("everything"), QStringLiteral("stuff"),
        QStringLiteral("note"),      QStringLiteral("notes"),    QStringLiteral("bit"),      QStringLiteral("part"),
        QStringLiteral("one"),       QStringLiteral("just"),     QStringLiteral("have"),     QStringLiteral("got"),
    };
    QString word;
    // The added space ends the last word. Without it, a body of just "plumber" would leave the
    // loop before the word was ever tested.
    const QString lowered = body.toLower() + QLatin1Char(' ');
    for (const QChar c : lowered) {
        if (c.isLetterOrNumber()) {
            word += c;
            continue;
        }
        // Two separators in a row, as in "this, that", leave the word empty. The empty string is
        // not in the set, so without the first test it would pass for a word of the note's own.
        if (!word.isEmpty() && !pointers.contains(word))
            return true;
        word.clear();
    }
    return false;
}

bool shouldAttemptSelectedTextTransform(const SelectedTextTransformInputs& in, const ComposedTextCommandIntent& intent)
{
    // These vetoes come before any look at the command: a rephrase request together with
    // hasCodingIntent gives false.
    if (in.isThoughtAwareDictation || in.didResearch || in.hasPromptEnhanceIntent || in.hasCodingIntent)
        return false;
    return intent.wantsTranslate || intent.wantsSummarize || intent.wantsAnalyze || intent.wantsGrammarCorrect
        || intent.wantsRephrase || intent.tonality.has_value() || intent.wantsEmailStyle;
}

bool shouldPrepareLocalTranscriptionInBackground(bool selectedProviderIsLocal, bool temporaryCloudFallback)
{
    return selectedProviderIsLocal || temporaryCloudFallback;
}

}  // namespace DictationProcessingPolicy

}  // namespace ploxen
