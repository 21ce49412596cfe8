/*
 * Rewrites dictated text in seven fixed phases, from protecting paragraph breaks to final
 * punctuation and capitals. normalize threads one working string through built-in patterns, shared
 * helpers and optional passes from the environment, so each step sees what the earlier ones left
 * behind. Paragraph breaks travel as a sentinel through the first phases and are restored once
 * spoken layout commands are done. The eight stages and their contracts describe the work and do
 * not drive it. The patterns and tables are built on first use and then only read; phase times are
 * gathered along the way and reported at the end.
 */
#include "text/DeterministicTextPipeline.h"

#include "text/DictationFormattingContract.h"
#include "text/DictationRepairMarkerPolicy.h"
#include "text/NumeralNormalizer.h"
#include "text/RegexReplacementRule.h"
#include "text/SpokenStructureFormatting.h"
#include "text/TextTools.h"

#include <QStringList>

#include <utility>

namespace ploxen::DeterministicTextPipeline {

namespace {

QString pipelineLiteral(const char16_t* literal)
{
    return QString::fromUtf16(literal);
}

// An unset pass hands the text through unchanged, so an environment may supply just some of the
// passes.
QString run(const TextPass& pass, const QString& text)
{
    return pass ? pass(text) : text;
}

// The members are filled by position in pipelineRegexes and share one type, so a pattern added or
// moved in only one of the two places still compiles but lands under the wrong name.
struct PipelineRegexes {
    // Blank space must follow the marks: "## Plan" loses its marks, "#plan" stays as it is.
    Regex markdownHeading;
    Regex daraAuf;
    // An address torn by a line break after its first slash, with a colon where a dot belongs. The
    // two groups are the host parts on either side of that colon; the replacement writes https for
    // an http match too.
    Regex brokenURL;
    Regex excessBlankLines;
    // Group 1 holds the mark inside the quotation and the closing quote; the marks after it are
    // dropped.
    Regex duplicateTerminatorAfterClosingQuote;
    // Text the typography rules must not touch. A code fence without its closing mark still
    // counts, and a file name is recognised by a fixed list of endings, so a new file type has to
    // be added here.
    Regex protectedLiteral;
    // Takes one or two decimals: "3, 5%" becomes "3,5 %". A letter or digit right after the
    // percent sign prevents the match.
    Regex dictatedPercent;
    Regex periodBeforeColon;
    // Matches exactly two periods. In "ja..." the first two are followed by a third and the last
    // two are preceded by a period, so an ellipsis is left alone.
    Regex duplicateTerminalPeriod;
    Regex malformedPeriodHyphen;
    // A hyphen stuck to a word before a question word, as in "fertig- Was". Words that also open
    // plain statements, such as "Comment" or "Que", count only if a question mark follows within
    // 240 characters, with no other sentence end or line break between.
    Regex attachedQuestionHyphen;
    // Needs a Latin, Cyrillic or Greek letter on both sides, so "1...5" is not changed.
    Regex ellipsisBeforeWord;
    Regex ellipsisAtBoundary;
    Regex unicodeEllipsisBeforeWord;
    Regex unicodeEllipsisAtBoundary;
    // Covers what the word and line-end patterns leave over: "Was...?" becomes "Was …?".
    Regex ellipsisBeforeExpressivePunctuation;
};

// The patterns are compiled once, on the first call; C++ makes the initialisation of a local
// static thread-safe.
const PipelineRegexes& pipelineRegexes()
{
    static const PipelineRegexes r{
        makeConstantRegex(pipelineLiteral(uR"re(^\s{0,3}#{1,6}\s+)re")),
        makeConstantRegex(pipelineLiteral(uR"re((?i)\bdara\s+auf\b)re")),
        makeConstantRegex(pipelineLiteral(
            uR"re((?i)\bhttps?\s*[\.:]\s*/\s*\n\s*([a-z0-9-]+)\s*:\s*([a-z0-9-]+\.[a-z]{2,})\b)re")),
        makeConstantRegex(pipelineLiteral(uR"re(\n{3,})re")),
        makeConstantRegex(pipelineLiteral(uR"re(([.!?][“”«»"'])\s*[.!?]+)re")),
        makeConstantRegex(pipelineLiteral(
            uR"re((?i:https?://[^\s<>()]+)|!?\[[^\]\n]*\]\([^)\n]*\)|```[\s\S]*?(?:```|$)|`[^`\n]*`|(?i:[a-z0-9._%+-]+@[a-z0-9.-]+\.[a-z]{2,})|(?<![\p{L}\p{N}_-])(?:~|\.\.?)?/[^\s<>()]+|(?<![\p{L}\p{N}_-])(?:[a-z]:)?\\[^\s<>()]+|[^\s<>()]+[/\\][^\s<>()]*\.{2,3}[^\s<>()]+|@[\p{L}_][^\s<>()]*|(?i:\b[^\s<>()]*\.(?:swift|md|txt|json|ya?ml|toml|plist|xcconfig|xcodeproj|xcworkspace|pdf|docx|xlsx|pptx|csv|tsx?|jsx?|css|html?|py|rb|go|rs|c|cc|cpp|h|hpp|m|mm|sh|zsh|wav|mp3|m4a|mov|mp4|png|jpe?g|gif|webp|app|dmg|zip)\b(?:[?#][^\s<>()]*)?))re")),
        makeConstantRegex(pipelineLiteral(uR"re(\b(\d+),[ \t]*(\d{1,2})[ \t]*%(?![\p{L}\p{N}]))re")),
        makeConstantRegex(pipelineLiteral(uR"re((?<=[\p{L}\p{N}])\.:(?=\s|$))re")),
        makeConstantRegex(pipelineLiteral(
            uR"re((?<=[\p{L}\p{M}\p{N}”’"')\]])\.\.(?!\.)(?=(?:[ \t]*(?:$|\n)|[ \t]+[\p{L}\p{N}])))re")),
        makeConstantRegex(pipelineLiteral(uR"re((?<=\p{Ll})\.-[ \t]+(?=\p{Lu}))re")),
        makeConstantRegex(pipelineLiteral(
            uR"re((?<=\p{Ll})-[ \t]+(?=(?:(?:Was|Wer|Wen|Wem|Wessen|Wie|Warum|Wieso|Weshalb|Wo|Wohin|Woher|Wann|What|Who|Whom|Whose|Why|How|Where|When)(?!\p{L})|(?:Pourquoi|Où|Combien|Quel|Quelle|Quels|Quelles|Est-ce)(?!\p{L})|(?:Comment|Quand|Qui|Que|Quoi)(?!\p{L})(?=[^.!?\n]{0,240}\?)|¿[ \t]*\p{L}|(?:Por[ \t]+qué|Quién(?:es)?|Cuál(?:es)?|Dónde|Cuándo)(?!\p{L})|(?:Qué|Cómo|Cuánt[oa]s?)(?!\p{L})(?=[^.!?\n]{0,240}\?))))re")),
        makeConstantRegex(pipelineLiteral(
            uR"re((?<=[\p{Latin}\p{Cyrillic}\p{Greek}])[ \t]*\.{3}[ \t]*(?=[\p{Latin}\p{Cyrillic}\p{Greek}]))re")),
        makeConstantRegex(pipelineLiteral(uR"re((?<=[\p{Latin}\p{Cyrillic}\p{Greek}])[ \t]*\.{3}(?=[ \t]*(?:$|\n)))re")),
        makeConstantRegex(pipelineLiteral(
            uR"re((?<=[\p{Latin}\p{Cyrillic}\p{Greek}])[ \t]*…[ \t]*(?=[\p{Latin}\p{Cyrillic}\p{Greek}]))re")),
        makeConstantRegex(pipelineLiteral(uR"re((?<=[\p{Latin}\p{Cyrillic}\p{Greek}])[ \t]*…(?=[ \t]*(?:$|\n)))re")),
        makeConstantRegex(pipelineLiteral(
            uR"re((?<=[\p{Latin}\p{Cyrillic}\p{Greek}])[ \t]*(?:\.{3}|…)[ \t]*(?=[!?]))re")),
    };
    return r;
}

QString stripMarkdownHeadings(const QString& text)
{
    if (!text.contains(QLatin1Char('#')))
        return text;
    // The heading pattern is anchored at the start, so it is applied to each line by itself.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = pipelineRegexes().markdownHeading.replaceFirst(line, QString());
    return lines.join(QLatin1Char('\n'));
}

// One rule applied everywhere except inside literal text: addresses, Markdown links, code, paths,
// handles and file names.
QString replacingMatchesOutsideProtectedLiterals(const QString& text, const Regex& regex, const QString& replacement)
{
    const QList<RegexMatch> matches = regex.allMatches(text);
    if (matches.isEmpty())
        return text;
    // Searched anew for each rule, because the rule before may have shifted the positions.
    const QList<RegexMatch> literals = pipelineRegexes().protectedLiteral.allMatches(text);
    QString result = text;
    // Going from the last match to the first keeps the offsets of the matches still to come valid
    // while the length of the result changes.
    for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
        const qsizetype start = it->start();
        const qsizetype end = it->end();
        const bool overlaps = std::any_of(literals.begin(), literals.end(), [&](const RegexMatch& literal) {
            // Ends are exclusive: a match at 3 to 5 does not overlap a literal at 5 to 9, but one
            // at 3 to 6 does.
            return start < literal.end() && literal.start() < end;
        });
        if (overlaps)
            continue;
        // Look-arounds need the context of the whole text, so the template is expanded on the
        // match's own groups rather than on a re-match of the matched text.
        QString value = replacement;
        // A dollar sign takes exactly one digit, so "$12" means group 1 followed by "2"; one
        // without a digit is copied as it stands. With groups "3" and "5", "$1,$2 %" gives "3,5
        // %".
        if (replacement.contains(QLatin1Char('$'))) {
            value.clear();
            for (qsizetype i = 0; i < replacement.size(); ++i) {
                const QChar c = replacement.at(i);
                if (c == QLatin1Char('$') && i + 1 < replacement.size() && replacement.at(i + 1).isDigit()) {
                    value += it->captured(replacement.at(i + 1).digitValue());
                    ++i;
                } else {
                    value += c;
                }
            }
        }
        result.replace(start, end - start, value);
    }
    return result;
}

// Indexed by the number given to endPhase, so the order must follow the phases in normalize.
const char* const kPhaseNames[] = {"normalize_layout",         "normalize_repairs",       "normalize_numbers_phrasing",
                                   "normalize_structure",      "normalize_lists_sections", "normalize_output_safety",
                                   "normalize_natural_final"};

// Times the phases back to back. Without an observer the clock pointer stays null, no time is read
// and nothing is recorded. The observer is held by reference and must outlive the timer.
class PhaseTimer {
public:
    PhaseTimer(const PhaseObserver& observer, const Clock* clock)
        : observer_(observer), clock_(observer ? (clock ? clock : &Clock::system()) : nullptr)
    {
        if (clock_)
            start_ = clock_->wallNow();
    }

    void endPhase(int index)
    {
        if (!clock_)
            return;
        // One reading serves as the end of this phase and the start of the next, so no time falls
        // between them.
        const QDateTime now = clock_->wallNow();
        records_.push_back({QString::fromLatin1(kPhaseNames[index]), start_, now});
        start_ = now;
    }

    void report() const
    {
        // Without an observer there are no records, so the empty function is not called.
        for (const auto& [name, start, end] : records_)
            observer_(name, start, end);
    }

private:
    struct Record {
        QString name;
        QDateTime start;
        QDateTime end;
    };
    const PhaseObserver& observer_;
    const Clock* clock_;
    QDateTime start_;
    std::vector<Record> records_;
};

}  // namespace

// stageFromString searches this list, so a stage left out of it could not be read back from its
// name.
const std::array<Stage, 8>& allStages()
{
    static const std::array<Stage, 8> stages{Stage::preserveExplicitLayout,  Stage::repairTranscriptArtifacts,
                                             Stage::normalizeLexicalContent, Stage::normalizeNumbersAndTime,
                                             Stage::renderSpokenStructure,   Stage::renderListsAndSections,
                                             Stage::enforceOutputSafety,     Stage::finalizeNaturalText};
    return stages;
}

QString toString(Stage stage)
{
    // Without a default branch the compiler can warn when a new stage has no name here. A value
    // outside the enumeration gives an empty string.
    switch (stage) {
    case Stage::preserveExplicitLayout: return QStringLiteral("preserveExplicitLayout");
    case Stage::repairTranscriptArtifacts: return QStringLiteral("repairTranscriptArtifacts");
    case Stage::normalizeLexicalContent: return QStringLiteral("normalizeLexicalContent");
    case Stage::normalizeNumbersAndTime: return QStringLiteral("normalizeNumbersAndTime");
    case Stage::renderSpokenStructure: return QStringLiteral("renderSpokenStructure");
    case Stage::renderListsAndSections: return QStringLiteral("renderListsAndSections");
    case Stage::enforceOutputSafety: return QStringLiteral("enforceOutputSafety");
    case Stage::finalizeNaturalText: return QStringLiteral("finalizeNaturalText");
    }
    return {};
}

std::optional<Stage> stageFromString(const QString& raw)
{
    for (const Stage stage : allStages()) {
        // The comparison is exact, including case, so the names in toString are also the accepted
        // input.
        if (toString(stage) == raw)
            return stage;
    }
    return std::nullopt;
}

// Descriptions for readers and callers. normalize does not consult them, so a change to a phase
// needs its wording updated here by hand.
const std::vector<StageContract>& stageContracts()
{
    static const std::vector<StageContract> contracts{
        {Stage::preserveExplicitLayout, QStringLiteral("none; temporary internal paragraph sentinel only"),
         QStringLiteral("existing double-newline paragraph boundaries survive"), QStringLiteral("language independent"),
         QStringLiteral("idempotent"), QStringLiteral("all deterministic dictation routes")},
        {Stage::repairTranscriptArtifacts, QStringLiteral("confirmed ASR and correction artifacts only"),
         QStringLiteral("does not invent list or paragraph structure"), QStringLiteral("bounded German and English rules"),
         QStringLiteral("expected after one pass"), QStringLiteral("developer mode skips prose-specific repairs")},
        {Stage::normalizeLexicalContent, QStringLiteral("literal punctuation cues, email symbols, and safe phrase repairs"),
         QStringLiteral("preserves explicit paragraph sentinel"), QStringLiteral("bounded German and English rules"),
         QStringLiteral("expected after one pass"), QStringLiteral("all deterministic dictation routes")},
        {Stage::normalizeNumbersAndTime, QStringLiteral("range-safe numeric and clock equivalents"),
         QStringLiteral("no layout changes"), QStringLiteral("German and English numeric context"),
         QStringLiteral("expected after one pass"), QStringLiteral("correction chains may protect people-count words")},
        {Stage::renderSpokenStructure, QStringLiteral("explicit spoken formatting commands only"),
         QStringLiteral("renders requested quote and paragraph structure"), QStringLiteral("bounded German and English commands"),
         QStringLiteral("expected after commands are consumed"), QStringLiteral("all deterministic dictation routes")},
        {Stage::renderListsAndSections, QStringLiteral("explicit or strongly classified list and section markers"),
         QStringLiteral("preserves existing paragraphs; never reclassifies paragraph commands as lists"),
         QStringLiteral("language-independent explicit numeric/list syntax; bounded German, English, French, and Spanish natural-language commands"),
         QStringLiteral("expected after one render"), QStringLiteral("skipped when explicit paragraphs already own layout")},
        {Stage::enforceOutputSafety,
         QStringLiteral("known protected terms, quote repair, proven typography spacing, and bounded fragment repair"),
         QStringLiteral("collapses only excess blank lines"),
         QStringLiteral("language independent plus bounded German, English, French, and Spanish repair rules"),
         QStringLiteral("expected after one pass"), QStringLiteral("all deterministic dictation routes")},
        {Stage::finalizeNaturalText, QStringLiteral("terminal punctuation, leading case, and German conversational commas"),
         QStringLiteral("preserves explicit paragraph boundaries"),
         QStringLiteral("German comma rules; bounded German, English, French, and Spanish sentence punctuation; Unicode sentence casing"),
         QStringLiteral("expected after one pass"), QStringLiteral("developer mode uses conservative terminal punctuation only")},
    };
    return contracts;
}

QString normalizeProvenTypographyArtifacts(const QString& text, bool normalizesProse)
{
    const PipelineRegexes& r = pipelineRegexes();
    // This rule and the next also run when normalizesProse is false; the rest assume ordinary
    // sentences.
    QString result = replacingMatchesOutsideProtectedLiterals(text, r.dictatedPercent, QStringLiteral("$1,$2 %"));
    result = replacingMatchesOutsideProtectedLiterals(result, r.periodBeforeColon, QStringLiteral(":"));
    if (!normalizesProse)
        return result;
    // The plain substring checks spare the pattern search on text that cannot match.
    if (result.contains(QLatin1String("..")))
        result = replacingMatchesOutsideProtectedLiterals(result, r.duplicateTerminalPeriod, QStringLiteral("."));
    if (result.contains(QLatin1String(".- ")) || result.contains(QLatin1String(".-\t")))
        result = replacingMatchesOutsideProtectedLiterals(result, r.malformedPeriodHyphen, QStringLiteral(". "));
    if (result.contains(QLatin1String("- ")) || result.contains(QLatin1String("-\t")))
        result = replacingMatchesOutsideProtectedLiterals(result, r.attachedQuestionHyphen, QStringLiteral(". "));
    if (result.contains(QLatin1String("..."))) {
        result = replacingMatchesOutsideProtectedLiterals(result, r.ellipsisBeforeWord, QStringLiteral(" … "));
        result = replacingMatchesOutsideProtectedLiterals(result, r.ellipsisAtBoundary, QStringLiteral(" …"));
    }
    // Also sees the marks written just above; " … " between words is replaced by itself, so the
    // second round does no harm to them.
    if (result.contains(QChar(0x2026))) {
        result = replacingMatchesOutsideProtectedLiterals(result, r.unicodeEllipsisBeforeWord, QStringLiteral(" … "));
        result = replacingMatchesOutsideProtectedLiterals(result, r.unicodeEllipsisAtBoundary, QStringLiteral(" …"));
    }
    // Must accept both spellings, since the blocks above convert an ellipsis only before a word or
    // at a line end.
    if (result.contains(QLatin1String("...")) || result.contains(QChar(0x2026)))
        result = replacingMatchesOutsideProtectedLiterals(result, r.ellipsisBeforeExpressivePunctuation, QStringLiteral(" …"));
    return result;
}

QString normalize(const QString& text, const Policy& policy, const Environment& env, const PhaseObserver& phaseObserver,
                  const Clock* clock)
{
    const PipelineRegexes& r = pipelineRegexes();
    const bool developer = policy.developerDictationModeEnabled;
    const QString sentinel = QString::fromUtf16(kParagraphSentinel);
    PhaseTimer timer(phaseObserver, clock);

    // normalize_layout
    const bool protectedParagraphs = text.contains(QLatin1String("\n\n"));
    // With each double line break swapped for the sentinel, the repair and number steps do not
    // meet it as blank space. Three line breaks become the sentinel plus one, come back as three,
    // and are cut to two in the output phase.
    QString working = text;
    if (protectedParagraphs)
        working.replace(QLatin1String("\n\n"), sentinel);
    timer.endPhase(0);

    // normalize_repairs
    const bool correctionMarker = DictationRepairMarkerPolicy::containsSelfCorrectionMarker(working);
    // The marker was looked up before this line because the repairs that follow may remove the
    // very words it is found by, and the number phase still needs the answer.
    working = run(env.applyLastChanceRepairFragments, working);
    working = stripMarkdownHeadings(working);
    working = run(env.applySelfCorrectionCleanup, working);
    // Developer mode skips this pass, while the repairs around it run in both modes.
    if (!developer)
        working = run(env.applyQuibboStyleDictationRepairs, working);
    working = r.daraAuf.replace(working, QStringLiteral("darauf"));
    working = run(env.repairGluedSentencePunctuation, working);
    working = run(env.repairEmailLocalPartSymbols, working);
    timer.endPhase(1);

    // normalize_numbers_phrasing
    working = NumeralNormalizer::normalizeDictationNumbersAndTimes(working, correctionMarker);
    // Called directly instead of through run, because it takes the correction marker as a second
    // argument.
    if (env.normalizeNaturalDictationPhrasing)
        working = env.normalizeNaturalDictationPhrasing(working, correctionMarker);
    working = run(env.applyLiteralPunctuationCues, working);
    timer.endPhase(2);

    // normalize_structure
    const QString directives = SpokenStructureFormatting::applyInlineFormattingDirectives(working);
    const QString nested = run(env.repairNestedSpokenOrdinalList, directives);
    // Equality with the input tells whether the ordinal list pass changed anything. If it did, the
    // explicit formatting pass below is skipped, so the list it built is not formatted a second
    // time.
    const bool nestedUntouched = nested == directives;
    working = SpokenStructureFormatting::applySequentialLayoutCommands(nested);
    if (SpokenStructureFormatting::hasSpokenParagraphMarkers(working))
        working = SpokenStructureFormatting::applySpokenParagraphBreaks(working);
    // The sentinel must have come through the earlier passes unaltered, or its paragraph break is
    // lost here. Text that arrived with paragraphs also skips the explicit formatting pass.
    if (protectedParagraphs)
        working.replace(sentinel, QStringLiteral("\n\n"));
    else if (nestedUntouched)
        working = run(env.applyExplicitDictationFormattingIntents, working);
    timer.endPhase(3);

    // normalize_lists_sections
    working = SpokenStructureFormatting::separateInlineListLabelIfNeeded(working);
    working = run(env.formatDictatedSectionParagraphsIfNeeded, working);
    working = NumeralNormalizer::normalizeNumericCommaSpacing(working);
    // Runs after the sentinel has become line breaks again, so an address torn by a double line
    // break matches too.
    working = r.brokenURL.replace(working, QStringLiteral("https://$1.$2"));
    working = DictationFormattingContract::repairObviousLetterNameQuoteReferences(working);
    working = run(env.repairAccidentalNumberedFragmentList, working);
    timer.endPhase(4);

    // normalize_output_safety
    working = run(env.applyProtectedDictationTerms, working);
    working = run(env.collapseDoubledQuotes, working);
    // Comes after the list and section steps, so extra blank lines they produce are collapsed as
    // well.
    if (working.contains(QLatin1String("\n\n\n")))
        working = r.excessBlankLines.replace(working, QStringLiteral("\n\n"));
    working = TextTools::trimmed(working);
    // This pass already ran in the repair phase, and the comma spacing and list label steps below
    // also run for the second time. They meet their own output again and must tolerate that.
    working = run(env.applyLastChanceRepairFragments, working);
    working = SpokenStructureFormatting::enforceDictatedSectionBlockSpacing(working);
    working = NumeralNormalizer::normalizeNumericCommaSpacing(working);
    working = SpokenStructureFormatting::separateInlineListLabelIfNeeded(working);
    // Done before the final phase, so that the punctuation pass meets cleaned line ends, such as
    // "ja." instead of "ja..".
    working = normalizeProvenTypographyArtifacts(working, !developer);
    timer.endPhase(5);

    // normalize_natural_final
    working = run(env.applyGermanConversationalCommas, working);
    if (developer) {
        working = run(env.maybeApplyDeveloperModeTerminalSentencePunctuation, working);
    } else {
        // Text that arrived with paragraphs gets no added end mark, but its first letter is still
        // handled by the pass below.
        if (!protectedParagraphs)
            working = run(env.ensureTerminalSentencePunctuation, working);
        working = run(env.capitalizeLeadingNaturalSentenceIfNeeded, working);
    }
    static const QString quoteCharacters = QStringLiteral("\"'“”«»");
    // Runs after the punctuation passes, since a mark added behind a closing quote would double
    // the one inside: "Ja.". becomes "Ja." with a single period.
    if (std::any_of(quoteCharacters.begin(), quoteCharacters.end(), [&](QChar c) { return working.contains(c); }))
        working = r.duplicateTerminatorAfterClosingQuote.replace(working, QStringLiteral("$1"));
    timer.endPhase(6);

    // Reporting after the last phase keeps the observer's own running time out of the measured
    // phases.
    timer.report();
    return working;
}

}  // namespace ploxen::DeterministicTextPipeline
