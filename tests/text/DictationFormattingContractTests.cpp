/*
 * Checks the repair that quotes a letter and the name it is said to be in, the helper that tidies
 * such a name, and the way the rule texts join into one prompt. The repairs are compared on exact
 * output; the prompt checks guard separators and line counts.
 */
#include "text/DictationFormattingContract.h"

#include "text/TextPolisherPromptTexts.h"

#include "TextCaseTable.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(DictationFormattingContract, LetterInNameReferencesAreQuoted)
{
    // Letter and target get a capital and straight quotes, which also replace curly ones. A
    // one-letter target such as "b" is left alone, and "the" has to be a word of its own, so
    // "bathe s in water" stays.
    testing::expectTextCases(&DictationFormattingContract::repairObviousLetterNameQuoteReferences,
                             {
                                 {"Das s in ulsine ist stumm", "Das \"S\" in \"Ulsine\" ist stumm"},
                                 {"the r of tarvo", "the \"R\" of \"Tarvo\""},
                                 {"Das „s“ in „Ulsine“", "Das \"S\" in \"Ulsine\""},
                                 {"the e in eBook", "the \"E\" in \"eBook\""},
                                 {"the a in b", "the a in b"},
                                 {"bathe s in water", "bathe s in water"},
                                 {"the r of tarvo and das d von delvine", "the \"R\" of \"Tarvo\" and das \"D\" von \"Delvine\""},
                             });
}

TEST(DictationFormattingContract, QuotedReferenceTargetsGetACapitalOnlyWhenTheyHaveNone)
{
    // A capital further inside the name blocks the change, so "eBook" keeps its small first
    // letter; blank input gives an empty text.
    testing::expectTextCases(&DictationFormattingContract::canonicalQuotedReferenceTarget,
                             {{"  ulsine \n", "Ulsine"}, {" über ", "Über"}, {"eBook", "eBook"}, {" McLeod ", "McLeod"}, {"  ", ""}});
}

TEST(DictationFormattingContract, RuleTextsComposeWithoutExtraSeparators)
{
    using namespace DictationFormattingContract;
    const QString local = localCompactRules();
    EXPECT_EQ(local, preservationRules() + QLatin1Char('\n') + multilingualFormattingRules() + QLatin1Char('\n') + plainTextSafetyRules()
                         + QStringLiteral("\nKeep cleanup meaning-preserving. Fix only what is clearly broken or clearly implied by "
                                          "the dictated sentence."));
    EXPECT_TRUE(local.endsWith(QStringLiteral("dictated sentence.")));
    // The parts are joined by a line break placed between them, so one that brought its own would
    // leave a blank line in the prompt.
    for (const QString& text : {preservationRules(), multilingualFormattingRules(), plainTextSafetyRules(), contextualCompactRules(),
                                thoughtAwareCompactRules()}) {
        EXPECT_FALSE(text.startsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\n'))) << text.toStdString();
    }
    // Counting lines shows when a rule is dropped, split or run into its neighbour.
    EXPECT_EQ(plainTextSafetyRules().split(QLatin1Char('\n')).size(), 8);
    EXPECT_EQ(contextualCompactRules().split(QLatin1Char('\n')).size(), 13);
    EXPECT_EQ(contextualCompactRules(), TextPolisherPromptTexts::contextualCompactRules());

    DictationContextProfile profile;
    EXPECT_EQ(localContextPrompt(profile), local + QStringLiteral("\n\n") + profile.compactContract());
}

}  // namespace
}  // namespace ploxen
