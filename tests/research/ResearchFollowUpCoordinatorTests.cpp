/*
 * Drives the coordinator that carries out follow-up actions on research results, with scripted
 * operations in place of the real services. A test sets the harness's snapshot, selection and
 * prepared answers, calls run, then compares the outcome with what the script recorded. The
 * operations point back into the harness, which therefore has to outlive the coordinator that run
 * creates and finishes with. The tests expect a failed service to fall back to local text, while a
 * cancellation, a missing input or missing cloud access ends the action without a document.
 */
#include "research/ResearchFollowUpCoordinator.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::test;

namespace {

using FollowUpAction = ResearchFollowUpAction;
using FollowUpOutcomeValue = ResearchFollowUpOutcome;
using FollowUpSummary = Result<ResearchSummaryDocument, ResearchError>;

// The number shows up in the id, title and snippet, so an expected text tells which paper it came
// from. The link and date are left at their defaults.
PaperResult followUpPaper(int n)
{
    PaperResult result;
    result.id = QString::number(n);
    result.title = QStringLiteral("Result %1").arg(n);
    result.venue = QStringLiteral("arXiv");
    result.snippet = QStringLiteral("snippet %1").arg(n);
    return result;
}

// Numbering starts at 1, so paper n sits at index n - 1. A count of 0 gives an empty list, which
// stands for a session without results.
QList<PaperResult> followUpPapers(int count)
{
    QList<PaperResult> out;
    for (int i = 1; i <= count; ++i)
        out << followUpPaper(i);
    return out;
}

// Leaves the two optional members at the end unset.
ResearchSummaryDocument followUpDocument(const QString& title, const QString& body, int count)
{
    return ResearchSummaryDocument{title, body, count, std::nullopt, std::nullopt};
}

// Scripted services that record each call.
struct FollowUpHarness {
    VirtualTime time;
    // Also read by the test that checks the date put on a local result, so the expected date
    // doesn't depend on the day the test runs.
    VirtualClock clock{QDateTime(QDate(2026, 12, 19), QTime(9, 0), Qt::UTC)};
    // The intent is optional: a test resets it to see which topic is named without one. Its limit
    // of 5 differs from the 3 that an augmented selection searches with, so the two can't be
    // confused.
    ResearchSessionSnapshot snapshot{ResearchIntent{QStringLiteral("fusion"), 5}, followUpPapers(3)};
    // What captureSelection answers; unset means that nothing could be captured.
    std::optional<QString> captured;
    std::optional<FollowUpSummary> summary;  // none: the summary of the input's titles
    // Unset, the script answers a short document with one source.
    std::optional<FollowUpSummary> selectionSummary;
    Result<QList<PaperResult>, ResearchError> searched = followUpPapers(2);
    // Holds the name and arguments of each recorded call in order, so comparing the whole list
    // also proves that nothing else recorded was called.
    QStringList calls;
    // The papers of the latest summarize call; a further call overwrites them.
    QList<PaperResult> summarizedInput;
    int progressReports = 0;

