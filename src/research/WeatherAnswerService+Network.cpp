/*
 * Turns a city name or the caller's network address into coordinates, and coordinates into current
 * weather readings. Requests go through loadData, which maps download errors to WeatherFetchError,
 * and the response types then parse the JSON body. Lookups have three outcomes: a place, a
 * successful but empty result when nothing matched, and a failure; the fallback chain depends on
 * keeping the last two apart. The coordinates in a LocationResolution are what fetchCurrentWeather
 * needs, so a place has to be resolved first.
 */
#include "research/WeatherAnswerService.h"

#include "platform/MainThread.h"
#include "platform/Regex.h"
#include "research/PublicDataFetch.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QSet>

#include <memory>

namespace ploxen {

namespace {

const QString kWhiteSpace = QStringLiteral(" \t\n\r\v\f");

// Shortest text that reads back as the same double, without an exponent ("52.52437").
QString coordinateText(double degrees)
{
    // The 'f' format matters for values near zero: 0.00001 stays "0.00001", where a general format
    // could give "1e-05". QString::number ignores the user's locale, so the decimal separator is a
    // point even on a German system.
    return QString::number(degrees, 'f', QLocale::FloatingPointShortest);
}

// Percent-encodes the UTF-8 bytes, so "São Paulo" becomes "S%C3%A3o%20Paulo". Characters such as
// "&" and "=" are encoded too, which keeps a typed city name from adding or ending query
// parameters. The output is pure ASCII, so the Latin-1 conversion loses nothing.
QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

WeatherFetchError decodingError(const QString& what)
{
    return {WeatherFetchError::Kind::decodingFailed, what};
}

// Splits at `separator`, strips every piece of surrounding white space and drops empty ones.
QStringList strippedParts(const QString& text, QChar separator)
{
    QStringList parts;
    for (const QString& piece : text.split(separator, Qt::SkipEmptyParts)) {
        const QString stripped = piece.trimmed();
        // SkipEmptyParts drops only zero-length pieces; the blank middle piece of "Paris, ,
        // France" becomes empty after trimming and is dropped here.
        if (!stripped.isEmpty())
            parts.append(stripped);
    }
    return parts;
}

}  // namespace

// The URL is taken by value so the coroutine owns it while suspended; a reference could dangle by
// the time the body resumes. Must be called on the main thread.
QCoro::Task<Result<QByteArray, WeatherFetchError>> WeatherAnswerService::loadData(QUrl url)
{
    using R = Result<QByteArray, WeatherFetchError>;
    using Kind = WeatherFetchError::Kind;
    assertMainThread("WeatherAnswerService::loadData");
    auto loaded = co_await PublicDataFetch::load(*network_, std::move(url), configuration_.requestTimeout);
    if (loaded)
        co_return R(std::move(loaded).value());
    const PublicDataFetchError& error = loaded.error();
    switch (error.kind) {
    case PublicDataFetchError::Kind::badURL: co_return R(failure(WeatherFetchError{Kind::unsupportedURL, {}}));
    case PublicDataFetchError::Kind::badServerResponse:
        co_return R(failure(WeatherFetchError{Kind::badServerResponse, error.detail}));
    case PublicDataFetchError::Kind::timedOut: co_return R(failure(WeatherFetchError{Kind::timedOut, {}}));
    // Leaves the switch for the shared return below, which carries the loader's detail text along.
    case PublicDataFetchError::Kind::transport: break;
    }
    co_return R(failure(WeatherFetchError{Kind::transport, error.detail}));
}

// Asks for one match at most. A successful result without a value means the service knows no such
// place, while a failure means the request or its decoding went wrong.
QCoro::Task<Result<std::optional<LocationResolution>, WeatherFetchError>> WeatherAnswerService::geocode(QString city)
{
    using R = Result<std::optional<LocationResolution>, WeatherFetchError>;
    const QString query = QStringLiteral("name=") + encoded(city) + QStringLiteral("&count=1&language=en&format=json");
    const std::optional<QUrl> url = PublicDataFetch::endpoint(configuration_.geocodingBase, QStringLiteral("/v1/search"), query);
    if (!url)
        co_return R(failure(WeatherFetchError{WeatherFetchError::Kind::unsupportedURL, {}}));
    const auto body = co_await loadData(*url);
    if (!body)
        co_return R(failure(body.error()));
    const auto response = OpenMeteoGeocodingResponse::fromJson(body.value());
    if (!response)
        co_return R(failure(decodingError(response.error())));
    // A missing result list and an empty one both count as "no match", not as a decoding error.
    if (!response.value().results || response.value().results->isEmpty())
        co_return R(std::optional<LocationResolution>());

    const OpenMeteoGeocodingResponse::Result& first = response.value().results->first();
    QStringList parts;
    // Joins name, region and country, skipping those absent or empty: "Munich", "Bavaria" and
    // "Germany" give "Munich, Bavaria, Germany", and without a region "Munich, Germany".
    for (const std::optional<QString>& part : {std::optional<QString>(first.name), first.admin1, first.country}) {
        if (part && !part->isEmpty())
            parts.append(*part);
    }
    const QString label = parts.isEmpty() ? first.name : parts.join(QStringLiteral(", "));
    co_return R(std::optional<LocationResolution>(LocationResolution{label, first.latitude, first.longitude}));
}

// Lists the spellings to try, in order, starting with the text as given. Order matters because
// geocodeWithFallbacks takes the first one that matches. "Berlin Germany" yields "Berlin Germany",
// "Berlin, Germany", "Germany, Berlin" and "Germany Berlin", with repeats removed at the end.
QStringList WeatherAnswerService::geocodingForms(const QString& city)
{
    QStringList candidates{city};
    const auto englishOf = [](const QString& word) { return WeatherCountryNames::englishName(WeatherCountryNames::folded(word)); };

    // Covers input that is itself a country name; the English form is added only if it differs by
    // more than letter case.
    if (const auto english = englishOf(city); english && english->compare(city, Qt::CaseInsensitive) != 0)
        candidates.append(*english);

    const QStringList commaParts = strippedParts(city, QLatin1Char(','));
    candidates.append(commaParts);
    // Only the outer parts are paired, so "Berlin, Mitte, Germany" also gives "Berlin Germany" and
    // "Germany Berlin".
    if (commaParts.size() >= 2) {
        candidates.append(commaParts.first() + QLatin1Char(' ') + commaParts.last());
        candidates.append(commaParts.last() + QLatin1Char(' ') + commaParts.first());
    }

    const QStringList words = strippedParts(city, QLatin1Char(' '));
    // Applies to exactly two words, as either could be the country; with three or more there is no
    // single way to divide them.
    if (words.size() == 2) {
        const QString& first = words[0];
        const QString& second = words[1];
        candidates.append({first + QStringLiteral(", ") + second, second + QStringLiteral(", ") + first,
                           first + QLatin1Char(' ') + second, second + QLatin1Char(' ') + first});
        // When the first word is a known country name, the other word is put in front as the
        // place, followed by the country in English. The next check does the same for the second
        // word.
        if (const auto english = englishOf(first))
            candidates.append(second + QStringLiteral(", ") + *english);
        if (const auto english = englishOf(second))
            candidates.append(first + QStringLiteral(", ") + *english);
    }

    static const Regex whiteSpaceRuns(QStringLiteral("\\s+"));
    QStringList forms;
    QSet<QString> tried;
    for (const QString& candidate : candidates) {
        // White space is collapsed before the duplicate check, so forms differing only in spacing
        // count as one and cost a single request.
        const QString cleaned = whiteSpaceRuns.replace(candidate, QStringLiteral(" ")).trimmed();
        // Compares in lower case but keeps the spelling that came first.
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
        // Only a successful empty result moves on to the next form; a place or an error is
        // returned as it is.
        if (!found || found.value())
            co_return std::move(found);
    }
    co_return R(std::optional<LocationResolution>());
}

// Finds an approximate place from the address the request comes from, so it needs no input.
QCoro::Task<Result<std::optional<LocationResolution>, WeatherFetchError>> WeatherAnswerService::resolveByIP()
{
    using R = Result<std::optional<LocationResolution>, WeatherFetchError>;
    const std::optional<QUrl> url = PublicDataFetch::endpoint(configuration_.ipLocationBase, QStringLiteral("/"),
                                             QStringLiteral("fields=success,city,country,latitude,longitude"));
    // An unusable base address counts here as "no place found", whereas geocode reports it as
    // unsupportedURL.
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
    // Both coordinates must be present, since they are dereferenced below without another check.
    if (!ip.success || city.isEmpty() || !ip.latitude || !ip.longitude)
        co_return R(std::optional<LocationResolution>());
    const QString country = ip.country.value_or(QString()).trimmed();
    const QString label = country.isEmpty() ? city : city + QStringLiteral(", ") + country;
    co_return R(std::optional<LocationResolution>(LocationResolution{label, *ip.latitude, *ip.longitude}));
}

// Reads the current values for one point. The query names no units, so the service's defaults
// apply, and timezone=auto makes the reported time local to the coordinates.
QCoro::Task<Result<WeatherSnapshot, WeatherFetchError>> WeatherAnswerService::fetchCurrentWeather(double latitude, double longitude)
{
    using R = Result<WeatherSnapshot, WeatherFetchError>;
    const QString query = QStringLiteral("latitude=") + coordinateText(latitude) + QStringLiteral("&longitude=")
        + coordinateText(longitude)
        + QStringLiteral("&current=temperature_2m,apparent_temperature,wind_speed_10m,weather_code&timezone=auto");
    const std::optional<QUrl> url = PublicDataFetch::endpoint(configuration_.forecastBase, QStringLiteral("/v1/forecast"), query);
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
