/*
 * Checks the three text rules around the word-deletion editor: splitting a transcript into words,
 * deciding whether the text may go to the editor at all, and rebuilding it once words have been
 * dropped. The split feeds the rebuild, which expects one keep flag for each span. A null result
 * in place of a text means that nothing usable could be rebuilt.
 */
#include "text/TinyDictationEditPolicy.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace P = TinyDictationEditPolicy;

// Cutting the text from start up to, but not including, end must give back the span's own text, so
// wrong offsets fail here even when the words are right.
QStringList wordsOf(const QString& text)
{
    QStringList out;
    for (const TinyDictationWordSpan& span : P::wordSpans(text)) {
        EXPECT_EQ(text.mid(span.start, span.end - span.start), span.text);
        out << span.text;
    }
    return out;
}

TEST(TinyDictationEditPolicy, WordSplit)
{
    struct Row {
        const char* text;
        QStringList words;
    };
    // An apostrophe inside a word stays and one at its edge is dropped. A point, comma or colon
    // joins digits when both sides are digits: "3.14" is one word, "3. 14" is two.
    const Row rows[] = {
        {"", {}},
        {"+ = %", {}},
        {"don't stop", {"don't", "stop"}},
        {"dogs' toys", {"dogs", "toys"}},
        {"'tis", {"tis"}},
        {"it\u2019s rock'n'roll", {"it\u2019s", "rock'n'roll"}},
        {"3.14 1,000 10:30", {"3.14", "1,000", "10:30"}},
        {"3. 14 end.", {"3", "14", "end"}},
        {"snake_case e-mail", {"snake_case", "e", "mail"}},
        {"Grüße 😀 na\u0308", {"Grüße", "na\u0308"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(wordsOf(QString::fromUtf8(row.text)), row.words) << row.text;
}

TEST(TinyDictationEditPolicy, Eligibility)
{
    const auto eligible = [](const QString& text, std::optional<QMap<QString, QString>> dictionary = std::nullopt,
                             bool developer = false, bool formatting = false) {
        return P::isEligibleFastPathInput(text, std::nullopt, dictionary, developer, formatting);
    };
    EXPECT_TRUE(eligible(QStringLiteral("so um we go")));
    EXPECT_FALSE(eligible(QStringLiteral("so um we go"), std::nullopt, true));
    EXPECT_FALSE(eligible(QStringLiteral("so um we go"), std::nullopt, false, true));
    EXPECT_FALSE(eligible(QStringLiteral(" ... ")));
    // 180 words still pass; 181 are refused.
    EXPECT_TRUE(eligible(QStringList(180, QStringLiteral("w")).join(u' ')));
    EXPECT_FALSE(eligible(QStringList(181, QStringLiteral("w")).join(u' ')));
    EXPECT_FALSE(eligible(QStringLiteral("Make this bold, end bold")));
    EXPECT_FALSE(eligible(QStringLiteral("add a smile emoji")));
    EXPECT_TRUE(eligible(QStringLiteral("I like emojis")));
    // Terms the rules look after keep the text away from the editor, found anywhere, any case.
    EXPECT_FALSE(eligible(QStringLiteral("I said hello"), QMap<QString, QString>{{QStringLiteral("AI"), QStringLiteral("AI")}}));
    // The match ignores accents, so "Muller" finds "Müller". The blank term in the next check
    // matches nothing.
    EXPECT_FALSE(eligible(QStringLiteral("meet Muller"), QMap<QString, QString>{{QString::fromUtf8("Müller"), QString()}}));
    EXPECT_TRUE(eligible(QStringLiteral("I said hello"), QMap<QString, QString>{{QStringLiteral("  "), QStringLiteral("x")}}));
    EXPECT_FALSE(P::isEligibleFastPathInput(QStringLiteral("teh cat"), QMap<QString, QString>{{QStringLiteral("teh"), QStringLiteral("the")}},
                                            std::nullopt, false, false));
}

TEST(TinyDictationEditPolicy, RebuildFromKeepDecisions)
{
    struct Row {
        const char* text;
        QList<bool> keep;
        std::optional<QString> expected;
    };
    // A dropped word takes the punctuation after it along: "I, um, went" keeps one comma and "We
    // go, um." loses its full stop. No text comes back when every word is dropped, when the flags
    // don't match the word count or when there are no words.
    const Row rows[] = {
        {"So um we go.", {true, false, true, true}, QStringLiteral("So we go.")},
        {"I, um, went", {true, false, true}, QStringLiteral("I, went")},
        {"We go, um.", {true, true, false}, QStringLiteral("We go, ")},
        {"  (So) um", {true, false}, QStringLiteral("  (So) ")},
        {"We go", {true, true}, QStringLiteral("We go")},
        {"We go", {false, false}, std::nullopt},
        {"We go", {true}, std::nullopt},
        {"...", {}, std::nullopt},
    };
    for (const Row& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        EXPECT_EQ(P::applyingKeepDecisions(text, P::wordSpans(text), row.keep), row.expected) << row.text;
    }
}

}  // namespace
}  // namespace ploxen
