/*
 * Runs the web lookup chain and the research service against a local HTTP server, scripted
 * callbacks and a virtual clock, and checks both what is sent and what comes back. A test scripts
 * its replies, runs a task to its end on the event loop, then reads the records or the error, the
 * recorded requests and the log. The fixture builds its service on first use, so its callbacks
 * have to be in place by then, while the reply members behind them may change between searches.
 * The remaining tests call single helpers with tables of input.
 */
#include "research/ResearchService.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "research/DuckDuckGoInstantAnswer.h"
#include "research/GitHubRepositorySearch.h"
#include "research/ResearchFeedDates.h"
#include "research/ResearchConversationContext.h"
#include "research/ResearchFailurePolicy.h"
#include "settings/ApiKeyPreferences.h"
#include "settings/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/FakeSettingsServices.h"
#include "support/LockedKeyring.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/ResearchFixtureRouter.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using test::FakeHttpServer;
using test::RecordedRequest;
using test::ResearchFixtureRouter;
using Provider = ResearchWebLookupPipeline::Provider;
using Records = QList<PaperResult>;
using RecordsResult = Result<Records, ResearchError>;

// The title doubles as the id, so two records with one title share an id even if their addresses
// differ. Without a date argument the records tie on date.
PaperResult record(const QString& title, const QString& url, double date = 0)
{
    PaperResult result;
    result.id = title;
    result.title = title;
    result.url = QUrl(url);
    result.publishedAt = Date(date);
    return result;
}

// Titles and addresses are numbered from 0: records(7) holds r0 to r6 with seven different
// addresses. The ranking tests need them to differ, since repeated addresses are dropped.
Records records(int count)
{
    Records out;
    for (int i = 0; i < count; ++i)
        out.append(record(QStringLiteral("r%1").arg(i), QStringLiteral("https://example.org/%1").arg(i)));
    return out;
}

// Wraps a ready result in a task. The parameter is taken by value so that the coroutine keeps its
// own copy; a reference could outlive the caller's temporary.
ResearchTask<Records> answer(RecordsResult result)
{
    co_return result;
}

ResearchError serviceError(ResearchServiceError error)
{
    return ResearchError::service(error);
}

// ---- the chain ----

struct ChainCase {
    const char* name;
    QList<std::optional<RecordsResult>> outcomes;  // per provider; none: must not be called
    int limit;
    // When this is set, answeredCount says how many of the five records are left after the limit,
    // and error is not read. When it is empty, error must be set, because the test dereferences
    // it.
    std::optional<Provider> answered;
    int answeredCount;
    std::optional<ResearchError> error;
};

TEST(ResearchWebLookupPipelineTest, TheFirstProviderWithRecordsAnswersAndLaterOnesAreNotAsked)
{
    const RecordsResult empty{Records{}};
    const RecordsResult five{records(5)};
    const RecordsResult failed{failure(serviceError(ResearchServiceError::requestFailed(503)))};
    const RecordsResult limited{failure(serviceError(ResearchServiceError::rateLimited()))};
    const RecordsResult keptKey{failure(ResearchFailurePolicy::keyringKeptTheKey(false))};
    // Without records, the last provider decides the error: three failures and then a rate limit
    // give the rate limit, and three failures and then an empty list give noResults. The exception
    // is a key the keyring kept, which is still reported after later providers came up empty or
    // failed.
    const QList<ChainCase> cases = {
        {"first answers, cut to the limit", {five, std::nullopt, std::nullopt, std::nullopt}, 3, Provider::managedBrave, 3, {}},
        {"empty, failed, then records", {empty, failed, five, std::nullopt}, 5, Provider::groqCompound, 5, {}},
        {"all fail, the last rate limited", {failed, failed, failed, limited}, 5, {}, 0, serviceError(ResearchServiceError::rateLimited())},
        {"the last empty after failures", {failed, failed, failed, empty}, 5, {}, 0, serviceError(ResearchServiceError::noResults())},
        // An own key the keyring kept outlasts what later providers could not find.
        {"a kept key, then empty and failed", {failed, keptKey, empty, failed}, 5, {}, 0, ResearchFailurePolicy::keyringKeptTheKey(false)},
        {"a kept key, then records", {keptKey, failed, five, std::nullopt}, 5, Provider::groqCompound, 5, {}},
    };
    // The position in this array matches the position in outcomes, and the chain asks its
    // providers in list order.
    const Provider order[] = {Provider::managedBrave, Provider::byokBrave, Provider::groqCompound, Provider::duckDuckGo};
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Provider> asked;
        QList<std::tuple<QString, int, int>> arguments;
        ResearchWebLookupPipeline pipeline;
        for (int i = 0; i < 4; ++i) {
            // Both values are copied because the callback runs after this iteration has ended. The
            // two recording lists are captured by reference, as they live until the search is
            // over.
            const std::optional<RecordsResult> outcome = c.outcomes[i];
            const Provider provider = order[i];
            pipeline.providers.append({provider, [&, outcome, provider](QString topic, int limit, int timeoutMs) {
                                           asked.append(provider);
                                           arguments.append({topic, limit, timeoutMs});
                                           // A provider that must not be called still returns an
                                           // empty list if it is, so the mistake shows up as a
                                           // wrong number of calls and not as a crash.
                                           return answer(outcome.value_or(RecordsResult(Records{})));
                                       }});
        }
        test::LogCapture log;
        const auto result = test::finishOnEventLoop(pipeline.search(QStringLiteral(" topic "), c.limit, 2500));
        // One call is expected for each outcome that is given. The row with empty, failed and five
        // has three, so the fourth provider must stay unasked.
        int expectedCalls = 0;
        for (const auto& outcome : c.outcomes)
            expectedCalls += outcome ? 1 : 0;
        EXPECT_EQ(asked.size(), expectedCalls);
        // The chain passes topic, limit and budget on unchanged, including the spaces around the
        // topic. Trimming happens in the service, before the chain is entered.
        for (const auto& call : arguments)
            EXPECT_EQ(call, std::make_tuple(QStringLiteral(" topic "), c.limit, 2500));
        if (c.answered) {
            ASSERT_TRUE(result.ok());
            EXPECT_EQ(result.value().provider, *c.answered);
            EXPECT_EQ(result.value().results, records(5).mid(0, c.answeredCount));
            // The count in the log is what the provider returned, not what the caller gets: the
            // row with limit 3 also logs results=5.
            EXPECT_TRUE(log.contains({QStringLiteral("web lookup provider success:"), QStringLiteral("results=5")}));
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), *c.error);
        }
    }
}

TEST(ResearchWebLookupPipelineTest, TheLogFollowsEachProviderInTurn)
{
    ResearchWebLookupPipeline pipeline;
    // The first provider returns an empty list and the second fails with noResults. Both pass the
    // turn on, yet the log has to tell them apart as empty and failed.
    pipeline.providers = {
        {Provider::managedBrave, [](QString, int, int) { return answer(RecordsResult(Records{})); }},
        {Provider::byokBrave, [](QString, int, int) { return answer(RecordsResult(failure(serviceError(ResearchServiceError::noResults())))); }},
        {Provider::groqCompound, [](QString, int, int) { return answer(RecordsResult(records(1))); }},
    };
    test::LogCapture log;
    ASSERT_TRUE(test::finishOnEventLoop(pipeline.search(QStringLiteral("secret words"), 3, 2000)).ok());
    QStringList events;
    for (const QString& line : log.texts()) {
        // Keeps the first two words after the common prefix, such as start: and
        // provider=managed_brave. Details later in the line can change without breaking the
        // expected list.
        if (line.contains(QStringLiteral("web lookup provider")))
            events.append(line.section(QStringLiteral("web lookup provider "), 1).section(QLatin1Char(' '), 0, 1));
        // Checked on each captured line and not just on the provider lines, because the topic must
        // not reach the log by any route.
        EXPECT_FALSE(line.contains(QStringLiteral("secret"))) << qPrintable(line);
    }
    EXPECT_EQ(events, (QStringList{QStringLiteral("start: provider=managed_brave"), QStringLiteral("empty: provider=managed_brave"),
                                   QStringLiteral("start: provider=byok_brave"), QStringLiteral("failed: provider=byok_brave"),
                                   QStringLiteral("start: provider=groq_compound"),
                                   QStringLiteral("success: provider=groq_compound")}));
}

