/*
 * Decides whether numbers and ordinals in a dictation mark an ordered list, and takes such a list
 * apart. orderedListMarkerAnalysis scans the text for marker tokens, discards those that read as
 * prose, and yields matches with their normalized texts. The public functions all but two start
 * from that analysis: they extract the parts through extractContext, report an ambiguous sequence,
 * or report strong evidence. Spoken markers must form one family counting up from its first word,
 * and numeric ones must run 1, 2, 3. Two numeric markers alone are held to stricter layout rules
 * than three.
 */
#include "text/SpokenListFormatting.h"

#include "text/RegexReplacementRule.h"
#include "text/SpokenListFormattingSupport.h"
#include "text/TextMetrics.h"
#include "text/TextTools.h"

#include <QHash>
#include <QSet>

#include <algorithm>

// Whether a dictation is meant as an ordered list ("erstens …, zweitens …", "1. … 2. …") or only
// uses numbers and ordinals in prose ("in 2 bis 3 Wochen", "Kapitel 2", "my first car"), and the
// parts of the list: framing sentence, items, summary and the conjunction before the last item.

namespace ploxen::SpokenListFormatting {

namespace {

// Place of a spoken marker in its series, with position counted from 1. Markers belong to one list
// only if their families are equal, so "first" and "two" do not continue each other.
struct SpokenMarker {
    QString family;
    int position = 0;
};

// Two lists in step: markers[i] is the normalized text of matches[i]. Build it through analysisOf
// so that they keep the same length and order.
struct OrderedListMarkerAnalysis {
    QList<RegexMatch> matches;
    QStringList markers;
};

// The sets built here are mostly looked up with folded words, so entries are written in lower case
// and without accents: "seccion", not "sección".
QSet<QString> orderedWordSet(std::initializer_list<const char16_t*> words)
{
    QSet<QString> set;
    for (const char16_t* word : words)
        set.insert(QString::fromUtf16(word));
    return set;
}

// A number right after one of these words names a place or a release, as in "Kapitel 2", and does
// not open a list item.
const QSet<QString>& documentSectionHeaderWords()
{
    static const QSet<QString> words = orderedWordSet(
        {u"abschnitt", u"sektion", u"kapitel", u"teil", u"absatz", u"paragraf", u"seite", u"section", u"chapter", u"part",
         u"paragraph", u"page", u"chapitre", u"partie", u"paragraphe", u"seccion", u"capitulo", u"parte", u"parrafo",
         u"pagina", u"version", u"build", u"release"});
    return words;
}

// Counts as a range only with a number on the far side of the connector, so short entries such as
// "a" and "o" do no harm in ordinary sentences.
const QSet<QString>& numericRangeConnectorWords()
{
    static const QSet<QString> words = orderedWordSet(
        {u"bis", u"to", u"until", u"through", u"-", u"–", u"oder", u"or", u"a", u"jusqu'a", u"ou", u"hasta", u"o"});
    return words;
}

// Compared with the single word after a bare number: in "3 Wochen" the 3 is a quantity and not a
// marker.
const QSet<QString>& numericMeasurementUnitWords()
{
    static const QSet<QString> words = orderedWordSet(
        {u"sekunde", u"sekunden", u"minute", u"minuten", u"stunde", u"stunden", u"tag",   u"tage",    u"tagen",  u"woche",
         u"wochen",  u"monat",    u"monate", u"monaten", u"jahr",    u"jahre",   u"jahren", u"mal",   u"prozent", u"uhr",
         u"euro",    u"cent",     u"second", u"seconds", u"minutes", u"hour",    u"hours",  u"day",   u"days",    u"week",
         u"weeks",   u"month",    u"months", u"year",    u"years",   u"times",   u"percent", u"dollar", u"dollars", u"euros",
         u"cents",   u"seconde",  u"secondes", u"heure", u"heures",  u"jour",    u"jours",  u"semaine", u"semaines", u"mois",
         u"an",      u"ans",      u"annee",  u"annees",  u"fois",    u"pourcent", u"dolares", u"segundo", u"segundos",
         u"minuto",  u"minutos",  u"hora",   u"horas",   u"dia",     u"dias",    u"semana", u"semanas", u"mes",   u"meses",
         u"ano",     u"anos",     u"veces",  u"porcentaje", u"centimos"});
    return words;
}

// Words after which a spoken marker begins a clause of an enumeration.
const QSet<QString>& clauseConnectorWords()
{
    static const QSet<QString> words = orderedWordSet(
        {u"und", u"and", u"dann", u"then", u"next", u"danach", u"et", u"puis", u"ensuite", u"y", u"luego", u"despues",
         u"sowie", u"plus", u"also", u"so", u"or", u"oder", u"ou", u"o", u"but", u"aber", u"mais", u"pero"});
    return words;
}

// Accepts "7", "12." and "12)" but neither "0." nor "1234". Spoken words are matched in lower case
// without folding, so accented and plain spellings both have to be listed.
bool isOrderedMarkerCore(QStringView token)
{
    if (token.isEmpty())
        return false;
    if (token.front() >= u'1' && token.front() <= u'9') {
        qsizetype digits = 1;
        // Reads up to a fourth digit just to see that there is one: for "2024." digits reaches 4
        // and the limit of 3 rejects it, so years are no markers.
        while (digits < token.size() && digits < 4 && token[digits] >= u'0' && token[digits] <= u'9')
            ++digits;
        if (digits == token.size())
            return digits <= 3;
        return digits <= 3 && digits + 1 == token.size() && (token[digits] == u'.' || token[digits] == u')');
    }
    static const QSet<QString> words{
        QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four"),
        QStringLiteral("five"), QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"),
        QStringLiteral("fourth"), QStringLiteral("fifth"), QStringLiteral("erstens"), QStringLiteral("zweitens"),
        QStringLiteral("drittens"), QStringLiteral("viertens"), QString::fromUtf16(u"fünftens"),
        QStringLiteral("fuenftens"), QStringLiteral("premierement"), QString::fromUtf16(u"premièrement"),
        QStringLiteral("deuxiemement"), QString::fromUtf16(u"deuxièmement"), QStringLiteral("troisiemement"),
        QString::fromUtf16(u"troisièmement"), QStringLiteral("quatriemement"), QString::fromUtf16(u"quatrièmement"),
        QStringLiteral("cinquiemement"), QString::fromUtf16(u"cinquièmement"), QStringLiteral("primero"),
        QStringLiteral("segundo"), QStringLiteral("tercero"), QStringLiteral("cuarto"), QStringLiteral("quinto")};
    // Cheap length test before the string is copied and lowercased. The listed words have 3 to 13
    // letters; a longer new word would need a higher limit.
    if (token.size() < 3 || token.size() > 14)
        return false;
    return words.contains(token.toString().toLower());
}

// A candidate marker is a whole white-space-delimited token with white space after it: a number
// of one to three digits (not starting with 0) with "." or ")" after it, or a spoken marker word,
// each with an optional "," or "." after it.
bool isOrderedMarkerToken(QStringView token)
{
    if (token.isEmpty())
        return false;
    if (token.back() == u',' || token.back() == u'.') {
        // "3." is a number with its own mark; "3.," and "erstens," carry one more.
        if (isOrderedMarkerCore(token.chopped(1)))
            return true;
    }
    return isOrderedMarkerCore(token);
}

// Filled by position in orderedRegexes(), all with the same type, so a swapped pair would compile
// unnoticed. Keep both orders equal.
struct OrderedRegexes {
    // Matches the whole marker, such as "3." or "3)". A bare "3" fails, and several decisions
    // below treat bare numbers more strictly for that reason.
    Regex explicitNumericMarker;
    Regex numeralClosedByMark;
    Regex trailingConnector;
    // This pattern and the next have no accents or capitals and are meant for folded text.
    Regex countNoun;
    Regex speakerOrQuantifier;
    Regex nonWordRuns;
    Regex whitespaceRuns;
    Regex bridgeConjunction;
    // Captures the item up to its closing mark and, behind it, a sentence opening with a
    // summing-up word such as "zusammengefasst" or "overall".
    Regex trailingSummary;
};

const OrderedRegexes& orderedRegexes()
{
    static const OrderedRegexes r{
        makeConstantRegex(QStringLiteral("^\\d{1,3}[.)]$")),
        makeConstantRegex(QStringLiteral("^\\d{1,3}[.)]")),
        makeConstantRegex(QString::fromUtf16(uR"re((?i)\b(?:und|and|dann|then|next|danach|et|puis|ensuite|y|luego|despu[eé]s)\s*$)re")),
        makeConstantRegex(QStringLiteral("\\b(?:punkte|points|items|dinge|sachen|fragen|questions|themen|topics|choses|elements|"
                                         "questions|sujets|cosas|elementos|preguntas|temas)\\b")),
        makeConstantRegex(QStringLiteral("\\b(?:ich|wir|i|we|mehrere|ein paar|some|folgende|following|diese|these|je|nous|"
                                         "plusieurs|quelques|suivants|ces|yo|nosotros|varios|algunos|siguientes|estos)\\b")),
        makeConstantRegex(QStringLiteral("[^\\p{L}0-9\\s]+")),
        makeConstantRegex(QStringLiteral("\\s+")),
        makeConstantRegex(QStringLiteral("(?i)\\b(und|and|et|y)$")),
        makeConstantRegex(QStringLiteral("^(.+?[.!?])\\s+((?:also|all\\s+diese|all\\s+these|diese|these|das\\s+alles|"
                                         "zusammengefasst|overall)\\b.+)$"),
                          Regex::CaseInsensitive),
    };
    return r;
}

// Looks a token up after reducing it to its letters and the digits 1 to 9, so "First of all,"
// becomes "firstofall" and "number 2" becomes "number2". A plain "2." leaves "2", which is not in
// the table, and gives nullopt.
std::optional<SpokenMarker> spokenMarker(const QString& token)
{
    static const QHash<QString, SpokenMarker> table = [] {
        QHash<QString, SpokenMarker> t;
        // Positions restart at 1 with each call, so the order of the words in a call is their
        // rank.
        auto add = [&](const char* family, std::initializer_list<const char*> words) {
            int position = 1;
            for (const char* word : words)
                t.insert(QString::fromLatin1(word), {QString::fromLatin1(family), position++});
        };
        add("en-cardinal", {"one", "two", "three", "four", "five"});
        add("en-ordinal", {"first", "second", "third", "fourth", "fifth"});
        t.insert(QStringLiteral("firstofall"), {QStringLiteral("en-ordinal"), 1});
        add("number", {"numberone", "numbertwo", "numberthree", "numberfour", "numberfive"});
        // Same family and positions as the spelled-out forms, so "number one" may be followed by
        // "number 2".
        add("number", {"number1", "number2", "number3", "number4", "number5"});
        add("de", {"erstens", "zweitens", "drittens", "viertens", "funftens"});
        t.insert(QStringLiteral("fuenftens"), {QStringLiteral("de"), 5});
        add("fr", {"premierement", "deuxiemement", "troisiemement", "quatriemement", "cinquiemement"});
        add("es", {"primero", "segundo", "tercero", "cuarto", "quinto"});
        return t;
    }();
    QString letters = TextTools::folded(token);
    // Digits count only after "number" ("number 2"): none of the other words holds one.
    letters.removeIf([](QChar c) {
        return (c < QLatin1Char('a') || c > QLatin1Char('z')) && (c < QLatin1Char('1') || c > QLatin1Char('9'));
    });
    if (const auto it = table.constFind(letters); it != table.constEnd())
        return it.value();
    return std::nullopt;
}

// Commas and white space go, but a full stop stays: "3.," becomes "3.", which
// explicitNumericMarker still recognizes as a marker closed by its own mark.
QString markerText(const RegexMatch& match)
{
    return TextTools::trimmedOf(match.captured(0), u" \t\n\r,").toLower();
}

// Runs of hyphens or en dashes are handled before the punctuation is trimmed, so that a dash
// standing alone, as in "2 - 3", can still be found among the range connectors.
QString normalizedNeighbourWord(const QString& word)
{
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return c == QLatin1Char('-'); }))
        return QStringLiteral("-");
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return c == QChar(0x2013); }))
        return QString(QChar(0x2013));
    return TextTools::folded(TextTools::trimmedOfPunctuation(word));
}

