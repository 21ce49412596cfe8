/*
 * Checks how the research coordinator runs lookups and articles, using scripted operations in
 * place of real searches and writers. The scripted struct hands out lambdas that log their calls
 * and answer from its fields, and the fixture builds a coordinator from them, runs a job on
 * virtual time and collects progress reports. A test therefore sets the script first, runs the
 * job, then compares the result with the recorded calls, whose order matters. The last two tests
 * use a default-constructed coordinator and call its writer operations directly. The search link
 * has a plain test of its own, with no fixture.
 */
#include "research/ResearchExecutionCoordinator.h"

#include "platform/Async.h"
#include "research/ResearchFailurePolicy.h"
#include "research/WebSearchLink.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace ploxen {
namespace {

using ResearchExecutionCoordinatorPhase = ResearchProgressPhase;
using ResearchExecutionCoordinatorProgress = ResearchExecutionProgress;
using Article = ResearchArticleExecutionResult;

template <typename T>
using ExecutionCoordinatorResult = Result<T, ResearchError>;

// Finishes without suspending in its own body. The result is taken by value, so it lives in the
// coroutine frame and later changes to the script cannot reach it.
template <typename T>
ResearchTask<T> researchExecutionCoordinatorReady(ExecutionCoordinatorResult<T> result)
{
    co_return result;
}

// For the operations that have no error channel: guide and article tasks yield a bare value, not a
// result that may hold a ResearchError.
template <typename T>
QCoro::Task<T> plain(T value)
{
    co_return value;
}

// Completes after `delay` of virtual time, as a real search would some turns later.
template <typename T>
ResearchTask<T> researchExecutionCoordinatorLater(Scheduler* scheduler, Duration delay, ExecutionCoordinatorResult<T> result)
{
    // The wait ends when the test advances the scheduler's clock, so a delay of seconds costs no
    // real time.
    co_await sleepFor(*scheduler, delay);
    co_return result;
}

PaperResult paper(const char* title)
{
    return PaperResult{QString::fromUtf8(title), QString::fromUtf8(title), {}, QStringLiteral("Venue"), Date(0),
                       QUrl(QStringLiteral("https://example.org/") + QString::fromUtf8(title)), QStringLiteral("snippet"),
                       ResearchSource::web};
}

// The body is the one part that varies. The title is always filled, so a document with a blank
// body that counts as empty was judged by its body.
ResearchSummaryDocument document(const char* body)
{
    return ResearchSummaryDocument{QStringLiteral("Research Summary"), QString::fromUtf8(body), 2, std::nullopt,
                                   std::nullopt};
}

// The topic is worked into the title, which lets a test see from the finished guide which topic
// the coordinator passed on.
HowToGuide guideFor(const QString& topic)
{
    return HowToGuide{QStringLiteral("How to ") + topic, QStringLiteral("prep"), {HowToStep(QStringLiteral("1. go"))},
                      QStringLiteral("careful"), {}};
}

// Operations that answer as scripted and note each call with the arguments that matter.
struct ResearchExecutionCoordinatorScriptedOperations {
    // One line per call, in call order, so comparing the list checks order, arguments and the
    // absence of further calls at once.
    QStringList calls;
    // Kept whole because the text in calls carries just the topic and limit, not the source, kind
    // or output mode.
    QList<ResearchIntent> searchedIntents;
    // By default both the search and the summary succeed, while articleOutput is empty, so an
    // article job ends as unavailable unless a test sets an output.
    ExecutionCoordinatorResult<QList<PaperResult>> found = QList<PaperResult>{paper("first"), paper("second")};
    ExecutionCoordinatorResult<ResearchSummaryDocument> summary = document("## Key Findings\n- one");
    std::optional<LongFormResearchOutput> articleOutput;
    // Phases the search reports while it runs.
    QList<ResearchExecutionCoordinatorPhase> phases = {ResearchExecutionCoordinatorPhase::searching, ResearchExecutionCoordinatorPhase::ranking};
    // The callback the last search was given, to report after it returned.
    ResearchProgressCallback keptProgress;
    // When set, the search answers this much later.
    Scheduler* searchScheduler = nullptr;
    // Read only when searchScheduler is set.
    Duration searchDelay{};