TEST(ResearchWebLookupPipelineTest, AnEmptyChainFailsAtOnceWithoutALogLine)
{
    test::LogCapture log;
    // A chain without providers has no last outcome to report, so it gives the noResults error and
    // not an empty success.
    const auto result = test::finishOnEventLoop(ResearchWebLookupPipeline{}.search(QStringLiteral("x"), 3, 2000));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), serviceError(ResearchServiceError::noResults()));
    EXPECT_TRUE(log.texts().isEmpty());
}

TEST(ResearchWebLookupPipelineTest, ProvidersReadTheirRawValuesBothWays)
{
    EXPECT_EQ(researchWebLookupProviderFromString(QStringLiteral("byok_brave")), Provider::byokBrave);
    EXPECT_EQ(researchWebLookupProviderFromString(QStringLiteral("Byok_Brave")), std::nullopt);
    // The word brave is part of two raw values, managed_brave and byok_brave, and must not be
    // taken for either.
    EXPECT_EQ(researchWebLookupProviderFromString(QStringLiteral("brave")), std::nullopt);
    // The round trip covers each provider of the chain, so a writer and a reader that disagree on
    // one name fail here.
    for (Provider p : {Provider::managedBrave, Provider::byokBrave, Provider::groqCompound, Provider::duckDuckGo})
        EXPECT_EQ(researchWebLookupProviderFromString(toString(p)), p);
}

// ---- the service over the loopback fake ----

class ResearchServiceTest : public ::testing::Test {
protected:
    // The managed search and the compound model are replaced by callbacks that note their
    // arguments and answer from a reply member. They read that member when they are called, so a
    // test may change managedReply, compoundReply or braveKey after the service exists.
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
        operations.managedWebSearch = [this](QString query, int maxResults, int timeoutMs) {
            managedCalls.append({query, maxResults, timeoutMs});
            return managedAnswer(managedReply);
        };
        operations.compoundWebSearch = [this](QString question, QString systemPrompt, int maxTokens, int timeoutMs,
                                              CancellationToken) {
            compoundCalls.append({question, maxTokens, timeoutMs});
            compoundPrompt = systemPrompt;
            return compoundAnswer(compoundReply);
        };
        operations.braveApiKey = [this] { return braveKey; };
        // The inner coroutine lambda is called on the spot and captures nothing. With captures it
        // would depend on a closure that is gone before the task is awaited.
        operations.completeDirect = [](QString, QString, int, int) {
            return []() -> ResearchTask<QString> { co_return Result<QString, ResearchError>(QStringLiteral("unused")); }();
        };
        operations.prefersWebGroundedFactualAnswer = [](const QString&) { return false; };
    }

    // The fetched services share one local server, so the path tells them apart: / is the instant
    // answers, /res/v1/web/search is Brave and /api/query is arXiv. The map, listing and home page
    // addresses keep their public form because they end up as links in the records.
    ResearchService::Configuration configuration() const
    {
        ResearchService::Configuration c;
        c.braveSearchBase = server.baseUrl();
        c.instantAnswerBase = server.baseUrl();
        c.arxivBase = server.baseUrl();
        c.googleNewsBase = server.baseUrl();
        c.bbcFeedsBase = server.baseUrl();
        c.gitHubAPIBase = server.baseUrl();
        c.wikipediaBase = server.baseUrl();
        c.googleMapsBase = QUrl(QStringLiteral("https://www.google.com"));
        c.openStreetMapBase = QUrl(QStringLiteral("https://www.openstreetmap.org"));
        c.yelpBase = QUrl(QStringLiteral("https://www.yelp.com"));
        c.gitHubSiteRoot = QUrl(QStringLiteral("https://github.com/"));
        c.webSearchHomePage = QUrl(QStringLiteral("https://duckduckgo.com/"));
        return c;
    }

    // The service is built once, from the callbacks as they are at that moment, and then kept for
    // the rest of the test. A test that needs other callbacks has to set them before the first
    // call or build a service of its own.
    ResearchService& service()
    {
        if (!service_)
            service_ = std::make_unique<ResearchService>(configuration(), operations, clock, context, scope);
        return *service_;
    }

    // The reply comes in by value, so the task owns a copy and a later change to managedReply
    // cannot reach a search that is already under way.
    static ResearchTask<QList<ManagedWebSearchResult>> managedAnswer(Result<QList<ManagedWebSearchResult>, ResearchError> r)
    {
        co_return r;
    }
    static ResearchTask<std::pair<QString, QList<GroqChat::WebSearchResult>>> compoundAnswer(
        Result<std::pair<QString, QList<GroqChat::WebSearchResult>>, ResearchError> r)
    {
        co_return r;
    }

    ResearchIntent intent(const QString& topic, ResearchSource source, int limit = 5) const
    {
        return ResearchIntent{topic, limit, source, ResearchIntentKind::lookup};
    }

    // The order of the members follows their dependencies: the router needs the server, the scope
    // needs the domain and the notifications, and the context needs the scope and the clock. The
    // service stands last and is destroyed first.
    FakeHttpServer server;
    ResearchFixtureRouter router{server};
    // A known time lets tests compare the date of a record exactly. Records that take the response
    // time as their date then tie, which leaves the title to decide their order.
    VirtualClock clock{QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC)};
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    ResearchConversationContext context{scope, clock};
    ResearchService::Operations operations;
    // The defaults are a signed-out user and no chat route, so the first three providers find
    // nothing until a test scripts a reply or sets a key.
    Result<QList<ManagedWebSearchResult>, ResearchError> managedReply{
        failure(ResearchError::proxy({ResearchProxyError::Kind::notAuthenticated, QStringLiteral("Sign in")}))};
    Result<std::pair<QString, QList<GroqChat::WebSearchResult>>, ResearchError> compoundReply{
        failure(ResearchError::other(QStringLiteral("No chat route")))};
    QString braveKey;
    QString compoundPrompt;
    QList<std::tuple<QString, int, int>> managedCalls, compoundCalls;

private:
    std::unique_ptr<ResearchService> service_;
};