QStringList wordsAtWhitespaceAndCommas(const QString& text)
{
    QStringList out;
    qsizetype start = -1;
    // The extra step at text.size() acts as a final separator and closes a word that reaches the
    // end of the text.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool separator = i == text.size() || text.at(i) == QLatin1Char(',') || TextTools::isWhitespace(text.at(i).unicode());
        if (separator && start >= 0) {
            out << text.mid(start, i - start);
            start = -1;
        } else if (!separator && start < 0) {
            start = i;
        }
    }
    return out;
}

bool isNumberWord(const QString& word)
{
    // The empty check matters, because all_of is true for an empty range and a lone punctuation
    // mark would pass as a number.
    const QString trimmed = TextTools::trimmedOfPunctuation(word);
    return !trimmed.isEmpty() && std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isNumber(); });
}

bool orderedListsIsWordSeparator(QChar c)
{
    return c == QLatin1Char(',') || TextTools::isWhitespace(c.unicode());
}

// The last `count` words (split at white space and commas) before `position`, nearest last; only
// as much of the text is read as those words need.
QStringList wordsBefore(const QString& text, qsizetype position, int count)
{
    QStringList words;
    qsizetype end = position;
    while (words.size() < count) {
        while (end > 0 && orderedListsIsWordSeparator(text.at(end - 1)))
            --end;
        if (end == 0)
            break;
        qsizetype start = end;
        while (start > 0 && !orderedListsIsWordSeparator(text.at(start - 1)))
            --start;
        // Prepending keeps reading order, so last() is the nearest neighbour. The result is
        // shorter than count if the text starts first, so callers check its size.
        words.prepend(text.mid(start, end - start));
        end = start;
    }
    return words;
}

