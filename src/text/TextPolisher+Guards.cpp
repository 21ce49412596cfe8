// The guards that judge a model's answer against the text it was made from (thought-aware
// dictation, cloud clean-up, the repair facts), the egress guard of plain dictation, and the
// deterministic fallbacks they fall back to. Pure functions of their arguments and the policies.

#include "text/DictationRepairMarkerPolicy.h"
#include "text/SentenceStreamPolisher.h"
#include "text/TextMetrics.h"
#include "text/TextPolisher.h"
#include "text/TextTools.h"

#include <QDateTime>

#include <algorithm>

namespace ploxen {

namespace {

// Words whose presence marks a text as German, matched as whole phrases without regard to case.
// The thresholds in looksLikeLanguageFlip are counted against this list, so adding or removing
// entries changes how readily it reports a flip.
const QStringList& germanLanguageMarkers()
{
    static const QStringList markers{QStringLiteral("und"), QStringLiteral("der"), QStringLiteral("die"), QStringLiteral("das"),
                                     QStringLiteral("ist"), QStringLiteral("nicht"), QStringLiteral("eine"), QStringLiteral("mit"),
                                     QString::fromUtf16(u"für"), QStringLiteral("wir"), QStringLiteral("werden"), QStringLiteral("wurde")};
    return markers;
}

const QStringList& englishLanguageMarkers()
{
    static const QStringList markers{QStringLiteral("and"),  QStringLiteral("are"),  QStringLiteral("for"), QStringLiteral("from"),
                                     QStringLiteral("is"),   QStringLiteral("not"),  QStringLiteral("that"), QStringLiteral("the"),
                                     QStringLiteral("this"), QStringLiteral("to"),   QStringLiteral("was"), QStringLiteral("we"),
                                     QStringLiteral("will"), QStringLiteral("with")};
    return markers;
}

// Counts how many different markers occur, not how often. A text that says "und" five times and
// has no other marker scores 1, so a high score needs a spread of function words.
int languageMarkerCount(const QString& text, const QStringList& markers)
{
    int count = 0;
    for (const QString& marker : markers)
        count += TextMetrics::containsWholePhraseCaseInsensitive(text, marker) ? 1 : 0;
    return count;
}

// Takes UTF-16 literals so that entries with umlauts or ß keep their characters. Duplicates
// collapse in the set. Callers hold the result in a function-local static, which builds each set
// once, on first use.
QSet<QString> wordSet(std::initializer_list<const char16_t*> words)
{
    QSet<QString> set;
    for (const char16_t* word : words)
        set.insert(QString::fromUtf16(word));
    return set;
}

// Words too common to prove that a side note leaked. The list also holds words that announce a
// side note, such as "randnotiz" and "kontext". The leak check skips all of these even when they
// occur in the input and the answer but not in the reference.
const QSet<QString>& hiddenContextStopWords()
{
    static const QSet<QString> words = wordSet(
        {u"a", u"an", u"and", u"are", u"as", u"at", u"be", u"by", u"do", u"for", u"from", u"has", u"have", u"he", u"her", u"his",
         u"i", u"in", u"into", u"is", u"it", u"of", u"on", u"or", u"out", u"she", u"the", u"they", u"this", u"that", u"to", u"we",
         u"with", u"also", u"only", u"side", u"note", u"context", u"must", u"stay", u"keep", u"text", u"just", u"als", u"das",
         u"der", u"die", u"ein", u"eine", u"für", u"ist", u"mit", u"nicht", u"nur", u"und", u"zum", u"mitschreiben", u"kontext",
         u"randnotiz"});
    return words;
}

// Words an answer may add without being treated as new content: function words and polite phrases
// such as "please" or "thanks". Any other new token of three or more characters trips the
// novel-content check in the thought-aware guard.
const QSet<QString>& novelContentAllowedWords()
{
    static const QSet<QString> words = wordSet(
        {u"a", u"an", u"and", u"are", u"as", u"at", u"be", u"by", u"can", u"could", u"do", u"for", u"from", u"has", u"have", u"i",
         u"in", u"is", u"it", u"of", u"on", u"or", u"please", u"that", u"the", u"this", u"to", u"we", u"will", u"with", u"would",
         u"you", u"your", u"kindly", u"just", u"thank", u"thanks", u"als", u"am", u"auf", u"das", u"der", u"die", u"ein", u"eine",
         u"für", u"ist", u"mit", u"nicht", u"nur", u"oder", u"sie", u"und", u"wir", u"zu", u"zum"});
    return words;
}

// Articles and first-person pronouns that are often capitalised at the start of a sentence.
// Without them, an added "The" or "Ich" would count as an introduced name.
const QSet<QString>& capitalizedTokenIgnoreWords()
{
    static const QSet<QString> words =
        wordSet({u"a", u"an", u"the", u"i", u"der", u"die", u"das", u"ein", u"eine", u"ich"});
    return words;
}

// Small words an answer may add while describing a person whose name was not resolved, for example
// turning a fragment into "the one who owns". Any other new word is reported by
// introducedNameRecallLexicalTokens.
const QSet<QString>& nameRecallIgnoreWords()
{
    static const QSet<QString> words =
        wordSet({u"a", u"an", u"and", u"as", u"at", u"by", u"der", u"die", u"das", u"ein", u"eine", u"for", u"from", u"he",
                 u"her", u"his", u"in", u"is", u"of", u"on", u"she", u"the", u"to", u"was", u"who", u"with", u"owned", u"owns"});
    return words;
}

// Looked up after folding, which is why the list has both "mochte" and "moechte". Filler such as
// this would otherwise let two unrelated dictations appear to share their intent.
const QSet<QString>& keywordStopWords()
{
    static const QSet<QString> words =
        wordSet({u"ich", u"mochte", u"moechte", u"einen", u"eine", u"einem", u"kurzen", u"kleinen", u"bei", u"dem", u"der", u"die",
                 u"das", u"ein", u"wird", u"werden", u"wurde", u"um", u"und", u"oder", u"zu", u"von", u"im", u"in", u"mit", u"als",
                 u"dass", u"the", u"and", u"for", u"with", u"that", u"this", u"into", u"from"});
    return words;
}

// Section labels that do not belong in delivered text. The thought-aware guard searches for them
// as substrings without regard to case, so a label inside a heading or a longer line is found as
// well.
const QStringList& scaffoldLabels()
{
    static const QStringList labels{QStringLiteral("THOUGHT_AWARE_INPUT"),     QStringLiteral("ACTIVE_TRANSFORMS"),
                                    QStringLiteral("SAFE_RENDERING_HINTS"),    QStringLiteral("TRUSTED_NAME_CANDIDATES"),
                                    QStringLiteral("DELIVERABLE_DRAFT"),       QStringLiteral("HIDDEN_CONTEXT_AND_CONTROLS")};
    return labels;
}

// Maximal runs of characters that pass `belongs`, as written.
QStringList characterRuns(const QString& text, const std::function<bool(char32_t)>& belongs)
{
    QStringList runs;
    QString current;
    // Walks whole code points rather than UTF-16 units, so a letter outside the basic plane
    // reaches the predicate as one character and is not split into two surrogates.
    for (char32_t c : text.toUcs4()) {
        if (belongs(c)) {
            current += QString::fromUcs4(&c, 1);
        } else if (!current.isEmpty()) {
            runs << current;
            current.clear();
        }
    }
    // A run that reaches the end of the text has no following separator to close it, so it is
    // added here. Without this the last word would be lost.
    if (!current.isEmpty())
        runs << current;
    return runs;
}

// Hyphens and both apostrophe forms stay inside a token, so "E-Mail" and "it's" are each compared
// as one word rather than as fragments.
bool isLexicalCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || c == U'-' || c == U'\'' || c == U'\u2019';
}

// Removes a possessive ending after folding, so "project's" and "project" become the same entry.
// The side-note check can then match a word even when the answer uses it in a different form.
QSet<QString> hiddenContextTokenSet(const QString& text)
{
    static const Regex possessive = makeConstantRegex(QString::fromUtf16(u"(?:['’]s|['’])$"));
    QSet<QString> set;
    for (const QString& token : TextPolisher::normalizedLexicalTokens(text))
        set.insert(possessive.replace(token, QString()));
    return set;
}

// Strips both ends only and leaves inner punctuation alone: "-follow-up-" becomes "follow-up".
// Text with no letter or digit yields an empty string, because begin moves up to end and the
// second loop never runs.
QString trimmedNonAlphanumeric(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !text.at(begin).isLetterOrNumber())
        ++begin;
    while (end > begin && !text.at(end - 1).isLetterOrNumber())
        --end;
    return text.mid(begin, end - begin);
}

