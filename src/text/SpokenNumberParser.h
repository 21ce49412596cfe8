#pragma once

// Reads a phrase of English or German number words ("twenty five", "zwei hundert",
// "einundzwanzig") as a whole number. Pure: no shared state, callable from any thread. Every step
// is checked: a phrase whose value would not fit a signed 64-bit integer is no number.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace ploxen {

// What a phrase may hold beyond units, tens, "hundred" and "thousand" (the default grammar,
// which adds every unit or tens word to the current group, so "five five" is 10).
struct SpokenNumberGrammar {
    // "million", "billion", "millionen", "milliarde", "milliarden".
    bool largeMagnitudes = false;
    // German words joined with magnitudes ("zweitausenddreihundert", "hundertzwanzig") and the
    // article form "einen".
    bool germanMagnitudeCompounds = false;
    // Words must follow place value: a unit after a unit or a tens word after a tens word
    // ("twenty thirty", "one two") makes the phrase no number, and magnitudes must fall.
    bool placeValue = false;
};

class SpokenNumberParser {
public:
    enum class LocaleKind { english, german };

    using Grammar = SpokenNumberGrammar;

    explicit SpokenNumberParser(LocaleKind locale, Grammar grammar = {}) : locale(locale), grammar(grammar) {}

    // The phrase's value, or nothing when it is not a pure number phrase of this parser's language
    // or its value would not fit a signed 64-bit integer.
    std::optional<qint64> parse(const QString& text) const;

    // The value of one folded German word: a table word, or a unit joined to a tens word by "und".
    static std::optional<qint64> germanNumberValue(const QString& word);

    // Lower case without diacritics, "ß" as "ss", hyphens as spaces, white space collapsed.
    static QString normalizedPhrase(const QString& text);

    LocaleKind locale;
    Grammar grammar;

private:
    std::optional<qint64> germanWordValue(const QString& word) const;
    std::optional<qint64> germanCompoundValue(const QString& word) const;
    std::optional<qint64> magnitudeValue(const QString& word) const;
};

}  // namespace ploxen