// The first `count` words after `position`.
QStringList wordsAfter(const QString& text, qsizetype position, int count)
{
    QStringList words;
    qsizetype start = position;
    while (words.size() < count) {
        while (start < text.size() && orderedListsIsWordSeparator(text.at(start)))
            ++start;
        if (start == text.size())
            break;
        qsizetype end = start;
        while (end < text.size() && !orderedListsIsWordSeparator(text.at(end)))
            ++end;
        words.append(text.mid(start, end - start));
        start = end;
    }
    return words;
}

bool containsDecimalDigit(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Applies to markers with a digit. A spoken marker after a header word is left to the clause
// boundary test.
bool isSectionHeaderNumeral(const RegexMatch& match, const QString& text)
{
    if (!containsDecimalDigit(TextTools::trimmedOf(match.captured(0), u" \t\n\r,.")))
        return false;
    const QStringList before = wordsBefore(text, match.start(), 1);
    if (before.isEmpty())
        return false;
    return documentSectionHeaderWords().contains(TextTools::folded(TextTools::trimmedOfPunctuation(before.last())));
}

bool isNumericRangeOrMeasurementNumeral(const RegexMatch& match, const QString& text)
{
    const QString raw = TextTools::trimmedOf(match.captured(0), u" \t\n\r,");
    if (!containsDecimalDigit(TextTools::trimmedOfPunctuation(raw)))
        return false;
    // A number with its own "." or ")" is taken as a list marker whatever follows, so this exit
    // must come before the range and unit tests.
    if (orderedRegexes().numeralClosedByMark.matches(raw))
        return false;
    const QStringList before = wordsBefore(text, match.start(), 2);
    const QStringList after = wordsAfter(text, match.end(), 2);
    const QString previous = before.isEmpty() ? QString() : normalizedNeighbourWord(before.last());
    const QString next = after.isEmpty() ? QString() : normalizedNeighbourWord(after.first());
    // In "2 bis 3 Wochen" the 2 is caught here, by "bis" and 3 after it. The 3 is caught by the
    // mirrored test below, with "bis" and 2 before it.
    if (numericRangeConnectorWords().contains(next) && after.size() >= 2 && isNumberWord(after[1]))
        return true;
    if (numericRangeConnectorWords().contains(previous) && before.size() >= 2 && isNumberWord(before[before.size() - 2]))
        return true;
    return numericMeasurementUnitWords().contains(next);
}

// A spoken marker word opens a clause of an enumeration: at the start, after punctuation or after
// a connector ("und dann drittens"). "my first car" or "I have one dog" are prose, not markers.
bool spokenMarkerStandsAtClauseBoundary(const RegexMatch& match, const QString& text)
{
    qsizetype end = match.start();
    // Skips blanks and tabs but not line breaks, so that a marker at the start of a line finds the
    // newline, which is in the boundary set below.
    while (end > 0 && (text.at(end - 1) == QLatin1Char(' ') || text.at(end - 1) == QLatin1Char('\t')))
        --end;
    if (end == 0)
        return true;
    if (QStringView(u".,;:!?\n\r)(–—-\"“„«»").contains(text.at(end - 1)))
        return true;
    qsizetype start = end;
    while (start > 0 && !TextTools::isWhitespace(text.at(start - 1).unicode()))
        --start;
    // "und dann drittens" passes because "dann" is a connector; in "my first car" the word "my" is
    // not, so "first" is prose.
    return clauseConnectorWords().contains(normalizedNeighbourWord(text.mid(start, end - start)));
}

// Markers of more than one word: "first of all" and "number one" (or "number 2", as the numbers
// pass writes it). The end of the phrase that begins with the token [start, end), or `end`.
qsizetype spokenMarkerPhraseEnd(const QString& text, qsizetype start, qsizetype end)
{
    const auto nextToken = [&](qsizetype from, qsizetype* tokenStart) {
        qsizetype i = from;
        while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
            ++i;
        *tokenStart = i;
        while (i < text.size() && !TextTools::isWhitespace(text.at(i).unicode()))
            ++i;
        return i;
    };
    // The phrase needs white space after it, as every marker does.
    const auto spaceAfter = [&](qsizetype at) { return at < text.size() && TextTools::isWhitespace(text.at(at).unicode()); };
    // Only "first" (5 letters) and "number" (6) can begin a phrase, so most tokens leave here
    // without any copying.
    if (end - start != 5 && end - start != 6)
        return end;
    const QString word = TextTools::lowered(text.mid(start, end - start));
    qsizetype secondStart = 0;
    // nextToken skips blanks and tabs only. If a line break follows the first word, the second
    // token is empty and no phrase is formed across lines.
    const qsizetype secondEnd = nextToken(end, &secondStart);
    if (secondEnd == secondStart || secondStart == end)
        return end;
    const QString second = TextTools::trimmedOf(TextTools::lowered(text.mid(secondStart, secondEnd - secondStart)), u",.:");
    // A count beyond five returns the unchanged end, so "number" alone is then tested as an
    // ordinary token and the number as the next one.
    if (word == QLatin1String("number") && spaceAfter(secondEnd)) {
        static const QSet<QString> counts{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four"),
                                          QStringLiteral("five"), QStringLiteral("1"),  QStringLiteral("2"),     QStringLiteral("3"),
                                          QStringLiteral("4"),   QStringLiteral("5")};
        return counts.contains(second) ? secondEnd : end;
    }
    if (word == QLatin1String("first") && second == QLatin1String("of")) {
        qsizetype thirdStart = 0;
        const qsizetype thirdEnd = nextToken(secondEnd, &thirdStart);
        const QString third = TextTools::lowered(text.mid(thirdStart, thirdEnd - thirdStart));
        if ((third == QLatin1String("all") || third == QLatin1String("all,")) && spaceAfter(thirdEnd))
            return thirdEnd;
    }
    return end;
}

// English marker words are everyday words too ("the first line", "one more", "number one fan").
bool isEverydayMarkerWord(const QString& marker)
{
    // The German, French and Spanish families are left out: they don't go through the
    // everyday-word test and rely on the clause boundary alone.
    const auto spoken = spokenMarker(marker);
    return spoken
           && (spoken->family == QLatin1String("en-ordinal") || spoken->family == QLatin1String("en-cardinal")
               || spoken->family == QLatin1String("number"));
}

// Such words mark a list only where the speaker says one: each is set apart by a mark ("first,
// buy milk") or followed by an item of two words or more, and the items do not all open with the
// one word the ordinals then describe ("first line ... second line", "first prize went to Anna,
// second prize went to Ben"). Otherwise they are the words of the text and stay in it.
bool everydayMarkerWordsMarkAList(const QList<RegexMatch>& matches, const QString& text)
{
    // The test applies when there are at least two markers and all are everyday words. One number
    // or one "erstens" among them skips it and returns true.
    if (matches.size() < 2
        || !std::all_of(matches.begin(), matches.end(), [](const RegexMatch& m) { return isEverydayMarkerWord(markerText(m)); }))
        return true;
    bool anySetOff = false;
    QSet<QString> openingWords;
    for (qsizetype k = 0; k < matches.size(); ++k) {
        const qsizetype from = matches[k].end();
        const qsizetype to = k + 1 < matches.size() ? matches[k + 1].start() : text.size();
        const QString segment = text.mid(from, to - from);
        const QString marker = matches[k].captured(0);
        const QString item = TextTools::trimmedOf(segment, kItemTrimSet);
        // Set off means a comma or full stop on the marker itself, or a mark as the first thing
        // after it, as in "first: buy milk" or "first - buy milk".
        const bool setOff = marker.endsWith(QLatin1Char(',')) || marker.endsWith(QLatin1Char('.'))
                            || QStringView(u",:;.-–—").contains(TextTools::trimmedOfBlanks(segment).left(1));
        const QStringList words = TextTools::words(item);
        // An empty segment counts as set off above, since a view contains the empty string, but it
        // has no words and is rejected here.
        if (words.isEmpty() || (!setOff && words.size() < 2))
            return false;
        anySetOff = anySetOff || setOff;
        openingWords.insert(TextTools::folded(TextTools::trimmedOfPunctuation(words.first())));
    }
    // Items that each open with the speaker ("first we buy bread, second we call mom") or an
    // article share no word the ordinals could describe.
    static const QSet<QString> sentenceOpeners{
        QStringLiteral("i"),    QStringLiteral("we"),   QStringLiteral("you"),  QStringLiteral("he"),   QStringLiteral("she"),
        QStringLiteral("they"), QStringLiteral("it"),   QStringLiteral("the"),  QStringLiteral("a"),    QStringLiteral("an"),
        QStringLiteral("to"),   QStringLiteral("then"), QStringLiteral("let's"), QStringLiteral("we'll"), QStringLiteral("i'll")};
    // "first prize went to Anna, second prize went to Ben" leaves the one opening word "prize" and
    // nothing set off, so it is no list. With "we" as the shared word it would be one. The set
    // can't be empty here, as the loop ran at least twice and added a word each time.
    return anySetOff || openingWords.size() > 1 || sentenceOpeners.contains(*openingWords.cbegin());
}

OrderedListMarkerAnalysis analysisOf(const QList<RegexMatch>& matches)
{
    OrderedListMarkerAnalysis analysis;
    analysis.matches = matches;
    for (const RegexMatch& match : matches)
        analysis.markers << markerText(match);
    return analysis;
}

// Joins the digits of the marker, so "12." and "12)" give 12. Without digits the conversion fails
// and the result is nullopt.
std::optional<qint64> markerNumber(const QString& marker)
{
    QString digits;
    for (const QChar c : marker) {
        if (c.isDigit())
            digits += c;
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Works in three stages: collect candidate tokens, drop those that are prose, then, if no spoken
// marker is left, try to keep just the numbers that count up from 1. If that last stage finds no
// clear sequence, the unfiltered markers are returned so that callers can still see the disorder.
OrderedListMarkerAnalysis orderedListMarkerAnalysis(const QString& text)
{
    const OrderedRegexes& r = orderedRegexes();
    // A candidate is a whole token at the text start or after white space, with white space after it.
    QList<RegexMatch> candidates;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && TextTools::isWhitespace(text.at(i).unicode()))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !TextTools::isWhitespace(text.at(i).unicode()))
            ++i;
        // The token needs white space after it.
        if (i == text.size() || i == start)
            break;
        // A phrase is tried first and moves i past its end, so that "one" in "number one" is not
        // read again as a marker of its own.
        qsizetype end = i;
        if (const qsizetype longer = spokenMarkerPhraseEnd(text, start, i); longer > i)
            end = i = longer;
        else if (!isOrderedMarkerToken(QStringView(text).mid(start, i - start)))
            continue;
        // Built by hand with group 0 alone. It offers start(), end() and captured(0) like a real
        // match, but no further groups.
        RegexMatch candidate;
        candidate.subject = text;
        candidate.starts = {start};
        candidate.ends = {end};
        candidates << candidate;
    }
    QList<RegexMatch> retained;
    for (const RegexMatch& match : candidates) {
        // Neighbours are looked up in the full text, so dropping one candidate has no effect on
        // how the next is judged.
        if (isSectionHeaderNumeral(match, text) || isNumericRangeOrMeasurementNumeral(match, text))
            continue;
        if (spokenMarker(markerText(match)) && !spokenMarkerStandsAtClauseBoundary(match, text))
            continue;
        retained << match;
    }
    // A false answer means that all retained markers are everyday words, so this removal leaves
    // none and the text is treated as prose.
    if (!everydayMarkerWordsMarkAList(retained, text))
        retained.removeIf([](const RegexMatch& match) { return isEverydayMarkerWord(markerText(match)); });
    OrderedListMarkerAnalysis analysis = analysisOf(retained);
    // With any spoken marker left, numbers are not filtered. A mix such as "erstens ... 2. ..."
    // thus stays visible and is later reported as ambiguous.
    if (std::any_of(analysis.markers.begin(), analysis.markers.end(), [](const QString& m) { return spokenMarker(m).has_value(); }))
        return analysis;
    QList<RegexMatch> kept;
    qint64 expected = 1;
    bool disorder = false;
    // Separates a misplaced list number from an unrelated one. In "1. Milch 2. Eier am 24. Mai 3.
    // Brot" there are 4 markers, the limit is 5, and 24 is passed over, leaving 1, 2, 3. In "1.
    // ... 3. ... 2. ..." the 3 lies within the limit and counts as disorder.
    const qint64 disorderLimit = std::max<qint64>(5, retained.size());
    for (const RegexMatch& match : retained) {
        const QString marker = markerText(match);
        // Bare numbers are passed over here, so the 3 in "1. Milch 2. 3 Eier" does not disturb the
        // sequence.
        if (!r.explicitNumericMarker.matches(marker))
            continue;
        const auto n = markerNumber(marker);
        if (!n)
            continue;
        if (*n == expected) {
            kept << match;
            ++expected;
        } else if (*n <= disorderLimit) {
            disorder = true;
        }
    }
    if (kept.size() >= 2 && !disorder)
        return analysisOf(kept);
    return analysis;
}