TEST_F(ResearchServiceTest, AWebSearchWithNoAccountNoKeysAndNoModelIsAnsweredByTheInstantAnswers)
{
    // Just the last provider of the chain can answer here. The topic of this test has outer
    // spaces, a line end, plus signs and an ampersand, so trimming and encoding are checked in one
    // run.
    router.serve("/", QStringLiteral("duckduckgo"), QStringLiteral("jupiter.json"));
    QList<ResearchProgressPhase> phases;
    test::LogCapture log;
    const auto found = test::finishOnEventLoop(
        service().search(intent(QStringLiteral("  C++ & Jupiter \n"), ResearchSource::web), 2500,
                         [&phases](ResearchProgressPhase phase) { phases.append(phase); }));
    ASSERT_TRUE(found.ok()) << qPrintable(found.error().description());
    // Each phase is reported once for the whole search. Moving from one provider to the next does
    // not show up as progress.
    EXPECT_EQ(phases, (QList<ResearchProgressPhase>{ResearchProgressPhase::researching, ResearchProgressPhase::searching,
                                                    ResearchProgressPhase::ranking}));
    // Every provider got the trimmed topic; managed capped at 6 s, compound the whole budget.
    EXPECT_EQ(managedCalls, (QList<std::tuple<QString, int, int>>{{QStringLiteral("C++ & Jupiter"), 5, 2500}}));
    EXPECT_EQ(compoundCalls, (QList<std::tuple<QString, int, int>>{{QStringLiteral("C++ & Jupiter"), 800, 2500}}));
    // The prompt is compared as a whole, so a change to its wording in the service needs the same
    // change here.
    EXPECT_EQ(compoundPrompt, QStringLiteral("Find high-quality web sources for this query and provide concise source snippets.\n"
                                             "Prefer practical, mainstream web sources for general queries.\n"
                                             "Only prioritize academic papers (arXiv, journals) when the query explicitly asks "
                                             "for papers, studies, or research literature."));
    const auto requests = router.requestsTo("/");
    ASSERT_EQ(requests.size(), 1);
    // An unencoded ampersand would end the q item after C++, and an unencoded plus sign can be
    // read as a space, so both have to be percent-encoded: C++ becomes C%2B%2B and & becomes %26.
    EXPECT_EQ(ResearchFixtureRouter::rawQueryItems(requests[0]),
              (QList<QByteArray>{"q=C%2B%2B%20%26%20Jupiter", "format=json", "no_html=1", "skip_disambig=1"}));
    EXPECT_EQ(requests[0].header("user-agent"), "Ploxen/1.0 (web search)");
    // The abstract, then the usable leaves; the script link never becomes a record.
    // The abstract and the usable leaves (the script link never becomes a record), ranked: all
    // carry the response time, so they sort by title.
    const Records& results = found.value();
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0].title, QStringLiteral("Galilean moons"));
    EXPECT_EQ(results[0].snippet, QStringLiteral("Galilean moons - The four largest moons of Jupiter."));
    EXPECT_EQ(results[1].id, QStringLiteral("web-abstract-https://en.wikipedia.org/wiki/Jupiter"));
    EXPECT_EQ(results[1].snippet, QStringLiteral("Jupiter is the fifth planet from the Sun and the largest in the Solar System."));
    EXPECT_EQ(results[2].title, QStringLiteral("Jupiter (mythology)"));
    EXPECT_EQ(results[2].publishedAt, Date::fromDateTime(clock.wallNow()));
    EXPECT_TRUE(log.contains(QStringLiteral("searchWeb used duckduckgo sources (3)")));
    for (const QString& line : log.texts())
        EXPECT_FALSE(line.contains(QStringLiteral("Jupiter"))) << qPrintable(line);
}

TEST_F(ResearchServiceTest, TheOwnBraveKeyAsksBraveWithItsTokenAndKeepsOnlyWebLinks)
{
    // The key has spaces and a line end around it, as a pasted key may. The header checked below
    // carries only brave-token.
    braveKey = QStringLiteral("  brave-token \n");
    router.serve("/res/v1/web/search", QStringLiteral("brave"), QStringLiteral("results.json"));
    // The chain is called directly, which leaves out the trimming and ranking of the service. The
    // limit of 50 is sent as count=12, the upper bound for this provider.
    const auto found = test::finishOnEventLoop(service().makeWebLookupPipeline().search(QStringLiteral("C++ coroutines"), 50, 9000));
    ASSERT_TRUE(found.ok()) << qPrintable(found.error().description());
    EXPECT_EQ(found.value().provider, Provider::byokBrave);
    const auto requests = router.requestsTo("/res/v1/web/search");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(ResearchFixtureRouter::rawQueryItems(requests[0]), (QList<QByteArray>{"q=C%2B%2B%20coroutines", "count=12"}));
    EXPECT_EQ(requests[0].header("x-subscription-token"), "brave-token");
    EXPECT_EQ(requests[0].header("accept"), "application/json");
    EXPECT_TRUE(compoundCalls.isEmpty());
    const Records& results = found.value().results;
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].venue, QStringLiteral("Brave"));
    EXPECT_EQ(results[0].publishedAt, Date::fromDateTime(clock.wallNow()));
    EXPECT_EQ(results[1].id, QStringLiteral("byok-brave-https://www.modernescpp.com/index.php/c-20-coroutines"));
    EXPECT_EQ(results[1].title, QStringLiteral("C++ coroutines"));
    EXPECT_EQ(results[1].snippet, QString());
}

TEST_F(ResearchServiceTest, OwnKeyBraveRequestsAndFailuresFollowTheirTable)
{
    struct Case {
        const char* name;
        QString key;
        int limit;
        std::function<void()> script;
        QByteArray count;  // empty: no request is sent
        std::optional<ResearchError> error;
        int records;
    };
    // Limit 0 still asks for one result, but the reply is then cut to none, so the chain ends with
    // noResults although the body has usable hits. A key of spaces counts as no key: no request
    // goes out.
    const QList<Case> cases = {
        {"limit 0 asks for one", QStringLiteral("k"), 0,
         [this] { router.serve("/res/v1/web/search", QStringLiteral("brave"), QStringLiteral("results.json")); }, "count=1", {}, 0},
        {"no web member", QStringLiteral("k"), 5,
         [this] { router.serve("/res/v1/web/search", QStringLiteral("brave"), QStringLiteral("no-web.json")); }, "count=5", {}, 0},
        {"429", QStringLiteral("k"), 5, [this] { router.fail("/res/v1/web/search", 429); }, "count=5",
         serviceError(ResearchServiceError::rateLimited()), 0},
        {"503", QStringLiteral("k"), 5, [this] { router.fail("/res/v1/web/search", 503); }, "count=5",
         serviceError(ResearchServiceError::requestFailed(503)), 0},
        {"spaces only", QStringLiteral("  \n"), 5, [] {}, {}, serviceError(ResearchServiceError::noResults()), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count of exactly one request below holds for a single case, so the record of earlier
        // requests has to be emptied each time.
        server.clearRequests();
        c.script();
        braveKey = c.key;
        ResearchWebLookupPipeline pipeline = service().makeWebLookupPipeline();
        // Keeps the own-key Brave provider alone, so its outcome is not covered by a later one.
        // The index relies on the order managed search, own Brave key, compound model, instant
        // answers; after a reordering this test would run another provider.
        pipeline.providers = {pipeline.providers[1]};
        const auto found = test::finishOnEventLoop(pipeline.search(QStringLiteral("q"), c.limit, 2500));
        const auto requests = router.requestsTo("/res/v1/web/search");
        if (c.count.isEmpty()) {
            EXPECT_TRUE(requests.isEmpty());
        } else {
            ASSERT_EQ(requests.size(), 1);
            EXPECT_EQ(ResearchFixtureRouter::rawQueryItems(requests[0]).value(1), c.count);
        }
        if (c.error) {
            ASSERT_FALSE(found.ok());
            EXPECT_EQ(found.error(), *c.error);
        } else {
            // An empty provider answer is the chain's noResults.
            ASSERT_FALSE(found.ok());
            EXPECT_EQ(found.error(), serviceError(ResearchServiceError::noResults()));
        }
    }
}

TEST_F(ResearchServiceTest, AnOwnBraveKeyTheKeyringKeptIsToldInItsWordsAndSendsNothing)
{
    const struct {
        UserOpening opening;
        std::optional<QString> words;  // none: a search without a key, which finds nothing
    } cases[] = {
        {UserOpening::open, std::nullopt},
        {UserOpening::refused, ApiKeyPreferences::kKeyringLeftLockedMessage},
        {UserOpening::waiting, ApiKeyPreferences::kKeyringStillWaitingMessage},
    };
    router.serve("/res/v1/web/search", QStringLiteral("brave"), QStringLiteral("results.json"));
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.opening));
        // With no key to read, the provider turns to the callback below. In the open row the key
        // is still empty afterwards, so that search ends like one without a key.
        braveKey.clear();
        int asked = 0;
        operations.openWaitingBraveKey = [&asked, opening = c.opening]() -> QCoro::Task<UserOpening> {
            ++asked;
            co_return opening;
        };
        // Each row gets its own service, because service() builds just once and the callback of
        // this row has to be in place when the service is made.
        ResearchService fresh(configuration(), operations, clock, context, scope);
        ResearchWebLookupPipeline pipeline = fresh.makeWebLookupPipeline();
        pipeline.providers = {pipeline.providers[1]};
        const auto found = test::finishOnEventLoop(pipeline.search(QStringLiteral("q"), 5, 2500));
        // The keyring is asked once per search, also when the answer is a refusal or is still to
        // come.
        EXPECT_EQ(asked, 1);
        ASSERT_FALSE(found.ok());
        EXPECT_EQ(found.error().description(), c.words.value_or(serviceError(ResearchServiceError::noResults()).description()));
        EXPECT_TRUE(server.requests().isEmpty());
    }
}

