/*
 * Pins down the rules that decide whether a dictation gets a cloud cleanup, with what route,
 * prompt and input text, and whether the cleaned candidate may replace the local text. Most tests
 * walk a table of rows through static policy functions and name the failing row in the message, so
 * a changed threshold shows up as one row. The boundary rows stand in pairs on both sides of a
 * limit. The tests share no state and may run in any order; the last one repeats a few of the
 * checks through the policy object the polisher uses.
 */
#include "text/CloudDictationCleanupPolicy.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "text/DictationFormattingContract.h"
#include "text/PolishPolicies.h"
#include "text/UserInputBuilder.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ploxen {
namespace {

using CloudCleanupMode = CloudDictationPostProcessingMode;
namespace CloudCleanup = CloudDictationCleanupPolicy;

// With no mode the enabled flag alone decides between the first two rows; with a mode the flag has
// no say, as quality runs with it off and fast stays out with it on. Quality takes 4 to 159 words,
// so 3 and 160 are the first counts outside.
TEST(CloudDictationCleanupPolicy, ShortCleanupRunsByModeWordsAndCues)
{
    struct Row {
        std::optional<CloudCleanupMode> mode;
        bool enabled;
        // Handed over apart from the text and not counted from it: the plain sentence has 8 words
        // but stands for counts from 3 to 160. A row therefore tests the limit on the number,
        // while the text matters for its cues and for being blank.
        int words;
        QString text;
        bool longCleanup;
        bool expected;
    };
    const QString plain = QStringLiteral("send the report to the team today please");
    const QString listCommand = QStringLiteral("milk, eggs, bread and butter as a list");
    // Balanced needs a reason to run: at 10 words the plain sentence is left alone and the one
    // asking for a list is cleaned, while 24 words are enough without any cue. A long cleanup
    // already chosen, or a text of white space, rules the short one out even at a fitting word
    // count.
    const Row rows[] = {
        {std::nullopt, false, 10, plain, false, false},
        {std::nullopt, true, 10, plain, false, true},
        {CloudCleanupMode::quality, false, 3, plain, false, false},
        {CloudCleanupMode::quality, false, 4, plain, false, true},
        {CloudCleanupMode::quality, false, 159, plain, false, true},
        {CloudCleanupMode::quality, false, 160, plain, false, false},
        {CloudCleanupMode::quality, false, 10, plain, true, false},
        {CloudCleanupMode::quality, false, 10, QStringLiteral("  \n "), false, false},
        {CloudCleanupMode::balanced, false, 10, plain, false, false},
        {CloudCleanupMode::balanced, false, 10, listCommand, false, true},
        {CloudCleanupMode::balanced, false, 24, plain, false, true},
        {CloudCleanupMode::fast, true, 30, plain, false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CloudCleanup::shouldRunShortCleanup(true, true, false, row.longCleanup, row.text, row.words, row.mode, row.enabled),
                  row.expected)
            << row.words << " words: " << row.text.toStdString();
    }
    // From here each of the first three arguments is turned round once while the rest would pass:
    // quality at 10 words runs in the table above. Each one must be able to stop the cleanup by
    // itself. The enabled flag is left to its default, which quality does not depend on.
    EXPECT_FALSE(CloudCleanup::shouldRunShortCleanup(false, true, false, false, plain, 10, CloudCleanupMode::quality));
    EXPECT_FALSE(CloudCleanup::shouldRunShortCleanup(true, false, false, false, plain, 10, CloudCleanupMode::quality));
    EXPECT_FALSE(CloudCleanup::shouldRunShortCleanup(true, true, true, false, plain, 10, CloudCleanupMode::quality));
}

// The two answers may both be false but are not both true in any row, since a dictation delivered
// at once cannot also wait for a cleanup. A row checks both functions with the same input, so
// moving a limit in one of them without the other shows here.
TEST(CloudDictationCleanupPolicy, AutomaticCleanupAndUltraFastDeliveryMirrorEachOther)
{
    struct Row {
        CloudCleanupMode mode;
        // Missing, negative and NaN durations all occur; with 20 plain words in quality the three
        // give the same answer, ultra-fast delivery.
        std::optional<double> seconds;
        int words;
        QString text;
        bool cleanup;
        bool ultraFast;
    };
    const QString plain = QStringLiteral("send the report to the team today please");
    const QString repair = QStringLiteral("meet at the office, no wait, at the station");
    const QString listCommand = QStringLiteral("milk, eggs, bread and butter as a list");
    // A known duration outweighs the word count in fast mode: 40 words in 14.9 s are still
    // ultra-fast, while a single word in 15.0 s is not. Without a duration the words decide, 27
    // being the last count that passes. In quality a spoken repair or a list request turns a 10 s
    // dictation from ultra-fast to cleanup. Blank text gets neither.
    const Row rows[] = {
        {CloudCleanupMode::quality, 16.0, 12, plain, true, false},
        {CloudCleanupMode::quality, 10.0, 12, plain, false, true},
        {CloudCleanupMode::quality, 10.0, 12, repair, true, false},
        {CloudCleanupMode::quality, std::nullopt, 28, plain, true, false},
        {CloudCleanupMode::quality, std::nullopt, 27, plain, true, false},
        {CloudCleanupMode::quality, std::nullopt, 20, plain, false, true},
        {CloudCleanupMode::quality, std::nullopt, 20, listCommand, true, false},
        {CloudCleanupMode::quality, -3.0, 20, plain, false, true},
        {CloudCleanupMode::quality, std::nan(""), 20, plain, false, true},
        {CloudCleanupMode::quality, 10.0, 3, plain, false, true},
        {CloudCleanupMode::balanced, 40.0, 10, plain, false, false},
        {CloudCleanupMode::balanced, 10.0, 24, plain, true, false},
        {CloudCleanupMode::balanced, 10.0, 10, listCommand, true, false},
        {CloudCleanupMode::fast, 14.9, 40, plain, false, true},
        {CloudCleanupMode::fast, 15.0, 1, plain, false, false},
        {CloudCleanupMode::fast, std::nullopt, 27, plain, false, true},
        {CloudCleanupMode::fast, std::nullopt, 28, plain, false, false},
        {CloudCleanupMode::quality, 5.0, 6, QStringLiteral("   "), false, false},
    };
    for (const Row& row : rows) {
        const std::string label = row.text.toStdString() + " words=" + std::to_string(row.words);
        EXPECT_EQ(CloudCleanup::shouldRunAutomaticCloudCleanup(true, true, false, row.text, row.words, row.seconds, row.mode), row.cleanup)
            << label;
        EXPECT_EQ(CloudCleanup::shouldUseUltraFastDelivery(true, true, false, row.text, row.words, row.seconds, row.mode), row.ultraFast)
            << label;
    }
    // Walks the eight combinations of the three flags. The inputs would pass on their own merits,
    // 30 s and 40 words lying beyond the 16 s row that is cleaned and 3 s lying below the 14.9 s
    // row that is ultra-fast, so a false here comes from the flags.
    for (bool plainFn : {false, true}) {
        for (bool cloud : {false, true}) {
            for (bool utility : {false, true}) {
                // The one combination the table above runs with, where a true answer is possible.
                if (plainFn && cloud && !utility)
                    continue;
                EXPECT_FALSE(CloudCleanup::shouldRunAutomaticCloudCleanup(plainFn, cloud, utility, plain, 40, 30.0, CloudCleanupMode::quality));
                EXPECT_FALSE(CloudCleanup::shouldUseUltraFastDelivery(plainFn, cloud, utility, plain, 5, 3.0, CloudCleanupMode::fast));
            }
        }
    }
}

// A usable duration picks the tier and the words are then ignored for it: 29.99 s with 500 words
// is short, 60 s with one word is long. Without one the words pick it: up to 79 short, 80 to 180
// medium, from 181 long. The word count still sizes the token budget in either case.
TEST(CloudDictationCleanupPolicy, RouteTiersAndBudgets)
{
    using Tier = CloudDictationCleanupTier;
    struct Row {
        std::optional<double> seconds;
        int words;
        Tier tier;
        double timeout;
        qint64 tokens;
    };
    // The long rows fit 96 tokens plus 5 a word, held between 192 and 1024: 30 words give 246 and
    // 181 give 1001, while 1 word would give 101 and is raised to 192, and 400 would give 2096 and
    // is cut to 1024. A duration of -1 counts as missing, or its 90 words would land in the short
    // tier instead of medium.
    const Row rows[] = {
        {std::nullopt, 10, Tier::shortTier, 1.8, 64},   {std::nullopt, 5, Tier::shortTier, 1.8, 64},
        {std::nullopt, 79, Tier::shortTier, 1.8, 160},  {std::nullopt, 80, Tier::medium, 6.0, 320},
        {std::nullopt, 180, Tier::medium, 6.0, 320},    {std::nullopt, 181, Tier::longTier, 6.0, 1001},
        {29.99, 500, Tier::shortTier, 1.8, 160},        {30.0, 10, Tier::medium, 6.0, 98},
        {40.0, 70, Tier::medium, 6.0, 320},             {60.0, 1, Tier::longTier, 6.0, 192},
        {90.0, 30, Tier::longTier, 6.0, 246},           {90.0, 400, Tier::longTier, 6.0, 1024},
        {-1.0, 90, Tier::medium, 6.0, 320},             {std::nan(""), 200, Tier::longTier, 6.0, 1024},
        {std::nullopt, 40, Tier::shortTier, 1.8, 160},
    };
    for (const Row& row : rows) {
        // The whole route is compared at once, so the preset is checked in every row too: it is
        // the same for all tiers. In the message a missing duration prints as -99 s.
        const CloudDictationCleanupRoute route = CloudCleanup::route(row.seconds, row.words);
        EXPECT_EQ(route, (CloudDictationCleanupRoute{row.tier, CloudTextPreset::groqGPTOSS120B, row.timeout, row.tokens}))
            << row.words << " words, " << row.seconds.value_or(-99) << " s";
    }
    // The three values fit 96 tokens plus 1.8 a word with a ceiling of 256: 20 words give 96 + 36
    // = 132, and 100 words would give 276 but stop at 256.
    EXPECT_EQ(CloudCleanup::tokenBudget(0), 96);
    EXPECT_EQ(CloudCleanup::tokenBudget(20), 132);
    EXPECT_EQ(CloudCleanup::tokenBudget(100), 256);
}

// A snapshot whose text before the cursor is the one thing a test varies. The fixed application
// name and capture method come back in the prompt as its APP and CAPTURE_METHOD parts; the other
// texts stay empty so that they add no part.
CursorContextSnapshot cloudPolicyContext(const QString& before)
{
    return CursorContextSnapshot(QStringLiteral("Mail"), std::nullopt, QString(), CursorContextCaptureMethod::accessibilityCursorRange,
                                 before, QString(), QString(), QString(), false);
}

TEST(CloudDictationCleanupPolicy, PromptsAreAssembledFromTheContractTexts)
{
    const QString base = CloudCleanup::systemPrompt();
    // The rule texts are fetched from the contract and not copied here, so rewording a rule there
    // leaves this test green, while leaving a rule out or changing the order of the blocks breaks
    // it.
    EXPECT_TRUE(base.startsWith(QStringLiteral("You are a real-time dictation cleanup engine. Return paste-ready plain text only.\n")
                                + DictationFormattingContract::preservationRules() + QStringLiteral("\nFix obvious")));
    EXPECT_TRUE(base.contains(QStringLiteral("self-corrections.\n") + DictationFormattingContract::multilingualFormattingRules()
                              + QLatin1Char('\n') + DictationFormattingContract::plainTextSafetyRules()
                              + QStringLiteral("\nDefault to natural paragraphs")));
    EXPECT_TRUE(base.endsWith(QStringLiteral("only when necessary.")));
    EXPECT_EQ(CloudCleanup::systemPrompt(std::nullopt), base);
    EXPECT_EQ(CloudCleanup::formattingGuidance(), DictationFormattingContract::multilingualFormattingRules());

    DictationContextProfile profile;
    // Passing a profile, even a default one, swaps the whole prompt for a shorter one built on the
    // compact rules; it is not the base prompt with something added. Equality on the full text
    // also guards the blank lines between its blocks.
    const QString withProfile = CloudCleanup::systemPrompt(profile);
    EXPECT_EQ(withProfile, QStringLiteral("You clean dictation fast. Return paste-ready text only.\n")
                               + DictationFormattingContract::contextualCompactRules() + QStringLiteral("\n\n")
                               + profile.compactContract()
                               + QStringLiteral("\n\nOUTPUT SAFETY:\n- Never output INTENT, MODE, DONE, CONTEXT PROFILE, "
                                                "explanations, alternatives, or prompt scaffolding."));

    // The dictated text is trimmed before it goes into the block, and without a context the prompt
    // is just what the input builder makes.
    EXPECT_EQ(CloudCleanup::userPrompt(QStringLiteral("  hello there \n"), std::nullopt),
              UserInputBuilder::buildUserInputBlock(QStringLiteral("hello there"), std::nullopt));
    // Only the five fixed parts when every optional context field is empty.
    const QString bare = CloudCleanup::userPrompt(QStringLiteral("hello"), cloudPolicyContext(QString()));
    // Drops the first line, which stands before the parts separated by blank lines. Without any
    // line break indexOf gives -1, so the cut starts at 0 and the text is kept whole.
    const QString body = bare.mid(bare.indexOf(QLatin1Char('\n')) + 1);
    const QStringList parts = body.split(QStringLiteral("\n\n"));
    // Has to stop the test when it fails, because the lines below index into the list.
    ASSERT_EQ(parts.size(), 5) << body.toStdString();
    EXPECT_TRUE(parts[0].startsWith(QStringLiteral("DICTATED_TEXT is the source of truth.")));
    EXPECT_EQ(parts[2], QStringLiteral("APP: Mail"));
    EXPECT_EQ(parts[3], QStringLiteral("CAPTURE_METHOD: ax_cursor_range"));
    EXPECT_EQ(parts[4], QStringLiteral("DICTATED_TEXT:\nhello"));
    // A filled field adds its own part just ahead of the dictated text. The space after the comma
    // is kept, as it belongs to what stands before the cursor.
    const QString withBefore = CloudCleanup::userPrompt(QStringLiteral("hello"), cloudPolicyContext(QStringLiteral("Dear Ann, ")));
    EXPECT_TRUE(withBefore.contains(QStringLiteral("\n\nBEFORE_CURSOR:\nDear Ann, \n\nDICTATED_TEXT:\nhello")));

    // The estimate is a quarter of the characters of both prompts together, rounded down once
    // after adding. Dividing each size by itself could come out one lower.
    EXPECT_EQ(CloudCleanup::promptTokensEstimate(QStringLiteral("hello"), std::nullopt, std::nullopt),
              int((base.size() + CloudCleanup::userPrompt(QStringLiteral("hello"), std::nullopt).size()) / 4));
}

// A candidate may put into list form what the source already enumerates, but may not invent
// structure: three items from three comma-separated words pass, a fourth item, a list made out of
// prose, or an added heading does not. An empty source gives nothing to judge by and rejects
// nothing.
TEST(CloudDictationCleanupPolicy, StructuredCandidatesNeedSupportInTheSource)
{
    struct Row {
        const char* source;
        const char* candidate;
        bool rejected;
    };
    // The Japanese row shows the limit of the support test: its items are separated by the
    // ideographic comma, which does not count as an enumeration here, so even a faithful list is
    // turned down.
    const Row rows[] = {
        {"- milk\n- eggs", "- milk\n- eggs", false},
        {"milk, eggs, bread", "- milk\n- eggs\n- bread", false},
        {"milk, eggs, bread", "- milk\n- eggs\n- bread\n- butter", true},
        {"We should call the bank tomorrow and then ask about the loan.", "- Call the bank tomorrow\n- Ask about the loan", true},
        {"milk, eggs, bread", "Tasks:\n- milk\n- eggs\n- bread", true},
        {"We met the client and it went well.", "Summary\nWe met the client and it went well.", true},
        {"We met the client and it went well.", "We met the client, and it went well.", false},
        {"", "- milk\n- eggs", false},
        {"- milk\n- eggs\nand some bread", "- milk\n- eggs\n- bread", false},
        {"お茶、ご飯、味噌", "- お茶\n- ご飯\n- 味噌", true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CloudCleanup::shouldRejectStructuredCleanupCandidate(QString::fromUtf8(row.source), QString::fromUtf8(row.candidate)),
                  row.rejected)
            << row.source << " -> " << row.candidate;
    }
}

// These are the helpers for judging structure: what a text shows as headings and list items, and
// whether plain text reads as a bare list of items.
TEST(CloudDictationCleanupPolicy, StructureEvidenceAndItemOnlyLists)
{
    const auto evidence = CloudCleanup::documentStructureEvidence(QStringLiteral("## Next steps\n- call Ann\n- send the deck\n\nThanks."));
    EXPECT_EQ(evidence.lineListItemCount, 2);
    EXPECT_EQ(evidence.listItemCount, 2);
    EXPECT_TRUE(evidence.hasHeading);
    EXPECT_EQ(evidence.headingAnchors, QSet<QString>{QStringLiteral("next steps")});
    EXPECT_EQ(CloudCleanup::documentStructureEvidence(QStringLiteral("  \n ")), CloudCleanup::DocumentStructureEvidence{});
    // Bullets within a line need company: two of them count as two items, a lone one as none,
    // since it may be mere punctuation. The words before the first bullet are no item.
    EXPECT_EQ(CloudCleanup::documentStructureEvidence(QStringLiteral("buy • milk • eggs")).listItemCount, 2);
    EXPECT_EQ(CloudCleanup::documentStructureEvidence(QStringLiteral("buy • milk")).listItemCount, 0);

    // Headings are compared by an anchor without markup, closing colon, capitals or umlaut dots,
    // so a restyled heading still matches its source. A heading made of nothing but dashes keeps
    // them instead of becoming empty.
    EXPECT_EQ(CloudCleanup::normalizedHeadingAnchor(QStringLiteral("**Nächste Schritte:**")), QStringLiteral("nachste schritte"));
    EXPECT_EQ(CloudCleanup::normalizedHeadingAnchor(QStringLiteral("### ---")), QStringLiteral("---"));

    struct Row {
        const char* text;
        // The item count the caller expects, passed in and not derived from the text: the row with
        // a colon says 3 though its text holds a single comma.
        int expected;
        bool looksLikeList;
    };
    // Conservative means that doubt answers no. Two items are too few and nine too many, one item
    // of two words is accepted but two among four are not, and a colon or an abbreviation inside
    // the text spoils it, while a closing full stop does not.
    const Row rows[] = {
        {"milk, eggs, bread", 3, true},
        {"milk, eggs, brown bread", 3, true},
        {"milk, eggs, brown bread, whole oats", 4, false},
        {"milk, eggs", 2, false},
        {"milk, eggs, bread.", 3, true},
        {"milk, eggs: bread", 3, false},
        {"milk, e.g. eggs, bread", 3, false},
        {"お茶、ご飯、味噌", 3, false},
        {"one, two, three, four, five, six, seven, eight, nine", 9, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CloudCleanup::looksLikeConservativeItemOnlyList(QString::fromUtf8(row.text), row.expected), row.looksLikeList) << row.text;
}

// Short sources are exempt from the measures, but an empty candidate is rejected at any length of
// a source that has words. An empty source rejects nothing.
TEST(CloudDictationCleanupPolicy, MeaningLossByTokenRatioEndingAndCoverage)
{
    struct Row {
        const char* source;
        const char* candidate;
        bool rejected;
    };
    // The two coverage rows share 3 of 12 source words or little more and both keep the last
    // three, so the ratio decides: 11 tokens of 12 are 0.92 and pass, 10 of 12 are 0.83, below
    // 0.85, and fail. In the ending row "juliet" and "kilo" are gone and "lima" is left.
    const Row rows[] = {
        {"alpha bravo charlie delta echo foxtrot golf", "alpha", false},  // 7 tokens: never by the measures
        {"alpha bravo charlie delta echo foxtrot golf", "", true},
        {"alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima", "alpha bravo charlie delta echo foxtrot", true},
        {"alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo",
         "alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo", false},
        // 12 tokens, the last three meaning tokens dropped two of three, ratio 10/12 < 0.95.
        {"alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima",
         "alpha bravo charlie delta echo foxtrot golf hotel india lima", true},
        // The same loss at a ratio of 0.95 or more is not an ending loss.
        {"alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike november oscar papa quebec romeo sierra tango",
         "alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike november oscar papa quebec romeo tango x", false},
        // Coverage below 0.55 with a ratio below 0.85.
        {"alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima",
         "zulu yankee xray whiskey victor uniform tango sierra juliet kilo lima", false},
        {"alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima",
         "zulu yankee xray whiskey victor uniform tango juliet kilo lima", true},
        {"", "anything", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CloudCleanup::shouldRejectMeaningLossCleanupCandidate(QString::fromUtf8(row.source), QString::fromUtf8(row.candidate)),
                  row.rejected)
            << row.source << " -> " << row.candidate;
    }
    // Tokens are lower-cased and known slips are mapped to the intended word first, so correcting
    // one does not look like lost meaning. Both spellings of the brand become the same token for
    // that reason. The sharp s is no token character: "straße" falls into "stra" and "e".
    EXPECT_EQ(CloudCleanup::normalizedWordTokens(QStringLiteral("Ges ist dassass, Ploxen & Tuskbell straße")),
              (QStringList{QStringLiteral("es"), QStringLiteral("ist"), QStringLiteral("dass"), QStringLiteral("tuskel"),
                           QStringLiteral("tuskel"), QStringLiteral("stra"), QStringLiteral("e")}));
    // Meaning tokens leave out function words, single letters and fillers such as "okay", so
    // losing those costs a candidate nothing in this list.
    EXPECT_EQ(CloudCleanup::normalizedMeaningTokens(QStringLiteral("Ich und du, a b okay Wagen")), QStringList{QStringLiteral("wagen")});
}

TEST(CloudDictationCleanupPolicy, GermanEmailRegressionIsRejected)
{
    const QString source = QStringLiteral("Hilf mir eine E-Mail an den DJ zu schreiben, wir feiern von 1 oder 2 Uhr in der Villa");
    EXPECT_TRUE(CloudCleanup::candidateRegressesGermanEmailDJCleanup(source, QStringLiteral("Hilf mir eine E-Mail. Tuscany ist schön.")));
    // This candidate and the next differ in the time phrase alone: replacing "1 oder 2 Uhr" by
    // midnight is a regression, keeping the hours is not.
    EXPECT_TRUE(CloudCleanup::candidateRegressesGermanEmailDJCleanup(source, QStringLiteral("Wir feiern ab Mitternacht in der Villa.")));
    EXPECT_FALSE(CloudCleanup::candidateRegressesGermanEmailDJCleanup(source, QStringLiteral("Wir feiern von 1 oder 2 Uhr in der Villa.")));
    // The source has to fit as well: the same stray word is let through when the dictation is a
    // plain request without the e-mail or the hours.
    EXPECT_FALSE(CloudCleanup::candidateRegressesGermanEmailDJCleanup(QStringLiteral("Schreib dem DJ bitte"), QStringLiteral("Tuscany")));
    EXPECT_TRUE(CloudCleanup::shouldRejectMeaningLossCleanupCandidate(source, QStringLiteral("Liste:\n- DJ\n- Villa")));
}

// The candidate loses in two ways: by scoring at least two artefacts more than the deterministic
// text, or by scoring no better than the raw text where the deterministic one did improve on it.
TEST(CloudDictationCleanupPolicy, DeterministicTextIsPreferredWhenTheCandidateHasMoreArtefacts)
{
    struct Row {
        const char* raw;
        const char* deterministic;
        const char* candidate;
        bool preferDeterministic;
    };
    // The third row has a clean raw text, so there was nothing to improve, and one leftover repair
    // in the candidate is below the margin of two: the candidate stays. In the second row the
    // deterministic text still holds the repair and has no lead to defend.
    const Row rows[] = {
        {"meet at 3, wait no, at 4", "Meet at 4.", "Meet at 3, wait, no, at 4.", true},
        {"meet at 3 wait no at 4", "Meet at 3, wait no, at 4.", "Meet at 3, no wait, at 4.", false},
        {"meet at 4", "meet at 4", "Meet at 3, wait no, at 4.", false},
        {"meet at 3 wait no at 4", "Meet at 4.", "Meet at 4.", false},
        {"", "Meet at 4.", "Wait no.", false},
        // Deterministic 2, candidate 4: two more than the deterministic text.
        {"x", "ges wait no", "wait no, no wait, ges", true},
        // Deterministic 1 below raw 3, candidate 3 reaches the raw score.
        {"helf mir 1e e-mail", "ges.", "wait no ges.", true},
        {"a b", "ges.", "wait no.", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CloudCleanup::shouldPreferDeterministicCleanup(QString::fromUtf8(row.raw), QString::fromUtf8(row.deterministic),
                                                           QString::fromUtf8(row.candidate)),
                  row.preferDeterministic)
            << row.deterministic << " / " << row.candidate;
    }
}

// Misheard spellings are replaced as whole words in any case, so a longer word that merely begins
// like one stays as it is.
TEST(CloudDictationCleanupPolicy, BrandRepairKeepsDeveloperLiterals)
{
    struct Row {
        const char* text;
        const char* expected;
    };
    // One developer literal protects the whole text and not just itself: with a bundle identifier,
    // a path or a build tool in the sentence, even the misheard name elsewhere in it is left
    // alone.
    const Row rows[] = {
        {"I love ploxen.", "I love Ploxen."},
        {"TUSKEL and tuskbell, Tuscal or tusker", "Ploxen and Ploxen, Ploxen or Ploxen"},
        {"Open com.ploxen.app settings in Tuscal", "Open com.ploxen.app settings in Tuscal"},
        {"see /opt/Ploxen/bin and tusker", "see /opt/Ploxen/bin and tusker"},
        {"build PloxenTests with xcodebuild", "build PloxenTests with xcodebuild"},
        {"compile it with gcc for tusker", "compile it with gcc for tusker"},
        {"Tuskeling is not the brand", "Tuskeling is not the brand"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CloudCleanup::repairTuskelBrandConfusion(QString::fromUtf8(row.text)), QString::fromUtf8(row.expected)) << row.text;
}

TEST(CloudDictationCleanupPolicy, InputLaneIsOnlyTakenFromTheEnvironmentForAdministratorsInQuality)
{
    using Lane = CloudDictationCleanupInputLane;
    namespace Lanes = CloudDictationCleanupInputLanes;
    struct Row {
        bool admin;
        CloudCleanupMode mode;
        std::optional<QString> environment;
        Lane expected;
    };
    // Both conditions have to hold before the environment is looked at; the first two rows each
    // miss one. The value is trimmed and compared without case, and an unknown one falls back to
    // the current lane.
    const Row rows[] = {
        {false, CloudCleanupMode::quality, QStringLiteral("raw"), Lane::current},
        {true, CloudCleanupMode::balanced, QStringLiteral("raw"), Lane::current},
        {true, CloudCleanupMode::quality, QStringLiteral("  RAW \n"), Lane::raw},
        {true, CloudCleanupMode::quality, QStringLiteral("Minimal"), Lane::minimal},
        {true, CloudCleanupMode::quality, QStringLiteral("other"), Lane::current},
        {true, CloudCleanupMode::quality, std::nullopt, Lane::current},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Lanes::resolvedForRuntime(row.admin, row.mode, row.environment, std::nullopt), row.expected)
            << row.environment.value_or(QStringLiteral("<none>")).toStdString();

    // Has to exist before the call, so that the message is logged while it is capturing.
    test::LogCapture log;
    // A blank environment value counts as none, and the persisted lane behind it is not obeyed but
    // reported once, so an old setting cannot change the input unnoticed.
    EXPECT_EQ(Lanes::resolvedForRuntime(true, CloudCleanupMode::quality, QStringLiteral(" "), QStringLiteral("raw")), Lane::current);
    EXPECT_EQ(log.count({QStringLiteral("[TextPolisher] Ignoring persisted cloud cleanup input lane 'raw'; deterministic-first "
                                        "current lane is production default")}),
              1);

    // Three different letters stand for the three texts, so a mix-up of arguments would be seen:
    // the current lane takes the last, raw the first and minimal the middle one.
    EXPECT_EQ(Lanes::sourceText(Lane::current, QStringLiteral("r"), QStringLiteral("p"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(Lanes::sourceText(Lane::raw, QStringLiteral("r"), QStringLiteral("p"), QStringLiteral("d")), QStringLiteral("r"));
    EXPECT_EQ(Lanes::sourceText(Lane::minimal, QStringLiteral("r"), QStringLiteral("p"), QStringLiteral("d")), QStringLiteral("p"));
}

// Every refusal changes one argument of the first accepted call, which shows that each condition
// is needed by itself.
TEST(CloudDictationCleanupPolicy, CursorContextOnlyForAdministratorsInQualityWithAContextPreset)
{
    EXPECT_TRUE(CloudQualityContextMVPPolicy::shouldAttachCursorContext(true, true, CloudCleanupMode::quality, CloudTextPreset::groqGPTOSS120B));
    EXPECT_TRUE(
        CloudQualityContextMVPPolicy::shouldAttachCursorContext(true, true, CloudCleanupMode::quality, CloudTextPreset::openAIManagedGPT54Mini));
    EXPECT_FALSE(CloudQualityContextMVPPolicy::shouldAttachCursorContext(true, true, CloudCleanupMode::quality, CloudTextPreset::groqLlama70B));
    EXPECT_FALSE(CloudQualityContextMVPPolicy::shouldAttachCursorContext(false, true, CloudCleanupMode::quality, CloudTextPreset::groqGPTOSS120B));
    EXPECT_FALSE(CloudQualityContextMVPPolicy::shouldAttachCursorContext(true, false, CloudCleanupMode::quality, CloudTextPreset::groqGPTOSS120B));
    EXPECT_FALSE(CloudQualityContextMVPPolicy::shouldAttachCursorContext(true, true, CloudCleanupMode::balanced, CloudTextPreset::groqGPTOSS120B));
}

// The polisher reaches these checks through its policies: the real ones, not the safe-side defaults.
TEST(CloudDictationCleanupPolicy, ThePolisherPoliciesJudgeWithTheseChecks)
{
    const PolishPolicies policies;
    // The calls go through the interface, as the comment above requires: a check the policies did
    // not override would answer with its default here.
    const PolishPolicyServices& services = policies;
    EXPECT_FALSE(services.shouldRejectMeaningLossCleanupCandidate(QStringLiteral("we met the client and it went well"),
                                                                  QStringLiteral("We met the client, and it went well.")));
    EXPECT_TRUE(services.shouldRejectStructuredCleanupCandidate(QStringLiteral("We should call the bank tomorrow."),
                                                                QStringLiteral("- Call the bank\n- tomorrow")));
    EXPECT_TRUE(services.shouldPreferDeterministicCleanup(QStringLiteral("at 3 wait no at 4"), QStringLiteral("At 4."),
                                                          QStringLiteral("At 3, wait no, at 4.")));
    EXPECT_EQ(services.repairBrandConfusion(QStringLiteral("Open tuskel")), QStringLiteral("Open Ploxen"));
    // With no duration the 90 words choose the medium tier, so this compares a route that depends
    // on the word count being passed on.
    EXPECT_EQ(services.cloudCleanupRoute(std::nullopt, 90), CloudCleanup::route(std::nullopt, 90));
}

}  // namespace
}  // namespace ploxen