// Needs two or more markers of one family in the positions 1, 2, 3 and so on without gaps or
// repeats. The table ends at position 5, so a run of six can't be complete.
bool hasCompleteSpokenMarkerSequence(const QStringList& markers)
{
    if (markers.size() < 2)
        return false;
    const auto first = spokenMarker(markers.first());
    if (!first)
        return false;
    for (qsizetype i = 0; i < markers.size(); ++i) {
        const auto marker = spokenMarker(markers[i]);
        if (!marker || marker->family != first->family || marker->position != i + 1)
            return false;
    }
    return true;
}

// Each marker must carry "." or ")" and have the value of its index plus one. The two marks may be
// mixed, as in "1." and "2)", but bare numbers fail.
bool hasStrictSequentialNumericMarkers(const QStringList& markers)
{
    if (markers.size() < 2)
        return false;
    for (qsizetype i = 0; i < markers.size(); ++i) {
        if (!orderedRegexes().explicitNumericMarker.matches(markers[i]))
            return false;
        const auto n = markerNumber(markers[i]);
        if (!n || *n != i + 1)
            return false;
    }
    return true;
}

bool markerStartsLine(const RegexMatch& match, const QString& text)
{
    // Also keeps the search below from starting at -1, which Qt takes as the last character of the
    // text.
    if (match.start() == 0)
        return true;
    // Without an earlier newline lastIndexOf gives -1, and the added 1 makes lineStart the start
    // of the text.
    const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), match.start() - 1) + 1;
    const QStringView lead = QStringView(text).mid(lineStart, match.start() - lineStart);
    return std::all_of(lead.begin(), lead.end(), [](QChar c) { return QStringView(u" \t\r").contains(c); });
}