// A Brave key kept in a keyring that was locked at login: the first search asks the keyring, once
// in the run. Unlocked, the request carries the key; left locked, every search says so in the
// keyring's words, sends nothing to Brave, and no later provider's emptiness hides that.
class ResearchServiceLockedKeyringTest : public ResearchServiceTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        ResearchServiceTest::SetUp();
        // The order matters: the locked keyring is prepared first, then the switch for own keys is
        // set, and after that make() builds the store that reads both.
        keyring.emplace(settingsHarness, std::vector{std::pair{QStringLiteral("proModeBraveApiKey"), QStringLiteral("brave-token")}});
        // Own keys are read at launch only while they are switched on.
        settingsHarness.standard()->setBool(QStringLiteral("useOwnApiKey"), true);
        settingsHarness.make();
        // From here on the Brave key comes from the settings store and not from the braveKey
        // member. This has to happen before service() is first called.
        operations.useBraveKeyOf(*settingsHarness.store);
    }
    // The store reads through the keyring: it goes first.
    void TearDown() override { settingsHarness.store.reset(); }

    test::SettingsStoreHarness settingsHarness;
    // An optional, because it can be built only once SetUp runs. It is declared after the harness
    // it is built on and is therefore destroyed before it.
    std::optional<test::LockedKeyring> keyring;
};

TEST_P(ResearchServiceLockedKeyringTest, TheFirstSearchAsksTheKeyringOnceAndCarriesTheBraveKey)
{
    const bool unlocks = GetParam();
    // What the launch asks.
    settingsHarness.store->hydrateApiKeysFromKeychainIfNeeded(false);
    settingsHarness.settle();
    EXPECT_EQ(keyring->windowsShown(), 0u) << "the keyring was asked before a search needed the key";
    router.serve("/res/v1/web/search", QStringLiteral("brave"), QStringLiteral("results.json"));

    // The user's answer is scripted ahead of the search, since the keyring asks while the search
    // is already waiting.
    keyring->userAnswers(unlocks);
    // The second round shows that the first answer holds: the window count stays at 1 whether the
    // keyring was unlocked or not.
    for (int search = 1; search <= 2; ++search) {
        SCOPED_TRACE(search);
        std::optional<Result<ResearchWebLookupPipeline::Result, ResearchError>> outcome;
        // The search is started without waiting for it, because the settings queue has to be
        // worked through while the search is pending. The collector has to stay in scope until
        // outcome is filled.
        auto collector = test::storeResult(service().makeWebLookupPipeline().search(QStringLiteral("C++ coroutines"), 5, 9000), &outcome);
        // The settings' own queue (the key read from the keyring) runs as the search waits for it.
        ASSERT_TRUE(test::waitUntil([&] {
            settingsHarness.settle();
            return outcome.has_value();
        }));
        EXPECT_EQ(keyring->windowsShown(), 1u) << "the search did not ask the keyring once in the run";
        const auto requests = router.requestsTo("/res/v1/web/search");
        if (unlocks) {
            ASSERT_TRUE(outcome->ok()) << qPrintable(outcome->error().description());
            EXPECT_EQ(outcome->value().provider, Provider::byokBrave);
            // The recorded requests are not cleared between the rounds, so their number equals the
            // round: one after the first search, two after the second.
            ASSERT_EQ(requests.size(), search);
            EXPECT_EQ(requests.back().header("x-subscription-token"), "brave-token");
        } else {
            ASSERT_FALSE(outcome->ok());
            EXPECT_EQ(outcome->error().description(), ApiKeyPreferences::kKeyringLeftLockedMessage);
            EXPECT_TRUE(requests.isEmpty());
        }
    }
}

// Runs the test with false, where the keyring stays locked, and with true, where it is unlocked.
INSTANTIATE_TEST_SUITE_P(UnlockedOrLeftLocked, ResearchServiceLockedKeyringTest, ::testing::Bool());

TEST_F(ResearchServiceTest, ABraveKeyWithALineBreakInsideIsRefusedBeforeAnyRequest)
{
    // Trimming does not reach a line break in the middle of the key. Sent as it is, it would end
    // the header and start a second one named X-Injected, so the provider has to refuse the key
    // before a request is made.
    braveKey = QStringLiteral("abc\r\nX-Injected: 1");
    router.serve("/res/v1/web/search", QStringLiteral("brave"), QStringLiteral("results.json"));
    ResearchWebLookupPipeline pipeline = service().makeWebLookupPipeline();
    pipeline.providers = {pipeline.providers[1]};
    const auto found = test::finishOnEventLoop(pipeline.search(QStringLiteral("q"), 5, 2500));
    ASSERT_FALSE(found.ok());
    EXPECT_TRUE(found.error().description().contains(QStringLiteral("cannot be sent")));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ResearchServiceTest, CompoundSourcesBecomeRecordsAndUnusableLinksTheFallback)
{
    QList<GroqChat::WebSearchResult> sources;
    sources.append({QStringLiteral("https://a.example/1"), QStringLiteral(" A "), std::nullopt});
    sources.append({QStringLiteral("not a url"), QString(), QStringLiteral("  ")});
    sources.append({QStringLiteral("ploxen://qa/run"), QStringLiteral("Automation"), QStringLiteral(" cited ")});
    // Four more sources bring the total to seven. The log reports all seven, while the limit of 3
    // leaves the three sources above as records.
    for (int i = 0; i < 4; ++i)
        sources.append({QStringLiteral("https://b.example/%1").arg(i), QStringLiteral("B"), QStringLiteral("s")});
    // The whole answer becomes the snippet of a source that has none, with its outer spaces kept.
    // A title or snippet that the source brings itself is trimmed, so " cited " ends up as cited.
    compoundReply = std::pair{QStringLiteral(" the whole answer "), sources};
    ResearchWebLookupPipeline pipeline = service().makeWebLookupPipeline();
    pipeline.providers = {pipeline.providers[2]};
    test::LogCapture log;
    const auto found = test::finishOnEventLoop(pipeline.search(QStringLiteral("topic"), 3, 2500));
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(log.contains(QStringLiteral("searchWeb used Groq Compound sources (7)")));
    const Records& r = found.value().results;
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].title, QStringLiteral("A"));
    EXPECT_EQ(r[0].snippet, QStringLiteral(" the whole answer "));
    EXPECT_EQ(r[0].venue, QStringLiteral("Web"));
    // The id is made from the raw address text, even if that text is no usable link. The title of
    // this source is empty and falls back to the topic.
    EXPECT_EQ(r[1].id, QStringLiteral("compound-not a url"));
    EXPECT_EQ(r[1].title, QStringLiteral("topic"));
    // A source with an unusable address keeps its record and points to the configured home page.
    // Brave and managed hits are treated differently: there such a hit is dropped.
    EXPECT_EQ(r[1].url, QUrl(QStringLiteral("https://duckduckgo.com/")));
    EXPECT_EQ(r[2].url, QUrl(QStringLiteral("https://duckduckgo.com/")));
    EXPECT_EQ(r[2].snippet, QStringLiteral("cited"));
}

