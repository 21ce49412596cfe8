#pragma once

// Lengths of time as people say them in English: "forty-five minutes", "an hour", "half an hour",
// "one and a half hours", "an hour and a half", "2 hours and 15 minutes", "a quarter of an hour";
// and in German: "zwanzig Minuten", "eine Stunde", "einer halben Stunde", "eine Viertelstunde",
// "anderthalb Stunden", "zweieinhalb Minuten", "2 Stunden und 15 Minuten". Shared by the reminder
// and timer phrase readers, which both work on lower-cased text.

#include <QString>

#include <optional>

namespace ploxen::SpokenDuration {

// The English number words from eleven to ninety-nine ("twelve", "twenty one", "forty-five",
// "forty-5" once "five" became a digit) as digits; everything else is left as it was. Whole words
// only, on lower-cased text.
QString withEnglishNumbers(const QString& lowerCased);

// The pattern text of one spoken length (no groups of its own, so it can stand inside others);
// the number words must already be digits.
const QString& pattern();

// The length in seconds of a phrase `pattern()` matched in full; nothing when it reads as no
// length above zero.
std::optional<double> seconds(const QString& phrase);

// The German number words up to ninety-nine ("zwölf", "fünfzehn", "dreiundzwanzig", "zwo") as
// digits, and a count with a half ("zweieinhalb", "anderthalb", "eineinhalb") as the count and
// "einhalb" ("2 einhalb"); the articles "ein", "eine", "einer", "einem", "einen" stay words.
// Whole words only, on lower-cased text.
QString withGermanNumbers(const QString& lowerCased);

// The pattern text of one German spoken length (no groups of its own), the number words already
// digits as `withGermanNumbers` leaves them.
const QString& germanPattern();

// The length in seconds of a phrase `germanPattern()` matched in full; nothing when it reads as no
// length above zero.
std::optional<double> germanSeconds(const QString& phrase);

}  // namespace ploxen::SpokenDuration