    // The lambdas hold a pointer to this struct and read its fields when they are called, not when
    // this method runs. The struct must therefore outlive each coordinator and job made from it,
    // and must not move. Assigning a fresh struct over it is fine between jobs, since the address
    // stays the same.
    ResearchExecutionCoordinator::Operations operations()
    {
        ResearchExecutionCoordinator::Operations ops;
        ops.search = [this](ResearchIntent intent, int ms, ResearchProgressCallback progress) {
            // A how-to lookup with a listener gives "search bake bread 5 5500 +progress"; without
            // a listener the suffix is missing. Chained arg() calls fill the lowest marker left,
            // so a topic that itself contains a marker such as %2 would garble the line.
            calls << QStringLiteral("search %1 %2 %3%4").arg(intent.topic).arg(intent.limit).arg(ms).arg(progress ? " +progress" : "");
            searchedIntents << intent;
            if (progress) {
                // The phases are reported inside the call itself, before the search task is handed
                // back, even when the answer is delayed.
                for (ResearchExecutionCoordinatorPhase phase : phases)
                    progress(phase);
            }
            keptProgress = progress;
            // Either way the answer is copied into the task now, so changing found afterwards
            // affects the next search and not this one.
            return searchScheduler ? researchExecutionCoordinatorLater(searchScheduler, searchDelay, found) : researchExecutionCoordinatorReady(found);
        };
        ops.buildHowToGuide = [this](QString topic, QList<PaperResult> results) {
            // The number of results is logged, not the papers: two papers for "bake bread" give
            // "guide bake bread 2".
            calls << QStringLiteral("guide %1 %2").arg(topic).arg(results.size());
            return plain(guideFor(topic));
        };
        ops.summarize = [this](QString topic, QList<PaperResult> results) {
            calls << QStringLiteral("summarize %1 %2").arg(topic).arg(results.size());
            return researchExecutionCoordinatorReady(summary);
        };
        ops.composeArticle = [this](QString topic, QList<PaperResult> sources) {
            calls << QStringLiteral("compose %1 %2").arg(topic).arg(sources.size());
            return plain(articleOutput);
        };
        return ops;
    }
};

// GoogleTest builds a new fixture for each test, so script, logs and progress start fresh there.
// Within one test they carry over from job to job, which is why loops replace the script
// themselves.
class ResearchExecutionCoordinatorTest : public ::testing::Test {
protected:
    // Runs `task` to its end on virtual time.
    template <typename T>
    T finish(QCoro::Task<T> task)
    {
        return test::finishOn(time, std::move(task));
    }

    // Each call builds a new coordinator. In the helpers below it is a temporary that lives until
    // the full expression ends, so it is still there while finish() runs the job.
    ResearchExecutionCoordinator coordinator() { return ResearchExecutionCoordinator(script.operations()); }
    // Appends to the shared progress list and never clears it; a test that runs several jobs and
    // compares progress has to clear it in between.
    ResearchExecutionProgressCallback recordProgress()
    {
        return [this](const ResearchExecutionCoordinatorProgress& p) { progress.push_back(p); };
    }

    // The timeout is fixed at 5500, which is why that number turns up in the expected search lines
    // of lookups. No display topic and no summary are the defaults.
    ExecutionCoordinatorResult<ResearchLookupExecutionResult> lookup(const ResearchIntent& intent, std::optional<QString> displayTopic = {},
                                              bool buildSummary = false)
    {
        return finish(coordinator().executeLookup(intent, std::move(displayTopic), 5500, buildSummary, recordProgress()));
    }

    // The timeout given here is a base value; the search is expected to receive a longer one, for
    // example 18000 for 5500.
    Article article(const ResearchIntent& intent, int baseTimeoutMs = 5500)
    {
        return finish(coordinator().executeArticle(intent, baseTimeoutMs, recordProgress()));
    }

