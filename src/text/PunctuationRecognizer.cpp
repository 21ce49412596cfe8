/*
 * Turns spoken phrases into marks and breaks through a chain of regex passes over one string.
 * replacePunctuation runs the layout tables, the punctuation tables, the spacing clean-up and then
 * the capitals, each pass relying on the shape the previous one left. A private-use character tags
 * spoken line breaks on the way and is taken out in the last pass. The two check functions change
 * nothing; they search folded text for the same phrases. The patterns are compiled once and
 * shared.
 */
#include "text/PunctuationRecognizer.h"

#include "text/RegexReplacementRule.h"
#include "text/SpokenSymbolWordUse.h"
#include "text/TextTools.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace ploxen::PunctuationRecognizer {

namespace {

struct SpokenPhrase {
    QString phrase;
    QString inserted;
    Regex regex;
};

// Compiles each row to a whole-word pattern that ignores case, so "punkt" does not fire inside
// "doppelpunkt". The rows keep their given order unless `longestFirst` is set.
std::vector<SpokenPhrase> phraseTable(std::initializer_list<std::pair<const char16_t*, const char16_t*>> entries,
                                      bool longestFirst)
{
    std::vector<std::pair<QString, QString>> rows;
    for (const auto& [phrase, inserted] : entries)
        rows.emplace_back(QString::fromUtf16(phrase), QString::fromUtf16(inserted));
    // Needed where one phrase contains another: with "paragraph" tried first, "new paragraph"
    // would become "new" plus a blank line. The stable sort leaves phrases of equal length in
    // table order.
    if (longestFirst)
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    std::vector<SpokenPhrase> table;
    for (const auto& [phrase, inserted] : rows)
        table.push_back({phrase, inserted,
                         makeConstantRegex(QStringLiteral("\\b") + Regex::escapedPattern(phrase) + QStringLiteral("\\b"),
                                           Regex::CaseInsensitive)});
    return table;
}

// recognizerTables() initialises this by position, so the field order must match the initialiser
// there; neighbours share a type, and a swap would still compile.
struct RecognizerTables {
    std::vector<SpokenPhrase> germanLayout;
    std::vector<SpokenPhrase> englishLayout;
    std::vector<SpokenPhrase> germanPunctuation;
    std::vector<SpokenPhrase> englishPunctuation;
    QStringList foldedCheckPhrases;
    std::vector<Regex> markThenLetter;
    std::vector<Regex> sentenceStart;
    Regex spaceRuns;
    Regex spacesAroundLineBreak;
    Regex excessLineBreaks;
    Regex spacesAroundTab;
    Regex protectedToken;
};

const RecognizerTables& recognizerTables()
{
    // Built on the first call; the language makes concurrent first callers wait for that one
    // initialisation. A pattern that does not compile ends the process here.
    static const RecognizerTables t = [] {
        RecognizerTables x{
            phraseTable({{u"neue zeile", u"\n"}, {u"absatz", u"\n\n"}, {u"neuer absatz", u"\n\n"}, {u"tab", u"\t"},
                         {u"einrückung", u"\t"}},
                        true),
            phraseTable({{u"new line", u"\n"}, {u"paragraph break", u"\n\n"}, {u"paragraph", u"\n\n"},
                         {u"new paragraph", u"\n\n"}, {u"tab", u"\t"}, {u"indent", u"\t"}},
                        true),
            phraseTable({{u"fragezeichen", u"?"}, {u"punkt", u"."}, {u"komma", u","}, {u"ausrufezeichen", u"!"},
                         {u"doppelpunkt", u":"}, {u"semikolon", u";"}, {u"gedankenstrich", u"–"}, {u"bindestrich", u"-"},
                         {u"hashtag", u"#"}, {u"euro", u"€"}, {u"anführungszeichen", u"\""}, {u"apostroph", u"'"},
                         {u"klammer auf", u"("}, {u"klammer zu", u")"}, {u"schrägstrich", u"/"}, {u"prozent", u"%"},
                         {u"und-zeichen", u"&"}, {u"at-zeichen", u"@"}, {u"dollar", u"$"}},
                        false),
            phraseTable({{u"question mark", u"?"}, {u"period", u"."}, {u"comma", u","}, {u"exclamation mark", u"!"},
                         {u"colon", u":"}, {u"semicolon", u";"}, {u"dash", u"–"}, {u"hyphen", u"-"}, {u"hashtag", u"#"},
                         {u"quote", u"\""}, {u"apostrophe", u"'"}, {u"open parenthesis", u"("},
                         {u"close parenthesis", u")"}, {u"slash", u"/"}, {u"percent", u"%"}, {u"ampersand", u"&"},
                         {u"at sign", u"@"}, {u"dollar sign", u"$"}},
                        false),
            {},
            {},
            {},
            makeConstantRegex(QStringLiteral("[ ]{2,}")),
            makeConstantRegex(QStringLiteral(" *\\n *")),
            makeConstantRegex(QStringLiteral("\\n{3,}")),
            makeConstantRegex(QStringLiteral(" *\\t *")),
            // Tokens whose inner marks are no sentence ends: web and e-mail addresses, domain and
            // file names ("example.com", "report.pdf") and dotted abbreviations ("e.g.", "z.B.").
            makeConstantRegex(QString::fromUtf16(
                uR"re((?i)(?<!\S)(?:\S*(?::/|@)\S*|[\p{L}\p{N}_-]+(?:\.[\p{L}\p{N}_-]+)*\.(?:com|org|net|edu|gov|io|ai|co|de|at|ch|uk|us|eu|fr|es|it|nl|be|se|no|dk|fi|pl|cz|jp|cn|ru|info|biz|dev|app|me|tv|ly|gg|so|xyz|online|shop|store|blog|cloud|pdf|txt|md|json|ya?ml|xml|csv|html?|css|js|ts|py|rb|go|rs|swift|cpp|h|docx?|xlsx?|pptx?|png|jpe?g|gif|svg|zip|mp3|mp4|mov|wav)(?:/\S*)?|(?:\p{L}\.){2,})(?=[\s,;:!?)]|\.(?:\s|$)|$))re")),
        };
        // The backslash makes "?" and "." literal. The pattern wants a letter right after the
        // mark, so "3,5" and "10:30" are not split.
        for (const char* mark : {"?", "!", ".", ",", ":", ";"})
            x.markThenLetter.push_back(makeConstantRegex(QStringLiteral("\\") + QLatin1String(mark) + QString::fromUtf16(u"([a-zA-ZäöüÄÖÜß])")));
        for (const char* mark : {".", "?", "!"})
            x.sentenceStart.push_back(makeConstantRegex(QStringLiteral("\\") + QLatin1String(mark) + QString::fromUtf16(u"\\s+([a-zäöü])")));
        for (const auto* table : {&x.germanLayout, &x.englishLayout, &x.germanPunctuation, &x.englishPunctuation}) {
            for (const SpokenPhrase& p : *table)
                x.foldedCheckPhrases << TextTools::folded(p.phrase);
        }
        // No table replaces these; they are listed for the two check functions. Being plain
        // lower-case ASCII, they are added without folding.
        for (const char* phrase : {"stichpunkt", "neuer stichpunkt", "bullet point", "new bullet point"})
            x.foldedCheckPhrases << QString::fromLatin1(phrase);
        return x;
    }();
    return t;
}

// Where a spoken line break opened a line, while the marks are tidied: the line's first letter is
// a capital, as after a sentence end.
constexpr QChar kSpokenLineStart(0xE210);

// A phrase used as a noun ("der nächste Absatz", "the trial period", "der Euro") stays a word;
// a sentence mark needs words before it on its line.
QString applyTable(const QString& text, const std::vector<SpokenPhrase>& table)
{
    QString result = text;
    for (const SpokenPhrase& phrase : table) {
        static const QStringList marks{QStringLiteral("?"), QStringLiteral("."), QStringLiteral(","),
                                       QStringLiteral("!"), QStringLiteral(":"), QStringLiteral(";")};
        const bool needsTextBefore = marks.contains(phrase.inserted);
        result = TextTools::replaceEachMatch(phrase.regex, result, [&](const RegexMatch& match) -> std::optional<QString> {
            if (SpokenSymbolWordUse::isNounUse(match.subject, match.start(), match.end(), needsTextBefore))
                return std::nullopt;
            // Only the single break gets the marker. A blank line or a tab goes in bare, so the
            // line-start pass does not capitalise the letter after it.
            if (phrase.inserted == QLatin1String("\n"))
                return kSpokenLineStart + phrase.inserted;
            return phrase.inserted;
        });
    }
    return result;
}

// A mark glued to a letter gets a space after it, except inside protected tokens.
QString spaceAfterGluedMarks(const QString& text)
{
    const RecognizerTables& t = recognizerTables();
    QString result = text;
    for (const Regex& regex : t.markThenLetter) {
        if (!regex.matches(result))
            continue;
        // Looked up anew for each mark, since spaces put in for an earlier mark shift the
        // positions behind them.
        const QList<RegexMatch> literals = t.protectedToken.allMatches(result);
        result = TextTools::replaceEachMatch(regex, result, [&](const RegexMatch& match) -> std::optional<QString> {
            // The mark's own position decides: in "example.com" the dot lies inside a protected
            // token and stays glued, while "hallo.welt" has no protected form and becomes "hallo.
            // welt".
            const bool inside = std::any_of(literals.begin(), literals.end(), [&](const RegexMatch& literal) {
                return match.start() >= literal.start() && match.start() < literal.end();
            });
            if (inside)
                return std::nullopt;
            return match.captured(0).left(1) + QLatin1Char(' ') + match.captured(1);
        });
    }
    return result;
}

// The order matters: blanks before marks go first, then glued marks get their space, and blanks
// and breaks are tidied on the result. So "hallo ,welt" turns into "hallo,welt" and then "hallo,
// welt".
QString cleanupPunctuationSpacing(const QString& text)
{
    const RecognizerTables& t = recognizerTables();
    QString result = text;
    for (const char* mark : {"?", "!", ".", ",", ":", ";", ")", "%"})
        result.replace(QLatin1Char(' ') + QLatin1String(mark), QLatin1String(mark));
    result = spaceAfterGluedMarks(result);
    result.replace(QLatin1String("( "), QLatin1String("("));
    result.replace(QLatin1String(" )"), QLatin1String(")"));
    result = t.spaceRuns.replace(result, QStringLiteral(" "));
    // Must run before the cap on line breaks: "a\n \n\nb" has no three breaks in a row until the
    // blank between them is gone. A blank in front of a line-start marker survives this step;
    // replacePunctuation removes it later.
    result = t.spacesAroundLineBreak.replace(result, QStringLiteral("\n"));
    result = t.excessLineBreaks.replace(result, QStringLiteral("\n\n"));
    result = t.spacesAroundTab.replace(result, QStringLiteral("\t"));
    return TextTools::trimmedOfBlanks(result);
}

// Counts occurrences that do not overlap. An empty phrase must be turned away first: `from` would
// not advance and the loop would never end.
qsizetype occurrenceCount(const QString& phrase, const QString& text)
{
    if (phrase.isEmpty())
        return 0;
    qsizetype count = 0;
    qsizetype from = 0;
    while ((from = text.indexOf(phrase, from)) >= 0) {
        ++count;
        from += phrase.size();
    }
    return count;
}

}  // namespace