TEST_F(ResearchServiceTest, AFailingOrSilentCompoundModelIsNoResults)
{
    ResearchWebLookupPipeline pipeline = service().makeWebLookupPipeline();
    pipeline.providers = {pipeline.providers[2]};
    test::LogCapture log;
    // The default compoundReply is a failure. Its reason goes to the log, while the caller gets
    // the general noResults.
    auto found = test::finishOnEventLoop(pipeline.search(QStringLiteral("topic"), 3, 2500));
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error(), serviceError(ResearchServiceError::noResults()));
    EXPECT_TRUE(log.contains(QStringLiteral("searchWeb Groq Compound failed: No chat route")));
    // Records are made from sources, so an answer text without any source counts as nothing found.
    compoundReply = std::pair{QStringLiteral("answer only"), QList<GroqChat::WebSearchResult>{}};
    found = test::finishOnEventLoop(pipeline.search(QStringLiteral("topic"), 3, 2500));
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error(), serviceError(ResearchServiceError::noResults()));
}

TEST_F(ResearchServiceTest, ManagedHitsAreMappedAndTheBudgetCappedAtSixSeconds)
{
    // The second hit has a file address, which is no web link, and is left out. One record remains
    // of the two.
    managedReply = QList<ManagedWebSearchResult>{{QStringLiteral("T"), QStringLiteral("https://m.example/"), QStringLiteral("s")},
                                                 {QStringLiteral("F"), QStringLiteral("file:///etc/passwd"), QStringLiteral("s")}};
    const auto found = test::finishOnEventLoop(service().makeWebLookupPipeline().search(QStringLiteral("t"), 4, 9000));
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value().provider, Provider::managedBrave);
    ASSERT_EQ(found.value().results.size(), 1);
    EXPECT_EQ(found.value().results[0].id, QStringLiteral("managed-brave-https://m.example/"));
    // The managed search gets the smaller of the given budget and 6000 ms: 9000 is cut to 6000,
    // whereas 2500 and 4000 pass unchanged in other tests.
    EXPECT_EQ(managedCalls, (QList<std::tuple<QString, int, int>>{{QStringLiteral("t"), 4, 6000}}));
}

TEST_F(ResearchServiceTest, AChainWhoseServiceIsGoneFailsWithNoResults)
{
    auto* owner = new ResearchService(configuration(), operations, clock, context, scope);
    const ResearchWebLookupPipeline pipeline = owner->makeWebLookupPipeline();
    // The chain outlives the service that made it, so its providers have to notice that the
    // service is gone. The error and the missing managed call show that they stop before using it.
    delete owner;
    const auto found = test::finishOnEventLoop(pipeline.search(QStringLiteral("t"), 4, 2000));
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error(), serviceError(ResearchServiceError::noResults()));
    EXPECT_TRUE(managedCalls.isEmpty());
}

TEST_F(ResearchServiceTest, InstantAnswerFailuresAndBodiesFollowTheirTable)
{
    struct Case {
        const char* name;
        std::function<void()> script;
        int limit;
        QStringList titles;
        std::optional<ResearchError> error;
        // This row is recognised by a part of its text and not by a whole error value, so error
        // stays empty for it.
        bool decodingError = false;
    };
    // At limit 1 the abstract takes the only place and no leaf is added. At limit 0 a good body
    // still ends in noResults. An HTTP failure keeps its status, apart from 429, which becomes the
    // rate limit error.
    const QList<Case> cases = {
        {"abstract alone at limit 1", [this] { router.serve("/", QStringLiteral("duckduckgo"), QStringLiteral("jupiter.json")); }, 1,
         {QStringLiteral("Jupiter")}, {}},
        // The window of two leaves holds the linkless one and B; C is not taken in its place.
        {"fixed window of leaves", [this] { router.serve("/", QStringLiteral("duckduckgo"), QStringLiteral("no-abstract.json")); }, 2,
         {QStringLiteral("topic")}, {}},
        {"limit 0", [this] { router.serve("/", QStringLiteral("duckduckgo"), QStringLiteral("jupiter.json")); }, 0, {},
         serviceError(ResearchServiceError::noResults())},
        {"500", [this] { router.fail("/", 500); }, 3, {}, serviceError(ResearchServiceError::requestFailed(500))},
        {"429", [this] { router.fail("/", 429); }, 3, {}, serviceError(ResearchServiceError::rateLimited())},
        {"no heading", [this] { router.serve("/", QStringLiteral("duckduckgo"), QStringLiteral("no-heading.json")); }, 3, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        ResearchWebLookupPipeline pipeline = service().makeWebLookupPipeline();
        // Index 3 is the instant answers, the last provider of the chain.
        pipeline.providers = {pipeline.providers[3]};
        const auto found = test::finishOnEventLoop(pipeline.search(QStringLiteral("topic"), c.limit, 2000));
        // A failed result has no records to read, so both kinds of failure are checked here and
        // the round ends.
        if (c.error || c.decodingError) {
            ASSERT_FALSE(found.ok());
            if (c.error)
                EXPECT_EQ(found.error(), *c.error);
            else
                EXPECT_TRUE(found.error().description().contains(QStringLiteral("missing Heading")));
            continue;
        }
        ASSERT_TRUE(found.ok()) << qPrintable(found.error().description());
        QStringList titles;
        for (const PaperResult& r : found.value().results)
            titles.append(r.title);
        EXPECT_EQ(titles, c.titles);
    }
}

TEST_F(ResearchServiceTest, TheDispatchRanksByDateThenTitleAndDropsRepeatedAddresses)
{
    // QUrl turns the host into lower case when it parses an address, so X.example/2 and
    // x.example/2 become the same. The order of the steps shows in the result: sorting gives
    // alpha, Beta, new, and then Beta goes as the later holder of the address. Removing repeats
    // first would have kept Beta.
    managedReply = QList<ManagedWebSearchResult>{{QStringLiteral("Beta"), QStringLiteral("https://x.example/2"), {}},
                                                 {QStringLiteral("alpha"), QStringLiteral("https://X.example/2"), {}},
                                                 {QStringLiteral("new"), QStringLiteral("https://x.example/3"), {}}};
    const auto found = test::finishOnEventLoop(service().search(intent(QStringLiteral(" folding "), ResearchSource::web, 3), 4000));
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(managedCalls, (QList<std::tuple<QString, int, int>>{{QStringLiteral("folding"), 3, 4000}}));
    QStringList titles;
    for (const PaperResult& r : found.value())
        titles.append(r.title);
    // All share the response time: alpha sorts before Beta and keeps their common address.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("alpha"), QStringLiteral("new")}));

    // The service already exists at this point, but its callback reads managedReply on each call
    // and so sees the empty list. With nothing in the instant answers either, the noResults of the
    // chain comes through the service unchanged.
    managedReply = QList<ManagedWebSearchResult>{};
    router.serve("/", QStringLiteral("duckduckgo"), QStringLiteral("empty.json"));
    const auto empty = test::finishOnEventLoop(service().search(intent(QStringLiteral("x"), ResearchSource::web, 3), 4000));
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error(), serviceError(ResearchServiceError::noResults()));
}

