/*
 * Fetches the current dollar and euro price of a coin and words it as an answer with one source.
 * CoinGecko is asked first, with one request for both currencies; if that gives no entry for the
 * coin, Coinbase is asked with one request per currency. The two Coinbase requests run side by
 * side and share a pair of cancellations, so that one failing ends the other. Each body passes
 * through its strict decoder before a price is used, and both routes end in cryptoAnswer, which
 * lays out the text.
 */
#include "research/CryptoQuotes.h"

#include "records/JsonCoding.h"
#include "research/FinanceAnswerService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>
#include <memory>
#include <optional>

namespace ploxen {

namespace {

MarketDataError cryptoQuotesUndecodable(const QString& what)
{
    return {MarketDataError::Kind::decodingFailed, what};
}

// Yields nothing for malformed JSON and also for well-formed JSON whose top level is an array.
std::optional<QJsonObject> jsonObject(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// One of a pair of fetches whose failure fails both: its own failure calls the other off, and a
// fetch that was itself called off yields nothing.
QCoro::Task<std::optional<MarketResult<QByteArray>>> pairedFetch(QCoro::Task<MarketResult<QByteArray>> fetch,
                                                                 std::shared_ptr<PublicDataCancellation> own,
                                                                 std::shared_ptr<PublicDataCancellation> other)
{
    auto result = co_await std::move(fetch);
    if (!result.ok()) {
        // Tested before the other is cancelled: a failure after being called off is a consequence,
        // not a cause, and must not be reported as this fetch's own. A fetch that still succeeds
        // after being called off keeps its result.
        if (own->isCancelled())
            co_return std::nullopt;
        other->cancel();
    }
    co_return std::optional<MarketResult<QByteArray>>(std::move(result));
}

}  // namespace

// Reads every entry of the object and gives up at the first bad one, so a faulty entry for one
// coin fails the whole body. The error carries that coin's key.
MarketResult<CoinGeckoResponse> CoinGeckoResponse::decode(const QByteArray& body)
{
    using R = MarketResult<CoinGeckoResponse>;
    const auto object = jsonObject(body);
    if (!object)
        return R(failure(cryptoQuotesUndecodable(QStringLiteral("not a JSON object"))));
    CoinGeckoResponse response;
    for (auto it = object->begin(); it != object->end(); ++it) {
        if (!it.value().isObject())
            return R(failure(cryptoQuotesUndecodable(it.key())));
        json::ObjectReader fields(it.value().toObject());
        CoinEntry entry;
        entry.usd = fields.optionalDouble(QStringLiteral("usd"));
        entry.eur = fields.optionalDouble(QStringLiteral("eur"));
        entry.lastUpdatedAt = fields.optionalDouble(QStringLiteral("last_updated_at"));
        // Checked once per entry, after all three fields are read, and before the entry is
        // inserted.
        if (!fields.ok())
            return R(failure(cryptoQuotesUndecodable(it.key())));
        response.payload.insert(it.key(), entry);
    }
    return R(response);
}

MarketResult<CoinbaseSpotResponse> CoinbaseSpotResponse::decode(const QByteArray& body)
{
    using R = MarketResult<CoinbaseSpotResponse>;
    const auto object = jsonObject(body);
    if (!object || !object->value(QLatin1String("data")).isObject())
        return R(failure(cryptoQuotesUndecodable(QStringLiteral("data"))));
    const QJsonObject data = object->value(QLatin1String("data")).toObject();
    CoinbaseSpotResponse response;
    // Pairs each key with the member it fills, so the three fields share one check and one error
    // form: a missing or numeric amount fails as "data.amount".
    for (const auto& [key, field] : {std::pair{"amount", &response.data.amount}, std::pair{"base", &response.data.base},
                                     std::pair{"currency", &response.data.currency}}) {
        if (!data.value(QLatin1String(key)).isString())
            return R(failure(cryptoQuotesUndecodable(QStringLiteral("data.") + QLatin1String(key))));
        *field = data.value(QLatin1String(key)).toString();
    }
    return R(response);
}

// The amount stays text through decoding and is read as a number just here, so an unreadable
// amount costs one price, not the whole response.
std::optional<double> CoinbaseSpotResponse::price(const QString& amount)
{
    return MarketDataFormat::strictDecimal(amount);
}

// Writes one line for each value that is present, in the order dollar, euro, time. With a dollar
// price alone the answer has the heading and a single USD line.
FactualAnswer FinanceQuoteService::cryptoAnswer(const QString& query, const CryptoCoin& coin, std::optional<double> usd,
                                                std::optional<double> eur, std::optional<Date> updatedAt,
                                                PaperResult source) const
{
    QStringList lines;
    if (usd)
        lines << QStringLiteral("USD: ") + formatCurrency(*usd, QStringLiteral("USD"));
    if (eur)
        lines << QStringLiteral("EUR: ") + formatCurrency(*eur, QStringLiteral("EUR"));
    if (updatedAt)
        lines << QStringLiteral("As of: ") + asOf(*updatedAt);
    // The dashes appear just when both prices and the time are absent, so the heading never stands
    // alone.
    if (lines.isEmpty())
        lines << QString::fromUtf16(u"USD: \u2014") << QString::fromUtf16(u"EUR: \u2014");

    FactualAnswer answer;
    answer.question = query;
    answer.answer = QStringLiteral("Current ") + coin.label + QStringLiteral(" price\n") + lines.join(QLatin1Char('\n'));
    answer.sources = {std::move(source)};
    return answer;
}

QCoro::Task<MarketResult<FactualAnswer>> FinanceQuoteService::fetchCryptoQuote(QString query, CryptoCoin coin)
{
    using R = MarketResult<FactualAnswer>;
    // The encoded id goes into addresses; the lookup in the response below uses the plain coin.id,
    // since the payload is keyed by the names in the JSON.
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(coin.id));
    const auto url = MarketDataLoader::endpoint(configuration_.coinGeckoAPI, QStringLiteral("/api/v3/simple/price"),
                                                QStringLiteral("ids=") + id
                                                    + QStringLiteral("&vs_currencies=usd,eur&include_last_updated_at=true"));
    // Stays empty if the address cannot be formed, the request fails, the body does not decode or
    // the coin is not in it; each of these leads to the fallback. An entry that is found counts
    // even when a price in it is absent.
    std::optional<CoinGeckoResponse::CoinEntry> entry;
    if (url) {
        const auto body = co_await loadData(*url);
        if (body.ok()) {
            const auto response = CoinGeckoResponse::decode(body.value());
            if (response.ok() && response.value().payload.contains(coin.id))
                entry = response.value().payload.value(coin.id);
        }
    }
    // Any failure of the first service, the CoinGecko error included, gives way to Coinbase.
    if (!entry)
        co_return co_await fetchCoinbaseQuote(std::move(query), std::move(coin));

