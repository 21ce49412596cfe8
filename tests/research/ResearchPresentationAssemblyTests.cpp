/*
 * Checks how a finished research run is turned into what the user sees: the text for the History
 * entry, two flags and a list of effects. Small builders make outcomes with known contents, and
 * the tests pass them to ResearchPresentationAssembly::primary or followUp and compare the
 * returned parts. The builders fill more fields than a case needs, so a wrong choice of field
 * shows up as a wrong text. The later tests hold the source count in the history text against the
 * line that SummaryWorkspaceController writes for a document with the same sources.
 */
#include "research/ResearchPresentationAssembly.h"
#include "research/SummaryWorkspaceController.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

using AssemblyOutcome = ResearchPrimaryFlowOutcome;
using AssemblyEffect = ResearchPrimaryPresentationEffect;

// The topic and the default source reappear in the expected texts: sleep from papers becomes
// "Research (Papers): sleep". The 5 is the limit of the request and plays no part in the counts,
// which come from the results in the outcome.
ResearchIntent intentOf(ResearchIntentKind kind, ResearchSource source = ResearchSource::papers)
{
    return ResearchIntent{QStringLiteral("sleep"), 5, source, kind, ResearchIntentOutputMode::panel};
}

// Message, final text and answer are filled in whatever the kind, so that a case shows which of
// them the assembly takes. A failed outcome, for one, carries "Eight hours." here and must still
// give no final text, while its failure effect shows "Needs cloud".
AssemblyOutcome outcomeOf(AssemblyOutcome::Kind kind, ResearchIntentKind intentKind = ResearchIntentKind::lookup)
{
    AssemblyOutcome outcome;
    outcome.kind = kind;
    outcome.intent = intentOf(intentKind);
    outcome.message = QStringLiteral("Needs cloud");
    outcome.finalText = QStringLiteral("Eight hours.");
    outcome.answer = FactualAnswer{QStringLiteral("sleep"), QStringLiteral("Eight hours."), {}, FactualAnswer::Style::standard};
    return outcome;
}

struct PrimaryCase {
    const char* name;
    AssemblyOutcome outcome;
    bool hasCloudAccess;
    std::optional<QString> finalText;
    bool didResearch;
    bool expandedNotch;
    AssemblyEffect::Kind effect;
    QString detail;  // the toast, the stale reason, or the failure message
};

void PrintTo(const PrimaryCase& c, std::ostream* os) { *os << c.name; }

class PrimaryAssemblyTest : public ::testing::TestWithParam<PrimaryCase> {};

TEST_P(PrimaryAssemblyTest, EachOutcomeGivesItsTextFlagsAndOneEffect)
{
    const PrimaryCase& c = GetParam();
    const ResearchPrimaryPresentationAssemblyResult result = ResearchPresentationAssembly::primary(c.outcome, c.hasCloudAccess);
    EXPECT_EQ(result.finalText, c.finalText);
    EXPECT_EQ(result.didResearch, c.didResearch);
    EXPECT_EQ(result.didShowExpandedNotch, c.expandedNotch);
    ASSERT_EQ(result.effects.size(), 1);
    const AssemblyEffect& effect = result.effects.front();
    EXPECT_EQ(effect.kind, c.effect);
    // A stale reason hides the message when an effect has both, so one column can check either. An
    // empty detail expects neither, and Qt holds a null and an empty string equal, so QString()
    // matches both.
    const QString detail = effect.staleFinalizeReason.value_or(effect.message);
    EXPECT_EQ(detail, c.detail);
}

// The guide changes what a failure counts as: with one, both flags turn true, yet the final text
// stays absent and the effect is still presentFailure. The function works on its own copy, so the
// outcome handed in is unchanged.
AssemblyOutcome withGuide(AssemblyOutcome outcome)
{
    outcome.guide = HowToGuide{QStringLiteral("Sleep better"), {}, {}, {}, {}};
    return outcome;
}

// A cloud warning with the article flag ends in an error toast with fixed wording, and the
// outcome's own message goes to the final text. Without the flag the same kind becomes a warning
// answer, as the test after the table shows.
AssemblyOutcome articleWarning()
{
    AssemblyOutcome outcome = outcomeOf(AssemblyOutcome::Kind::cloudWarning);
    outcome.article = true;
    return outcome;
}