    test::LogCapture logs;
    // Declared before script, so it is destroyed after it and a scheduler pointer kept in the
    // script stays valid for the script's whole life.
    test::VirtualTime time;
    ResearchExecutionCoordinatorScriptedOperations script;
    std::vector<ResearchExecutionCoordinatorProgress> progress;
    // The kind is left at its default, for which no guide is expected. The source is docs, so an
    // article made from this intent also shows the switch to a web search.
    const ResearchIntent lookupIntent{QStringLiteral("rust async"), 5, ResearchSource::docs};
    const ResearchIntent howToIntent{QStringLiteral("bake bread"), 5, ResearchSource::web, ResearchIntentKind::howTo};
};

// ---- lookups ----

TEST_F(ResearchExecutionCoordinatorTest, ALookupAddsTheGuideForHowToAndTheSummaryWhenAskedGuideFirst)
{
    // Crosses both intents with both summary settings. The guide follows the intent's kind alone
    // and the summary follows the flag alone.
    const struct {
        ResearchIntent intent;
        bool buildSummary;
        bool guide;
    } cases[] = {
        {howToIntent, true, true},
        {howToIntent, false, true},
        {lookupIntent, true, false},
        {lookupIntent, false, false},
    };
    for (const auto& c : cases) {
        // Without the reset, calls and searchedIntents would still hold the entries of the earlier
        // cases and the exact comparisons below would fail.
        script = ResearchExecutionCoordinatorScriptedOperations();
        const auto result = lookup(c.intent, std::nullopt, c.buildSummary);
        const QString name = c.intent.topic + (c.buildSummary ? " with summary" : " without summary");
        ASSERT_TRUE(result.ok()) << qPrintable(name);
        EXPECT_EQ(result.value().intent, c.intent) << qPrintable(name);
        EXPECT_EQ(result.value().displayTopic, c.intent.topic) << "no display topic given: the intent's";
        EXPECT_EQ(result.value().papers, (QList<PaperResult>{paper("first"), paper("second")})) << qPrintable(name);
        EXPECT_EQ(result.value().howToGuide.has_value(), c.guide) << qPrintable(name);
        EXPECT_EQ(result.value().summaryDocument, c.buildSummary ? std::optional(document("## Key Findings\n- one")) : std::nullopt)
            << qPrintable(name);
        // Built in the order the calls must come. For the how-to intent with a summary that is
        // search, guide, summarize; for the plain lookup without one, the search line is all.
        QStringList expected{QStringLiteral("search %1 5 5500 +progress").arg(c.intent.topic)};
        if (c.guide)
            expected << QStringLiteral("guide %1 2").arg(c.intent.topic);
        if (c.buildSummary)
            expected << QStringLiteral("summarize %1 2").arg(c.intent.topic);
        EXPECT_EQ(script.calls, expected) << qPrintable(name);
        EXPECT_EQ(script.searchedIntents, QList<ResearchIntent>{c.intent}) << "the intent is searched unchanged";
    }
}

TEST_F(ResearchExecutionCoordinatorTest, TheDisplayTopicNamesTheResultButGuideAndSummaryUseTheIntentTopic)
{
    // Differs from the intent's topic "bake bread", so a mix-up of the two would show in the
    // title, the calls or the link.
    const QString question = QStringLiteral("how do I bake sourdough?");
    const auto result = lookup(howToIntent, question, true);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().displayTopic, question);
    ASSERT_TRUE(result.value().howToGuide.has_value());
    EXPECT_EQ(result.value().howToGuide->title, QStringLiteral("How to bake bread"));
    EXPECT_EQ(script.calls, (QStringList{QStringLiteral("search bake bread 5 5500 +progress"),
                                         QStringLiteral("guide bake bread 2"), QStringLiteral("summarize bake bread 2")}));
    ASSERT_TRUE(result.value().searchURL.has_value());
    // Fully decoded, so the escaped spaces and question mark compare equal to the original text.
    EXPECT_EQ(QUrlQuery(*result.value().searchURL).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), question);
}

