// What is kept of a long text: the text itself when it fits, else its start cut on a boundary the
// user sees (never inside a surrogate pair or a cluster of combining marks or an emoji sequence).

#include "platform/BoundedText.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(BoundedText, TheHeadIsCutOnAGraphemeBoundaryAtOrBeforeTheLimit)
{
    const QString family = QStringLiteral("👨‍👩‍👧");  // eight UTF-16 units, one character
    struct Case {
        const char* name;
        QString text;
        qsizetype limit;
        QString head;
    };
    const Case cases[] = {
        {"fits", QStringLiteral("short"), 5, QStringLiteral("short")},
        {"plain cut", QStringLiteral("abcdef"), 4, QStringLiteral("abcd")},
        {"inside a surrogate pair", QStringLiteral("ab😀cd"), 3, QStringLiteral("ab")},
        {"inside a combining cluster", QStringLiteral("abe\u0301\u0302f"), 4, QStringLiteral("ab")},
        {"inside an emoji sequence", QStringLiteral("a") + family + QStringLiteral("b"), 5, QStringLiteral("a")},
        {"after the whole sequence", QStringLiteral("a") + family + QStringLiteral("b"), 9, QStringLiteral("a") + family},
        {"no room", QStringLiteral("abc"), 0, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoundedText::head(c.text, c.limit), c.head) << c.name;
}

TEST(BoundedText, AFiveMegabyteLineKeepsOnlyItsHead)
{
    const QString line(5 * 1024 * 1024, QLatin1Char('x'));
    const QString head = BoundedText::head(line, 1000);
    EXPECT_EQ(head.size(), 1000);
    EXPECT_EQ(BoundedText::wordCount(head), 1);
}

TEST(BoundedText, WordsAreRunsOfNonSpace)
{
    EXPECT_EQ(BoundedText::wordCount(u""), 0);
    EXPECT_EQ(BoundedText::wordCount(u"  \n\t "), 0);
    EXPECT_EQ(BoundedText::wordCount(u" call  the\nplumber\ttoday "), 4);
}
