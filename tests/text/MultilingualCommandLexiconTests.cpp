#include "text/MultilingualCommandLexicon.h"

#include <gtest/gtest.h>

using namespace ploxen;
namespace Lexicon = ploxen::MultilingualCommandLexicon;

namespace {

TEST(MultilingualCommandLexicon, ListsAndTheirTest)
{
    EXPECT_EQ(Lexicon::researchPhrases().size(), 27);
    EXPECT_EQ(Lexicon::fileSearchPhrases().size(), 73);
    EXPECT_EQ(Lexicon::fetchPhrases().size(), 38);
    const QString lookUp = QStringLiteral("please look up the opening hours");
    EXPECT_TRUE(Lexicon::containsAny(lookUp, Lexicon::researchPhrases()));
    EXPECT_TRUE(Lexicon::containsAny(lookUp, Lexicon::fetchPhrases()));
    EXPECT_TRUE(Lexicon::containsAny(QStringLiteral("where is my tax form"), Lexicon::fileSearchPhrases()));
    EXPECT_FALSE(Lexicon::containsAny(QString(), Lexicon::researchPhrases()));
    EXPECT_FALSE(Lexicon::containsAny(lookUp, {}));
}

}  // namespace
