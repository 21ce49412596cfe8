/*
 * Tests the pieces that quotes are built from: the formatting of prices, rates, percentages and
 * times for a given locale, and the loader that turns one address into a body or an error kind.
 * Formatting is checked by comparing exact texts. The loader runs against a fake server local to
 * the test, and its error kinds tell a refused address, a failed connection, a time-out and an
 * unusable response apart. A last test checks that the quote service formats with the locale from
 * its environment.
 */
#include "research/FinanceAnswerService.h"
#include "research/MarketData.h"

#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::FakeHttpServer;
using test::finishOnEventLoop;

const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);
const QLocale cLocale = QLocale::c();

TEST(MarketDataFormat, CurrencyKeepsTwoDigitsAndUpToSixBelowOne)
{
    // Amounts from one upwards show two digits, while smaller ones keep up to six: 0.123456 stays
    // whole and 0.04 is not padded further. The double nearest to 1.005 lies slightly below it, so
    // rounding the stored value would give 1.00; the expected 1.01 needs rounding of the decimal
    // as written. The lower-case code "usd" gives the same sign as USD.
    const struct {
        double value;
        const char* code;
        const QLocale& locale;
        QString expected;
    } cases[] = {
        {0.5, "USD", usEnglish, QStringLiteral("$0.50")},
        {0.123456, "USD", usEnglish, QStringLiteral("$0.123456")},
        {64250.5, "USD", usEnglish, QStringLiteral("$64,250.50")},
        {65000, "USD", usEnglish, QStringLiteral("$65,000.00")},
        // Halves round up, not to the even neighbour.
        {0.0412345, "USD", usEnglish, QStringLiteral("$0.041235")},
        {0.04, "USD", usEnglish, QStringLiteral("$0.04")},
        {1.005, "usd", usEnglish, QStringLiteral("$1.01")},
        {64250.5, "EUR", german, QString::fromUtf16(u"64.250,50\u00A0€")},
        {0.5, "EUR", german, QString::fromUtf16(u"0,50\u00A0€")},
        // Under LANG=C the application's locale is Qt's C locale, which is English.
        {20, "USD", cLocale, QStringLiteral("$20.00")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(MarketDataFormat::formatCurrency(c.value, QString::fromLatin1(c.code), c.locale), c.expected);
    }
}

TEST(MarketDataFormat, RatesShowTwoToSixDigitsInTheLocale)
{
    // Unlike currency amounts, rates keep up to six digits above one as well: 1.0865432 gives
    // 1.086543, not 1.09. Short values are padded to two digits, 1 to 1.00 and 1234.5 to 1,234.50.
    const struct {
        double value;
        const QLocale& locale;
        QString expected;
    } cases[] = {
        {1, usEnglish, QStringLiteral("1.00")},
        {0.92, usEnglish, QStringLiteral("0.92")},
        {0.9123456, usEnglish, QStringLiteral("0.912346")},
        {1.0865432, usEnglish, QStringLiteral("1.086543")},
        {1234.5, usEnglish, QStringLiteral("1,234.50")},
        {1.0865432, german, QStringLiteral("1,086543")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(MarketDataFormat::formatRate(c.value, c.locale), c.expected);
    }
    // Percentages are shown with two digits, zero included, and without a percent sign.
    EXPECT_EQ(MarketDataFormat::formatPercentNumber(1.234, usEnglish), QStringLiteral("1.23"));
    EXPECT_EQ(MarketDataFormat::formatPercentNumber(0, usEnglish), QStringLiteral("0.00"));
}

TEST(MarketDataFormat, DateTimeIsMediumDateAndShortTimeInTheZone)
{
    const Date at = Date::fromDateTime(QDateTime(QDate(2026, 12, 15), QTime(6, 7), Qt::UTC));
    // The character before AM is a narrow no-break space; an ordinary space would not compare
    // equal.
    EXPECT_EQ(MarketDataFormat::formatDateTime(at, usEnglish, QTimeZone("UTC")), QString::fromUtf16(u"Dec 15, 2026, 6:07\u202FAM"));
    // Berlin is one hour ahead of UTC in December, so 06:07 becomes 07:07.
    EXPECT_EQ(MarketDataFormat::formatDateTime(at, german, QTimeZone("Europe/Berlin")), QStringLiteral("15.12.2026, 07:07"));
}

TEST(MarketDataFormat, IdentifiersAreFreshUpperCaseUuids)
{
    const QString first = MarketDataFormat::newIdentifier();
    EXPECT_EQ(first, first.toUpper());
    EXPECT_FALSE(QUuid::fromString(first).isNull());
    EXPECT_NE(first, MarketDataFormat::newIdentifier());
}

TEST(MarketDataLoader, EndpointsAreHttpsOrLoopbackOnly)
{
    // The slash that ends the base and the one that starts the path become a single slash, and the
    // base's own path is kept.
    EXPECT_EQ(MarketDataLoader::endpoint(QUrl(QStringLiteral("https://api.example.com/base/")), QStringLiteral("/latest"),
                                         QStringLiteral("from=EUR&to=USD")),
              QUrl(QStringLiteral("https://api.example.com/base/latest?from=EUR&to=USD")));
    EXPECT_TRUE(MarketDataLoader::endpoint(QUrl(QStringLiteral("http://127.0.0.1:8080")), QStringLiteral("/x")).has_value());
    // The scheme is plain http as in the loopback case above, so it is the host that decides here.
    EXPECT_FALSE(MarketDataLoader::endpoint(QUrl(QStringLiteral("http://api.example.com")), QStringLiteral("/x")).has_value());
    EXPECT_FALSE(MarketDataLoader::endpoint(QUrl(QStringLiteral("file:///etc")), QStringLiteral("/passwd")).has_value());
    EXPECT_FALSE(MarketDataLoader::endpoint(QUrl(), QStringLiteral("/x")).has_value());
}

TEST(MarketDataLoader, ReturnsTheBodyOfA2xxResponseAndFailsEveryOtherStatus)
{
    FakeHttpServer server;
    server.route("GET", "/ok", FakeHttpServer::Response::json(200, QByteArray(R"({"usd":1})")));
    server.route("GET", "/created", FakeHttpServer::Response::text(201, "made"));
    // A 304 is no HTTP error, yet it fails here like 404 and 503, as it lies outside the 2xx
    // range.
    server.route("GET", "/not-modified", FakeHttpServer::Response::text(304, ""));
    server.route("GET", "/missing", FakeHttpServer::Response::text(404, "a body all the same"));
    server.route("GET", "/failing", FakeHttpServer::Response::text(503, "later"));
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());

    MarketDataLoader loader;
    const auto ok = finishOnEventLoop(loader.loadData(server.url(QStringLiteral("/ok"))));
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.value(), QByteArray(R"({"usd":1})"));
    const auto created = finishOnEventLoop(loader.loadData(server.url(QStringLiteral("/created"))));
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(created.value(), QByteArray("made"));

    for (const char* path : {"/not-modified", "/missing", "/failing"}) {
        SCOPED_TRACE(path);
        const auto failed = finishOnEventLoop(loader.loadData(server.url(QString::fromLatin1(path))));
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error().kind, MarketDataError::Kind::badServerResponse);
    }

    // No header of our own; asked not to be served a stored response.
    const auto requests = server.requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_FALSE(requests[0].hasHeader("authorization"));
    EXPECT_EQ(requests[0].header("cache-control"), QByteArray("no-cache"));
}

