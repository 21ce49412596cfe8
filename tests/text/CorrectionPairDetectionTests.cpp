#include "text/CorrectionPairDetection.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace D = CorrectionPairDetection;

QSet<QString> insertedWordsOf(const QString& inserted)
{
    QSet<QString> words;
    for (const QString& token : D::tokenize(inserted))
        words.insert(token.toLower());
    return words;
}

std::optional<LearnedCorrection> pair(const char* source, const char* target)
{
    return LearnedCorrection{QString::fromUtf8(source), QString::fromUtf8(target)};
}

TEST(CorrectionPairDetection, TokensAreWordsWithInnerApostrophesAndHyphens)
{
    EXPECT_EQ(D::tokenize(QString::fromUtf8("Grüße, don't  re-run Straße 42x -x")),
              (QStringList{QString::fromUtf8("Grüße"), QStringLiteral("don't"), QStringLiteral("re-run"),
                           QString::fromUtf8("Straße"), QStringLiteral("42x"), QStringLiteral("x")}));
}

TEST(CorrectionPairDetection, EditsOfInsertedTextBecomeAtMostOnePair)
{
    struct Row {
        const char* inserted;
        const char* before;
        const char* after;
        std::optional<LearnedCorrection> expected;
    };
    const Row rows[] = {
        // The direct spans "k"/"c" are no inserted word; the token comparison finds the pair.
        {"Wir treffen uns bei Mark", "Wir treffen uns bei Mark", "Wir treffen uns bei Marc", pair("Mark", "Marc")},
        {"wir fahren nach Hause", "wir fahren nach Hause", "wir fahren nach Hausen", pair("Hause", "Hausen")},
        {"ich wohne in berlin", "ich wohne in berlin", "ich wohne in Berlin", std::nullopt},               // case only
        {"neuer Text", "alter Satz. neuer Text", "alter Sats. neuer Text", std::nullopt},                   // not inserted
        {"eins zwei drei", "eins zwei drei", "einz zwie drei", std::nullopt},                               // two positions
        {"run kubernetes now", "run kubernetes now", "run Kubernetes-Cluster now", std::nullopt},           // too long an extension
        {"meet Mark", "meet Mark", "meet Marc-", pair("Mark", "Marc")},                                    // edge hyphen trimmed
        {"I dont know", "I dont know", "I don't know", std::nullopt},                                        // apostrophe
        // A word inserted and the count changed: the token diff pairs the nearby removal and insertion.
        {"send the raport today", "send the raport today", "please send the report today", pair("raport", "report")},
        {"sehr gross", "sehr gross", "sehr GROSS", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(D::detectCorrectionPair(QString::fromUtf8(row.before), QString::fromUtf8(row.after),
                                          insertedWordsOf(QString::fromUtf8(row.inserted))),
                  row.expected)
            << row.before << " -> " << row.after;
    }
}

TEST(CorrectionPairDetection, ValidationRulesAndLimits)
{
    const QString longWord(25, u'a');
    const QString longTarget = QString(24, u'a') + u'b';
    const QSet<QString> inserted{QStringLiteral("tha"), QStringLiteral("strasse"), QStringLiteral("ab"), longWord,
                                 QStringLiteral("kubernetes"), QStringLiteral("a")};
    const auto validate = [&](const QString& s, const QString& t, const QStringList& reference = {}) {
        return D::validateCorrectionPair(s, t, reference, inserted);
    };
    EXPECT_EQ(validate(QStringLiteral("tha,"), QStringLiteral("(the)")), pair("tha", "the"));
    EXPECT_EQ(validate(QStringLiteral("tha"), QStringLiteral("thaxyz")), pair("tha", "thaxyz"));  // extension by three
    EXPECT_EQ(validate(QStringLiteral("tha"), QStringLiteral("thawxyz")), std::nullopt);          // by four
    EXPECT_EQ(validate(QStringLiteral("tha"), QStringLiteral("tab")), std::nullopt);              // two edits on a short word
    EXPECT_EQ(validate(QStringLiteral("the"), QStringLiteral("thy")), std::nullopt);              // not an inserted word
    EXPECT_EQ(validate(QStringLiteral("kubernetes"), QStringLiteral("kubernetis")), pair("kubernetes", "kubernetis"));
    EXPECT_EQ(validate(QStringLiteral("a"), QStringLiteral("ab")), std::nullopt);                 // one character
    EXPECT_EQ(validate(longWord, longTarget), std::nullopt);                                      // 25 characters
    EXPECT_EQ(validate(QStringLiteral("ab"), QStringLiteral("a_b")), std::nullopt);               // not a plain word
    EXPECT_EQ(validate(QString::fromUtf8("Strasse"), QString::fromUtf8("Straße")), pair("Strasse", "Straße"));
    // Frequency: five occurrences may still be corrected, six never.
    EXPECT_EQ(validate(QStringLiteral("tha"), QStringLiteral("the"), QStringList(5, QStringLiteral("THA"))), pair("tha", "the"));
    EXPECT_EQ(validate(QStringLiteral("tha"), QStringLiteral("the"), QStringList(6, QStringLiteral("Tha"))), std::nullopt);
}

TEST(CorrectionPairDetection, SelectedWordTypedOver)
{
    const QStringList insertedTokens = D::tokenize(QStringLiteral("call Mark tomorrow"));
    const QSet<QString> inserted = insertedWordsOf(QStringLiteral("call Mark tomorrow"));
    EXPECT_EQ(D::extractSelectionReplacementSource(QStringLiteral(" Mark\n"), insertedTokens, inserted), QStringLiteral("Mark"));
    EXPECT_EQ(D::extractSelectionReplacementSource(QStringLiteral("Mark tomorrow"), insertedTokens, inserted), std::nullopt);
    EXPECT_EQ(D::extractSelectionReplacementSource(QStringLiteral("Marc"), insertedTokens, inserted), std::nullopt);
    EXPECT_EQ(D::detectSelectionReplacementCorrection(QStringLiteral("Mark"), QStringLiteral("Marc"), insertedTokens, inserted),
              pair("Mark", "Marc"));
    EXPECT_EQ(D::detectSelectionReplacementCorrection(QStringLiteral("Mark"), QStringLiteral("Marc B"), insertedTokens, inserted),
              std::nullopt);
}

TEST(CorrectionPairDetection, AmbiguousTokenDiffTeachesNothing)
{
    const QSet<QString> inserted = insertedWordsOf(QStringLiteral("tha cat amd dog"));
    // Two separate fixes and a word added: two candidates, so nothing.
    EXPECT_EQ(D::detectDiffBasedCorrection(D::tokenize(QStringLiteral("tha cat amd dog")),
                                           D::tokenize(QStringLiteral("the cat and dog too")), inserted),
              std::nullopt);
    EXPECT_EQ(D::detectDiffBasedCorrection(D::tokenize(QStringLiteral("tha cat amd dog")),
                                           D::tokenize(QStringLiteral("tha cat and dog too")), inserted),
              pair("amd", "and"));
}

}  // namespace
}  // namespace ploxen
