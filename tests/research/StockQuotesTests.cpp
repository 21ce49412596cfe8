/*
 * Turns canned Yahoo Finance JSON and Stooq CSV into stock answers and checks the answer text, the
 * source entry beside it, or the kind of error. A server test registers its response first, then
 * runs the fetch to its end on the event loop, and only then looks at the recorded requests and
 * the result. Where a quote carries no usable time, the expected text takes it from the fixture's
 * fixed clock, so whole answers can be compared exactly. The last two tests call the CSV row and
 * date parsers directly, with no server involved.
 */
#include "research/StockQuotes.h"

#include "FinanceServiceFixture.h"
#include "support/QtPrinters.h"

namespace ploxen {
namespace {

using test::FakeHttpServer;
using test::finishOnEventLoop;

const StockQuery apple{QStringLiteral("AAPL"), QStringLiteral("apple")};
// The parser takes a row from the second line, so a body needs this line, with its line break,
// before the data. Column order matters to the expectations below: High stands before Low, and
// Close is the seventh field.
const QByteArray stooqHeader = "Symbol,Date,Time,Open,High,Low,Close,Volume\n";

// Wraps quote objects in the envelope the Yahoo fetch expects. The text is pasted in unescaped, so
// the argument must already be valid JSON.
QByteArray yahoo(const QByteArray& quote)
{
    return R"({"quoteResponse":{"result":[)" + quote + R"(],"error":null}})";
}

class StockQuotes : public test::FinanceServiceFixture {};

TEST_F(StockQuotes, YahooQuoteWithEveryField)
{
    // Both an absolute and a percentage change are given here, and the answer shows the percentage
    // alone. The price comes without a second decimal and the low without any, so the padding to
    // two digits is checked as well.
    server.route("GET", "/v7/finance/quote",
                 FakeHttpServer::Response::json(
                     200, yahoo(R"({"symbol":"AAPL","shortName":"Apple Inc.","longName":"Apple Incorporated","regularMarketPrice":189.5,)"
                                R"("regularMarketChange":-2.34,"regularMarketChangePercent":-1.234,"regularMarketDayHigh":191.25,)"
                                R"("regularMarketDayLow":188,"currency":"usd","regularMarketTime":1715983219,"fullExchangeName":"NasdaqGS"})")));
    // The symbol goes in as lower-case aapl, while both the request and the answer must carry
    // AAPL.
    const auto answer = finishOnEventLoop(service->fetchYahooStockQuote(QStringLiteral("Kurs von Apple"), StockQuery{QStringLiteral("aapl"), {}}));
    ASSERT_TRUE(answer.ok()) << qPrintable(toString(answer.error().kind));

    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].rawQuery, QByteArray("symbols=AAPL"));
    EXPECT_EQ(answer.value().question, QStringLiteral("Kurs von Apple"));
    // The time 1715983219 is 22:00:19 UTC on May 17, 2024, shown without its seconds as 10:00 PM.
    // The character before PM is a narrow no-break space (U+202F), not a plain one, which is easy
    // to lose when this text is edited.
    EXPECT_EQ(answer.value().answer, QString::fromUtf16(u"Current stock price\nSymbol: AAPL\nPrice: $189.50\nChange: -1.23%\n"
                                                        u"Day range: $188.00 - $191.25\nAs of: May 17, 2024, 10:00\u202FPM"));
    // The size is asserted fatally because the next line indexes the list.
    ASSERT_EQ(answer.value().sources.size(), 1);
    const PaperResult& source = answer.value().sources[0];
    expectUpperCaseUuid(source.id);
    // The short name wins over the long one, "Apple Incorporated", when the quote has both.
    EXPECT_EQ(source.title, QStringLiteral("Apple Inc. live quote"));
    EXPECT_EQ(source.venue, QStringLiteral("NasdaqGS"));
    EXPECT_EQ(source.publishedAt, Date::fromUnixSeconds(1715983219));
    EXPECT_EQ(source.url, page(QStringLiteral("/quote/AAPL")));
    EXPECT_EQ(source.snippet, QStringLiteral("Live quote via Yahoo Finance public endpoint."));
}