TEST_F(ResearchExecutionCoordinatorTest, AFailedSearchFailsTheLookupWithItsErrorAndDoesNothingElse)
{
    const ResearchError errors[] = {ResearchError::service(ResearchServiceError::noResults()),
                                    ResearchError::service(ResearchServiceError::requestFailed(503)),
                                    ResearchError::cancellation()};
    for (const ResearchError& error : errors) {
        script = ResearchExecutionCoordinatorScriptedOperations();
        script.found = failure(error);
        // A how-to intent with a summary asks for both later steps, so a single recorded call
        // proves that the failure stopped them.
        const auto result = lookup(howToIntent, std::nullopt, true);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), error);
        EXPECT_EQ(script.calls.size(), 1) << "neither guide nor summary after a failed search";
    }
}

TEST_F(ResearchExecutionCoordinatorTest, ASummaryThatFailsOrIsEmptyLeavesTheLookupWithoutDocumentButACancellationEndsIt)
{
    // A summary error and a summary of nothing but white space are both tolerated: the papers are
    // still returned. Cancellation is the exception and fails the whole lookup, even though the
    // search had already succeeded.
    const struct {
        const char* name;
        ExecutionCoordinatorResult<ResearchSummaryDocument> summary;
        bool lookupSucceeds;
        const char* log;
    } cases[] = {
        {"writer failed", failure(ResearchError::other(QStringLiteral("Summary request failed (500)"))), true,
         "⚠️ [ResearchExecutionCoordinator] Summary document failed, lookup continues without it "
         "reason=managed_cloud_unavailable"},
        {"empty body", document(" \n\n "), true,
         "⚠️ [ResearchExecutionCoordinator] Summary document empty, lookup continues without it"},
        {"account switched", failure(ResearchError::cancellation()), false,
         "⏹️ [ResearchExecutionCoordinator] Lookup cancelled while summarizing"},
    };
    for (const auto& c : cases) {
        script = ResearchExecutionCoordinatorScriptedOperations();
        script.summary = c.summary;
        // The count below must be exactly one for this case, so messages from the earlier cases
        // have to go first.
        logs.clear();
        const auto result = lookup(lookupIntent, std::nullopt, true);
        ASSERT_EQ(result.ok(), c.lookupSucceeds) << c.name;
        if (result.ok()) {
            EXPECT_EQ(result.value().summaryDocument, std::nullopt) << c.name;
            EXPECT_EQ(result.value().papers.size(), 2) << c.name;
        } else {
            // Compared through the failure policy's reason, not as an equal error value.
            EXPECT_EQ(ResearchFailurePolicy::reason(result.error()), ResearchFailurePolicy::Reason::cancelled) << c.name;
        }
        EXPECT_EQ(logs.count({QString::fromUtf8(c.log)}), 1) << c.name << "\n" << qPrintable(logs.texts().join('\n'));
    }
}

// ---- the search link ----

TEST_F(ResearchExecutionCoordinatorTest, TheSearchLinkCarriesTheWholeDisplayTopicAsOneQueryValue)
{
    // Each topic holds characters that mean something in a URL or need escaping. An unescaped &
    // would split "salt & pepper" into two query items, a raw # would start a fragment, and many
    // servers read a raw + as a space.
    const QString topics[] = {
        QStringLiteral("salt & pepper"), QStringLiteral("1+1=2"), QStringLiteral("c# #hashtags"),
        QStringLiteral("50% off?"),      QStringLiteral("Zürich café 🙂"), QStringLiteral("a/b;c,d"),
    };
    for (const QString& topic : topics) {
        script = ResearchExecutionCoordinatorScriptedOperations();
        const auto result = lookup(lookupIntent, topic);
        ASSERT_TRUE(result.ok());
        ASSERT_TRUE(result.value().searchURL.has_value()) << qPrintable(topic);
        const QUrl link = *result.value().searchURL;
        EXPECT_EQ(link.host(), WebSearchLink::defaultResultsAddress().host());
        const QUrlQuery query(link);
        // One item means that no & inside the topic was taken as a separator.
        EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1) << qPrintable(link.toString(QUrl::FullyEncoded));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), topic);
        EXPECT_FALSE(link.hasFragment()) << qPrintable(topic);
        const QString encoded = link.toString(QUrl::FullyEncoded);
        // Checks the encoded text because decoding would hide the difference: a space must appear
        // as %20 and a plus as %2B.
        EXPECT_FALSE(encoded.contains(QLatin1Char(' ')) || encoded.contains(QLatin1Char('+'))) << qPrintable(encoded);
    }
    const auto plainTopic = lookup(lookupIntent, QStringLiteral("Rust2024"));
    ASSERT_TRUE(plainTopic.ok() && plainTopic.value().searchURL);
    // Letters and digits need no escaping, and the ending also shows that q is the sole parameter.
    EXPECT_TRUE(plainTopic.value().searchURL->toString(QUrl::FullyEncoded).endsWith(QStringLiteral("?q=Rust2024")));
}

