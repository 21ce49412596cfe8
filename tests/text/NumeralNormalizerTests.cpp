/*
 * Checks how number words, amounts, dates and clock times in English and German dictation become
 * digits. Each table of input and expected text is run through one function by expectTextCases,
 * and the three helpers below fit the functions with fixed arguments to that shape. The same words
 * can come out differently by step: "zwölf Uhr fünfzehn" is "12 Uhr 15" after normalize but "12:15
 * Uhr" after the dictation step. A new row therefore has to go in the table of the function it is
 * meant for.
 */
#include "text/NumeralNormalizer.h"

#include "TextCaseTable.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using testing::expectTextCases;

// Runs the number words alone, with no clock formatting: "acht Uhr" becomes "8 Uhr" and nothing
// more.
QString spelled(const QString& text)
{
    return NumeralNormalizer::normalizeSpelledNumberWords(text);
}

// Runs numbers and times with the protection of people counts off, so "for six people" turns into
// digits.
QString dictation(const QString& text)
{
    return NumeralNormalizer::normalizeDictationNumbersAndTimes(text, false);
}

// The same step with the protection on.
QString protectedCounts(const QString& text)
{
    return NumeralNormalizer::normalizeDictationNumbersAndTimes(text, true);
}

TEST(NumeralNormalizer, SpelledNumbersInEnglishAndGerman)
{
    // Values are built by place: "two million three hundred thousand" is 2 × 1000000 + 300 × 1000
    // = 2300000, and German units come before tens, so "vierundfünfzig" is 4 + 50. A comma keeps
    // numbers apart, whereas a line break does not. An "and" with no number after it is handed
    // back, as in "seven and", and doubled words like "fifty-fifty" are left alone.
    expectTextCases(spelled, {
        {"twenty five", "25"},
        {"twenty one", "21"},
        {"I have twenty-five apples.", "I have 25 apples."},
        {"one hundred and twenty three", "123"},
        {"two million three hundred thousand", "2300000"},
        {"nine hundred ninety nine thousand", "999000"},
        {"einundzwanzig", "21"},
        {"ein und zwanzig", "21"},
        {"zweitausenddreihundertvierundfünfzig", "2354"},
        {"neunzehnhundert", "1900"},
        {"hundertzwanzig", "120"},
        {"zweihundertundzwei", "zweihundertundzwei"},
        {"FÜNF", "5"},
        {"zwoelf", "12"},
        {"dreissig", "30"},
        {"ninety-nine", "99"},
        {"fifty-fifty", "fifty-fifty"},
        {"twenty-twenty", "twenty-twenty"},
        {"neunzig-neunzig", "neunzig-neunzig"},
        {"three, four", "3, 4"},
        {"one, two", "1, 2"},
        {"(twenty-five),", "(25),"},
        {"twenty\nfive", "25"},
        {"a hundred people", "a 100 people"},
        {"3 hundred", "3 100"},
        {"seven and", "7 and"},
        {"und dann drei", "und dann 3"},
    });
}

TEST(NumeralNormalizer, ArticlesAndAmbiguousWordsStayWords)
{
    // A lone "one" or "ein" may be an article or pronoun and stays, but counts as 1 once a number
    // word follows: "ein hundert" is 100 and "einen und zwanzig" is 1 + 20 = 21. "acht" depends on
    // the word before it: "um acht" gives 8, "gib acht" stays. A scale word with nothing to
    // multiply, such as "million", stays too.
    expectTextCases(spelled, {
        {"ein Hund", "ein Hund"},
        {"einen Moment", "einen Moment"},
        {"eine Sekunde", "eine Sekunde"},
        {"ein paar", "ein paar"},
        {"one of them", "one of them"},
        {"the one thing", "the one thing"},
        {"one", "one"},
        {"eine", "eine"},
        {"ein hundert", "100"},
        {"eine Million", "1000000"},
        {"one hundred", "100"},
        {"einen und zwanzig", "21"},
        {"acht Uhr", "8 Uhr"},
        {"um acht", "um 8"},
        {"sieben mal acht", "7 mal 8"},
        {"acht und vierzig", "48"},
        {"gib acht", "gib acht"},
        {"Seite acht", "Seite acht"},
        {"Punkt eins", "Punkt eins"},
        {"eins", "eins"},
        {"million", "million"},
        {"a million", "a million"},
        {"Milliarden", "Milliarden"},
        {"zehn Millionen Menschen", "10000000 Menschen"},
        {"zwanzig nach acht", "20 nach acht"},
    });
}

