/*
 * Sorts a dictated text by hand-written German and English word lists and regexes, then turns the
 * result into settings for a later model call. route() is the centre: it takes a given formatting
 * decision or computes one, detects the writing context separately, and merges both with the
 * request into a plan. Within formattingDecision the tests run from strongest evidence to weakest
 * and the first hit returns, so moving a test changes results. modelExecutionDecision,
 * resolveRequestLocale and the prompt contract stand apart and work from their arguments alone.
 * The only shared state is a few constant regexes.
 */
#include "text/TextPolishRouter.h"

#include "platform/Regex.h"
#include "text/RegexReplacementRule.h"
#include "text/SpokenStructureFormatting.h"
#include "text/TextMetrics.h"

#include <initializer_list>

namespace ploxen {

namespace TextPolishRouter {

namespace {

using Reason = TextPolishRoutingReason;

// Plain substring search, unlike markerCount: "build" is also found in "building". The search is
// case-sensitive, so callers pass lower-cased text and the needles must be lower case too.
bool containsAny(const QString& lower, std::initializer_list<const char16_t*> needles)
{
    for (const char16_t* needle : needles) {
        if (lower.contains(QString::fromUtf16(needle)))
            return true;
    }
    return false;
}

// Entries found as whole phrases; each counts once however often it occurs.
int markerCount(const QString& lower, std::initializer_list<const char16_t*> markers)
{
    int count = 0;
    // Whole phrases matter for short entries: "ui" must not be found inside "build". Entries that
    // overlap still count separately, so "bitte passe" scores two in a list that holds both "bitte
    // passe" and "passe".
    for (const char16_t* marker : markers)
        count += TextMetrics::containsWholePhraseCaseInsensitive(lower, QString::fromUtf16(marker)) ? 1 : 0;
    return count;
}

// Flattens the typed reasons to their raw strings in the order given, because the decision record
// stores strings; typedReasons wraps them again.
DictationFormattingDecision decision(DictationFormattingIntent intent, DictationFormattingConfidence confidence,
                                     std::initializer_list<Reason> reasons)
{
    DictationFormattingDecision result;
    result.intent = intent;
    result.confidence = confidence;
    for (const Reason& reason : reasons)
        result.reasons << reason.rawValue;
    return result;
}

const Regex& whitespaceRunRegex()
{
    // Compiled on the first call and shared from then on; initialisation of a local static is
    // thread-safe.
    static const Regex regex = makeConstantRegex(QStringLiteral("\\s+"));
    return regex;
}

// A non-capturing group, so that it can be glued into both patterns below. Each pattern must add a
// word boundary after it, otherwise "add" would match the start of "address".
constexpr char16_t kRequestVerbs[] =
    u"(?:implementiere|implementieren|implement|baue|bauen|build|erstelle|erstellen|create|füge|add|fixe|fix|refactor|ändere|change|mach|mache|schreibe|write|entwickle|develop|passe|adjust|update|entferne|remove|lösche|delete)";

}  // namespace

QString normalizedRoutingText(const QString& text)
{
    return whitespaceRunRegex().replace(text, QStringLiteral(" ")).trimmed();
}

bool containsImperativeRequestVerb(const QString& lowerText)
{
    // The verb must open the text or follow a sentence end and white space, with at most one
    // "please" or "bitte" before it. "the fix works" therefore does not match, while "it broke.
    // please fix it" does.
    static const Regex opener = makeConstantRegex(QStringLiteral("(?:^|[.!?]\\s+)(?:(?:please|bitte)\\s+)?")
                                                  + QString::fromUtf16(kRequestVerbs) + QStringLiteral("\\b"));
    // Here a courtesy phrase may stand anywhere, with up to 48 characters before the verb but no
    // sentence end between them: "can you quickly update the page" matches, "can you see it?
    // update" does not.
    static const Regex polite = makeConstantRegex(
        QString::fromUtf16(u"\\b(?:please|bitte|i\\s+want\\s+you\\s+to|we\\s+want\\s+you\\s+to|can\\s+you|could\\s+you|"
                           u"ich\\s+möchte[^.!?]{0,24}du|wir\\s+möchten[^.!?]{0,24}du|kannst\\s+du|könntest\\s+du)\\b"
                           u"[^.!?]{0,48}\\b")
        + QString::fromUtf16(kRequestVerbs) + QStringLiteral("\\b"));
    return opener.matches(lowerText) || polite.matches(lowerText);
}

// The first matching group wins, so the order is the priority: section structure, coding words,
// project words, list or obligation signs, formal phrases, and length last.
ContextPreset context(const QString& text)
{
    const QString normalized = normalizedRoutingText(text);
    const QString lower = normalized.toLower();
    const int words = TextMetrics::wordCount(normalized);
    if (SpokenListFormatting::isSectionStructuredDictation(normalized))
        return ContextPreset::autoPreset;
    if (containsAny(lower, {u"funktion", u"function", u"implementier", u"implement", u"baue", u"build", u"erstelle"}))
        return ContextPreset::vibecoding;
    if (lower.contains(QLatin1String("create")))
        return ContextPreset::vibecoding;
    // "code" alone is weak evidence, so it counts only up to 49 words; a longer text goes on to
    // the tests below.
    if (lower.contains(QLatin1String("code")) && words <= 49)
        return ContextPreset::vibecoding;
    // "muss" needs a time word beside it to count as project work. Without one it falls to the
    // obligation test below and gives autoPreset.
    if ((lower.contains(QLatin1String("muss")) && containsAny(lower, {u"bis", u"deadline"}))
        || containsAny(lower, {u"blocker", u"priority", u"owner:", u"due:"}))
        return ContextPreset::projectManagement;
    const bool obligation = containsAny(lower, {u"muss", u"sollte", u"need to", u"should"});
    const bool shopping = containsAny(lower, {u"einkaufsliste", u"shopping list", u"buy", u"kaufe", u"brauchen", u"need",
                                              u"einkommensliste"});
    // This returns before the formal phrases are tried, so a letter with two commas gets
    // autoPreset even if it contains "sehr geehrte".
    if (normalized.count(QLatin1Char(',')) >= 2 || obligation || shopping)
        return ContextPreset::autoPreset;
    if (containsAny(lower, {u"sehr geehrte", u"dear sir", u"mit freundlichen grüßen", u"sincerely"}))
        return ContextPreset::formal;
    // Strictly more than 100: a text of exactly 100 words stays autoPreset.
    return words > 100 ? ContextPreset::creative : ContextPreset::autoPreset;
}

DictationFormattingDecision formattingDecision(const QString& text,
                                               const std::optional<ThoughtAwareDictationAnalysis>& precomputedThoughtAwareAnalysis,
                                               const Environment& environment)
{
    using Intent = DictationFormattingIntent;
    using Confidence = DictationFormattingConfidence;
    const QString normalized = normalizedRoutingText(text);
    const QString lower = normalized.toLower();
    const int words = TextMetrics::wordCount(normalized);

    QStringList commaParts;
    // Pieces holding only spaces are dropped as well, so "a, , b" gives two parts, not three.
    for (const QString& piece : normalized.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!piece.trimmed().isEmpty())
            commaParts << piece.trimmed();
    }
    // Non-empty pieces between ".", "!" and "?".
    int sentenceCount = 0;
    qsizetype pieceLength = 0;
    for (QChar c : normalized) {
        // A run such as "..." ends one piece only, because the length is zero again after the
        // first mark. Any full stop splits, so "3.5 km" counts as two pieces.
        if (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?')) {
            sentenceCount += pieceLength > 0 ? 1 : 0;
            pieceLength = 0;
        } else {
            ++pieceLength;
        }
    }
    // Counts a last piece that has no closing mark.
    sentenceCount += pieceLength > 0 ? 1 : 0;