TEST(WebSearchLinkTest, OnlyAnAbsoluteWebAddressGivesALinkAndItsOwnQueryIsKept)
{
    const QString topic = QStringLiteral("a&b");
    // The & of "a&b" becomes %26, so it stays inside the value of q.
    EXPECT_EQ(WebSearchLink::url(topic, QUrl(QStringLiteral("https://www.example.com/search")))->toString(QUrl::FullyEncoded),
              QStringLiteral("https://www.example.com/search?q=a%26b"));
    // The address's own ia=web stays in front and q is appended after it, while the fragment #top
    // does not appear in the link.
    EXPECT_EQ(WebSearchLink::url(topic, QUrl(QStringLiteral("https://example.com/?ia=web#top")))->toString(QUrl::FullyEncoded),
              QStringLiteral("https://example.com/?ia=web&q=a%26b"));
    // An empty address, two relative ones, and two absolute ones whose schemes are not web schemes
    // all give no link.
    const char* noWebAddress[] = {"", "search", "/search?x=1", "mailto:someone@example.com", "file:///tmp/search"};
    for (const char* address : noWebAddress)
        EXPECT_EQ(WebSearchLink::url(topic, QUrl(QString::fromUtf8(address))), std::nullopt) << address;
}

// ---- progress ----

TEST_F(ResearchExecutionCoordinatorTest, SearchPhasesArriveTaggedWithTheirJobAndOnlyWhileTheSearchRuns)
{
    // Not needed by the lookup; it lets the article job further down end with the kind article.
    script.articleOutput = LongFormResearchOutput::article(QStringLiteral("# Title\n\nText"));
    ASSERT_TRUE(lookup(howToIntent, std::nullopt, true).ok());
    // The kept callback can still be called at this point, but its report must not reach the
    // listener: the list below holds the two phases from the search and no third. The guide and
    // summary steps add no entries either.
    script.keptProgress(ResearchExecutionCoordinatorPhase::researching);  // after the search returned
    EXPECT_EQ(progress, (std::vector<ResearchExecutionCoordinatorProgress>{ResearchExecutionCoordinatorProgress::lookup(ResearchExecutionCoordinatorPhase::searching), ResearchExecutionCoordinatorProgress::lookup(ResearchExecutionCoordinatorPhase::ranking)}));

    // The article's reports would otherwise be appended to those of the lookup.
    progress.clear();
    article(lookupIntent);
    script.keptProgress(ResearchExecutionCoordinatorPhase::researching);
    EXPECT_EQ(progress, (std::vector<ResearchExecutionCoordinatorProgress>{ResearchExecutionCoordinatorProgress::article(ResearchExecutionCoordinatorPhase::searching), ResearchExecutionCoordinatorProgress::article(ResearchExecutionCoordinatorPhase::ranking)}));

    // Without a listener the search is given no callback, and the jobs run the same.
    script.calls.clear();
    const auto quiet = finish(coordinator().executeLookup(lookupIntent, std::nullopt, 5500, false));
    EXPECT_TRUE(quiet.ok());
    EXPECT_EQ(finish(coordinator().executeArticle(lookupIntent, 5500)).kind(), Article::Kind::article);
    // Neither search line ends in " +progress". The same intent is searched with limit 5 and 5500
    // for the lookup, but with 8 and 18000 for the article.
    EXPECT_EQ(script.calls, (QStringList{QStringLiteral("search rust async 5 5500"), QStringLiteral("search rust async 8 18000"),
                                         QStringLiteral("compose rust async 2")}));
}

