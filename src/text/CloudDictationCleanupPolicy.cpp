/*
 * Decides whether a dictation is cleaned up by a cloud text model, how much room that call gets,
 * and whether the returned text is acceptable. The gates weigh mode, origin, word count and
 * recording length; the routes turn length into tier, timeout and token budget; the prompt
 * builders assemble what the model reads. The candidate checks compare the model's text with the
 * source for invented structure, lost meaning and known artefacts, and return verdicts for the
 * caller to act on. Only regexes, word sets and the fixed prompt outlive a call. The last two
 * namespaces choose which version of the text is sent and whether cursor context is attached.
 */
#include "text/CloudDictationCleanupPolicy.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "text/DictationFormattingContract.h"
#include "text/LongDictationCleanupPolicy.h"
#include "text/RegexReplacementRule.h"
#include "text/SpokenListFormatting.h"
#include "text/TextMetrics.h"
#include "text/TextTools.h"
#include "text/UserInputBuilder.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace ploxen {

namespace {

// One cue of any of these kinds is enough. It is what lets a text under 24 words into balanced
// cleanup.
bool hasCloudCleanupListCue(const QString& text)
{
    return SpokenListFormatting::hasExplicitListFormattingCommand(text) || SpokenListFormatting::hasExplicitListHeading(text)
           || SpokenListFormatting::hasExplicitInlineListCue(text);
}

// NaN and negative lengths become none, which makes the callers fall back to the word count. Zero
// stays a real length and is routed as such, not as a missing one.
std::optional<double> usableCloudCleanupDuration(std::optional<double> seconds)
{
    if (!seconds || std::isnan(*seconds) || *seconds < 0)
        return std::nullopt;
    return seconds;
}

// The low bound is applied last, so it would win if the bounds were ever crossed. The 64-bit
// arguments let callers multiply word counts without int overflow.
qint64 clampedCloudCleanupBudget(qint64 value, qint64 low, qint64 high) { return std::max(low, std::min(value, high)); }

// The product word, the brand word and its usual misrecognitions: one list for the word tokens and
// the brand repair.
const QStringList& brandConfusionWords()
{
    // Entries must be lower-case a-z or 0-9: they are compared with folded tokens and also joined
    // unescaped into the regex of `repairTuskelBrandConfusion`.
    static const QStringList words{QStringLiteral("ploxen"), QStringLiteral("tuskel"), QStringLiteral("tuskbell"),
                                   QStringLiteral("tuscal"), QStringLiteral("tusker")};
    return words;
}

const Regex& cloudCleanupStructuredListLineRegex()
{
    // A blank and some text must follow the marker, so "1. milk" counts, but a lone "-" or a line
    // starting with "1.5" does not. Numbers have at most three digits, which keeps a year such as
    // "2024. " out. A line indented by more than three blanks is no item.
    static const Regex regex = makeConstantRegex(QString::fromUtf16(u"^[ \\t]{0,3}(?:[-*•][ \\t]+|\\d{1,3}[\\.)][ \\t]+|\\[[ xX]\\][ \\t]+)\\S"),
                                                 Regex::AnchorsMatchLines);
    return regex;
}

const Regex& cloudCleanupInlineStructuredListMarkerRegex()
{
    // Unlike the line regex this leaves out "-" and "*", because a dash between words in running
    // text would count as an item.
    static const Regex regex = makeConstantRegex(QString::fromUtf16(u"(?:^|[ \\t])(?:\\d{1,3}[\\.)]|\\[[ xX]\\]|•)[ \\t]+\\S"));
    return regex;
}

const Regex& cloudCleanupInlineUnambiguousListMarkerRegex()
{
    // Numbers are missing here on purpose of the count: "in 2. Wochen" holds an ordinal, while a
    // checkbox or "•" within a sentence can hardly be anything but a list marker.
    static const Regex regex = makeConstantRegex(QString::fromUtf16(u"(?:^|[ \\t])(?:\\[[ xX]\\]|•)[ \\t]+\\S"));
    return regex;
}

const Regex& cloudCleanupSyntacticHeadingLineRegex()
{
    // Matches a whole trimmed line: one to six "#" with text, a line entirely in bold with an
    // optional colon, or a rule of three or more "=" or "-". A line with only one bold word in it
    // does not match.
    static const Regex regex =
        makeConstantRegex(QStringLiteral("^(?:#{1,6}[ \\t]+\\S.*|(?:\\*\\*|__)\\S(?:.*\\S)?(?:\\*\\*|__)[ \\t]*:?|={3,}|-{3,})$"));
    return regex;
}

const Regex& cloudCleanupRecognizedHeadingLineRegex()
{
    // English, German, French and Spanish section titles. The title must fill the line: "Summary:"
    // matches, "Summary of the call" does not.
    static const Regex regex = makeConstantRegex(QString::fromUtf16(
        u"(?i)^(?:tasks?|list|action items?|summary|key points?|next steps|risks?|caveats?|aufgaben|liste|zusammenfassung|kernpunkte|"
        u"n[aä]chste schritte|risiken|hinweise|t[aâ]ches|liste|r[eé]sum[eé]|points? cl[eé]s|prochaines? [eé]tapes?|risques?|"
        u"remarques?|tareas|lista|resumen|puntos? clave|pr[oó]ximos? pasos?|riesgos?|notas?)\\s*:?\\s*$"));
    return regex;
}

// A match makes `looksLikeConservativeItemOnlyList` refuse, since its word limits say little about
// scripts that can run without spaces.
const Regex& cloudCleanupNoWhitespaceScriptRegex()
{
    static const Regex regex = makeConstantRegex(QStringLiteral("[\\p{Han}\\p{Hiragana}\\p{Katakana}\\p{Hangul}]"));
    return regex;
}

struct WeightedCloudCleanupPattern {
    Regex regex;
    int weight;
};

// Known misrecognitions and unwanted formatting, weighted by how strongly each speaks against a
// text. They are matched against folded text, hence spellings such as "unterstutzung" and "fur"; a
// new pattern with an umlaut or a capital would not fit that form. Overlapping patterns add up:
// "helf mir 1e e-mail" hits the first two rows and scores 3 + 2 = 5.
const std::vector<WeightedCloudCleanupPattern>& cloudCleanupArtefactPatterns()
{
    static const std::vector<WeightedCloudCleanupPattern> patterns = [] {
        const std::pair<const char16_t*, int> rows[] = {
            {u"\\bhelf\\s+mir\\s+1e\\s+e-mail\\b", 3},
            {u"\\b1e\\s+e-mail\\b", 2},
            {u"\\bsektion\\s+\\d+[\\.,]\\s+", 2},
            {u"\\bsection\\s+\\d+[\\.,]\\s+", 2},
            {u"\\btheir\\.\\s+shopping\\s+list\\b", 2},
            {u"\\blate\\s+\\d{1,2}\\s*p\\.?\\s*m\\.?\\s+[0-5]\\d\\b", 2},
            {u"\\btascani\\b", 2},
            {u"\\btuscany\\b", 2},
            {u"\\.\\s*finden\\s+ihn\\s+cool\\.", 2},
            {u"\\.\\s*nach\\s+unterstutzung\\.", 2},
            {u"\\bvon\\s+musikalisch\\s+von\\s+circa\\b", 2},
            {u"\\bvon\\s+circa\\s+musikalische\\s+hintergrundmusik\\b", 2},
            {u"\\bbis\\s+sagen\\s+wir\\s+3\\b", 3},
            {u"(?m)^\\s*liste\\s*:", 3},
            {u"(?m)^\\s*[-*•]\\s+", 3},
            {u"\\bapp\\s+gesagt\\b", 3},
            {u"\\bnachdem\\s+unserer\\s+app\\s+gesagt\\s+hat\\b", 3},
            {u"\\bhochzeit\\s+1\\b", 2},
            {u"\\b8\\s*p\\.?\\s*m\\.?\\s+to\\b", 3},
            {u"\\bca\\.?\\s*2\\s*a\\.?\\s*m\\.?\\b", 3},
            {u"\\bdassass\\b", 2},
            {u"\\bges\\b", 1},
            {u"\\bwait\\s*,?\\s*no\\b", 2},
            {u"\\bno\\s*,?\\s*wait\\b", 2},
            {u"\\bwarte\\s*,?\\s*nein\\b", 2},
            {u"\\bnein\\s*,?\\s*warte\\b", 2},
            {u"\\btomorrow\\s*,\\s*after\\s+tomorrow\\b", 2},
            {u"\\bmorgen\\s*,\\s*ubermorgen\\b", 2},
            {u"\\.\\s*(?:finden|suchen|brauchen|laden|wollen|haben)\\s+(?:den|die|das|ihn|sie|es|uns|euch|mir|dir|nach|aktuell)\\b[^.!?]{0,80}\\.",
             1},
            {u"\\.\\s*(?:nach|von|mit|fur|zu|bei|um|bis)\\s+[a-z0-9][^.!?]{2,60}\\.", 1},
        };
        std::vector<WeightedCloudCleanupPattern> compiled;
        for (const auto& [pattern, weight] : rows)
            compiled.push_back({makeConstantRegex(QString::fromUtf16(pattern)), weight});
        return compiled;
    }();
    return patterns;
}

// Unlike the weighted table, a single match here rejects the candidate. Because the bullet and
// "liste:" patterns are included, a candidate for this kind of dictation may not be turned into a
// list. The patterns are written for folded text too.
const std::vector<Regex>& germanEmailRegressionPatterns()
{
    static const std::vector<Regex> patterns = [] {
        std::vector<Regex> compiled;
        for (const char16_t* pattern :
             {u"\\bhelf\\s+mir\\s+1e\\s+e-mail\\b", u"\\btascani\\b", u"\\btuscany\\b", u"\\.\\s*finden\\s+ihn\\s+cool\\.",
              u"\\.\\s*nach\\s+unterstutzung\\.", u"\\bbis\\s+sagen\\s+wir\\s+3\\b", u"\\bvon\\s+circa\\s+musikalische\\s+hintergrundmusik\\b",
              u"(?m)^\\s*liste\\s*:", u"(?m)^\\s*[-*•]\\s+", u"\\bapp\\s+gesagt\\b", u"\\bnachdem\\s+unserer\\s+app\\s+gesagt\\s+hat\\b",
              u"\\bhochzeit\\s+1\\b", u"\\b8\\s*p\\.?\\s*m\\.?\\s+to\\b", u"\\bca\\.?\\s*2\\s*a\\.?\\s*m\\.?\\b"})
            compiled.push_back(makeConstantRegex(QString::fromUtf16(pattern)));
        return compiled;
    }();
    return patterns;
}

// English and German filler that says nothing about whether the content survived. Both languages
// share one set, so words listed for both simply collapse into one entry.
const QSet<QString>& meaningStopWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char16_t* word :
             {u"a", u"an", u"and", u"are", u"as", u"at", u"be", u"but", u"for", u"from", u"i", u"in", u"is", u"it", u"of", u"on", u"or",
              u"so", u"that", u"the", u"then", u"this", u"to", u"we", u"were", u"with", u"you", u"aber", u"also", u"am", u"an", u"auf",
              u"aus", u"bei", u"bin", u"bis", u"da", u"dann", u"das", u"dass", u"dem", u"den", u"der", u"die", u"du", u"ein", u"eine",
              u"einem", u"einen", u"einer", u"es", u"hat", u"ich", u"im", u"in", u"ist", u"ja", u"mit", u"oder", u"so", u"und", u"war",
              u"was", u"wenn", u"wer", u"wie", u"wir", u"zu", u"zum", u"zur", u"ah", u"äh", u"eh", u"ehm", u"hm", u"okay", u"ok",
              u"naja", u"halt", u"irgendwie"})
            set.insert(QString::fromUtf16(word));
        return set;
    }();
    return words;
}

