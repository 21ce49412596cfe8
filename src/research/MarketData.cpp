/*
 * Loads the body of a quote request and turns prices, rates, percentages and times into text for a
 * locale. The loader leaves the transfer to `PublicDataFetch`, run on its own network manager, and
 * translates the errors into the market's kinds with their detail kept. The formatters make a new
 * ICU formatter per call and keep no state; when ICU gives none, they fall back to a plain text,
 * so callers get a string and no error.
 */
#include "research/MarketData.h"

#include "platform/IcuLocale.h"
#include "platform/IcuTimeZone.h"

#include <QNetworkAccessManager>
#include <QUuid>

#include <unicode/datefmt.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cmath>

namespace ploxen {

namespace {

icu::UnicodeString marketDataToIcu(const QString& text)
{
    // Both sides hold UTF-16, so the code units are copied as they are; the length is in code
    // units, not characters.
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
}

QString marketDataFromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString plainDecimal(double value)
{
    // The shortest digits that read back as the same value, without exponent or grouping and with
    // "." in any locale.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// Takes a null formatter, so callers can pass on a failed creation unchecked. Callers must give a
// minimum no larger than the maximum, since ICU adjusts one limit to fit the other. An empty
// result also falls back to the plain decimal.
QString formatNumber(icu::NumberFormat* format, double value, int minimumDigits, int maximumDigits)
{
    if (!format)
        return plainDecimal(value);
    format->setMinimumFractionDigits(minimumDigits);
    format->setMaximumFractionDigits(maximumDigits);
    format->setRoundingMode(icu::NumberFormat::kRoundHalfUp);
    icu::UnicodeString text;
    format->format(value, text);
    return text.isEmpty() ? plainDecimal(value) : marketDataFromIcu(text);
}

}  // namespace

QString toString(MarketDataError::Kind kind)
{
    switch (kind) {
    case MarketDataError::Kind::badServerResponse: return QStringLiteral("badServerResponse");
    case MarketDataError::Kind::cannotParseResponse: return QStringLiteral("cannotParseResponse");
    case MarketDataError::Kind::decodingFailed: return QStringLiteral("decodingFailed");
    case MarketDataError::Kind::badURL: return QStringLiteral("badURL");
    case MarketDataError::Kind::timedOut: return QStringLiteral("timedOut");
    case MarketDataError::Kind::transport: return QStringLiteral("transport");
    }
    return {};
}

MarketDataLoader::MarketDataLoader(std::chrono::milliseconds idleTimeout)
    : idleTimeout_(idleTimeout), network_(std::make_unique<QNetworkAccessManager>())
{
}

MarketDataLoader::~MarketDataLoader() = default;

bool MarketDataLoader::isAllowedAddress(const QUrl& url)
{
    return PublicDataFetch::isAllowedAddress(url);
}

std::optional<QUrl> MarketDataLoader::endpoint(const QUrl& base, const QString& path, const QString& encodedQuery)
{
    return PublicDataFetch::endpoint(base, path, encodedQuery);
}

QCoro::Task<MarketResult<QByteArray>> MarketDataLoader::loadData(QUrl url, std::shared_ptr<PublicDataCancellation> cancellation)
{
    using R = MarketResult<QByteArray>;
    // The task uses the loader's network manager while it is suspended, so the loader must outlive
    // it.
    auto loaded = co_await PublicDataFetch::load(*network_, std::move(url), idleTimeout_, {}, std::move(cancellation));
    if (loaded)
        co_return R(std::move(loaded).value());
    using Kind = MarketDataError::Kind;
    const PublicDataFetchError& error = loaded.error();
    switch (error.kind) {
    case PublicDataFetchError::Kind::badURL: co_return R(failure(MarketDataError{Kind::badURL, error.detail}));
    case PublicDataFetchError::Kind::badServerResponse:
        co_return R(failure(MarketDataError{Kind::badServerResponse, error.detail}));
    case PublicDataFetchError::Kind::timedOut: co_return R(failure(MarketDataError{Kind::timedOut, error.detail}));
    // Leaves the switch for the return below it, which thereby also ends the function on the path
    // where no case matched.
    case PublicDataFetchError::Kind::transport: break;
    }
    co_return R(failure(MarketDataError{Kind::transport, error.detail}));
}

namespace MarketDataFormat {

QString formatCurrency(double value, const QString& code, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createCurrencyInstance(icuLocale(locale), status));
    // ICU reads a currency code as exactly three code units, so a text of another length must not
    // reach `setCurrency`.
    if (U_FAILURE(status) || !format || code.size() != 3)
        return plainDecimal(value);
    // The currency first: setting it resets the fraction digits to the currency's own.
    icu::UnicodeString currency = marketDataToIcu(code.toUpper());
    format->setCurrency(currency.getTerminatedBuffer(), status);
    if (U_FAILURE(status))
        return plainDecimal(value);
    // In US English 1234.567 dollars reads $1,234.57, 0.5 reads $0.50 and 0.00001234 reads
    // $0.000012. Negative values are below 1 too and may show up to six digits.
    return formatNumber(format.get(), value, 2, value < 1 ? 6 : 2);
}

QString formatRate(double value, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(icuLocale(locale), status));
    return formatNumber(U_SUCCESS(status) ? format.get() : nullptr, value, 2, 6);
}

QString formatPercentNumber(double value, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(icuLocale(locale), status));
    return formatNumber(U_SUCCESS(status) ? format.get() : nullptr, value, 2, 2);
}

QString formatDateTime(Date date, const QLocale& locale, const QTimeZone& zone)
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, icuLocale(locale)));
    // Without an ICU formatter the time is still shown in the asked zone, as ISO text.
    if (!format)
        return date.toDateTime().toTimeZone(zone).toString(Qt::ISODate);
    // The formatter takes ownership of the zone, hence the release; keeping the smart pointer's
    // hold would delete it twice.
    format->adoptTimeZone(icuTimeZone(zone, date).release());
    icu::UnicodeString text;
    // ICU counts time in milliseconds since 1970, the date gives seconds.
    format->format(date.unixSeconds() * 1000.0, text);
    return marketDataFromIcu(text);
}

std::optional<double> strictDecimal(const QString& text)
{
    // Spaces are refused here, before the conversion, so the outcome doesn't depend on how that
    // treats them. The conversion ignores the user's locale: "12.5" and "1e3" pass, "1,234.5"
    // fails. "nan" and "inf" are stopped by the finite check.
    if (text.isEmpty() || text.trimmed() != text)
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace MarketDataFormat

}  // namespace ploxen