    std::optional<Date> updatedAt;
    // A time that is absent or not finite leaves out the "As of" line, while the source below is
    // then dated with the present.
    if (entry->lastUpdatedAt && std::isfinite(*entry->lastUpdatedAt))
        updatedAt = Date::fromUnixSeconds(*entry->lastUpdatedAt);

    PaperResult source;
    source.id = MarketDataFormat::newIdentifier();
    source.title = coin.label + QStringLiteral(" live quote");
    source.venue = QStringLiteral("CoinGecko API");
    source.publishedAt = updatedAt.value_or(now());
    // A page address that cannot be formed leaves the source with an empty URL; the quote itself
    // still stands.
    source.url = MarketDataLoader::endpoint(configuration_.coinGeckoSite, QStringLiteral("/en/coins/") + id).value_or(QUrl());
    source.snippet = QStringLiteral("Live market data via CoinGecko.");
    source.source = ResearchSource::web;
    co_return R(cryptoAnswer(query, coin, entry->usd, entry->eur, updatedAt, source));
}

// Needs both currencies: a failed request or an undecodable body on either side fails the whole
// call, with no further service to turn to.
QCoro::Task<MarketResult<FactualAnswer>> FinanceQuoteService::fetchCoinbaseQuote(QString query, CryptoCoin coin)
{
    using R = MarketResult<FactualAnswer>;
    const QString symbol = QString::fromLatin1(QUrl::toPercentEncoding(coin.symbol));
    const auto dollarURL = MarketDataLoader::endpoint(configuration_.coinbaseAPI,
                                                      QStringLiteral("/v2/prices/") + symbol + QStringLiteral("-USD/spot"));
    const auto euroURL = MarketDataLoader::endpoint(configuration_.coinbaseAPI,
                                                    QStringLiteral("/v2/prices/") + symbol + QStringLiteral("-EUR/spot"));
    // Both addresses are checked before any request starts, so a bad one leaves no lone fetch
    // behind.
    if (!dollarURL || !euroURL)
        co_return R(failure(MarketDataError{MarketDataError::Kind::badURL, {}}));

    // Both requests start now, so the fallback costs one request time. Either failing fails the
    // call, so it calls the other off; both are still awaited, so nothing is left running behind
    // the answer.
    auto dollarCancellation = std::make_shared<PublicDataCancellation>();
    // Both cancellations must exist before the first task is made, because each task holds the
    // other's and a fetch that fails at once may cancel its partner before that has begun.
    auto euroCancellation = std::make_shared<PublicDataCancellation>();
    // The fetch's own cancellation comes first and its partner's second, matching the one given to
    // loadData. Swapped, a fetch would test the wrong one and cancel itself instead of its
    // partner.
    auto dollarTask = pairedFetch(loadData(*dollarURL, dollarCancellation), dollarCancellation, euroCancellation);
    auto euroTask = pairedFetch(loadData(*euroURL, euroCancellation), euroCancellation, dollarCancellation);
    const auto dollarBody = co_await std::move(dollarTask);
    const auto euroBody = co_await std::move(euroTask);
    // A fetch is called off only by the other's own failure, so one of them has a result.
    if (dollarBody && !dollarBody->ok())
        co_return R(failure(dollarBody->error()));
    // At most one side carries an error, since the first failure cancels the other before that
    // one's result is judged. The order of these two checks therefore does not hide a second
    // error.
    if (euroBody && !euroBody->ok())
        co_return R(failure(euroBody->error()));
    // Guards the dereferences below, which need both results present.
    if (!dollarBody || !euroBody)
        co_return R(failure(MarketDataError{MarketDataError::Kind::transport, QStringLiteral("OperationCanceledError")}));
    const auto dollar = CoinbaseSpotResponse::decode(dollarBody->value());
    if (!dollar.ok())
        co_return R(failure(dollar.error()));
    const auto euro = CoinbaseSpotResponse::decode(euroBody->value());
    if (!euro.ok())
        co_return R(failure(euro.error()));

    // Read once, so the source's date and the "As of" line agree. It is the time of this call, as
    // the decoded Coinbase fields hold no time.
    const Date current = now();
    PaperResult source;
    source.id = MarketDataFormat::newIdentifier();
    source.title = coin.label + QStringLiteral(" live quote");
    source.venue = QStringLiteral("Coinbase Spot API");
    source.publishedAt = current;
    // The page address is built from the coin's id, whereas the price requests above use its
    // symbol.
    source.url = MarketDataLoader::endpoint(configuration_.coinbaseSite,
                                            QStringLiteral("/price/") + QString::fromLatin1(QUrl::toPercentEncoding(coin.id)))
                     .value_or(QUrl());
    source.snippet = QStringLiteral("Live spot data via Coinbase public API.");
    source.source = ResearchSource::web;
    // An amount that is not a strict decimal comes back empty, so its line is left out and the
    // answer still succeeds.
    co_return R(cryptoAnswer(query, coin, CoinbaseSpotResponse::price(dollar.value().data.amount),
                             CoinbaseSpotResponse::price(euro.value().data.amount), current, source));
}

}  // namespace ploxen
