// The text tools' fast forms give exactly what Qt gives: lower case for every character of the
// fast range and for texts beyond it, and substring tests as QString::contains.

#include "text/TextTools.h"

#include "text/Diacritics.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(TextTools, LoweredEqualsQtsLowerCase)
{
    // Every BMP character, one at a time and inside a word, so each path of the fast form is seen.
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString single{QChar(char16_t(c))};
        ASSERT_EQ(TextTools::lowered(single), single.toLower()) << "U+" << std::hex << unsigned(c);
        const QString word = QStringLiteral("Ab") + single + QStringLiteral("Cd");
        ASSERT_EQ(TextTools::lowered(word), word.toLower()) << "U+" << std::hex << unsigned(c);
    }
    for (const QString& text : {QString(), QStringLiteral("already lower"), QStringLiteral("Straße ÜBER Élan"),
                                QStringLiteral("İstanbul"), QStringLiteral("ΣΟΦΙΑ"), QStringLiteral("emoji 😀 AND")})
        EXPECT_EQ(TextTools::lowered(text), text.toLower()) << text.toStdString();
    // Without capitals, the text itself.
    const QString lower = QString::fromLatin1("nothing to change");
    EXPECT_EQ(TextTools::lowered(lower).constData(), lower.constData());
}

TEST(TextTools, ContainsLiteralEqualsQtsContains)
{
    const QString text = QStringLiteral("Meet at the Straße café");
    for (const QString& needle : {QString(), QStringLiteral("at"), QStringLiteral("Straße"), QStringLiteral("straße"),
                                  QStringLiteral("café"), QStringLiteral("café!"), text, text + QLatin1Char(' ')})
        EXPECT_EQ(TextTools::containsLiteral(text, needle), text.contains(needle)) << needle.toStdString();
    EXPECT_TRUE(TextTools::containsLiteral(QString(), QString()));
}

TEST(TextTools, FoldedEqualsTheFullForm)
{
    // The table form below U+0250 and the full form (no diacritics, lower case) agree for every
    // character, alone and inside words, and for texts that leave the table.
    const auto full = [](const QString& text) { return withoutDiacritics(text).toLower(); };
    for (char32_t c = 1; c < 0x300; ++c) {
        const QString single{QChar(char16_t(c))};
        ASSERT_EQ(TextTools::folded(single), full(single)) << "U+" << std::hex << unsigned(c);
        const QString word = QStringLiteral("Äb") + single + QStringLiteral("Cé");
        ASSERT_EQ(TextTools::folded(word), full(word)) << "U+" << std::hex << unsigned(c);
    }
    for (const QString& text : {QString(), QStringLiteral("Straße ÜBER Élan"), QStringLiteral("İstanbul"),
                                QStringLiteral("a\u0308 combining"), QStringLiteral("ΣΟΦΙΑ Ærø"), QStringLiteral("emoji 😀 Ñ")})
        EXPECT_EQ(TextTools::folded(text), full(text)) << text.toStdString();
}