TEST_F(StockQuotes, YahooQuoteWithOnlyAPriceFallsBackForEverythingElse)
{
    // The quote names no symbol, currency, exchange, time or change, so each of these has to come
    // from a fallback or be left out.
    server.route("GET", "/v7/finance/quote", FakeHttpServer::Response::json(200, yahoo(R"({"regularMarketPrice":42})")));
    const auto answer = finishOnEventLoop(service->fetchYahooStockQuote(QStringLiteral("nasdaq XYZ"), StockQuery{QStringLiteral("XYZ"), {}}));
    ASSERT_TRUE(answer.ok());
    // The symbol is taken from the query and the price gets a dollar sign. The change and range
    // lines vanish entirely instead of showing blanks, and the time is the fixture's clock.
    EXPECT_EQ(answer.value().answer,
              QStringLiteral("Current stock price\nSymbol: XYZ\nPrice: $42.00\nAs of: ") + test::financeFixtureAsOf());
    const PaperResult& source = answer.value().sources[0];
    EXPECT_EQ(source.title, QStringLiteral("XYZ live quote"));
    EXPECT_EQ(source.venue, QStringLiteral("Yahoo Finance API"));
    EXPECT_EQ(source.publishedAt, test::financeFixtureNow());
}

TEST_F(StockQuotes, YahooChangeAndRangeLines)
{
    // The percentage is preferred: with 2 percent and an absolute 5, the line reads +2.00%.
    // Without a percentage the absolute change is shown with no percent sign. Zero counts as
    // present and gets a plus. A range needs both ends, so a low or a high alone adds no line. In
    // the last case 0.5 is padded to 0.50, but 0.123456 keeps its six digits.
    const struct {
        QByteArray fields;
        QString lines;  // between the price line and the "As of:" line
    } cases[] = {
        {R"("regularMarketChangePercent":-1.234)", QStringLiteral("\nChange: -1.23%")},
        {R"("regularMarketChangePercent":0)", QStringLiteral("\nChange: +0.00%")},
        {R"("regularMarketChangePercent":2,"regularMarketChange":5)", QStringLiteral("\nChange: +2.00%")},
        {R"("regularMarketChange":-0.5)", QStringLiteral("\nChange: -0.50")},
        {R"("regularMarketChange":0)", QStringLiteral("\nChange: +0.00")},
        {R"("regularMarketDayLow":1)", QString()},
        {R"("regularMarketDayHigh":1)", QString()},
        {R"("regularMarketDayLow":0.5,"regularMarketDayHigh":0.123456)", QStringLiteral("\nDay range: $0.50 - $0.123456")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields.constData());
        // The same route is registered again on each pass, and the loop relies on the newest
        // response being the one served. The price stays at 2, so only the tested fields can
        // change the text.
        server.route("GET", "/v7/finance/quote", FakeHttpServer::Response::json(200, yahoo(R"({"regularMarketPrice":2,)" + c.fields + "}")));
        const auto answer = finishOnEventLoop(service->fetchYahooStockQuote(QStringLiteral("q"), apple));
        ASSERT_TRUE(answer.ok());
        EXPECT_EQ(answer.value().answer, QStringLiteral("Current stock price\nSymbol: AAPL\nPrice: $2.00") + c.lines
                                             + QStringLiteral("\nAs of: ") + test::financeFixtureAsOf());
    }
}

