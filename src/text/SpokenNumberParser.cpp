#include "research/SpokenNumberParser.h"

#include "text/Diacritics.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace ploxen {

namespace {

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

const QHash<QString, qint64>& germanCompoundTens()
{
    static const QHash<QString, qint64> table{
        {QStringLiteral("zwanzig"), 20}, {QStringLiteral("dreissig"), 30}, {QStringLiteral("vierzig"), 40},
        {QStringLiteral("funfzig"), 50}, {QStringLiteral("fuenfzig"), 50}, {QStringLiteral("sechzig"), 60},
        {QStringLiteral("siebzig"), 70}, {QStringLiteral("achtzig"), 80},  {QStringLiteral("neunzig"), 90},
    };
    return table;
}

}  // namespace

QString SpokenNumberParser::normalizedPhrase(const QString& text)
{
    // Diacritics go by decomposing and dropping the combining marks; lower-casing is the
    // locale-independent one, so a Turkish locale still reads "FIVE".
    QString folded = withoutDiacritics(text).toLower();
    folded.replace(QChar(0x00DF), QStringLiteral("ss"));
    folded.replace(QLatin1Char('-'), QLatin1Char(' '));
    return folded.simplified();
}

std::optional<qint64> SpokenNumberParser::germanNumberValue(const QString& word)
{
    const auto& numbers = germanNumbers();
    if (const auto it = numbers.constFind(word); it != numbers.constEnd())
        return it.value();
    if (!word.contains(QStringLiteral("und")))
        return std::nullopt;
    const QStringList parts = word.split(QStringLiteral("und"));
    if (parts.size() != 2)
        return std::nullopt;
    const auto unit = germanCompoundUnits().constFind(parts[0]);
    const auto tens = germanCompoundTens().constFind(parts[1]);
    if (unit == germanCompoundUnits().constEnd() || tens == germanCompoundTens().constEnd())
        return std::nullopt;
    return unit.value() + tens.value();
}

std::optional<qint64> SpokenNumberParser::parse(const QString& text) const
{
    const QString phrase = normalizedPhrase(text);
    if (phrase.isEmpty())
        return std::nullopt;

    const bool german = locale == LocaleKind::german;
    if (german) {
        if (const auto value = germanNumberValue(phrase))
            return value;
    } else if (const auto it = englishNumbers().constFind(phrase); it != englishNumbers().constEnd()) {
        return it.value();
    }

    const QString connector = german ? QStringLiteral("und") : QStringLiteral("and");
    const QString hundred = german ? QStringLiteral("hundert") : QStringLiteral("hundred");
    const QString thousand = german ? QStringLiteral("tausend") : QStringLiteral("thousand");

    qint64 total = 0;
    qint64 group = 0;
    bool sawNumber = false;
    // Each step checks for overflow: a long chain of scale words gives nothing rather than a
    // wrapped value.
    for (const QString& word : phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word == connector)
            continue;
        std::optional<qint64> value;
        if (german)
            value = germanNumberValue(word);
        else if (const auto it = englishNumbers().constFind(word); it != englishNumbers().constEnd())
            value = it.value();

        if (value) {
            if (__builtin_add_overflow(group, *value, &group))
                return std::nullopt;
        } else if (word == hundred) {
            if (__builtin_mul_overflow(std::max<qint64>(group, 1), qint64(100), &group))
                return std::nullopt;
        } else if (word == thousand) {
            qint64 scaled = 0;
            if (__builtin_mul_overflow(std::max<qint64>(group, 1), qint64(1000), &scaled)
                || __builtin_add_overflow(total, scaled, &total))
                return std::nullopt;
            group = 0;
        } else {
            return std::nullopt;
        }
        sawNumber = true;
    }
    if (!sawNumber)
        return std::nullopt;
    qint64 result = 0;
    if (__builtin_add_overflow(total, group, &result))
        return std::nullopt;
    return result;
}

}  // namespace ploxen
