/*
 * Fetches a live stock quote from Yahoo Finance or Stooq and turns it into a factual answer with
 * one source. Both fetches follow the same path: check the symbol, build the address, wait for the
 * body, parse it, then write the text lines and the source record. Yahoo's JSON goes through a
 * strict decoder, Stooq's CSV through a row parser and a separate time parser. A missing price
 * ends either fetch with an error, whereas a missing time or day range only makes the answer less
 * exact.
 */
#include "research/StockQuotes.h"

#include "records/JsonCoding.h"
#include "research/FinanceAnswerService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QUrl>

#include <cmath>

namespace ploxen {

namespace {

MarketDataError stockQuotesUndecodable(const QString& what)
{
    return {MarketDataError::Kind::decodingFailed, what};
}

// Used for a body that yields no usable price or is not valid UTF-8, while JSON of the wrong shape
// gets decodingFailed from the helper above.
MarketDataError unparsable(const QString& what)
{
    return {MarketDataError::Kind::cannotParseResponse, what};
}

// Compares plain ranges because QChar::isLetter would also accept letters outside ASCII, and
// accepted symbols are put into addresses without further escaping.
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// One to five letters, optionally a dot and one or two letters: the only symbols that go into a
// request address or a link.
bool isTickerSymbol(const QString& symbol)
{
    // Splits at the first dot only, so a second dot lands in the suffix and fails there: "BRK.B"
    // gives "BRK" and "B", while "A.B." gives the suffix "B.", which is not all letters.
    const qsizetype dot = symbol.indexOf(QLatin1Char('.'));
    const QString letters = dot < 0 ? symbol : symbol.left(dot);
    const QString suffix = dot < 0 ? QString() : symbol.mid(dot + 1);
    // An empty suffix is an error only when there is a dot: "BRK" passes, "BRK." does not.
    if (letters.isEmpty() || letters.size() > 5 || (dot >= 0 && (suffix.isEmpty() || suffix.size() > 2)))
        return false;
    return std::all_of(letters.begin(), letters.end(), isAsciiLetter)
           && std::all_of(suffix.begin(), suffix.end(), isAsciiLetter);
}

// Empty text passes, so the caller must hand in slices of a known length.
bool isDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

}  // namespace

// Checks the nesting level by level and names the level that failed in the error. An empty result
// array is a valid response here; the caller decides what having no quote means.
MarketResult<YahooQuoteResponse> YahooQuoteResponse::decode(const QByteArray& body)
{
    using R = MarketResult<YahooQuoteResponse>;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return R(failure(stockQuotesUndecodable(QStringLiteral("not a JSON object"))));
    const QJsonValue payload = document.object().value(QLatin1String("quoteResponse"));
    if (!payload.isObject())
        return R(failure(stockQuotesUndecodable(QStringLiteral("quoteResponse"))));
    const QJsonValue result = payload.toObject().value(QLatin1String("result"));
    if (!result.isArray())
        return R(failure(stockQuotesUndecodable(QStringLiteral("quoteResponse.result"))));

    YahooQuoteResponse response;
    for (const QJsonValue& item : result.toArray()) {
        if (!item.isObject())
            return R(failure(stockQuotesUndecodable(QStringLiteral("quote"))));
        json::ObjectReader fields(item.toObject());
        Quote quote;
        quote.symbol = fields.optionalString(QStringLiteral("symbol"));
        quote.shortName = fields.optionalString(QStringLiteral("shortName"));
        quote.longName = fields.optionalString(QStringLiteral("longName"));
        quote.regularMarketPrice = fields.optionalDouble(QStringLiteral("regularMarketPrice"));
        quote.regularMarketChange = fields.optionalDouble(QStringLiteral("regularMarketChange"));
        quote.regularMarketChangePercent = fields.optionalDouble(QStringLiteral("regularMarketChangePercent"));
        quote.regularMarketDayHigh = fields.optionalDouble(QStringLiteral("regularMarketDayHigh"));
        quote.regularMarketDayLow = fields.optionalDouble(QStringLiteral("regularMarketDayLow"));
        quote.currency = fields.optionalString(QStringLiteral("currency"));
        quote.regularMarketTime = fields.optionalDouble(QStringLiteral("regularMarketTime"));
        quote.fullExchangeName = fields.optionalString(QStringLiteral("fullExchangeName"));
        // The reader is asked once, after all fields were read. One bad quote fails the whole
        // response, including the quotes already appended.
        const bool ok = fields.ok();
        if (!ok)
            return R(failure(stockQuotesUndecodable(QStringLiteral("quote field"))));
        response.quoteResponse.result.append(quote);
    }
    return R(response);
}

std::optional<StooqQuoteRow> FinanceQuoteService::parseStooqCSV(const QString& text)
{
    QStringList lines;
    for (const QString& segment : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return of CRLF line ends, which would otherwise stick
        // to the last column.
        const QString line = segment.trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    // The first non-blank line is taken as the header and skipped unread, so a quote needs at
    // least two lines.
    if (lines.size() < 2)
        return std::nullopt;
    // Empty columns are kept because the values are found by position; dropping one would shift
    // all that follow. For "AAPL.US,D,T,186.5,187,182.6,183.4,1000" index 3 is the open, 186.5,
    // and index 6 the close, 183.4. The eighth column is required but not read.
    const QStringList fields = lines[1].split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (fields.size() < 8)
        return std::nullopt;
    // Both markers are compared without regard to case and mean that there is no quote, even
    // though the row has enough columns.
    if (fields[0].toLower() == QLatin1String("no_data") || fields[6].toUpper() == QLatin1String("N/D"))
        return std::nullopt;
    StooqQuoteRow row;
    row.symbol = fields[0];
    row.date = fields[1];
    row.time = fields[2];
    row.open = MarketDataFormat::strictDecimal(fields[3]);
    row.high = MarketDataFormat::strictDecimal(fields[4]);
    row.low = MarketDataFormat::strictDecimal(fields[5]);
    row.close = MarketDataFormat::strictDecimal(fields[6]);
    return row;
}

std::optional<Date> FinanceQuoteService::parseStooqDateTime(const QString& date, const QString& time)
{
    // Exactly "yyyy-MM-dd HH:mm:ss", read as UTC; Qt alone would also take one-digit fields.
    const QString text = date + QLatin1Char(' ') + time;
    // The length, 10 for the date, 1 for the space and 8 for the time, is tested first, which
    // keeps the fixed indexes after it in range.
    if (text.size() != 19 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-') || text[10] != QLatin1Char(' ')
        || text[13] != QLatin1Char(':') || text[16] != QLatin1Char(':'))
        return std::nullopt;
    const QStringView view(text);
    // Each pair is a start and a length in the joined text; {11, 2}, for example, is the hour.
    for (const auto& [from, length] : {std::pair{0, 4}, std::pair{5, 2}, std::pair{8, 2}, std::pair{11, 2}, std::pair{14, 2},
                                      std::pair{17, 2}}) {
        if (!isDigits(view.mid(from, length)))
            return std::nullopt;
    }
    // Date and time apart: a combined parse would happen in the local zone, where a time in a
    // daylight-saving gap does not exist.
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    const QTime clock = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    // Catches values that have the right shape but do not exist, such as month 13 or hour 24.
    if (!day.isValid() || !clock.isValid())
        return std::nullopt;
    return Date::fromDateTime(QDateTime(day, clock, Qt::UTC));
}

FactualAnswer FinanceQuoteService::stockAnswer(const QString& query, const QStringList& lines, PaperResult source) const
{
    FactualAnswer answer;
    answer.question = query;
    answer.answer = QStringLiteral("Current stock price\n") + lines.join(QLatin1Char('\n'));
    answer.sources = {std::move(source)};
    return answer;
}

// The parameters are copies held by the coroutine, but the service's own members are still used
// after the wait, so the service must outlive the task. The same holds for the Stooq fetch.
QCoro::Task<MarketResult<FactualAnswer>> FinanceQuoteService::fetchYahooStockQuote(QString query, StockQuery stock)
{
    using R = MarketResult<FactualAnswer>;
    const QString symbol = stock.symbol.toUpper();
    if (!isTickerSymbol(symbol))
        co_return R(failure(MarketDataError{MarketDataError::Kind::badURL, {}}));
    // Percent encoding leaves a checked symbol unchanged, as letters and dots need no escape.
    const auto url = MarketDataLoader::endpoint(configuration_.yahooFinanceAPI, QStringLiteral("/v7/finance/quote"),
                                                QStringLiteral("symbols=") + QString::fromLatin1(QUrl::toPercentEncoding(symbol)));
    if (!url)
        co_return R(failure(MarketDataError{MarketDataError::Kind::badURL, {}}));
    const auto body = co_await loadData(*url);
    if (!body.ok())
        co_return R(failure(body.error()));
    const auto response = YahooQuoteResponse::decode(body.value());
    if (!response.ok())
        co_return R(failure(response.error()));
    const auto& results = response.value().quoteResponse.result;
    // The price is the only quote field the answer cannot do without; the others are left out or
    // replaced when absent.
    if (results.isEmpty() || !results[0].regularMarketPrice)
        co_return R(failure(unparsable(QStringLiteral("no price"))));
    const YahooQuoteResponse::Quote& quote = results[0];

    const QString currency = quote.currency ? quote.currency->toUpper() : QStringLiteral("USD");
    // Without a finite market time the quote is stamped with the current time, which then appears
    // both in the "As of" line and in the source.
    const Date quoteTime = quote.regularMarketTime && std::isfinite(*quote.regularMarketTime)
                               ? Date::fromUnixSeconds(*quote.regularMarketTime)
                               : now();
    QStringList lines;
    lines << QStringLiteral("Symbol: ") + symbol;
    lines << QStringLiteral("Price: ") + formatCurrency(*quote.regularMarketPrice, currency);
    if (quote.regularMarketChangePercent) {
        const double percent = *quote.regularMarketChangePercent;
        // The sign is written here and the formatter gets the absolute value, so -1.25 becomes "-"
        // followed by the formatted 1.25. Zero gets a plus.
        lines << QStringLiteral("Change: ") + (percent < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                     + MarketDataFormat::formatPercentNumber(std::abs(percent), locale()) + QStringLiteral("%");
    } else if (quote.regularMarketChange) {
        const double change = *quote.regularMarketChange;
        // Reached only when the percentage is absent. Just the plus is added here, since a
        // negative number brings its own minus from formatRate.
        lines << QStringLiteral("Change: ") + (change >= 0 ? QStringLiteral("+") : QString()) + formatRate(change);
    }
    if (quote.regularMarketDayLow && quote.regularMarketDayHigh)
        lines << QStringLiteral("Day range: ") + formatCurrency(*quote.regularMarketDayLow, currency) + QStringLiteral(" - ")
                     + formatCurrency(*quote.regularMarketDayHigh, currency);
    lines << QStringLiteral("As of: ") + asOf(quoteTime);

    PaperResult source;
    source.id = MarketDataFormat::newIdentifier();
    source.title = quote.shortName.value_or(quote.longName.value_or(symbol)) + QStringLiteral(" live quote");
    source.venue = quote.fullExchangeName.value_or(QStringLiteral("Yahoo Finance API"));
    source.publishedAt = quoteTime;
    // A link that cannot be built leaves an empty URL instead of failing an answer that already
    // has its price.
    source.url = MarketDataLoader::endpoint(configuration_.yahooFinanceSite, QStringLiteral("/quote/") + symbol).value_or(QUrl());
    source.snippet = QStringLiteral("Live quote via Yahoo Finance public endpoint.");
    source.source = ResearchSource::web;
    co_return R(stockAnswer(query, lines, source));
}

QCoro::Task<MarketResult<FactualAnswer>> FinanceQuoteService::fetchStooqStockQuote(QString query, StockQuery stock)
{
    using R = MarketResult<FactualAnswer>;
    if (!isTickerSymbol(stock.symbol))
        co_return R(failure(MarketDataError{MarketDataError::Kind::badURL, {}}));
    // A symbol that names its own market keeps it; a bare ticker is a US listing.
    const QString lookup = stock.symbol.toLower() + (stock.symbol.contains(QLatin1Char('.')) ? QString() : QStringLiteral(".us"));
    const auto url = MarketDataLoader::endpoint(configuration_.stooqAPI, QStringLiteral("/q/l/"),
                                                QStringLiteral("s=") + lookup + QStringLiteral("&f=sd2t2ohlcv&h=e"));
    if (!url)
        co_return R(failure(MarketDataError{MarketDataError::Kind::badURL, {}}));
    const auto body = co_await loadData(*url);
    if (!body.ok())
        co_return R(failure(body.error()));
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString is what runs the decoder, so the type must stay spelled out: with
    // auto, the error check below would come before any decoding.
    const QString text = decoder.decode(body.value());
    if (decoder.hasError())
        co_return R(failure(unparsable(QStringLiteral("not UTF-8"))));
    const auto row = parseStooqCSV(text);
    // A row can parse and still have no close, when that column is not a number, so both are
    // tested.
    if (!row || !row->close)
        co_return R(failure(unparsable(QStringLiteral("no quote row"))));

    // A date or time that does not parse falls back to the current time rather than dropping a
    // usable price.
    const Date quoteTime = parseStooqDateTime(row->date, row->time).value_or(now());
    const QString symbol = stock.symbol.toUpper();
    // The download names no currency: a US listing is in dollars, another market's price is shown
    // as the plain number rather than under a dollar sign it does not have.
    const bool usListing = lookup.endsWith(QLatin1String(".us"));
    const auto price = [&](double value) { return usListing ? formatCurrency(value, QStringLiteral("USD")) : formatRate(value); };
    QStringList lines;
    lines << QStringLiteral("Symbol: ") + symbol;
    lines << QStringLiteral("Price: ") + price(*row->close);
    // The range needs both ends; with one missing the line is left out.
    if (row->low && row->high)
        lines << QStringLiteral("Day range: ") + price(*row->low) + QStringLiteral(" - ") + price(*row->high);
    lines << QStringLiteral("As of: ") + asOf(quoteTime);

    PaperResult source;
    source.id = MarketDataFormat::newIdentifier();
    source.title = symbol + QStringLiteral(" live quote");
    source.venue = QStringLiteral("Stooq");
    source.publishedAt = quoteTime;
    // The link uses the same lookup as the request, so the page it opens is for the listing that
    // was quoted.
    source.url = MarketDataLoader::endpoint(configuration_.stooqSite, QStringLiteral("/q/"), QStringLiteral("s=") + lookup)
                     .value_or(QUrl());
    source.snippet = QStringLiteral("Live quote via Stooq public endpoint.");
    source.source = ResearchSource::web;
    co_return R(stockAnswer(query, lines, source));
}

}  // namespace ploxen
