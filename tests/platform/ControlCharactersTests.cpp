// What is left of outside text before it is shown or kept as written: a table of texts and what
// remains of them, on many lines and on one.

#include "platform/ControlCharacters.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(ControlCharacters, OnlyTheCharactersThatActInsteadOfShowingGo)
{
    const QChar lone[] = {QChar(0xD83D)};
    struct Case {
        const char* name;
        QString text;
        QString kept;
        QString joined;
    };
    const Case cases[] = {
        {"a NUL goes and the rest stays", QStringLiteral("Stand") + QChar(0) + QStringLiteral("up at ten"), QStringLiteral("Standup at ten"),
         QStringLiteral("Standup at ten")},
        {"a terminal sequence loses its escape", QStringLiteral("Crumb \u001B[201~ Loaf\u0007"), QStringLiteral("Crumb [201~ Loaf"),
         QStringLiteral("Crumb [201~ Loaf")},
        {"DEL and C1 controls go", QStringLiteral("a\u007Fb\u0085c\u009Bd"), QStringLiteral("abcd"), QStringLiteral("abcd")},
        {"tab and line breaks", QStringLiteral("one\ttwo\r\nthree\rfour\nfive\u2028six"), QStringLiteral("one\ttwo\nthreefour\nfive\u2028six"),
         QStringLiteral("one two threefour five six")},
        {"overrides and isolates go, marks stay", QStringLiteral("\u202Eexe.txt\u2066x\u2069 \u200Fy"), QStringLiteral("exe.txtx \u200Fy"),
         QStringLiteral("exe.txtx \u200Fy")},
        {"a lone surrogate goes, a pair stays", QStringLiteral("a") + QString(lone, 1) + QStringLiteral("b 🎉 ") + QChar(0xDE00),
         QStringLiteral("ab 🎉 "), QStringLiteral("ab 🎉 ")},
        {"plain text is untouched", QStringLiteral("Grüße, 中文 & <b>"), QStringLiteral("Grüße, 中文 & <b>"), QStringLiteral("Grüße, 中文 & <b>")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withoutControlCharacters(c.text), c.kept) << c.name;
        EXPECT_EQ(withoutControlCharacters(c.text, ControlCharacterLines::joined), c.joined) << c.name;
    }
}

// A name shown exactly: what would act is written out, the rest stays as it is.
TEST(ControlCharacters, ANameShowsItsControlsAsEscapes)
{
    const QChar lone[] = {QChar(0xDC00)};
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("file \u202Etxt.exe"), QStringLiteral("file \\u202Etxt.exe")},
        {QStringLiteral("a\u001B[31mb\tc\nd\re\u2066"), QStringLiteral("a\\u001B[31mb\\u0009c\\u000Ad\\u000De\\u2066")},
        {QStringLiteral("x") + QString(lone, 1) + QStringLiteral(" \u0085 \u007F"), QStringLiteral("x\\uDC00 \\u0085 \\u007F")},
        {QStringLiteral("Grüße \\u202E 🎉 \u200F.txt"), QStringLiteral("Grüße \\u202E 🎉 \u200F.txt")},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(withControlCharactersShown(name), shown) << shown.toStdString();
}

}  // namespace
}  // namespace ploxen
