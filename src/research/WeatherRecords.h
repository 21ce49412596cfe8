#pragma once

// The values the weather answer travels in: a resolved place, the current conditions there, the
// three service responses they are read from, the errors of a lookup, and the German country
// names that place texts are matched against.

#include "platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace ploxen {

// A resolved place, with the label the answer title shows for it.
struct LocationResolution {
    QString name;
    double latitude = 0;   // degrees north
    double longitude = 0;  // degrees east

    friend bool operator==(const LocationResolution&, const LocationResolution&) = default;
};

// The current conditions at one place.
struct WeatherSnapshot {
    double temperature = 0;          // °C
    double apparentTemperature = 0;  // felt temperature, °C
    double windSpeed = 0;            // km/h
    int weatherCode = 0;             // WMO weather interpretation code
    QString time;                    // observation time as the service wrote it, in the place's time

    friend bool operator==(const WeatherSnapshot&, const WeatherSnapshot&) = default;
};

// Why fetching or reading a weather response failed.
struct WeatherFetchError {
    enum class Kind {
        badServerResponse,  // a status outside 200–299, or a body too large to be an answer
        cannotFindHost,     // no place could be found at all
        unsupportedURL,     // a configured base address that gives no usable request address
        timedOut,           // no data arrived within the request time-out
        transport,          // any other network failure
        decodingFailed,     // the body is not the expected JSON
    };

    Kind kind = Kind::transport;
    // transport: the network error's name; decodingFailed: what was wrong. Never holds the
    // request address, whose query carries the user's place.
    QString detail;

    friend bool operator==(const WeatherFetchError&, const WeatherFetchError&) = default;
};
QString toString(WeatherFetchError::Kind kind);

// A place named in the question that no geocoding form knows.
struct WeatherLocationError {
    static WeatherLocationError explicitLocationNotFound(QString place) { return {std::move(place)}; }

    QString place;  // exactly as taken from the question

    friend bool operator==(const WeatherLocationError&, const WeatherLocationError&) = default;
};

using WeatherLookupError = std::variant<WeatherFetchError, WeatherLocationError>;

// The responses of the three services, read strictly: a required key that is missing, null or of
// the wrong type is an error, and so is an optional key of the wrong type. Keys not listed are
// ignored; a number that is required to be whole must be whole.
struct OpenMeteoGeocodingResponse {
    struct Result {
        QString name;
        std::optional<QString> country;
        std::optional<QString> admin1;  // the first-level area, a state or region
        double latitude = 0;
        double longitude = 0;

        friend bool operator==(const Result&, const Result&) = default;
    };

    std::optional<QList<Result>> results;

    static ploxen::Result<OpenMeteoGeocodingResponse, QString> fromJson(const QByteArray& body);
};

struct OpenMeteoForecastResponse {
    struct Current {
        QString time;
        double temperature2m = 0;
        double apparentTemperature = 0;
        double windSpeed10m = 0;
        int weatherCode = 0;
    };

    Current current;

    static ploxen::Result<OpenMeteoForecastResponse, QString> fromJson(const QByteArray& body);
};

struct IPLocationResponse {
    bool success = false;
    std::optional<QString> city;
    std::optional<QString> country;
    std::optional<double> latitude;
    std::optional<double> longitude;

    static ploxen::Result<IPLocationResponse, QString> fromJson(const QByteArray& body);
};

namespace WeatherCountryNames {

// `text` with case and diacritics folded away by the user's locale, trimmed, then lower-cased:
// the form the table is keyed by ("  Österreich " → "osterreich").
QString folded(const QString& text);

// The English name of a German country name given in folded form; nothing when not listed.
std::optional<QString> englishName(const QString& foldedGermanName);

}  // namespace WeatherCountryNames

}  // namespace ploxen
