#include "text/NumeralNormalizer.h"

#include "platform/Regex.h"
#include "text/RegexReplacementRule.h"
#include "text/SpokenNumberParser.h"
#include "text/TextTools.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <vector>

namespace ploxen::NumeralNormalizer {

namespace {

// No spoken number is longer; a longer run of number words is cut, so a hostile text of repeated
// number words cannot make the run search quadratic.
constexpr int kMaximumRunTokens = 16;

QSet<QString> setOf(std::initializer_list<const char16_t*> words)
{
    QSet<QString> set;
    for (const char16_t* word : words)
        set.insert(QString::fromUtf16(word));
    return set;
}

const QSet<QString>& tensWords()
{
    static const QSet<QString> words = setOf({u"twenty", u"thirty", u"forty", u"fifty", u"sixty", u"seventy",
                                              u"eighty", u"ninety", u"zwanzig", u"dreißig", u"dreissig", u"vierzig",
                                              u"fünfzig", u"fuenfzig", u"sechzig", u"siebzig", u"achtzig", u"neunzig"});
    return words;
}

const QSet<QString>& magnitudeWords()
{
    static const QSet<QString> words = setOf({u"hundred", u"thousand", u"million", u"billion", u"hundert", u"tausend",
                                              u"millionen", u"milliarde", u"milliarden"});
    return words;
}

const QSet<QString>& ambiguousGermanArticleForms()
{
    static const QSet<QString> words = setOf({u"ein", u"eine", u"einen"});
    return words;
}

const QSet<QString>& ambiguousStandaloneWords()
{
    static const QSet<QString> words = setOf({u"eins", u"acht", u"million", u"millionen", u"milliarde", u"milliarden"});
    return words;
}

const QSet<QString>& numericContextWords()
{
    static const QSet<QString> words = setOf(
        {u"uhr",   u"prozent", u"euro",  u"euros",    u"dollar",   u"dollars", u"cent",    u"sekunden", u"minuten",
         u"stunden", u"tage",  u"wochen", u"monate",  u"jahre",    u"personen", u"leute",  u"mal",      u"plus",
         u"minus", u"komma",   u"kilo",  u"gramm",    u"meter",    u"grad",    u"um",      u"at",       u"circa",
         u"gegen", u"bis",     u"oder",  u"or",       u"between",  u"zwischen", u"o'clock", u"percent", u"people",
         u"persons", u"guests", u"times"});
    return words;
}

const SpokenNumberParser& germanParser()
{
    static const SpokenNumberParser parser(SpokenNumberParser::LocaleKind::german,
                                           {.largeMagnitudes = true, .germanMagnitudeCompounds = true, .placeValue = true});
    return parser;
}

const SpokenNumberParser& englishParser()
{
    static const SpokenNumberParser parser(SpokenNumberParser::LocaleKind::english,
                                           {.largeMagnitudes = true, .germanMagnitudeCompounds = false, .placeValue = true});
    return parser;
}

// English years spoken as two pairs of digits: "nineteen eighty four" is 1984, "twenty twenty
// four" is 2024 (read word by word they would be no number under place value). Centuries from 13
// on only: "eleven fifteen" and "twelve thirty" are clock times.
std::optional<qint64> englishYear(const QStringList& words)
{
    for (qsizetype split = 1; split < words.size(); ++split) {
        const auto century = englishParser().parse(words.mid(0, split).join(QLatin1Char(' ')));
        if (!century || *century < 13 || *century > 99)
            continue;
        const auto year = englishParser().parse(words.mid(split).join(QLatin1Char(' ')));
        if (year && *year >= 10 && *year <= 99)
            return *century * 100 + *year;
    }
    return std::nullopt;
}

// A number word holds letters only (and hyphens between them): "3", "example.com" or "A4" are none.
bool mayBeNumberWord(const QString& normalized)
{
    if (normalized.isEmpty()
        || !std::all_of(normalized.begin(), normalized.end(), [](QChar c) { return c.isLetter() || c == QLatin1Char('-'); }))
        return false;
    // Every number word holds one of these stems; most words hold none and skip the parser.
    static const QStringList stems = [] {
        QStringList list;
        for (const char16_t* stem : {u"null", u"ein", u"zwei", u"drei", u"vier", u"fünf", u"funf", u"fuenf", u"sechs",
                                     u"sieb", u"acht", u"neun", u"zehn", u"elf", u"zwölf", u"zwolf", u"zwoelf", u"zwanzig",
                                     u"ßig", u"ssig", u"zig", u"hundert", u"tausend", u"million", u"milliard", u"zero",
                                     u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine", u"ten",
                                     u"eleven", u"twelve", u"teen", u"twenty", u"thirty", u"forty", u"fifty", u"ty",
                                     u"hundred", u"thousand", u"billion"})
            list << QString::fromUtf16(stem);
        return list;
    }();
    return std::any_of(stems.begin(), stems.end(), [&](const QString& stem) { return TextTools::containsLiteral(normalized, stem); });
}

bool isJoiner(const QString& normalized)
{
    return normalized == QLatin1String("and") || normalized == QLatin1String("und");
}

QString meridiem(const QString& spoken)
{
    QString compact = spoken.toLower();
    compact.remove(QLatin1Char(' '));
    compact.remove(QLatin1Char('\t'));
    return compact.startsWith(QLatin1Char('a')) ? QStringLiteral("a.m.") : QStringLiteral("p.m.");
}

// A minutes group as a number, 0 when it does not read as one.
int minutesValue(const QString& group)
{
    bool ok = false;
    const int value = group.toInt(&ok);
    return ok ? value : 0;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

bool containsNumeric(const QString& text)
{
    for (const QChar c : text) {
        if (c.isNumber())
            return true;
    }
    return false;
}

QString leadingPunctuation(const QString& token)
{
    qsizetype end = 0;
    while (end < token.size()) {
        const char32_t c = TextTools::codePointAt(token, end);
        if (!TextTools::isPunctuation(c))
            break;
        end += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    return token.left(end);
}

QString trailingPunctuation(const QString& token)
{
    qsizetype start = token.size();
    while (start > 0) {
        const char32_t c = TextTools::codePointBefore(token, start);
        if (!TextTools::isPunctuation(c))
            break;
        start -= QChar::requiresSurrogates(c) ? 2 : 1;
    }
    return token.mid(start);
}

struct WordToken {
    QString text;
    qsizetype start = 0;
    qsizetype end = 0;
    QString normalized;
    bool joiner = false;
    bool numberWord = false;
    bool magnitude = false;
};

std::vector<WordToken> wordTokens(const QString& text)
{
    std::vector<WordToken> tokens;
    // Words repeat in a dictation; each is parsed once per call.
    QHash<QString, bool> numberWords;
    qsizetype start = -1;
    auto close = [&](qsizetype end) {
        WordToken token;
        token.text = text.mid(start, end - start);
        token.start = start;
        token.end = end;
        token.normalized = TextTools::trimmedOfPunctuation(TextTools::lowered(token.text));
        token.joiner = isJoiner(token.normalized);
        token.magnitude = magnitudeWords().contains(token.normalized);
        if (!token.joiner) {
            auto known = numberWords.constFind(token.normalized);
            if (known == numberWords.constEnd())
                known = numberWords.insert(token.normalized, mayBeNumberWord(token.normalized)
                                                                 && parseNumberPhrase(token.normalized).has_value());
            token.numberWord = known.value();
        }
        tokens.push_back(std::move(token));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool space = TextTools::isWhitespace(text.at(i).unicode());
        if (space && start >= 0) {
            close(i);
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    if (start >= 0)
        close(text.size());
    return tokens;
}

bool numberOrMagnitude(const WordToken& token)
{
    return token.numberWord || token.magnitude;
}

// An article-like word ("ein", "one") is a number only in front of one.
bool articleStandsBeforeNumber(const std::vector<WordToken>& tokens, std::size_t f)
{
    const std::size_t next = f + 1;
    if (next >= tokens.size())
        return false;
    if (numberOrMagnitude(tokens[next]))
        return true;
    return tokens[next].joiner && next + 1 < tokens.size() && !tokens[next + 1].joiner
        && numberOrMagnitude(tokens[next + 1]);
}

bool hasNumericSupport(const WordToken& neighbour)
{
    return neighbour.joiner || numberOrMagnitude(neighbour) || numericContextWords().contains(neighbour.normalized);
}

struct Regexes {
    Regex germanRange;
    Regex englishRange;
    Regex ordinalPair;
    std::vector<Regex> meridiemRules;
    Regex germanR;
    std::vector<Regex> germanClockRules;
    Regex repeatedMeridiemPunctuation;
    Regex dottedMeridiem;
    Regex thousands;
    Regex decimalAmount;
    std::vector<std::pair<QString, Regex>> peopleCounts;
};

const Regexes& regexes()
{
    static const Regexes r = [] {
        const QString meridiemAlternation = QStringLiteral("(a\\.?\\s*m\\.?|p\\.?\\s*m\\.?|am|pm)");
        Regexes x{
            makeConstantRegex(QString::fromUtf16(uR"re((?i)\bzwischen\s+([[:alpha:]äöüÄÖÜß -]+?)\s+und\s+([[:alpha:]äöüÄÖÜß -]+?)\b)re")),
            makeConstantRegex(QString::fromUtf16(uR"re((?i)\bbetween\s+([[:alpha:] -]+?)\s+and\s+([[:alpha:] -]+?)\b)re")),
            // The second word is looked at ahead, so adjacent pairs may share a word.
            makeConstantRegex(QString::fromUtf16(uR"re((?i)\b([[:alpha:]äöüÄÖÜß-]+)\s+(?=([[:alpha:]äöüÄÖÜß]+)\b))re")),
            {},
            makeConstantRegex(QString::fromUtf16(uR"re((?i)\b([01]?\d|2[0-3])\s*r\b)re")),
            {},
            makeConstantRegex(QString::fromUtf16(uR"re(([ap]\.m\.)\.+(?=\s|$|[,;:!?]))re")),
            makeConstantRegex(QString::fromUtf16(uR"re((?i)\b([0-1]?\d|2[0-3])\.([0-5]\d)\s+([ap])\.m\.(?=\s|$|[,;:!?]))re")),
            makeConstantRegex(QString::fromUtf16(uR"re(\b(\d{1,3}),\s+(\d{3,})(?![ \t]*%)(?=\D|$))re")),
            makeConstantRegex(QString::fromUtf16(
                uR"re((?i)\b(\d{1,4}),\s+(\d{1,2})(?=\s*(?:€|\$|£|(?:Euro|Euros|Cent|Cents|Dollar|Dollars|Pfund|Franken)\b)))re")),
            {},
        };
        const QString m = meridiemAlternation;
        for (const QString& pattern : {
                 QStringLiteral("(?i)\\b([0-1]?\\d)\\s*") + m + QStringLiteral("\\s+and\\s+([0-5]?\\d)\\s+minutes?\\s+past(?:\\s+([0-1]?\\d)\\s*") + m + QStringLiteral(")?\\b"),
                 QStringLiteral("(?i)\\b([0-1]?\\d)\\s*o'?clock(?:\\s+and\\s+([0-5]?\\d)\\s+minutes?)?\\s*") + m + QStringLiteral("\\b"),
                 QStringLiteral("(?i)\\b([0-1]?\\d):([0-5]\\d)\\s*") + m + QStringLiteral("\\b"),
                 QStringLiteral("(?i)\\b([0-1]?\\d)\\s*") + m + QStringLiteral("\\s+([0-5]\\d)\\b"),
                 QStringLiteral("(?i)\\b([0-1]?\\d)\\s*,\\s*([0-5]\\d)\\s*(a\\.?\\s*m\\.?|p\\.?\\s*m\\.?|am|pm|pn)\\b"),
                 // An hour and its minutes read as two numbers ("three thirty pm" gives "3 30 pm").
                 QStringLiteral("(?i)\\b(1[0-2]|0?[1-9])\\s+([0-5]\\d)\\s*") + m + QStringLiteral("\\b"),
             })
            x.meridiemRules.push_back(makeConstantRegex(pattern));
        for (const char16_t* pattern : {
                 uR"re((?i)\b([01]?\d|2[0-3])\s*uhr\s*[\.:]\s*([0-5]?\d)\s*uhr\b)re",
                 uR"re((?i)\b([01]?\d|2[0-3])[\.:](\d{2})\s*uhr\s+([0-5]?\d)\s*uhr\b)re",
                 uR"re((?i)\b([01]?\d|2[0-3])\s*uhr\s+([0-5]?\d)\s*uhr\b)re",
                 uR"re((?i)\b([01]?\d|2[0-3])\s*uhr\s+([0-5]?\d)\b(?!\s*(?:minuten|min|minutes?|mins?)\b))re",
                 uR"re((?i)\b([01]?\d|2[0-3])\s+([0-5]?\d)\s*uhr\b)re",
             })
            x.germanClockRules.push_back(makeConstantRegex(QString::fromUtf16(pattern)));
        for (const char16_t* word : {u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine",
                                     u"ten", u"eleven", u"twelve"}) {
            const QString w = QString::fromUtf16(word);
            x.peopleCounts.emplace_back(
                w, makeConstantRegex(QStringLiteral("(?i)\\bfor\\s+") + w
                                     + QStringLiteral("\\s+(people|persons|guests|guest|person)\\b")));
        }
        return x;
    }();
    return r;
}

QString countPlaceholder(const QString& word)
{
    return QStringLiteral("__tuskel_count_word_") + word + QStringLiteral("__");
}

QString normalizeRange(const Regex& regex, const QString& text, const QString& lead, const QString& joiner)
{
    return TextTools::replaceEachMatch(regex, text, [&](const RegexMatch& match) -> std::optional<QString> {
        const auto first = parseNumberPhrase(match.captured(1));
        const auto second = parseNumberPhrase(match.captured(2));
        if (!first || !second)
            return std::nullopt;
        return lead + QString::number(*first) + joiner + QString::number(*second);
    });
}

// A spoken amount of euros or dollars whose words are the whole run of words before the currency
// word ("zwanzig Euro" at the start, "ja, five dollars" after a comma) is written "20 €" or "$5";
// one said inside a longer run of words ("ich habe zwanzig Euro") is left to the spelled-number
// pass, which keeps the currency word. Cents said after the currency ("neunzehn Euro neunzig")
// are joined to the amount once they are digits (`joinAmountsWithTheirCents`); a number after it
// that cannot be cents keeps the word, so that no sign parts two numbers.
QString normalizeSpokenAmounts(const QString& text)
{
    if (!text.contains(QLatin1String("euro"), Qt::CaseInsensitive) && !text.contains(QLatin1String("dollar"), Qt::CaseInsensitive))
        return text;
    static const Regex amount = makeConstantRegex(
        QString::fromUtf16(uR"re((?i)\b([[:alpha:]äöüÄÖÜß -]+?)\s+(euro|euros|dollar|dollars)\b)re"));
    static const Regex centsAfter = makeConstantRegex(QStringLiteral("^[ \\t]+(?:\\d+|[\\p{L}-]+)"));
    return TextTools::replaceEachMatch(amount, text, [&text](const RegexMatch& match) -> std::optional<QString> {
        const auto value = parseNumberPhrase(match.captured(1));
        if (!value)
            return std::nullopt;
        if (const auto next = centsAfter.firstMatch(text.mid(match.end()))) {
            const QString word = TextTools::trimmed(next->captured(0));
            std::optional<qint64> cents;
            if (word.front().isDigit())
                cents = word.toLongLong();
            else if (mayBeNumberWord(TextTools::lowered(word)))
                cents = parseNumberPhrase(word);
            if (cents && (*cents < 1 || *cents > 99))
                return std::nullopt;
        }
        if (match.captured(2).toLower().startsWith(QLatin1String("euro")))
            return QString::number(*value) + QStringLiteral(" €");
        return QStringLiteral("$") + QString::number(*value);
    });
}

// Whether the word that opens `rest` (after blanks) is a thing a number counts, so that the number
// before it is no cents: a German noun ("5 Euro 20 Mal") or an English plural ("$5 10 tickets").
bool opensCountedThing(QStringView rest)
{
    qsizetype i = 0;
    while (i < rest.size() && (rest.at(i) == QLatin1Char(' ') || rest.at(i) == QLatin1Char('\t')))
        ++i;
    if (i == 0 || i == rest.size() || !rest.at(i).isLetter())
        return false;
    qsizetype end = i;
    while (end < rest.size() && rest.at(end).isLetter())
        ++end;
    const QString word = rest.mid(i, end - i).toString();
    if (word.at(0).isUpper())
        return true;
    return word.size() > 3 && word.endsWith(QLatin1Char('s'));
}

}  // namespace

// An amount said with its cents is one amount: "19 € und 50 Cent", "19 Euro 50", "2 Euro 5" are
// "19,50 €", "19,50 €", "2,05 €"; "$19 and 50 cents" is "$19.50", "24 dollars 99" "24.99 dollars".
// German writes a decimal comma and the sign of the euro (or the dollar) after the amount, as the
// recogniser's marks write it for whole euros ("25 €"); English a decimal point, with the sign
// before or the word after as it was written. A number after the currency counts cents only from
// 1 to 99 and where it counts nothing else ("5 Euro 20 Mal"); after "und" or "and" only with the
// word "Cent" or "cents" ("$19 and 50 people" is two things).
QString joinAmountsWithTheirCents(const QString& text)
{
    if (!text.contains(QChar(0x20AC)) && !text.contains(QLatin1Char('$')) && !text.contains(QLatin1String("euro"), Qt::CaseInsensitive)
        && !text.contains(QLatin1String("dollar"), Qt::CaseInsensitive))
        return text;
    // Groups: 1 the sign before, 2 the amount, 3 the sign or word after, 4 the joiner, 5 the
    // cents, 6 the word for cents.
    static const Regex withCents = makeConstantRegex(QString::fromUtf16(
        uR"re((?i)(?:(?<![\p{L}\p{N}])(\$)[ \t]?|(?<![\p{L}\p{N}.,$]))(\d+)([ \t]?€|[ \t]?\$|[ \t]+(?:euros?|dollars?))?(?:[ \t]+(und|and))?[ \t]+(\d{1,2})(?:[ \t]+(cents?))?(?![\p{L}\p{N}]|[.,:]\d))re"));
    return TextTools::replaceEachMatch(withCents, text, [](const RegexMatch& match) -> std::optional<QString> {
        const bool signBefore = match.hasGroup(1);
        const QString after = TextTools::trimmed(match.captured(3));
        // One currency, said once: before the amount or after it.
        if (signBefore == !after.isEmpty())
            return std::nullopt;
        const QString joiner = match.captured(4).toLower();
        const QString centsWord = match.captured(6);
        if (!joiner.isEmpty() && centsWord.isEmpty())
            return std::nullopt;
        const int cents = match.captured(5).toInt();
        if (cents < 1 || cents > 99 || (centsWord.isEmpty() && opensCountedThing(QStringView(match.subject).mid(match.end()))))
            return std::nullopt;
        const QString lowerAfter = after.toLower();
        const bool english = signBefore || joiner == QLatin1String("and") || centsWord == QLatin1String("cents")
                             || lowerAfter == QLatin1String("euros") || lowerAfter == QLatin1String("dollars");
        const QString amount = match.captured(2) + (english ? QLatin1Char('.') : QLatin1Char(',')) + twoDigits(cents);
        if (signBefore)
            return QLatin1Char('$') + amount;
        if (english && lowerAfter != QStringLiteral("€") && lowerAfter != QStringLiteral("$"))
            return amount + QLatin1Char(' ') + after;
        const bool dollar = lowerAfter.startsWith(QLatin1Char('$')) || lowerAfter.startsWith(QLatin1String("dollar"));
        return amount + (dollar ? QStringLiteral(" $") : QStringLiteral(" €"));
    });
}

namespace {

// The recogniser sometimes writes the sign and the word of one currency ("$5 dollars", "60 €
// Euro"): the amount names its currency once.
QString withCurrencyNamedOnce(const QString& text)
{
    if (!text.contains(QLatin1Char('$')) && !text.contains(QChar(0x20AC)))
        return text;
    static const Regex doubled = makeConstantRegex(QString::fromUtf16(
        uR"re((?i)(?<![\p{L}\p{N}])(\$[ \t]?\d+(?:[.,]\d+)*)[ \t]+dollars?(?![\p{L}\p{M}\p{N}])|(?<![\p{L}\p{N}.,])(\d+(?:[.,]\d+)*[ \t]?€)[ \t]+euros?(?![\p{L}\p{M}\p{N}]))re"));
    return TextTools::replaceEachMatch(doubled, text, [](const RegexMatch& match) -> std::optional<QString> {
        return match.hasGroup(1) ? match.captured(1) : match.captured(2);
    });
}

QString normalizeAmounts(const QString& text)
{
    return withCurrencyNamedOnce(normalizeSpokenAmounts(text));
}

std::optional<qint64> ordinalValue(const QString& word)
{
    static const QHash<QString, qint64> german = [] {
        QHash<QString, qint64> table;
        const std::array<std::pair<const char16_t*, qint64>, 11> stems{{{u"erste", 1}, {u"zweite", 2}, {u"dritte", 3},
                                                                         {u"vierte", 4}, {u"fünfte", 5}, {u"fuenfte", 5},
                                                                         {u"sechste", 6}, {u"siebte", 7}, {u"achte", 8},
                                                                         {u"neunte", 9}, {u"zehnte", 10}}};
        for (const auto& [stem, value] : stems) {
            const QString s = QString::fromUtf16(stem);
            table.insert(s, value);
            table.insert(s + QLatin1Char('r'), value);
            table.insert(s + QLatin1Char('n'), value);
        }
        return table;
    }();
    static const QHash<QString, qint64> english{
        {QStringLiteral("first"), 1}, {QStringLiteral("second"), 2}, {QStringLiteral("third"), 3},
        {QStringLiteral("fourth"), 4}, {QStringLiteral("fifth"), 5}, {QStringLiteral("sixth"), 6},
        {QStringLiteral("seventh"), 7}, {QStringLiteral("eighth"), 8}, {QStringLiteral("ninth"), 9},
        {QStringLiteral("tenth"), 10}};
    if (const auto it = german.constFind(word); it != german.constEnd())
        return it.value();
    if (const auto it = english.constFind(word); it != english.constEnd())
        return it.value();
    return std::nullopt;
}

bool isOrdinalDateMonth(const QString& word)
{
    static const QSet<QString> months =
        setOf({u"januar", u"februar", u"märz", u"maerz", u"april", u"mai", u"juni", u"juli", u"august", u"september",
               u"oktober", u"november", u"dezember", u"march"});
    return months.contains(word);
}

QString cleanupRepeatedMeridiemPunctuation(const QString& text)
{
    if (!text.contains(QLatin1String("a.m.")) && !text.contains(QLatin1String("p.m.")))
        return text;
    QString result = text;
    result.replace(QLatin1String("a.m.."), QLatin1String("a.m."));
    result.replace(QLatin1String("p.m.."), QLatin1String("p.m."));
    return regexes().repeatedMeridiemPunctuation.replace(result, QStringLiteral("$1"));
}

QString protectPeopleCounts(const QString& text)
{
    const QString lower = TextTools::lowered(text);
    if (!lower.contains(QLatin1String("people")) && !lower.contains(QLatin1String("person")) && !lower.contains(QLatin1String("guest")))
        return text;
    QString result = text;
    for (const auto& [word, regex] : regexes().peopleCounts)
        result = regex.replace(result, QStringLiteral("for ") + countPlaceholder(word) + QStringLiteral(" $1"));
    return result;
}

QString restorePeopleCounts(const QString& text)
{
    if (!text.contains(QLatin1String("__tuskel_count_word_"), Qt::CaseInsensitive))
        return text;
    QString result = text;
    for (const auto& entry : regexes().peopleCounts)
        result.replace(countPlaceholder(entry.first), entry.first, Qt::CaseInsensitive);
    return result;
}

// Whether the word that starts at `start` comes right after an English tens word ("twenty second").
bool followsEnglishTensWord(const QString& text, qsizetype start)
{
    static const QSet<QString> tens = setOf({u"twenty", u"thirty", u"forty", u"fifty", u"sixty", u"seventy", u"eighty", u"ninety"});
    qsizetype end = start;
    while (end > 0 && (text.at(end - 1) == QLatin1Char(' ') || text.at(end - 1) == QLatin1Char('\t')))
        --end;
    if (end == start)
        return false;
    qsizetype begin = end;
    while (begin > 0 && text.at(begin - 1).isLetter())
        --begin;
    return tens.contains(TextTools::lowered(text.mid(begin, end - begin)));
}

}  // namespace

// Adjacent words "dritten März" become "3. März"; every adjacent pair is examined, so "am dritten
// März" converts too. The unit ordinal of a compound day ("twenty second March") is half of one
// ordinal, written whole by the spelled-number pass as everywhere else ("twenty-second March").
QString normalizeOrdinalDates(const QString& text)
{
    // Only a month after the ordinal converts; most dictations name none.
    static const QStringList monthNames{QStringLiteral("januar"),  QStringLiteral("februar"),   QStringLiteral("märz"),
                                        QStringLiteral("maerz"),   QStringLiteral("april"),     QStringLiteral("mai"),
                                        QStringLiteral("juni"),    QStringLiteral("juli"),      QStringLiteral("august"),
                                        QStringLiteral("september"), QStringLiteral("oktober"), QStringLiteral("november"),
                                        QStringLiteral("dezember"), QStringLiteral("march")};
    const QString lower = TextTools::lowered(text);
    if (std::none_of(monthNames.begin(), monthNames.end(), [&](const QString& month) { return TextTools::containsLiteral(lower, month); }))
        return text;
    const QList<RegexMatch> matches = regexes().ordinalPair.allMatches(text);
    if (matches.isEmpty())
        return text;
    QString out;
    qsizetype copied = 0;
    for (const RegexMatch& match : matches) {
        if (match.start(1) < copied)
            continue;
        const QString month = match.captured(2);
        if (!isOrdinalDateMonth(month.toLower()))
            continue;
        const auto value = ordinalValue(match.captured(1).toLower());
        if (!value || followsEnglishTensWord(text, match.start(1)))
            continue;
        out += QStringView(text).mid(copied, match.start(1) - copied);
        out += QString::number(*value) + QStringLiteral(". ") + month;
        copied = match.end(2);
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

std::optional<qint64> parseNumberPhrase(const QString& phrase)
{
    const QString lower = phrase.toLower();
    const QStringList pieces = lower.split(QLatin1Char('-'));
    if (pieces.size() == 2 && pieces[0] == pieces[1] && tensWords().contains(pieces[0]))
        return std::nullopt;
    QString spaced = lower;
    spaced.replace(QLatin1Char('-'), QLatin1Char(' '));
    const QString trimmed = TextTools::trimmed(spaced);
    const QStringList words = TextTools::words(trimmed);
    if (words.isEmpty() || isJoiner(words.first()) || isJoiner(words.last()))
        return std::nullopt;
    if (const auto value = germanParser().parse(trimmed))
        return value;
    if (const auto value = englishParser().parse(trimmed))
        return value;
    if (words.size() >= 2)
        return englishYear(words);
    return std::nullopt;
}

namespace {

// "twenty second", "thirty first": an English tens word said before the ordinal of a unit is one
// ordinal, written as one hyphenated word as when it is dictated so ("twenty-second"); never half
// a number ("20 second"). "Second" is also a unit of time ("a twenty second pause"): it is the
// ordinal in the shape of a date ("the twenty second", "March twenty second", "twenty second of
// May", "twenty second March") or where nothing follows it in its clause.
std::optional<QString> compoundOrdinal(const std::vector<WordToken>& tokens, std::size_t tens)
{
    static const QSet<QString> unitOrdinals = setOf({u"first", u"second", u"third", u"fourth", u"fifth", u"sixth", u"seventh",
                                                     u"eighth", u"ninth"});
    static const QSet<QString> tensOnly = setOf({u"twenty", u"thirty", u"forty", u"fifty", u"sixty", u"seventy", u"eighty", u"ninety"});
    static const QSet<QString> months = setOf({u"january", u"february", u"march", u"april", u"may", u"june", u"july", u"august",
                                               u"september", u"october", u"november", u"december"});
    if (tens + 1 >= tokens.size() || !tensOnly.contains(tokens[tens].normalized))
        return std::nullopt;
    const WordToken& ordinal = tokens[tens + 1];
    if (!unitOrdinals.contains(ordinal.normalized) || TextTools::isPunctuation(TextTools::lastCodePoint(tokens[tens].text))
        || TextTools::isPunctuation(TextTools::firstCodePoint(ordinal.text)))
        return std::nullopt;
    // Part of a larger number ("one hundred twenty first") stays as said.
    if (tens > 0 && numberOrMagnitude(tokens[tens - 1]) && !TextTools::isPunctuation(TextTools::lastCodePoint(tokens[tens - 1].text)))
        return std::nullopt;
    if (ordinal.normalized == QLatin1String("second")) {
        const bool before = tens > 0 && (tokens[tens - 1].normalized == QLatin1String("the") || months.contains(tokens[tens - 1].normalized));
        const bool closes = tens + 2 >= tokens.size() || TextTools::isPunctuation(TextTools::lastCodePoint(ordinal.text));
        const bool after = !closes && (tokens[tens + 2].normalized == QLatin1String("of") || months.contains(tokens[tens + 2].normalized));
        // A length of seconds counts the thing said after it ("a twenty second pause"); said
        // last in its clause ("no, twenty second", "she came in twenty second.") it is the ordinal.
        if (!before && !after && !closes)
            return std::nullopt;
    }
    return tokens[tens].text + QLatin1Char('-') + ordinal.text;
}

}  // namespace

QString normalizeSpelledNumberWords(const QString& text)
{
    const std::vector<WordToken> tokens = wordTokens(text);
    if (tokens.empty())
        return text;

    struct Replacement {
        qsizetype start;
        qsizetype end;
        QString text;
    };
    std::vector<Replacement> replacements;
    std::size_t f = 0;
    while (f < tokens.size()) {
        const WordToken& token = tokens[f];
        if (token.joiner || !numberOrMagnitude(token)) {
            ++f;
            continue;
        }
        if (const std::optional<QString> ordinal = compoundOrdinal(tokens, f)) {
            replacements.push_back({token.start, tokens[f + 1].end, *ordinal});
            f += 2;
            continue;
        }
        const bool articleLike = ambiguousGermanArticleForms().contains(token.normalized)
            || token.normalized == QLatin1String("one");
        if (articleLike && !articleStandsBeforeNumber(tokens, f)) {
            ++f;
            continue;
        }
        if (ambiguousStandaloneWords().contains(token.normalized)) {
            const bool previous = f > 0 && hasNumericSupport(tokens[f - 1]);
            const bool next = f + 1 < tokens.size() && hasNumericSupport(tokens[f + 1]);
            if (!previous && !next) {
                ++f;
                continue;
            }
        }

        std::optional<std::size_t> bestEnd;
        qint64 bestValue = 0;
        QString phrase;
        for (std::size_t v = f; v < tokens.size() && v < f + kMaximumRunTokens; ++v) {
            if (v > f) {
                if (TextTools::isPunctuation(TextTools::lastCodePoint(tokens[v - 1].text))
                    || TextTools::isPunctuation(TextTools::firstCodePoint(tokens[v].text)))
                    break;
                if (!tokens[v].joiner && !numberOrMagnitude(tokens[v]))
                    break;
                phrase += QLatin1Char(' ');
            }
            phrase += tokens[v].normalized;
            if (const auto value = parseNumberPhrase(phrase)) {
                bestEnd = v;
                bestValue = *value;
            }
        }
        if (!bestEnd) {
            ++f;
            continue;
        }
        const WordToken& last = tokens[*bestEnd];
        replacements.push_back({token.start, last.end,
                                leadingPunctuation(token.text) + QString::number(bestValue) + trailingPunctuation(last.text)});
        f = *bestEnd + 1;
    }
    if (replacements.empty())
        return text;
    QString result = text;
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it)
        result.replace(it->start, it->end - it->start, it->text);
    return result;
}

QString normalizeGermanClockFragments(const QString& text)
{
    if (!containsNumeric(text))
        return text;
    const Regexes& r = regexes();
    // The fragments all hold "Uhr" or an "r" after an hour.
    if (!text.contains(QLatin1Char('r'), Qt::CaseInsensitive))
        return text;
    QString result = r.germanR.replace(text, QStringLiteral("$1 Uhr"));
    if (!result.contains(QLatin1String("uhr"), Qt::CaseInsensitive))
        return result;
    for (std::size_t i = 0; i < r.germanClockRules.size(); ++i) {
        result = TextTools::replaceEachMatch(r.germanClockRules[i], result, [i](const RegexMatch& match) -> std::optional<QString> {
            int minutes = 0;
            if (i == 1) {
                bool ok = false;
                minutes = match.captured(2).toInt(&ok);
                if (!ok || minutes > 59)
                    minutes = match.captured(3).toInt(&ok);
                if (!ok || minutes < 0 || minutes > 59)
                    return std::nullopt;
            } else {
                minutes = minutesValue(match.captured(2));
            }
            return match.captured(1) + QLatin1Char(':') + twoDigits(minutes) + QStringLiteral(" Uhr");
        });
    }
    return result;
}

QString normalizeClockFormats(const QString& text)
{
    if (!containsNumeric(text))
        return cleanupRepeatedMeridiemPunctuation(text);
    const Regexes& r = regexes();
    QString result = text;
    // Every meridiem rule needs "am", "pm", "pn" or their dotted forms after a number.
    static const Regex meridiemProbe = makeConstantRegex(QStringLiteral("(?i)\\d\\s*(?:[,:]\\s*\\d+\\s*)?(?:o'?clock.*)?[ap]\\.?\\s*[mn]"));
    const bool mayHoldMeridiem = meridiemProbe.matches(result) || result.contains(QLatin1String("o'clock"), Qt::CaseInsensitive)
        || result.contains(QLatin1String("oclock"), Qt::CaseInsensitive);
    for (std::size_t i = 0; mayHoldMeridiem && i < r.meridiemRules.size(); ++i) {
        result = TextTools::replaceEachMatch(r.meridiemRules[i], result, [i](const RegexMatch& match) -> std::optional<QString> {
            const QString hour = match.captured(1);
            switch (i) {
            case 0:
                return hour + QLatin1Char(':') + twoDigits(minutesValue(match.captured(3))) + QLatin1Char(' ')
                    + meridiem(match.captured(2));
            case 1:
                return hour + QLatin1Char(':')
                    + (match.hasGroup(2) ? twoDigits(minutesValue(match.captured(2))) : QStringLiteral("00"))
                    + QLatin1Char(' ') + meridiem(match.captured(3));
            case 2:
            case 4:
            case 5:
                return hour + QLatin1Char(':') + match.captured(2) + QLatin1Char(' ') + meridiem(match.captured(3));
            case 3:
                return hour + QLatin1Char(':') + twoDigits(minutesValue(match.captured(3))) + QLatin1Char(' ')
                    + meridiem(match.captured(2));
            default:
                return std::nullopt;
            }
        });
    }
    result = normalizeGermanClockFragments(result);
    result = cleanupRepeatedMeridiemPunctuation(result);
    return r.dottedMeridiem.replace(result, QStringLiteral("$1.$2$3m"));
}

QString normalizeNumericCommaSpacing(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) || !containsNumeric(text))
        return text;
    const Regexes& r = regexes();
    QString result = text;
    for (int pass = 0; pass < 3; ++pass) {
        const QString next = r.thousands.replace(result, QStringLiteral("$1,$2"));
        if (next == result)
            break;
        result = next;
    }
    return r.decimalAmount.replace(result, QStringLiteral("$1,$2"));
}

QString normalize(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString result = normalizeRange(regexes().germanRange, text, QStringLiteral("zwischen "), QStringLiteral(" und "));
    result = normalizeRange(regexes().englishRange, result, QStringLiteral("between "), QStringLiteral(" and "));
    result = normalizeAmounts(result);
    result = normalizeOrdinalDates(result);
    return joinAmountsWithTheirCents(normalizeSpelledNumberWords(result));
}

QString normalizeDictationNumbersAndTimes(const QString& text, bool protectingEnglishPeopleCountWords)
{
    QString result = normalizeClockFormats(text);
    if (protectingEnglishPeopleCountWords)
        result = protectPeopleCounts(result);
    result = joinAmountsWithTheirCents(normalizeSpelledNumberWords(result));
    if (protectingEnglishPeopleCountWords)
        result = restorePeopleCounts(result);
    result = normalizeNumericCommaSpacing(result);
    return normalizeClockFormats(result);
}

}  // namespace ploxen::NumeralNormalizer