    // A precomputed analysis describes the raw text. If normalising changed anything, such as a
    // line break or a double space, the analysis is made afresh so that it fits the text judged
    // here.
    ThoughtAwareDictationAnalysis analysis;
    if (normalized == text && precomputedThoughtAwareAnalysis)
        analysis = *precomputedThoughtAwareAnalysis;
    else if (environment.analyzeThoughtAware)
        analysis = environment.analyzeThoughtAware(normalized);
    // Active thought-aware signals outrank every later test. The reasons are then the signals
    // themselves, not codes chosen in this function.
    if (analysis.isActive()) {
        DictationFormattingDecision thoughtAware;
        thoughtAware.intent = Intent::thoughtAware;
        thoughtAware.confidence = Confidence::high;
        thoughtAware.reasons = analysis.sortedRawSignals();
        return thoughtAware;
    }
    if (SpokenStructureFormatting::hasSpokenParagraphMarkers(normalized))
        return decision(Intent::plainParagraph, Confidence::high, {Reason::explicitParagraphMarkers()});

    // Gets the trimmed original rather than the normalised text, whose line breaks have already
    // become spaces and could no longer separate items.
    if (environment.analyzeOrderedListRouting) {
        const SpokenListFormatting::OrderedListRoutingAnalysis ordered = environment.analyzeOrderedListRouting(text.trimmed());
        // Returning here keeps the marker counts below from overruling the doubt: "first" and
        // "second" alone would give two actions and so a list.
        if (ordered.isAmbiguous())
            return decision(Intent::plainParagraph, Confidence::high, {Reason::ambiguousOrderedSequence()});
        if (const auto* list = ordered.context()) {
            // Text before the first item is reported as a separate reason, so that an introduction
            // can be told from a bare list.
            if (list->prefix && !list->prefix->isEmpty())
                return decision(Intent::listOrActionItems, Confidence::high, {Reason::mixedPromptNumberedList(), Reason::preserveIntro()});
            return decision(Intent::listOrActionItems, Confidence::high, {Reason::numberedListMarkers(), Reason::multipleItems()});
        }
    }

