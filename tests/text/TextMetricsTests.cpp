/*
 * Pins the text measures: whole-phrase search, whole-word pattern counts, edit distance and word
 * count. The cases concentrate on boundaries, letter case, empty input and characters made of more
 * than one code point.
 */
#include "text/TextMetrics.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(TextMetrics, WholePhraseNeedsNoLetterOrNumberAround)
{
    EXPECT_TRUE(TextMetrics::containsWholePhrase(QStringLiteral("Ich brauche Milch."), QStringLiteral("Milch")));
    EXPECT_FALSE(TextMetrics::containsWholePhrase(QStringLiteral("Ich brauche Milchreis"), QStringLiteral("Milch")));
    EXPECT_FALSE(TextMetrics::containsWholePhrase(QStringLiteral("milch"), QStringLiteral("Milch")));
    EXPECT_TRUE(TextMetrics::containsWholePhraseCaseInsensitive(QStringLiteral("milch"), QStringLiteral("Milch")));
    // A rejected occurrence does not hide a later one.
    EXPECT_TRUE(TextMetrics::containsWholePhraseCaseInsensitive(QStringLiteral("Kaffeemilch und Milch"), QStringLiteral("milch")));
    // A digit touching the phrase blocks the match just as a letter does, whereas the underscore,
    // punctuation and emoji in the loop below do not. A regex \b would differ here, since it
    // treats the underscore as a word character.
    EXPECT_FALSE(TextMetrics::containsWholePhrase(QStringLiteral("3Milch"), QStringLiteral("Milch")));
    for (const char* text : {"_Milch_", "-Milch-", "'Milch'", "Milch😀"})
        EXPECT_TRUE(TextMetrics::containsWholePhrase(QString::fromUtf8(text), QStringLiteral("Milch"))) << text;
    EXPECT_FALSE(TextMetrics::containsWholePhrase(QString(), QStringLiteral("a")));
    // An empty phrase matches nothing, although a plain substring search would find it in any
    // text.
    EXPECT_FALSE(TextMetrics::containsWholePhraseCaseInsensitive(QStringLiteral("a"), QString()));
}

TEST(TextMetrics, CountsWholeWordMatchesCaseInsensitively)
{
    EXPECT_EQ(TextMetrics::countWholeRegexMatches(QStringLiteral("Erstens, zweitens und ERSTENS"), QStringLiteral("erstens")), 2);
    EXPECT_EQ(TextMetrics::countWholeRegexMatches(QStringLiteral("erstensweise"), QStringLiteral("erstens")), 0);
    // A lone parenthesis is not a valid pattern; the count is then zero.
    EXPECT_EQ(TextMetrics::countWholeRegexMatches(QStringLiteral("a ( b"), QStringLiteral("(")), 0);
}

TEST(TextMetrics, EditDistanceAndWordCount)
{
    // Two substitutions, k to s and e to i, and one added g make 3.
    EXPECT_EQ(TextMetrics::levenshteinDistance(QStringLiteral("kitten"), QStringLiteral("sitting")), 3);
    EXPECT_EQ(TextMetrics::levenshteinDistance(QString(), QStringLiteral("abc")), 3);
    EXPECT_EQ(TextMetrics::levenshteinDistance(QStringLiteral("abc"), QString()), 3);
    // Unlike the counting above, the distance is case-sensitive.
    EXPECT_EQ(TextMetrics::levenshteinDistance(QStringLiteral("Abc"), QStringLiteral("abc")), 1);
    // A letter with a combining mark is one character.
    EXPECT_EQ(TextMetrics::levenshteinDistance(QStringLiteral("e\u0301t"), QStringLiteral("et")), 1);

    EXPECT_EQ(TextMetrics::wordCount(QStringLiteral("  eins  zwei\ndrei ")), 3);
    EXPECT_EQ(TextMetrics::wordCount(QString()), 0);
    // Words are runs between white space, so the lone hyphen counts as one: a, - and b make 3.
    EXPECT_EQ(TextMetrics::wordCount(QStringLiteral("a - b")), 3);
    // The no-break space separates words too.
    EXPECT_EQ(TextMetrics::wordCount(QStringLiteral("a\u00A0b")), 2);
}

}  // namespace
}  // namespace ploxen