    // Most of the operations capture this harness by pointer, so moving or destroying it while the
    // coordinator is in use would leave them pointing at the wrong place.
    ResearchFollowUpCoordinator coordinator()
    {
        ResearchFollowUpCoordinator::Operations ops;
        ops.sessionSnapshot = [this] { return snapshot; };
        // Counts from 1, as the user does: 2 gives results[1], while 0 and anything past the end
        // give nullopt. The lower check also keeps the index from going negative.
        ops.resultAtIndex = [this](int n) -> std::optional<PaperResult> {
            if (n < 1 || n > snapshot.results.size())
                return std::nullopt;
            return snapshot.results[n - 1];
        };
        ops.captureSelection = [this]() -> QCoro::Task<std::optional<QString>> {
            calls << QStringLiteral("capture");
            co_return captured;
        };
        // The parameters are taken by value because this is a coroutine: a reference could dangle
        // if its body ran after the caller's argument was gone.
        ops.summarize = [this](QString topic, QList<PaperResult> results) -> ResearchTask<ResearchSummaryDocument> {
            calls << QStringLiteral("summarize(%1,%2)").arg(topic).arg(results.size());
            summarizedInput = results;
            // value_or copies the script, so a repeated call gets the same answer. Unset, the
            // answer is two fixed bullets, with the number of papers received as its source count.
            co_return summary.value_or(FollowUpSummary(followUpDocument(QStringLiteral("Summary"), QStringLiteral("- point one\n- point two"), int(results.size()))));
        };
        ops.summarizeSelection = [this](QString text, std::optional<QString>) -> ResearchTask<ResearchSummaryDocument> {
            calls << QStringLiteral("summarizeSelection(%1)").arg(text);
            co_return selectionSummary.value_or(FollowUpSummary(followUpDocument(QStringLiteral("Selection Summary"), QStringLiteral("short"), 1)));
        };
        // The time limit is recorded too, so a change to how long the coordinator lets a search
        // take shows up in the tests.
        ops.search = [this](ResearchIntent intent, int timeoutMs) -> ResearchTask<QList<PaperResult>> {
            calls << QStringLiteral("search(%1,%2,%3)").arg(intent.topic).arg(intent.limit).arg(timeoutMs);
            co_return searched;
        };
        // Every part of the guide has its own wording, so the copied text shows the order in which
        // the parts are joined.
        ops.buildHowToGuide = [this](QString topic, QList<PaperResult>) -> QCoro::Task<HowToGuide> {
            calls << QStringLiteral("guide(%1)").arg(topic);
            co_return HowToGuide{QStringLiteral("How to ") + topic, QStringLiteral("Prep"),
                                 {HowToStep(QStringLiteral("Mix")), HowToStep(QStringLiteral("Bake"))}, QStringLiteral("Careful"), {}};
        };
        ops.resultSummary = [](const PaperResult& result) { return QStringLiteral("Summary: ") + result.snippet; };
        // Names just the topic and the count, which is enough to see what the coordinator passed
        // in.
        ops.researchNotes = [](const QString& topic, const QList<PaperResult>& results) {
            return QStringLiteral("Research Notes: %1 (%2)").arg(topic).arg(results.size());
        };
        return ResearchFollowUpCoordinator(std::move(ops), clock);
    }