    const int actions = markerCount(lower, {u"erstens", u"zweitens", u"drittens", u"first", u"second", u"third", u"step one",
                                            u"step two", u"wir müssen", u"we need to", u"lass uns", u"let's", u"todo", u"task",
                                            u"check", u"prüf", u"sende", u"schick"});
    // Counts every occurrence, where the marker lists count each entry once. "we need to call and
    // we need to write" has one action but two obligations, which is enough for manyActions.
    int obligations = 0;
    for (const char* pattern : {"wir\\s+müssen", "wir\\s+muessen", "we\\s+need\\s+to", "i\\s+need\\s+to", "we\\s+must", "i\\s+must"})
        obligations += TextMetrics::countWholeRegexMatches(lower, QString::fromUtf8(pattern));
    const int bugs = markerCount(lower, {u"problem", u"bug", u"issue", u"history:", u"funktioniert nicht", u"doesn't work",
                                         u"doesnt work", u"can't", u"cannot", u"hover", u"click", u"klick", u"klickfläche",
                                         u"kopieren", u"copy", u"expected", u"erwartet", u"originaltext", u"nicht stehen bleibt"});
    const int changes = markerCount(lower, {u"ich möchte", u"i want", u"please adjust", u"bitte passe", u"anpassen", u"erhöhe",
                                            u"increase", u"mehr sichtbar", u"zu dunkel", u"make it", u"wünsche", u"should be",
                                            u"passe", u"sichtbarer"});
    const int coding = markerCount(lower, {u"vibe coding", u"development prompt", u"build", u"implement", u"refactor",
                                           u"homescreen", u"ui", u"button", u"swiftui", u"api", u"backend", u"frontend",
                                           u"prompt", u"screen", u"layout", u"feature"});
    // At least three parts of at most eight words each: "milk, eggs, bread" qualifies, but a
    // single nine-word clause among the parts rules the list out.
    bool commaList = commaParts.size() >= 3;
    for (const QString& part : commaParts)
        commaList = commaList && TextMetrics::wordCount(part) <= 8;
    const bool imperative = containsImperativeRequestVerb(lower);
    const bool manyActions = actions > 1 || obligations > 1;