TEST_F(StockQuotes, YahooCurrencyIsUpperCasedAndSmallPricesKeepTheirDigits)
{
    // Two decimals would turn this price into 0.12, so the full digits must survive. The currency
    // arrives in lower case and must still find its sign.
    server.route("GET", "/v7/finance/quote",
                 FakeHttpServer::Response::json(200, yahoo(R"({"regularMarketPrice":0.123456,"currency":"eur"})")));
    const auto answer = finishOnEventLoop(service->fetchYahooStockQuote(QStringLiteral("q"), apple));
    ASSERT_TRUE(answer.ok());
    // The line breaks on both sides pin the whole price line, so extra digits or a trailing
    // currency code would fail the check.
    EXPECT_TRUE(answer.value().answer.contains(QString::fromUtf16(u"\nPrice: €0.123456\n"))) << qPrintable(answer.value().answer);
}

TEST_F(StockQuotes, YahooFailures)
{
    // The kinds separate three stages. A reply whose shape is right but which yields no price,
    // such as a null one, gives cannotParseResponse. A missing quoteResponse or result, or a price
    // sent as the string "189.5", gives decodingFailed, since strings are not converted to
    // numbers. A 401 status gives badServerResponse.
    const struct {
        FakeHttpServer::Response response;
        MarketDataError::Kind kind;
    } cases[] = {
        {FakeHttpServer::Response::json(200, yahoo("")), MarketDataError::Kind::cannotParseResponse},
        {FakeHttpServer::Response::json(200, yahoo(R"({"symbol":"AAPL","regularMarketPrice":null})")),
         MarketDataError::Kind::cannotParseResponse},
        {FakeHttpServer::Response::json(200, QByteArray(R"({"finance":{"result":[]}})")), MarketDataError::Kind::decodingFailed},
        {FakeHttpServer::Response::json(200, QByteArray(R"({"quoteResponse":{}})")), MarketDataError::Kind::decodingFailed},
        {FakeHttpServer::Response::json(200, yahoo(R"({"regularMarketPrice":"189.5"})")), MarketDataError::Kind::decodingFailed},
        {FakeHttpServer::Response::text(401, "Unauthorized"), MarketDataError::Kind::badServerResponse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response.body.constData());
        server.route("GET", "/v7/finance/quote", c.response);
        const auto answer = finishOnEventLoop(service->fetchYahooStockQuote(QStringLiteral("q"), apple));
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error().kind, c.kind);
    }
}

TEST_F(StockQuotes, StooqRowWithUtcTimeAndRange)
{
    // The price must come from Close, 189.87, and not from Open, 189.51. The range line puts the
    // low first although the row lists the high before it.
    server.route("GET", "/q/l/",
                 FakeHttpServer::Response::text(200, stooqHeader + "AAPL.US,2024-05-17,22:00:19,189.51,191.25,188,189.87,41282925\n",
                                                "text/csv"));
    const auto answer = finishOnEventLoop(service->fetchStooqStockQuote(QStringLiteral("apple stock"), apple));
    ASSERT_TRUE(answer.ok()) << qPrintable(toString(answer.error().kind));

    ASSERT_EQ(server.requestCount(), 1);
    // A symbol without a market suffix is sent in lower case with .us appended, while the answer
    // still shows plain AAPL.
    EXPECT_EQ(server.requests()[0].rawQuery, QByteArray("s=aapl.us&f=sd2t2ohlcv&h=e"));
    EXPECT_EQ(answer.value().answer, QString::fromUtf16(u"Current stock price\nSymbol: AAPL\nPrice: $189.87\n"
                                                        u"Day range: $188.00 - $191.25\nAs of: May 17, 2024, 10:00\u202FPM"));
    const PaperResult& source = answer.value().sources[0];
    expectUpperCaseUuid(source.id);
    EXPECT_EQ(source.title, QStringLiteral("AAPL live quote"));
    EXPECT_EQ(source.venue, QStringLiteral("Stooq"));
    // The row's date and time are read as UTC, and the seconds that the answer text drops are kept
    // in the source's date.
    EXPECT_EQ(source.publishedAt, Date::fromDateTime(QDateTime(QDate(2024, 5, 17), QTime(22, 0, 19), Qt::UTC)));
    EXPECT_EQ(source.url, page(QStringLiteral("/q/?s=aapl.us")));
    EXPECT_EQ(source.snippet, QStringLiteral("Live quote via Stooq public endpoint."));
}