    // By default there is no selection, cloud access and auto-inject are on, and instant rewrites
    // are off. Running the same harness again is allowed, but the recorded calls and progress
    // reports add up.
    FollowUpOutcomeValue run(FollowUpAction action, std::optional<QString> selection = std::nullopt, bool cloud = true, bool autoInject = true,
                             bool instantRewrites = false)
    {
        ResearchFollowUpCoordinatorRequest request;
        request.intent = ResearchFollowUpIntent{action};
        request.selectedText = std::move(selection);
        request.autoInject = autoInject;
        request.instantSelectedTextRewriteEnabled = instantRewrites;
        request.hasResearchCloudAccess = cloud;
        // Kept in a named variable on purpose. The operations are partly coroutine lambdas, whose
        // captures live in the lambda object and not in the coroutine's frame, so the coordinator
        // holding them must exist until finishOn has the outcome.
        const ResearchFollowUpCoordinator follower = coordinator();
        return finishOn(time, follower.execute(request, [this](ResearchFollowUpProgress) { ++progressReports; },
                                               [] { return QStringLiteral("Research needs cloud access."); }));
    }
};

struct UnavailableCase {
    // Becomes the end of the test's name, so it must be unique in the suite and use only letters,
    // digits and underscores.
    const char* name;
    FollowUpAction action;
    // How many papers the session holds before the action runs.
    int results;
    std::optional<QString> selection;
    QString message;
    // Unset where the outcome should carry a message but no advice on what to say next.
    std::optional<QString> hint;
};

// GoogleTest finds this through the argument's type and prints the name; without it a failing case
// would be shown as raw bytes.
void PrintTo(const UnavailableCase& c, std::ostream* os) { *os << c.name; }

class FollowUpUnavailableTest : public ::testing::TestWithParam<UnavailableCase> {};

TEST_P(FollowUpUnavailableTest, SaysWhatIsMissingAndCallsNoService)
{
    const UnavailableCase& c = GetParam();
    FollowUpHarness harness;
    harness.snapshot.results = followUpPapers(c.results);
    // Blank rather than unset, so that captured text has to be trimmed before it counts as a
    // selection.
    harness.captured = QStringLiteral("  \n ");
    const FollowUpOutcomeValue outcome = harness.run(c.action, c.selection);
    EXPECT_EQ(outcome.kind, FollowUpOutcomeValue::Kind::unavailable);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(outcome.hint, c.hint);
    // Looking for a selection is the one call allowed. The loop also passes on an empty list, as
    // for actions that work on results and need no selection.
    for (const QString& call : harness.calls)
        EXPECT_EQ(call, QStringLiteral("capture"));
}

// Numbers 0 and 4 lie just outside the valid range of 1 to 3 for three results. The selection
// cases give a blank or missing selection on top of the blank capture, so both sources of text are
// used up before the action gives up.
INSTANTIATE_TEST_SUITE_P(
    Missing, FollowUpUnavailableTest,
    ::testing::Values(
        UnavailableCase{"result_zero", FollowUpAction::summarizeResult(0), 3, {}, QStringLiteral("No research result 0 found"), {}},
        UnavailableCase{"result_past_the_end", FollowUpAction::summarizeResult(4), 3, {}, QStringLiteral("No research result 4 found"), {}},
        UnavailableCase{"guide_past_the_end", FollowUpAction::howToFromResult(9), 3, {}, QStringLiteral("No research result 9 found"), {}},
        UnavailableCase{"first_without_results", FollowUpAction::summarizeFirst(2), 0, {}, QStringLiteral("No research results to summarize"), {}},
        UnavailableCase{"all_without_results", FollowUpAction::summarizeAll(), 0, {}, QStringLiteral("No research results to summarize"), {}},
        UnavailableCase{"save_without_results", FollowUpAction::saveAllToNotes(), 0, {}, QStringLiteral("No research results to save"), {}},
        UnavailableCase{"blank_selection_and_capture", FollowUpAction::summarizeSelection(), 3, QStringLiteral(" \t"),
                        QStringLiteral("Select text first to summarize"), QStringLiteral("Select text, then say: summarize this text")},
        UnavailableCase{"augment_without_selection", FollowUpAction::augmentSelectionWithResearch(), 3, {}, QStringLiteral("Select text first"),
                        QStringLiteral("Select text, then say: find more information about this and add short list summary")}),
    [](const ::testing::TestParamInfo<UnavailableCase>& info) { return std::string(info.param.name); });

struct CountCase {
    const char* name;
    FollowUpAction action;
    int results;
    // Papers expected to reach the summary service, and also the source count of the document.
    int summarized;
    QString title;
    QString finalText;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class FollowUpCountTest : public ::testing::TestWithParam<CountCase> {};

// A failing summary shows which results were taken: the fallback followUpDocument names them.
TEST_P(FollowUpCountTest, SummarizesTheResultsItTakesAndNamesTheirCount)
{
    const CountCase& c = GetParam();
    FollowUpHarness harness;
    harness.snapshot.results = followUpPapers(c.results);
    harness.summary = FollowUpSummary(failure(ResearchError::other(QStringLiteral("offline"))));
    const FollowUpOutcomeValue outcome = harness.run(c.action);
    ASSERT_EQ(outcome.kind, FollowUpOutcomeValue::Kind::document);
    // Checks the papers that were really sent, so a title with the right number can't hide a wrong
    // list.
    EXPECT_EQ(harness.summarizedInput.size(), c.summarized);
    EXPECT_EQ(outcome.output->document.title, c.title);
    EXPECT_EQ(outcome.output->document.sourceCount, c.summarized);
    EXPECT_EQ(outcome.output->finalText, c.finalText);
    EXPECT_EQ(outcome.finalText, c.finalText);
}

// The requested number is brought into range: the first 5 of 3 become 3, and the first 0 becomes
// 1. All of 12 stops at 10. The texts name the number taken, not the one asked for. For a single
// result they name its position, so result 2 has a source count of 1.
INSTANTIATE_TEST_SUITE_P(
    Counts, FollowUpCountTest,
    ::testing::Values(CountCase{"first_five_of_three", FollowUpAction::summarizeFirst(5), 3, 3, QStringLiteral("Summary of first 3 results"),
                                QStringLiteral("Research summary generated for first 3 results")},
                      CountCase{"first_zero_takes_one", FollowUpAction::summarizeFirst(0), 3, 1, QStringLiteral("Summary of first 1 results"),
                                QStringLiteral("Research summary generated for first 1 results")},
                      CountCase{"all_of_twelve_takes_ten", FollowUpAction::summarizeAll(), 12, 10, QStringLiteral("Summary of all results (10)"),
                                QStringLiteral("Research summary generated for all results (10)")},
                      CountCase{"result_two", FollowUpAction::summarizeResult(2), 3, 1, QStringLiteral("Summary of result 2"),
                                QStringLiteral("Research summary generated for result 2")}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST(FollowUpCoordinator, AWrittenSummaryIsCopiedAndAFailedOrEmptyOneGivesTheLocalNotes)
{
    // The local notes: for each paper a numbered title and the text from resultSummary, with a
    // blank line between papers.
    const QString numbered = QStringLiteral("1. Result 1\nSummary: snippet 1\n\n2. Result 2\nSummary: snippet 2");
    const std::vector<std::pair<std::optional<FollowUpSummary>, QString>> cases{
        {std::nullopt, QStringLiteral("- point one\n- point two")},
        {FollowUpSummary(failure(ResearchError::other(QStringLiteral("offline")))), numbered},
        // An empty summary is no summary: copying it would wipe the clipboard.
        {FollowUpSummary(followUpDocument(QStringLiteral("Summary"), QStringLiteral(" \n "), 2)), numbered},
    };
    // A fresh harness per case keeps the recorded calls of one case out of the next.
    for (const auto& [summary, body] : cases) {
        FollowUpHarness harness;
        harness.summary = summary;
        const FollowUpOutcomeValue outcome = harness.run(FollowUpAction::summarizeFirst(2));
        ASSERT_EQ(outcome.kind, FollowUpOutcomeValue::Kind::document);
        EXPECT_EQ(outcome.output->document.body, body);
        EXPECT_EQ(outcome.output->clipboardText, body);
        // One call even when the summary fails or is blank: the fallback is built locally and the
        // service isn't asked again.
        EXPECT_EQ(harness.calls, QStringList{QStringLiteral("summarize(fusion,2)")});
        EXPECT_EQ(outcome.output->injectionSource, QStringLiteral("research-follow-up"));
        EXPECT_FALSE(outcome.output->shouldReplaceSelection);
        EXPECT_EQ(outcome.output->copiedToast, QStringLiteral("Summary copied"));
    }
}

// Cancellation is the failure that must not fall back. The local fallback would contain the
// selection, here text that belongs to the earlier account, so no output may exist at all.
TEST(FollowUpCoordinator, ASummaryCancelledForAnotherAccountEndsCancelledWithoutTheSelection)
{
    const FollowUpSummary cancelled(failure(ResearchError::cancellation(QStringLiteral("account changed"))));
    for (const FollowUpAction action : {FollowUpAction::summarizeSelection(), FollowUpAction::augmentSelectionWithResearch(), FollowUpAction::summarizeAll()}) {
        FollowUpHarness harness;
        // Both scripts are set because the actions differ in the service they use:
        // summarizeSelection goes through one, the other two through the other.
        harness.summary = cancelled;
        harness.selectionSummary = cancelled;
        const FollowUpOutcomeValue outcome = harness.run(action, QStringLiteral("private text of account A"));
        EXPECT_EQ(outcome.kind, FollowUpOutcomeValue::Kind::cancelled);
        EXPECT_EQ(outcome.output, std::nullopt);
    }
}

TEST(FollowUpCoordinator, ASelectionSummaryFallsBackToTheSelectionItself)
{
    FollowUpHarness harness;
    // A blank body counts as a failed summary, so the trimmed selection is used in its place.
    harness.selectionSummary = FollowUpSummary(followUpDocument(QStringLiteral("Selection Summary"), QStringLiteral("  "), 1));
    // Auto-inject and instant rewrites are both off here, so the text is copied and the selection
    // stays. The second run turns both on and expects a replacement.
    FollowUpOutcomeValue outcome = harness.run(FollowUpAction::summarizeSelection(), QStringLiteral("  chosen words \n"), true, false);
    ASSERT_EQ(outcome.kind, FollowUpOutcomeValue::Kind::document);
    // The selection is trimmed before it is sent, and no capture is recorded since the request
    // already brought usable text.
    EXPECT_EQ(harness.calls, QStringList{QStringLiteral("summarizeSelection(chosen words)")});
    EXPECT_EQ(outcome.output->clipboardText, QStringLiteral("chosen words"));
    EXPECT_FALSE(outcome.output->shouldReplaceSelection);

    FollowUpHarness failing;
    failing.captured = QStringLiteral(" captured ");
    failing.selectionSummary = FollowUpSummary(failure(ResearchError::other(QStringLiteral("offline"))));
    // A blank selection counts as none, so the captured text is used, trimmed from " captured " to
    // "captured".
    outcome = failing.run(FollowUpAction::summarizeSelection(), QStringLiteral(" "), true, true, true);
    ASSERT_EQ(outcome.kind, FollowUpOutcomeValue::Kind::document);
    EXPECT_EQ(outcome.output->document, followUpDocument(QStringLiteral("Selection Summary"), QStringLiteral("captured"), 1));
    EXPECT_EQ(outcome.output->clipboardText, QStringLiteral("captured"));
    EXPECT_TRUE(outcome.output->shouldReplaceSelection);
    EXPECT_EQ(outcome.output->insertedToast, QStringLiteral("Summary inserted"));
}

TEST(FollowUpCoordinator, AnAugmentedSelectionAppendsTheBulletsOfItsWebContext)
{
    FollowUpHarness harness;
    const FollowUpOutcomeValue outcome = harness.run(FollowUpAction::augmentSelectionWithResearch(), QStringLiteral("solar\n\n  panels"));
    ASSERT_EQ(outcome.kind, FollowUpOutcomeValue::Kind::document);
    // The search topic has its line breaks and repeated spaces collapsed to "solar panels", as a
    // query needs one line. The search runs first because its two papers are what gets summarized.
    EXPECT_EQ(harness.calls, (QStringList{QStringLiteral("search(solar panels,3,4800)"), QStringLiteral("summarize(solar panels,2)")}));
    EXPECT_EQ(harness.progressReports, 1);
    // The user's own text keeps its line breaks here: collapsing applies to the topic alone.
    const QString combined = QStringLiteral("solar\n\n  panels\n\n### Extra Context\n- point one\n- point two");
    // The source count of 2 is the number of papers the search found.
    EXPECT_EQ(outcome.output->document, followUpDocument(QStringLiteral("Selection + Context"), combined, 2));
    EXPECT_EQ(outcome.output->clipboardText, combined);
    EXPECT_EQ(outcome.output->injectionSource, QStringLiteral("research-append-selection"));
    EXPECT_EQ(outcome.output->copiedToast, QStringLiteral("Context copied"));
}

TEST(FollowUpCoordinator, AFailedSearchSummarizesTheSelectionAsALocalResult)
{
    FollowUpHarness harness;
    harness.searched = failure(ResearchError::service(ResearchServiceError::timeout()));
    harness.summary = FollowUpSummary(failure(ResearchError::other(QStringLiteral("offline"))));
    // The characters & and = separate items in a URL query. Left unescaped in the local result's
    // link, they would cut the value of q down to "a".
    const FollowUpOutcomeValue outcome = harness.run(FollowUpAction::augmentSelectionWithResearch(), QStringLiteral("a&b=c"));
    // ASSERT stops the test here, since first() must not be called on an empty list.
    ASSERT_EQ(harness.summarizedInput.size(), 1);
    const PaperResult& local = harness.summarizedInput.first();
    EXPECT_EQ(local.title, QStringLiteral("a&b=c"));
    EXPECT_EQ(local.venue, QStringLiteral("Local"));
    EXPECT_EQ(local.snippet, QStringLiteral("a&b=c"));
    EXPECT_EQ(local.publishedAt, Date::fromDateTime(harness.clock.wallNow()));
    EXPECT_EQ(QUrlQuery(local.url).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("a&b=c"));
    ASSERT_EQ(outcome.kind, FollowUpOutcomeValue::Kind::document);
    // With search and summary both failing, the selection is still kept and a fixed bullet fills
    // the context. The source count is 0 because the local result is the user's own text and not a
    // source found.
    EXPECT_EQ(outcome.output->document.body, QStringLiteral("a&b=c\n\n### Extra Context\n- No additional context found."));
    EXPECT_EQ(outcome.output->document.sourceCount, 0);
}

TEST(FollowUpCoordinator, WithoutCloudAccessAnAugmentedSelectionAnswersTheWarningAndCallsNothing)
{
    FollowUpHarness harness;
    // The selection is usable, so missing cloud access is the sole reason to stop. The check has
    // to come before the search and before any progress is reported.
    const FollowUpOutcomeValue outcome = harness.run(FollowUpAction::augmentSelectionWithResearch(), QStringLiteral("topic"), false);
    EXPECT_TRUE(harness.calls.isEmpty());
    EXPECT_EQ(harness.progressReports, 0);
    ASSERT_EQ(outcome.kind, FollowUpOutcomeValue::Kind::warningAnswer);
    // The selection becomes the question, and the text from the callback given to execute serves
    // as both the answer and the final text.
    EXPECT_EQ(outcome.answer, (FactualAnswer{QStringLiteral("topic"), QStringLiteral("Research needs cloud access."), {}, FactualAnswer::Style::warning}));
    EXPECT_EQ(outcome.finalText, QStringLiteral("Research needs cloud access."));
}

TEST(FollowUpCoordinator, AGuideIsCopiedLineByLineAndAllResultsAreSavedAsNotes)
{
    FollowUpHarness harness;
    FollowUpOutcomeValue outcome = harness.run(FollowUpAction::howToFromResult(2));
    ASSERT_EQ(outcome.kind, FollowUpOutcomeValue::Kind::howTo);
    EXPECT_EQ(outcome.topic, QStringLiteral("Result 2"));
    // Just the chosen paper goes with the guide, not the whole session.
    EXPECT_EQ(outcome.results, QList<PaperResult>{followUpPaper(2)});
    // The order is title, preparation, steps numbered from 1, then the caution, one to a line.
    EXPECT_EQ(outcome.clipboardText, QStringLiteral("How to Result 2\nPrep\n1. Mix\n2. Bake\nCareful"));
    EXPECT_EQ(outcome.finalText, QStringLiteral("How-to guide generated for result 2"));

    // Without an intent there is no topic to name, so the notes are expected under "Last
    // Research"; the three results are still there to save.
    harness.snapshot.intent.reset();
    outcome = harness.run(FollowUpAction::saveAllToNotes());
    ASSERT_EQ(outcome.kind, FollowUpOutcomeValue::Kind::saveNote);
    EXPECT_EQ(outcome.noteText, QStringLiteral("Research Notes: Last Research (3)"));
    EXPECT_EQ(outcome.finalText, QStringLiteral("Research notes saved (3 results)"));
}

// Needs no harness, as the function is static and works on its arguments alone.
TEST(FollowUpCoordinator, ACompactBulletSummaryKeepsBulletsElsePlainLinesElseTitles)
{
    const QList<PaperResult> fallback = followUpPapers(4);
    // The first row has six bullets and keeps five, so "- f" is dropped, as is the plain line
    // between them; "2.d" counts as a bullet without a space. The second has no bullets, so the
    // first three plain lines get dashes, skipping the heading and the blank line. The third has
    // just a heading, so the first three of four titles are used. With neither text nor papers, a
    // fixed bullet keeps the result from being empty.
    const std::vector<std::tuple<QString, QList<PaperResult>, QString>> cases{
        {QStringLiteral("# Head\n- a\n text \n* b\n1. c\n2.d\n- e\n- f"), {}, QStringLiteral("- a\n* b\n1. c\n2.d\n- e")},
        {QStringLiteral("# Head\none\n\ntwo\nthree\nfour"), fallback, QStringLiteral("- one\n- two\n- three")},
        {QStringLiteral("# Only a heading\n  \n"), fallback, QStringLiteral("- Result 1\n- Result 2\n- Result 3")},
        {QString(), {}, QStringLiteral("- No additional context found.")},
    };
    for (const auto& [text, results, expected] : cases)
        EXPECT_EQ(ResearchFollowUpCoordinator::compactBulletSummary(text, results), expected) << text.toStdString();
}

}  // namespace
