#include "delivery/TextBeforeCursorSpacing.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// What the field ends with × how the new dictation begins.
TEST(TextBeforeCursorSpacingTest, ASpaceOnlyWhereAWordOrSentenceEndsAndANewOneBegins)
{
    struct Before {
        const char* name;
        std::optional<QChar> last;
        bool endsWordOrSentence;
    };
    const Before befores[] = {
        {"a full stop", u'.', true},
        {"a question mark", u'?', true},
        {"an exclamation mark", u'!', true},
        {"a comma", u',', true},
        {"a colon", u':', true},
        {"a word", u'e', true},
        {"a number", u'7', true},
        {"a closing bracket", u')', true},
        {"a closing curly quote", QChar(0x201D), true},
        {"an ellipsis", QChar(0x2026), true},
        {"an accented letter", QChar(0x00E9), true},
        {"a space already", u' ', false},
        {"a line break", u'\n', false},
        {"a tab", u'\t', false},
        {"a no-break space", QChar(0x00A0), false},
        {"an opening bracket", u'(', false},
        {"an opening curly quote", QChar(0x201C), false},
        {"a straight quote, which may open what follows", u'"', false},
        {"a dash", u'-', false},
        {"a slash", u'/', false},
        {"an at sign", u'@', false},
        {"a Japanese full stop", QChar(0x3002), false},
        {"an empty or unreadable field", std::nullopt, false},
    };
    struct Said {
        const char* name;
        QString text;
        bool beginsWord;
    };
    const Said saids[] = {
        {"a sentence", QStringLiteral("So I think we should meet on Friday."), true},
        {"a lower-case word", QStringLiteral("and then some"), true},
        {"a number", QStringLiteral("42 people"), true},
        {"a quotation", QStringLiteral("\"Hello\", she said."), true},
        {"a bracket", QStringLiteral("(maybe)"), true},
        {"an amount", QStringLiteral("$5 each"), true},
        {"a full stop alone", QStringLiteral("."), false},
        {"a comma and more", QStringLiteral(", then home"), false},
        {"a question mark alone", QStringLiteral("?"), false},
        {"a closing bracket", QStringLiteral(")"), false},
        {"a hyphenated tail", QStringLiteral("-based"), false},
        {"nothing", QString(), false},
    };
    for (const Before& before : befores) {
        for (const Said& said : saids) {
            SCOPED_TRACE(std::string(before.name) + " then " + said.name);
            const bool spaced = before.endsWordOrSentence && said.beginsWord;
            EXPECT_EQ(TextBeforeCursorSpacing::needsSeparatingSpace(before.last, said.text), spaced);
            EXPECT_EQ(TextBeforeCursorSpacing::setOff(before.last, said.text), spaced ? QLatin1Char(' ') + said.text : said.text);
        }
    }
}

TEST(TextBeforeCursorSpacingTest, ScriptsWrittenWithoutSpacesStayTogether)
{
    const QChar han(0x5929);       // 天
    const QChar hiragana(0x3067);  // で
    const QChar thai(0x0E01);      // ก
    EXPECT_FALSE(TextBeforeCursorSpacing::needsSeparatingSpace(han, QStringLiteral("明日")));
    EXPECT_FALSE(TextBeforeCursorSpacing::needsSeparatingSpace(hiragana, QStringLiteral("Tokyo")));
    EXPECT_FALSE(TextBeforeCursorSpacing::needsSeparatingSpace(u'.', QString(thai) + QStringLiteral("x")));
    EXPECT_TRUE(TextBeforeCursorSpacing::needsSeparatingSpace(QChar(0x0416), QStringLiteral("Да")));  // Cyrillic is spaced
}

}  // namespace
}  // namespace ploxen
