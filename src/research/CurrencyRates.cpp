/*
 * Answers a question about an exchange rate: it asks the rates service for one currency pair and
 * turns the reply into a short text with one source. fetchFXQuote checks the codes, builds the
 * address, waits for loadData, then hands the body to FXRateResponse::decode and looks up the
 * target currency in the decoded table. Decoding checks types only; whether the wanted rate is
 * there is decided afterwards. A step that fails ends the coroutine with a MarketDataError and no
 * partial answer.
 */
#include "research/CurrencyRates.h"

#include "research/FinanceAnswerService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace ploxen {

namespace {

MarketDataError currencyRatesUndecodable(const QString& what)
{
    return {MarketDataError::Kind::decodingFailed, what};
}

// Compares against the ASCII range, so lower case, accented letters and an empty string fail;
// currencyPair delivers its codes in capitals already.
bool isCurrencyCode(const QString& code)
{
    if (code.size() != 3)
        return false;
    for (const QChar c : code) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return false;
    }
    return true;
}

}  // namespace

MarketResult<FXRateResponse> FXRateResponse::decode(const QByteArray& body)
{
    using R = MarketResult<FXRateResponse>;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return R(failure(currencyRatesUndecodable(QStringLiteral("not a JSON object"))));
    const QJsonObject object = document.object();
    FXRateResponse response;
    // A JSON null counts as absent here, so such a field stays empty and raises no error.
    const auto present = [&](const char* key) {
        const QJsonValue value = object.value(QLatin1String(key));
        return !value.isUndefined() && !value.isNull();
    };
    if (present("amount")) {
        if (!object.value(QLatin1String("amount")).isDouble())
            return R(failure(currencyRatesUndecodable(QStringLiteral("amount"))));
        response.amount = object.value(QLatin1String("amount")).toDouble();
    }
    for (const auto& [key, field] : {std::pair{"base", &response.base}, std::pair{"date", &response.date}}) {
        if (!present(key))
            continue;
        if (!object.value(QLatin1String(key)).isString())
            return R(failure(currencyRatesUndecodable(QString::fromLatin1(key))));
        *field = object.value(QLatin1String(key)).toString();
    }
    if (present("rates")) {
        const QJsonValue rates = object.value(QLatin1String("rates"));
        if (!rates.isObject())
            return R(failure(currencyRatesUndecodable(QStringLiteral("rates"))));
        // Rates are gathered in a local table first and assigned once all are numbers; one bad
        // entry fails the whole body, with its key in the error, as in "rates.EUR". An empty
        // object yields an empty table, which fetchFXQuote treats like a missing one: no rate.
        QHash<QString, double> values;
        const QJsonObject table = rates.toObject();
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (!it.value().isDouble())
                return R(failure(currencyRatesUndecodable(QStringLiteral("rates.") + it.key())));
            values.insert(it.key(), it.value().toDouble());
        }
        response.rates = values;
    }
    return R(response);
}

// The strings are taken by value because the coroutine needs them after co_await, when the
// caller's own may be gone.
QCoro::Task<MarketResult<FactualAnswer>> FinanceQuoteService::fetchFXQuote(QString query, QString from, QString to,
                                                                           std::optional<double> amount)
{
    using R = MarketResult<FactualAnswer>;
    // The codes go into the request address: only three capital letters ever do.
    if (!isCurrencyCode(from) || !isCurrencyCode(to))
        co_return R(failure(MarketDataError{MarketDataError::Kind::badURL, {}}));
    const auto url = MarketDataLoader::endpoint(configuration_.frankfurterAPI, QStringLiteral("/latest"),
                                                QStringLiteral("from=") + from + QStringLiteral("&to=") + to);
    if (!url)
        co_return R(failure(MarketDataError{MarketDataError::Kind::badURL, {}}));
    const auto body = co_await loadData(*url);
    if (!body.ok())
        co_return R(failure(body.error()));
    const auto response = FXRateResponse::decode(body.value());
    if (!response.ok())
        co_return R(failure(response.error()));
    const auto& rates = response.value().rates;
    if (!rates || !rates->contains(to))
        co_return R(failure(MarketDataError{MarketDataError::Kind::cannotParseResponse, QStringLiteral("no rate for ") + to}));
    const double rate = rates->value(to);

    // Read once, so that the source's stamp and the fallback date in the text show the same
    // moment.
    const Date current = now();
    PaperResult source;
    source.id = MarketDataFormat::newIdentifier();
    source.title = QStringLiteral("FX rate ") + from + QLatin1Char('/') + to;
    source.venue = QStringLiteral("Frankfurter API");
    source.publishedAt = current;
    source.url = MarketDataLoader::endpoint(configuration_.frankfurterSite, QStringLiteral("/")).value_or(QUrl());
    source.snippet = QStringLiteral("Exchange rate feed.");
    source.source = ResearchSource::web;

    const QString asOfText = response.value().date.value_or(asOf(current));
    FactualAnswer answer;
    answer.question = query;
    QStringList lines{QStringLiteral("Current exchange rate"),
                      from + QLatin1Char('/') + to + QStringLiteral(": ") + formatRate(rate),
                      QStringLiteral("As of: ") + asOfText};
    // The request carries no amount, so the product is made here: 50 GBP at a rate of 1.2 gives 60
    // EUR in the first line.
    if (amount) {
        // "convert 50 pounds to euros" asks for the amount first; the rate stays beneath it.
        lines[0] = formatCurrency(*amount, from) + QStringLiteral(" = ") + formatCurrency(*amount * rate, to);
    }
    answer.answer = lines.join(QLatin1Char('\n'));
    answer.sources = {source};
    co_return R(answer);
}

}  // namespace ploxen