TEST_F(ResearchServiceTest, APlaceSearchGivesMapAndListingLinksThenWebResultsNearTheUser)
{
    auto places = [this](const QString& topic, int limit) {
        return test::finishOnEventLoop(service().search(intent(topic, ResearchSource::places, limit), 4000));
    };
    // Three places are exactly filled by the map and listing links, so no web search is made.
    auto found = places(QStringLiteral(" fish & chips "), 3);
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found.value().size(), 3);
    EXPECT_TRUE(managedCalls.isEmpty());
    // The addresses are gathered and looked up one by one, so their order is left open.
    QStringList urls;
    for (const PaperResult& r : found.value())
        urls.append(r.url.toString(QUrl::FullyEncoded));
    // The ampersand belongs to the topic and is sent as %26. Unencoded it would cut the query
    // after fish.
    EXPECT_TRUE(urls.contains(QStringLiteral("https://www.google.com/maps/search/?api=1&query=fish%20%26%20chips")));
    EXPECT_TRUE(urls.contains(QStringLiteral("https://www.openstreetmap.org/search?query=fish%20%26%20chips")));
    EXPECT_TRUE(urls.contains(QStringLiteral("https://www.yelp.com/search?find_desc=fish%20%26%20chips")));

    // The letter é is two bytes in UTF-8, C3 and A9, so the id ends in caf%C3%A9. The snippet is
    // meant for reading and keeps the letter.
    found = places(QStringLiteral("café"), 1);
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found.value().size(), 1);
    EXPECT_EQ(found.value()[0].id, QStringLiteral("places-google-caf%C3%A9"));
    EXPECT_EQ(found.value()[0].snippet, QStringLiteral("Search nearby places for \"café\"."));

    managedReply = QList<ManagedWebSearchResult>{{QStringLiteral("A"), QStringLiteral("https://a.example/"), {}},
                                                 {QStringLiteral("B"), QStringLiteral("https://b.example/"), {}},
                                                 {QStringLiteral("C"), QStringLiteral("https://c.example/"), {}},
                                                 {QStringLiteral("D"), QStringLiteral("https://d.example/"), {}}};
    found = places(QStringLiteral("coffee"), 5);
    ASSERT_TRUE(found.ok());
    // The words near me are added for the web search, which is asked for the full limit of 5. The
    // three links take three places, so two of the four web hits fit in: 3 + 2 = 5.
    EXPECT_EQ(managedCalls.last(), std::make_tuple(QStringLiteral("coffee near me"), 5, 4000));
    ASSERT_EQ(found.value().size(), 5);
    int web = 0;
    // Web hits among the places carry the prefix places-web- before their own id and have their
    // source changed to places.
    for (const PaperResult& r : found.value()) {
        EXPECT_EQ(r.source, ResearchSource::places);
        web += r.id.startsWith(QStringLiteral("places-web-managed-brave-")) ? 1 : 0;
    }
    EXPECT_EQ(web, 2);
}

TEST_F(ResearchServiceTest, AnEmptyTopicIsAnInvalidQueryBeforeAnyReport)
{
    // Three sources with different search paths show that the check for an empty topic comes
    // before the choice of the source: no progress is reported and nothing is sent.
    for (ResearchSource source : {ResearchSource::web, ResearchSource::places, ResearchSource::papers}) {
        bool reported = false;
        const auto found = test::finishOnEventLoop(
            service().search(intent(QStringLiteral(" \n\t"), source), 4000, [&reported](ResearchProgressPhase) { reported = true; }));
        ASSERT_FALSE(found.ok());
        EXPECT_EQ(found.error(), serviceError(ResearchServiceError::invalidQuery()));
        EXPECT_FALSE(reported);
    }
    EXPECT_TRUE(managedCalls.isEmpty() && server.requests().isEmpty());
}

TEST_F(ResearchServiceTest, QuickWebContextAsksForAtLeastOneRecordWithTheTrimmedTopic)
{
    managedReply = QList<ManagedWebSearchResult>{{QStringLiteral("a"), QStringLiteral("https://m/1"), {}},
                                                 {QStringLiteral("b"), QStringLiteral("https://m/2"), {}}};
    // A blank topic is not refused here, unlike in search; it is passed on as an empty string. The
    // limit of 0 is raised to 1, so one of the two hits is returned, and with no budget given the
    // managed search gets 4000 ms.
    auto found = test::finishOnEventLoop(service().quickWebContext(QStringLiteral("   "), 0));
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value().size(), 1);
    EXPECT_EQ(managedCalls, (QList<std::tuple<QString, int, int>>{{QString(), 1, 4000}}));
}

TEST_F(ResearchServiceTest, APaperSearchAsksArxivAsTheResearchPanelAndRanksItsEntries)
{
    router.serve("/api/query", QStringLiteral("arxiv"), QStringLiteral("protein-folding.xml"));
    QList<ResearchProgressPhase> phases;
    const auto found = test::finishOnEventLoop(service().searchTopPapers(QStringLiteral(" protein folding "), 2, 2500,
                                                                         [&phases](ResearchProgressPhase p) { phases.append(p); }));
    ASSERT_TRUE(found.ok()) << qPrintable(found.error().description());
    const auto requests = router.requestsTo("/api/query");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("user-agent"), "Ploxen/1.0 (research panel)");
    // The prefix all: is joined to the trimmed topic before encoding, which is why its colon
    // arrives as %3A.
    EXPECT_EQ(ResearchFixtureRouter::rawQueryItems(requests[0]).value(0), "search_query=all%3Aprotein%20folding");
    EXPECT_EQ(phases, (QList<ResearchProgressPhase>{ResearchProgressPhase::researching, ResearchProgressPhase::searching,
                                                    ResearchProgressPhase::ranking}));
    ASSERT_EQ(found.value().size(), 2);
    // Repeated spaces inside a title are kept as they are; only the spaces around the topic were
    // trimmed in this test.
    EXPECT_EQ(found.value()[0].title, QStringLiteral("Diffusion Models for   Protein Folding"));
    EXPECT_EQ(found.value()[1].title, QStringLiteral("Third"));

    // A status of 429 becomes the rate limit error, while another failure keeps its number, so 503
    // gives requestFailed(503).
    for (const auto& [status, error] : {std::pair{429, ResearchServiceError::rateLimited()},
                                        std::pair{503, ResearchServiceError::requestFailed(503)}}) {
        router.fail("/api/query", status);
        const auto failed = test::finishOnEventLoop(service().searchTopPapers(QStringLiteral("x"), 2, 2500));
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error(), serviceError(error));
    }
}

TEST_F(ResearchServiceTest, ANewsSearchReadsTheSearchAndSectionFeedsOnceEach)
{
    // The topic tech news leads to two feeds, the news search and the technology section. Both are
    // scripted, and they share one story so that the removal of repeats can be seen.
    router.serve("/rss/search", QStringLiteral("google-news"), QStringLiteral("solar-power.xml"));
    router.serve("/news/technology/rss.xml", QStringLiteral("bbc"), QStringLiteral("technology.xml"));
    const auto found = test::finishOnEventLoop(service().search(intent(QStringLiteral("tech news"), ResearchSource::news, 5), 2500));
    ASSERT_TRUE(found.ok()) << qPrintable(found.error().description());
    const auto search = router.requestsTo("/rss/search");
    ASSERT_EQ(search.size(), 1);
    // The age limit when:1d is a part of the search text, so its colon is encoded together with
    // the topic. The colon in ceid is encoded in the same way.
    EXPECT_EQ(ResearchFixtureRouter::rawQueryItems(search[0]),
              (QList<QByteArray>{"q=tech%20news%20when%3A1d", "hl=en-US", "gl=US", "ceid=US%3Aen"}));
    EXPECT_EQ(search[0].header("user-agent"), "Ploxen/1.0 (news search)");
    // value(0) gives a default request if the feed was not asked, so the test fails on the header
    // and not on a missing element.
    EXPECT_EQ(router.requestsTo("/news/technology/rss.xml").value(0).header("user-agent"), "Ploxen/1.0 (bbc category)");
    QStringList venues;
    for (const PaperResult& r : found.value())
        venues.append(r.venue);
    // The shared story comes once, as the search feed gave it; newest first.
    EXPECT_EQ(venues, (QStringList{QStringLiteral("Example Times"), QStringLiteral("BBC News"), QStringLiteral("Google News")}));
    // The general top stories feed is left alone as long as the feeds for the topic have records.
    EXPECT_TRUE(router.requestsTo("/rss").isEmpty());
}