// Builds the given number of default-constructed results, with neither title nor address. They
// still count as sources, so 3 of them give "How-To: sleep (3 sources)": the count leaves out
// search pages but does not ask for a complete result.
AssemblyOutcome lookupOf(ResearchIntentKind kind, ResearchLookupPresentation presentation, int results)
{
    AssemblyOutcome outcome = outcomeOf(AssemblyOutcome::Kind::lookup, kind);
    ResearchLookupExecutionResult lookup;
    lookup.papers = QList<PaperResult>(results);
    outcome.lookup = lookup;
    outcome.presentation = presentation;
    return outcome;
}

AssemblyOutcome recovered(ResearchAnswerRecoveryRoute route)
{
    AssemblyOutcome outcome = outcomeOf(AssemblyOutcome::Kind::recoveredAnswer);
    outcome.route = route;
    return outcome;
}

// Rows that differ in one thing show what decides. Cloud access turns the expanded notch on for an
// answer and leaves its text alone. The presentation comes before the kind: a how-to shown as
// structured news is labelled News, although its source is papers, and counts "results", while a
// how-to in the panel is labelled How-To and counts "sources". A count of zero takes the plural.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PrimaryAssemblyTest,
    ::testing::Values(
        PrimaryCase{"failed", outcomeOf(AssemblyOutcome::Kind::failed), true, std::nullopt, false, false, AssemblyEffect::Kind::presentFailure,
                    QStringLiteral("Needs cloud")},
        PrimaryCase{"failed_with_guide", withGuide(outcomeOf(AssemblyOutcome::Kind::failed)), true, std::nullopt, true, true,
                    AssemblyEffect::Kind::presentFailure, QStringLiteral("Needs cloud")},
        PrimaryCase{"answer_with_cloud", outcomeOf(AssemblyOutcome::Kind::answer), true, QStringLiteral("Eight hours."), true, true,
                    AssemblyEffect::Kind::presentCycleAnswer, QString()},
        PrimaryCase{"answer_without_cloud", outcomeOf(AssemblyOutcome::Kind::answer), false, QStringLiteral("Eight hours."), true, false,
                    AssemblyEffect::Kind::presentCycleAnswer, QString()},
        PrimaryCase{"article_cloud_warning", articleWarning(), false, QStringLiteral("Needs cloud"), true, false, AssemblyEffect::Kind::showErrorToast,
                    QStringLiteral("Research needs cloud access")},
        PrimaryCase{"article_unavailable", outcomeOf(AssemblyOutcome::Kind::articleUnavailable), true, QStringLiteral("Needs cloud"), true, false,
                    AssemblyEffect::Kind::showErrorToast, QStringLiteral("Long-form research failed")},
        PrimaryCase{"how_to_lookup_as_news", lookupOf(ResearchIntentKind::howTo, ResearchLookupPresentation::structuredNews, 2), true,
                    QStringLiteral("Research (News): sleep (2 results)"), true, true, AssemblyEffect::Kind::presentLookup, QString()},
        PrimaryCase{"how_to_lookup", lookupOf(ResearchIntentKind::howTo, ResearchLookupPresentation::panel, 3), true,
                    QStringLiteral("How-To: sleep (3 sources)"), true, true, AssemblyEffect::Kind::presentLookup, QString()},
        PrimaryCase{"empty_lookup", lookupOf(ResearchIntentKind::lookup, ResearchLookupPresentation::directWorkspace, 0), true,
                    QStringLiteral("Research (Papers): sleep (0 sources)"), true, true, AssemblyEffect::Kind::presentLookup, QString()},
        PrimaryCase{"recovered_public_web", recovered(ResearchAnswerRecoveryRoute::publicWeb), true, QStringLiteral("Answer: sleep"), true,
                    false, AssemblyEffect::Kind::presentCycleAnswer, QStringLiteral("recover_publicWeb_answer_stale")},
        PrimaryCase{"generic_fallback", outcomeOf(AssemblyOutcome::Kind::genericAnswerFallback), true, QStringLiteral("Answer: sleep"), true, false,
                    AssemblyEffect::Kind::presentCycleAnswer, QStringLiteral("recover_generic_answer_stale")}),
    [](const ::testing::TestParamInfo<PrimaryCase>& info) { return std::string(info.param.name); });

