/*
 * Pins down how spoken punctuation and layout words become marks, line breaks and capitals, and
 * when they stay words. Three one-argument helpers fix the language code to "en", "de" or "fr", so
 * a table of input and expected output can be run through replacePunctuation as a plain function.
 * The last test covers the two predicates instead: one finds such phrases in a text, the other
 * compares a text with its rewritten form. The cases share no state and can run in any order.
 */
#include "text/PunctuationRecognizer.h"

#include "TextCaseTable.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

QString english(const QString& text)
{
    return PunctuationRecognizer::replacePunctuation(text, QStringLiteral("en"));
}

QString punctuationGerman(const QString& text)
{
    return PunctuationRecognizer::replacePunctuation(text, QStringLiteral("de"));
}

// The tables give this language no spoken mark words, so they show only the spacing and capitals
// applied to marks already in the text.
QString otherLanguage(const QString& text)
{
    return PunctuationRecognizer::replacePunctuation(text, QStringLiteral("fr"));
}

TEST(PunctuationRecognizer, SpokenPunctuationAndLayout)
{
    // Spacing depends on the mark: "%" joins its number, "$" keeps a blank, and quotes keep blanks
    // on both inner sides. An indent at the very start leaves nothing behind.
    testing::expectTextCases(english, {
        {"hello comma how are you question mark new line thanks period", "Hello, how are you?\nThanks."},
        {"first line new paragraph second line", "First line\n\nsecond line"},
        {"open parenthesis see above close parenthesis now", "(see above) now"},
        {"quote hello quote", "\" hello \""},
        {"hello exclamation mark how are you", "Hello! How are you"},
        {"fifty percent", "Fifty%"},
        {"five dollar sign", "Five $"},
        {"indent item", "Item"},
    });
    // "Punkt" between two number words is a full stop here, not a decimal point: "Zwei Punkt fünf"
    // gives "Zwei. Fünf".
    testing::expectTextCases(punctuationGerman, {
        {"hallo komma wie geht es dir fragezeichen neue zeile danke punkt", "Hallo, wie geht es dir?\nDanke."},
        {"Hallo neuer Absatz Welt", "Hallo\n\nWelt"},
        {"klammer auf siehe oben klammer zu", "(siehe oben)"},
        {"zwanzig Euro", "Zwanzig €"},
        {"Zwei Punkt fünf", "Zwei. Fünf"},
    });
    // The language code changes the result: with "en" the whole phrase "dollar sign" becomes "$",
    // with "auto" only "dollar" does and "sign" is left over.
    EXPECT_EQ(PunctuationRecognizer::replacePunctuation(QStringLiteral("five dollar sign"), QStringLiteral("auto")),
              QStringLiteral("Five $ sign"));
    // Four line breaks shrink to two, and blanks around a tab go. A run of blanks before a period
    // shrinks to one but is not removed.
    testing::expectTextCases(otherLanguage, {
        {"hello.world", "Hello. World"},
        {"wait  .  really", "Wait . Really"},
        {"hello world", "Hello world"},
        {"a\n\n\n\nb", "A\n\nb"},
        {"a \t b", "A\tb"},
    });
}

// A spoken new line opens a line that starts like a sentence, also after a noun with its article.
TEST(PunctuationRecognizer, ASpokenNewLineOpensALineWithACapital)
{
    // Each spoken "new line" counts, so two in a row give an empty line, and one at the very start
    // is kept. In "a new line" the article belongs to the phrase itself, so the words stay.
    testing::expectTextCases(english, {
        {"buy milk new line call mom", "Buy milk\nCall mom"},
        {"I love the sea new line the sky is blue", "I love the sea\nThe sky is blue"},
        {"dear team new line new line see you soon", "Dear team\n\nSee you soon"},
        {"new line hello there", "\nHello there"},
        {"we need a new line here", "We need a new line here"},
    });
    testing::expectTextCases(punctuationGerman, {
        {"hallo zusammen neue zeile bis morgen", "Hallo zusammen\nBis morgen"},
        {"das ist die neue zeile", "Das ist die neue zeile"},
    });
}