    // This test and the next three all give a list with high confidence; their order decides only
    // which reason codes are recorded. They also come before the bug and change tests, so three
    // short comma parts outrank bug words.
    if (manyActions && commaList)
        return decision(Intent::listOrActionItems, Confidence::high, {Reason::commaList(), Reason::multipleItems()});
    if (manyActions && obligations >= 2)
        return decision(Intent::listOrActionItems, Confidence::high, {Reason::repeatedActionSignals(), Reason::multipleItems()});
    if (actions > 1)
        return decision(Intent::listOrActionItems, Confidence::high, {Reason::stepSignals(), Reason::actionVerbs()});
    if (commaList)
        return decision(Intent::listOrActionItems, Confidence::high, {Reason::commaList(), Reason::multipleItems()});
    // Two different markers are needed, not one repeated: "the button click doesn't work" has
    // "click" and "doesn't work" and becomes a bug report.
    if (bugs >= 2)
        return decision(Intent::bugReport, Confidence::high, {Reason::bugLanguage(), Reason::interactionProblem()});
    if (changes >= 2 && coding >= 1)
        return decision(Intent::featureRequestOrChangeRequest, Confidence::high, {Reason::changeRequest(), Reason::productUIContext()});
    // "build a login screen" scores "build" and "screen" and opens with a verb, so it lands here.
    // Two coding words without a request verb do not.
    if (coding >= 2 && imperative)
        return decision(Intent::developmentPrompt, Confidence::high,
                        {Reason::codingLanguage(), Reason::implementationContext(), Reason::imperativeRequest()});
    // Texts with a coding word were already taken by the stronger change test above, so what
    // arrives here has none and gets medium confidence.
    if (changes >= 2)
        return decision(Intent::featureRequestOrChangeRequest, Confidence::medium, {Reason::changeRequestLanguage()});
    if (bugs == 1 && coding >= 1)
        return decision(Intent::bugReport, Confidence::medium, {Reason::singleBugSignal(), Reason::productContext()});
    if (coding == 1 && changes == 0 && imperative)
        return decision(Intent::developmentPrompt, Confidence::medium, {Reason::singleCodingSignal(), Reason::imperativeRequest()});
    // Both bounds must hold, so the longest short text is one piece of 17 words. Passing either
    // bound leads to the last return, which records both of its reason codes.
    if (sentenceCount <= 1 && words < 18)
        return decision(Intent::plainParagraph, Confidence::low, {Reason::shortPlainText()});
    return decision(Intent::plainParagraph, Confidence::medium, {Reason::multiSentence(), Reason::paragraphLength()});
}

QList<TextPolishRoutingReason> typedReasons(const DictationFormattingDecision& decision)
{
    QList<TextPolishRoutingReason> reasons;
    // The strings are not checked against the known codes, so thought-aware signals pass through
    // unchanged.
    for (const QString& reason : decision.reasons)
        reasons << TextPolishRoutingReason{reason};
    return reasons;
}

TextPolishRoutePlan route(const QString& text, const PolishRequest& request,
                          const std::optional<DictationFormattingDecision>& givenDecision, const Environment& environment)
{
    using Intent = DictationFormattingIntent;
    // No precomputed analysis is handed on, so without a given decision the thought-aware analyser
    // in the environment, if set, runs here.
    const DictationFormattingDecision decided = givenDecision ? *givenDecision : formattingDecision(text, std::nullopt, environment);
    TextPolishRoutePlan plan;
    plan.formatting = decided;
    plan.detectedContext = context(text);
    // These start values are also the result for a list, whose case changes nothing. autoPreset
    // means that the intent names no preset of its own.
    ContextPreset intentPreset = ContextPreset::autoPreset;
    OutputMode outputMode = OutputMode::autoFormat;
    FormatTarget formatTarget = FormatTarget::note;
    switch (decided.intent) {
    case Intent::plainParagraph: outputMode = OutputMode::rewrite; formatTarget = FormatTarget::chat; break;
    case Intent::listOrActionItems: break;
    case Intent::developmentPrompt: intentPreset = ContextPreset::vibecoding; formatTarget = FormatTarget::ticket; break;
    case Intent::bugReport:
    case Intent::featureRequestOrChangeRequest: intentPreset = ContextPreset::featureRequest; formatTarget = FormatTarget::ticket; break;
    case Intent::thoughtAware: outputMode = OutputMode::rewrite; break;
    }
    // A preset from the intent beats the detected context: a bug report gets featureRequest even
    // if its words suggest vibecoding.
    plan.effectiveContext = intentPreset == ContextPreset::autoPreset ? plan.detectedContext : intentPreset;
    plan.backendPreference = request.backendPreference;
    // Only structured text of more than 140 words changes the backend; 140 words exactly keep the
    // request's preference.
    if (decided.isStructured() && TextMetrics::wordCount(text) > 140)
        plan.backendPreference = resolveBackendPreference(request.backendPreference, true);
    // The policy carries the intent's preset, not effectiveContext. A list about coding can thus
    // have effectiveContext vibecoding while the policy's preset stays autoPreset.
    plan.outputPolicy = TextPolishOutputPolicy{intentPreset, outputMode, formatTarget, request.languagePolicy,
                                               request.locale, request.appProfile, request.customInstructions};
    plan.reasons = typedReasons(decided);
    return plan;
}

PolishBackendPreference resolveBackendPreference(PolishBackendPreference basePreference, bool isLongStructuredText)
{
    if (!isLongStructuredText)
        return basePreference;
    return basePreference == PolishBackendPreference::localOnly ? PolishBackendPreference::localOnly
                                                                : PolishBackendPreference::cloudOnly;
}

TextPolishModelExecutionDecision modelExecutionDecision(const QString& text, const PolishRequest& request,
                                                        bool allowStructuredLongTextLLM, bool allowShortPlainTextLLM)
{
    const int words = TextMetrics::wordCount(text);
    // Up to 14 words the model is skipped, unless the request already carries an intent other than
    // plainParagraph. A missing intent counts as plain. With allowShortPlainTextLLM set, short
    // texts fall through and run the model.
    if (words <= 14 && !allowShortPlainTextLLM) {
        const bool plain = !request.dictationFormattingIntent
                           || *request.dictationFormattingIntent == DictationFormattingIntent::plainParagraph;
        return plain ? TextPolishModelExecutionDecision::deterministicOnly(Reason::shortModelBypass())
                     : TextPolishModelExecutionDecision::runModel();
    }
    if (words <= 400)
        return TextPolishModelExecutionDecision::runModel();
    // Above 400 words the model needs the flag or cloudOnly: 500 words with localFirst and no flag
    // stay deterministic.
    if (allowStructuredLongTextLLM || request.backendPreference == PolishBackendPreference::cloudOnly)
        return TextPolishModelExecutionDecision::runModel();
    return TextPolishModelExecutionDecision::deterministicOnly(Reason::longLocalSafety());
}

QString resolveRequestLocale(const std::optional<QString>& transcriptionLanguage, const QString& settingsLanguage)
{
    if (transcriptionLanguage && !transcriptionLanguage->isEmpty())
        return *transcriptionLanguage;
    // "auto" in any letter case names no language, so it is skipped like an empty setting: no
    // transcription language and "AUTO" give "en".
    if (!settingsLanguage.isEmpty() && settingsLanguage.toLower() != QLatin1String("auto"))
        return settingsLanguage;
    return QStringLiteral("en");
}

}  // namespace TextPolishRouter

