#pragma once

// Answers a question about the current price of a coin, an exchange rate or a stock with live
// market data, as one factual answer with one source record. Sources fail quietly into a
// substitute answer; a question that is no market question gives nothing. Answers are kept
// briefly in the service's own cache, so a repeated question costs no request.
//
// Every service address is configuration: the built-in ones are the public services over https;
// only a loopback address may use plain http (tests).

#include "research/MarketData.h"
#include "research/ResearchRecords.h"
#include "research/StockQuotes.h"
#include "research/UtilityAnswerCache.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QProcessEnvironment;

namespace ploxen {

// What a market question asks for: a coin, a currency pair (from, then to; three capital letters
// each) or a stock.
struct ParsedQuery {
    enum class Kind { crypto, fx, stock };

    static ParsedQuery crypto(CryptoCoin coin) { return {Kind::crypto, std::move(coin), {}, {}, {}}; }
    static ParsedQuery fx(QString from, QString to, std::optional<double> amount = std::nullopt)
    {
        return {Kind::fx, {}, std::move(from), std::move(to), {}, amount};
    }
    static ParsedQuery stock(StockQuery stock) { return {Kind::stock, {}, {}, {}, std::move(stock)}; }

    Kind kind = Kind::crypto;
    CryptoCoin coin;  // crypto
    QString from;     // fx
    QString to;       // fx
    StockQuery stockQuery;  // stock
    std::optional<double> amount;  // fx: the amount to convert, when one was named ("50 pounds")

    friend bool operator==(const ParsedQuery&, const ParsedQuery&) = default;
};

class FinanceQuoteService {
public:
    struct Configuration {
        QUrl coinGeckoAPI;       // path "/api/v3/simple/price"
        QUrl coinGeckoSite;      // coin pages "/en/coins/<id>"
        QUrl coinbaseAPI;        // path "/v2/prices/<SYM>-<CUR>/spot"
        QUrl coinbaseSite;       // price pages "/price/<id>"
        QUrl frankfurterAPI;     // path "/latest"
        QUrl frankfurterSite;    // its root page
        QUrl yahooFinanceAPI;    // path "/v7/finance/quote"
        QUrl yahooFinanceSite;   // quote pages "/quote/<SYMBOL>"
        QUrl stooqAPI;           // path "/q/l/"
        QUrl stooqSite;          // quote pages "/q/?s=<symbol>.us"
        // Idle time-out of every request: it fails when no data arrives for this long.
        std::chrono::milliseconds requestTimeout = MarketDataLoader::kIdleTimeout;

        // The public services.
        static Configuration live();
        // `live()`, except that an address in PLOXEN_MARKET_DATA_URL takes the place of every API
        // host (the pages stay public): the tests' loopback router.
        static Configuration fromEnvironment(const QProcessEnvironment& environment);
    };
    static constexpr auto kHostOverrideVariable = "PLOXEN_MARKET_DATA_URL";

    // What an answer reads of the device. Tests pin all of it.
    struct Environment {
        std::function<Date()> currentTime;
        std::function<QLocale()> userLocale;
        std::function<QTimeZone()> userTimeZone;

        // The system clock, locale and zone.
        static Environment live();
    };

    // The public services and the device's clock, locale and zone.
    FinanceQuoteService();
    FinanceQuoteService(Configuration configuration, Environment environment);
    ~FinanceQuoteService();
    FinanceQuoteService(const FinanceQuoteService&) = delete;
    FinanceQuoteService& operator=(const FinanceQuoteService&) = delete;

    // Made on first use; that first use must be on the main thread.
    static FinanceQuoteService& shared();

    // Lifetimes of cached answers, counted from the moment the answer was produced.
    static constexpr double kLiveAnswerLifetimeSeconds = 20;
    static constexpr double kSubstituteLifetimeSeconds = 10;