// ---- articles ----

TEST_F(ResearchExecutionCoordinatorTest, AnArticleSearchesTheWebOrTheNewsWiderAndLonger)
{
    // The rows fit a limit of at least 8 and otherwise two more than asked: 6 gives 8, 7 gives 9,
    // 10 gives 12. The timeout is at least 18000 and otherwise 8000 more: 10000 gives 18000, 10001
    // gives 18001. The last row starts at the largest int, where adding would overflow, and
    // expects that value to be kept. News stays news; the other sources become web.
    const struct {
        ResearchSource source;
        int limit;
        int baseTimeoutMs;
        ResearchSource searched;
        int searchedLimit;
        int searchedTimeoutMs;
    } cases[] = {
        {ResearchSource::docs, 5, 5500, ResearchSource::web, 8, 18000},
        {ResearchSource::papers, 10, 8500, ResearchSource::web, 12, 18000},
        {ResearchSource::github, 0, 12000, ResearchSource::web, 8, 20000},
        {ResearchSource::places, 6, 10000, ResearchSource::web, 8, 18000},
        {ResearchSource::news, 7, 10001, ResearchSource::news, 9, 18001},
        {ResearchSource::web, 2147483647, 2147483647, ResearchSource::web, 2147483647, 2147483647},
    };
    for (const auto& c : cases) {
        script = ResearchExecutionCoordinatorScriptedOperations();
        // Kind and output mode are deliberately set to values the search must not see; the
        // expected intent has lookup and panel instead.
        const ResearchIntent intent{QStringLiteral("ai chips"), c.limit, c.source, ResearchIntentKind::howTo,
                                    ResearchIntentOutputMode::assistantChatArticle};
        article(intent, c.baseTimeoutMs);
        const ResearchIntent expected{QStringLiteral("ai chips"), c.searchedLimit, c.searched, ResearchIntentKind::lookup,
                                      ResearchIntentOutputMode::panel};
        EXPECT_EQ(script.searchedIntents, QList<ResearchIntent>{expected}) << toString(c.source).toStdString();
        // value(0) yields an empty string when nothing was recorded, so a missing search fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(script.calls.value(0), QStringLiteral("search ai chips %1 %2 +progress").arg(c.searchedLimit).arg(c.searchedTimeoutMs));
    }
}

TEST_F(ResearchExecutionCoordinatorTest, TheWritersOutputBecomesTheResultWithTheSearchResultsAsSources)
{
    const QList<PaperResult> sources{paper("first"), paper("second")};
    // No output, a blank article and a blank brief all end as unavailable, yet still carry the
    // search results as sources.
    const struct {
        const char* name;
        std::optional<LongFormResearchOutput> output;
        Article result;
    } cases[] = {
        {"nothing", std::nullopt, Article::unavailable(sources)},
        {"article", LongFormResearchOutput::article(QStringLiteral("# Chips\n\nBody")),
         Article::article(QStringLiteral("# Chips\n\nBody"), sources)},
        {"brief", LongFormResearchOutput::structuredBrief(document("# Brief")), Article::structuredBrief(document("# Brief"), sources)},
        {"blank article", LongFormResearchOutput::article(QStringLiteral(" \n ")), Article::unavailable(sources)},
        {"blank brief", LongFormResearchOutput::structuredBrief(document("")), Article::unavailable(sources)},
    };
    for (const auto& c : cases) {
        script = ResearchExecutionCoordinatorScriptedOperations();
        script.articleOutput = c.output;
        EXPECT_EQ(article(lookupIntent), c.result) << c.name;
        EXPECT_EQ(script.calls.value(1), QStringLiteral("compose rust async 2")) << c.name;
    }
}

