/*
 * Runs crypto quotes against a local fake server under a pinned clock. One CoinGecko request is
 * meant to supply both prices and their update time; if it fails, two Coinbase requests, one per
 * currency, go out together. A price that is missing or no number costs just its line, but a
 * failed Coinbase request fails the call and cancels the other one. Each test sets its routes
 * before fetching, and loops clear the recorded requests so that counts and paths belong to the
 * current case.
 */
#include "research/CryptoQuotes.h"

#include "FinanceServiceFixture.h"
#include "support/QtPrinters.h"

namespace ploxen {
namespace {

using test::FakeHttpServer;
using test::finishOnEventLoop;

const CryptoCoin cryptoQuotesBitcoin{QStringLiteral("bitcoin"), QStringLiteral("Bitcoin"), QStringLiteral("BTC")};

// Builds a Coinbase spot reply. The amount is a JSON string, not a number, so a text such as "n/a"
// still decodes and fails later, when it is read as a price.
QByteArray spot(const QByteArray& amount, const QByteArray& currency)
{
    return R"({"data":{"amount":")" + amount + R"(","base":"BTC","currency":")" + currency + R"("}})";
}

// Adds an update time that differs from the pinned now, so that a test can tell a time taken from
// the reply from one taken from the clock.
class CryptoQuotes : public test::FinanceServiceFixture {
protected:
    // 60 s before the pinned now.
    const double updatedUnix = test::financeFixtureNow().unixSeconds() - 60;
    // The same instant as updatedUnix, written out by hand, so it has to change together with the
    // pinned now. A narrow no-break space (U+202F) stands before AM; an ordinary space would not
    // match.
    const QString updatedText = QString::fromUtf16(u"Dec 15, 2026, 6:06\u202FAM");
};

TEST_F(CryptoQuotes, ReadsBothPricesAndTheUpdateTimeFromCoinGecko)
{
    // The 'f' format with no decimals writes the time as a plain whole number, where the default
    // format would turn it into an exponent and lose digits.
    server.route("GET", "/api/v3/simple/price",
                 FakeHttpServer::Response::json(200, QStringLiteral(R"({"bitcoin":{"usd":64250.5,"eur":0.0412345,"last_updated_at":%1}})")
                                                         .arg(updatedUnix, 0, 'f', 0)
                                                         .toUtf8()));
    const auto answer = finishOnEventLoop(service->fetchCryptoQuote(QStringLiteral("BTC price"), cryptoQuotesBitcoin));
    ASSERT_TRUE(answer.ok()) << qPrintable(toString(answer.error().kind));

    ASSERT_EQ(server.requestCount(), 1);
    // The raw query is compared, so the order of the parameters and the unescaped comma are part
    // of the expectation.
    EXPECT_EQ(server.requests()[0].rawQuery, QByteArray("ids=bitcoin&vs_currencies=usd,eur&include_last_updated_at=true"));
    EXPECT_EQ(answer.value().question, QStringLiteral("BTC price"));
    // 64250.5 is shown with grouping and two decimals, while the small 0.0412345 keeps more places
    // and is rounded to 0.041235.
    EXPECT_EQ(answer.value().answer, QString::fromUtf16(u"Current Bitcoin price\nUSD: $64,250.50\nEUR: €0.041235\nAs of: ") + updatedText);
    ASSERT_EQ(answer.value().sources.size(), 1);
    const PaperResult& source = answer.value().sources[0];
    expectUpperCaseUuid(source.id);
    EXPECT_EQ(source.title, QStringLiteral("Bitcoin live quote"));
    EXPECT_EQ(source.venue, QStringLiteral("CoinGecko API"));
    // The source is dated by last_updated_at from the reply, not by the time of the call.
    EXPECT_EQ(source.publishedAt, Date::fromUnixSeconds(updatedUnix));
    EXPECT_EQ(source.url, page(QStringLiteral("/en/coins/bitcoin")));
    EXPECT_EQ(source.snippet, QStringLiteral("Live market data via CoinGecko."));
    EXPECT_EQ(source.source, ResearchSource::web);
}

TEST_F(CryptoQuotes, MissingPricesOnlyDropTheirLines)
{
    // Lines appear for what is known: with a price or an update time present, the missing parts
    // are left out. Just the empty entry, which would leave nothing to show, gets both currency
    // lines with a dash. None of these replies counts as a failure, so Coinbase is not needed for
    // them.
    const struct {
        QByteArray entry;
        QString lines;
        // Without an update time the source is dated with the pinned now, although the answer then
        // has no "As of" line.
        bool publishedNow;
    } cases[] = {
        {R"({"usd":0.04})", QStringLiteral("USD: $0.04"), true},
        {R"({"eur":65000})", QString::fromUtf16(u"EUR: €65,000.00"), true},
        {R"({"usd":null,"last_updated_at":UPDATED})", QStringLiteral("As of: ") + updatedText, false},
        {R"({})", QString::fromUtf16(u"USD: \u2014\nEUR: \u2014"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.constData());
        QByteArray entry = c.entry;
        // The cast matters: QByteArray::number on a double gives six significant digits in
        // exponent form, which would be a different time.
        entry.replace("UPDATED", QByteArray::number(static_cast<qint64>(updatedUnix)));
        server.route("GET", "/api/v3/simple/price", FakeHttpServer::Response::json(200, R"({"bitcoin":)" + entry + "}"));
        const auto answer = finishOnEventLoop(service->fetchCryptoQuote(QStringLiteral("bitcoin"), cryptoQuotesBitcoin));
        ASSERT_TRUE(answer.ok());
        EXPECT_EQ(answer.value().answer, QStringLiteral("Current Bitcoin price\n") + c.lines);
        EXPECT_EQ(answer.value().sources[0].publishedAt,
                  c.publishedNow ? test::financeFixtureNow() : Date::fromUnixSeconds(updatedUnix));
    }
}

TEST_F(CryptoQuotes, AnyCoinGeckoFailureAsksCoinbaseForBothPrices)
{
    server.route("GET", "/v2/prices/BTC-USD/spot", FakeHttpServer::Response::json(200, spot("65000", "USD")));
    server.route("GET", "/v2/prices/BTC-EUR/spot", FakeHttpServer::Response::json(200, spot("0.0412345", "EUR")));
    // Four kinds of failure must lead to the same fallback: a reply without the coin, one for
    // another coin, a price of the wrong type and an HTTP error. A price given as text is a
    // failure here, unlike the missing or null price above.
    const FakeHttpServer::Response firstFailures[] = {
        FakeHttpServer::Response::json(200, QByteArray("{}")),
        FakeHttpServer::Response::json(200, QByteArray(R"({"ethereum":{"usd":3000}})")),
        FakeHttpServer::Response::json(200, QByteArray(R"({"bitcoin":{"usd":"lots"}})")),
        FakeHttpServer::Response::text(429, "slow down"),
    };
    for (const auto& first : firstFailures) {
        SCOPED_TRACE(first.body.constData());
        // Without this the count below would grow by three with every case.
        server.clearRequests();
        server.route("GET", "/api/v3/simple/price", first);
        const auto answer = finishOnEventLoop(service->fetchCryptoQuote(QStringLiteral("bitcoin"), cryptoQuotesBitcoin));
        ASSERT_TRUE(answer.ok()) << qPrintable(toString(answer.error().kind));
        // One request to CoinGecko and one to Coinbase for each currency.
        EXPECT_EQ(server.requestCount(), 3);
        // The spot replies carry no time, so both the "As of" line and the source date are the
        // pinned now.
        EXPECT_EQ(answer.value().answer,
                  QString::fromUtf16(u"Current Bitcoin price\nUSD: $65,000.00\nEUR: €0.041235\nAs of: ") + test::financeFixtureAsOf());
        const PaperResult& source = answer.value().sources[0];
        expectUpperCaseUuid(source.id);
        EXPECT_EQ(source.title, QStringLiteral("Bitcoin live quote"));
        EXPECT_EQ(source.venue, QStringLiteral("Coinbase Spot API"));
        EXPECT_EQ(source.publishedAt, test::financeFixtureNow());
        EXPECT_EQ(source.url, page(QStringLiteral("/price/bitcoin")));
        EXPECT_EQ(source.snippet, QStringLiteral("Live spot data via Coinbase public API."));
    }
}

TEST_F(CryptoQuotes, AnAmountThatIsNoNumberDropsOnlyItsLine)
{
    server.route("GET", "/api/v3/simple/price", FakeHttpServer::Response::text(503, ""));
    // The request succeeds and the reply decodes; the amount alone is unreadable. That is why the
    // euro line and the time are still expected, in contrast to a failed request.
    server.route("GET", "/v2/prices/BTC-USD/spot", FakeHttpServer::Response::json(200, spot("n/a", "USD")));
    server.route("GET", "/v2/prices/BTC-EUR/spot", FakeHttpServer::Response::json(200, spot("60000.1", "EUR")));
    const auto answer = finishOnEventLoop(service->fetchCryptoQuote(QStringLiteral("bitcoin"), cryptoQuotesBitcoin));
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value().answer,
              QString::fromUtf16(u"Current Bitcoin price\nEUR: €60,000.10\nAs of: ") + test::financeFixtureAsOf());
}

TEST_F(CryptoQuotes, EitherCoinbaseFailureFailsTheWholeCall)
{
    server.route("GET", "/api/v3/simple/price", FakeHttpServer::Response::text(503, ""));
    // In each row one currency fails and the other would succeed, so a partial answer would be
    // possible and must not be given. The third row has status 200 but lacks the base and currency
    // fields, which makes it a decoding failure.
    const struct {
        FakeHttpServer::Response dollar;
        FakeHttpServer::Response euro;
        MarketDataError::Kind kind;
        QByteArray failing;
    } cases[] = {
        {FakeHttpServer::Response::text(404, "no"), FakeHttpServer::Response::json(200, spot("60000", "EUR")),
         MarketDataError::Kind::badServerResponse, "/v2/prices/BTC-USD/spot"},
        {FakeHttpServer::Response::json(200, spot("65000", "USD")), FakeHttpServer::Response::text(500, ""),
         MarketDataError::Kind::badServerResponse, "/v2/prices/BTC-EUR/spot"},
        {FakeHttpServer::Response::json(200, QByteArray(R"({"data":{"amount":"1"}})")),
         FakeHttpServer::Response::json(200, spot("60000", "EUR")), MarketDataError::Kind::decodingFailed,
         "/v2/prices/BTC-USD/spot"},
    };
    // The same service is used for all rows; clearing the requests and replacing both routes sets
    // up each one.
    for (const auto& c : cases) {
        server.clearRequests();
        server.route("GET", "/v2/prices/BTC-USD/spot", c.dollar);
        server.route("GET", "/v2/prices/BTC-EUR/spot", c.euro);
        const auto answer = finishOnEventLoop(service->fetchCryptoQuote(QStringLiteral("bitcoin"), cryptoQuotesBitcoin));
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error().kind, c.kind);
        // CoinGecko and the failing request were asked. The other request is called off by the
        // failure, so whether (and when) the server sees it depends on which arrived first; a
        // called-off request of the case before may even arrive during this one.
        QList<QByteArray> paths;
        for (const auto& request : server.requests())
            paths.append(request.path);
        EXPECT_TRUE(paths.contains("/api/v3/simple/price"));
        EXPECT_TRUE(paths.contains(c.failing));
    }
}

TEST_F(CryptoQuotes, BothCoinbaseRequestsAreUnderWayAtOnce)
{
    server.route("GET", "/api/v3/simple/price", FakeHttpServer::Response::text(503, ""));
    // A stalled dollar request exposes requests sent one after the other: with the dollar first,
    // the euro path would not show up among the recorded requests.
    server.route("GET", "/v2/prices/BTC-USD/spot", FakeHttpServer::Response::stall());
    server.route("GET", "/v2/prices/BTC-EUR/spot", FakeHttpServer::Response::json(200, spot("60000", "EUR")));
    // A short idle time-out ends the stalled dollar request; the euro request must have been
    // sent while it still hung.
    configuration.requestTimeout = std::chrono::milliseconds(400);
    // A service of its own takes the shortened time-out from the changed configuration.
    FinanceQuoteService quick(configuration, environment);
    const auto answer = finishOnEventLoop(quick.fetchCryptoQuote(QStringLiteral("bitcoin"), cryptoQuotesBitcoin));
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().kind, MarketDataError::Kind::timedOut);
    QList<QByteArray> paths;
    // The recorded paths are the real proof here; the time-out above merely ends the call.
    for (const auto& request : server.requests())
        paths.append(request.path);
    EXPECT_TRUE(paths.contains("/v2/prices/BTC-EUR/spot"));
}