// With "de", and no phrase taken for a noun, "hallo komma neue zeile welt punkt" first gets its
// marked break, then "," and "."; the clean-up pulls the marks to their words, and the capitals
// give "Hallo,\nWelt.".
QString replacePunctuation(const QString& text, const QString& language)
{
    const RecognizerTables& t = recognizerTables();
    const bool german = language == QLatin1String("de") || language == QLatin1String("auto");
    const bool english = language == QLatin1String("en") || language == QLatin1String("auto");
    QString result = text;
    // Layout goes before the marks, so that a mark phrase is judged on the line it ends up on. For
    // "auto", German runs ahead of English in both rounds.
    if (german)
        result = applyTable(result, t.germanLayout);
    if (english)
        result = applyTable(result, t.englishLayout);
    if (german)
        result = applyTable(result, t.germanPunctuation);
    if (english)
        result = applyTable(result, t.englishPunctuation);
    result = cleanupPunctuationSpacing(result);
    result = TextTools::withUppercasedFirst(result);
    for (const Regex& regex : t.sentenceStart) {
        result = TextTools::replaceEachMatch(regex, result, [](const RegexMatch& match) -> std::optional<QString> {
            const QString whole = match.captured(0);
            return whole.left(whole.size() - 1) + match.captured(1).toUpper();
        });
    }
    if (result.contains(kSpokenLineStart)) {
        // The pattern repeats the code of kSpokenLineStart, so the two must change together. It
        // also takes the blanks before the marker, which the clean-up could not reach. Before a
        // capital, a digit or the end of the text the group is empty and only the break is
        // written.
        static const Regex lineStart = makeConstantRegex(QString::fromUtf16(uR"re([ \t]*\x{E210}\n(\p{Ll})?)re"));
        result = TextTools::replaceEachMatch(lineStart, result, [](const RegexMatch& match) -> std::optional<QString> {
            return QLatin1Char('\n') + match.captured(1).toUpper();
        });
        // Markers between the breaks hid longer runs from the clean-up, so three or more in a row
        // can first show up now.
        if (result.contains(QLatin1String("\n\n\n")))
            result = t.excessLineBreaks.replace(result, QStringLiteral("\n\n"));
    }
    return result;
}

// Looser than the replacement patterns, which need whole words: "Zeitpunkt" counts here because it
// holds "punkt".
bool containsSpokenPunctuationOrLayoutPhrase(const QString& text)
{
    const QString folded = TextTools::folded(text);
    const QStringList& phrases = recognizerTables().foldedCheckPhrases;
    return std::any_of(phrases.begin(), phrases.end(), [&](const QString& phrase) { return folded.contains(phrase); });
}

// Compares counts phrase by phrase and ignores positions. If "neuer absatz" shrinks to "absatz",
// the count of "absatz" still holds, but "neuer absatz" falls from 1 to 0 and the result is false.
bool preservesSpokenPunctuationOrLayoutPhrases(const QString& source, const QString& output)
{
    const QString foldedSource = TextTools::folded(source);
    const QString foldedOutput = TextTools::folded(output);
    for (const QString& phrase : recognizerTables().foldedCheckPhrases) {
        if (occurrenceCount(phrase, foldedOutput) < occurrenceCount(phrase, foldedSource))
            return false;
    }
    return true;
}

}  // namespace ploxen::PunctuationRecognizer