// Each pattern adds its weight once, however often it matches: five bullet lines score 3, the same
// as one.
int artefactScore(const QString& text)
{
    const QString folded = TextTools::folded(text);
    int score = 0;
    for (const WeightedCloudCleanupPattern& pattern : cloudCleanupArtefactPatterns()) {
        if (pattern.regex.matches(folded))
            score += pattern.weight;
    }
    return score;
}

// Blank lines are dropped, so in `documentStructureEvidence` the line before or after an index is
// the nearest one with text.
QStringList nonEmptyTrimmedLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = TextTools::trimmed(line);
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

// A heading of the candidate passes if the source already had it. Otherwise the speaker must have
// asked for a heading, and its words must be the beginning of what was said, so that the model
// cannot invent a title.
bool anchorIsAcceptable(const QString& anchor, const QSet<QString>& sourceAnchors, bool headingCue, const QString& wholeSourceAnchor)
{
    if (sourceAnchors.contains(anchor))
        return true;
    if (!headingCue)
        return false;
    // The added space keeps the match at a word boundary: the source "shopping list milk eggs"
    // allows the heading "shopping list" but not "shopping li".
    return anchor == wholeSourceAnchor || wholeSourceAnchor.startsWith(anchor + QLatin1Char(' '));
}

}  // namespace

