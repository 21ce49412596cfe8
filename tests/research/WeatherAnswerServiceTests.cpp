/*
 * Checks the weather answer from the question to the finished text. The first tests call static
 * helpers that need no network: recognising a weather question, taking out its place, tidying it,
 * naming weather codes and writing numbers. The later tests run the whole service against a local
 * fake server and a clock they move by hand. There a question is recognised, its place is geocoded
 * or found by IP, the forecast is fetched and the answer is kept for a while. Recorded request
 * paths and counts show which services were asked and when memory was used instead.
 */
#include "research/WeatherServiceFixture.h"

#include "support/QtPrinters.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::finishOnEventLoop;
using test::forecastBody;
using test::geocodingHit;

TEST(WeatherAnswerService, RecognisesWeatherWordsAnywhereAndWeatherPhrases)
{
    // Weather words count anywhere and in any case, even inside another word, while phrases have
    // to fit: "how cold is it" counts but "how cold was it" and "it is cold" do not. "going to be"
    // and "will it be" need a weather word after them, so "will it be ready by Friday" is refused.
    // Runs of spaces do not break a phrase, and empty text is no weather question.
    const struct {
        const char* text;
        bool isWeather;
    } cases[] = {
        {"What's the weather in Paris?", true},
        {"WETTER morgen", true},
        {"météo à Lyon", true},
        {"climate change news", true},  // "clima" as a plain substring
        {"tempo of the song", true},
        {"temperatur in wien", true},
        {"How cold is it", true},
        {"how   HOT is it outside", true},
        {"is it raining", true},
        {"will it rain tomorrow", true},
        {"25 degrees in Madrid", true},
        {"is it going to rain in Madrid tomorrow", true},
        {"will it be sunny this weekend", true},
        {"Is it snowing in Denver?", true},
        {"how hot will it be tomorrow", true},
        {"do I need an umbrella", true},
        {"any chance of rain tonight", true},
        {"what time is it", false},
        {"it is going to be a long day", false},
        {"will it be ready by Friday", false},
        {"singing in the rain", false},
        {"it is cold", false},
        {"how cold was it", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeatherAnswerService::looksWeatherQuery(QString::fromUtf8(c.text)), c.isWeather) << c.text;
}

TEST(WeatherAnswerService, TakesThePlaceOutOfTheQuestion)
{
    // Places come back in lower case with spaces and commas tidied. Some small words are dropped
    // even inside a name, so "Rio de Janeiro  ,brazil" becomes "rio janeiro, brazil". A country
    // written before its city is moved behind it: "deutschland berlin" gives "berlin,
    // deutschland". std::nullopt means that the question names no place, which includes an "in"
    // with nothing after it.
    const struct {
        const char* question;
        std::optional<QString> place;
    } cases[] = {
        {"Weather in Paris, France", "paris, france"},
        {"Wetter Berlin", "berlin"},
        {"What's the weather in New York today?", "new york"},
        {"wetter deutschland berlin", "berlin, deutschland"},
        // The time of a forecast is no part of its place, and a month or a day stands for none.
        {"weather forecast for tomorrow in paris", "paris"},
        {"is it going to rain in Madrid tomorrow", "madrid"},
        {"will it be sunny in Rome this weekend?", "rome"},
        {"Wetter in Wien morgen", "wien"},
        {"weather in oslo on the day after tomorrow", "oslo"},
        {"what's the weather in March", std::nullopt},
        {"what's the weather like on Friday?", std::nullopt},
        {"forecast for the weekend", std::nullopt},
        {"Wetter in München heute", "münchen"},
        {"weather in   Rio de Janeiro  ,brazil right now", "rio janeiro, brazil"},
        {"Temperature in L'Aquila", "l'aquila"},
        // A question mark at the end no longer hides the place.
        {"weather berlin?", "berlin"},
        {"Weather in Oslo!", "oslo"},
        {"How cold is it", std::nullopt},
        {"weather", std::nullopt},
        {"weather today?", std::nullopt},
        {"how hot is it in", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeatherAnswerService::extractExplicitLocation(QString::fromUtf8(c.question)), c.place) << c.question;
}

TEST(WeatherAnswerService, CleansPlaceTextsAndMovesALeadingGermanCountryBehindTheCity)
{
    // Unlike the extraction above, this cleaning keeps the capitals. Weather and time words go
    // while "the" stays, so the first row ends as "the paris". The swap needs a German country
    // name in front and something other than a country behind it: "Österreich Wien" is turned
    // round, "wien österreich" and "deutschland schweiz" are left alone. Text made up of nothing
    // but filler and punctuation becomes empty.
    const struct {
        const char16_t* place;
        const char16_t* cleaned;
    } cases[] = {
        {u"  the weather for paris today ", u"the paris"},
        {u"Österreich Wien", u"Wien, Österreich"},
        {u"wien österreich", u"wien österreich"},
        {u"deutschland schweiz", u"deutschland schweiz"},
        {u"vilnius ,lithuania.", u"vilnius, lithuania"},
        {u"-- jetzt --", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeatherAnswerService::normalizeWeatherLocationCandidate(QString::fromUtf16(c.place)), QString::fromUtf16(c.cleaned));
}

TEST(WeatherAnswerService, DescribesWeatherCodes)
{
    // Codes without a description of their own, negative ones included, fall back to "Mixed
    // conditions" instead of failing. 56 lies between described codes and still takes the
    // fallback, so the descriptions do not cover unbroken ranges.
    const struct {
        int code;
        const char* description;
    } cases[] = {
        {0, "Clear sky"},          {1, "Partly cloudy"},          {2, "Partly cloudy"}, {3, "Partly cloudy"},
        {45, "Fog"},               {48, "Fog"},                   {53, "Drizzle"},      {56, "Mixed conditions"},
        {65, "Rain"},              {71, "Snow"},                  {80, "Rain showers"}, {95, "Thunderstorm"},
        {96, "Thunderstorm with hail"}, {99, "Thunderstorm with hail"}, {4, "Mixed conditions"},
        {100, "Mixed conditions"}, {-1, "Mixed conditions"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeatherAnswerService::weatherDescription(c.code), QString::fromLatin1(c.description)) << c.code;
}

TEST(WeatherAnswerService, WritesMeasurementsToOneDecimalRoundingHalvesAwayFromZero)
{
    // 7.25 is exact in binary and so a true tie; rounding halves to even would write "7.2" where
    // "7.3" is wanted. 14.449 must give "14.4", which rules out rounding in two steps through
    // 14.45. 99.96 carries over into a longer number, and -0.04 must lose its minus sign along
    // with its value.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {21.04, "21.0"}, {7.25, "7.3"}, {-3.5, "-3.5"}, {-7.25, "-7.3"}, {12, "12.0"},
        {99.96, "100.0"}, {0.04, "0.0"}, {-0.04, "0.0"}, {14.449, "14.4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeatherAnswerService::formatMeasurement(c.value), QString::fromLatin1(c.text)) << c.value;
}

// Adds one ready-made pair of replies to the shared fixture, for the tests that need a working
// Berlin forecast.
class WeatherAnswers : public test::WeatherServiceFixture {
protected:
    // Sets up the geocoding and forecast replies but none for the IP service, so a test built on
    // this is about a named place. The readings are picked to exercise the formatting: 21.04
    // rounds down, 7.25 is a tie and -3.5 is negative. Calling it again later in a test changes
    // what the server replies from then on.
    void routeBerlinForecast()
    {
        routeGeocoding({{QStringLiteral("berlin"), Response::json(200, geocodingHit("Berlin", "Land Berlin", "Germany", 52.52437, 13.41053))}});
        server.route("GET", "/v1/forecast", Response::json(200, forecastBody(21.04, 7.25, -3.5, 2, "2026-12-15T07:15")));
    }
};

TEST_F(WeatherAnswers, AnOtherQuestionGetsNothingAndCostsNothing)
{
    // The replies are in place although no request is expected, so a question wrongly taken for
    // weather would come back with a full answer and be noticed.
    routeBerlinForecast();
    // The question names a place but holds no weather word. That alone must end the call with an
    // empty optional, before anything is sent.
    EXPECT_FALSE(finishOnEventLoop(service().answer(QStringLiteral("What time is it in Berlin"))).has_value());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(WeatherAnswers, ANamedPlaceGetsTheLiveConditionsWithTheirSource)
{
    routeBerlinForecast();
    const auto answer = finishOnEventLoop(service().answer(QStringLiteral("Weather in Berlin")));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->question, QStringLiteral("Weather in Berlin"));
    // Traced from the prepared replies: 21.04 becomes 21.0, 7.25 becomes 7.3, code 2 becomes
    // "Partly cloudy", and the time is printed exactly as the service sent it.
    EXPECT_EQ(answer->answer, QStringLiteral("Current weather in Berlin, Land Berlin, Germany\n"
                                             "Temperature: 21.0°C\n"
                                             "Feels like: 7.3°C\n"
                                             "Wind: -3.5 km/h\n"
                                             "Condition: Partly cloudy\n"
                                             "As of: 2026-12-15T07:15"));
    EXPECT_EQ(answer->style, FactualAnswer::Style::standard);
    // The size is asserted first because the next line takes a reference to element 0.
    ASSERT_EQ(answer->sources.size(), 1);
    const PaperResult& source = answer->sources[0];
    // fromString gives a null id for text that is no UUID, so this checks the form of the id. The
    // next line adds that it must be in upper case, which QUuid does not produce by itself.
    EXPECT_FALSE(QUuid::fromString(source.id).isNull()) << qPrintable(source.id);
    EXPECT_EQ(source.id, source.id.toUpper());
    EXPECT_EQ(source.title, QStringLiteral("Current weather in Berlin, Land Berlin, Germany"));
    EXPECT_TRUE(source.authors.isEmpty());
    EXPECT_EQ(source.venue, QStringLiteral("Open-Meteo"));
    // The date is compared with the fixture's clock, so the test does not depend on the day it is
    // run.
    EXPECT_EQ(source.publishedAt, Date::fromDateTime(clock.wallNow()));
    EXPECT_EQ(source.url, QUrl(QStringLiteral("https://open-meteo.com/")));
    EXPECT_EQ(source.snippet, QStringLiteral("Live weather via Open-Meteo public API."));
    EXPECT_EQ(source.source, ResearchSource::web);
    // The named place is geocoded and the IP service is never asked.
    EXPECT_EQ(paths(), (QList<QByteArray>{"/v1/search", "/v1/forecast"}));
    // The coordinates found by geocoding reach the forecast request with all their digits.
    EXPECT_TRUE(server.requests()[1].rawQuery.startsWith("latitude=52.52437&longitude=13.41053&"));
}

TEST_F(WeatherAnswers, ARepeatedQuestionIsAnsweredFromMemoryFor90Seconds)
{
    routeBerlinForecast();
    const auto first = finishOnEventLoop(service().answer(QStringLiteral("Weather in Berlin")));
    ASSERT_TRUE(first.has_value());
    // Taken from the first answer instead of being written as a number, so the checks below hold
    // however many requests one answer takes.
    const int requestsForOne = server.requestCount();

    clock.advance(std::chrono::seconds(89));
    // Spaces, the line break and capitals differ from the first question, yet it must find the
    // same entry in memory.
    const auto repeated = finishOnEventLoop(service().answer(QStringLiteral("   weather in berlin\n")));
    EXPECT_EQ(repeated, first);  // the first question text and source id included
    EXPECT_EQ(server.requestCount(), requestsForOne);

    // 89 + 1 makes exactly 90 seconds, and at that moment the entry has already expired.
    clock.advance(std::chrono::seconds(1));
    const auto fresh = finishOnEventLoop(service().answer(QStringLiteral("weather in berlin")));
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(fresh->question, QStringLiteral("weather in berlin"));
    // The server still sends the same weather, so the new source id and the request count are what
    // show a newly made answer.
    EXPECT_NE(fresh->sources[0].id, first->sources[0].id);
    EXPECT_EQ(server.requestCount(), 2 * requestsForOne);
}

TEST_F(WeatherAnswers, NoNamedPlaceUsesTheIPLocationThenBerlin)
{
    server.route("GET", "/v1/forecast", Response::json(200, forecastBody(3, 1, 10, 61)));
    routeGeocoding({{QStringLiteral("Berlin"), Response::json(200, geocodingHit("Berlin", "Land Berlin", "Germany", 52.52, 13.41))}});

    // The IP reply already holds coordinates, so the forecast can follow at once; the paths
    // checked below contain no geocoding request.
    server.route("GET", "/", Response::json(200, QByteArrayLiteral(R"({"success":true,"city":"Vilnius","country":"Lithuania","latitude":54.69,"longitude":25.28})")));
    const auto nearby = finishOnEventLoop(service().answer(QStringLiteral("How cold is it")));
    ASSERT_TRUE(nearby.has_value());
    EXPECT_TRUE(nearby->answer.startsWith(QStringLiteral("Current weather in Vilnius, Lithuania\n"))) << qPrintable(nearby->answer);
    EXPECT_EQ(paths(), (QList<QByteArray>{"/", "/v1/forecast"}));

    // Forgets the requests of the first half, so that the paths checked at the end belong to the
    // second question alone.
    server.clearRequests();
    server.route("GET", "/", Response::json(200, QByteArrayLiteral(R"({"success":false})")));
    // The clock has not moved, so repeating the first question would be answered from memory. A
    // differently worded one forces a new lookup.
    const auto fallback = finishOnEventLoop(service().answer(QStringLiteral("is it raining")));
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(fallback->sources[0].title, QStringLiteral("Current weather in Berlin, Land Berlin, Germany"));
    EXPECT_TRUE(fallback->answer.contains(QStringLiteral("\nCondition: Rain\n")));
    // The fallback city is known by name alone, so it has to be geocoded before its forecast can
    // be asked for.
    EXPECT_EQ(paths(), (QList<QByteArray>{"/", "/v1/search", "/v1/forecast"}));
}

TEST_F(WeatherAnswers, FailuresBecomeHelpAnswers)
{
    const QString generic = QStringLiteral("I couldn't resolve the weather location yet. Try: weather in Berlin.");
    // A service that is down is said to be down: the user's place is not what failed.
    const QString unreachable = QStringLiteral("The weather service could not be reached just now. Try again in a moment.");
    const QString unreadable = QStringLiteral("The weather service sent an answer that could not be read. Try again in a moment.");
    // Each row sets all three services, even those its question should not need. In the first row
    // the IP service would fail, so falling back to it for an unknown named place would show up as
    // a wrong text. A place that cannot be found names the place or gives the general hint, while
    // a refusing, stalled or garbled service is reported as such.
    const struct {
        const char* what;
        const char* question;
        Response geocoding;
        Response ip;
        Response forecast;
        QString text;
    } cases[] = {
        {"unknown named place", "weather forecast for tomorrow in atlantis", Response::json(200, QByteArrayLiteral("{}")),
         Response::json(500, QByteArray()), Response::json(200, forecastBody(1, 1, 1, 1)),
         QStringLiteral("I couldn't resolve weather for \"atlantis\" yet. Try a clearer city/country format, e.g. "
                        "weather in Vilnius, Lithuania.")},
        {"forecast down after geocoding", "weather in berlin",
         Response::json(200, geocodingHit("Berlin", "", "Germany", 52.52, 13.41)), Response::json(500, QByteArray()),
         Response::json(503, QByteArray()), unreachable},
        {"forecast stalls after geocoding", "weather in berlin",
         Response::json(200, geocodingHit("Berlin", "", "Germany", 52.52, 13.41)), Response::json(500, QByteArray()),
         Response::stall(), unreachable},
        {"forecast garbled", "weather in berlin", Response::json(200, geocodingHit("Berlin", "", "Germany", 52.52, 13.41)),
         Response::json(500, QByteArray()), Response::text(200, "not json"), unreadable},
        {"geocoding refuses", "weather in berlin", Response::json(429, QByteArray()), Response::json(500, QByteArray()),
         Response::json(200, forecastBody(1, 1, 1, 1)), unreachable},
        {"IP service garbled", "how hot is it", Response::json(200, geocodingHit("Berlin", "", "Germany", 52.52, 13.41)),
         Response::text(200, "not json"), Response::json(200, forecastBody(1, 1, 1, 1)), unreadable},
        {"no place anywhere", "how hot is it", Response::json(200, QByteArrayLiteral(R"({"results":[]})")),
         Response::json(200, QByteArrayLiteral(R"({"success":false})")), Response::json(200, forecastBody(1, 1, 1, 1)),
         generic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.route("GET", "/v1/search", c.geocoding);
        server.route("GET", "/", c.ip);
        server.route("GET", "/v1/forecast", c.forecast);
        // A fresh service each time, so no earlier answer is served from memory; a short time-out
        // for the stalled case.
        WeatherAnswerService isolated(configuration(std::chrono::milliseconds(300)), clock);
        const auto answer = finishOnEventLoop(isolated.answer(QString::fromUtf8(c.question)));
        // A failure still gives an answer. An empty optional is kept for questions that are not
        // about the weather.
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->question, QString::fromUtf8(c.question));
        EXPECT_EQ(answer->answer, c.text);
        EXPECT_EQ(answer->style, FactualAnswer::Style::standard);
        ASSERT_EQ(answer->sources.size(), 1);
        // Works out from the expected text which title and snippet belong to it. The two texts
        // about a place are the general hint and the one that suggests Vilnius; the rest report
        // the service itself.
        const bool outage = c.text != generic && !c.text.contains(QStringLiteral("Vilnius"));
        EXPECT_EQ(answer->sources[0].title, outage ? QStringLiteral("Weather service") : QStringLiteral("Weather lookup help"));
        EXPECT_EQ(answer->sources[0].venue, QStringLiteral("Open-Meteo"));
        EXPECT_EQ(answer->sources[0].snippet, outage ? QStringLiteral("The weather service gave no answer this time.")
                                                     : QStringLiteral("Please provide a city name for weather lookup."));
        EXPECT_EQ(answer->sources[0].url, QUrl(QStringLiteral("https://open-meteo.com/")));
        EXPECT_FALSE(QUuid::fromString(answer->sources[0].id).isNull());
    }
}

TEST_F(WeatherAnswers, AHelpAnswerIsKeptFor12Seconds)
{
    server.route("GET", "/v1/search", Response::json(503, QByteArray()));
    const auto help = finishOnEventLoop(service().answer(QStringLiteral("weather in berlin")));
    ASSERT_TRUE(help.has_value());
    // Geocoding was refused, so there were no coordinates and no forecast request followed it.
    ASSERT_EQ(server.requestCount(), 1);

    // After 11 seconds the help answer is still held, and the different capitals do not matter
    // here either.
    clock.advance(std::chrono::seconds(11));
    EXPECT_EQ(finishOnEventLoop(service().answer(QStringLiteral("Weather in Berlin"))), help);
    EXPECT_EQ(server.requestCount(), 1);

    // Once it has expired the services are asked again, and now they answer.
    clock.advance(std::chrono::seconds(1));
    routeBerlinForecast();
    const auto live = finishOnEventLoop(service().answer(QStringLiteral("weather in berlin")));
    ASSERT_TRUE(live.has_value());
    EXPECT_TRUE(live->answer.startsWith(QStringLiteral("Current weather in Berlin, Land Berlin, Germany")));
}

}  // namespace
}  // namespace ploxen