TEST_F(ResearchExecutionCoordinatorTest, AFailedArticleSearchComposesFromNoSourcesButACancelledOneComposesNothing)
{
    // An ordinary failure such as a timeout does not stop the article: the writer is still asked,
    // with zero sources, and its text becomes the result.
    script.found = failure(ResearchError::service(ResearchServiceError::timeout()));
    script.articleOutput = LongFormResearchOutput::article(QStringLiteral("# From memory"));
    EXPECT_EQ(article(lookupIntent), Article::article(QStringLiteral("# From memory"), {}));
    EXPECT_EQ(script.calls.value(1), QStringLiteral("compose rust async 0"));

    script.articleOutput.reset();
    EXPECT_EQ(article(lookupIntent), Article::unavailable({}));

    // Clears the calls of the two runs above, as the check below counts them.
    script = ResearchExecutionCoordinatorScriptedOperations();
    script.found = failure(ResearchError::cancellation());
    // An output is ready on purpose: if the writer were asked after the cancellation, the result
    // would be an article instead of unavailable.
    script.articleOutput = LongFormResearchOutput::article(QStringLiteral("# Never asked for"));
    EXPECT_EQ(article(lookupIntent), Article::unavailable({}));
    EXPECT_EQ(script.calls.size(), 1) << "no writer request for a cancelled command";
}

// ---- lifetime and defaults ----

TEST_F(ResearchExecutionCoordinatorTest, AJobOutlivesTheCoordinatorThatStartedIt)
{
    script.searchScheduler = &time.scheduler();
    // Keeps the job suspended in its search, so the coordinator can be destroyed in the middle of
    // it.
    script.searchDelay = 2s;
    auto owner = std::make_unique<ResearchExecutionCoordinator>(script.operations());
    auto task = owner->executeLookup(howToIntent, std::nullopt, 5500, true, recordProgress());
    owner.reset();  // gone while the search is still on its way
    // Stays empty until the job ends, which tells a job still running from one that failed.
    // Declared before the collector that writes to it, so it is destroyed later.
    std::optional<ExecutionCoordinatorResult<ResearchLookupExecutionResult>> out;
    auto collector = test::storeResult(std::move(task), &out);
    // Half of the two-second delay: the search has not answered yet. The second advance reaches
    // the two seconds and the job runs to its end.
    time.advance(1s);
    EXPECT_FALSE(out.has_value());
    time.advance(1s);
    ASSERT_TRUE(out.has_value());
    ASSERT_TRUE(out->ok());
    // Guide and summary are both called after the coordinator is gone, so the job cannot depend on
    // the coordinator object for its operations.
    EXPECT_TRUE(out->value().howToGuide && out->value().summaryDocument);
}

// The live search asks the public services (see the research service's tests); the writers are
// what the default coordinator still lacks.
TEST_F(ResearchExecutionCoordinatorTest, TheDefaultCoordinatorWritesWithTheSummaryWriterAndNoArticle)
{
    const ResearchExecutionCoordinator live;
    EXPECT_EQ(finish(live.operations.composeArticle(QStringLiteral("bread"), {paper("first")})), std::nullopt);

    // No model answers here: the writer's own rules give the guide and the summary.
    const HowToGuide guide = finish(live.operations.buildHowToGuide(QStringLiteral(" bake bread "), {paper("first")}));
    // The topic was passed with blanks around it, and the title shows them trimmed.
    EXPECT_EQ(guide.title, QStringLiteral("How to bake bread"));
    // With no steps the loop below would check nothing and still pass.
    ASSERT_FALSE(guide.steps.isEmpty());
    for (int i = 0; i < guide.steps.size(); ++i) {
        // The number is part of the step's text and counts from 1, so the step at index 0 starts
        // with "1. ".
        EXPECT_TRUE(guide.steps[i].text.startsWith(QStringLiteral("%1. ").arg(i + 1))) << qPrintable(guide.steps[i].text);
        EXPECT_FALSE(guide.steps[i].isChecked);
    }
    const auto summary = finish(live.operations.summarize(QStringLiteral("bread"), {paper("first")}));
    ASSERT_TRUE(summary.ok());
    EXPECT_EQ(summary.value().title, QStringLiteral("Research Summary: bread"));
    // The [1] matches the first and only paper passed in, followed by its title.
    EXPECT_TRUE(summary.value().body.startsWith(QStringLiteral("# Research Summary: bread\n\n## Key Findings\n- [1] first")));
}