TEST_F(CryptoQuotes, ACoinbaseFailureCallsOffTheOtherRequestAndFailsWithItsOwnError)
{
    server.route("GET", "/api/v3/simple/price", FakeHttpServer::Response::text(503, ""));
    // The other request stalls: were it awaited rather than called off, the call would wait out
    // the minute of its idle time-out.
    configuration.requestTimeout = std::chrono::seconds(60);
    FinanceQuoteService patient(configuration, environment);
    // Both directions are tried, because waiting for the two replies in a fixed order would notice
    // a failure of the second one too late.
    const struct {
        const char* failing;
        const char* stalled;
    } cases[] = {{"/v2/prices/BTC-USD/spot", "/v2/prices/BTC-EUR/spot"}, {"/v2/prices/BTC-EUR/spot", "/v2/prices/BTC-USD/spot"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        server.clearRequests();
        server.route("GET", c.failing, FakeHttpServer::Response::text(404, "no"));
        server.route("GET", c.stalled, FakeHttpServer::Response::stall());
        // Five seconds is far below the 60 second time-out, so the call can finish in time just
        // when the stalled request is called off.
        const auto answer = finishOnEventLoop(patient.fetchCryptoQuote(QStringLiteral("bitcoin"), cryptoQuotesBitcoin),
                                              std::chrono::seconds(5));
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error().kind, MarketDataError::Kind::badServerResponse);
        // The status of the failing request must come through, not an error caused by cancelling
        // the other one.
        EXPECT_EQ(answer.error().detail, QStringLiteral("404"));
    }
}

TEST(CoinbaseSpotResponse, PriceIsAPlainFiniteDecimal)
{
    // The whole text must be one finite decimal number with a point. Spaces, a decimal comma,
    // trailing letters, "nan" and "inf" give nothing, where a more lenient reader would turn
    // "12abc" into 12 or let a value through that cannot be shown as a price.
    const struct {
        const char* amount;
        std::optional<double> price;
    } cases[] = {{"65000.12", 65000.12}, {"0.5", 0.5}, {"", std::nullopt},      {" 1", std::nullopt},
                 {"1,5", std::nullopt},  {"nan", std::nullopt}, {"inf", std::nullopt}, {"12abc", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(CoinbaseSpotResponse::price(QString::fromLatin1(c.amount)), c.price);
    }
}

}  // namespace
}  // namespace ploxen
