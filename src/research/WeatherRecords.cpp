/*
 * Decodes the JSON replies of the weather and location services into typed records, and folds
 * country names so that they can be looked up. A decoder first makes sure the body is a JSON
 * object, then reads members through a Reader, which remembers the first failure, and checks for
 * that failure once before handing the record out. Errors are plain texts that name the place in
 * the reply, such as "wrong type at results[0].latitude". No partly read record is returned. The
 * country table is keyed by folded names, so folded() has to run before englishName().
 */
#include "research/WeatherRecords.h"

#include <QChar>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>

#include <cmath>
#include <limits>

namespace ploxen {

// WeatherAnswerService::answer() writes these names to the log as the error value. The return
// after the switch covers a value that is none of the enumerators; leaving out a default lets a
// compiler warn when a kind is added.
QString toString(WeatherFetchError::Kind kind)
{
    switch (kind) {
    case WeatherFetchError::Kind::badServerResponse:
        return QStringLiteral("badServerResponse");
    case WeatherFetchError::Kind::cannotFindHost:
        return QStringLiteral("cannotFindHost");
    case WeatherFetchError::Kind::unsupportedURL:
        return QStringLiteral("unsupportedURL");
    case WeatherFetchError::Kind::timedOut:
        return QStringLiteral("timedOut");
    case WeatherFetchError::Kind::transport:
        return QStringLiteral("transport");
    case WeatherFetchError::Kind::decodingFailed:
        return QStringLiteral("decodingFailed");
    }
    return QStringLiteral("transport");
}

namespace {

// Strict readers of one member. A failed read names the key; the caller stops at the first.
class Reader {
public:
    // The path is the prefix for error texts, for example "results[0]"; it is empty for members of
    // the top-level object.
    explicit Reader(QJsonObject object, QString path) : object_(std::move(object)), path_(std::move(path)) {}

    std::optional<QString> error() const { return error_; }

    // A missing member reads as undefined, which is no string, and so fails. An empty string is a
    // string and passes.
    QString requiredString(const QString& key)
    {
        const QJsonValue value = object_.value(key);
        if (!value.isString()) {
            fail(key, value);
            return {};
        }
        return value.toString();
    }

    // Null counts as absent. Nothing is returned both for an absent member and for one of the
    // wrong type; error() tells them apart.
    std::optional<QString> optionalString(const QString& key)
    {
        const QJsonValue value = object_.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isString()) {
            fail(key, value);
            return std::nullopt;
        }
        return value.toString();
    }

    // Whole JSON numbers pass too, since Qt reports every JSON number as a double. A number in
    // quotes fails.
    double requiredDouble(const QString& key)
    {
        const QJsonValue value = object_.value(key);
        if (!value.isDouble()) {
            fail(key, value);
            return 0;
        }
        return value.toDouble();
    }

    std::optional<double> optionalDouble(const QString& key)
    {
        const QJsonValue value = object_.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isDouble()) {
            fail(key, value);
            return std::nullopt;
        }
        return value.toDouble();
    }

    int requiredInteger(const QString& key)
    {
        const QJsonValue value = object_.value(key);
        const double number = value.toDouble();
        // 3.0 passes as 3, while 3.5 and 3000000000 fail. The range has to be tested before the
        // cast, because converting a double that does not fit into an int is undefined. A member
        // that is no number reads as 0 above, so the type test is what rejects it.
        if (!value.isDouble() || std::trunc(number) != number || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max()) {
            fail(key, value);
            return 0;
        }
        return static_cast<int>(number);
    }

    // Nothing is converted: 1 and "true" both fail.
    bool requiredBool(const QString& key)
    {
        const QJsonValue value = object_.value(key);
        if (!value.isBool()) {
            fail(key, value);
            return false;
        }
        return value.toBool();
    }

    QJsonValue member(const QString& key) const { return object_.value(key); }
    // "name" under "results[0]" becomes "results[0].name"; with an empty path the key stands
    // alone.
    QString path(const QString& key) const { return path_.isEmpty() ? key : path_ + QLatin1Char('.') + key; }

    void fail(const QString& key, const QJsonValue& value)
    {
        // The first failure stays, so a caller can read several members in a row and still report
        // the earliest one.
        if (error_)
            return;
        // "wrong type" also covers a number that requiredInteger() turned down for its fraction or
        // its size.
        error_ = value.isUndefined() || value.isNull() ? QStringLiteral("missing ") + path(key)
                                                       : QStringLiteral("wrong type at ") + path(key);
    }

private:
    QJsonObject object_;
    QString path_;
    std::optional<QString> error_;
};

// A body such as "[]" is valid JSON and still fails here, because the callers look members up by
// name.
Result<QJsonObject, QString> topLevelObject(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failure(QStringLiteral("not JSON: ") + parseError.errorString());
    if (!document.isObject())
        return failure(QStringLiteral("not a JSON object"));
    return document.object();
}

}  // namespace