bool containsWholePhraseIgnoringCase(const QString& text, const QString& phrase)
{
    return TextMetrics::containsWholePhraseCaseInsensitive(text, phrase);
}

}  // namespace

// --- shared fact and language checks -------------------------------------------------------------

bool TextPolisher::looksLikeLanguageFlip(const QString& input, const QString& output)
{
    // The German rule needs at least four different markers in the input and none in the output.
    // One surviving marker is enough to avoid this verdict, so a mixed-language answer is not
    // taken for a translation here.
    const int germanIn = languageMarkerCount(input, germanLanguageMarkers());
    const int germanOut = languageMarkerCount(output, germanLanguageMarkers());
    if (germanIn >= 4 && germanOut == 0)
        return true;
    const int englishIn = languageMarkerCount(input, englishLanguageMarkers());
    const int englishOut = languageMarkerCount(output, englishLanguageMarkers());
    // The English direction also asks for three German markers in the output. Losing every English
    // marker is not enough: a heavily shortened answer may contain no function words and still be
    // English.
    return englishIn >= 4 && germanOut >= 3 && englishOut == 0;
}

QStringList TextPolisher::extractCriticalFacts(const QString& text)
{
    // The patterns overlap on purpose of coverage, and each runs over the whole text. "10:30"
    // yields "10:30", "10" and "30"; "3.5" yields "3.5", "3" and "5". Facts are therefore listed
    // pattern by pattern, not in text order.
    static const std::vector<Regex> patterns{
        makeConstantRegex(QStringLiteral("https?://[^\\s]+")),
        makeConstantRegex(QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}")),
        makeConstantRegex(QStringLiteral("\\b\\d{1,2}:\\d{2}\\b")),
        makeConstantRegex(QStringLiteral("\\b\\d+(?:[.,]\\d+)+\\b")),
        makeConstantRegex(QStringLiteral("\\b\\d+\\b")),
    };
    QStringList facts;
    for (const Regex& pattern : patterns) {
        for (const RegexMatch& match : pattern.allMatches(text)) {
            // Repeats are dropped by exact spelling, so a number said twice counts as one fact and
            // the answer needs to state it only once.
            if (!facts.contains(match.captured()))
                facts << match.captured();
        }
    }
    return facts;
}

