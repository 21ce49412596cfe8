#include "research/MarketData.h"

#include <qcoro6/qcoro/qcorosignal.h>

#include <QHostAddress>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

#include <unicode/datefmt.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/simpletz.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>

namespace ploxen {

namespace {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

MarketDataError networkError(QNetworkReply::NetworkError code)
{
    // The idle time-out is the only thing that aborts a running request besides the size cap,
    // which is checked before this.
    if (code == QNetworkReply::TimeoutError || code == QNetworkReply::OperationCanceledError)
        return {MarketDataError::Kind::timedOut, {}};
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
    return {MarketDataError::Kind::transport, name ? QString::fromLatin1(name) : QString::number(code)};
}

icu::Locale icuLocale(const QLocale& locale)
{
    return icu::Locale(locale.name().toLatin1().constData());
}

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString plainDecimal(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

std::unique_ptr<icu::TimeZone> icuZone(const QTimeZone& zone, Date at)
{
    const QByteArray id = zone.id();
    std::unique_ptr<icu::TimeZone> known(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(icu::StringPiece(id.constData(), id.size()))));
    if (known && *known != icu::TimeZone::getUnknown())
        return known;
    // A zone ICU does not know (a bare offset): a fixed zone of its offset at that moment.
    const int offsetSeconds = zone.isValid() ? zone.offsetFromUtc(at.toDateTime()) : 0;
    return std::make_unique<icu::SimpleTimeZone>(offsetSeconds * 1000, toIcu(QString::fromLatin1(id)));
}

QString formatNumber(icu::NumberFormat* format, double value, int minimumDigits, int maximumDigits)
{
    if (!format)
        return plainDecimal(value);
    format->setMinimumFractionDigits(minimumDigits);
    format->setMaximumFractionDigits(maximumDigits);
    format->setRoundingMode(icu::NumberFormat::kRoundHalfUp);
    icu::UnicodeString text;
    format->format(value, text);
    return text.isEmpty() ? plainDecimal(value) : fromIcu(text);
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
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

std::optional<QUrl> MarketDataLoader::endpoint(const QUrl& base, const QString& path, const QString& encodedQuery)
{
    if (!isAllowedAddress(base))
        return std::nullopt;
    QString prefix = base.path(QUrl::FullyEncoded);
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    QUrl url = base;
    url.setPath(prefix + path, QUrl::StrictMode);
    url.setQuery(encodedQuery.isEmpty() ? QString() : encodedQuery, QUrl::StrictMode);
    url.setFragment(QString());
    url.setUserInfo(QString());
    if (!url.isValid() || !isAllowedAddress(url))
        return std::nullopt;
    return url;
}

QCoro::Task<MarketResult<QByteArray>> MarketDataLoader::loadData(QUrl url)
{
    using R = MarketResult<QByteArray>;
    if (!isAllowedAddress(url))
        co_return R(failure(MarketDataError{MarketDataError::Kind::badURL, {}}));

    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(idleTimeout_.count()));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply* reply = network_->get(request);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        if (!*tooLarge && (received > kMaximumBodyBytes || total > kMaximumBodyBytes)) {
            *tooLarge = true;
            reply->abort();
        }
    });
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    reply->deleteLater();

    if (*tooLarge)
        co_return R(failure(MarketDataError{MarketDataError::Kind::badServerResponse, QStringLiteral("body too large")}));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        co_return R(failure(MarketDataError{MarketDataError::Kind::badServerResponse, QString::number(status.toInt())}));
    if (reply->error() != QNetworkReply::NoError)
        co_return R(failure(networkError(reply->error())));
    if (!status.isValid())
        co_return R(failure(MarketDataError{MarketDataError::Kind::badServerResponse, {}}));
    co_return R(reply->readAll());
}

namespace MarketDataFormat {

QString formatCurrency(double value, const QString& code, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createCurrencyInstance(icuLocale(locale), status));
    if (U_FAILURE(status) || !format || code.size() != 3)
        return plainDecimal(value);
    // The currency first: setting it resets the fraction digits to the currency's own.
    icu::UnicodeString currency = toIcu(code.toUpper());
    format->setCurrency(currency.getTerminatedBuffer(), status);
    if (U_FAILURE(status))
        return plainDecimal(value);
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
    if (!format)
        return date.toDateTime().toTimeZone(zone).toString(Qt::ISODate);
    format->adoptTimeZone(icuZone(zone, date).release());
    icu::UnicodeString text;
    format->format(date.unixSeconds() * 1000.0, text);
    return fromIcu(text);
}

std::optional<double> strictDecimal(const QString& text)
{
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