// Two numbers are weak evidence, since dates look the same: "am 1. Mai und am 2. Juni" has "1."
// and "2." in sequence. Both must therefore close with ")" or both must stand at the start of a
// line.
bool hasSafeTwoItemNumericMarkerLayout(const OrderedListMarkerAnalysis& analysis, const QString& text)
{
    if (analysis.matches.size() != 2 || analysis.markers.size() != 2)
        return false;
    if (std::all_of(analysis.markers.begin(), analysis.markers.end(),
                    [](const QString& m) { return TextTools::trimmed(m).endsWith(QLatin1Char(')')); }))
        return true;
    return markerStartsLine(analysis.matches[0], text) && markerStartsLine(analysis.matches[1], text);
}

// Gives one untrimmed segment per marker, reaching to the next marker or the end of the text.
// Empty segments are kept, so indexes still line up with the markers.
QStringList segmentsAfterMarkers(const OrderedListMarkerAnalysis& analysis, const QString& text)
{
    QStringList segments;
    for (qsizetype i = 0; i < analysis.matches.size(); ++i) {
        const qsizetype start = analysis.matches[i].end();
        const qsizetype end = i + 1 < analysis.matches.size() ? analysis.matches[i + 1].start() : text.size();
        segments << text.mid(start, end - start);
    }
    return segments;
}

