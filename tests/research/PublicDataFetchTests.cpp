/*
 * Pins down which hosts the research services may ask and how PublicDataFetch ends a request. The
 * host tests run one table of overrides against each service's configuration, read from an
 * environment passed in. The fetch tests put fake servers on loopback and drive each load to its
 * end with finishOnEventLoop. In a test process a fetch to an outside https address is reported as
 * a test failure, so the tests that provoke one intercept that failure and check it.
 */
#include "research/PublicDataFetch.h"

#include "research/FinanceAnswerService.h"
#include "research/ResearchService.h"
#include "research/WeatherAnswerService.h"
#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/LoopbackPublicData.h"
#include "support/ResearchFixtureRouter.h"
#include "support/TaskResult.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QProcessEnvironment>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

// The hosts a service's requests go to, and the links it builds, under one environment.
struct ServiceHosts {
    // The name of the environment variable that redirects this service; it also labels failure
    // messages.
    const char* variable;
    // Both functions build the configuration anew from the environment they are given, so a test
    // can compare hosts with and without an override without changing the process environment.
    std::function<QList<QUrl>(const QProcessEnvironment&)> requestHosts;
    std::function<QList<QUrl>(const QProcessEnvironment&)> links;
};

// Lists each service with its request hosts and, apart from them, the addresses that it only shows
// as links. A host added to a configuration must be added here too, or the tests below do not
// cover it.
QList<ServiceHosts> publicDataServices()
{
    return {
        {ResearchService::kHostOverrideVariable,
         [](const QProcessEnvironment& e) {
             const auto c = ResearchService::Configuration::fromEnvironment(e);
             return QList<QUrl>{c.braveSearchBase, c.instantAnswerBase, c.arxivBase,     c.googleNewsBase, c.bbcFeedsBase,
                                c.wikipediaBase,   c.gitHubAPIBase,     c.mapSearchBase, c.mapTileBase};
         },
         [](const QProcessEnvironment& e) {
             const auto c = ResearchService::Configuration::fromEnvironment(e);
             return QList<QUrl>{c.googleMapsBase, c.openStreetMapBase, c.yelpBase, c.gitHubSiteRoot, c.webSearchHomePage};
         }},
        {FinanceQuoteService::kHostOverrideVariable,
         [](const QProcessEnvironment& e) {
             const auto c = FinanceQuoteService::Configuration::fromEnvironment(e);
             return QList<QUrl>{c.coinGeckoAPI, c.coinbaseAPI, c.frankfurterAPI, c.yahooFinanceAPI, c.stooqAPI};
         },
         [](const QProcessEnvironment& e) {
             const auto c = FinanceQuoteService::Configuration::fromEnvironment(e);
             return QList<QUrl>{c.coinGeckoSite, c.coinbaseSite, c.frankfurterSite, c.yahooFinanceSite, c.stooqSite};
         }},
        {WeatherAnswerService::kHostOverrideVariable,
         [](const QProcessEnvironment& e) {
             const auto c = WeatherAnswerService::Configuration::fromEnvironment(e);
             return QList<QUrl>{c.geocodingBase, c.forecastBase, c.ipLocationBase};
         },
         [](const QProcessEnvironment& e) { return QList<QUrl>{WeatherAnswerService::Configuration::fromEnvironment(e).forecastHomePage}; }},
    };
}

TEST(PublicDataHosts, AnAllowedOverrideTakesThePlaceOfEveryHostAskedAndTheLinksStayPublic)
{
    // A value that is absent leaves the variable unset, which is a different case from setting it
    // to an empty string; both must keep the public hosts.
    struct Case {
        const char* name;
        std::optional<QString> value;
        std::optional<QUrl> expected;  // none: the public hosts
    };
    // An override counts only as plain http on loopback or as https elsewhere, and only without
    // query or credentials. Anything else is ignored as a whole, so the public hosts stay in
    // force. Spaces around the address are trimmed and its path is kept, as the mirror row shows.
    const QList<Case> cases = {
        {"unset", std::nullopt, std::nullopt},
        {"empty", QString(), std::nullopt},
        {"loopback router", QStringLiteral("http://127.0.0.1:4711"), QUrl(QStringLiteral("http://127.0.0.1:4711"))},
        {"https mirror with a path", QStringLiteral(" https://mirror.example/data "), QUrl(QStringLiteral("https://mirror.example/data"))},
        {"plain http off this machine", QStringLiteral("http://mirror.example"), std::nullopt},
        {"another scheme", QStringLiteral("file:///tmp"), std::nullopt},
        {"with a query", QStringLiteral("https://mirror.example/?key=1"), std::nullopt},
        {"with credentials", QStringLiteral("https://user:pw@mirror.example"), std::nullopt},
    };
    const QProcessEnvironment none;
    for (const ServiceHosts& service : publicDataServices()) {
        // The baseline under an empty environment. The override rows are compared with it, and its
        // length sets how many copies of the override are expected.
        const QList<QUrl> live = service.requestHosts(none);
        const QList<QUrl> links = service.links(none);
        for (const QUrl& host : live)
            EXPECT_EQ(host.scheme(), QStringLiteral("https")) << service.variable << " " << host.toString().toStdString();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(service.variable) + ": " + c.name);
            QProcessEnvironment environment;
            if (c.value)
                environment.insert(QString::fromLatin1(service.variable), *c.value);
            const QList<QUrl> hosts = service.requestHosts(environment);
            // With an accepted override each host is the same address, so the expected list
            // repeats it: nine times for ResearchService, five for the quotes and three for the
            // weather. A single host left on its public address makes the lists differ.
            EXPECT_EQ(hosts, c.expected ? QList<QUrl>(live.size(), *c.expected) : live);
            // Links are meant for a reader and not fetched by the service, so they must not change
            // with the override.
            EXPECT_EQ(service.links(environment), links);
        }
    }
}

