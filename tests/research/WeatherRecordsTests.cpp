/*
 * Feeds literal JSON bodies to the three weather response parsers and checks which ones decode and
 * what the fields then hold, and runs country names through folding and lookup. A parser's result
 * tests as true on success, so the tests assert that before they read value(). A body that breaks
 * a rule must fail as a whole rather than give a partly filled record. The tests share no state.
 */
#include "research/WeatherRecords.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(WeatherRecords, ForecastDecodingNeedsEveryCurrentValueOfItsType)
{
    // The keys interval and elevation are extra and must not make decoding fail. The temperature
    // is written as the integer -3 and still has to arrive as the double -3.0.
    const QByteArray complete = R"({"current":{"time":"2026-12-15T07:15","temperature_2m":-3,"apparent_temperature":-7.25,
        "wind_speed_10m":14.4,"weather_code":71,"interval":900},"elevation":38})";
    const auto decoded = OpenMeteoForecastResponse::fromJson(complete);
    ASSERT_TRUE(decoded) << qPrintable(decoded.error());
    EXPECT_EQ(decoded.value().current.time, QStringLiteral("2026-12-15T07:15"));
    EXPECT_EQ(decoded.value().current.temperature2m, -3.0);
    EXPECT_EQ(decoded.value().current.apparentTemperature, -7.25);
    EXPECT_EQ(decoded.value().current.windSpeed10m, 14.4);
    EXPECT_EQ(decoded.value().current.weatherCode, 71);

    // The first five bodies spoil one value each: weather_code is absent, fractional or a string,
    // a temperature is null, time is a number. The rest spoil the structure. The code 2.5 must be
    // refused, not cut to 2.
    const char* broken[] = {
        R"({"current":{"time":"t","temperature_2m":1,"apparent_temperature":1,"wind_speed_10m":1}})",
        R"({"current":{"time":"t","temperature_2m":1,"apparent_temperature":1,"wind_speed_10m":1,"weather_code":2.5}})",
        R"({"current":{"time":"t","temperature_2m":1,"apparent_temperature":1,"wind_speed_10m":1,"weather_code":"2"}})",
        R"({"current":{"time":"t","temperature_2m":null,"apparent_temperature":1,"wind_speed_10m":1,"weather_code":2}})",
        R"({"current":{"time":7,"temperature_2m":1,"apparent_temperature":1,"wind_speed_10m":1,"weather_code":2}})",
        R"({"current":[]})",
        R"({})",
        R"([])",
        "<html>busy</html>",
        "",
    };
    for (const char* body : broken)
        EXPECT_FALSE(OpenMeteoForecastResponse::fromJson(body)) << body;
}

TEST(WeatherRecords, GeocodingResultsAreOptionalButTheirPlacesAreStrict)
{
    // A missing results key and an empty array both decode, but stay distinct: nullopt for the
    // first, an empty list for the second.
    const auto none = OpenMeteoGeocodingResponse::fromJson(R"({"generationtime_ms":0.5})");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none.value().results.has_value());
    const auto empty = OpenMeteoGeocodingResponse::fromJson(R"({"results":[]})");
    ASSERT_TRUE(empty);
    ASSERT_TRUE(empty.value().results.has_value());
    EXPECT_TRUE(empty.value().results->isEmpty());

    const auto one = OpenMeteoGeocodingResponse::fromJson(
        R"({"results":[{"id":1,"name":"Springfield","admin1":"Illinois","country":null,"latitude":39.8,"longitude":-89.64}]})");
    ASSERT_TRUE(one);
    // The initializer is positional, with country before admin1: the JSON null becomes the nullopt
    // in second place and Illinois comes third.
    const OpenMeteoGeocodingResponse::Result expected{QStringLiteral("Springfield"), std::nullopt,
                                                      QStringLiteral("Illinois"), 39.8, -89.64};
    // This compares an optional with a list, so absent results would also fail here.
    EXPECT_EQ(one.value().results, QList<OpenMeteoGeocodingResponse::Result>{expected});

    const char* broken[] = {
        R"({"results":{}})",
        R"({"results":["Berlin"]})",
        R"({"results":[{"admin1":"Berlin","latitude":52.5,"longitude":13.4}]})",
        R"({"results":[{"name":"Berlin","latitude":"52.5","longitude":13.4}]})",
        R"({"results":[{"name":"Berlin","country":5,"latitude":52.5,"longitude":13.4}]})",
    };
    for (const char* body : broken)
        EXPECT_FALSE(OpenMeteoGeocodingResponse::fromJson(body)) << body;
}

TEST(WeatherRecords, IPLocationNeedsOnlySuccess)
{
    // A refused lookup is still a valid record, so callers must check success as well as whether
    // decoding worked.
    const auto bare = IPLocationResponse::fromJson(R"({"success":false,"message":"reserved range"})");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare.value().success);
    EXPECT_FALSE(bare.value().city || bare.value().country || bare.value().latitude || bare.value().longitude);

    const auto full = IPLocationResponse::fromJson(
        R"({"success":true,"city":"Vilnius","country":"Lithuania","latitude":54.69,"longitude":null})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full.value().city, QStringLiteral("Vilnius"));
    EXPECT_EQ(full.value().latitude, 54.69);
    EXPECT_FALSE(full.value().longitude.has_value());

    // Optional fields may be absent or null, but a value of the wrong type, such as the latitude
    // "54", fails the whole record.
    for (const char* body : {R"({"city":"Vilnius"})", R"({"success":"true"})", R"({"success":true,"latitude":"54"})"})
        EXPECT_FALSE(IPLocationResponse::fromJson(body)) << body;
}

TEST(WeatherRecords, GermanCountryNamesAreFoldedBeforeLookup)
{
    // Folding trims, lowers the case and reduces umlauts to their base letter: "DÄNEMARK\n"
    // becomes danemark, not daenemark.
    const struct {
        const char16_t* text;
        const char16_t* folded;
        const char* english;  // nullptr: not in the table
    } cases[] = {
        {u"  Österreich ", u"osterreich", "Austria"},
        {u"DÄNEMARK\n", u"danemark", "Denmark"},
        {u"Rumänien", u"rumanien", "Romania"},
        {u"litauen", u"litauen", "Lithuania"},
        {u"Tschechien", u"tschechien", "Czech Republic"},
        {u"Frankreich", u"frankreich", nullptr},
        {u"Lithuania", u"lithuania", nullptr},
    };
    for (const auto& c : cases) {
        const QString folded = WeatherCountryNames::folded(QString::fromUtf16(c.text));
        EXPECT_EQ(folded, QString::fromUtf16(c.folded));
        // The lookup is given the folded form. No result means only that the table has no such
        // key, as for the already English "Lithuania".
        const auto english = WeatherCountryNames::englishName(folded);
        if (c.english)
            EXPECT_EQ(english, QString::fromLatin1(c.english));
        else
            EXPECT_FALSE(english.has_value()) << qPrintable(folded);
    }
}

}  // namespace
}  // namespace ploxen