namespace CloudDictationCleanupPolicy {

bool shouldRunShortCleanup(bool isPlainFnDictation, bool isCloudResult, bool hasAnyUtilityIntent, bool shouldRunLongDictationCleanup,
                           const QString& rawText, int wordCount, std::optional<CloudDictationPostProcessingMode> mode, bool enabled)
{
    // An explicit mode overrides the `enabled` switch; the switch only stands in, as quality or
    // fast, when no mode was given.
    const CloudDictationPostProcessingMode effective =
        mode ? *mode : (enabled ? CloudDictationPostProcessingMode::quality : CloudDictationPostProcessingMode::fast);
    if (effective == CloudDictationPostProcessingMode::fast || !isPlainFnDictation || !isCloudResult || hasAnyUtilityIntent
        || shouldRunLongDictationCleanup)
        return false;
    // Both limits are inclusive. Longer texts are refused here even in quality mode, unlike in
    // `shouldRunAutomaticCloudCleanup`, which has no upper limit.
    if (wordCount < minimumShortCleanupWords || wordCount > maximumShortCleanupWords)
        return false;
    const QString trimmed = TextTools::trimmed(rawText);
    if (trimmed.isEmpty())
        return false;
    if (effective == CloudDictationPostProcessingMode::quality)
        return true;
    // Balanced mode ends up here: 24 words are enough by themselves, and 23 need a list cue.
    return wordCount >= 24 || hasCloudCleanupListCue(trimmed);
}

bool shouldRunBalancedCleanup(const QString& rawText, int wordCount) { return wordCount >= 24 || hasCloudCleanupListCue(rawText); }

// Tests run from cheap to costly. Balanced mode looks at the text alone and ignores the recording
// length; quality mode tries length first, then the balanced test, and finally the triggers of the
// long-dictation policy.
bool shouldRunAutomaticCloudCleanup(bool isPlainFnDictation, bool isCloudResult, bool hasAnyUtilityIntent, const QString& rawText,
                                    int wordCount, std::optional<double> recordingDurationSeconds, CloudDictationPostProcessingMode mode)
{
    if (!isPlainFnDictation || !isCloudResult || hasAnyUtilityIntent || wordCount < minimumShortCleanupWords)
        return false;
    if (TextTools::trimmed(rawText).isEmpty() || mode == CloudDictationPostProcessingMode::fast)
        return false;
    if (mode == CloudDictationPostProcessingMode::balanced)
        return shouldRunBalancedCleanup(rawText, wordCount);
    const std::optional<double> duration = usableCloudCleanupDuration(recordingDurationSeconds);
    // The word count is consulted only when there is no usable duration. A short recording with
    // many words therefore does not pass here, but it can still pass the 24-word test below.
    if (duration ? *duration >= ultraFastDeliveryDurationThresholdSeconds : wordCount >= ultraFastDeliveryWordFallbackThreshold)
        return true;
    if (shouldRunBalancedCleanup(rawText, wordCount))
        return true;
    // A missing duration goes in as 0, so the policy has to find its trigger in the text and the
    // word count.
    return LongDictationCleanupPolicy::cleanupTrigger(rawText, recordingDurationSeconds.value_or(0), wordCount)
           != DictationCleanupTrigger::none;
}

// Not the exact opposite of `shouldRunAutomaticCloudCleanup`: in balanced mode, a recording over
// the duration threshold with ten words and no list cue gets false from both. A caller must not
// read false here as a request for cleanup.
bool shouldUseUltraFastDelivery(bool isPlainFnDictation, bool isCloudResult, bool hasAnyUtilityIntent, const QString& rawText,
                                int wordCount, std::optional<double> recordingDurationSeconds, CloudDictationPostProcessingMode mode)
{
    if (!isPlainFnDictation || !isCloudResult || hasAnyUtilityIntent || wordCount < 1)
        return false;
    if (TextTools::trimmed(rawText).isEmpty())
        return false;
    const std::optional<double> duration = usableCloudCleanupDuration(recordingDurationSeconds);
    const bool longEnough =
        duration ? *duration >= ultraFastDeliveryDurationThresholdSeconds : wordCount >= ultraFastDeliveryWordFallbackThreshold;
    // Fast mode is decided by length alone; neither list cues nor cleanup triggers hold the text
    // back.
    if (mode == CloudDictationPostProcessingMode::fast)
        return !longEnough;
    if (longEnough || shouldRunBalancedCleanup(rawText, wordCount))
        return false;
    return LongDictationCleanupPolicy::cleanupTrigger(rawText, recordingDurationSeconds.value_or(0), wordCount)
           == DictationCleanupTrigger::none;
}

CloudDictationCleanupRoute shortRoute(int wordCount)
{
    // The budget is four tokens per word plus 24, kept within 64 to 160: 20 words give 104, and
    // from 34 words on the upper limit holds.
    return {CloudDictationCleanupTier::shortTier, CloudTextPreset::groqGPTOSS120B, shortCleanupTimeoutSeconds,
            clampedCloudCleanupBudget(4 * qint64(wordCount) + 24, 64, 160)};
}

CloudDictationCleanupRoute mediumRoute(int wordCount)
{
    // Five tokens per word plus 48, within 96 to 320: 40 words give 248, and the limit is reached
    // at 55 words.
    return {CloudDictationCleanupTier::medium, CloudTextPreset::groqGPTOSS120B, mediumCleanupTimeoutSeconds,
            clampedCloudCleanupBudget(5 * qint64(wordCount) + 48, 96, 320)};
}

CloudDictationCleanupRoute longRoute(int wordCount)
{
    // Five tokens per word plus 96, within 192 to 1024: 100 words give 596, and from 186 words on
    // the budget stays at 1024.
    return {CloudDictationCleanupTier::longTier, CloudTextPreset::groqGPTOSS120B, longCleanupTimeoutSeconds,
            clampedCloudCleanupBudget(5 * qint64(wordCount) + 96, 192, 1024)};
}

// A usable duration decides alone, even if the word count would suggest another tier. The edges
// differ: a duration exactly at the long threshold takes the long route, while a word count
// exactly at the long fallback threshold still takes the medium one.
CloudDictationCleanupRoute route(std::optional<double> recordingDurationSeconds, int wordCount)
{
    if (const std::optional<double> duration = usableCloudCleanupDuration(recordingDurationSeconds)) {
        if (*duration < shortDurationThresholdSeconds)
            return shortRoute(wordCount);
        return *duration < longDurationThresholdSeconds ? mediumRoute(wordCount) : longRoute(wordCount);
    }
    if (wordCount < shortWordFallbackThreshold)
        return shortRoute(wordCount);
    return wordCount <= longWordFallbackThreshold ? mediumRoute(wordCount) : longRoute(wordCount);
}

// A budget that does not depend on a route: 20 words give 132, and from 45 words on it is 256. The
// clamp also makes the narrowing to int lossless.
int tokenBudget(int wordCount) { return int(clampedCloudCleanupBudget(5 * qint64(wordCount) + 32, 96, 256)); }

const QString& formattingGuidance() { return DictationFormattingContract::multilingualFormattingRules(); }

const QString& systemPrompt()
{
    // Assembled once, at the first call, and returned by reference afterwards; the contract's rule
    // texts are therefore read a single time per process.
    static const QString prompt =
        QStringLiteral("You are a real-time dictation cleanup engine. Return paste-ready plain text only.\n")
        + DictationFormattingContract::preservationRules()
        + QStringLiteral("\nFix obvious transcription mistakes, spelling, grammar, casing, punctuation, sentence flow, and dictated "
                         "self-corrections.\n")
        + DictationFormattingContract::multilingualFormattingRules() + QLatin1Char('\n')
        + DictationFormattingContract::plainTextSafetyRules()
        + QStringLiteral(
            "\nDefault to natural paragraphs for normal speech, questions, critique, bug reports, and product discussion.\n"
            "Do not introduce headings such as \"Tasks\", \"List\", \"Action Items\", \"Summary\", or markdown sections.\n"
            "Use simple \"- \" bullets only when the speaker clearly asks to format a list/checklist or the utterance is mostly list "
            "items.\n"
            "Mentions of words like tasks, list, first, second, or problem inside a broader question are literal speech, not "
            "formatting permission.\n"
            "Do not turn accidental fragments like \"1. Wochen ... 2. Sekunden ...\" into a task list.\n"
            "Treat ambiguous command-like phrases as literal dictation; never ask a follow-up.\n"
            "Remove non-verbal filler/noise unless meaningful. Mark unclear words as [unintelligible] only when necessary.");
    return prompt;
}

// A profile replaces the full prompt with the compact rules and the profile's own contract; it is
// not appended to it. The closing line names the labels of the scaffolding so that the model does
// not echo them into the pasted text.
QString systemPrompt(const std::optional<DictationContextProfile>& contextProfile)
{
    if (!contextProfile)
        return systemPrompt();
    return QStringLiteral("You clean dictation fast. Return paste-ready text only.\n") + DictationFormattingContract::contextualCompactRules()
           + QStringLiteral("\n\n") + contextProfile->compactContract()
           + QStringLiteral("\n\nOUTPUT SAFETY:\n- Never output INTENT, MODE, DONE, CONTEXT PROFILE, explanations, "
                            "alternatives, or prompt scaffolding.");
}

// Without a cursor context the block holds only the trimmed dictation. With one, labelled sections
// come first and the dictation last, and the opening lines tell the model which section it must
// preserve and which ones are mere hints.
QString userPrompt(const QString& sourceText, const std::optional<CursorContextSnapshot>& cursorContext)
{
    const QString source = TextTools::trimmed(sourceText);
    if (!cursorContext)
        return UserInputBuilder::buildUserInputBlock(source, std::nullopt);
    QStringList parts{
        QStringLiteral("DICTATED_TEXT is the source of truth. Preserve its full intent and every substantive clause; do not "
                       "summarize, shorten, compress, crop, or omit meaning."),
        QStringLiteral("Use this bounded insertion context only to infer casing, punctuation, quote formatting, sentence "
                       "boundaries, app-local wording, and whether this app should be called Ploxen. Do not copy context unless "
                       "it belongs in the dictated text."),
        QStringLiteral("APP: ") + cursorContext->appLabel(),
        QStringLiteral("CAPTURE_METHOD: ") + toString(cursorContext->captureMethod),
    };
    // Empty fields are left out together with their labels, so the model never sees a heading with
    // nothing under it. The two optional fields need both tests, for absent and for empty.
    if (cursorContext->bundleIdentifier && !cursorContext->bundleIdentifier->isEmpty())
        parts << QStringLiteral("BUNDLE_ID: ") + *cursorContext->bundleIdentifier;
    if (cursorContext->windowTitle && !cursorContext->windowTitle->isEmpty())
        parts << QStringLiteral("WINDOW_TITLE: ") + *cursorContext->windowTitle;
    if (!cursorContext->beforeCursor.isEmpty())
        parts << QStringLiteral("BEFORE_CURSOR:\n") + cursorContext->beforeCursor;
    if (!cursorContext->selectedText.isEmpty())
        parts << QStringLiteral("SELECTED_TEXT:\n") + cursorContext->selectedText;
    if (!cursorContext->afterCursor.isEmpty())
        parts << QStringLiteral("AFTER_CURSOR:\n") + cursorContext->afterCursor;
    if (!cursorContext->focusedTextExcerpt.isEmpty())
        parts << QStringLiteral("FOCUSED_TEXT_EXCERPT:\n") + cursorContext->focusedTextExcerpt;
    parts << QStringLiteral("DICTATED_TEXT:\n") + source;
    return UserInputBuilder::buildUserInputBlock(parts.join(QStringLiteral("\n\n")), std::nullopt);
}

int promptTokensEstimate(const QString& sourceText, const std::optional<DictationContextProfile>& contextProfile,
                         const std::optional<CursorContextSnapshot>& cursorContext)
{
    // Builds both prompts in full just to measure them, so that the estimate follows each change
    // to the prompt texts. Four UTF-16 units count as one token, rounded down: 2003 units give
    // 500. The result is never below 1.
    const qsizetype characters = systemPrompt(contextProfile).size() + userPrompt(sourceText, cursorContext).size();
    return std::max(1, int(characters / 4));
}

// Reduces a heading to its bare words so that differently marked headings compare equal: "##
// **Next Steps:**" and "next steps" both become "next steps".
QString normalizedHeadingAnchor(const QString& line)
{
    static const Regex headingMarker = makeConstantRegex(QStringLiteral("^\\s*#{1,6}\\s+"));
    static const Regex emphasis = makeConstantRegex(QStringLiteral("^\\s*(?:\\*\\*|__)|(?:\\*\\*|__)\\s*:?\\s*$"));
    static const Regex nonAlphanumericRun = makeConstantRegex(QStringLiteral("[^\\p{L}\\p{N}]+"));
    const QString fallback = TextTools::trimmed(emphasis.replace(headingMarker.replace(line, QString()), QString()));
    const QString anchor = TextTools::words(nonAlphanumericRun.replace(TextTools::folded(fallback), QStringLiteral(" "))).join(QLatin1Char(' '));
    // A line without letters or digits, such as "---", leaves no words. Keeping its own characters
    // stops such lines from all sharing one empty anchor.
    return anchor.isEmpty() ? fallback : anchor;
}

// Collects the list items and headings of a text. It is run on source and candidate alike, so a
// change to a threshold here shifts both sides of the comparison in
// `shouldRejectStructuredCleanupCandidate`.
DocumentStructureEvidence documentStructureEvidence(const QString& text)
{
    DocumentStructureEvidence evidence;
    const QStringList lines = nonEmptyTrimmedLines(text);
    if (lines.isEmpty())
        return evidence;
    // Counted on the untrimmed text, since the regex limits the indentation itself.
    evidence.lineListItemCount = int(cloudCleanupStructuredListLineRegex().countMatches(text));
    int inlineCount = int(cloudCleanupInlineStructuredListMarkerRegex().countMatches(text));
    evidence.unambiguousInlineListItemCount = int(cloudCleanupInlineUnambiguousListMarkerRegex().countMatches(text));
    // Inline markers count only with at least two unambiguous ones, or with two of any sort plus
    // strong evidence of an ordered list. Two numbers such as "1. Wochen ... 2. Sekunden" are thus
    // not a list by their number alone.
    if (evidence.unambiguousInlineListItemCount <= 1
        && !(inlineCount >= 2 && SpokenListFormatting::hasStrongOrderedListMarkerEvidence(text)))
        inlineCount = 0;

    static const Regex colonAfterSentencePunctuation = makeConstantRegex(QString::fromUtf16(u"[.!?…][ \\t]*:$"));
    static const Regex endsWithSentencePunctuation = makeConstantRegex(QString::fromUtf16(u"[.!?…][ \\t]*$"));
    static const Regex endsWithColonOrPunctuation = makeConstantRegex(QString::fromUtf16(u"[:.!?…][ \\t]*$"));
    QList<bool> heading(lines.size(), false);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Syntax or a known title is enough on any line, the last included. The two looser tests
        // below need a following line, as a heading must have something to head.
        if (cloudCleanupSyntacticHeadingLineRegex().matches(lines[i]) || cloudCleanupRecognizedHeadingLineRegex().matches(lines[i]))
            heading[i] = true;
    }
    if (lines.size() >= 2) {
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QString& line = lines[i];
            const int words = TextMetrics::wordCount(line);
            // A label of one to eight words ending in a colon, such as "Things to buy:". A colon
            // right after sentence punctuation, as in "Done.:", does not make one.
            if (line.endsWith(QLatin1Char(':')) && words >= 1 && words <= 8 && !colonAfterSentencePunctuation.matches(line))
                heading[i] = true;
        }
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QString& line = lines[i];
            const int words = TextMetrics::wordCount(line);
            // An unmarked title must open the text or follow a finished sentence, and the next
            // line must look like prose. "Meeting notes" followed by "We met at nine." counts; the
            // same two words after a line that ends without punctuation do not.
            const bool opensBlock = i == 0 || endsWithSentencePunctuation.matches(lines[i - 1]);
            const QString& next = lines[i + 1];
            if (opensBlock && words >= 1 && words <= 5 && line.size() <= 48 && !endsWithColonOrPunctuation.matches(line)
                && !cloudCleanupStructuredListLineRegex().matches(line)
                && (TextMetrics::wordCount(next) >= 3 || endsWithSentencePunctuation.matches(next)))
                heading[i] = true;
        }
    }
    // The larger count is taken, not the sum, because a marker at the start of the text matches
    // both the line regex and the inline regex.
    evidence.listItemCount = std::max(evidence.lineListItemCount, inlineCount);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!heading[i])
            continue;
        evidence.hasHeading = true;
        evidence.headingAnchors.insert(normalizedHeadingAnchor(lines[i]));
    }
    return evidence;
}

