#include "research/WeatherAnswerService.h"

#include "platform/MainThread.h"
#include "platform/Regex.h"

#include <qcoro6/qcoro/qcorosignal.h>

#include <QHostAddress>
#include <QLocale>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>

#include <memory>

namespace ploxen {

namespace {

const QString kWhiteSpace = QStringLiteral(" \t\n\r\v\f");

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Shortest text that reads back as the same double, without an exponent ("52.52437").
QString coordinateText(double degrees)
{
    return QString::number(degrees, 'f', QLocale::FloatingPointShortest);
}

QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

WeatherFetchError decodingError(const QString& what)
{
    return {WeatherFetchError::Kind::decodingFailed, what};
}

WeatherFetchError networkError(QNetworkReply::NetworkError code)
{
    // Our own idle time-out is the only thing that aborts a running request.
    if (code == QNetworkReply::TimeoutError || code == QNetworkReply::OperationCanceledError)
        return {WeatherFetchError::Kind::timedOut, {}};
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
    return {WeatherFetchError::Kind::transport, name ? QString::fromLatin1(name) : QString::number(code)};
}

// Splits at `separator`, strips every piece of surrounding white space and drops empty ones.
QStringList strippedParts(const QString& text, QChar separator)
{
    QStringList parts;
    for (const QString& piece : text.split(separator, Qt::SkipEmptyParts)) {
        const QString stripped = piece.trimmed();
        if (!stripped.isEmpty())
            parts.append(stripped);
    }
    return parts;
}

}  // namespace

bool WeatherAnswerService::isAllowedAddress(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    // The IP service learns where the device is: never over plain http beyond this machine.
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

std::optional<QUrl> WeatherAnswerService::endpoint(const QUrl& base, const QString& path, const QString& encodedQuery)
{
    if (!isAllowedAddress(base))
        return std::nullopt;
    QString prefix = base.path(QUrl::FullyEncoded);
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    QUrl url = base;
    url.setPath(prefix + path, QUrl::TolerantMode);
    url.setQuery(encodedQuery, QUrl::TolerantMode);
    url.setFragment(QString());
    url.setUserInfo(QString());
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QNetworkRequest WeatherAnswerService::makeRequest(const QUrl& url, std::chrono::milliseconds timeout)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

QCoro::Task<Result<QByteArray, WeatherFetchError>> WeatherAnswerService::loadData(QUrl url)
{
    using R = Result<QByteArray, WeatherFetchError>;
    assertMainThread("WeatherAnswerService::loadData");
    if (!isAllowedAddress(url))
        co_return R(failure(WeatherFetchError{WeatherFetchError::Kind::unsupportedURL, {}}));

    QNetworkReply* reply = network_->get(makeRequest(url, configuration_.requestTimeout));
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
        co_return R(failure(WeatherFetchError{WeatherFetchError::Kind::badServerResponse, QStringLiteral("body too large")}));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        co_return R(failure(WeatherFetchError{WeatherFetchError::Kind::badServerResponse, {}}));
    if (reply->error() != QNetworkReply::NoError)
        co_return R(failure(networkError(reply->error())));
    if (!status.isValid())
        co_return R(failure(WeatherFetchError{WeatherFetchError::Kind::badServerResponse, {}}));
    co_return R(reply->readAll());
}

QCoro::Task<Result<std::optional<LocationResolution>, WeatherFetchError>> WeatherAnswerService::geocode(QString city)
{
    using R = Result<std::optional<LocationResolution>, WeatherFetchError>;
    const QString query = QStringLiteral("name=") + encoded(city) + QStringLiteral("&count=1&language=en&format=json");
    const std::optional<QUrl> url = endpoint(configuration_.geocodingBase, QStringLiteral("/v1/search"), query);
    if (!url)
        co_return R(failure(WeatherFetchError{WeatherFetchError::Kind::unsupportedURL, {}}));
    const auto body = co_await loadData(*url);
    if (!body)
        co_return R(failure(body.error()));
    const auto response = OpenMeteoGeocodingResponse::fromJson(body.value());
    if (!response)
        co_return R(failure(decodingError(response.error())));
    if (!response.value().results || response.value().results->isEmpty())
        co_return R(std::optional<LocationResolution>());

    const OpenMeteoGeocodingResponse::Result& first = response.value().results->first();
    QStringList parts;
    for (const std::optional<QString>& part : {std::optional<QString>(first.name), first.admin1, first.country}) {
        if (part && !part->isEmpty())
            parts.append(*part);
    }
    const QString label = parts.isEmpty() ? first.name : parts.join(QStringLiteral(", "));
    co_return R(std::optional<LocationResolution>(LocationResolution{label, first.latitude, first.longitude}));
}

QStringList WeatherAnswerService::geocodingForms(const QString& city)
{
    QStringList candidates{city};
    const auto englishOf = [](const QString& word) { return WeatherCountryNames::englishName(WeatherCountryNames::folded(word)); };

    if (const auto english = englishOf(city); english && english->compare(city, Qt::CaseInsensitive) != 0)
        candidates.append(*english);

    const QStringList commaParts = strippedParts(city, QLatin1Char(','));
    candidates.append(commaParts);
    if (commaParts.size() >= 2) {
        candidates.append(commaParts.first() + QLatin1Char(' ') + commaParts.last());
        candidates.append(commaParts.last() + QLatin1Char(' ') + commaParts.first());
    }

    const QStringList words = strippedParts(city, QLatin1Char(' '));
    if (words.size() == 2) {
        const QString& first = words[0];
        const QString& second = words[1];
        candidates.append({first + QStringLiteral(", ") + second, second + QStringLiteral(", ") + first,
                           first + QLatin1Char(' ') + second, second + QLatin1Char(' ') + first});
        if (const auto english = englishOf(first))
            candidates.append(second + QStringLiteral(", ") + *english);
        if (const auto english = englishOf(second))
            candidates.append(first + QStringLiteral(", ") + *english);
    }

    static const Regex whiteSpaceRuns(QStringLiteral("\\s+"));
    QStringList forms;
    QSet<QString> tried;
    for (const QString& candidate : candidates) {
        const QString cleaned = whiteSpaceRuns.replace(candidate, QStringLiteral(" ")).trimmed();
        if (cleaned.isEmpty() || tried.contains(cleaned.toLower()))
            continue;
        tried.insert(cleaned.toLower());
        forms.append(cleaned);
    }
    return forms;
}

QCoro::Task<Result<std::optional<LocationResolution>, WeatherFetchError>> WeatherAnswerService::geocodeWithFallbacks(QString city)
{
    using R = Result<std::optional<LocationResolution>, WeatherFetchError>;
    // One form at a time; a failed request ends the chain.
    for (const QString& form : geocodingForms(city)) {
        auto found = co_await geocode(form);
        if (!found || found.value())
            co_return std::move(found);
    }
    co_return R(std::optional<LocationResolution>());
}

QCoro::Task<Result<std::optional<LocationResolution>, WeatherFetchError>> WeatherAnswerService::resolveByIP()
{
    using R = Result<std::optional<LocationResolution>, WeatherFetchError>;
    const std::optional<QUrl> url = endpoint(configuration_.ipLocationBase, QStringLiteral("/"),
                                             QStringLiteral("fields=success,city,country,latitude,longitude"));
    if (!url)
        co_return R(std::optional<LocationResolution>());
    const auto body = co_await loadData(*url);
    if (!body)
        co_return R(failure(body.error()));
    const auto response = IPLocationResponse::fromJson(body.value());
    if (!response)
        co_return R(failure(decodingError(response.error())));
    const IPLocationResponse& ip = response.value();
    // An empty city names no place either; an empty country is left out of the label.
    const QString city = ip.city.value_or(QString()).trimmed();
    if (!ip.success || city.isEmpty() || !ip.latitude || !ip.longitude)
        co_return R(std::optional<LocationResolution>());
    const QString country = ip.country.value_or(QString()).trimmed();
    const QString label = country.isEmpty() ? city : city + QStringLiteral(", ") + country;
    co_return R(std::optional<LocationResolution>(LocationResolution{label, *ip.latitude, *ip.longitude}));
}

QCoro::Task<Result<WeatherSnapshot, WeatherFetchError>> WeatherAnswerService::fetchCurrentWeather(double latitude, double longitude)
{
    using R = Result<WeatherSnapshot, WeatherFetchError>;
    const QString query = QStringLiteral("latitude=") + coordinateText(latitude) + QStringLiteral("&longitude=")
        + coordinateText(longitude)
        + QStringLiteral("&current=temperature_2m,apparent_temperature,wind_speed_10m,weather_code&timezone=auto");
    const std::optional<QUrl> url = endpoint(configuration_.forecastBase, QStringLiteral("/v1/forecast"), query);
    if (!url)
        co_return R(failure(WeatherFetchError{WeatherFetchError::Kind::unsupportedURL, {}}));
    const auto body = co_await loadData(*url);
    if (!body)
        co_return R(failure(body.error()));
    const auto response = OpenMeteoForecastResponse::fromJson(body.value());
    if (!response)
        co_return R(failure(decodingError(response.error())));
    const OpenMeteoForecastResponse::Current& current = response.value().current;
    co_return R(WeatherSnapshot{current.temperature2m, current.apparentTemperature, current.windSpeed10m,
                                current.weatherCode, current.time});
}

}  // namespace ploxen