TEST(PublicDataHosts, EveryTestProcessKeepsTheServicesOnLoopback)
{
    // This reads the real environment of the process, unlike the test above, and so fails if the
    // test run was started without the loopback overrides.
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const ServiceHosts& service : publicDataServices()) {
        for (const QUrl& host : service.requestHosts(environment))
            EXPECT_EQ(host, test::nowhereOnLoopback()) << service.variable;
    }
}

TEST(PublicDataHosts, AFetchOffThisMachineFailsTheTestAndIsNotSent)
{
    QNetworkAccessManager network;
    // Optional because the result is assigned inside the reporter's scope and checked after it.
    std::optional<Result<QByteArray, PublicDataFetchError>> fetched;
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                              &failures);
        // The fetch has to run to its end inside this scope. While the reporter lives, failures
        // raised on this thread go into the array instead of failing the test; once it is
        // destroyed they count again, which the checks below depend on.
        fetched = test::finishOnEventLoop(PublicDataFetch::load(network, QUrl(QStringLiteral("https://export.arxiv.org/api/query")), 2s));
    }
    // Exactly one failure is expected, so an unrelated one that was caught along with it would
    // show here. It must be non-fatal, and its message must name the address that was refused.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("export.arxiv.org/api/query"), std::string::npos);
    ASSERT_FALSE(fetched->ok());
    // The caller sees an ordinary badURL error, so the refusal also comes back as a result and not
    // only as a test report.
    EXPECT_EQ(fetched->error().kind, PublicDataFetchError::Kind::badURL);

    // Loopback passes.
    test::FakeHttpServer server;
    server.route("GET", "/ok", test::FakeHttpServer::Response::text(200, "fine"));
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    const auto local = test::finishOnEventLoop(PublicDataFetch::load(network, server.url(QStringLiteral("/ok")), 2s));
    ASSERT_TRUE(local.ok());
    EXPECT_EQ(local.value(), "fine");
}

// A source's redirect is asked only where the first address could have been: the watcher sees
// its target, and an address no fetch may ask is refused before it is sent.
TEST(PublicDataFetch, ARedirectIsFollowedOnlyToAnAddressTheFetchMayAsk)
{
    test::FakeHttpServer first;
    test::FakeHttpServer second;
    second.route("GET", "/there", test::FakeHttpServer::Response::text(200, "moved here"));
    ASSERT_TRUE(second.start()) << qPrintable(second.errorString());
    // Two servers are needed: the target is on loopback but on another port, so following the
    // redirect means leaving the first server.
    first.route("GET", "/local", test::FakeHttpServer::Response::text(302, "").withHeader("Location", second.url(QStringLiteral("/there")).toEncoded()));
    first.route("GET", "/away", test::FakeHttpServer::Response::text(302, "").withHeader("Location", "https://export.arxiv.org/api/query"));
    first.route("GET", "/plain", test::FakeHttpServer::Response::text(302, "").withHeader("Location", "http://example.com/feed"));
    // A relative Location has to be resolved against the address that answered, which leads back
    // to the first server's /here with the query attached.
    first.route("GET", "/relative", test::FakeHttpServer::Response::text(301, "").withHeader("Location", "/here?n=1"));
    first.route("GET", "/here", test::FakeHttpServer::Response::text(200, "same host"));
    first.route("GET", "/nowhere", test::FakeHttpServer::Response::text(302, "no target"));
    ASSERT_TRUE(first.start()) << qPrintable(first.errorString());
    QNetworkAccessManager network;

    const auto local = test::finishOnEventLoop(PublicDataFetch::load(network, first.url(QStringLiteral("/local")), 2s));
    // Asserted before value() is read, with the error detail printed to tell a refusal from a
    // timeout.
    ASSERT_TRUE(local.ok()) << qPrintable(local.error().detail);
    EXPECT_EQ(local.value(), "moved here");
    const auto relative = test::finishOnEventLoop(PublicDataFetch::load(network, first.url(QStringLiteral("/relative")), 2s));
    ASSERT_TRUE(relative.ok()) << qPrintable(relative.error().detail);
    EXPECT_EQ(relative.value(), "same host");
    // A redirect's status without a target is an answer, and not one of the 2xx.
    const auto nowhere = test::finishOnEventLoop(PublicDataFetch::load(network, first.url(QStringLiteral("/nowhere")), 2s));
    ASSERT_FALSE(nowhere.ok());
    EXPECT_EQ(nowhere.error().kind, PublicDataFetchError::Kind::badServerResponse);
    EXPECT_EQ(nowhere.error().status, 302);

    ::testing::TestPartResultArray failures;
    std::optional<Result<QByteArray, PublicDataFetchError>> away;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                              &failures);
        // The first request goes to loopback and passes; the failure caught here comes from the
        // redirect's target, which shows that the check runs again for the second address.
        away = test::finishOnEventLoop(PublicDataFetch::load(network, first.url(QStringLiteral("/away")), 2s));
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("export.arxiv.org"), std::string::npos);
    ASSERT_FALSE(away->ok());
    EXPECT_EQ(away->error().kind, PublicDataFetchError::Kind::badURL);

    // No reporter is installed here, so a reported failure would fail this test. The http address
    // outside loopback must end as badURL without one, unlike the https address before it.
    const auto plain = test::finishOnEventLoop(PublicDataFetch::load(network, first.url(QStringLiteral("/plain")), 2s));
    ASSERT_FALSE(plain.ok());
    EXPECT_EQ(plain.error().kind, PublicDataFetchError::Kind::badURL);
    // Only /local led to the second server, and it was asked just once.
    EXPECT_EQ(second.requestCount(), 1);
}

