/*
 * Checks how spoken number words become an optional 64-bit integer, with one parser per language
 * reused for a whole table. The tables fix both the arithmetic and the refusals, and the last test
 * drives the arithmetic past the range of qint64.
 */
#include "text/SpokenNumberParser.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <optional>

namespace ploxen {
namespace {

TEST(SpokenNumberParser, ReadsEnglishPhrases)
{
    const SpokenNumberParser parser(SpokenNumberParser::LocaleKind::english);
    // Values add up unless a multiplier follows: "five five" is 5 + 5 = 10, while "two thousand
    // five hundred" is 2 * 1000 + 5 * 100 = 2500. One unknown word or a digit rejects the whole
    // phrase.
    const struct {
        const char* text;
        std::optional<qint64> value;
    } cases[] = {
        {"twenty five", 25},
        {"twenty-five", 25},
        {"One Hundred and Five", 105},
        {"one hundred twenty three", 123},
        {"two thousand five hundred", 2500},
        {"three hundred thousand", 300000},
        {"five five", 10},
        {"hundred", 100},
        {"thousand", 1000},
        {"  zero  ", 0},
        {"a hundred", std::nullopt},
        {"and", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"5 hundred", std::nullopt},
        {"zwei", std::nullopt},
        {"twenty five apples", std::nullopt},
    };
    // Comparing optionals keeps zero, a valid result, apart from no result.
    for (const auto& c : cases)
        EXPECT_EQ(parser.parse(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(SpokenNumberParser, ReadsGermanPhrasesAndCompounds)
{
    const SpokenNumberParser parser(SpokenNumberParser::LocaleKind::german);
    // Unit, "und" and ten may be joined, so "einundzwanzig" is 1 + 20 = 21, but "zweihundert" is
    // refused although "zwei hundert" is 200.
    const struct {
        const char* text;
        std::optional<qint64> value;
    } cases[] = {
        {"einundzwanzig", 21},
        {"fuenfundsiebzig", 75},
        {"Fünfundneunzig", 95},
        {"zwei hundert", 200},
        {"Fünfzehn", 15},
        {"dreißig", 30},
        {"ZWÖLF", 12},
        {"sieben und zwanzig", 27},
        {"drei tausend vier hundert", 3400},
        {"null", 0},
        {"zweihundert", std::nullopt},
        {"einundzwanzigundzwanzig", std::nullopt},
        {"zwanzigundein", std::nullopt},
        {"und", std::nullopt},
        {"twenty", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parser.parse(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(SpokenNumberParser, GivesNothingBeyondSixtyFourBits)
{
    const SpokenNumberParser english(SpokenNumberParser::LocaleKind::english);
    // 10^18 still fits; 10^20 does not.
    EXPECT_EQ(english.parse(QStringLiteral("hundred ").repeated(9)), qint64(1'000'000'000'000'000'000));
    // Each repeated word multiplies by 100, and the qint64 maximum is about 9.22 * 10^18.
    EXPECT_EQ(english.parse(QStringLiteral("hundred ").repeated(10)), std::nullopt);
    EXPECT_EQ(english.parse(QStringLiteral("hundred ").repeated(100000)), std::nullopt);
    const SpokenNumberParser german(SpokenNumberParser::LocaleKind::german);
    // Here the last word causes the overflow: 10^18 * 1000.
    EXPECT_EQ(german.parse(QStringLiteral("hundert ").repeated(9) + QStringLiteral("tausend")), std::nullopt);
}

}  // namespace
}  // namespace ploxen