// True if the markers look like a list but don't count properly: spoken ones that are incomplete
// or mixed with numbers, or closed numbers out of sequence such as "1." and "3.". Fewer than two
// markers are never ambiguous.
bool hasAmbiguousMarkerList(const QStringList& markers)
{
    if (markers.size() < 2)
        return false;
    const qsizetype spoken = std::count_if(markers.begin(), markers.end(), [](const QString& m) { return spokenMarker(m).has_value(); });
    if (spoken > 0) {
        if (spoken == markers.size())
            return !hasCompleteSpokenMarkerSequence(markers);
        return true;
    }
    // One bare number among the markers is enough to say not ambiguous. The loop also makes sure
    // that each marker has a number, which the unchecked access in the next loop relies on.
    for (const QString& marker : markers) {
        if (!orderedRegexes().explicitNumericMarker.matches(marker) || !markerNumber(marker))
            return false;
    }
    for (qsizetype i = 0; i < markers.size(); ++i) {
        if (*markerNumber(markers[i]) != i + 1)
            return true;
    }
    return false;
}

// Looks for a sentence announcing several things, such as "Ich habe heute drei Punkte": at least
// four words, a count noun ("punkte") and a speaker or quantifier ("ich").
bool isMeaningfulOrderedListFramingSentence(const QString& prefix)
{
    if (TextMetrics::wordCount(prefix) < 4)
        return false;
    const OrderedRegexes& r = orderedRegexes();
    // Punctuation turns into spaces only after folding, so that letters with accents have already
    // been reduced when the patterns are applied.
    const QString folded = r.nonWordRuns.replace(TextTools::folded(prefix), QStringLiteral(" ")).simplified();
    return r.countNoun.matches(folded) && r.speakerOrQuantifier.matches(folded);
}