    // Nothing when `question` is no market question; otherwise always an answer, live or a
    // substitute saying the live feed is unavailable. Source failures never reach the caller.
    // Runs on the thread that made the service, without blocking it; the service must outlive
    // the task.
    QCoro::Task<std::optional<FactualAnswer>> answer(QString question);

    // What `question` asks for, by the first rule that yields: a coin, a stock, a currency pair.
    static std::optional<ParsedQuery> parseQuery(const QString& question);
    // `query` exactly as received, `normalized` its lower-cased form.
    static std::optional<StockQuery> parseStockQuery(const QString& query, const QString& normalized);
    // A question about a company of the company table with a word of the market ("how's Nvidia
    // doing", "what's Microsoft trading at", "how is Tesla stock"), or about a ticker "trading at"
    // a price; `normalized` is lower-cased.
    static std::optional<StockQuery> parseCompanyMarketQuestion(const QString& normalized);
    // The substitute answer when every source failed.
    FactualAnswer fallbackUnavailableAnswer(const QString& question, const ParsedQuery& parsed) const;

    // The service's own answer cache, keyed under "finance:".
    UtilityAnswerCache& cache() { return cache_; }

    // The body of a 2xx response; badServerResponse for any other status. Runs on the thread that
    // made the service, without blocking it; the service must outlive the task. A fetch called off
    // through `cancellation` fails as transport.
    QCoro::Task<MarketResult<QByteArray>> loadData(QUrl url, std::shared_ptr<PublicDataCancellation> cancellation = {});
    // Currency style in the user's locale: 2 fraction digits, up to 6 below 1.
    QString formatCurrency(double value, const QString& code) const;
    // Decimal style in the user's locale, 2 to 6 fraction digits.
    QString formatRate(double value) const;

    // The latest rate from `from` to `to` (three capital letters each) from the rates service.
    // With an amount, the answer leads with the amount converted from `from` into `to`.
    QCoro::Task<MarketResult<FactualAnswer>> fetchFXQuote(QString query, QString from, QString to,
                                                          std::optional<double> amount = std::nullopt);
    // The coin's price in dollars and euros from CoinGecko, else from Coinbase; fails with the
    // Coinbase error when both fail.
    QCoro::Task<MarketResult<FactualAnswer>> fetchCryptoQuote(QString query, CryptoCoin coin);
    // Both Coinbase spot prices, requested at once.
    QCoro::Task<MarketResult<FactualAnswer>> fetchCoinbaseQuote(QString query, CryptoCoin coin);
    // A stock quote from Yahoo Finance; fails on an empty result or a quote without a price.
    QCoro::Task<MarketResult<FactualAnswer>> fetchYahooStockQuote(QString query, StockQuery stock);
    // A stock quote from Stooq's CSV download; fails without a usable row or closing price.
    QCoro::Task<MarketResult<FactualAnswer>> fetchStooqStockQuote(QString query, StockQuery stock);
    // The quote row of a Stooq CSV body (header line first); nothing for "no_data", a close of
    // "N/D" or fewer than 8 fields.
    static std::optional<StooqQuoteRow> parseStooqCSV(const QString& text);
    // "yyyy-MM-dd" and "HH:mm:ss" read as UTC; nothing when they do not fit.
    static std::optional<Date> parseStooqDateTime(const QString& date, const QString& time);

private:
    QCoro::Task<MarketResult<FactualAnswer>> fetch(QString question, ParsedQuery parsed);
    FactualAnswer stockAnswer(const QString& query, const QStringList& lines, PaperResult source) const;
    FactualAnswer cryptoAnswer(const QString& query, const CryptoCoin& coin, std::optional<double> usd,
                               std::optional<double> eur, std::optional<Date> updatedAt, PaperResult source) const;
    Date now() const;
    QLocale locale() const;
    QString asOf(Date date) const;

    Configuration configuration_;
    Environment environment_;
    UtilityAnswerCache cache_;
    std::unique_ptr<MarketDataLoader> loader_;
};

}  // namespace ploxen