// A spoken symbol or layout word used as a noun stays a word; dictated after a clause it is the mark.
TEST(PunctuationRecognizer, SymbolWordsUsedAsNounsStayWords)
{
    testing::expectTextCases(english, {
        {"open a new tab", "Open a new tab"},
        {"this paragraph is long", "This paragraph is long"},
        {"the trial period ends today", "The trial period ends today"},
        {"the period of time", "The period of time"},
        {"I am done period", "I am done."},
        {"we are done period see you", "We are done. See you"},
    });
    // What follows matters as well as what precedes: "zwanzig Euro im Monat" gets the sign, while
    // a number after the currency, as in "19 Euro 90", keeps the word. "Punkt" directly before a
    // number also stays.
    testing::expectTextCases(punctuationGerman, {
        {"Der wichtigste Punkt ist klar", "Der wichtigste Punkt ist klar"},
        {"Das ist ein guter Punkt", "Das ist ein guter Punkt"},
        {"der Euro ist stark", "Der Euro ist stark"},
        // An amount with its cents after the currency keeps the word between its two numbers.
        {"das kostet neunzehn Euro neunzig", "Das kostet neunzehn Euro neunzig"},
        {"es waren 19 Euro 90", "Es waren 19 Euro 90"},
        {"fünf Dollar fünfzig bitte", "Fünf Dollar fünfzig bitte"},
        {"das kostet zwanzig Euro im Monat", "Das kostet zwanzig € im Monat"},
        {"der nächste Absatz beginnt hier", "Der nächste Absatz beginnt hier"},
        {"Punkt eins ist erledigt", "Punkt eins ist erledigt"},
        {"wir treffen uns um Punkt 12 Uhr", "Wir treffen uns um Punkt 12 Uhr"},
        {"ich bin fertig Punkt", "Ich bin fertig."},
        {"ich komme komma wenn es geht", "Ich komme, wenn es geht"},
    });
}

// Domain and file names, addresses and dotted abbreviations keep their inner marks; the same mark
// between two words still gets its space.
TEST(PunctuationRecognizer, AddressesAndFileNamesAreNotSplit)
{
    // "report.pdf" and "done.next" both have a dot between letters, yet only the second is split,
    // so the dot's surroundings alone cannot decide. A comma right after a domain still gets its
    // blank.
    testing::expectTextCases(english, {
        {"visit example.com today", "Visit example.com today"},
        {"visit example.com,then reply", "Visit example.com, then reply"},
        {"see https://docs.example.org/a.b?x=1 now", "See https://docs.example.org/a.b?x=1 now"},
        {"mail anna@example.de now", "Mail anna@example.de now"},
        {"open report.pdf please", "Open report.pdf please"},
        {"e.g. this", "E.g. This"},
        {"done.next step", "Done. Next step"},
    });
}

TEST(PunctuationRecognizer, PhraseChecks)
{
    // Parts of longer words count too: "europa" and "Standpunkt" are hits, so a true result does
    // not prove that a phrase was dictated.
    for (const char* text : {"new line please", "Einruckung", "stichpunkt eins", "Das ist ein Standpunkt", "the table", "europa"})
        EXPECT_TRUE(PunctuationRecognizer::containsSpokenPunctuationOrLayoutPhrase(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(PunctuationRecognizer::containsSpokenPunctuationOrLayoutPhrase(QStringLiteral("hello world")));
    EXPECT_FALSE(PunctuationRecognizer::preservesSpokenPunctuationOrLayoutPhrases(QStringLiteral("hello new line world"),
                                                                                  QStringLiteral("hello\nworld")));
    // A new capital and a closing period do not count as a loss; the phrase only has to survive as
    // words.
    EXPECT_TRUE(PunctuationRecognizer::preservesSpokenPunctuationOrLayoutPhrases(QStringLiteral("hello new line world"),
                                                                                 QStringLiteral("Hello new line world.")));
    // No language is passed, so a German mark word inside an English sentence is checked as well.
    EXPECT_FALSE(PunctuationRecognizer::preservesSpokenPunctuationOrLayoutPhrases(QStringLiteral("hello komma world"),
                                                                                  QStringLiteral("hello, world")));
}

}  // namespace
}  // namespace ploxen