// Remembers a conjunction at the end of the segment before the last marker: "Eier kaufen und"
// gives "Und". It reads the raw segment, because cleaning the item strips such a word.
std::optional<QString> orderedListBridgeBeforeMarker(const QString& segment)
{
    const QString trimmed = TextTools::trimmedOf(TextTools::trimmed(segment), u".,;:!?");
    if (!orderedRegexes().bridgeConjunction.matches(trimmed))
        return std::nullopt;
    const QString folded = TextTools::folded(trimmed);
    // The regex has already confirmed a whole conjunction at the end, so comparing endings is
    // enough to tell which one it was; what is left must be "und".
    if (folded.endsWith(QLatin1String("and")))
        return QStringLiteral("And");
    if (folded.endsWith(QLatin1String("et")))
        return QStringLiteral("Et");
    if (folded.endsWith(QLatin1Char('y')))
        return QStringLiteral("Y");
    return QStringLiteral("Und");
}

// Splits only if the item has at least two words and the summary at least four: "Brot kaufen. Das
// alles brauche ich morgen." is split, while an item of just "Brot." keeps the sentence behind it.
// Otherwise the trimmed segment is returned whole.
std::pair<QString, std::optional<QString>> splitOrderedListTrailingSummary(const QString& segment)
{
    const QString trimmed = TextTools::trimmed(segment);
    if (const auto match = orderedRegexes().trailingSummary.firstMatch(trimmed)) {
        const QString item = TextTools::trimmed(match->captured(1));
        const QString summary = TextTools::trimmed(match->captured(2));
        if (TextMetrics::wordCount(item) >= 2 && TextMetrics::wordCount(summary) >= 4)
            return {item, summary};
    }
    return {trimmed, std::nullopt};
}

bool isLikelyIntentionalOrderedList(const QString& rawPrefix, const QStringList& items, const QStringList& markers)
{
    const bool anySpoken = std::any_of(markers.begin(), markers.end(), [](const QString& m) { return spokenMarker(m).has_value(); });
    // Spoken markers decide alone; numbers among them make the sequence incomplete and thus fail.
    if (anySpoken)
        return hasCompleteSpokenMarkerSequence(markers);
    const bool allExplicit = std::all_of(markers.begin(), markers.end(),
                                         [](const QString& m) { return orderedRegexes().explicitNumericMarker.matches(m); });
    if (allExplicit)
        return hasStrictSequentialNumericMarkers(markers) && !isKnownAccidentalMeasurementFragmentPair(items);
    // Bare or mixed numbers prove little by themselves, so the text before the first marker must
    // read as a list heading.
    return listHeadingRegex().matches(cleanupDirectiveRemainder(rawPrefix));
}

// Turns an analysis into the parts of a list, or nullopt if it doesn't hold up as one. The
// analysis must come from the same text, since its offsets are used to cut it.
std::optional<OrderedListContext> extractContext(const QString& text, const Environment& env,
                                                 const OrderedListMarkerAnalysis& analysis)
{
    if (analysis.matches.size() < 2)
        return std::nullopt;
    if (analysis.markers.size() == 2 && hasStrictSequentialNumericMarkers(analysis.markers)
        && !hasSafeTwoItemNumericMarkerLayout(analysis, text))
        return std::nullopt;
    const QString rawPrefix = text.left(analysis.matches.first().start());
    // Drops a connector that merely leads into the first marker, as "und" in "... und 1. ...", so
    // that it does not dangle at the end of the prefix.
    QString prefix = orderedRegexes().trailingConnector.replaceFirst(cleanupDirectiveRemainder(rawPrefix), QString());
    prefix = TextTools::trimmedOf(prefix, kRemainderTrimSet);
    std::optional<QString> contextPrefix;
    // A prefix is kept if it announces the list or has more than seven words without being a
    // heading. Shorter ones and plain headings are left out of the context.
    if (isMeaningfulOrderedListFramingSentence(prefix)
        || (TextMetrics::wordCount(prefix) > 7 && !listHeadingRegex().matches(prefix)))
        contextPrefix = prefix;
    // Detected once from the whole text, as a single item is often too short to show its language.
    const ListLanguageFamily language = detectedListLanguage(text);
    const QStringList segments = segmentsAfterMarkers(analysis, text);
    std::optional<QString> bridge;
    std::optional<QString> suffix;
    QStringList items;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        QString segment = segments[i];
        if (i == segments.size() - 1) {
            // Bridge and summary both depend on the last marker: the first is read from the
            // segment before it, the second is cut off the segment behind it.
            if (segments.size() >= 2)
                bridge = orderedListBridgeBeforeMarker(segments[i - 1]);
            const auto [item, summary] = splitOrderedListTrailingSummary(segment);
            segment = item;
            suffix = summary;
        }
        const QString cleaned = cleanExplicitListItem(segment, language, env);
        if (!cleaned.isEmpty())
            items << cleaned;
    }
    // Counted after cleaning, so markers with nothing behind them don't make a list: two markers
    // with one empty segment leave one item and give nullopt.
    if (items.size() < 2 || !isLikelyIntentionalOrderedList(rawPrefix, items, analysis.markers))
        return std::nullopt;
    return OrderedListContext{contextPrefix, items, suffix, bridge};
}

}  // namespace

