#include "text/ProperNounRecognizer.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Records the language it was handed, so the test sees the recogniser's answer reach the tagger.
class LanguageRecordingTagger final : public NameTagger {
public:
    QList<TaggedName> taggedNames(const QString& text, const std::optional<QString>& language) const override
    {
        seenLanguage = language;
        return inner.taggedNames(text, language);
    }
    InMemoryNameTagger inner;
    mutable std::optional<QString> seenLanguage;
};

TEST(ProperNounRecognizer, CapitalisesTaggedNamesWordByWord)
{
    InMemoryLanguageRecognizer recognizer(QStringLiteral("en"));
    LanguageRecordingTagger tagger;
    tagger.inner.addName(QStringLiteral("new york"), NameTagger::NameKind::placeName);
    tagger.inner.addName(QStringLiteral("anna"), NameTagger::NameKind::personalName);
    tagger.inner.addName(QStringLiteral("NEW york"), NameTagger::NameKind::placeName);
    EXPECT_EQ(ProperNounRecognizer::normalize(QStringLiteral("  anna flies to new york  "), recognizer, tagger),
              QStringLiteral("Anna flies to New York"));
    EXPECT_EQ(tagger.seenLanguage, QStringLiteral("en"));
    // Only first letters are raised; nothing is lowered.
    EXPECT_EQ(ProperNounRecognizer::normalize(QStringLiteral("visit NEW york"), recognizer, tagger), QStringLiteral("visit NEW York"));
}

TEST(ProperNounRecognizer, BlankTextsStayAndOtherTextsAreTrimmed)
{
    InMemoryLanguageRecognizer recognizer;
    InMemoryNameTagger tagger;
    EXPECT_EQ(ProperNounRecognizer::normalize(QStringLiteral("   "), recognizer, tagger), QStringLiteral("   "));
    EXPECT_EQ(ProperNounRecognizer::normalize(QString(), recognizer, tagger), QString());
    EXPECT_EQ(ProperNounRecognizer::normalize(QStringLiteral(" kein name hier "), recognizer, tagger), QStringLiteral("kein name hier"));
    EXPECT_EQ(ProperNounRecognizer::normalize(QStringLiteral(" real tagger "), LanguageRecognizer::system(), NameTagger::system()),
              QStringLiteral("real tagger"));
}

}  // namespace
}  // namespace ploxen
