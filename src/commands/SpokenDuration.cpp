#include "commands/SpokenDuration.h"

#include "platform/Regex.h"
#include "text/SpokenNumberParser.h"

#include <array>
#include <cmath>

namespace ploxen::SpokenDuration {

namespace {

struct Word {
    const char16_t* word;
    int value;
};

constexpr std::array<Word, 9> kTeens{{
    {u"eleven", 11}, {u"twelve", 12}, {u"thirteen", 13}, {u"fourteen", 14}, {u"fifteen", 15},
    {u"sixteen", 16}, {u"seventeen", 17}, {u"eighteen", 18}, {u"nineteen", 19},
}};
constexpr std::array<Word, 9> kTens{{
    {u"twenty", 20}, {u"thirty", 30}, {u"forty", 40}, {u"fourty", 40}, {u"fifty", 50},
    {u"sixty", 60}, {u"seventy", 70}, {u"eighty", 80}, {u"ninety", 90},
}};
constexpr std::array<Word, 9> kOnes{{
    {u"one", 1}, {u"two", 2}, {u"three", 3}, {u"four", 4}, {u"five", 5},
    {u"six", 6}, {u"seven", 7}, {u"eight", 8}, {u"nine", 9},
}};

int unitSeconds(const QString& unit)
{
    if (unit.startsWith(u'h'))
        return 3600;
    if (unit.startsWith(u's'))
        return 1;
    return 60;
}

// A count word: digits, or "a"/"an" for one.
std::optional<double> countOf(const QString& word)
{
    if (word == QStringLiteral("a") || word == QStringLiteral("an"))
        return 1;
    bool ok = false;
    const qint64 value = word.toLongLong(&ok);
    if (!ok || value < 0 || value > 1'000'000)
        return std::nullopt;
    return static_cast<double>(value);
}

#define PLOXEN_UNIT "(hours?|hrs?|minutes?|mins?|seconds?|secs?)"
#define PLOXEN_COUNT "(\\d+|an?)"

}  // namespace

QString withEnglishNumbers(const QString& lowerCased)
{
    static const Regex compound = [] {
        QString tens;
        for (const Word& w : kTens)
            tens += (tens.isEmpty() ? QString() : QStringLiteral("|")) + QString::fromUtf16(w.word);
        QString ones;
        for (const Word& w : kOnes)
            ones += QStringLiteral("|") + QString::fromUtf16(w.word);
        return Regex(QStringLiteral("\\b(") + tens + QStringLiteral(")(?:[\\s-]+([1-9]") + ones
                     + QStringLiteral("))?\\b"));
    }();
    static const Regex teens = [] {
        QString words;
        for (const Word& w : kTeens)
            words += (words.isEmpty() ? QString() : QStringLiteral("|")) + QString::fromUtf16(w.word);
        return Regex(QStringLiteral("\\b(") + words + QStringLiteral(")\\b"));
    }();
    const auto valueOf = [](const auto& table, const QString& word) {
        for (const Word& w : table) {
            if (word == QString::fromUtf16(w.word))
                return w.value;
        }
        return 0;
    };

    QString out;
    qsizetype at = 0;
    for (const RegexMatch& match : compound.allMatches(lowerCased)) {
        out += lowerCased.mid(at, match.start() - at);
        int value = valueOf(kTens, match.captured(1));
        if (match.hasGroup(2)) {
            const QString one = match.captured(2);
            value += one.size() == 1 && one[0].isDigit() ? one[0].digitValue() : valueOf(kOnes, one);
        }
        out += QString::number(value);
        at = match.end();
    }
    out += lowerCased.mid(at);

    QString result;
    at = 0;
    for (const RegexMatch& match : teens.allMatches(out)) {
        result += out.mid(at, match.start() - at);
        result += QString::number(valueOf(kTeens, match.captured(1)));
        at = match.end();
    }
    result += out.mid(at);
    return result;
}

const QString& pattern()
{
    static const QString text = QStringLiteral(
        "(?:(?:\\d+|an?)\\s+and\\s+a\\s+half\\s+(?:hours?|hrs?|minutes?|mins?)"
        "|(?:\\d+|an?)\\s+(?:hours?|hrs?|minutes?|mins?)\\s+and\\s+a\\s+half"
        "|half\\s+an?\\s+(?:hours?|hrs?|minutes?|mins?)"
        "|(?:a\\s+)?quarter\\s+(?:of\\s+)?(?:an?\\s+)?hour"
        "|(?:\\d+|an?)\\s*(?:hours?|hrs?|minutes?|mins?|seconds?|secs?)"
        "(?:\\s+(?:and\\s+)?\\d+\\s*(?:hours?|hrs?|minutes?|mins?|seconds?|secs?)){0,2})\\b");
    return text;
}

std::optional<double> seconds(const QString& phrase)
{
    static const Regex andAHalfBefore(QStringLiteral("^" PLOXEN_COUNT "\\s+and\\s+a\\s+half\\s+" PLOXEN_UNIT "$"));
    static const Regex andAHalfAfter(QStringLiteral("^" PLOXEN_COUNT "\\s+" PLOXEN_UNIT "\\s+and\\s+a\\s+half$"));
    static const Regex half(QStringLiteral("^half\\s+an?\\s+" PLOXEN_UNIT "$"));
    static const Regex quarter(QStringLiteral("^(?:a\\s+)?quarter\\s+(?:of\\s+)?(?:an?\\s+)?hour$"));
    static const Regex part(QStringLiteral(PLOXEN_COUNT "\\s*" PLOXEN_UNIT "\\b"));

    const QString text = phrase.trimmed();
    double total = 0;
    if (const auto m = andAHalfBefore.firstMatch(text)) {
        total = (countOf(m->captured(1)).value_or(-1) + 0.5) * unitSeconds(m->captured(2));
    } else if (const auto m2 = andAHalfAfter.firstMatch(text)) {
        total = (countOf(m2->captured(1)).value_or(-1) + 0.5) * unitSeconds(m2->captured(2));
    } else if (const auto m3 = half.firstMatch(text)) {
        total = 0.5 * unitSeconds(m3->captured(1));
    } else if (quarter.matches(text)) {
        total = 900;
    } else {
        const QList<RegexMatch> parts = part.allMatches(text);
        if (parts.isEmpty())
            return std::nullopt;
        for (const RegexMatch& m4 : parts) {
            const std::optional<double> count = countOf(m4.captured(1));
            if (!count)
                return std::nullopt;
            total += *count * unitSeconds(m4.captured(2));
        }
    }
    if (!std::isfinite(total) || total <= 0)
        return std::nullopt;
    return total;
}

#undef PLOXEN_UNIT
#undef PLOXEN_COUNT

namespace {

// Above it a German count is no length anyone says in one word.
constexpr qint64 kLargestGermanWordNumber = 99;

int germanUnitSeconds(const QString& unit)
{
    if (unit.startsWith(QStringLiteral("st")))
        return 3600;
    if (unit.startsWith(QStringLiteral("sek")))
        return 1;
    return 60;
}

// A German count: digits, or an article for one.
std::optional<double> germanCountOf(const QString& word)
{
    static const QStringList articles{QStringLiteral("ein"), QStringLiteral("eine"), QStringLiteral("einer"), QStringLiteral("einem"),
                                      QStringLiteral("einen")};
    if (articles.contains(word))
        return 1;
    return countOf(word);
}

#define PLOXEN_DE_COUNT "(\\d+|ein|eine|einer|einem|einen)"
#define PLOXEN_DE_UNIT "(sekunden?|sek|minuten?|min|stunden?|std)"

}  // namespace

QString withGermanNumbers(const QString& lowerCased)
{
    static const Regex word(QStringLiteral("[\\p{L}]+"));
    static const Regex withAHalf(QStringLiteral("^(\\p{L}+?)einhalb$"));
    QString out;
    qsizetype at = 0;
    for (const RegexMatch& match : word.allMatches(lowerCased)) {
        const QString said = match.captured(0);
        QString replacement;
        if (said == u"zwo") {
            replacement = QStringLiteral("2");
        } else if (said == u"anderthalb") {
            replacement = QStringLiteral("1 einhalb");
        } else if (const std::optional<RegexMatch> half = withAHalf.firstMatch(said)) {
            const QString count = half->captured(1) == u"ein" ? QStringLiteral("eins") : half->captured(1);
            if (const std::optional<qint64> value = SpokenNumberParser::germanNumberValue(SpokenNumberParser::normalizedPhrase(count));
                value && *value > 0 && *value <= kLargestGermanWordNumber)
                replacement = QString::number(*value) + QStringLiteral(" einhalb");
        } else if (said != u"ein" && said != u"eine" && said != u"null") {
            if (const std::optional<qint64> value = SpokenNumberParser::germanNumberValue(SpokenNumberParser::normalizedPhrase(said));
                value && *value > 0 && *value <= kLargestGermanWordNumber)
                replacement = QString::number(*value);
        }
        if (replacement.isEmpty())
            continue;
        out += lowerCased.mid(at, match.start() - at) + replacement;
        at = match.end();
    }
    return at == 0 ? lowerCased : out + lowerCased.mid(at);
}

const QString& germanPattern()
{
    static const QString text = QStringLiteral(
        "(?:(?:(?:\\d+|ein|eine|einer|einem|einen)\\s+)?halbe[nr]?\\s+(?:stunde|minute)"
        "|(?:(?:ein|eine|einer|einem|einen|1)\\s+)?(?:drei\\s*)?viertel\\s*stunde"
        "|\\d+\\s+einhalb\\s+(?:stunden?|minuten?)"
        "|(?:\\d+|ein|eine|einer|einem|einen)\\s*(?:sekunden?|sek|minuten?|min|stunden?|std)"
        "(?:\\s+(?:und\\s+)?\\d+\\s*(?:sekunden?|sek|minuten?|min|stunden?|std)){0,2})\\b");
    return text;
}

std::optional<double> germanSeconds(const QString& phrase)
{
    static const Regex half(QStringLiteral("^(?:" PLOXEN_DE_COUNT "\\s+)?halbe[nr]?\\s+(stunde|minute)$"));
    static const Regex quarter(QStringLiteral("^(?:(?:ein|eine|einer|einem|einen|1)\\s+)?(drei\\s*)?viertel\\s*stunde$"));
    static const Regex withAHalf(QStringLiteral("^(\\d+)\\s+einhalb\\s+" PLOXEN_DE_UNIT "$"));
    static const Regex part(QStringLiteral(PLOXEN_DE_COUNT "\\s*" PLOXEN_DE_UNIT "\\b"));

    const QString text = phrase.trimmed();
    double total = 0;
    if (const auto m = half.firstMatch(text)) {
        total = 0.5 * germanUnitSeconds(m->captured(2));
    } else if (const auto m2 = quarter.firstMatch(text)) {
        total = m2->hasGroup(1) ? 2700 : 900;
    } else if (const auto m3 = withAHalf.firstMatch(text)) {
        total = (germanCountOf(m3->captured(1)).value_or(-1) + 0.5) * germanUnitSeconds(m3->captured(2));
    } else {
        const QList<RegexMatch> parts = part.allMatches(text);
        if (parts.isEmpty())
            return std::nullopt;
        for (const RegexMatch& m4 : parts) {
            const std::optional<double> count = germanCountOf(m4.captured(1));
            if (!count)
                return std::nullopt;
            total += *count * germanUnitSeconds(m4.captured(2));
        }
    }
    if (!std::isfinite(total) || total <= 0)
        return std::nullopt;
    return total;
}

#undef PLOXEN_DE_COUNT
#undef PLOXEN_DE_UNIT

}  // namespace ploxen::SpokenDuration