Result<OpenMeteoGeocodingResponse, QString> OpenMeteoGeocodingResponse::fromJson(const QByteArray& body)
{
    const auto object = topLevelObject(body);
    if (!object)
        return failure(object.error());
    OpenMeteoGeocodingResponse response;
    const QJsonValue results = object.value().value(QStringLiteral("results"));
    // A reply without results is no error: the response goes back as it was made, with no places
    // in it.
    if (results.isUndefined() || results.isNull())
        return response;
    if (!results.isArray())
        return failure(QStringLiteral("wrong type at results"));
    // Inside this member Result means the nested entry type, not the template of the same name in
    // the return type.
    QList<Result> decoded;
    const QJsonArray array = results.toArray();
    for (qsizetype index = 0; index < array.size(); ++index) {
        const QString path = QStringLiteral("results[%1]").arg(index);
        // One bad entry fails the whole reply, and the index tells which: the third entry is
        // reported as "results[2]".
        if (!array.at(index).isObject())
            return failure(QStringLiteral("wrong type at ") + path);
        Reader reader(array.at(index).toObject(), path);
        Result entry;
        entry.name = reader.requiredString(QStringLiteral("name"));
        entry.country = reader.optionalString(QStringLiteral("country"));
        entry.admin1 = reader.optionalString(QStringLiteral("admin1"));
        entry.latitude = reader.requiredDouble(QStringLiteral("latitude"));
        entry.longitude = reader.requiredDouble(QStringLiteral("longitude"));
        // The members are read before this one check. If name and latitude are both bad, the text
        // names "name", which is read first.
        if (reader.error())
            return failure(*reader.error());
        decoded.append(entry);
    }
    response.results = decoded;
    return response;
}

Result<OpenMeteoForecastResponse, QString> OpenMeteoForecastResponse::fromJson(const QByteArray& body)
{
    const auto object = topLevelObject(body);
    if (!object)
        return failure(object.error());
    const QJsonValue current = object.value().value(QStringLiteral("current"));
    // Unlike the geocoding results, this member is required, because there is no weather to report
    // without it. Its two texts follow the wording of Reader::fail().
    if (!current.isObject())
        return failure(current.isUndefined() || current.isNull() ? QStringLiteral("missing current")
                                                                 : QStringLiteral("wrong type at current"));
    Reader reader(current.toObject(), QStringLiteral("current"));
    OpenMeteoForecastResponse response;
    response.current.time = reader.requiredString(QStringLiteral("time"));
    response.current.temperature2m = reader.requiredDouble(QStringLiteral("temperature_2m"));
    response.current.apparentTemperature = reader.requiredDouble(QStringLiteral("apparent_temperature"));
    response.current.windSpeed10m = reader.requiredDouble(QStringLiteral("wind_speed_10m"));
    // Read as an integer because the weather descriptions are chosen by exact code; 61.5 would
    // fail the reply.
    response.current.weatherCode = reader.requiredInteger(QStringLiteral("weather_code"));
    if (reader.error())
        return failure(*reader.error());
    return response;
}

// Only "success" must be there. The other members may be absent or null, so a caller has to test
// each one before using it; a member that is present with the wrong type still fails the reply.
Result<IPLocationResponse, QString> IPLocationResponse::fromJson(const QByteArray& body)
{
    const auto object = topLevelObject(body);
    if (!object)
        return failure(object.error());
    Reader reader(object.value(), QString());
    IPLocationResponse response;
    response.success = reader.requiredBool(QStringLiteral("success"));
    response.city = reader.optionalString(QStringLiteral("city"));
    response.country = reader.optionalString(QStringLiteral("country"));
    response.latitude = reader.optionalDouble(QStringLiteral("latitude"));
    response.longitude = reader.optionalDouble(QStringLiteral("longitude"));
    if (reader.error())
        return failure(*reader.error());
    return response;
}

namespace WeatherCountryNames {

// "Österreich" is lowered, its "ö" splits into "o" and a combining mark, the mark is dropped, and
// "osterreich" remains. "ß" does not decompose and stays as it is.
QString folded(const QString& text)
{
    const QLocale locale;
    // Case first (by the locale's rules), then the marks that decomposition splits off.
    const QString decomposed = locale.toLower(text).normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing)
            bare.append(c);
    }
    // What is left is composed again, so that characters that were split but kept all their parts
    // return to their usual form.
    return locale.toLower(bare.normalized(QString::NormalizationForm_C).trimmed());
}

std::optional<QString> englishName(const QString& foldedGermanName)
{
    // Keys must be written as folded() returns them: "danemark", not "Dänemark". A key with an
    // umlaut or a capital would never be found.
    static const QHash<QString, QString> table{
        {QStringLiteral("litauen"), QStringLiteral("Lithuania")},
        {QStringLiteral("deutschland"), QStringLiteral("Germany")},
        {QStringLiteral("osterreich"), QStringLiteral("Austria")},
        {QStringLiteral("schweiz"), QStringLiteral("Switzerland")},
        {QStringLiteral("niederlande"), QStringLiteral("Netherlands")},
        {QStringLiteral("tschechien"), QStringLiteral("Czech Republic")},
        {QStringLiteral("brasilien"), QStringLiteral("Brazil")},
        {QStringLiteral("griechenland"), QStringLiteral("Greece")},
        {QStringLiteral("ungarn"), QStringLiteral("Hungary")},
        {QStringLiteral("slowakei"), QStringLiteral("Slovakia")},
        {QStringLiteral("slowenien"), QStringLiteral("Slovenia")},
        {QStringLiteral("kroatien"), QStringLiteral("Croatia")},
        {QStringLiteral("rumanien"), QStringLiteral("Romania")},
        {QStringLiteral("danemark"), QStringLiteral("Denmark")},
    };
    // An unknown name gives nothing, and so does a name already in English such as "germany".
    // normalizeWeatherLocationCandidate() relies on this to tell a country from a city.
    const auto found = table.constFind(foldedGermanName);
    if (found == table.constEnd())
        return std::nullopt;
    return *found;
}

}  // namespace WeatherCountryNames

}  // namespace ploxen