// Recognizes a bare enumeration that may become a list although nobody asked for one. "milk, eggs,
// bread" with three expected items passes; "milk, eggs and bread" splits into two pieces and
// fails, as does any count other than the candidate's.
bool looksLikeConservativeItemOnlyList(const QString& text, int expectedItemCount)
{
    if (expectedItemCount < 3 || expectedItemCount > 8 || TextMetrics::wordCount(text) > 24)
        return false;
    if (text.contains(QLatin1Char(':')) || text.contains(QLatin1Char('?')) || text.contains(QLatin1Char('!'))
        || cloudCleanupNoWhitespaceScriptRegex().matches(text))
        return false;
    static const Regex separators = makeConstantRegex(QString::fromUtf16(u"[,;、\\n]"));
    QStringList items;
    for (const QString& piece : separators.replace(text, QStringLiteral("\n")).split(QLatin1Char('\n'))) {
        // Stripping dots at the ends lets a final full stop pass: "milk, eggs, bread." still gives
        // three items. A dot left inside an item, as in "1.5 litres", makes the test below refuse.
        const QString item = TextTools::trimmedOf(piece, u" \t\r\n.");
        if (!item.isEmpty())
            items << item;
    }
    if (items.size() != expectedItemCount)
        return false;
    int multiWordItems = 0;
    for (const QString& item : items) {
        if (item.contains(QLatin1Char('.')) || item.contains(QLatin1Char('!')) || item.contains(QLatin1Char('?'))
            || item.contains(QChar(0x2026)))
            return false;
        const int words = TextMetrics::wordCount(item);
        if (words < 1 || words > 4)
            return false;
        if (words > 1)
            ++multiWordItems;
    }
    // One item such as "brown bread" is tolerated; with two or more multi-word items the pieces
    // may be clauses of a sentence.
    return multiWordItems <= 1;
}

