/*
 * Drives the text normalizer with callbacks that return their input unchanged, so a difference
 * between input and output comes from the normalizer's own rewrites. The callbacks log their names
 * in a CountingEnvironment, which lets tests check which passes ran, in what order and on what
 * text. Two helpers run the same path with the default and the developer policy and feed the case
 * tables. The last tests check the phases handed to an observer and the list of stages.
 */
#include "text/DeterministicTextPipeline.h"

#include "TextCaseTable.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace ploxen {
namespace {

using DeterministicTextPipeline::Environment;
using DeterministicTextPipeline::Policy;
using testing::expectTextCases;

// Every pass bound to the identity, counting its calls.
struct CountingEnvironment {
    QStringList calls;
    // What the lastChance pass was handed at each run, so a test can tell what earlier steps had
    // already done to the text.
    QStringList lastChanceInputs;

    // The callbacks hold a pointer to this object, so it must stay alive and in place for as long
    // as the returned Environment is used.
    Environment make()
    {
        Environment env;
        // Makes a logging identity callback for a name. The inner lambda keeps the bare pointer,
        // which works because the literals passed here live for the whole program.
        auto counted = [this](const char* name) {
            return [this, name](const QString& text) {
                calls << QString::fromLatin1(name);
                return text;
            };
        };
        env.applyLastChanceRepairFragments = [this](const QString& text) {
            calls << QStringLiteral("lastChance");
            lastChanceInputs << text;
            return text;
        };
        env.applySelfCorrectionCleanup = counted("selfCorrection");
        env.applyQuibboStyleDictationRepairs = counted("quibbo");
        env.repairGluedSentencePunctuation = counted("glued");
        env.repairEmailLocalPartSymbols = counted("email");
        env.normalizeNaturalDictationPhrasing = [this](const QString& text, bool) {
            calls << QStringLiteral("natural");
            return text;
        };
        env.applyLiteralPunctuationCues = counted("literal");
        env.repairNestedSpokenOrdinalList = counted("nested");
        env.applyExplicitDictationFormattingIntents = counted("explicit");
        env.formatDictatedSectionParagraphsIfNeeded = counted("sections");
        env.repairAccidentalNumberedFragmentList = counted("fragments");
        env.applyProtectedDictationTerms = counted("protected");
        env.collapseDoubledQuotes = counted("quotes");
        env.applyGermanConversationalCommas = counted("commas");
        env.maybeApplyDeveloperModeTerminalSentencePunctuation = counted("developerTerminal");
        env.ensureTerminalSentencePunctuation = counted("terminal");
        env.capitalizeLeadingNaturalSentenceIfNeeded = counted("capitalize");
        return env;
    }
};

QString identityNormalized(const QString& text)
{
    CountingEnvironment counting;
    return DeterministicTextPipeline::normalize(text, Policy{}, counting.make());
}

// Differs from identityNormalized only in the policy, so an input found in both tables shows the
// effect of that switch: "Fertig.." loses a dot there and keeps both here.
QString developerNormalized(const QString& text)
{
    CountingEnvironment counting;
    return DeterministicTextPipeline::normalize(text, Policy{true}, counting.make());
}

TEST(DeterministicTextPipeline, OwnRewritesWithIdentityPasses)
{
    // Neighbouring rows mark where a rewrite stops. "## Einkauf" loses its marks, but "#hashtag"
    // has no space after the mark, seven marks exceed Markdown's six levels, and an indent of four
    // spaces keeps the mark though the spaces go. "okay- Warum nicht" gets a full stop, while
    // "well- how are you" goes on in lower case and stays. Three dots between words become a
    // spaced ellipsis, yet "3...4" and the file name keep theirs.
    expectTextCases(identityNormalized, {
        {"  Wir freuen uns dara auf..  ", "Wir freuen uns darauf."},
        {"Erster Gedanke\n\n\n\nZweiter Gedanke", "Erster Gedanke\n\nZweiter Gedanke"},
        {"## Einkauf\nMilch", "Einkauf\nMilch"},
        {"#hashtag", "#hashtag"},
        {"    # Einzug mit Leerzeichen", "# Einzug mit Leerzeichen"},
        {"####### Ebenen", "####### Ebenen"},
        {"Er sagte \"Stopp.\" .", "Er sagte \"Stopp.\""},
        {"Siehe https:/\nbeispiel: seite.de", "Siehe https://beispiel.seite.de"},
        {"Wert 12, 5 %", "Wert 12,5 %"},
        {"12,5% heute", "12,5 % heute"},
        {"Status.: offen", "Status: offen"},
        {"Fertig.. Weiter", "Fertig. Weiter"},
        {"Fertig..", "Fertig."},
        {"gut.- Dann", "gut. Dann"},
        {"okay- Warum nicht", "okay. Warum nicht"},
        {"well- how are you", "well- how are you"},
        {"bien- Comment ça va?", "bien. Comment ça va?"},
        {"bien- Comment faire.", "bien- Comment faire."},
        {"Hmm...gut", "Hmm … gut"},
        {"Hmm…gut", "Hmm … gut"},
        {"Ich weiß nicht...", "Ich weiß nicht …"},
        {"Wirklich...?", "Wirklich …?"},
        {"3...4", "3...4"},
        {"Datei notes...final.md bitte", "Datei notes...final.md bitte"},
        {"Tippe `wait.. now` ein", "Tippe `wait.. now` ein"},
        {"Tippe wait.. now ein", "Tippe wait. now ein"},
    });
}

TEST(DeterministicTextPipeline, DeveloperModeKeepsProseTypographyAndSkipsProsePasses)
{
    // The number and label repairs still apply, as in "12, 5 %" becoming "12,5 %", while doubled
    // dots, ellipses and the dash after a full stop stay as typed.
    expectTextCases(developerNormalized, {
        {"Hmm...gut", "Hmm...gut"},
        {"Fertig..", "Fertig.."},
        {"gut.- Dann", "gut.- Dann"},
        {"Wert 12, 5 %", "Wert 12,5 %"},
        {"Status.: offen", "Status: offen"},
    });
    CountingEnvironment counting;
    DeterministicTextPipeline::normalize(QStringLiteral("some code"), Policy{true}, counting.make());
    EXPECT_FALSE(counting.calls.contains(QStringLiteral("quibbo")));
    EXPECT_TRUE(counting.calls.contains(QStringLiteral("developerTerminal")));
    EXPECT_FALSE(counting.calls.contains(QStringLiteral("terminal")));
    EXPECT_FALSE(counting.calls.contains(QStringLiteral("capitalize")));
}

TEST(DeterministicTextPipeline, PassesRunInOrderAndLastChanceTwiceOnTheTrimmedText)
{
    CountingEnvironment counting;
    DeterministicTextPipeline::normalize(QStringLiteral("  ein Satz  "), Policy{}, counting.make());
    // The whole list is compared, so an added, dropped or moved pass fails here. Of the seventeen
    // entries lastChance takes the first and the fourteenth: its second run follows the quotes
    // pass and precedes commas, terminal and capitalize.
    EXPECT_EQ(counting.calls,
              (QStringList{QStringLiteral("lastChance"), QStringLiteral("selfCorrection"), QStringLiteral("quibbo"),
                           QStringLiteral("glued"), QStringLiteral("email"), QStringLiteral("natural"), QStringLiteral("literal"),
                           QStringLiteral("nested"), QStringLiteral("explicit"), QStringLiteral("sections"),
                           QStringLiteral("fragments"), QStringLiteral("protected"), QStringLiteral("quotes"),
                           QStringLiteral("lastChance"), QStringLiteral("commas"), QStringLiteral("terminal"),
                           QStringLiteral("capitalize")}));
    // Stops the test on a wrong count, since the next line indexes the second entry.
    ASSERT_EQ(counting.lastChanceInputs.size(), 2);
    EXPECT_EQ(counting.lastChanceInputs[1], QStringLiteral("ein Satz"));
}

TEST(DeterministicTextPipeline, BlankLinesProtectTheLayoutAndSkipSentenceEndAndListIntents)
{
    CountingEnvironment counting;
    const QString out = DeterministicTextPipeline::normalize(QStringLiteral("Erster Gedanke\n\n\n\nZweiter Gedanke"), Policy{},
                                                             counting.make());
    EXPECT_EQ(out, QStringLiteral("Erster Gedanke\n\nZweiter Gedanke"));
    // Both passes run for the one-line text of the order test, so their absence here comes from
    // the blank line.
    EXPECT_FALSE(counting.calls.contains(QStringLiteral("terminal")));
    EXPECT_FALSE(counting.calls.contains(QStringLiteral("explicit")));
    EXPECT_TRUE(counting.calls.contains(QStringLiteral("capitalize")));
}

TEST(DeterministicTextPipeline, PhaseObserverGetsSevenTiledPhasesAfterTheWork)
{
    VirtualClock clock;
    QStringList names;
    std::vector<std::pair<QDateTime, QDateTime>> spans;
    CountingEnvironment counting;
    DeterministicTextPipeline::normalize(
        QStringLiteral("Hallo Welt"), Policy{}, counting.make(),
        [&](const QString& phase, const QDateTime& start, const QDateTime& end) {
            // Names and spans grow together, so the check of the seven names also fixes the number
            // of spans the loop below walks.
            names << phase;
            spans.emplace_back(start, end);
        },
        &clock);
    EXPECT_EQ(names, (QStringList{QStringLiteral("normalize_layout"), QStringLiteral("normalize_repairs"),
                                  QStringLiteral("normalize_numbers_phrasing"), QStringLiteral("normalize_structure"),
                                  QStringLiteral("normalize_lists_sections"), QStringLiteral("normalize_output_safety"),
                                  QStringLiteral("normalize_natural_final")}));
    // Starts at one because the first span has no predecessor. Each start equals the end before
    // it, so the phases leave no gap and no overlap.
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_EQ(spans[i].first, spans[i - 1].second);
}

TEST(DeterministicTextPipeline, StagesAndContracts)
{
    EXPECT_EQ(DeterministicTextPipeline::stageContracts().size(), 8u);
    // Stages and contracts are parallel lists: the contract at an index must belong to the stage
    // at that index. Each name must also convert back to its stage, so a new stage needs its place
    // in both lists and both conversions.
    for (std::size_t i = 0; i < 8; ++i) {
        const auto stage = DeterministicTextPipeline::allStages()[i];
        EXPECT_EQ(DeterministicTextPipeline::stageContracts()[i].stage, stage);
        EXPECT_EQ(DeterministicTextPipeline::stageFromString(DeterministicTextPipeline::toString(stage)), stage);
    }
    EXPECT_EQ(DeterministicTextPipeline::stageFromString(QStringLiteral("layout")), std::nullopt);
}

}  // namespace
}  // namespace ploxen
