#include "platform/LanguageRecognizer.h"
#include "platform/NameTagger.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(LanguageRecognizer, Cld2NamesTheDominantLanguageOnlyWhenReliable)
{
    const LanguageRecognizer& recognizer = LanguageRecognizer::system();
    EXPECT_EQ(recognizer.dominantLanguage(QStringLiteral("Bitte fasse den Status kurz zusammen und nenne die offenen Risiken.")),
              QStringLiteral("de"));
    EXPECT_EQ(recognizer.dominantLanguage(QStringLiteral("Mark the decision as blocked until the privacy telemetry contract is approved.")),
              QStringLiteral("en"));
    EXPECT_EQ(recognizer.dominantLanguage(QString()), std::nullopt);
    EXPECT_EQ(recognizer.dominantLanguage(QStringLiteral("ok")), std::nullopt);
    // A lone surrogate is no valid text; it is read, not trusted.
    EXPECT_NO_FATAL_FAILURE(recognizer.dominantLanguage(QString(QChar(0xD800)) + QStringLiteral(" Hallo Welt")));
}

TEST(LanguageRecognizer, InMemoryDoubleAnswersFromItsTable)
{
    InMemoryLanguageRecognizer recognizer(QStringLiteral("en"));
    recognizer.setLanguage(QStringLiteral("Hallo"), QStringLiteral("de"));
    EXPECT_EQ(recognizer.dominantLanguage(QStringLiteral("Hallo")), QStringLiteral("de"));
    EXPECT_EQ(recognizer.dominantLanguage(QStringLiteral("else")), QStringLiteral("en"));
}

TEST(NameTagger, SystemTaggerFindsNoNamesAndTheDoubleFindsWholeWords)
{
    EXPECT_TRUE(NameTagger::system().taggedNames(QStringLiteral("anna lives in new york"), QStringLiteral("en")).isEmpty());
    InMemoryNameTagger tagger;
    tagger.addName(QStringLiteral("new york"), NameTagger::NameKind::placeName);
    tagger.addName(QStringLiteral("anna"), NameTagger::NameKind::personalName);
    const auto names = tagger.taggedNames(QStringLiteral("anna lives in new york, not in annapolis"), std::nullopt);
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0], (NameTagger::TaggedName{0, 4, NameTagger::NameKind::personalName}));
    EXPECT_EQ(names[1], (NameTagger::TaggedName{14, 22, NameTagger::NameKind::placeName}));
}

}  // namespace
}  // namespace ploxen