// Splits folded text at everything except a-z and 0-9, so "E-Mail" becomes "e" and "mail", and
// text in another script yields no tokens. Known misrecognitions are mapped to one form on both
// sides of a comparison, so correcting "dassass" to "dass" or repairing the brand word is not
// mistaken for lost content.
QStringList normalizedWordTokens(const QString& text)
{
    static const Regex separators = makeConstantRegex(QStringLiteral("[^a-z0-9]+"));
    QStringList tokens;
    for (QString token : separators.replace(TextTools::folded(text), QStringLiteral(" ")).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token == QLatin1String("ges"))
            token = QStringLiteral("es");
        else if (token == QLatin1String("dassass") || token == QLatin1String("dassas"))
            token = QStringLiteral("dass");
        else if (brandConfusionWords().contains(token))
            token = QStringLiteral("tuskel");
        if (!token.isEmpty())
            tokens << token;
    }
    return tokens;
}

// Keeps order and repetitions, which the check of the dictation's ending relies on. One-character
// tokens, digits included, drop out.
QStringList normalizedMeaningTokens(const QString& text)
{
    QStringList tokens;
    for (const QString& token : normalizedWordTokens(text)) {
        if (token.size() >= 2 && !meaningStopWords().contains(token))
            tokens << token;
    }
    return tokens;
}