// Number words follow place value: a second tens word or a unit after a unit starts a new
// number, and two pairs of digits are an English year.
TEST(NumeralNormalizer, PlaceValueKeepsSeparateNumbersApartAndReadsYears)
{
    // In "twenty twenty four" the second tens word cannot add to the first, so 20 and 24 are read
    // as a year, 2024. Single units never pair up like that: "five five" remains two numbers.
    expectTextCases(spelled, {
        {"twenty twenty four", "2024"},
        {"in nineteen eighty four we moved", "in 1984 we moved"},
        {"twenty thirty", "2030"},
        {"one two three", "1 2 3"},
        {"five five", "5 5"},
        {"twenty five thousand", "25000"},
        {"thousand thousand", "1000 1000"},
    });
    // With "am" or "pm" after them, two such numbers are hour and minutes and not a year.
    expectTextCases(dictation, {
        {"at three thirty pm", "at 3:30 p.m."},
        {"meet at eleven fifteen am", "meet at 11:15 a.m."},
    });
}

TEST(NumeralNormalizer, OverflowingPhrasesAreNoNumbers)
{
    // Far beyond 64 bits; nothing wraps and nothing is undefined.
    const QString hostile = QStringLiteral("billion ").repeated(40) + QStringLiteral("milliarden ").repeated(40);
    const QString out = spelled(hostile);
    // The input holds no hyphen, so one in the output could only be the sign of a value that had
    // wrapped below zero.
    EXPECT_FALSE(out.contains(QLatin1Char('-')));
    // A large value that still fits must be read in full: 999 × 1000000000.
    EXPECT_EQ(NumeralNormalizer::parseNumberPhrase(QStringLiteral("neunhundertneunundneunzigmilliarden")), 999'000'000'000);
    // Multiplied out this would be 100 to the twelfth power, or 10^24, while a signed 64-bit
    // integer ends near 9.2 × 10^18; the phrase gives no value.
    EXPECT_EQ(NumeralNormalizer::parseNumberPhrase(QStringLiteral("hundert ").repeated(12).trimmed()), std::nullopt);
}

TEST(NumeralNormalizer, RangesAmountsAndOrdinalDatesInStageZero)
{
    // Between "between" and "and" even "one" becomes a digit, though it stays a word on its own. A
    // bare amount gets its sign when it stands alone or after a comma ("ja, 20 €"), but keeps the
    // currency word in running text ("ich habe 20 Euro"). Cents change that: "das kostet neunzehn
    // Euro neunzig" becomes "19,90 €" within the sentence.
    expectTextCases(NumeralNormalizer::normalize, {
        {"zwischen drei und fünf Uhr", "zwischen 3 und 5 Uhr"},
        {"Zwischen drei und fünf", "zwischen 3 und 5"},
        {"between twenty five and thirty", "between 25 and 30"},
        {"between one and two", "between 1 and 2"},
        {"zwischen Berlin und Hamburg", "zwischen Berlin und Hamburg"},
        {"zwanzig Euro", "20 €"},
        {"twenty euros", "20 €"},
        {"five dollars", "$5"},
        {"zwei Millionen Euro", "2000000 €"},
        {"ich habe zwanzig Euro", "ich habe 20 Euro"},
        {"I paid twenty dollars", "I paid 20 dollars"},
        {"ja, zwanzig Euro", "ja, 20 €"},
        // The cents said after the currency word make one amount with it.
        {"neunzehn Euro neunzig", "19,90 €"},
        {"five dollars fifty", "$5.50"},
        {"das kostet neunzehn Euro neunzig", "das kostet 19,90 €"},
        {"neunzehn Euro und fünfzig Cent", "19,50 €"},
        {"nineteen dollars and fifty cents", "$19.50"},
        // A number after the currency that is no cents keeps the word between the two.
        {"zwanzig Euro hundert", "20 Euro 100"},
        // The recogniser wrote the sign and the word: the currency is named once.
        {"$5 dollars", "$5"},
        {"it was $5.99 dollars", "it was $5.99"},
        {"60 € Euro", "60 €"},
        {"sixty €", "60 €"},
        {"dritten März", "3. März"},
        {"Wir treffen uns am dritten März", "Wir treffen uns am 3. März"},
        {"am dritten März", "am 3. März"},
        {"erster Mai", "1. Mai"},
        {"Fünfte Juni", "5. Juni"},
        {"zweiten maerz", "2. maerz"},
        {"third March", "3. March"},
        // A day of twenty or more in two words is one ordinal, with "the" or without, with "of"
        // or without, or said last in its clause (as after a correction's marker); a length of
        // seconds counts what follows it.
        {"twenty second March", "twenty-second March"},
        {"see you thirty first March", "see you thirty-first March"},
        {"the twenty second of March", "the twenty-second of March"},
        {"twenty second of March", "twenty-second of March"},
        {"no, twenty second", "no, twenty-second"},
        {"the fourth of May, sorry, twenty second, at noon", "the fourth of May, sorry, twenty-second, at noon"},
        {"she came in twenty second.", "she came in twenty-second."},
        {"a twenty second pause", "a 20 second pause"},
        {"first May", "first May"},
        {"the third of March", "the third of March"},
        {"elfter November", "elfter November"},
        {"am 3. März", "am 3. März"},
        {"zwölf Uhr fünfzehn", "12 Uhr 15"},
    });
}

// An amount in digits with its cents after its currency is one amount, in the form each language
// writes it; cents alone, and a number that counts something else, stay as said.
TEST(NumeralNormalizer, AnAmountWithItsCentsIsOneAmount)
{
    // A single digit after the currency counts whole cents and is padded, so "2 € 5" is 2,05 and
    // not 2,50. A number is refused as cents when it is 0, has three digits, carries a decimal
    // part or counts a following noun: "$5 50" joins, "$5 10 tickets" does not.
    expectTextCases(NumeralNormalizer::joinAmountsWithTheirCents, {
        {"19 € und 50 Cent", "19,50 €"},
        {"das kostet 19 Euro und 50 Cent", "das kostet 19,50 €"},
        {"2 Euro 50", "2,50 €"},
        {"2 € 5", "2,05 €"},
        {"19 Euro 90 Cent pro Person", "19,90 € pro Person"},
        {"19 Dollar 90", "19,90 $"},
        {"19 $ 90", "19,90 $"},
        {"$19 and 50 cents", "$19.50"},
        {"$5 50", "$5.50"},
        {"it costs 19 dollars and 50 cents", "it costs 19.50 dollars"},
        {"it costs 24 dollars 99 each", "it costs 24.99 dollars each"},
        {"20 euros 50", "20.50 euros"},
        // Cents alone, and what is not cents.
        {"50 Cent", "50 Cent"},
        {"fifty cents", "fifty cents"},
        {"19 € und 50 Leute", "19 € und 50 Leute"},
        {"$19 and 50 people", "$19 and 50 people"},
        {"5 Euro 20 Mal", "5 Euro 20 Mal"},
        {"$5 10 tickets", "$5 10 tickets"},
        {"20 Euro 100", "20 Euro 100"},
        {"19 € 0", "19 € 0"},
        {"room 4 12", "room 4 12"},
        {"19 € 90,5", "19 € 90,5"},
        {"$19.50", "$19.50"},
    });
    // The final normalisation reads the cents too.
    expectTextCases(dictation, {
        {"Das kostet neunzehn Euro und fünfzig Cent.", "Das kostet 19,50 €."},
        {"it costs nineteen dollars and fifty cents", "it costs 19.50 dollars"},
    });
}

TEST(NumeralNormalizer, PeopleCountsStayWordsWhenProtected)
{
    // Only counts after "for" are protected, and only up to twelve: "for twelve guests" keeps its
    // word, "for thirteen people" does not, and "six people" without "for" becomes digits.
    expectTextCases(protectedCounts, {
        {"a table for six people", "a table for six people"},
        {"For Six People", "for six People"},
        {"for twelve guests", "for twelve guests"},
        {"for thirteen people", "for 13 people"},
        {"six people", "6 people"},
    });
    // The same phrase with the flag off shows that the flag, not the wording, keeps the word.
    expectTextCases(dictation, {{"for six people", "for 6 people"}});
}

TEST(NumeralNormalizer, ClockFormats)
{
    // A time is rewritten when it has both an hour and a half of the day, plus minutes or
    // "o'clock": "7 o'clock pm" gets ":00", while "3 pm" and "7 o'clock" stay as said. Relative
    // times change only their number; "halb drei" becomes "halb 3" and is not worked out to 2:30.
    expectTextCases(dictation, {
        {"3:30pm", "3:30 p.m."},
        {"10:15 AM", "10:15 a.m."},
        {"3:30 p.m.", "3:30 p.m."},
        {"3 pm 30", "3:30 p.m."},
        {"3, 30 pm", "3:30 p.m."},
        {"3,30 pn", "3:30 p.m."},
        {"7 o'clock pm", "7:00 p.m."},
        {"seven o'clock p.m.", "7:00 p.m."},
        {"7 o'clock and 5 minutes pm", "7:05 p.m."},
        {"3 pm and 15 minutes past", "3:15 p.m."},
        {"7 o'clock", "7 o'clock"},
        {"meet at 3 pm", "meet at 3 pm"},
        {"3.15 p.m. works", "3.15pm works"},
        {"10.30 A.M.", "10.30Am"},
        {"3 a.m.. ok", "3 a.m. ok"},
        {"drei Uhr dreißig", "3:30 Uhr"},
        {"zwölf Uhr fünfzehn", "12:15 Uhr"},
        {"halb drei", "halb 3"},
        {"viertel nach drei", "viertel nach 3"},
        {"half past three", "half past 3"},
    });
}

TEST(NumeralNormalizer, GermanClockFragments)
{
    // Minutes are padded to two digits, so "8 Uhr 5" is 8:05. When a second "Uhr" repeats or adds
    // minutes, valid ones already there win: "14:00 Uhr 30 Uhr" stays 14:00, but in "14:75 Uhr 30
    // Uhr" 75 is no minute and 30 takes its place. "30 Minuten" is a length of time and is not
    // joined to the hour.
    expectTextCases(NumeralNormalizer::normalizeGermanClockFragments, {
        {"14r", "14 Uhr"},
        {"14 r", "14 Uhr"},
        {"14 Uhr . 5 Uhr", "14:05 Uhr"},
        {"14.30 Uhr 30 Uhr", "14:30 Uhr"},
        {"14:00 Uhr 30 Uhr", "14:00 Uhr"},
        {"14:75 Uhr 30 Uhr", "14:30 Uhr"},
        {"14 Uhr 30 Uhr", "14:30 Uhr"},
        {"um 14 Uhr 30 treffen wir uns", "um 14:30 Uhr treffen wir uns"},
        {"8 Uhr 5", "8:05 Uhr"},
        {"9 15 Uhr", "9:15 Uhr"},
        {"14 Uhr 30 Minuten", "14 Uhr 30 Minuten"},
        {"14 Uhr", "14 Uhr"},
        {"08 Uhr 5", "08:05 Uhr"},
    });
}

TEST(NumeralNormalizer, NumericCommaSpacing)
{
    // The space closes before a group of three digits, or before two digits followed by a
    // currency. In "2, 5" and "Version 1, 2" the comma may separate two numbers, so the space
    // stays.
    expectTextCases(NumeralNormalizer::normalizeNumericCommaSpacing, {
        {"1, 000", "1,000"},
        {"1, 000, 000", "1,000,000"},
        {"12, 500 people", "12,500 people"},
        {"3, 50 €", "3,50 €"},
        {"5, 99 Euro", "5,99 Euro"},
        {"10, 000 %", "10, 000 %"},
        {"2, 5", "2, 5"},
        {"Version 1, 2", "Version 1, 2"},
    });
}

}  // namespace
}  // namespace ploxen