// No model writes here: a guide for a blank topic, or for a topic with nothing usable found, is the
// note formatter's (its preparation, steps and caveat, in English or German by the topic), not the
// writer's outline.
TEST_F(ResearchExecutionCoordinatorTest, TheDefaultCoordinatorsGuideWithoutTopicOrSourcesIsTheFormattersGuide)
{
    const ResearchExecutionCoordinator live;
    PaperResult untitled = paper("untitled");
    // A title of blanks makes this result unusable even though its address and snippet are filled.
    // In the second case it leads to the generic steps, and its address is not listed as a source.
    untitled.title = QStringLiteral("  ");
    struct Case {
        const char* topic;
        QList<PaperResult> results;
        QString title;
        QString prep;
        QStringList steps;
        QString caveats;
        QStringList sources;
    };
    const QString english = QStringLiteral("Verify safety, local availability, and source dates before executing.");
    // The first two cases have a topic but no usable result, so they get generic steps naming the
    // topic; "Brot backen" gets a different wording of the preparation, steps three to five and
    // the caveat. The third has a usable paper but a blank topic: the paper supplies the
    // preparation, the one step and the source, and the title ends right after "How to " because
    // nothing is left of the topic.
    const QList<Case> cases = {
        {" bake bread ", {}, QStringLiteral("How to bake bread"), QStringLiteral("Prepare the key ingredients/tools before starting."),
         {QStringLiteral("1. Define your goal for bake bread and the available time/tools."),
          QStringLiteral("2. Prepare only the essentials needed for bake bread."),
          QStringLiteral("3. Execute bake bread step-by-step and verify each step."),
          QStringLiteral("4. Adjust based on the first result and repeat once."), QStringLiteral("5. Save your final bake bread checklist.")},
         english, {}},
        {"Brot backen", {untitled}, QStringLiteral("How to Brot backen"),
         QStringLiteral("Prepare the key ingredients, tools, and constraints before starting."),
         {QStringLiteral("1. Define your goal for Brot backen and the available time/tools."),
          QStringLiteral("2. Prepare only the essentials needed for Brot backen."),
          QStringLiteral("3. Execute Brot backen step-by-step and verify each milestone."),
          QStringLiteral("4. Make targeted adjustments after first results."),
          QStringLiteral("5. End with a short reusable checklist for Brot backen.")},
         QStringLiteral("Verify safety, local availability, and source freshness before starting."), {}},
        {"  ", {paper("first")}, QStringLiteral("How to "), QStringLiteral("snippet"), {QString::fromUtf8("1. first — snippet")}, english,
         {QStringLiteral("https://example.org/first")}},
    };
    for (const Case& c : cases) {
        // Adds the topic to the message of any failure in this pass, since the checks below do not
        // name their case.
        SCOPED_TRACE(c.topic);
        const HowToGuide guide = finish(live.operations.buildHowToGuide(QString::fromUtf8(c.topic), c.results));
        EXPECT_EQ(guide.title, c.title);
        EXPECT_EQ(guide.prep, c.prep);
        // Gathered into one list so that a single comparison covers the texts, their order and
        // their number.
        QStringList steps;
        for (const HowToStep& step : guide.steps) {
            steps << step.text;
            EXPECT_FALSE(step.isChecked);
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(guide.caveats, c.caveats);
        EXPECT_EQ(guide.sources, c.sources);
    }
}

}  // namespace
}  // namespace ploxen