TEST_F(StockQuotes, AMarketSuffixReachesStooqAsWritten)
{
    server.route("GET", "/q/l/",
                 FakeHttpServer::Response::text(200, stooqHeader + "BMW.DE,2024-05-17,17:35:00,105.1,106,104.5,105.5,1200\n",
                                                "text/csv"));
    // The query is parsed from the question instead of being built by hand, so this covers the
    // suffix on its whole way from the user's words to the request.
    const auto parsed = FinanceQuoteService::parseQuery(QStringLiteral("BMW.DE share price"));
    ASSERT_TRUE(parsed);
    const auto answer = finishOnEventLoop(service->fetchStooqStockQuote(QStringLiteral("BMW.DE share price"), parsed->stockQuery));
    ASSERT_TRUE(answer.ok()) << qPrintable(toString(answer.error().kind));
    ASSERT_EQ(server.requestCount(), 1);
    // The symbol is only lower-cased: no .us is added behind a suffix that is already there.
    EXPECT_EQ(server.requests()[0].rawQuery, QByteArray("s=bmw.de&f=sd2t2ohlcv&h=e"));
    // A market other than the US: its price never stands under a dollar sign.
    EXPECT_TRUE(answer.value().answer.contains(QStringLiteral("\nPrice: 105.50\nDay range: 104.50 - 106.00\n"))) << answer.value().answer.toStdString();
    EXPECT_FALSE(answer.value().answer.contains(QLatin1Char('$')));
}

TEST_F(StockQuotes, StooqWithoutAUsableRowFails)
{
    // These bodies arrive with status 200, so only their content can reveal the failure. They
    // cover a header with no row, N/D in place of the figures, a no_data marker, a row one field
    // short, a close that is not a number, and bytes that do not decode as text.
    const QByteArray bodies[] = {
        stooqHeader,
        stooqHeader + "AAPL.US,N/D,N/D,N/D,N/D,N/D,N/D,N/D",
        stooqHeader + "no_data,,,,,,,",
        stooqHeader + "AAPL.US,2024-05-17,22:00:19,1,2,1,2",  // 7 fields
        stooqHeader + "AAPL.US,2024-05-17,22:00:19,1,2,1,abc,5",
        stooqHeader + "AAPL.US,2024-05-17,22:00:19,1,2,1,\xff\xfe,5",  // not UTF-8
    };
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.constData());
        server.route("GET", "/q/l/", FakeHttpServer::Response::text(200, body, "text/csv"));
        const auto answer = finishOnEventLoop(service->fetchStooqStockQuote(QStringLiteral("q"), apple));
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error().kind, MarketDataError::Kind::cannotParseResponse);
    }
}

TEST_F(StockQuotes, StooqRowWithoutTimeOrRangeShowsTheCurrentTime)
{
    // Only the close is filled in. The trailing comma matters, as it supplies the eighth field
    // without which the row would be rejected. The one-digit month keeps the date from being read,
    // so the clock's time is used.
    server.route("GET", "/q/l/", FakeHttpServer::Response::text(200, stooqHeader + "TSLA.US,2024-5-17,,,,,177.5,", "text/csv"));
    const auto answer = finishOnEventLoop(service->fetchStooqStockQuote(QStringLiteral("q"), StockQuery{QStringLiteral("TSLA"), {}}));
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value().answer,
              QStringLiteral("Current stock price\nSymbol: TSLA\nPrice: $177.50\nAs of: ") + test::financeFixtureAsOf());
    EXPECT_EQ(answer.value().sources[0].publishedAt, test::financeFixtureNow());
}