namespace TextPolishPromptPolicy {

QString contract(FormatTarget formatTarget, LanguagePolicy languagePolicy, const QString& locale)
{
    QString targetLine;
    switch (formatTarget) {
    case FormatTarget::chat: targetLine = QStringLiteral("Return a concise sendable chat message without an invented heading or signature."); break;
    case FormatTarget::email: targetLine = QStringLiteral("Return an email body. Preserve any dictated greeting or closing; never invent one."); break;
    case FormatTarget::note: targetLine = QStringLiteral("Return readable note text; add structure only when the dictation supports it."); break;
    case FormatTarget::ticket: targetLine = QStringLiteral("Return a precise actionable ticket; never invent requirements or acceptance criteria."); break;
    case FormatTarget::autoTarget: targetLine = QStringLiteral("Preserve the input's natural target and use only clearly supported structure."); break;
    }
    const QString trimmedLocale = locale.trimmed();
    QString languageLine;
    // Preserving the spoken language wins over a locale, which is then ignored. A locale of spaces
    // counts as none, so the prompt never names a blank one.
    if (languagePolicy == LanguagePolicy::preserveSpokenLanguage)
        languageLine = QStringLiteral("Preserve the spoken language and intentional mixed-language segments.");
    else if (!trimmedLocale.isEmpty())
        languageLine = QStringLiteral("Write in locale ") + trimmedLocale
                       + QStringLiteral(" without translating protected names, code, paths, or URLs.");
    else
        languageLine = QStringLiteral("Use the selected output language without translating protected names, code, paths, or URLs.");
    return QStringList{QStringLiteral("FORMAT TARGET: ") + toString(formatTarget), QStringLiteral("- ") + targetLine,
                       QStringLiteral("LANGUAGE POLICY: ") + toString(languagePolicy), QStringLiteral("- ") + languageLine}
        .join(QLatin1Char('\n'));
}

}  // namespace TextPolishPromptPolicy

}  // namespace ploxen