QStringList TextPolisher::missingCriticalFacts(const QString& input, const QString& output)
{
    QStringList missing;
    for (const QString& fact : extractCriticalFacts(input)) {
        // The fact has to survive as written. If the input says "10:30" and the output "10.30",
        // the parts "10" and "30" are found but "10:30" is reported missing.
        if (!output.contains(fact))
            missing << fact;
    }
    return missing;
}

// Keeps order and repeats, which the priority check depends on when it compares two token lists
// for equality. Callers that only need membership turn the result into a set.
QStringList TextPolisher::normalizedLexicalTokens(const QString& text)
{
    QStringList tokens;
    for (const QString& run : characterRuns(text, isLexicalCharacter)) {
        const QString folded = TextTools::folded(run);
        if (!folded.isEmpty())
            tokens << folded;
    }
    return tokens;
}

QStringList TextPolisher::introducedCapitalizedTokens(const QString& input, const QString& output,
                                                      const QStringList& allowedCandidates)
{
    const QStringList knownList = normalizedLexicalTokens(input);
    const QSet<QString> known(knownList.begin(), knownList.end());
    // Candidates are broken into tokens, so a candidate of several words allows each of its words
    // on its own, in whatever order the output uses them.
    QSet<QString> allowed;
    for (const QString& candidate : allowedCandidates) {
        for (const QString& token : normalizedLexicalTokens(candidate))
            allowed.insert(token);
    }
    QStringList introduced;
    for (const QString& run : characterRuns(output, isLexicalCharacter)) {
        // Only the first character decides whether a run is capitalised, and single characters are
        // skipped. Position in the sentence plays no part: an ordinary word that opens a sentence
        // is reported too if the input does not have it.
        if (run.size() <= 1 || !run.at(0).isUpper())
            continue;
        const QString folded = TextTools::folded(run);
        if (folded.isEmpty() || capitalizedTokenIgnoreWords().contains(folded) || known.contains(folded) || allowed.contains(folded))
            continue;
        // Reports the run as the output spells it, although the comparison used the folded form. A
        // repeated new word appears once for each occurrence.
        introduced << run;
    }
    return introduced;
}