TEST(PublicDataFetch, AGzipEncodedReplyArrivesDecodedBecauseQtAskedForIt)
{
    test::FakeHttpServer server;
    test::ResearchFixtureRouter router(server);
    // The fixture goes out compressed, so the comparison below with the plain file holds only if
    // the body was decoded on the way.
    router.serveGzipped("/api/query", QStringLiteral("arxiv"), QStringLiteral("protein-folding.xml"));
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    QNetworkAccessManager network;
    const auto loaded = test::finishOnEventLoop(PublicDataFetch::load(network, server.url(QStringLiteral("/api/query")), 2s,
                                                                      {{"Accept", "application/atom+xml"}}));
    ASSERT_TRUE(loaded.ok()) << qPrintable(loaded.error().detail);
    EXPECT_EQ(loaded.value(), test::ResearchFixtureRouter::fixture(QStringLiteral("arxiv"), QStringLiteral("protein-folding.xml")));
    ASSERT_EQ(server.requestCount(), 1);
    // Qt unpacks a reply by itself only when it set the Accept-Encoding header itself. If a fetch
    // set that header by hand, the caller would receive the compressed bytes, so the Accept header
    // passed above must be the only one added here.
    EXPECT_TRUE(server.requests()[0].header("accept-encoding").contains("gzip"));
}

TEST(PublicDataFetch, ACalledOffFetchEndsAtOnceAndOneCalledOffBeforeSendsNothing)
{
    test::FakeHttpServer server;
    // The server takes the request and never answers, so within the test's five seconds only the
    // call-off can end the fetch.
    server.route("GET", "/stalled", test::FakeHttpServer::Response::stall());
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    QNetworkAccessManager network;

    // While it runs: without the call-off the stalled request would wait out its minute.
    auto running = std::make_shared<PublicDataCancellation>();
    auto task = PublicDataFetch::load(network, server.url(QStringLiteral("/stalled")), 60s, {}, running);
    // Waits until the request has reached the server. Cancelling sooner could stop the fetch
    // before it was sent, which is the second case and not this one.
    ASSERT_TRUE(test::waitUntil([&] { return server.requestCount() == 1; }, 5s));
    running->cancel();
    // Five seconds against a timeout of sixty: a call-off that had no effect would run past this
    // limit.
    const auto calledOff = test::finishOnEventLoop(std::move(task), 5s);
    ASSERT_FALSE(calledOff.ok());
    EXPECT_EQ(calledOff.error().kind, PublicDataFetchError::Kind::transport);
    // The kind is transport, which other network failures may share, so the detail text is what
    // tells a call-off apart.
    EXPECT_EQ(calledOff.error().detail, QStringLiteral("OperationCanceledError"));

    auto before = std::make_shared<PublicDataCancellation>();
    // Cancelled before load() is called, so the fetch has to look at the state it is given and not
    // only wait for a later signal.
    before->cancel();
    const auto never = test::finishOnEventLoop(PublicDataFetch::load(network, server.url(QStringLiteral("/stalled")), 60s, {}, before), 5s);
    ASSERT_FALSE(never.ok());
    EXPECT_EQ(never.error().detail, QStringLiteral("OperationCanceledError"));
    // Still the one request from the first half: the fetch that was already called off never
    // reached the server.
    EXPECT_EQ(server.requestCount(), 1);
}

}  // namespace
}  // namespace ploxen
