#pragma once

// Small text operations the rule components share: replacing matches through a callback, folding,
// user-perceived characters, Unicode categories and trimming. Pure functions.

#include "platform/Regex.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <string_view>

namespace ploxen::TextTools {

// Every match of `regex` (collected on `text` as it is) handed to `replacement`; a value replaces
// the match, nothing keeps it. Matches never overlap. The text comes back unchanged when nothing
// matched or the match ran out of time.
QString replaceEachMatch(const Regex& regex, const QString& text,
                         const std::function<std::optional<QString>(const RegexMatch&)>& replacement);

// Case- and diacritic-insensitive fold, then lower-cased ("Aufzählung" gives "aufzahlung").
QString folded(const QString& text);

// User-perceived characters (extended grapheme clusters).
qsizetype graphemeCount(const QString& text);
// Whether the text has at least `count` user-perceived characters, looking at no more of it.
bool hasAtLeastGraphemes(const QString& text, qsizetype count);
QString leadingGraphemes(const QString& text, qsizetype count);
QStringList graphemes(const QString& text);

bool isPunctuation(char32_t codePoint);
bool isLetter(char32_t codePoint);
bool isLetterOrNumber(char32_t codePoint);
bool isWhitespace(char32_t codePoint);

// The code point before `position` / at `position` (UTF-16 offsets), or 0 at the ends.
char32_t codePointBefore(const QString& text, qsizetype position);
char32_t codePointAt(const QString& text, qsizetype position);
char32_t firstCodePoint(const QString& text);
char32_t lastCodePoint(const QString& text);

// White space and line breaks trimmed from both ends.
QString trimmed(const QString& text);
QString trimmedOf(const QString& text, QStringView characters);
QString trimmedOfPunctuation(const QString& text);
// Spaces and tabs only.
QString trimmedOfBlanks(const QString& text);

// Pieces between runs of white space, empty pieces dropped.
QStringList words(const QString& text);
// Pieces between line break characters (LF, CR, VT, FF, NEL, U+2028, U+2029), each break one
// split: "\r\n" gives an empty piece between, and empty pieces are kept.
QStringList lines(const QString& text);

// The first code point upper-cased (full mapping: "ß" gives "SS"), or lower-cased.
QString withUppercasedFirst(const QString& text);
bool startsWithLowercaseLetter(const QString& text);

// Text before / after `position`, by UTF-16 offset.
// The same as `text.toLower()`, faster for Latin text: characters up to U+024F (except U+0130,
// whose lower case is two characters) are mapped one by one; a text with any other character goes
// through Qt's full case mapping. A text without capitals comes back as it is.
QString lowered(const QString& text);

// The text that literal gates in front of "(?i)" patterns search for their lower-case words:
// `lowered(text)`, or the full case folding where the text holds "ß" (ICU matches "ss" there) or
// a character outside Latin-1 that folds into Latin-1 (the long s, the Kelvin sign, the "fi"
// ligature, the capital sharp s), which ICU matches as the plain letters and the lower case hides.
// Gate words are therefore written with "ss", never "ß".
QString loweredForLiteralGates(const QString& text);

// Exact, case-sensitive substring test without Qt's search set-up: the text rules ask it of
// hundreds of short needles per dictation.
inline bool containsLiteral(QStringView haystack, QStringView needle)
{
    return std::u16string_view(haystack.utf16(), static_cast<std::size_t>(haystack.size()))
               .find(std::u16string_view(needle.utf16(), static_cast<std::size_t>(needle.size())))
           != std::u16string_view::npos;
}

// As `containsLiteral`, but a blank in `phrase` stands for a run of one or more white-space
// characters of `haystack` (any that QChar::isSpace knows, which covers ICU's \s).
bool containsPhrase(QStringView haystack, QStringView phrase);

inline QString before(const QString& text, qsizetype position) { return text.left(position); }
inline QString after(const QString& text, qsizetype position) { return text.mid(position); }

}  // namespace ploxen::TextTools
