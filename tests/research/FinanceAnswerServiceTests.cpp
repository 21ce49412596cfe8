/*
 * Tests how a question in plain words becomes a market answer. The parsing tests run tables of
 * questions through parseQuery and parseStockQuery and need no server; the others send questions
 * through answer() to the fixture's fake server and count the requests. A question is served from
 * the cache while its entry is fresh and fetched otherwise, with a second source for coins and
 * stocks and a substitute text when no source delivers. The service's clock moves only through
 * advance(), so cache lifetimes are tested without waiting for them.
 */
#include "research/FinanceAnswerService.h"

#include "FinanceServiceFixture.h"
#include "support/QtPrinters.h"

namespace ploxen {
namespace {

using test::FakeHttpServer;
using test::finishOnEventLoop;

const CryptoCoin financeAnswerServiceBitcoin{QStringLiteral("bitcoin"), QStringLiteral("Bitcoin"), QStringLiteral("BTC")};
const CryptoCoin ethereum{QStringLiteral("ethereum"), QStringLiteral("Ethereum"), QStringLiteral("ETH")};
const CryptoCoin solana{QStringLiteral("solana"), QStringLiteral("Solana"), QStringLiteral("SOL")};

// Builds the expected result of a stock question. The hint is the lower-case company name by which
// the symbol was found, such as "tesla" for TSLA; it is left out when the question gives the
// ticker itself, as in "nasdaq XYZ".
std::optional<ParsedQuery> stock(const char* symbol, std::optional<QString> hint = std::nullopt)
{
    return ParsedQuery::stock(StockQuery{QString::fromLatin1(symbol), std::move(hint)});
}

// Builds the expected result of a conversion. No amount is not the same as an amount of 1: "euro
// to dollar" states none, while "how many dollars is a euro" asks about one euro and yields 1.
std::optional<ParsedQuery> fx(const char* from, const char* to, std::optional<double> amount = std::nullopt)
{
    return ParsedQuery::fx(QString::fromLatin1(from), QString::fromLatin1(to), amount);
}

TEST(FinanceQuoteParsing, RecognisesCoinsStocksAndPairsInThatOrder)
{
    // Coins go before pairs, so "Bitcoin in EUR" is a coin question although it names a currency.
    // Several refusals turn on whole words: "something" contains eth, "absolute" contains sol and
    // "pineapple" contains apple, yet none of them matches. "usd in dollars" names one currency
    // twice and so gives no pair.
    const struct {
        const char* question;
        std::optional<ParsedQuery> parsed;
    } cases[] = {
        {"BTC price", ParsedQuery::crypto(financeAnswerServiceBitcoin)},
        {"how much is bitcoin", ParsedQuery::crypto(financeAnswerServiceBitcoin)},
        {"what are bitcoins worth", ParsedQuery::crypto(financeAnswerServiceBitcoin)},
        {"solana vs ethereum", ParsedQuery::crypto(ethereum)},  // table order, not question order
        {"SOL?", ParsedQuery::crypto(solana)},
        {"Bitcoin in EUR", ParsedQuery::crypto(financeAnswerServiceBitcoin)},
        // Coins are whole words: these name none.
        {"tell me something about Rome", std::nullopt},
        {"absolute value of minus three", std::nullopt},
        {"Coinbase stock price", stock("COIN", QStringLiteral("coinbase"))},
        {"Tesla Aktienkurs", stock("TSLA", QStringLiteral("tesla"))},
        {"Kurs von Apple", stock("AAPL", QStringLiteral("apple"))},
        {"pineapple stock", std::nullopt},
        {"price of gold", stock("GOLD")},
        {"nasdaq trend", std::nullopt},
        {"nasdaq XYZ", stock("XYZ")},
        {"BMW.DE share price", stock("BMW.DE")},
        // A listed company with a word of the market, and a ticker among the words of a question.
        {"how's Nvidia doing today", stock("NVDA", QStringLiteral("nvidia"))},
        {"is Tesla up today", stock("TSLA", QStringLiteral("tesla"))},
        {"how is AMD stock doing", stock("AMD")},
        {"what's AMD trading at", stock("AMD")},
        {"how is the project doing", std::nullopt},
        {"what are you doing today", std::nullopt},
        {"USD EUR quote", fx("USD", "EUR")},
        {"EUR to USD", fx("EUR", "USD")},
        // The asked direction, not the order of a word table.
        {"how many dollars is a euro", fx("EUR", "USD", 1)},
        {"euro to dollar", fx("EUR", "USD")},
        {"usd in dollars", std::nullopt},
        {"CAD to AUD", fx("CAD", "AUD")},
        {"pounds in yen", fx("GBP", "JPY")},
        {"What is the weather in Berlin", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        const auto parsed = FinanceQuoteService::parseQuery(QString::fromUtf8(c.question));
        // Ends the test on a mismatch, so c.parsed holds a value whenever parsed does and can be
        // dereferenced below.
        ASSERT_EQ(parsed.has_value(), c.parsed.has_value());
        if (parsed) {
            EXPECT_TRUE(*parsed == *c.parsed) << qPrintable(parsed->stockQuery.symbol + parsed->coin.id + parsed->from + parsed->to);
        }
    }
}

TEST(FinanceQuoteParsing, StockQueryNeedsAKeywordOrAnExchangeWithoutAnalysis)
{
    // A ticker alone, like "IBM", is not enough: an exchange or a word such as "stock" or "share"
    // has to come with it. The exchange is the weaker sign, as "analyse the nasdaq" gives nothing
    // while "analyse nvidia stock" still counts.
    const struct {
        const char* query;
        std::optional<StockQuery> stock;
    } cases[] = {
        {"NYSE IBM", StockQuery{QStringLiteral("IBM"), std::nullopt}},
        {"analyse nvidia stock", StockQuery{QStringLiteral("NVDA"), QStringLiteral("nvidia")}},  // a keyword outweighs analysis
        {"analyse the nasdaq", std::nullopt},
        {"IBM", std::nullopt},
        {"what is the current price", std::nullopt},  // only stop words
        {"Google or Alphabet stock", StockQuery{QStringLiteral("GOOGL"), QStringLiteral("alphabet")}},  // table order
        {"lululemon share", StockQuery{QStringLiteral("LULU"), QStringLiteral("lululemon")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const QString query = QString::fromUtf8(c.query);
        // The second argument has to be the lower-case form of the first. Comparing the optionals
        // whole covers a missing result as well as a wrong symbol or hint.
        EXPECT_EQ(FinanceQuoteService::parseStockQuery(query, query.toLower()), c.stock);
    }
}

class FinanceAnswerService : public test::FinanceServiceFixture {
protected:
    void routeCoinGecko(double usd)
    {
        server.route("GET", "/api/v3/simple/price",
                     FakeHttpServer::Response::json(200, QStringLiteral(R"({"bitcoin":{"usd":%1}})").arg(usd).toUtf8()));
    }
    // Covers the three kinds of question at once: CoinGecko and Coinbase for coins, Frankfurter
    // for currencies, Yahoo and Stooq for stocks. Coinbase has one path for USD and one for EUR,
    // which are asked as a pair.
    void failEverySource()
    {
        for (const char* path : {"/api/v3/simple/price", "/v2/prices/BTC-USD/spot", "/v2/prices/BTC-EUR/spot", "/latest",
                                 "/v7/finance/quote", "/q/l/"})
            server.route("GET", path, FakeHttpServer::Response::text(503, "down"));
    }
    // Ages cached entries: the currentTime callback given to the service reads this value on each
    // call.
    void advance(double seconds) { currentSeconds = currentSeconds.load() + seconds; }
};

TEST_F(FinanceAnswerService, ARepeatedQuestionIsServedFromOneEntryFor20Seconds)
{
    routeCoinGecko(64000);
    // Outer white space and capitals do not count for the cache: this question and "bitcoin price"
    // below share one entry.
    const auto first = finishOnEventLoop(service->answer(QStringLiteral(" Bitcoin Price\n")));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->answer, QStringLiteral("Current Bitcoin price\nUSD: $64,000.00"));
    EXPECT_EQ(server.requestCount(), 1);

    advance(19.9);
    const auto second = finishOnEventLoop(service->answer(QStringLiteral("bitcoin price")));
    EXPECT_EQ(second, first);  // unchanged, down to the first question's text
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(service->cache().count(), 1);

    // Brings the age to 20 seconds, at which the entry is no longer served. The changed price then
    // shows that the answer is a new one.
    advance(0.1);
    routeCoinGecko(65000);
    const auto third = finishOnEventLoop(service->answer(QStringLiteral("bitcoin price")));
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(third->answer, QStringLiteral("Current Bitcoin price\nUSD: $65,000.00"));
    EXPECT_EQ(third->question, QStringLiteral("bitcoin price"));
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(FinanceAnswerService, EverySourceFailingGivesASubstituteHeldFor10Seconds)
{
    // Computed once from the pinned time, though each case moves the clock 10 seconds on. The
    // third case starts at 06:07:20, and the text shows no seconds, so it still matches. A seventh
    // case would start at 06:08:00 and need a text of its own.
    const QString asOf = QStringLiteral("As of: ") + test::financeFixtureAsOf();
    const struct {
        const char* question;
        QString text;
        QString title;
        QString url;
        QString snippet;
        int fewest;  // requests the answer takes; a Coinbase failure calls the other of its pair off,
        int most;    // so the server may or may not see that one
    } cases[] = {
        {"BTC price", QStringLiteral("Current Bitcoin price\nBTC: live feed unavailable\n") + asOf,
         QStringLiteral("Bitcoin market page"), QStringLiteral("/en/coins/bitcoin"), QStringLiteral("Open source page for latest quote."), 2, 3},
        {"EUR to USD", QStringLiteral("Current exchange rate\nEUR/USD: live feed unavailable\n") + asOf,
         QStringLiteral("FX market page"), QStringLiteral("/"), QStringLiteral("Open source page for latest FX rate."), 1, 1},
        {"Tesla stock", QStringLiteral("Current stock price\nTSLA: live feed unavailable\n") + asOf,
         QStringLiteral("TSLA market page"), QStringLiteral("/quote/TSLA"), QStringLiteral("Open source page for latest quote."), 2, 2},
    };
    // A called-off request may reach the server a moment after the answer: counts are read once
    // it had time to arrive, so it is counted with its own case.
    const auto settledCount = [this] {
        // The condition never holds, so the wait lasts its full 200 milliseconds.
        test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
        return server.requestCount();
    };
    failEverySource();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        server.clearRequests();
        const QString question = QString::fromLatin1(c.question);
        const auto substitute = finishOnEventLoop(service->answer(question));
        ASSERT_TRUE(substitute.has_value());
        EXPECT_EQ(substitute->question, question);
        EXPECT_EQ(substitute->answer, c.text);
        EXPECT_EQ(substitute->style, FactualAnswer::Style::standard);
        ASSERT_EQ(substitute->sources.size(), 1);
        const PaperResult& source = substitute->sources[0];
        expectUpperCaseUuid(source.id);
        EXPECT_EQ(source.title, c.title);
        EXPECT_EQ(source.venue, QStringLiteral("Fallback source"));
        EXPECT_EQ(source.url, page(c.url));
        EXPECT_EQ(source.snippet, c.snippet);
        // Compared with the moved clock, not the pinned time, as earlier cases have advanced it.
        EXPECT_EQ(source.publishedAt, Date(currentSeconds.load()));
        const int asked = settledCount();
        EXPECT_GE(asked, c.fewest);
        EXPECT_LE(asked, c.most);

        // At 9.9 seconds the substitute is still served and the request count must stand still;
        // the further 0.1 ends its life. It is held half as long as a fetched price, so live data
        // can return sooner.
        advance(9.9);
        EXPECT_EQ(finishOnEventLoop(service->answer(question)), substitute);
        EXPECT_EQ(settledCount(), asked);
        advance(0.1);
        finishOnEventLoop(service->answer(question));
        // The first round's requests are still in the server's list, so they are subtracted.
        const int askedAgain = settledCount() - asked;
        EXPECT_GE(askedAgain, c.fewest);
        EXPECT_LE(askedAgain, c.most);
    }
}

TEST_F(FinanceAnswerService, AFailedYahooQuoteFallsBackToStooq)
{
    // A well-formed reply with status 200 but an empty result list also counts as a failed quote,
    // so the fallback does not depend on an HTTP error.
    server.route("GET", "/v7/finance/quote", FakeHttpServer::Response::json(200, QByteArray(R"({"quoteResponse":{"result":[]}})")));
    server.route("GET", "/q/l/",
                 FakeHttpServer::Response::text(200, "Symbol,Date,Time,Open,High,Low,Close,Volume\nAAPL.US,2024-05-17,22:00:19,1,2,1,189.87,5"));
    const auto answer = finishOnEventLoop(service->answer(QStringLiteral("Kurs von Apple")));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->sources[0].venue, QStringLiteral("Stooq"));
    // The price is the Close column of the Stooq row, 189.87, and the symbol is shown without that
    // row's .US ending.
    EXPECT_TRUE(answer->answer.startsWith(QStringLiteral("Current stock price\nSymbol: AAPL\nPrice: $189.87"))) << qPrintable(answer->answer);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, QByteArray("/v7/finance/quote"));
    EXPECT_EQ(requests[1].path, QByteArray("/q/l/"));
}

TEST_F(FinanceAnswerService, AQuestionThatIsNoMarketQuestionLeavesNoTrace)
{
    EXPECT_FALSE(finishOnEventLoop(service->answer(QStringLiteral("tell me something about Rome"))).has_value());
    EXPECT_EQ(server.requestCount(), 0);
    // The refusal itself is not stored either, so unrelated questions add no entries.
    EXPECT_EQ(service->cache().count(), 0);
}

// Conversions as people ask for them: the amount and the direction they say.
TEST(FinanceQuoteParsing, ReadsTheAmountAndTheDirectionOfAConversion)
{
    // The currency asked in may come first: "how many euros is 75 Swiss francs" goes from CHF to
    // EUR with 75. Amounts may be digits with a grouping comma, 1,200 becoming 1200, or words,
    // "forty five" becoming 45. Rows without an amount expect none rather than 1.
    const struct {
        const char* question;
        std::optional<ParsedQuery> parsed;
    } cases[] = {
        {"convert 50 pounds to euros", fx("GBP", "EUR", 50)},
        {"Convert 50 euros into pounds", fx("EUR", "GBP", 50)},
        {"how much is 100 dollars in euros?", fx("USD", "EUR", 100)},
        {"what's £20 in dollars", fx("GBP", "USD", 20)},
        {"how many euros is 75 Swiss francs", fx("CHF", "EUR", 75)},
        {"how many yen do I get for 30 pounds", fx("GBP", "JPY", 30)},
        {"1,200 USD to EUR", fx("USD", "EUR", 1200)},
        {"twenty euros to dollars", fx("EUR", "USD", 20)},
        {"convert forty five Canadian dollars to US dollars", fx("CAD", "USD", 45)},
        {"exchange 12.50 euros for pounds", fx("EUR", "GBP", 12.5)},
        {"how much is a hundred pounds in euros", fx("GBP", "EUR", 100)},
        {"euros to pounds exchange rate", fx("EUR", "GBP")},
        {"what is the dollar to yen rate", fx("USD", "JPY")},
        {"pounds in euros", fx("GBP", "EUR")},
        {"$40 to €", fx("USD", "EUR", 40)},
        // A symbol right after "how much is" is the amount asked about, not the currency asked in.
        {"how much is €50 in dollars", fx("EUR", "USD", 50)},
        {"how much is £20 in euros?", fx("GBP", "EUR", 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        const auto parsed = FinanceQuoteService::parseQuery(QString::fromUtf8(c.question));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->kind, ParsedQuery::Kind::fx);
        EXPECT_EQ(parsed->from, c.parsed->from);
        EXPECT_EQ(parsed->to, c.parsed->to);
        EXPECT_EQ(parsed->amount, c.parsed->amount);
    }
}

TEST_F(FinanceAnswerService, AConversionAsksInTheSaidDirectionAndShowsTheAmountWithTheRate)
{
    server.route("GET", "/latest", FakeHttpServer::Response::json(200, QByteArray(R"({"date":"2026-12-14","rates":{"EUR":1.16}})")));
    const auto answer = finishOnEventLoop(service->answer(QStringLiteral("convert 50 pounds to euros")));
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].rawQuery, QByteArray("from=GBP&to=EUR"));
    // 50 times the rate of 1.16 gives 58.00. The amounts carry currency signs and two digits,
    // while the second line shows the rate for one unit, not scaled by the amount.
    EXPECT_EQ(answer->answer, QStringLiteral("\u00A350.00 = \u20AC58.00\nGBP/EUR: 1.16\nAs of: 2026-12-14"));
}

TEST_F(FinanceAnswerService, CurrencyPairsAndWeatherQuestionsNeverShareAnEntry)
{
    server.route("GET", "/latest", FakeHttpServer::Response::json(200, QByteArray(R"({"date":"2026-12-14","rates":{"USD":1.1}})")));
    ASSERT_TRUE(finishOnEventLoop(service->answer(QStringLiteral("EUR to USD"))).has_value());
    EXPECT_EQ(server.requests()[0].rawQuery, QByteArray("from=EUR&to=USD"));
    // Builds the key that a weather answer to the same words would have. The clock has not moved
    // since the pair was answered, so age cannot explain a miss: the prefix keeps the two keys
    // apart.
    const QString weatherKey = UtilityAnswerCache::key(QString::fromLatin1(UtilityAnswerCache::weatherPrefix), QStringLiteral("EUR to USD"));
    EXPECT_FALSE(service->cache().get(weatherKey, Date(currentSeconds.load())).has_value());
}

}  // namespace
}  // namespace ploxen