bool candidateRegressesGermanEmailDJCleanup(const QString& original, const QString& candidate)
{
    const QString source = normalizedWordTokens(original).join(QLatin1Char(' '));
    // The space in "e mail" comes from joining the tokens: "E-Mail" matches, "Email" does not. The
    // other words are plain substring tests.
    if (!source.contains(QLatin1String("e mail"))
        || !(source.contains(QLatin1String("instagram")) || source.contains(QLatin1String("dj")) || source.contains(QLatin1String("villa"))))
        return false;
    const QString folded = TextTools::folded(candidate);
    for (const Regex& pattern : germanEmailRegressionPatterns()) {
        if (pattern.matches(folded))
            return true;
    }
    static const Regex timePhrase = makeConstantRegex(QStringLiteral("(?i)\\b1\\s+oder\\s+2\\s+Uhr\\b"));
    // A spoken "1 oder 2 Uhr" has to survive in the candidate; it is looked for in the unfolded
    // texts, ignoring case.
    if (timePhrase.matches(original))
        return !timePhrase.matches(candidate);
    return false;
}

bool containsProtectedPloxenLiteral(const QString& text)
{
    static const std::vector<Regex> patterns = [] {
        std::vector<Regex> compiled;
        // Identifiers, paths, bundle file names and build tools. The lookarounds around "g++"
        // replace a word boundary, which after a "+" would demand a following letter or digit.
        for (const char* pattern : {"(?i)\\bcom\\.ploxen\\b", "(?i)\\bploxen-desktop/Ploxen\\b", "(?i)(?:/|\\\\)Ploxen(?:/|$)",
                                    "(?i)\\bPloxen(?:Tests|\\.xcodeproj|\\.app|\\.entitlements)\\b", "(?i)\\bContents/MacOS/Ploxen\\b",
                                    "(?i)\\bxcodebuild\\b", "(?i)(?<![\\w+])(?:gcc|g\\+\\+)(?![\\w+])"})
            compiled.push_back(makeConstantRegex(QString::fromLatin1(pattern)));
        return compiled;
    }();
    return std::any_of(patterns.begin(), patterns.end(), [&](const Regex& pattern) { return pattern.matches(text); });
}