TEST_F(StockQuotes, SymbolsThatCannotFormALinkAreNeverRequested)
{
    // The accepted form is narrow: BMW.DE passes in the test above, but a three-letter suffix,
    // seven letters, an ampersand or a letter outside ASCII does not.
    for (const char* symbol : {"", "TOOLONG", "A&B", "AB.CDE", "ÄPFEL"}) {
        SCOPED_TRACE(symbol);
        const StockQuery stock{QString::fromUtf8(symbol), {}};
        const auto yahooAnswer = finishOnEventLoop(service->fetchYahooStockQuote(QStringLiteral("q"), stock));
        const auto stooqAnswer = finishOnEventLoop(service->fetchStooqStockQuote(QStringLiteral("q"), stock));
        ASSERT_FALSE(yahooAnswer.ok());
        ASSERT_FALSE(stooqAnswer.ok());
        EXPECT_EQ(yahooAnswer.error().kind, MarketDataError::Kind::badURL);
        EXPECT_EQ(stooqAnswer.error().kind, MarketDataError::Kind::badURL);
    }
    // The symbol check has to come before any network access. A request that was sent and then
    // failed would show up here.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(StooqCSV, ParsesTheSecondLineAndItsNumbers)
{
    // The row is the second line that is not blank, so the blank lines around the header do not
    // shift it. Spaces around the row are trimmed and the ninth field is ignored. An empty open
    // and an unreadable low become nullopt without spoiling the row.
    const auto row = FinanceQuoteService::parseStooqCSV(
        QStringLiteral("\n  Symbol,Date,Time,Open,High,Low,Close,Volume \r\n\n AAPL.US,2024-05-17,22:00:19,,191.25,x,189.87,1,extra\n"));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(*row, (StooqQuoteRow{QStringLiteral("AAPL.US"), QStringLiteral("2024-05-17"), QStringLiteral("22:00:19"), std::nullopt,
                                   191.25, std::nullopt, 189.87}));
    // A lone line counts as the header even if it looks like data. The next two checks show that
    // the no-data marker is recognised in capitals too, and that an unreadable close rejects the
    // row although its other numbers are good.
    EXPECT_FALSE(FinanceQuoteService::parseStooqCSV(QStringLiteral("AAPL.US,2024-05-17,22:00:19,1,2,3,4,5")).has_value());
    EXPECT_FALSE(FinanceQuoteService::parseStooqCSV(QStringLiteral("h\nNO_DATA,a,b,1,2,3,4,5")).has_value());
    EXPECT_FALSE(FinanceQuoteService::parseStooqCSV(QStringLiteral("h\nX,a,b,1,2,3,n/d,5")).has_value());
}

TEST(StooqCSV, DateAndTimeAreReadAsUtcOnlyInTheirExactForm)
{
    EXPECT_EQ(FinanceQuoteService::parseStooqDateTime(QStringLiteral("2024-05-17"), QStringLiteral("22:00:19")),
              Date::fromDateTime(QDateTime(QDate(2024, 5, 17), QTime(22, 0, 19), Qt::UTC)));
    // A wall time that does not exist in some local zones is still a UTC time.
    EXPECT_EQ(FinanceQuoteService::parseStooqDateTime(QStringLiteral("2024-03-31"), QStringLiteral("02:30:00")),
              Date::fromDateTime(QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC)));
    // Near misses are rejected rather than repaired: a one-digit month, a time without seconds, a
    // placeholder, February 30, hour 25 and a trailing space after the date.
    const std::pair<const char*, const char*> bad[] = {{"2024-5-17", "22:00:19"},  {"2024-05-17", "22:00"},
                                                       {"N/D", "N/D"},             {"2024-02-30", "10:00:00"},
                                                       {"2024-05-17", "25:00:00"}, {"2024-05-17 ", "22:00:19"}};
    for (const auto& [date, time] : bad) {
        SCOPED_TRACE(date);
        EXPECT_FALSE(FinanceQuoteService::parseStooqDateTime(QString::fromLatin1(date), QString::fromLatin1(time)).has_value());
    }
}

}  // namespace
}  // namespace ploxen