TEST_F(ResearchServiceTest, EmptyTopicFeedsFallBackToTheTopStoriesAndA429ThereIsRateLimiting)
{
    // The feed for the topic and one of the two top stories feeds fail. The other one answers, and
    // its records are enough for the search to succeed.
    router.fail("/rss/search", 500);
    router.fail("/rss", 500);
    router.serve("/news/rss.xml", QStringLiteral("bbc"), QStringLiteral("top-stories.xml"));
    auto found = test::finishOnEventLoop(service().search(intent(QStringLiteral("solar power"), ResearchSource::news), 2500));
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value().value(0).title, QStringLiteral("Top story of the day"));

    // Now neither top stories feed answers, no records are left, and the 429 decides the error.
    router.fail("/rss", 429);
    router.fail("/news/rss.xml", 429);
    found = test::finishOnEventLoop(service().search(intent(QStringLiteral("headlines"), ResearchSource::news), 2500));
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error(), serviceError(ResearchServiceError::rateLimited()));
}

TEST_F(ResearchServiceTest, WhenEveryFeedFailsTheDocumentationRecordsKeepTheirOwnVenue)
{
    // The search steps down twice: all news feeds fail, the documentation search then gets an
    // empty instant answer, and the Wikipedia search finally supplies the records.
    router.fail("/rss/search", 500);
    router.fail("/rss", 503);
    router.fail("/news/rss.xml", 500);
    router.serve("/", QStringLiteral("duckduckgo"), QStringLiteral("empty.json"));
    router.serve("/w/api.php", QStringLiteral("wikipedia"), QStringLiteral("solar-power.json"));
    const auto found = test::finishOnEventLoop(service().search(intent(QStringLiteral("solar power"), ResearchSource::news, 4), 2500));
    ASSERT_TRUE(found.ok()) << qPrintable(found.error().description());
    const auto asked = router.requestsTo("/");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].header("user-agent"), "Ploxen/1.0 (docs search)");
    // The query is extended in two steps. The news search turns solar power into latest solar
    // power news when:1d, and the documentation search adds official documentation for the instant
    // answers. The request to Wikipedia below carries the text without those last words.
    EXPECT_EQ(ResearchFixtureRouter::rawQueryItems(asked[0]).value(0),
              "q=latest%20solar%20power%20news%20when%3A1d%20official%20documentation");
    const auto wiki = router.requestsTo("/w/api.php");
    ASSERT_EQ(wiki.size(), 1);
    EXPECT_EQ(ResearchFixtureRouter::rawQueryItems(wiki[0]),
              (QList<QByteArray>{"action=query", "list=search", "srsearch=latest%20solar%20power%20news%20when%3A1d", "srlimit=8",
                                 "format=json", "utf8=1"}));
    EXPECT_EQ(wiki[0].header("user-agent"), "Ploxen/1.0 (wiki fallback)");
    ASSERT_EQ(found.value().size(), 2);
    // The order of the two records is not what this test checks, so the page is picked by its
    // title.
    const PaperResult& page = found.value()[1].title == QStringLiteral("Solar power") ? found.value()[1] : found.value()[0];
    // A record that comes through the fallback gets a prefix on its id and the source news, but
    // its venue still tells where it was really found.
    EXPECT_EQ(page.id, QStringLiteral("news-fallback-wiki-12345"));
    EXPECT_EQ(page.venue, QStringLiteral("Wikipedia"));
    EXPECT_EQ(page.source, ResearchSource::news);
    EXPECT_EQ(page.snippet, QStringLiteral("Solar power is the conversion of energy from sunlight"));
    const PaperResult& other = found.value()[1].title == QStringLiteral("Solar power") ? found.value()[0] : found.value()[1];
    // A question mark and a hash in a page title would start a query and a fragment, so they are
    // encoded as %3F and %23, while the parentheses stay. The address is built on the configured
    // base, here the local server.
    EXPECT_EQ(other.url.toString(QUrl::FullyEncoded), server.baseUrl().toString() + QStringLiteral("/wiki/C_(programming_language)%3F%23"));
}

TEST_F(ResearchServiceTest, ARepositorySearchIsAnonymousAndReadsTheItems)
{
    router.serve("/search/repositories", QStringLiteral("github"), QStringLiteral("repositories.json"));
    const auto found = test::finishOnEventLoop(service().search(intent(QStringLiteral("protein folding"), ResearchSource::github, 1), 2500));
    ASSERT_TRUE(found.ok()) << qPrintable(found.error().description());
    const auto requests = router.requestsTo("/search/repositories");
    ASSERT_EQ(requests.size(), 1);
    // The limit is 1, yet five repositories are requested, the smallest page. The cut to one
    // record happens afterwards.
    EXPECT_EQ(ResearchFixtureRouter::rawQueryItems(requests[0]),
              (QList<QByteArray>{"q=protein%20folding", "sort=updated", "order=desc", "per_page=5"}));
    EXPECT_EQ(requests[0].header("accept"), "application/vnd.github+json");
    EXPECT_EQ(requests[0].header("user-agent"), "PloxenApp");
    EXPECT_FALSE(requests[0].hasHeader("authorization"));
    ASSERT_EQ(found.value().size(), 1);  // ranked and cut by the dispatch
    EXPECT_EQ(found.value()[0].id, QStringLiteral("123456789"));
    EXPECT_EQ(found.value()[0].authors, QStringList{QStringLiteral("octo")});
    EXPECT_EQ(found.value()[0].snippet, QString());

    // The body is decoded again without the service, because the limit of 1 above has cut off the
    // second item.
    const auto all = GitHubRepositorySearch::decode(ResearchFixtureRouter::fixture(QStringLiteral("github"), QStringLiteral("repositories.json")),
                                                    QUrl(QStringLiteral("https://github.com/")));
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all.value().size(), 2);
    // The second item shows both fallbacks: the site root takes the place of its link, and its
    // date is the earliest one, which puts it behind dated items when the newest come first.
    EXPECT_EQ(all.value()[1].url, QUrl(QStringLiteral("https://github.com/")));
    EXPECT_EQ(all.value()[1].publishedAt, ResearchFeedDates::earliest());
    // This body is refused as a whole: the decoder returns an error and not a shorter list.
    EXPECT_FALSE(GitHubRepositorySearch::decode(ResearchFixtureRouter::fixture(QStringLiteral("github"), QStringLiteral("no-owner.json")),
                                                QUrl(QStringLiteral("https://github.com/")))
                     .ok());

    // For this service 403 counts as a rate limit as well as 429. A 422 is an ordinary failure and
    // keeps its number.
    for (const auto& [status, error] : {std::pair{403, ResearchServiceError::rateLimited()}, std::pair{429, ResearchServiceError::rateLimited()},
                                        std::pair{422, ResearchServiceError::requestFailed(422)}}) {
        router.fail("/search/repositories", status);
        const auto failed = test::finishOnEventLoop(service().search(intent(QStringLiteral("x"), ResearchSource::github), 2500));
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error(), serviceError(error));
    }
}