TEST(MarketDataLoader, TransportFailuresAndRefusedAddressesStayApart)
{
    MarketDataLoader loader;
    // Plain http to a host other than loopback is turned down as badURL, in line with the rule
    // tested for endpoint().
    const auto refused = finishOnEventLoop(loader.loadData(QUrl(QStringLiteral("http://example.com/quote"))));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, MarketDataError::Kind::badURL);

    FakeHttpServer server;
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    // Taken while the server is running, so the address is one that did answer; after stop() the
    // connection itself fails.
    const QUrl gone = server.url(QStringLiteral("/quote"));
    server.stop();
    const auto closed = finishOnEventLoop(loader.loadData(gone));
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.error().kind, MarketDataError::Kind::transport);
}

TEST(MarketDataLoader, ABodyBeyondTheCapIsStopped)
{
    FakeHttpServer server;
    // One byte over the cap is enough to fail. The status is 200, so the badServerResponse below
    // comes from the size alone.
    server.route("GET", "/huge", FakeHttpServer::Response::text(200, QByteArray(MarketDataLoader::kMaximumBodyBytes + 1, 'x')));
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    MarketDataLoader loader;
    const auto huge = finishOnEventLoop(loader.loadData(server.url(QStringLiteral("/huge"))));
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error().kind, MarketDataError::Kind::badServerResponse);
}

TEST(MarketDataLoader, AStalledRequestFailsAfterTheIdleTimeOut)
{
    FakeHttpServer server;
    server.route("GET", "/stall", FakeHttpServer::Response::stall());
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    // A real socket stall: the shortest time-out Qt honours keeps it brief.
    MarketDataLoader loader(std::chrono::milliseconds(300));
    const auto stalled = finishOnEventLoop(loader.loadData(server.url(QStringLiteral("/stall"))));
    ASSERT_FALSE(stalled.ok());
    // A time-out has a kind of its own and is not reported as transport.
    EXPECT_EQ(stalled.error().kind, MarketDataError::Kind::timedOut);
}

TEST(FinanceQuoteService, FormatsInTheUsersLocale)
{
    FinanceQuoteService::Environment environment;
    environment.currentTime = [] { return Date(0); };
    environment.userLocale = [] { return german; };
    environment.userTimeZone = [] { return QTimeZone("UTC"); };
    FinanceQuoteService service(FinanceQuoteService::Configuration::live(), environment);
    // All six digits are kept because the amount is below one, now with the decimal comma of the
    // locale from the environment.
    EXPECT_EQ(service.formatCurrency(0.123456, QStringLiteral("EUR")), QString::fromUtf16(u"0,123456\u00A0€"));
    EXPECT_EQ(service.formatRate(0.92), QStringLiteral("0,92"));
}

}  // namespace
}  // namespace ploxen
