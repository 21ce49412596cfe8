/*
 * Text helpers for replacing, folding, counting, trimming, splitting and searching strings.
 * Positions and sizes are in UTF-16 units, while the grapheme functions count user-perceived
 * characters and the code point functions join surrogate pairs. Trimming, word splitting and the
 * first-letter functions rest on the small character tests and code point readers. The case
 * functions try a cheap per-character route first and fall back to full Unicode handling when a
 * character needs it. The only state kept between calls is the folding table, filled on first use
 * and then only read.
 */
#include "text/TextTools.h"

#include "text/Diacritics.h"

#include <QTextBoundaryFinder>

#include <array>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace ploxen::TextTools {

QString replaceEachMatch(const Regex& regex, const QString& text,
                         const std::function<std::optional<QString>(const RegexMatch&)>& replacement)
{
    const QList<RegexMatch> matches = regex.allMatches(text);
    if (matches.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    bool changed = false;
    for (const RegexMatch& match : matches) {
        std::optional<QString> value = replacement(match);
        // No value leaves the match as it stands, whereas an empty string deletes it. Because
        // `copied` does not move, the skipped match is carried over with the next gap: in "a1b2",
        // keeping "1" and turning "2" into "X" appends "a1b" and then "X".
        if (!value)
            continue;
        out += QStringView(text).mid(copied, match.start() - copied);
        out += *value;
        copied = match.end();
        changed = true;
    }
    if (!changed)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

QString folded(const QString& text)
{
    // Below U+0250 (Latin-1 and the Latin extensions) a character folds on its own to one
    // character; a text made only of such characters is folded through a table made once from
    // the full form. Anything else (combining marks, other scripts, "İ") takes the full form.
    static const std::array<char16_t, 0x250> single = [] {
        std::array<char16_t, 0x250> table{};
        for (char16_t c = 1; c < table.size(); ++c) {
            const QString one = withoutDiacritics(QString(QChar(c))).toLower();
            // Zero marks a character that does not fold to exactly one unit. Slot 0 also stays
            // zero, so a text holding a null character takes the full form.
            table[c] = one.size() == 1 ? one.at(0).unicode() : char16_t(0);
        }
        return table;
    }();
    QString out(text.size(), Qt::Uninitialized);
    QChar* data = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // One unsuitable character abandons the partial output and folds the whole text again,
        // since the buffer has room for one unit per input unit only.
        if (c >= single.size() || single[c] == 0)
            return withoutDiacritics(text).toLower();
        data[i] = QChar(single[c]);
    }
    return out;
}

qsizetype graphemeCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at 0, so each boundary it returns closes one grapheme, and -1 follows the
    // end of the text.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool hasAtLeastGraphemes(const QString& text, qsizetype count)
{
    if (count <= 0)
        return true;
    // A grapheme takes at least one unit, so a text with fewer units than `count` is refused
    // without a scan. The reverse does not hold: "e" plus a combining accent has two units but
    // fails for a count of 2 below.
    if (text.size() < count)
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype seen = 0; seen < count; ++seen) {
        if (finder.toNextBoundary() == -1)
            return false;
    }
    return true;
}

QString leadingGraphemes(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        // The text has fewer graphemes than asked for, so it is returned whole.
        if (next == -1)
            return text;
        position = next;
        ++seen;
    }
    return text.left(position);
}

QStringList graphemes(const QString& text)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    qsizetype next = 0;
    while ((next = finder.toNextBoundary()) != -1) {
        // The pieces adjoin without gaps, so joining them gives the text back.
        out << text.mid(start, next - start);
        start = next;
    }
    return out;
}

bool isPunctuation(char32_t c)
{
    // Symbols have categories of their own, so "$" and "+" are not punctuation here.
    switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

bool isLetter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
        return true;
    default:
        return false;
    }
}