// Rejects headings and lists that the source gives no ground for. Structure is the only concern: a
// candidate without any passes here whatever its words, and
// `shouldRejectMeaningLossCleanupCandidate` looks at those.
bool shouldRejectStructuredCleanupCandidate(const QString& original, const QString& candidate)
{
    const QString source = TextTools::trimmed(original);
    const QString result = TextTools::trimmed(candidate);
    if (source == result)
        return false;
    const DocumentStructureEvidence candidateEvidence = documentStructureEvidence(result);
    if (source.isEmpty() || (candidateEvidence.listItemCount == 0 && !candidateEvidence.hasHeading))
        return false;
    const DocumentStructureEvidence sourceEvidence = documentStructureEvidence(source);
    const bool headingCue = SpokenListFormatting::hasExplicitListHeading(source);
    if (candidateEvidence.hasHeading) {
        if (!headingCue && !sourceEvidence.hasHeading)
            return true;
        const QString wholeSourceAnchor = normalizedHeadingAnchor(source);
        for (const QString& anchor : candidateEvidence.headingAnchors) {
            // One unacceptable heading is enough to reject, even when the others were in the
            // source.
            if (!anchorIsAcceptable(anchor, sourceEvidence.headingAnchors, headingCue, wholeSourceAnchor))
                return true;
        }
    }
    // A source that already has list lines permits a list of any size; the item counts are not
    // compared.
    if (candidateEvidence.listItemCount == 0 || sourceEvidence.lineListItemCount > 0)
        return false;
    if (sourceEvidence.unambiguousInlineListItemCount > 1 || SpokenListFormatting::hasStrongOrderedListMarkerEvidence(source)
        || SpokenListFormatting::hasExplicitListFormattingCommand(source) || headingCue
        || SpokenListFormatting::hasExplicitInlineListCue(source))
        return false;
    // With no cue at all, only a plain enumeration with exactly as many items as the candidate's
    // list is accepted.
    return !looksLikeConservativeItemOnlyList(source, candidateEvidence.listItemCount);
}

// Compares token counts first and content words after that. Each stage needs a minimum of
// material, since in a short text one corrected word would already shift the shares a lot; below
// the minimum the candidate is accepted.
bool shouldRejectMeaningLossCleanupCandidate(const QString& original, const QString& candidate)
{
    const QString source = TextTools::trimmed(original);
    const QString result = TextTools::trimmed(candidate);
    if (source.isEmpty())
        return false;
    if (result.isEmpty() || candidateRegressesGermanEmailDJCleanup(source, result))
        return true;
    const QStringList sourceTokens = normalizedWordTokens(source);
    if (sourceTokens.size() < 8)
        return false;
    const QStringList candidateTokens = normalizedWordTokens(result);
    if (candidateTokens.isEmpty())
        return true;
    // From 12 source tokens on, a candidate below 58 percent of the length is rejected outright:
    // of 20 tokens, 11 are too few (0.55), while 12 (0.6) go on to the content checks.
    const double ratio = double(candidateTokens.size()) / double(sourceTokens.size());
    if (sourceTokens.size() >= 12 && ratio < 0.58)
        return true;
    const QStringList sourceMeaning = normalizedMeaningTokens(source);
    if (sourceMeaning.size() < 4)
        return false;
    const QStringList candidateMeaningList = normalizedMeaningTokens(result);
    const QSet<QString> candidateMeaning(candidateMeaningList.begin(), candidateMeaningList.end());
    if (candidateMeaning.isEmpty())
        return true;
    // Looks for a cut-off ending: two of the last three content words must remain, unless the
    // candidate has at least 95 percent of the source's length. The earlier test for four content
    // words keeps the start index positive.
    int endingKept = 0;
    for (qsizetype i = sourceMeaning.size() - 3; i < sourceMeaning.size(); ++i)
        endingKept += candidateMeaning.contains(sourceMeaning[i]) ? 1 : 0;
    if (endingKept < 2 && ratio < 0.95)
        return true;
    const QSet<QString> distinctSource(sourceMeaning.begin(), sourceMeaning.end());
    if (distinctSource.size() <= 6)
        return false;
    // `intersect` changes the set it is called on, so it works on a copy; otherwise the divisor
    // could shrink as well. With 5 of 10 distinct words kept (0.5), a candidate at 80 percent of
    // the length is rejected and one at 90 percent is accepted.
    const double coverage = double(QSet<QString>(distinctSource).intersect(candidateMeaning).size()) / double(distinctSource.size());
    return coverage < 0.55 && ratio < 0.85;
}

