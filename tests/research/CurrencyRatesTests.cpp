/*
 * Checks currency quotes end to end: a reply is set for /latest, one fetch is run to its end, and
 * the answer or the error kind is compared. The rate comes from the entry under the target
 * currency's code and is dated by the reply or, failing that, by the fixture's clock. Routes have
 * to be set before the fetch that uses them. The last test sets none, because malformed codes are
 * refused before a request is made.
 */
#include "research/CurrencyRates.h"

#include "FinanceServiceFixture.h"
#include "support/QtPrinters.h"

namespace ploxen {
namespace {

using test::FakeHttpServer;
using test::finishOnEventLoop;

class CurrencyRates : public test::FinanceServiceFixture {};

TEST_F(CurrencyRates, AsksForThePairAndWritesTheRateWithTheServicesDate)
{
    server.route("GET", "/latest",
                 FakeHttpServer::Response::json(200, QByteArray(R"({"amount":1.0,"base":"EUR","date":"2026-12-14","rates":{"USD":1.0865432}})")));
    const auto answer = finishOnEventLoop(service->fetchFXQuote(QStringLiteral("EUR to USD"), QStringLiteral("EUR"), QStringLiteral("USD")));
    ASSERT_TRUE(answer.ok()) << qPrintable(toString(answer.error().kind));

    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].rawQuery, QByteArray("from=EUR&to=USD"));
    EXPECT_EQ(answer.value().question, QStringLiteral("EUR to USD"));
    // The rate has seven decimals in the reply and is rounded to six here: 1.0865432 becomes
    // 1.086543.
    EXPECT_EQ(answer.value().answer, QStringLiteral("Current exchange rate\nEUR/USD: 1.086543\nAs of: 2026-12-14"));
    EXPECT_EQ(answer.value().style, FactualAnswer::Style::standard);
    ASSERT_EQ(answer.value().sources.size(), 1);
    const PaperResult& source = answer.value().sources[0];
    expectUpperCaseUuid(source.id);
    EXPECT_EQ(source.title, QStringLiteral("FX rate EUR/USD"));
    EXPECT_EQ(source.venue, QStringLiteral("Frankfurter API"));
    // The source is stamped with the fixture's clock, 15 December, while the answer text quotes
    // the reply's own date, 14 December.
    EXPECT_EQ(source.publishedAt, test::financeFixtureNow());
    EXPECT_EQ(source.url, page(QStringLiteral("/")));
    EXPECT_EQ(source.snippet, QStringLiteral("Exchange rate feed."));
    EXPECT_TRUE(source.authors.isEmpty());
}

TEST_F(CurrencyRates, WithoutADateTheCurrentTimeIsShown)
{
    server.route("GET", "/latest", FakeHttpServer::Response::json(200, QByteArray(R"({"rates":{"EUR":0.92}})")));
    const auto answer = finishOnEventLoop(service->fetchFXQuote(QStringLiteral("usd to eur"), QStringLiteral("USD"), QStringLiteral("EUR")));
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value().answer,
              QStringLiteral("Current exchange rate\nUSD/EUR: 0.92\nAs of: ") + test::financeFixtureAsOf());
}

TEST_F(CurrencyRates, FailsWithoutTheTargetRateOrAReadableBody)
{
    // Valid JSON that lacks the wanted rate gives cannotParseResponse. A field of the wrong type,
    // such as the string "1.08" or a numeric date, gives decodingFailed, and so does a body that
    // is no JSON. The 503 row holds a usable rate, which shows that a bad status outweighs a good
    // body.
    const struct {
        FakeHttpServer::Response response;
        MarketDataError::Kind kind;
    } cases[] = {
        {FakeHttpServer::Response::json(200, QByteArray(R"({"date":"2026-12-14","rates":{"GBP":0.8}})")),
         MarketDataError::Kind::cannotParseResponse},
        {FakeHttpServer::Response::json(200, QByteArray(R"({"rates":{}})")), MarketDataError::Kind::cannotParseResponse},
        {FakeHttpServer::Response::json(200, QByteArray(R"({"date":"2026-12-14"})")), MarketDataError::Kind::cannotParseResponse},
        {FakeHttpServer::Response::json(200, QByteArray(R"({"rates":{"USD":"1.08"}})")), MarketDataError::Kind::decodingFailed},
        {FakeHttpServer::Response::json(200, QByteArray(R"({"date":20261214,"rates":{"USD":1.08}})")),
         MarketDataError::Kind::decodingFailed},
        {FakeHttpServer::Response::text(200, "<html>"), MarketDataError::Kind::decodingFailed},
        {FakeHttpServer::Response::json(503, QByteArray(R"({"rates":{"USD":1.08}})")), MarketDataError::Kind::badServerResponse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response.body.constData());
        server.route("GET", "/latest", c.response);
        const auto answer = finishOnEventLoop(service->fetchFXQuote(QStringLiteral("EUR to USD"), QStringLiteral("EUR"), QStringLiteral("USD")));
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error().kind, c.kind);
    }
}

TEST_F(CurrencyRates, CodesThatAreNotThreeCapitalsNeverReachTheAddress)
{
    // Pasted into the query as it stands, this code would give from=EUR&to=GBP&to=USD, with two
    // targets. The count of zero requests shows that the refusal comes before anything is sent.
    const auto answer = finishOnEventLoop(service->fetchFXQuote(QStringLiteral("x"), QStringLiteral("EUR&to=GBP"), QStringLiteral("USD")));
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().kind, MarketDataError::Kind::badURL);
    EXPECT_EQ(server.requestCount(), 0);
}

}  // namespace
}  // namespace ploxen