bool isLetterOrNumber(char32_t c)
{
    // Takes in more than digits: "½" and the Roman numeral character "Ⅷ" count as numbers too.
    switch (QChar::category(c)) {
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return isLetter(c);
    }
}

bool isWhitespace(char32_t c)
{
    // U+180E is a format character in current Unicode, which isSpace does not accept, so it is
    // named here. White space lies wholly below U+10000, which lets callers test single units.
    return QChar::isSpace(c) || c == 0x2028 || c == 0x2029 || c == 0x1680 || c == 0x180E;
}

char32_t codePointBefore(const QString& text, qsizetype position)
{
    // Zero stands for "no character here", and a null character in the text looks the same to a
    // caller.
    if (position <= 0 || position > text.size())
        return 0;
    const QChar last = text.at(position - 1);
    if (last.isLowSurrogate() && position >= 2 && text.at(position - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(position - 2), last);
    return last.unicode();
}

char32_t codePointAt(const QString& text, qsizetype position)
{
    if (position < 0 || position >= text.size())
        return 0;
    const QChar first = text.at(position);
    if (first.isHighSurrogate() && position + 1 < text.size() && text.at(position + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at(position + 1));
    // A surrogate without its partner is returned as its own value.
    return first.unicode();
}

char32_t firstCodePoint(const QString& text)
{
    return codePointAt(text, 0);
}

char32_t lastCodePoint(const QString& text)
{
    return codePointBefore(text, text.size());
}

QString trimmed(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isWhitespace(text.at(start).unicode()))
        ++start;
    while (end > start && isWhitespace(text.at(end - 1).unicode()))
        --end;
    if (start == 0 && end == text.size())
        return text;
    return text.mid(start, end - start);
}

QString trimmedOf(const QString& text, QStringView characters)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Compares single units, so `characters` should hold no character that needs a surrogate pair.
    while (start < end && characters.contains(text.at(start)))
        ++start;
    while (end > start && characters.contains(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString trimmedOfPunctuation(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end) {
        const char32_t c = codePointAt(text, start);
        if (!isPunctuation(c))
            break;
        // Steps over a whole code point, so a pair is never split; a text of nothing but
        // punctuation ends up empty.
        start += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    while (end > start) {
        const char32_t c = codePointBefore(text, end);
        if (!isPunctuation(c))
            break;
        end -= QChar::requiresSurrogates(c) ? 2 : 1;
    }
    return text.mid(start, end - start);
}

QString trimmedOfBlanks(const QString& text)
{
    return trimmedOf(text, u" \t");
}

QStringList lines(const QString& text)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Each of these characters ends a line by itself, so "a\r\nb" gives "a", "" and "b". The
        // last piece is added even when empty: an empty text gives one empty line.
        if (c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029) {
            out << text.mid(start, i - start);
            start = i + 1;
        }
    }
    out << text.mid(start);
    return out;
}

QStringList words(const QString& text)
{
    QStringList out;
    // -1 means that no word is open. For " hi you", a word opens at 1 and closes at 3, the next
    // opens at 4, and the check after the loop adds it.
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool space = isWhitespace(text.at(i).unicode());
        if (space && start >= 0) {
            out << text.mid(start, i - start);
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    if (start >= 0)
        out << text.mid(start);
    return out;
}

QString withUppercasedFirst(const QString& text)
{
    const char32_t first = firstCodePoint(text);
    if (first == 0)
        return text;
    const qsizetype width = QChar::requiresSurrogates(first) ? 2 : 1;
    // Uppercasing a string rather than a character lets the result grow: "ßa" becomes "SSa".
    return text.left(width).toUpper() + text.mid(width);
}

bool startsWithLowercaseLetter(const QString& text)
{
    const char32_t first = firstCodePoint(text);
    return first != 0 && QChar::category(first) == QChar::Letter_Lowercase;
}

namespace {

// Tells whether plain lowering can stand in for case folding when only Latin-1 characters matter.
// It fails when a character above Latin-1 folds into that range, as "ſ" folds to "s" though
// lowering keeps it.
bool foldsLikeLowered(QStringView text)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // "ß" folds to "ss"; the rest of Latin-1 folds as it lowers, and supplementary characters
        // never fold into Latin-1.
        if (unit == 0xDF)
            return false;
        if (unit < 0x100 || c.isSurrogate())
            continue;
        UChar folded[4];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = u_strFoldCase(folded, 4, &unit, 1, U_FOLD_CASE_DEFAULT, &status);
        if (U_FAILURE(status))
            return false;
        for (int32_t i = 0; i < length; ++i) {
            if (folded[i] < 0x100)
                return false;
        }
    }
    return true;
}

}  // namespace

