#include "commands/SpokenDuration.h"

#include "platform/Regex.h"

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

}  // namespace ploxen::SpokenDuration