// Recognizes one specific pair that is left when numbers are split from their units: a first
// segment opening with weeks and speaking of speed, and a second opening with seconds and speaking
// of waiting. Example: "Wochen geht es schnell" and "Sekunden warten". The order of the two
// matters.
bool isKnownAccidentalMeasurementFragmentPair(const QStringList& segments)
{
    if (segments.size() != 2)
        return false;
    const QString first = TextTools::folded(segments[0]);
    const QString second = TextTools::folded(segments[1]);
    // Leading white space would make the first word empty and the test fail, so callers pass
    // cleaned or trimmed segments.
    auto firstWord = [](const QString& text) {
        qsizetype end = 0;
        while (end < text.size() && !TextTools::isWhitespace(text.at(end).unicode()))
            ++end;
        return text.left(end);
    };
    static const QSet<QString> weeks =
        orderedWordSet({u"woche", u"wochen", u"week", u"weeks", u"semaine", u"semaines", u"semana", u"semanas"});
    static const QSet<QString> seconds = orderedWordSet(
        {u"sekunde", u"sekunden", u"second", u"seconds", u"seconde", u"secondes", u"segundo", u"segundos"});
    const auto containsAny = [](const QString& text, std::initializer_list<const char*> needles) {
        return std::any_of(needles.begin(), needles.end(), [&](const char* n) { return text.contains(QLatin1String(n)); });
    };
    // The needles are stems found anywhere in the segment: "wart" covers "warten" and "wartet",
    // "esper" covers "esperar".
    return weeks.contains(firstWord(first)) && containsAny(first, {"schnell", "fast", "rapid", "vite"})
        && seconds.contains(firstWord(second)) && containsAny(second, {"wart", "wait", "attend", "esper"});
}

std::optional<OrderedListContext> extractOrderedListContext(const QString& text, const Environment& env)
{
    return extractContext(text, env, orderedListMarkerAnalysis(text));
}

// Scans the text once and uses the result for both questions. A list that can be extracted takes
// precedence; the ambiguity test runs only after extraction has failed.
OrderedListRoutingAnalysis analyzeOrderedListRouting(const QString& text, const Environment& env)
{
    const OrderedListMarkerAnalysis analysis = orderedListMarkerAnalysis(text);
    if (auto context = extractContext(text, env, analysis))
        return {std::move(*context)};
    // "erstens ... drittens" ends up here. Two numbers in sequence but within a running line do
    // not, since their order is correct, and they give None.
    if (hasAmbiguousMarkerList(analysis.markers))
        return {OrderedListRoutingAnalysis::Ambiguous{}};
    return {OrderedListRoutingAnalysis::None{}};
}

// Judges by markers and layout without cleaning items, so it needs no Environment and can say yes
// where extraction still fails, for instance if items turn out empty.
bool hasStrongOrderedListMarkerEvidence(const QString& text)
{
    const OrderedListMarkerAnalysis analysis = orderedListMarkerAnalysis(text);
    if (analysis.markers.size() < 2)
        return false;
    if (hasCompleteSpokenMarkerSequence(analysis.markers))
        return true;
    if (!hasStrictSequentialNumericMarkers(analysis.markers))
        return false;
    // Three numbers in sequence are accepted wherever they stand; two must also pass the layout
    // test and must not be the known fragment pair.
    if (analysis.markers.size() >= 3)
        return true;
    QStringList segments;
    for (const QString& segment : segmentsAfterMarkers(analysis, text))
        segments << TextTools::trimmed(segment);
    return hasSafeTwoItemNumericMarkerLayout(analysis, text) && !isKnownAccidentalMeasurementFragmentPair(segments);
}

bool hasAmbiguousOrderedListMarkerSequence(const QString& text)
{
    return hasAmbiguousMarkerList(orderedListMarkerAnalysis(text).markers);
}

// Two pairs of a header word and a number, such as "Kapitel 1 ... Kapitel 2", make a dictation
// structured by sections. The same header may occur twice, and the numbers need not be in order.
bool isSectionStructuredDictation(const QString& text)
{
    if (!containsDecimalDigit(text))
        return false;
    QStringList words;
    for (const QString& raw : wordsAtWhitespaceAndCommas(text)) {
        // Words that are nothing but punctuation are dropped, so header and number count as
        // neighbours across a lone dash. It also keeps next from being empty below, where all_of
        // would accept it as a number.
        const QString word = TextTools::trimmedOfPunctuation(raw);
        if (!word.isEmpty())
            words << word;
    }
    int headers = 0;
    for (qsizetype j = 0; j + 1 < words.size(); ++j) {
        const QString& next = words[j + 1];
        // Only a word before a number is folded and looked up.
        if (std::all_of(next.begin(), next.end(), [](QChar c) { return c.isDigit(); })
            && documentSectionHeaderWords().contains(TextTools::folded(words[j]))) {
            if (++headers == 2)
                return true;
        }
    }
    return false;
}

}  // namespace ploxen::SpokenListFormatting