// The warning text comes from the message and the question from the topic; the answer the outcome
// already carries, "Eight hours.", must not get through. Cloud access is passed as true, so the
// kind alone brings about the warning.
TEST(PrimaryAssembly, ACloudWarningForAQuestionIsAWarningAnswerUnderTheTopic)
{
    const auto result = ResearchPresentationAssembly::primary(outcomeOf(AssemblyOutcome::Kind::cloudWarning), true);
    ASSERT_EQ(result.effects.size(), 1);
    EXPECT_EQ(result.effects.front().answer,
              (FactualAnswer{QStringLiteral("sleep"), QStringLiteral("Needs cloud"), {}, FactualAnswer::Style::warning}));
    EXPECT_FALSE(result.effects.front().staleFinalizeFailed);
}

ResearchFollowUpOutcome documentOf(bool replace)
{
    ResearchFollowUpDocumentOutput output;
    output.clipboardText = QStringLiteral("clip");
    output.finalText = QStringLiteral("final");
    output.shouldReplaceSelection = replace;
    output.injectionSource = QStringLiteral("summarize-selection");
    output.insertedToast = QStringLiteral("Inserted");
    output.copiedToast = QStringLiteral("Copied");
    ResearchFollowUpOutcome outcome;
    outcome.kind = ResearchFollowUpOutcome::Kind::document;
    outcome.output = output;
    return outcome;
}

TEST(FollowUpAssembly, OnlyAReplaceableDocumentReplacesTheSelection)
{
    using Kind = ResearchPresentationEffect::Kind;
    // The first flag is the document's wish to replace the selection, the second whether that is
    // possible now. Both must hold; a wish that can't be met falls back to showing the document.
    // The final text and the research flag are the same on either road.
    const std::tuple<bool, bool, Kind, QString> cases[] = {
        {true, true, Kind::replaceSelection, QStringLiteral("Inserted")},
        {true, false, Kind::presentDocument, QStringLiteral("Copied")},
        {false, true, Kind::presentDocument, QStringLiteral("Copied")},
    };
    for (const auto& [replace, canReplace, kind, toast] : cases) {
        const auto result = ResearchPresentationAssembly::followUp(documentOf(replace), canReplace);
        ASSERT_EQ(result.effects.size(), 1);
        EXPECT_EQ(result.effects.front().kind, kind) << replace << canReplace;
        EXPECT_EQ(result.effects.front().toast, toast);
        EXPECT_EQ(result.finalText, QStringLiteral("final"));
        EXPECT_TRUE(result.didResearch);
    }
}

TEST(FollowUpAssembly, AnUnavailableFollowUpKeepsItsHintAndRecordsNothing)
{
    for (const std::optional<QString>& hint : {std::optional<QString>(), std::optional(QStringLiteral("Select text first"))}) {
        // No kind is set, so this rests on the default kind being one that gives no final text.
        // The final text set below is there to be dropped.
        ResearchFollowUpOutcome outcome;
        outcome.message = QStringLiteral("No research results to summarize");
        outcome.hint = hint;
        outcome.finalText = QStringLiteral("ignored");
        const auto result = ResearchPresentationAssembly::followUp(outcome, true);
        EXPECT_EQ(result.finalText, std::nullopt);
        EXPECT_FALSE(result.didResearch);
        ASSERT_EQ(result.effects.size(), 1);
        EXPECT_EQ(result.effects.front().hint, hint);
    }
}

TEST(ResearchPresentationPolicy, AFollowUpIsASummaryAndAHowToItsOwnKind)
{
    EXPECT_EQ(ResearchPresentationPolicy::notchMode(ResearchIntentKind::howTo, true), NotchCommandKind::summary);
    EXPECT_EQ(ResearchPresentationPolicy::notchMode(ResearchIntentKind::howTo, false), NotchCommandKind::howTo);
    EXPECT_EQ(ResearchPresentationPolicy::notchMode(ResearchIntentKind::answer, false), NotchCommandKind::research);
}

}  // namespace