QString loweredForLiteralGates(const QString& text)
{
    // On this route letters above Latin-1 may differ from their folded form: "ς" stays, where
    // folding makes it "σ". The result therefore suits comparison with Latin-1 literals.
    if (foldsLikeLowered(text))
        return lowered(text);
    // One unit folds to at most three, and the extra unit leaves room for a terminator. For "ß"
    // the buffer has 4 units, 2 are written, and truncate drops the rest.
    QString out(text.size() * 3 + 1, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                         reinterpret_cast<const UChar*>(text.constData()), static_cast<int32_t>(text.size()),
                                         U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status))
        return text.toLower();
    out.truncate(length);
    return out;
}

namespace {

// Whether `phrase` matches `text` from its first character on, a run of blanks in `phrase`
// matching one or more white-space characters (greedily: a blank is always followed by a letter
// of the phrase or its end, which white space cannot be).
bool phraseMatchesAt(QStringView text, QStringView phrase)
{
    qsizetype i = 0;
    qsizetype p = 0;
    while (p < phrase.size()) {
        // `i` and `p` move separately, since the runs may differ in length: the one blank of "new
        // line" covers both blanks of "new  line". A blank at the end of the phrase still demands
        // white space in the text.
        if (phrase.at(p) == QLatin1Char(' ')) {
            while (p < phrase.size() && phrase.at(p) == QLatin1Char(' '))
                ++p;
            const qsizetype runStart = i;
            while (i < text.size() && text.at(i).isSpace())
                ++i;
            if (i == runStart)
                return false;
            continue;
        }
        if (i >= text.size() || text.at(i) != phrase.at(p))
            return false;
        ++i;
        ++p;
    }
    return true;
}

}  // namespace

bool containsPhrase(QStringView haystack, QStringView phrase)
{
    if (!phrase.contains(QLatin1Char(' ')))
        return containsLiteral(haystack, phrase);
    // The phrase holds at least one blank by now, so front() has a character to return.
    const QChar first = phrase.front();
    for (qsizetype at = 0; at < haystack.size(); ++at) {
        const QChar c = haystack.at(at);
        // A match may begin or end inside a word: "in an" is found in "begin any". Letters are
        // compared exactly, so both sides need the same case beforehand.
        if ((first == QLatin1Char(' ') ? c.isSpace() : c == first) && phraseMatchesAt(haystack.mid(at), phrase))
            return true;
    }
    return false;
}

QString lowered(const QString& text)
{
    qsizetype first = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // "İ" lowers to two characters, which the in-place route below cannot hold; the other
        // characters under U+0250 each lower to a single unit.
        if (c >= 0x250 || c == 0x130)
            return text.toLower();
        if (first < 0 && QChar::toLower(char32_t(c)) != c)
            first = i;
    }
    // Nothing would change, so the text is returned without a new buffer.
    if (first < 0)
        return text;
    QString out = text;
    QChar* data = out.data();
    // Units before `first` are already lowercase: for "abC" the work starts at index 2.
    for (qsizetype i = first; i < out.size(); ++i)
        data[i] = QChar(char16_t(QChar::toLower(char32_t(data[i].unicode()))));
    return out;
}

}  // namespace ploxen::TextTools