// Tells whether the rule-based text should be delivered instead of the model's. It needs a
// strictly lower artefact score, so a tie goes to the candidate; an unchanged deterministic text
// gives no reason to prefer it.
bool shouldPreferDeterministicCleanup(const QString& rawText, const QString& deterministicText, const QString& candidate)
{
    const QString raw = TextTools::trimmed(rawText);
    const QString deterministic = TextTools::trimmed(deterministicText);
    const QString result = TextTools::trimmed(candidate);
    if (raw.isEmpty() || deterministic.isEmpty() || result.isEmpty() || raw == deterministic || deterministic == result)
        return false;
    const int deterministicScore = artefactScore(deterministic);
    const int candidateScore = artefactScore(result);
    if (deterministicScore >= candidateScore)
        return false;
    if (deterministicScore == 0)
        return true;
    const int rawScore = artefactScore(raw);
    // A lead of two points settles it. A lead of one counts only if the rules improved on the raw
    // text and the model did not: raw 2, deterministic 1, candidate 2 gives true, while raw 1,
    // deterministic 1, candidate 2 gives false.
    return candidateScore >= deterministicScore + 2 || (deterministicScore < rawScore && candidateScore >= rawScore);
}

// A single protected literal leaves the whole text untouched, misheard words elsewhere in it
// included. Otherwise whole words are replaced in any casing, which also turns "ploxen" into
// "Ploxen"; "tuskers" stays.
QString repairTuskelBrandConfusion(const QString& text)
{
    if (containsProtectedPloxenLiteral(text))
        return text;
    static const Regex brand =
        makeConstantRegex(QStringLiteral("(?i)\\b(?:") + brandConfusionWords().join(QLatin1Char('|')) + QStringLiteral(")\\b"));
    return brand.replace(text, QStringLiteral("Ploxen"));
}

}  // namespace CloudDictationCleanupPolicy

namespace CloudDictationCleanupInputLanes {

// Surrounding blanks and case are ignored, so " RAW " selects the raw lane. An unknown name falls
// back to the current lane without an error.
CloudDictationCleanupInputLane normalized(const std::optional<QString>& value)
{
    if (!value)
        return CloudDictationCleanupInputLane::current;
    const QString lane = TextTools::trimmed(*value).toLower();
    if (lane == QLatin1String("raw"))
        return CloudDictationCleanupInputLane::raw;
    if (lane == QLatin1String("minimal"))
        return CloudDictationCleanupInputLane::minimal;
    return CloudDictationCleanupInputLane::current;
}

CloudDictationCleanupInputLane resolvedForRuntime(bool isAdminAccount, CloudDictationPostProcessingMode postProcessingMode,
                                                  const std::optional<QString>& environmentOverride,
                                                  const std::optional<QString>& defaultsValue)
{
    // Outside an admin account in quality mode the overrides are not even looked at.
    if (!isAdminAccount || postProcessingMode != CloudDictationPostProcessingMode::quality)
        return CloudDictationCleanupInputLane::current;
    // Only the environment can select another lane. A non-blank but unknown name still ends the
    // search here, with the current lane.
    if (environmentOverride && !TextTools::trimmed(*environmentOverride).isEmpty())
        return normalized(environmentOverride);
    // A stored value has no effect beyond this log line.
    if (defaultsValue && !TextTools::trimmed(*defaultsValue).isEmpty())
        LogLine(QStringLiteral("[TextPolisher]"))
            .text(QStringLiteral("Ignoring persisted cloud cleanup input lane '") + *defaultsValue
                  + QStringLiteral("'; deterministic-first current lane is production default"));
    return CloudDictationCleanupInputLane::current;
}

// Only gathers the two values; their precedence is settled in the overload above. A variable that
// is set but empty arrives there as a blank text and counts as not given.
CloudDictationCleanupInputLane resolvedForRuntime(bool isAdminAccount, CloudDictationPostProcessingMode postProcessingMode,
                                                  const UserDefaults& defaults)
{
    std::optional<QString> environment;
    if (qEnvironmentVariableIsSet(environmentVariable))
        environment = qEnvironmentVariable(environmentVariable);
    std::optional<QString> stored;
    if (const QVariant value = defaults.value(QString::fromLatin1(defaultsKey)); value.isValid())
        stored = value.toString();
    return resolvedForRuntime(isAdminAccount, postProcessingMode, environment, stored);
}

QString sourceText(CloudDictationCleanupInputLane lane, const QString& rawText, const QString& preparedText,
                   const QString& deterministicText)
{
    switch (lane) {
    case CloudDictationCleanupInputLane::current: return deterministicText;
    case CloudDictationCleanupInputLane::raw: return rawText;
    case CloudDictationCleanupInputLane::minimal: return preparedText;
    }
    // Reached only by a value outside the enumeration. The switch has no default label, which lets
    // the compiler warn when a new lane is not handled.
    return deterministicText;
}

}  // namespace CloudDictationCleanupInputLanes

namespace CloudQualityContextMVPPolicy {

// Every condition must hold: the local flag alone attaches nothing, and neither does a preset that
// does not allow it.
bool shouldAttachCursorContext(bool isAdminAccount, bool localFlagEnabled, CloudDictationPostProcessingMode postProcessingMode,
                               CloudTextPreset cloudTextPreset)
{
    return isAdminAccount && localFlagEnabled && postProcessingMode == CloudDictationPostProcessingMode::quality
           && CloudTextPresets::allowsCloudQualityContextMVP(cloudTextPreset);
}

}  // namespace CloudQualityContextMVPPolicy

}  // namespace ploxen