// A lookup shown as its summary: its History entry and its window give one count, of the sources
// the summary rests on (a result that only points at a search page is none), however many there
// are; a count of one is said in the singular.
TEST(PrimaryAssembly, ALookupsHistoryEntryAndItsWindowCountTheSameSources)
{
    const auto paper = [](const char* title) {
        PaperResult result;
        result.title = QString::fromUtf8(title);
        result.url = QUrl(QStringLiteral("https://example.org/") + QString::fromUtf8(title));
        return result;
    };
    struct Case {
        const char* name;
        int found;
        int summarised;  // -1: no summary was written
        const char* history;
        const char* window;
    };
    const Case cases[] = {
        {"one usable of three", 3, 1, "Research (Papers): sleep (1 source)", "1 source"},
        {"eight, all usable", 8, 8, "Research (Papers): sleep (8 sources)", "8 sources"},
        {"no summary: the notes of every result", 3, -1, "Research (Papers): sleep (3 sources)", "3 sources"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssemblyOutcome outcome = lookupOf(ResearchIntentKind::lookup, ResearchLookupPresentation::directWorkspace, 0);
        ResearchLookupExecutionResult lookup = *outcome.lookup;
        for (int i = 0; i < c.found; ++i)
            lookup.papers.append(paper(QByteArray::number(i).constData()));
        // The number found goes in as it is, so in the first case the document says 3 while it
        // lists one source. Both counts must come from the list: found 3, summarised 1 gives "1
        // source" in the history and in the window.
        ResearchSummaryDocument document{QStringLiteral("Research Summary: sleep"), QStringLiteral("body"), c.found, std::nullopt, std::nullopt};
        if (c.summarised >= 0) {
            // The sources must be in place before the document is copied into the lookup, since
            // the copy doesn't follow later changes.
            document.sources = lookup.papers.mid(0, c.summarised);
            lookup.summaryDocument = document;
        } else {
            // As the presenter writes the notes of the results it found.
            document.sources = lookup.papers;
        }
        outcome.lookup = lookup;
        EXPECT_EQ(ResearchPresentationAssembly::primary(outcome, true).finalText, QString::fromUtf8(c.history));
        // The separator after the count is part of the comparison: without it "1 source" would
        // also match the start of "1 sources".
        EXPECT_TRUE(SummaryWorkspaceController::researchMetaLine(document, ResearchSummaryPanelPresentation::standard)
                        .startsWith(QString::fromUtf8(c.window) + QStringLiteral(" •")))
            << SummaryWorkspaceController::researchMetaLine(document, ResearchSummaryPanelPresentation::standard).toStdString();
    }
    // Listed in the panel, the lookup counts its results.
    EXPECT_EQ(ResearchPresentationAssembly::primary(lookupOf(ResearchIntentKind::lookup, ResearchLookupPresentation::panel, 1), true).finalText,
              QStringLiteral("Research (Papers): sleep (1 result)"));
}

// A search's results page found by a lookup is no source in its History entry, whichever engine
// made it: a summary-less brief and a how-to count the other results alone.
TEST(PrimaryAssembly, ASearchsResultsPageFoundByALookupIsNoSourceInItsHistoryEntry)
{
    const auto found = [](const char* url, const char* title) {
        PaperResult result;
        result.url = QUrl(QString::fromUtf8(url));
        result.title = QString::fromUtf8(title);
        return result;
    };
    // One page and three searches, so the count must be 1 of 4. The three need different clues:
    // one address has no path but the slash, with the search in its query, and the last title
    // doesn't name its engine, so neither a "/search" path nor the title is enough alone.
    const QList<PaperResult> papers{found("https://care.example/descale", "Descaling a kettle"),
                                    found("https://www.bing.com/search?q=kettle+descale", "kettle descale - Search"),
                                    found("https://duckduckgo.com/?q=kettle", "kettle at DuckDuckGo"),
                                    found("https://www.google.com/search?q=kettle", "kettle")};
    const struct {
        ResearchIntentKind kind;
        ResearchLookupPresentation presentation;
        const char* history;
    } cases[] = {
        {ResearchIntentKind::lookup, ResearchLookupPresentation::directWorkspace, "Research (Papers): sleep (1 source)"},
        {ResearchIntentKind::howTo, ResearchLookupPresentation::panel, "How-To: sleep (1 source)"},
    };
    for (const auto& c : cases) {
        AssemblyOutcome outcome = lookupOf(c.kind, c.presentation, 0);
        ResearchLookupExecutionResult lookup = *outcome.lookup;
        lookup.papers = papers;
        outcome.lookup = lookup;
        EXPECT_EQ(ResearchPresentationAssembly::primary(outcome, true).finalText, QString::fromUtf8(c.history));
    }
}
