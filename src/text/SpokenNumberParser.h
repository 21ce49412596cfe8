#pragma once

// Reads a phrase of English or German number words ("twenty five", "zwei hundert",
// "einundzwanzig") as a whole number. Pure: no shared state, callable from any thread.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace ploxen {

class SpokenNumberParser {
public:
    enum class LocaleKind { english, german };

    explicit SpokenNumberParser(LocaleKind locale) : locale(locale) {}

    // The phrase's value, or nothing when it is not a pure number phrase of this parser's language
    // or its value would not fit a signed 64-bit integer.
    std::optional<qint64> parse(const QString& text) const;

    // The value of one folded German word: a table word, or a unit joined to a tens word by "und".
    static std::optional<qint64> germanNumberValue(const QString& word);

    // Lower case without diacritics, "ß" as "ss", hyphens as spaces, white space collapsed.
    static QString normalizedPhrase(const QString& text);

    LocaleKind locale;
};

}  // namespace ploxen
