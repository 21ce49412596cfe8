/*
 * Turns number words into a qint64 by two routes. A phrase that is a single known word is answered
 * from the tables, or for German by cutting a compound recursively; everything else goes word by
 * word into an Accumulator, where magnitude words scale the current group and other words add to
 * it. The tables hold folded spellings, so text has to pass through normalizedPhrase before a
 * lookup. The grammar flags widen or narrow both routes. An unknown word or an overflow gives no
 * value at all, not a partial sum.
 */
#include "text/SpokenNumberParser.h"

#include "text/Diacritics.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <limits>

namespace ploxen {

namespace {

// Keys are lower case and single words; "twenty five" is not in here and is summed by the
// Accumulator. The table is built on the first call and only read afterwards, so the returned
// reference stays valid.
const QHash<QString, qint64>& englishNumbers()
{
    static const QHash<QString, qint64> table{
        {QStringLiteral("zero"), 0},       {QStringLiteral("one"), 1},        {QStringLiteral("two"), 2},
        {QStringLiteral("three"), 3},      {QStringLiteral("four"), 4},       {QStringLiteral("five"), 5},
        {QStringLiteral("six"), 6},        {QStringLiteral("seven"), 7},      {QStringLiteral("eight"), 8},
        {QStringLiteral("nine"), 9},       {QStringLiteral("ten"), 10},       {QStringLiteral("eleven"), 11},
        {QStringLiteral("twelve"), 12},    {QStringLiteral("thirteen"), 13},  {QStringLiteral("fourteen"), 14},
        {QStringLiteral("fifteen"), 15},   {QStringLiteral("sixteen"), 16},   {QStringLiteral("seventeen"), 17},
        {QStringLiteral("eighteen"), 18},  {QStringLiteral("nineteen"), 19},  {QStringLiteral("twenty"), 20},
        {QStringLiteral("thirty"), 30},    {QStringLiteral("forty"), 40},     {QStringLiteral("fifty"), 50},
        {QStringLiteral("sixty"), 60},     {QStringLiteral("seventy"), 70},   {QStringLiteral("eighty"), 80},
        {QStringLiteral("ninety"), 90},
    };
    return table;
}

// Umlauts have two spellings here because folding turns "fünf" into "funf", while a text that
// already writes "fuenf" keeps its "ue". "dreissig" needs one entry only, since normalizedPhrase
// writes "ß" as "ss".
const QHash<QString, qint64>& germanNumbers()
{
    static const QHash<QString, qint64> table{
        {QStringLiteral("null"), 0},      {QStringLiteral("ein"), 1},        {QStringLiteral("eins"), 1},
        {QStringLiteral("eine"), 1},      {QStringLiteral("zwei"), 2},       {QStringLiteral("drei"), 3},
        {QStringLiteral("vier"), 4},      {QStringLiteral("funf"), 5},       {QStringLiteral("fuenf"), 5},
        {QStringLiteral("sechs"), 6},     {QStringLiteral("sieben"), 7},     {QStringLiteral("acht"), 8},
        {QStringLiteral("neun"), 9},      {QStringLiteral("zehn"), 10},      {QStringLiteral("elf"), 11},
        {QStringLiteral("zwolf"), 12},    {QStringLiteral("zwoelf"), 12},    {QStringLiteral("dreizehn"), 13},
        {QStringLiteral("vierzehn"), 14}, {QStringLiteral("funfzehn"), 15},  {QStringLiteral("fuenfzehn"), 15},
        {QStringLiteral("sechzehn"), 16}, {QStringLiteral("siebzehn"), 17},  {QStringLiteral("achtzehn"), 18},
        {QStringLiteral("neunzehn"), 19}, {QStringLiteral("zwanzig"), 20},   {QStringLiteral("dreissig"), 30},
        {QStringLiteral("vierzig"), 40},  {QStringLiteral("funfzig"), 50},   {QStringLiteral("fuenfzig"), 50},
        {QStringLiteral("sechzig"), 60},  {QStringLiteral("siebzig"), 70},   {QStringLiteral("achtzig"), 80},
        {QStringLiteral("neunzig"), 90},
    };
    return table;
}

// What may stand before "und" in one word. It is narrower than germanNumbers on purpose of the
// lookup: "null", "eine" and the words from ten up are absent, so "nullundzwanzig" is no number.
const QHash<QString, qint64>& germanCompoundUnits()
{
    static const QHash<QString, qint64> table{
        {QStringLiteral("ein"), 1},  {QStringLiteral("eins"), 1},  {QStringLiteral("zwei"), 2},
        {QStringLiteral("drei"), 3}, {QStringLiteral("vier"), 4},  {QStringLiteral("funf"), 5},
        {QStringLiteral("fuenf"), 5}, {QStringLiteral("sechs"), 6}, {QStringLiteral("sieben"), 7},
        {QStringLiteral("acht"), 8}, {QStringLiteral("neun"), 9},
    };
    return table;
}

// What may stand after "und" in one word. "zehn" is absent, so "dreiundzehn" is no number.
const QHash<QString, qint64>& germanCompoundTens()
{
    static const QHash<QString, qint64> table{
        {QStringLiteral("zwanzig"), 20}, {QStringLiteral("dreissig"), 30}, {QStringLiteral("vierzig"), 40},
        {QStringLiteral("funfzig"), 50}, {QStringLiteral("fuenfzig"), 50}, {QStringLiteral("sechzig"), 60},
        {QStringLiteral("siebzig"), 70}, {QStringLiteral("achtzig"), 80},  {QStringLiteral("neunzig"), 90},
    };
    return table;
}

// The word is plain ASCII in its folded form, since it is searched as Latin-1 and its length is
// taken with qstrlen.
struct Magnitude {
    const char* word;
    qint64 value;
};

// Descending value, the longer word first among equal values: how a compound word is cut.
constexpr std::array<Magnitude, 6> kGermanCompoundMagnitudes{{
    {"milliarden", 1'000'000'000},
    {"milliarde", 1'000'000'000},
    {"millionen", 1'000'000},
    {"million", 1'000'000},
    {"tausend", 1000},
    {"hundert", 100},
}};

// 10^k for the lowest non-zero decimal place of a positive value; 0 has no place yet.
qint64 lowestPlace(qint64 value)
{
    // The largest qint64 makes an empty group accept any first word, because addValue refuses a
    // value only when its highest place reaches this one.
    if (value <= 0)
        return std::numeric_limits<qint64>::max();
    qint64 place = 1;
    // Ends because the value is positive: dividing out tens stops at a non-zero digit. For 120 the
    // loop runs once and the place is 10.
    while (value % 10 == 0) {
        value /= 10;
        place *= 10;
    }
    return place;
}

// 10^k of the highest decimal place of a positive value.
qint64 highestPlace(qint64 value)
{
    // For 25 this gives 10. A zero would give 1, but addValue deals with zero before asking.
    qint64 place = 1;
    while (value >= 10) {
        value /= 10;
        place *= 10;
    }
    return place;
}

// Sums of the words of one phrase: a running total, the current group and, under place value,
// what may still follow.
class Accumulator {
public:
    explicit Accumulator(bool placeValue) : placeValue_(placeValue) {}

    // `joinsUnitToTens`: a tens word spoken after "und" that completes a unit before it, as in
    // German "ein und zwanzig".
    bool addValue(qint64 value, bool joinsUnitToTens = false)
    {
        // After a lone zero nothing more may follow, so "zero five" fails under place value.
        if (closed_)
            return false;
        // In "ein und zwanzig" the group is 1 when 20 arrives. The place check below would refuse
        // it, as tens come before units there, so this branch adds it and gives 21. The remainder
        // by 100 lets a hundred stand in front: "hundert ein und zwanzig" has the group 101 and
        // becomes 121.
        if (placeValue_ && joinsUnitToTens && value >= 20 && value <= 90 && value % 10 == 0 && group_ % 100 >= 1
            && group_ % 100 <= 9) {
            seen_ = true;
            // The builtin returns true on overflow, hence the negation. The group is then
            // unusable, which is why parse gives up on the first false.
            return !__builtin_add_overflow(group_, value, &group_);
        }
        if (placeValue_) {
            // "zero" / "null" stands alone.
            if (value == 0) {
                if (seen_)
                    return false;
                closed_ = true;
            } else if (highestPlace(value) >= lowestPlace(group_)) {
                // A new word must fit entirely below the lowest place in use. "twenty five"
                // passes, since 1 is below 10; "five twenty" fails, since 10 is not below 1.
                return false;
            }
        }
        seen_ = true;
        return !__builtin_add_overflow(group_, value, &group_);
    }

    bool addMagnitude(qint64 magnitude)
    {
        if (closed_)
            return false;
        // A bare "hundred" and "one hundred" both use the multiplier 1.
        const qint64 multiplier = group_ >= 2 ? group_ : 1;
        // A hundred scales the group in place and leaves the total alone, because a larger
        // magnitude may still follow: in "two hundred thirty thousand" the group grows to 230
        // before "thousand" moves 230000 into the total.
        if (magnitude == 100) {
            // Refuses a second hundred in the same group. "twenty hundred" still passes and gives
            // 2000.
            if (placeValue_ && group_ >= 100)
                return false;
            seen_ = true;
            return !__builtin_mul_overflow(multiplier, magnitude, &group_);
        }
        if (placeValue_) {
            // Three refusals under place value: a group that already reaches a thousand, a
            // magnitude that is not smaller than the one before, and a later magnitude with
            // nothing in front of it, as in "one million thousand". A bare "thousand" at the start
            // passes because no big magnitude has been seen.
            if (group_ >= 1000 || magnitude >= lastBigMagnitude_ || (lastBigMagnitude_ != kNone && group_ == 0))
                return false;
            lastBigMagnitude_ = magnitude;
        }
        qint64 scaled = 0;
        // The order matters: `scaled` is added to the total only when the multiplication did not
        // overflow.
        if (__builtin_mul_overflow(multiplier, magnitude, &scaled) || __builtin_add_overflow(total_, scaled, &total_))
            return false;
        // The next words start a new group, so "two thousand five" is 2000 in the total plus 5 in
        // the group.
        group_ = 0;
        seen_ = true;
        return true;
    }

    std::optional<qint64> result() const
    {
        qint64 value = 0;
        // `seen_` tells a real zero from a phrase without number words: "and" alone leaves both
        // sums at 0 but has no value.
        if (!seen_ || __builtin_add_overflow(total_, group_, &value))
            return std::nullopt;
        return value;
    }

private:
    // The largest qint64 marks that no big magnitude has come yet, and at the same time lets the
    // first one pass the "must be smaller" test.
    static constexpr qint64 kNone = std::numeric_limits<qint64>::max();
    bool placeValue_;
    qint64 total_ = 0;
    qint64 group_ = 0;
    bool seen_ = false;
    bool closed_ = false;
    qint64 lastBigMagnitude_ = kNone;
};

}  // namespace

QString SpokenNumberParser::normalizedPhrase(const QString& text)
{
    // Diacritics go by decomposing and dropping the combining marks; lower-casing is the
    // locale-independent one, so a Turkish locale still reads "FIVE".
    QString folded = withoutDiacritics(text).toLower();
    // "ß" has no canonical decomposition, so dropping combining marks does not touch it.
    // Lower-casing comes first, which lets a capital "ẞ" reach this line as "ß".
    folded.replace(QChar(0x00DF), QStringLiteral("ss"));
    folded.replace(QLatin1Char('-'), QLatin1Char(' '));
    // Leaves single spaces and none at the ends: "  Twenty-Five " ends as "twenty five". The
    // whole-phrase lookups in parse rely on that form.
    return folded.simplified();
}

// Expects a folded word and does not fold it itself, so "Fünf" finds nothing while "funf" gives 5.
std::optional<qint64> SpokenNumberParser::germanNumberValue(const QString& word)
{
    const auto& numbers = germanNumbers();
    if (const auto it = numbers.constFind(word); it != numbers.constEnd())
        return it.value();
    if (!word.contains(QStringLiteral("und")))
        return std::nullopt;
    // "einundzwanzig" splits into "ein" and "zwanzig" and gives 21. The letters "und" also sit
    // inside "hundert", so "hunderteinundzwanzig" falls into three parts and is refused here;
    // germanCompoundValue has to cut off the magnitude first.
    const QStringList parts = word.split(QStringLiteral("und"));
    if (parts.size() != 2)
        return std::nullopt;
    const auto unit = germanCompoundUnits().constFind(parts[0]);
    const auto tens = germanCompoundTens().constFind(parts[1]);
    if (unit == germanCompoundUnits().constEnd() || tens == germanCompoundTens().constEnd())
        return std::nullopt;
    return unit.value() + tens.value();
}

std::optional<qint64> SpokenNumberParser::germanWordValue(const QString& word) const
{
    // "einen" and joined magnitudes are known only under this flag. Without it a joined word such
    // as "zweihundert" has no value.
    if (grammar.germanMagnitudeCompounds) {
        if (word == QLatin1String("einen"))
            return 1;
        return germanCompoundValue(word);
    }
    return germanNumberValue(word);
}

// A German word read as a compound: a table word, unit "und" tens, or parts joined by a
// magnitude ("dreitausendzweihundertfunfzig" is 3 × 1000 + 250).
std::optional<qint64> SpokenNumberParser::germanCompoundValue(const QString& word) const
{
    // parse tries the whole phrase first, and one with several words is left to its word loop.
    if (word.isEmpty() || word.contains(QLatin1Char(' ')))
        return std::nullopt;
    if (const auto value = germanNumberValue(word))
        return value;
    // The largest magnitude is cut first. "zweitausenddreihundert" splits at "tausend" into 2 and
    // 300 and gives 2300; splitting at "hundert" first would read 2003 times 100.
    for (const Magnitude& magnitude : kGermanCompoundMagnitudes) {
        if (!grammar.largeMagnitudes && magnitude.value > 1000)
            continue;
        // Both sides of the cut are shorter than the word, so the recursion ends.
        const qsizetype at = word.indexOf(QLatin1String(magnitude.word));
        if (at < 0)
            continue;
        const QString head = word.left(at);
        const QString tail = word.mid(at + qsizetype(qstrlen(magnitude.word)));
        qint64 multiplier = 1;
        if (!head.isEmpty()) {
            const auto value = germanCompoundValue(head);
            // A side that is no number rules out only this cut; the next magnitude in the table is
            // still tried.
            if (!value)
                continue;
            multiplier = *value;
        }
        qint64 rest = 0;
        if (!tail.isEmpty()) {
            const auto value = germanCompoundValue(tail);
            if (!value || *value < 0)
                continue;
            rest = *value;
        }
        // Under place value the rest must stay below the magnitude, and the multiplier must be at
        // least 1 and below 100 for "hundert" or below 1000 for the others. "tausendtausend" fails
        // because its rest of 1000 is not below 1000.
        if (grammar.placeValue
            && (rest >= magnitude.value || multiplier >= (magnitude.value == 100 ? 100 : 1000) || multiplier == 0))
            continue;
        qint64 scaled = 0;
        qint64 total = 0;
        if (__builtin_mul_overflow(multiplier, magnitude.value, &scaled) || __builtin_add_overflow(scaled, rest, &total))
            continue;
        return total;
    }
    return std::nullopt;
}

// Matches whole folded words only; joined forms are left to germanCompoundValue. English "billion"
// is 10^9, the same value as German "milliarde", and the word "billion" is not accepted in German.
std::optional<qint64> SpokenNumberParser::magnitudeValue(const QString& word) const
{
    const bool german = locale == LocaleKind::german;
    if (word == (german ? QLatin1String("hundert") : QLatin1String("hundred")))
        return 100;
    if (word == (german ? QLatin1String("tausend") : QLatin1String("thousand")))
        return 1000;
    if (!grammar.largeMagnitudes)
        return std::nullopt;
    if (german) {
        if (word == QLatin1String("million") || word == QLatin1String("millionen"))
            return 1'000'000;
        if (word == QLatin1String("milliarde") || word == QLatin1String("milliarden"))
            return 1'000'000'000;
        return std::nullopt;
    }
    if (word == QLatin1String("million"))
        return 1'000'000;
    if (word == QLatin1String("billion"))
        return 1'000'000'000;
    return std::nullopt;
}

// For "two hundred and five" the whole-phrase lookup fails, then 2 fills the group, "hundred"
// makes it 200, "and" is skipped and 5 gives 205.
std::optional<qint64> SpokenNumberParser::parse(const QString& text) const
{
    const QString phrase = normalizedPhrase(text);
    if (phrase.isEmpty())
        return std::nullopt;

    const bool german = locale == LocaleKind::german;
    if (german) {
        if (const auto value = germanWordValue(phrase))
            return value;
    } else if (const auto it = englishNumbers().constFind(phrase); it != englishNumbers().constEnd()) {
        return it.value();
    }

    const QString connector = german ? QStringLiteral("und") : QStringLiteral("and");
    Accumulator accumulator(grammar.placeValue);
    bool afterConnector = false;
    for (const QString& word : phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The connector adds nothing and is skipped wherever it stands. It is remembered only for
        // the word right after it.
        if (word == connector) {
            afterConnector = true;
            continue;
        }
        const bool joinsUnitToTens = german && afterConnector;
        afterConnector = false;
        // A magnitude word scales the group before it; only other words add to it.
        if (const auto magnitude = magnitudeValue(word)) {
            if (!accumulator.addMagnitude(*magnitude))
                return std::nullopt;
            continue;
        }
        // Only words that are no magnitude get here. With German compounds on, germanWordValue
        // also knows "hundert" as 100, and adding that would read "zwei hundert" as 102 instead of
        // 200.
        std::optional<qint64> value;
        if (german)
            value = germanWordValue(word);
        else if (const auto it = englishNumbers().constFind(word); it != englishNumbers().constEnd())
            value = it.value();
        // One foreign word fails the whole phrase, so "twenty apples" is not read as 20.
        if (!value || !accumulator.addValue(*value, joinsUnitToTens))
            return std::nullopt;
    }
    return accumulator.result();
}

}  // namespace ploxen