TEST(GitHubRepositorySearchTest, PagesHoldThreePerResultBetweenFiveAndThirty)
{
    // The page size is three times the limit, held between 5 and 30. A limit of 1 gives 3 and is
    // raised to 5, 2 gives 6, 10 gives 30, and 25 would give 75 and is cut to 30. Zero and
    // negative limits also end at 5.
    for (const auto& [limit, perPage] : {std::pair{1, "5"}, std::pair{2, "6"}, std::pair{10, "30"}, std::pair{25, "30"}, std::pair{0, "5"}, std::pair{-3, "5"}}) {
        const auto url = GitHubRepositorySearch::requestURL(QUrl(QStringLiteral("https://api.github.com")), QStringLiteral("x"), limit);
        ASSERT_TRUE(url);
        // The item has to stand at the end of the query. A search for it anywhere would also
        // accept per_page=50 where 5 is expected.
        EXPECT_TRUE(url->query().endsWith(QStringLiteral("per_page=") + QLatin1String(perPage))) << limit;
    }
}

TEST_F(ResearchServiceTest, ADocumentationSearchTakesTheInstantAnswerAndOnlyAnEmptyOneFallsBack)
{
    // Wikipedia is scripted too, so an unneeded request would succeed and pass unseen by the
    // caller. The check on its recorded requests is what catches it.
    router.serve("/", QStringLiteral("duckduckgo"), QStringLiteral("jupiter.json"));
    router.serve("/w/api.php", QStringLiteral("wikipedia"), QStringLiteral("solar-power.json"));
    const auto found = test::finishOnEventLoop(service().search(intent(QStringLiteral("jupiter"), ResearchSource::docs, 5), 2500));
    ASSERT_TRUE(found.ok());
    QStringList ids;
    for (const PaperResult& r : found.value())
        ids.append(r.id);
    EXPECT_EQ(ids, (QStringList{QStringLiteral("ddg-https://duckduckgo.com/Galilean_moons"),
                                QStringLiteral("ddg-abstract-https://en.wikipedia.org/wiki/Jupiter"),
                                QStringLiteral("ddg-https://duckduckgo.com/Jupiter_(mythology)")}));
    EXPECT_EQ(found.value()[0].venue, QStringLiteral("Docs"));
    EXPECT_TRUE(router.requestsTo("/w/api.php").isEmpty());

    // A rate limit ends the search at once. Going on to Wikipedia would hide it from the user, so
    // no request may arrive there.
    router.fail("/", 429);
    const auto limited = test::finishOnEventLoop(service().search(intent(QStringLiteral("jupiter"), ResearchSource::docs, 5), 2500));
    ASSERT_FALSE(limited.ok());
    EXPECT_EQ(limited.error(), serviceError(ResearchServiceError::rateLimited()));
    EXPECT_TRUE(router.requestsTo("/w/api.php").isEmpty());
}

TEST(ResearchServiceRankingTest, RankingKeepsOneRecordPerAddressAndAtLeastOne)
{
    Records seven = records(7);
    // The last record takes over the address of the first, which leaves six different addresses.
    // The limit then cuts these to five.
    seven[6].url = seven[0].url;
    EXPECT_EQ(ResearchService::rankLatest(seven, 5).size(), 5);
    // A limit of 0 or below is raised to 1, so a list with records never ranks down to nothing. An
    // empty list stays empty.
    EXPECT_EQ(ResearchService::rankLatest(seven, 0).size(), 1);
    EXPECT_EQ(ResearchService::rankLatest(seven, -3).size(), 1);
    EXPECT_TRUE(ResearchService::rankLatest({}, 5).isEmpty());
    // Same id, different addresses: both kept.
    Records twins{record(QStringLiteral("t"), QStringLiteral("https://a/")), record(QStringLiteral("t"), QStringLiteral("https://b/"))};
    EXPECT_EQ(ResearchService::rankLatest(twins, 5).size(), 2);
}

TEST_F(ResearchServiceTest, PaperResultsGetFreshUpperCaseIdsAndOnlyWebLinks)
{
    const QList<GroqChat::WebSearchResult> hits{{QStringLiteral("https://a/"), QStringLiteral("A"), std::nullopt},
                                                {QStringLiteral("javascript:alert(1)"), QStringLiteral("J"), QStringLiteral("s")}};
    // The same hits are mapped twice, and the ids still differ. They are made anew on each call,
    // so they cannot be used to recognise a hit that was seen before.
    const Records first = service().paperResults(hits);
    const Records second = service().paperResults(hits);
    ASSERT_EQ(first.size(), 2);
    EXPECT_NE(first[0].id, second[0].id);
    EXPECT_EQ(first[0].id, first[0].id.toUpper());
    EXPECT_EQ(first[0].snippet, QString());
    // The hit with the unusable address is kept and points to the home page, so two hits still
    // give two records.
    EXPECT_EQ(first[1].url, QUrl(QStringLiteral("https://duckduckgo.com/")));
    EXPECT_TRUE(service().paperResults({}).isEmpty());
}

TEST_F(ResearchServiceTest, TheDatePromptLineNamesTodayAndTheZone)
{
    // The prompt uses the time zone of the machine, so the expected day depends on where the test
    // runs. The clock stands at noon UTC on March 5: a zone 13 hours ahead is already at 01:00 on
    // March 6, while one 12 hours behind is at 00:00 on March 5.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QString day = clock.wallNow().toTimeZone(zone).date() == QDate(2026, 3, 5) ? QStringLiteral("March 5, 2026")
                                                                                    : QStringLiteral("March 6, 2026");
    EXPECT_EQ(service().currentDateContextPromptLine(),
              QStringLiteral("Current date: ") + day + QStringLiteral(". Time zone: ") + QString::fromUtf8(zone.id())
                  + QStringLiteral(". For age/date questions, calculate directly using this date and do not claim the year is unknown."));
}

TEST(ResearchResultAddressTest, OnlyAbsoluteWebAddressesBecomeLinks)
{
    // The scheme is matched without regard to case, so HTTPS in capitals is accepted, and an
    // address without a path is enough.
    for (const char* good : {"https://example.org/a?b=c", "http://example.org", "HTTPS://Example.org/"})
        EXPECT_TRUE(researchResultAddress(QString::fromLatin1(good))) << good;
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "ploxen://qa/run", "shortcuts://run-shortcut?name=x",
                            "/relative", "", "https://a b/", "data:text/html,hi", "https:///nohost"})
        EXPECT_FALSE(researchResultAddress(QString::fromLatin1(bad))) << bad;
}

TEST(DuckTopicTest, GroupsFlattenToTheirLeavesInDocumentOrder)
{
    const DuckTopic a{QStringLiteral("A"), QStringLiteral("https://a"), {}};
    const DuckTopic b{QStringLiteral("B"), QStringLiteral("https://b"), {}};
    const DuckTopic c{QStringLiteral("C"), QStringLiteral("https://c"), {}};
    // The group holds b and an inner group with c, so the leaves lie at different depths. A topic
    // with children is only a container and drops out, even though G has a text and an address of
    // its own.
    const DuckTopic group{QStringLiteral("G"), QStringLiteral("https://g"), {b, DuckTopic{{}, {}, {c}}}};
    DuckDuckGoResponse response;
    response.relatedTopics = {a, group};
    // The comparison includes the order: a stands first, then the group is walked from front to
    // back, which gives b and c.
    EXPECT_EQ(response.flattenedTopics(), (QList<DuckTopic>{a, b, c}));
}

}  // namespace
}  // namespace ploxen
