#pragma once

// Spoken numbers in English and German dictation become digits ("twenty five" gives "25",
// "dreiundzwanzig" gives "23", "zwischen drei und fünf" gives "zwischen 3 und 5"), clock times
// take one written form ("3:30 p.m.", "14:30 Uhr") and numbers split after a comma are joined
// again. Number-like words that are usually no numbers ("ein Hund", "one of them", "gib acht")
// stay. Pure static functions, callable from any thread.

#include <QString>

#include <optional>

namespace ploxen::NumeralNormalizer {

// Stage-0 numbers: ranges, amounts, ordinal dates and spelled numbers; no clock formatting.
QString normalize(const QString& text);

// The numbers of the final normalisation: clock formats, spelled numbers (with English people
// counts such as "for six people" kept as words when asked), comma spacing, clock formats again.
QString normalizeDictationNumbersAndTimes(const QString& text, bool protectingEnglishPeopleCountWords);

// Ordinal dates alone: "dritten März" becomes "3. März".
QString normalizeOrdinalDates(const QString& text);

// An amount in digits with its cents said after its currency ("19 € und 50 Cent", "24 dollars
// 99", "$19 and 50 cents") written as one amount ("19,50 €", "24.99 dollars", "$19.50").
QString joinAmountsWithTheirCents(const QString& text);

// Spelled numbers alone: the longest run of number words that reads as one number.
QString normalizeSpelledNumberWords(const QString& text);

QString normalizeClockFormats(const QString& text);
QString normalizeGermanClockFragments(const QString& text);
QString normalizeNumericCommaSpacing(const QString& text);

// The value of a number phrase in German or English ("twenty-five", "einundzwanzig",
// "nineteen eighty four"), or nothing.
std::optional<qint64> parseNumberPhrase(const QString& phrase);

}  // namespace ploxen::NumeralNormalizer
