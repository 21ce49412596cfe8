/*
 * Measures text by whole-phrase search, pattern counts, edit distance and word count, keeping no
 * state between calls. Both phrase searches share one literal scan and differ only in case
 * sensitivity. Phrase and pattern matches must not touch a letter or digit on either side, while
 * word counting splits on white space alone.
 */
#include "text/TextMetrics.h"

#include "platform/Regex.h"
#include "text/TextTools.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace ploxen::TextMetrics {

namespace {

bool containsLiteralWholePhrase(const QString& text, const QString& phrase, Qt::CaseSensitivity sensitivity)
{
    if (text.isEmpty() || phrase.isEmpty())
        return false;
    qsizetype from = 0;
    while (from <= text.size()) {
        const qsizetype at = text.indexOf(phrase, from, sensitivity);
        if (at < 0)
            return false;
        // Whole code points are read so that a letter outside the BMP, stored as two QChars, still
        // blocks a match. "art" in "start art" is rejected at 2 and accepted at 6.
        const char32_t before = TextTools::codePointBefore(text, at);
        const char32_t after = TextTools::codePointAt(text, at + phrase.size());
        const bool boundBefore = before != 0 && TextTools::isLetterOrNumber(before);
        const bool boundAfter = after != 0 && TextTools::isLetterOrNumber(after);
        if (!boundBefore && !boundAfter)
            return true;
        // Overlapping occurrences count: go on right after the start of the rejected one.
        from = at + 1;
    }
    return false;
}

}  // namespace

bool containsWholePhrase(const QString& text, const QString& phrase)
{
    return containsLiteralWholePhrase(text, phrase, Qt::CaseSensitive);
}

bool containsWholePhraseCaseInsensitive(const QString& text, const QString& phrase)
{
    return containsLiteralWholePhrase(text, phrase, Qt::CaseInsensitive);
}

int countWholeRegexMatches(const QString& text, const QString& pattern)
{
    // The inner group keeps both boundary checks around every alternative of a pattern such as
    // "a|b".
    const Regex regex(QStringLiteral("(?<![\\p{L}\\p{N}])(?:") + pattern + QStringLiteral(")(?![\\p{L}\\p{N}])"),
                      Regex::CaseInsensitive);
    // An invalid pattern gives 0, the same as no match.
    if (!regex.isValid())
        return 0;
    return static_cast<int>(regex.countMatches(text));
}

// Edits are counted in graphemes, with one table row updated in place.
int levenshteinDistance(const QString& a, const QString& b)
{
    const QStringList first = TextTools::graphemes(a);
    const QStringList second = TextTools::graphemes(b);
    const int n = static_cast<int>(second.size());
    std::vector<int> row(static_cast<std::size_t>(n) + 1);
    for (int j = 0; j <= n; ++j)
        row[static_cast<std::size_t>(j)] = j;
    for (qsizetype i = 0; i < first.size(); ++i) {
        // Holds the previous row's left neighbour, which the write to row[j] would otherwise
        // destroy. "ab" against "b" turns the row from 0,1 to 1,1 to 2,1, giving 1.
        int diagonal = row[0];
        row[0] = static_cast<int>(i) + 1;
        for (int j = 1; j <= n; ++j) {
            const int above = row[static_cast<std::size_t>(j)];
            const int cost = first[i] == second[j - 1] ? 0 : 1;
            row[static_cast<std::size_t>(j)] = std::min({above + 1, row[static_cast<std::size_t>(j) - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[static_cast<std::size_t>(n)];
}

// A free-standing mark counts too: "yes - no" gives 3.
int wordCount(const QString& text)
{
    int count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = TextTools::isWhitespace(c.unicode());
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

}  // namespace ploxen::TextMetrics
