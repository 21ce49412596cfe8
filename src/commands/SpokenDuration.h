#pragma once

// Lengths of time as people say them in English: "forty-five minutes", "an hour", "half an hour",
// "one and a half hours", "an hour and a half", "2 hours and 15 minutes", "a quarter of an hour".
// Shared by the reminder and timer phrase readers, which both work on lower-cased text.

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

}  // namespace ploxen::SpokenDuration
