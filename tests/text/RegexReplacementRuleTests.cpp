// Literal gates in front of case-insensitive rows only skip searches that cannot match: a gated
// table gives exactly what the same table without gates gives, also where ICU's case folding
// matches letters that the lower case does not show and where "\s+" matches more than one blank.

#include "text/RegexReplacementRule.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(RegexReplacementRule, GatedRowsGiveWhatUngatedRowsGive)
{
    const std::pair<const char16_t*, const char*> rows[] = {
        {uR"((?i)\bpost\s*processing\b)", "processing"},
        {uR"((?i)\bslash\b)", "slash"},
        {uR"((?i)\bkelvin\b)", "kelvin"},
        {uR"((?i)\bfinal\b)", "final"},
        {uR"((?i)\bstrasse\b)", "strasse"},
        // A blank in a gate word stands for the pattern's "\s+".
        {uR"((?i)\bon\s+the\s+\d)", "on the"},
        {uR"((?i)\s+no\s+)", " no "},
    };
    RegexReplacementRules gated;
    RegexReplacementRules open;
    for (const auto& [pattern, word] : rows) {
        gated.push_back({makeConstantRegex(QString::fromUtf16(pattern)), QStringLiteral("<hit>"), containsAnyOf({word})});
        open.push_back({makeConstantRegex(QString::fromUtf16(pattern)), QStringLiteral("<hit>")});
    }
    const QString texts[] = {
        QStringLiteral("the post PROCESSING step"),
        QString::fromUtf8("the post proceßing step"),         // "ß" folds to "ss"
        QString::fromUtf8("a \u017Flash b"),                  // long s
        QString::fromUtf8("in \u212Aelvin"),                  // Kelvin sign
        QString::fromUtf8("the \uFB01nal word"),              // "fi" ligature
        QString::fromUtf8("die Stra\u1E9E\u1E9EE und Straße"), // capital sharp s
        QStringLiteral("nothing to see here"),
        QStringLiteral("we meet on\tthe 5th or on  the 6th, say\nno\tmore"),
        QStringLiteral("on the 7th, no way"),
    };
    for (const QString& text : texts) {
        EXPECT_EQ(applyRuleTable(text, gated), applyRuleTable(text, open)) << text.toStdString();
        for (std::size_t i = 0; i < gated.size(); ++i)
            EXPECT_EQ(gated[i].apply(text), open[i].apply(text)) << text.toStdString() << " row " << i;
    }
    // The folded cases do match: the gates would have hidden real replacements.
    EXPECT_EQ(applyRuleTable(texts[1], open), QStringLiteral("the <hit> step"));
    EXPECT_EQ(applyRuleTable(texts[2], open), QStringLiteral("a <hit> b"));
    EXPECT_EQ(applyRuleTable(texts[7], gated), QStringLiteral("we meet <hit>th or <hit>th, say<hit>more"));
}

TEST(RegexReplacementRule, GateTextShowsEveryLetterCaseInsensitiveMatchingSees)
{
    // Every BMP character that a case-insensitive ASCII pattern matches leaves ASCII letters in
    // the gate text; the other characters lower exactly as Qt lowers them.
    const Regex asciiLetters(QStringLiteral("(?i)(?:ffi|ffl|ff|fi|fl|ss|st|[a-z])"));
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString single{QChar(char16_t(c))};
        const QString gate = TextTools::loweredForLiteralGates(single);
        if (asciiLetters.matches(single)) {
            ASSERT_TRUE(std::any_of(gate.begin(), gate.end(), [](QChar g) { return g >= QLatin1Char('a') && g <= QLatin1Char('z'); }))
                << "U+" << std::hex << unsigned(c);
        }
    }
    EXPECT_EQ(TextTools::loweredForLiteralGates(QStringLiteral("Meet ÜBER Élan")), QStringLiteral("meet über élan"));
    EXPECT_EQ(TextTools::loweredForLiteralGates(QString::fromUtf8("Große Straße")), QStringLiteral("grosse strasse"));
}

TEST(RegexReplacementRule, SearchStartKeepsEveryMatch)
{
    // A row that searches from where a match can first begin gives what a search of the whole
    // text gives: the same address pattern with and without its start, over texts with no, one and
    // several addresses, blanks before "@" and a name run at the very start.
    const auto pattern = [] { return makeConstantRegex(QStringLiteral("(?i)([A-Z0-9._%+-]+)\\s*@\\s*([A-Z0-9.-]+\\.[A-Z]{2,})")); };
    RegexReplacementRule whole{pattern(), QStringLiteral("$1@$2")};
    RegexReplacementRule started{pattern(), QStringLiteral("$1@$2")};
    started.searchStart = [](const QString& text) -> qsizetype {
        qsizetype at = text.indexOf(QLatin1Char('@'));
        if (at < 0)
            return -1;
        while (at > 0 && text.at(at - 1).isSpace())
            --at;
        while (at > 0 && (text.at(at - 1).isLetterOrNumber() || QStringLiteral("._%+-").contains(text.at(at - 1))))
            --at;
        return at;
    };
    for (const QString& text : {QStringLiteral("no address here"), QStringLiteral("write to anna.b @ example.com today"),
                                QStringLiteral("a@b.c first.last  @example.org and x_y@ mail.example.de"),
                                QStringLiteral("anna@example.com"), QStringLiteral("mail @ nowhere and then bob @example.net")}) {
        EXPECT_EQ(started.apply(text), whole.apply(text)) << text.toStdString();
        EXPECT_EQ(applyRuleTable(text, {started}), applyRuleTable(text, {whole})) << text.toStdString();
    }
    EXPECT_EQ(started.apply(QStringLiteral("write to anna.b @ example.com today")), QStringLiteral("write to anna.b@example.com today"));
}