// Stricter than introducedCapitalizedTokens: new lower-case words count as well, since an invented
// description of a person can be wrong without containing a name.
QStringList TextPolisher::introducedNameRecallLexicalTokens(const QString& input, const QString& output)
{
    const QStringList inputTokens = normalizedLexicalTokens(input);
    const QSet<QString> known(inputTokens.begin(), inputTokens.end());
    QSet<QString> introduced;
    for (const QString& token : normalizedLexicalTokens(output)) {
        if (!known.contains(token) && !nameRecallIgnoreWords().contains(token))
            introduced.insert(token);
    }
    QStringList sorted(introduced.begin(), introduced.end());
    // QSet has no dependable iteration order, so sorting is what makes the result the same from
    // run to run.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QStringList TextPolisher::significantDictationKeywords(const QString& text)
{
    QStringList keywords;
    // Unlike the lexical tokens, apostrophes split a run here. Hyphenated words stay whole, and
    // hyphens left at either end are trimmed afterwards.
    for (const QString& run : characterRuns(text, [](char32_t c) { return QChar::isLetterOrNumber(c) || c == U'-'; })) {
        const QString keyword = trimmedNonAlphanumeric(TextTools::folded(run));
        // Keywords need at least four characters after folding and trimming. Short words are
        // dropped whether or not the stop list names them.
        if (keyword.size() > 3 && !keywordStopWords().contains(keyword))
            keywords << keyword;
    }
    return keywords;
}

bool TextPolisher::outputPreservesIntroIntent(const QString& output, const QString& intro)
{
    const QStringList introKeywords = significantDictationKeywords(intro);
    // Overlap says little when the intro has one keyword or none, so such intros go to the
    // containment test at the end instead.
    if (introKeywords.size() > 1) {
        const QStringList outputKeywords = significantDictationKeywords(output);
        const QSet<QString> present(outputKeywords.begin(), outputKeywords.end());
        int preserved = 0;
        for (const QString& keyword : introKeywords)
            preserved += present.contains(keyword) ? 1 : 0;
        // Two keywords suffice for intros with up to eight, and three from nine on: 5 keywords
        // need 2, 6 need 6 / 3 = 2, 9 need 3, and 30 still need 3. A keyword repeated in the intro
        // counts each time, in the total and among the preserved.
        const qsizetype required = introKeywords.size() < 6 ? 2 : std::min<qsizetype>(introKeywords.size() / 3, 3);
        return preserved >= required;
    }
    const QString foldedIntro = trimmedNonAlphanumeric(TextTools::folded(intro));
    // Every string contains the empty string, so without this exit an intro made only of
    // punctuation would count as preserved by whatever output came back.
    if (foldedIntro.isEmpty())
        return false;
    return trimmedNonAlphanumeric(TextTools::folded(output)).contains(foldedIntro);
}

// --- thought-aware guard ---------------------------------------------------------------------------

std::optional<QString> TextPolisher::thoughtAwareSafetyFallbackReason(const QString& input, const std::optional<QString>& validationInput,
                                                                      const QString& output, const PersonalVocabulary& dictionary,
                                                                      const QStringList& groundedNameCandidates,
                                                                      const std::optional<ThoughtAwareModelContext>& modelContext) const
{
    using Signal = ThoughtAwareDictationSignal;
    const auto policy = policies();
    // The reference is the text the answer should be faithful to. The raw input may also hold side
    // notes and spoken controls, so it is used for finding signals and leaks, while facts and
    // lengths are measured against the reference.
    const QString reference = validationInput ? *validationInput : input;
    const QString answer = output.trimmed();
    const ThoughtAwareDictationAnalysis inputAnalysis = policy->analyzeThoughtAware(input);
    // The checks below depend on which signals the input carries. Without an active one there was
    // no basis for a thought-aware rewrite, so the answer is refused whatever it says.
    if (!inputAnalysis.isActive())
        return QStringLiteral("thought_aware_missing_cue");
    if (answer.isEmpty())
        return QStringLiteral("thought_aware_empty_output");
    for (const QString& label : scaffoldLabels()) {
        if (answer.contains(label, Qt::CaseInsensitive))
            return QStringLiteral("thought_aware_scaffold_guard");
    }
    if (looksLikeLanguageFlip(reference, answer))
        return QStringLiteral("thought_aware_language_guard");
    // A signal found in both input and answer means a spoken control was carried into the text
    // instead of being acted on. A signal that only the answer shows does not trip this check.
    if (policy->analyzeThoughtAware(answer).signalSet.intersects(inputAnalysis.signalSet))
        return QStringLiteral("thought_aware_control_cue_guard");
    // With an explicit ranking among unordered thoughts, the answer must have the same folded
    // tokens in the same order. It may change punctuation, but moving, adding or dropping a word
    // is refused.
    if (inputAnalysis.contains(Signal::unorderedThoughts) && policy->hasExplicitItemPriorityRankCue(input)
        && normalizedLexicalTokens(reference) != normalizedLexicalTokens(answer))
        return QStringLiteral("thought_aware_priority_order_guard");
    if (inputAnalysis.contains(Signal::sideNote)) {
        // Hidden words are those in the raw input but not in the reference. If no validation input
        // was given, both are the same text, no word qualifies, and this loop cannot refuse
        // anything.
        const QSet<QString> referenceTokens = hiddenContextTokenSet(reference);
        const QSet<QString> answerTokens = hiddenContextTokenSet(answer);
        for (const QString& token : hiddenContextTokenSet(input)) {
            if (token.size() >= 2 && !hiddenContextStopWords().contains(token) && !referenceTokens.contains(token)
                && answerTokens.contains(token))
                return QStringLiteral("thought_aware_side_note_leak_guard");
        }
        // Runs only for side notes that came with rendering hints. It looks at words new to the
        // reference even if the raw input never had them, which catches a hint being spelled out
        // in words of the model's own.
        if (modelContext && !modelContext->renderingHints.isEmpty()) {
            const QStringList referenceList = normalizedLexicalTokens(reference);
            const QSet<QString> referenceSet(referenceList.begin(), referenceList.end());
            for (const QString& token : normalizedLexicalTokens(answer)) {
                if (token.size() >= 3 && !referenceSet.contains(token) && !novelContentAllowedWords().contains(token))
                    return QStringLiteral("thought_aware_novel_content_guard");
            }
        }
    }
    if (!missingCriticalFacts(reference, answer).isEmpty())
        return QStringLiteral("thought_aware_missing_fact_guard");
    // The reverse of the missing-fact check: each fact in the answer must be known from the
    // reference. If the reference says "three" and the answer "3", the digit is a new fact and the
    // answer is refused.
    QSet<QString> knownFacts;
    for (const QString& fact : extractCriticalFacts(reference))
        knownFacts.insert(TextTools::folded(fact.trimmed()));
    for (const QString& fact : extractCriticalFacts(answer)) {
        if (!knownFacts.contains(TextTools::folded(fact.trimmed())))
            return QStringLiteral("thought_aware_invented_fact_guard");
    }
    const int referenceWords = TextMetrics::wordCount(reference);
    const int answerWords = TextMetrics::wordCount(answer);
    // Short references are exempt because a few words can be a fair rendering of them. The
    // absolute minimum governs first and the ratio takes over for longer texts: at 0.12, four
    // words pass for 33 reference words (0.121) but not for 34 (0.118).
    if (referenceWords >= 20) {
        // Side notes and final decisions may legitimately shrink a long dictation to its
        // conclusion. Two words then pass for up to 50 reference words, since 2 / 50 is exactly
        // 0.04 and only smaller ratios are refused.
        const bool lenient = inputAnalysis.contains(Signal::sideNote) || inputAnalysis.contains(Signal::finalDecision);
        const int minimumWords = lenient ? 2 : 4;
        const double minimumRatio = lenient ? 0.04 : 0.12;
        if (answerWords < minimumWords || double(answerWords) / double(referenceWords) < minimumRatio)
            return QStringLiteral("thought_aware_overcompression_guard");
    }
    // The signal is read from the reference, not from the raw input, so a recall cue that occurs
    // only in removed text does not switch on the name checks.
    if (policy->analyzeThoughtAware(reference).contains(Signal::groundedNameRecall)) {
        const QStringList trusted = policy->trustedNameCandidates(dictionary, 40);
        const QStringList resolved = policy->resolvedGroundedNameCandidates(reference, dictionary, groundedNameCandidates);
        QStringList named;
        for (const QString& name : trusted) {
            if (containsWholePhraseIgnoringCase(answer, name))
                named << name;
        }
        if (named.size() >= 2)
            return QStringLiteral("thought_aware_ambiguous_name_guard");
        if (named.size() == 1) {
            const bool grounded = std::any_of(resolved.begin(), resolved.end(), [&](const QString& name) {
                return name.compare(named.first(), Qt::CaseInsensitive) == 0;
            });
            // A single trusted name is still refused if it was not resolved from the reference.
            // The reason depends on the vocabulary: with two or more trusted names the choice was
            // ambiguous, with fewer it was simply ungrounded.
            if (!grounded)
                return trusted.size() < 2 ? QStringLiteral("thought_aware_ungrounded_name_guard")
                                          : QStringLiteral("thought_aware_ambiguous_name_guard");
        }
        // Only words of resolved candidates are allowed as new capitalised tokens. This also
        // catches names that are in no vocabulary and so escaped the count of trusted names above.
        if (!introducedCapitalizedTokens(reference, answer, resolved).isEmpty())
            return QStringLiteral("thought_aware_ungrounded_name_guard");
        int resolvedNamed = 0;
        for (const QString& name : resolved)
            resolvedNamed += containsWholePhraseIgnoringCase(answer, name) ? 1 : 0;
        if (resolvedNamed >= 2)
            return QStringLiteral("thought_aware_ambiguous_name_guard");
        // One resolved name in the answer is accepted only if it was the sole candidate; choosing
        // one of several is a guess. Acceptance returns here, so the two description checks below
        // apply only to answers that name no resolved candidate.
        if (resolvedNamed == 1)
            return resolved.size() > 1 ? std::optional<QString>(QStringLiteral("thought_aware_ambiguous_name_guard")) : std::nullopt;
        if (!introducedNameRecallLexicalTokens(reference, answer).isEmpty())
            return QStringLiteral("thought_aware_ungrounded_name_guard");
        if (!policy->preservesUngroundedNameDescription(reference, answer))
            return QStringLiteral("thought_aware_ungrounded_name_guard");
    }
    return std::nullopt;
}

// --- cloud clean-up guard and repair facts --------------------------------------------------------

bool TextPolisher::looksLikeMissingInputResponse(const QString& text)
{
    const QString lower = text.toLower();
    // The phrases must be written in lower case, because they are compared with the lowered text.
    // They are replies about absent input, which would otherwise pass as a cleaned-up dictation.
    for (const char* phrase : {"provide the [text to process]", "no input text", "keinen text", "text to process"}) {
        if (lower.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

QSet<QString> TextPolisher::normalizedClockFacts(const QString& text)
{
    // The alternative with a suffix comes first, so "5:30 pm" is consumed whole and becomes 17:30.
    // In the other order the bare "5:30" would match first and yield 05:30. A plain number without
    // minutes or suffix is not a clock time.
    static const Regex clock = makeConstantRegex(
        QStringLiteral("\\b([01]?\\d|2[0-3])(?:[\\.:]([0-5]\\d))?\\s*(uhr|am|pm)\\b|\\b([01]?\\d|2[0-3])[\\.:]([0-5]\\d)\\b"),
        Regex::CaseInsensitive);
    QSet<QString> facts;
    for (const RegexMatch& match : clock.allMatches(text)) {
        QString hourText;
        QString minuteText;
        QString suffix;
        if (match.hasGroup(1)) {
            hourText = match.captured(1);
            minuteText = match.captured(2);
            suffix = match.captured(3).toLower();
        } else if (match.hasGroup(4)) {
            hourText = match.captured(4);
            minuteText = match.captured(5);
        } else {
            continue;
        }
        bool hourOk = false;
        int hour = hourText.toInt(&hourOk);
        if (!hourOk)
            continue;
        bool minuteOk = false;
        int minutes = minuteText.toInt(&minuteOk);
        // Minutes are optional before a suffix. For "17 Uhr" the captured text is empty, the
        // conversion fails, and the time is taken as 17:00.
        if (!minuteOk)
            minutes = 0;
        // Converts to the 24-hour clock: 5 pm becomes 17:00, 12 pm stays 12:00 and 12 am becomes
        // 00:00. Hours above 11 are left alone, so "17 pm" remains 17:00.
        if (suffix == QLatin1String("pm") && hour <= 11)
            hour += 12;
        else if (suffix == QLatin1String("am") && hour == 12)
            hour = 0;
        // Pads both parts to two digits so that different spellings meet in one form: "5 pm", "17
        // Uhr" and "17.00" all become "17:00".
        facts.insert(QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minutes, 2, 10, QLatin1Char('0')));
    }
    return facts;
}

QSet<QString> TextPolisher::protectedProperNounFacts(const QString& text)
{
    // Takes capitalised words of three or more letters. German capitalises ordinary nouns, so "Der
    // Bericht geht nach Berlin" yields both "bericht" and "berlin", while the ignore list drops
    // "der".
    static const Regex properNoun = makeConstantRegex(QString::fromUtf16(u"\\b[A-ZÄÖÜ][A-Za-zÄÖÜäöüß-]{2,}\\b"));
    static const QSet<QString> ignored = wordSet({u"ich", u"wir", u"der", u"die", u"das", u"den", u"dem", u"des", u"ein", u"eine",
                                                  u"einen", u"einem", u"morgen", u"darauf", u"diese", u"dieser", u"dieses", u"the"});
    QSet<QString> facts;
    for (const RegexMatch& match : properNoun.allMatches(text)) {
        const QString folded = TextTools::folded(match.captured());
        if (!ignored.contains(folded))
            facts.insert(folded);
    }
    return facts;
}

bool TextPolisher::shouldUseDeterministicRepairFallback(const QString& original, const QString& deterministic, const QString& candidate)
{
    const QString c = candidate.trimmed();
    const QString d = deterministic.trimmed();
    // With no deterministic text there is nothing to fall back to, so the candidate is kept even
    // if it is empty. This has to come before the test of the candidate.
    if (d.isEmpty())
        return false;
    if (c.isEmpty() || looksLikeMissingInputResponse(c))
        return true;
    const int deterministicWords = TextMetrics::wordCount(d);
    const int candidateWords = TextMetrics::wordCount(c);
    // Eight words get their own rule because 8 / 3 rounds down to 2; here the candidate needs
    // three. Above that the integer third applies: 9 words need 3, 12 need 4. Shorter texts have
    // no minimum length.
    if (deterministicWords == 8 && candidateWords < 3)
        return true;
    if (deterministicWords > 8 && candidateWords < deterministicWords / 3)
        return true;
    if (DictationRepairMarkerPolicy::containsSelfCorrectionMarker(c))
        return true;
    static const Regex firstPerson = makeConstantRegex(QStringLiteral("\\b(?:ich|wir|i|we)\\b"), Regex::CaseInsensitive);
    // Losing every first-person pronoun can change who is speaking or acting. One in either the
    // original or the deterministic text is enough to require one in the candidate, though it need
    // not be the same: "ich" may become "wir".
    if ((firstPerson.matches(original) || firstPerson.matches(d)) && !firstPerson.matches(c))
        return true;
    const QSet<QString> deterministicClocks = normalizedClockFacts(d);
    // A subset test: every clock time of the deterministic text must appear in the candidate,
    // which may contain more. Times are compared in normalised form, so "5 pm" satisfies "17:00".
    if (!deterministicClocks.isEmpty() && !normalizedClockFacts(c).contains(deterministicClocks))
        return true;
    const QSet<QString> nouns = protectedProperNounFacts(d);
    if (nouns.isEmpty())
        return false;
    // Every protected noun must survive, and additional ones are tolerated. Both sides are folded,
    // but an inflected form such as "Berichts" does not stand in for "Bericht".
    return !protectedProperNounFacts(c).contains(nouns);
}

std::optional<QString> TextPolisher::cloudCleanupSafetyFallbackReason(const QString& primaryOriginal, const QString& deterministicText,
                                                                      const QString& candidate,
                                                                      const std::optional<QString>& rawTextForComparison) const
{
    const auto policy = policies();
    const QString primary = primaryOriginal.trimmed();
    const QString deterministic = deterministicText.trimmed();
    // Each reference carries the prefix for its reason, so "deterministic_language_guard" tells
    // that the candidate passed against the primary text and failed against the deterministic one.
    // Equal texts are checked once, under the name without a prefix.
    QList<std::pair<QString, QString>> references;
    if (!primary.isEmpty())
        references.append({QString(), primary});
    if (!deterministic.isEmpty() && deterministic != primary)
        references.append({QStringLiteral("deterministic_"), deterministic});
    for (const auto& [label, original] : references) {
        // A clean-up that answers in the other language is a translation, whatever its length;
        // the thought-aware guard already refuses one with the same test.
        if (looksLikeLanguageFlip(original, candidate))
            return label + QStringLiteral("language_guard");
        if (isLikelyTruncatedDictationOutput(original, candidate) || policy->shouldRejectMeaningLossCleanupCandidate(original, candidate))
            return label + QStringLiteral("meaning_loss_guard");
        if (policy->shouldRejectStructuredCleanupCandidate(original, candidate))
            return label + QStringLiteral("structured_candidate_guard");
        // Both rounds compare with the same deterministic text. The original adds only the
        // first-person test, so a pronoun found there and not in the deterministic text still
        // counts.
        if (shouldUseDeterministicRepairFallback(original, deterministic, candidate))
            return label + QStringLiteral("repair_fact_guard");
    }
    // Runs only after the candidate has passed every reference. Without a raw text this quality
    // comparison is skipped and the candidate is accepted.
    if (rawTextForComparison && policy->shouldPreferDeterministicCleanup(*rawTextForComparison, deterministic, candidate))
        return QStringLiteral("deterministic_quality_guard");
    return std::nullopt;
}

// --- egress guard of plain dictation ---------------------------------------------------------------

PlainDictationOutputGuardResult TextPolisher::guardPlainDictationFinalOutput(const PlainOutputGuardInput& input) const
{
    const QDateTime started = QDateTime::currentDateTimeUtc();
    // Every return goes through this lambda, which records the step with its start and end times.
    // A new exit that bypasses it would leave that run out of the record. A null reason means that
    // no guard refused the candidate.
    const auto finish = [&](QString text, std::optional<QString> reason) {
        recordDevelopmentDictationStep({QStringLiteral("egress_guard"), started, QDateTime::currentDateTimeUtc()});
        return PlainDictationOutputGuardResult{std::move(text), std::move(reason)};
    };
    const bool developer = input.developerDictationModeEnabled;
    QString deterministic;
    // A draft prepared earlier is used as it stands. Otherwise it is built here from the raw text,
    // because each refusal below needs the deterministic text to deliver in place of the
    // candidate.
    if (input.precomputedDeterministicDraft) {
        deterministic = input.precomputedDeterministicDraft->finalText;
    } else {
        const TranscriptDraft draft = prepareTranscriptDraft(input.rawText, input.corrections, input.dictionary, input.dictionaryMode,
                                                             input.allowSelfCorrectionCut, developer, true);
        deterministic = renderedFinalText(draft.finalText, developer, true);
    }
    const QString candidate = input.candidate.trimmed();
    if (candidate.isEmpty())
        return finish(deterministic, QStringLiteral("empty_output"));
    // An unchanged candidate can skip the guards in plain dictation. With a transformation intent
    // it continues, because there even text equal to the deterministic draft has to pass the
    // checks for that intent.
    if (!input.transformationIntent && candidate == deterministic)
        return finish(deterministic, std::nullopt);
    const QString rendered = renderedFinalText(candidate, developer, false);
    // Rendering can remove what was left of a candidate that was not empty before, so emptiness is
    // tested a second time under its own reason.
    if (rendered.trimmed().isEmpty())
        return finish(deterministic, QStringLiteral("empty_normalized_output"));
    // Matches numbered items indented by at least two spaces or tabs: "  1. Milk" counts, "1.
    // Milk" does not. If the deterministic text has such a level and the candidate has none, the
    // sub-items were flattened.
    static const Regex nestedList = makeConstantRegex(QStringLiteral("(?m)^[ \\t]{2,}\\d+\\.\\s+\\S"));
    if (nestedList.matches(deterministic) && !nestedList.matches(rendered))
        return finish(deterministic, QStringLiteral("nested_list_structure_guard"));
    const auto policy = policies();
    if (input.transformationIntent == DictationFormattingIntent::thoughtAware) {
        const ThoughtAwareModelContext context =
            policy->thoughtAwareModelContext(input.rawText, input.dictionary, input.groundedNameCandidates);
        const std::optional<QString> projected =
            policy->projectedDeliverableText(input.rawText, input.dictionary, context.trustedNameCandidates);
        // No projection means that what should be delivered could not be separated from the spoken
        // controls. There is then no reference to judge the answer against, so it is not used.
        if (!projected)
            return finish(deterministic, QStringLiteral("thought_aware_ambiguous_control_scope"));
        // The projection goes through the same preparation and rendering as the deterministic
        // draft, so corrections and vocabulary apply to the reference too. The self-correction cut
        // is switched off for this pass.
        const TranscriptDraft projectedDraft =
            prepareTranscriptDraft(*projected, input.corrections, input.dictionary, input.dictionaryMode, false, developer, true);
        const QString validation = renderedFinalText(projectedDraft.finalText, developer, true);
        // The raw text supplies the signals and hidden words, the rendered projection serves as
        // the reference. Passing the projection as the first argument would leave the guard no
        // removed words to look for.
        if (auto reason = thoughtAwareSafetyFallbackReason(input.rawText, validation, rendered, input.dictionary,
                                                           input.groundedNameCandidates, context))
            return finish(deterministic, reason);
        return finish(rendered, std::nullopt);
    }
    // The deterministic text serves as both references, so the guard makes one round and its
    // reasons carry no "deterministic_" prefix. The raw text is used only for the final quality
    // comparison.
    if (auto reason = cloudCleanupSafetyFallbackReason(deterministic, deterministic, rendered, input.rawText))
        return finish(deterministic, reason);
    return finish(rendered, std::nullopt);
}

// --- deterministic fallbacks -------------------------------------------------------------------------

bool TextPolisher::shouldUseInstantDeterministicRepairLane(const QString& original, const QString& deterministic,
                                                           DictationCleanupTrigger trigger, int wordCount)
{
    // The instant lane is limited to short repairs. Anything above 18 words, or a trigger
    // unrelated to repairs, takes the other path.
    if (!isRepairRelated(trigger) || wordCount > 18)
        return false;
    const QString folded = TextTools::folded(original);
    // Conjunctions, alternatives, vague places or times of day and semicolons suggest more than
    // one statement or a detail that simple replacement may not settle. One of them is enough to
    // decline the lane.
    for (const char16_t* phrase : {u" und ", u" and ", u" bzw", u" beziehungsweise", u" in der naehe", u" in der nähe", u" near ",
                                   u" am nachmittag", u" afternoon", u";"}) {
        if (folded.contains(TextTools::folded(QString::fromUtf16(phrase))))
            return false;
    }
    if (trigger != DictationCleanupTrigger::timeRepairMarker)
        return true;
    // For time repairs, two different times in the original must have been reduced to one. "5 Uhr,
    // nein, 6 Uhr" gives 05:00 and 06:00, so the deterministic text must hold exactly one time.
    // With fewer than two there is no conflict to settle.
    return normalizedClockFacts(original).size() < 2 || normalizedClockFacts(deterministic).size() == 1;
}

bool TextPolisher::isUsableDeterministicRepairText(const QString& text, const QString& original)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // A marker still present means that the repair was not completed: the text would contain both
    // the slip and the words that correct it.
    if (DictationRepairMarkerPolicy::containsSelfCorrectionMarker(trimmed) || DictationRepairMarkerPolicy::containsTimeRepairMarker(trimmed))
        return false;
    const int originalWords = TextMetrics::wordCount(original);
    const int words = TextMetrics::wordCount(trimmed);
    // From 8 to 11 original words at least three must remain, because a quarter would round down
    // to 2. From 12 on the integer quarter applies: 12 words need 3, 20 need 5. Shorter originals
    // have no minimum.
    if (originalWords >= 8 && originalWords <= 11 && words < 3)
        return false;
    if (originalWords >= 12 && words < originalWords / 4)
        return false;
    return !looksLikeMissingInputResponse(trimmed);
}

QString TextPolisher::fallbackStructuredDictationOutput(const QString& text, const DictationFormattingDecision& decision,
                                                        bool developerDictationModeEnabled) const
{
    // Normalising happens before the choice of intent, so each branch that returns text starts
    // from the same cleaned wording and adds at most a heading or list layout.
    const QString normalized = normalizeDictationOutput(text, developerDictationModeEnabled, false);
    switch (decision.intent) {
    case DictationFormattingIntent::plainParagraph: return normalized;
    case DictationFormattingIntent::listOrActionItems: {
        const SpokenListFormatting::Environment environment = makeSpokenListFormattingEnvironment(developerDictationModeEnabled);
        ComposedTextCommandIntent intent;
        // The detector is an optional callback. Without it only the list command is looked for, in
        // lowered text, and the other fields of the intent keep their defaults.
        if (environment.detectComposedTextCommand)
            intent = environment.detectComposedTextCommand(normalized);
        else
            intent.wantsListFormatting = SpokenListFormatting::hasExplicitListFormattingCommand(normalized.toLower());
        // A spoken list command takes precedence over a list inferred from repeated action items.
        // If neither applies, the text stays a paragraph rather than being forced into a list.
        if (auto explicitList = SpokenListFormatting::applyExplicitListFormattingIfNeeded(normalized, intent, environment))
            return *explicitList;
        if (auto actions = SpokenListFormatting::renderRepeatedActionItemListIfNeeded(normalized, environment))
            return *actions;
        return normalized;
    }
    case DictationFormattingIntent::developmentPrompt: return QStringLiteral("## Request\n\n") + normalized;
    case DictationFormattingIntent::bugReport: return QStringLiteral("**Problembeschreibung:**\n\n") + normalized;
    case DictationFormattingIntent::featureRequestOrChangeRequest: return QStringLiteral("## Change Request\n\n") + normalized;
    case DictationFormattingIntent::thoughtAware:
        // Analyses the text as passed in, not the normalised copy, since normalising may alter the
        // cues. An empty result means that nothing may be delivered automatically, so callers must
        // not treat it as ordinary empty text.
        if (policies()->analyzeThoughtAware(text).fallbackDisposition()
            == ThoughtAwareDictationAnalysis::FallbackDisposition::blockAutomaticDelivery)
            return {};
        return normalized;
    }
    // Each case above returns, so this line is reached only by a value without a case of its own,
    // which is then treated like a plain paragraph.
    return normalized;
}

}  // namespace ploxen
