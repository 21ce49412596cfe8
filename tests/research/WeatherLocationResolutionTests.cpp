// The network half of the weather answer: geocoding with its fallback forms, the IP location,
// the forecast and the one fetch they share, against a loopback fake.

#include "research/WeatherServiceFixture.h"

#include "support/QtPrinters.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace ploxen {
namespace {

// A 200 reply that Qt has ended without an error, with this body and, when given, this announced
// length: what Qt hands over when a connection closes right after the last bytes that came.
class PublicDataFetchEndedReply : public QNetworkReply {
public:
    // Without an announced length the reply carries no Content-Length header at all, which is a
    // different case from announcing the wrong one.
    PublicDataFetchEndedReply(const QNetworkRequest& request, QByteArray body, std::optional<qint64> announced)
        : body_(std::move(body))
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        // No HTTP exchange takes place, so the status that Qt would have read from the response
        // has to be set by hand.
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        if (announced)
            setHeader(QNetworkRequest::ContentLengthHeader, *announced);
        // The reply is a QIODevice and cannot be read until it is opened. Unbuffered keeps the
        // base class from holding back bytes of its own, so read_ tells what the reader has taken.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // The end is queued because the caller gets the reply only after this constructor returns.
        // A signal emitted right here would come before anything could be connected to it. With
        // the reply as context, the queued call is dropped if the reply is deleted first.
        QMetaObject::invokeMethod(this, [this] {
            // Set before the signal, so that a slot asking isFinished() already gets true.
            setFinished(true);
            Q_EMIT finished();
        }, Qt::QueuedConnection);
    }
    // QNetworkReply leaves this pure virtual, so it must exist. There is no transfer behind it to
    // stop.
    void abort() override {}
    bool isSequential() const override { return true; }
    // Counts what is left in the body plus anything the base class holds. Without it a reader that
    // asks first would see no data.
    qint64 bytesAvailable() const override { return body_.size() - read_ + QIODevice::bytesAvailable(); }

protected:
    // Hands out the body piece by piece. With 120 bytes and a reader asking for 50, the calls
    // return 50, 50 and 20, and after that 0.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min<qint64>(maxSize, body_.size() - read_);
        std::memcpy(data, body_.constData() + read_, static_cast<size_t>(count));
        read_ += count;
        return count;
    }

private:
    QByteArray body_;
    // Number of bytes already handed out. It stays between 0 and the size of the body, which keeps
    // the remainder in readData from going negative.
    qint64 read_ = 0;
};

// Answers every request with the prepared reply and opens no connection. Both fields must be set
// before the request is made, because the reply takes them over when it is created.
class PublicDataFetchEndedNetwork : public QNetworkAccessManager {
public:
    QByteArray body;
    std::optional<qint64> announced;

protected:
    QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override
    {
        // The reply is given no parent, so it is up to whoever receives it to delete it.
        return new PublicDataFetchEndedReply(request, body, announced);
    }
};

using test::finishOnEventLoop;
using test::geocodingHit;
using WeatherLocationResolutionKind = WeatherFetchError::Kind;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class WeatherLocationResolution : public test::WeatherServiceFixture {};

TEST_F(WeatherLocationResolution, GeocodingAsksForOneEnglishResultAndLabelsItByItsPresentParts)
{
    // A part of the label that is missing, null or empty is left out together with its comma.
    // Equal parts are not merged, so "Berlin, Berlin, Germany" is right. A reply with no results,
    // or without the key, means an unknown place.
    const struct {
        QByteArray body;
        std::optional<QString> label;
    } cases[] = {
        {geocodingHit("Springfield", "Illinois", QJsonValue::Undefined, 39.8, -89.64), "Springfield, Illinois"},
        {geocodingHit("Springfield", "", "United States", 39.8, -89.64), "Springfield, United States"},
        {geocodingHit("Berlin", "Berlin", "Germany", 52.52437, 13.41053), "Berlin, Berlin, Germany"},
        {geocodingHit("Nowhere", QJsonValue::Null, "", 1, 2), "Nowhere"},
        {R"({"generationtime_ms":0.4})", std::nullopt},
        {R"({"results":[]})", std::nullopt},
    };
    for (const auto& c : cases) {
        server.route("GET", "/v1/search", Response::json(200, c.body));
        server.clearRequests();
        const auto found = finishOnEventLoop(service().geocode(QStringLiteral("Zürich+Süd Ost")));
        // There are two levels here. The outer result says whether the request worked, the
        // optional inside it whether a place was found, so an unknown place must still pass this
        // line.
        ASSERT_TRUE(found) << c.body.constData();
        EXPECT_EQ(found.value().has_value(), c.label.has_value()) << c.body.constData();
        // Both are tested because the EXPECT above does not stop the test, and dereferencing an
        // empty optional would be undefined.
        if (found.value() && c.label) {
            EXPECT_EQ(found.value()->name, *c.label);
            // Compared with the number parsed from the same body, so the coordinate has to arrive
            // without any rounding.
            EXPECT_EQ(found.value()->latitude, QJsonDocument::fromJson(c.body)["results"][0]["latitude"].toDouble());
        }
        ASSERT_EQ(server.requestCount(), 1);
        // "+" is escaped, or the service would read a space.
        EXPECT_EQ(server.requests()[0].rawQuery, "name=Z%C3%BCrich%2BS%C3%BCd%20Ost&count=1&language=en&format=json");
    }
}

TEST_F(WeatherLocationResolution, FallbackFormsFollowTheRewritingOrderAndAreNeverRepeated)
{
    // The trimmed text comes first. Two words are then tried with a comma, swapped with a comma,
    // and swapped without one; a German country name adds its English form at the end. Text with
    // commas is first split into its parts, and then the first and last are joined both ways, so
    // "a, b, c" ends in "a c" and "c a". "Paris, France" goes through both rules, and since the
    // second splits at the space, "Paris," keeps its comma, which gives "Paris,, France".
    const struct {
        const char16_t* city;
        QStringList forms;
    } cases[] = {
        {u"litauen", {"litauen", "Lithuania"}},
        {u"  Österreich ", {"Österreich", "Austria"}},
        {u"vilnius lithuania", {"vilnius lithuania", "vilnius, lithuania", "lithuania, vilnius", "lithuania vilnius"}},
        {u"vilnius   Lithuania", {"vilnius Lithuania", "vilnius, Lithuania", "Lithuania, vilnius", "Lithuania vilnius"}},
        {u"deutschland berlin",
         {"deutschland berlin", "deutschland, berlin", "berlin, deutschland", "berlin deutschland", "berlin, Germany"}},
        {u"berlin deutschland",
         {"berlin deutschland", "berlin, deutschland", "deutschland, berlin", "deutschland berlin", "berlin, Germany"}},
        {u"a, b, c", {"a, b, c", "a", "b", "c", "a c", "c a"}},
        {u"Paris, France", {"Paris, France", "Paris", "France", "Paris France", "France Paris", "Paris,, France",
                            "France, Paris,", "France Paris,"}},
        {u"Berlin", {"Berlin"}},
        {u" , ", {","}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeatherAnswerService::geocodingForms(QString::fromUtf16(c.city)), c.forms) << QString::fromUtf16(c.city).toStdString();
}

TEST_F(WeatherLocationResolution, FallbacksAskOneFormAtATimeUntilOneIsKnown)
{
    // Nothing known: every form once, in order, and no place.
    routeGeocoding({});
    const auto none = finishOnEventLoop(service().geocodeWithFallbacks(QStringLiteral("vilnius lithuania")));
    // Having tried every form in vain counts as a successful lookup without a place, not as an
    // error.
    ASSERT_TRUE(none);
    EXPECT_FALSE(none.value().has_value());
    EXPECT_EQ(geocodedNames(), QStringList({"vilnius lithuania", "vilnius, lithuania", "lithuania, vilnius", "lithuania vilnius"}));

    // The third form is known: it wins as is, and the fourth is not asked.
    server.clearRequests();
    routeGeocoding({{QStringLiteral("lithuania, vilnius"),
                     Response::json(200, geocodingHit("Vilnius", "Vilnius", "Lithuania", 54.68916, 25.2798))}});
    const auto third = finishOnEventLoop(service().geocodeWithFallbacks(QStringLiteral("vilnius lithuania")));
    ASSERT_TRUE(third);
    // The label is built from the service's reply, not from the form that was asked, which is why
    // the region repeats the city.
    EXPECT_EQ(third.value(), (LocationResolution{QStringLiteral("Vilnius, Vilnius, Lithuania"), 54.68916, 25.2798}));
    EXPECT_EQ(geocodedNames(), QStringList({"vilnius lithuania", "vilnius, lithuania", "lithuania, vilnius"}));

    // A failing request ends the chain with its failure.
    server.clearRequests();
    // The second form fails although the third would be found. That makes the difference between
    // stopping at a failure and going on to the next form visible.
    routeGeocoding({{QStringLiteral("vilnius, lithuania"), Response::json(503, QByteArrayLiteral("{}"))},
                    {QStringLiteral("lithuania, vilnius"),
                     Response::json(200, geocodingHit("Vilnius", "", "Lithuania", 54.68916, 25.2798))}});
    const auto failed = finishOnEventLoop(service().geocodeWithFallbacks(QStringLiteral("vilnius lithuania")));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, WeatherLocationResolutionKind::badServerResponse);
    EXPECT_EQ(geocodedNames(), QStringList({"vilnius lithuania", "vilnius, lithuania"}));
}

TEST_F(WeatherLocationResolution, IPLocationGivesAPlaceOnlyWithSuccessACityAndBothCoordinates)
{
    // The country is optional, since it only adds to the label. Success, a city that is not blank
    // and both coordinates are required, and each of the last five rows lacks just one of these.
    // Such a reply is still a request that worked, so it gives no place and no error.
    const struct {
        const char* body;
        std::optional<QString> label;
    } cases[] = {
        {R"({"success":true,"city":"Vilnius","country":"Lithuania","latitude":54.69,"longitude":25.28})", "Vilnius, Lithuania"},
        {R"({"success":true,"city":"Vilnius","latitude":54.69,"longitude":25.28})", "Vilnius"},
        // An empty country is left out rather than leaving a dangling comma.
        {R"({"success":true,"city":"Vilnius","country":"","latitude":54.69,"longitude":25.28})", "Vilnius"},
        {R"({"success":false,"city":"Vilnius","country":"Lithuania","latitude":54.69,"longitude":25.28})", std::nullopt},
        {R"({"success":true,"country":"Lithuania","latitude":54.69,"longitude":25.28})", std::nullopt},
        {R"({"success":true,"city":" ","country":"Lithuania","latitude":54.69,"longitude":25.28})", std::nullopt},
        {R"({"success":true,"city":"Vilnius","country":"Lithuania","longitude":25.28})", std::nullopt},
        {R"({"success":true,"city":"Vilnius","country":"Lithuania","latitude":54.69})", std::nullopt},
    };
    for (const auto& c : cases) {
        server.route("GET", "/", Response::json(200, QByteArray(c.body)));
        server.clearRequests();
        const auto found = finishOnEventLoop(service().resolveByIP());
        ASSERT_TRUE(found) << c.body;
        // Reduces the optional location to an optional name, so that rows with and without a place
        // can share one comparison.
        EXPECT_EQ(found.value() ? std::optional<QString>(found.value()->name) : std::nullopt, c.label) << c.body;
        if (found.value()) {
            EXPECT_EQ(found.value()->latitude, 54.69);
        }
        ASSERT_EQ(server.requestCount(), 1);
        // The query names the five fields that the label and the coordinates are made from, and
        // asks for nothing else.
        EXPECT_EQ(server.requests()[0].rawQuery, "fields=success,city,country,latitude,longitude");
    }
}

TEST_F(WeatherLocationResolution, IPLocationIsNeverAskedOverPlainHttpBeyondThisMachine)
{
    // Covers a remote host over http, a wrong scheme even on loopback, and two texts that give no
    // usable address. Each must behave like a lookup that found nothing, so the result is a
    // success without a place.
    for (const char* base : {"http://ip-api.example", "ftp://127.0.0.1", "not a url", ""}) {
        // The local variable has the same name as the fixture's method and already hides it in its
        // own initialiser, so this-> is needed to reach the method.
        auto configuration = this->configuration();
        configuration.ipLocationBase = QUrl(QString::fromLatin1(base));
        WeatherAnswerService isolated(configuration, clock);
        const auto found = finishOnEventLoop(isolated.resolveByIP());
        ASSERT_TRUE(found) << base;
        EXPECT_FALSE(found.value().has_value()) << base;
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(WeatherLocationResolution, ForecastSendsShortestCoordinatesAndReadsTheCurrentConditions)
{
    server.route("GET", "/v1/forecast", Response::json(200, test::forecastBody(-3.45, -7.9, 14.4, 71, "2026-12-15T08:15")));
    const auto snapshot = finishOnEventLoop(service().fetchCurrentWeather(52.52437, 13.41053));
    ASSERT_TRUE(snapshot);
    // The five readings arrive unrounded and the time stays the text that was sent. Rounding
    // belongs to the writing of the answer.
    EXPECT_EQ(snapshot.value(), (WeatherSnapshot{-3.45, -7.9, 14.4, 71, QStringLiteral("2026-12-15T08:15")}));
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].rawQuery,
              "latitude=52.52437&longitude=13.41053&current=temperature_2m,apparent_temperature,wind_speed_10m,"
              "weather_code&timezone=auto");

    server.clearRequests();
    // The result is ignored because just the address matters here. Whole numbers lose their
    // decimals (-33.0 is sent as -33), and small ones must not be written with an exponent, so
    // 1e-05 is sent as 0.00001.
    finishOnEventLoop(service().fetchCurrentWeather(-33.0, 1e-05));
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(server.requests()[0].rawQuery.startsWith("latitude=-33&longitude=0.00001&")) << server.requests()[0].rawQuery.constData();
}

TEST_F(WeatherLocationResolution, EveryFetchFailureReachesTheCaller)
{
    // The error statuses come with a perfectly readable forecast, so the status has to decide
    // before the body is looked at. The oversized body is made of spaces, which would not parse
    // either; badServerResponse shows that the size limit acted first. A single missing reading
    // makes the whole forecast unreadable.
    const struct {
        const char* what;
        Response response;
        WeatherLocationResolutionKind kind;
    } cases[] = {
        {"not modified", Response::json(304, QByteArray()), WeatherLocationResolutionKind::badServerResponse},
        {"server error with a body", Response::json(500, test::forecastBody(1, 1, 1, 1)), WeatherLocationResolutionKind::badServerResponse},
        {"not found", Response::json(404, test::forecastBody(1, 1, 1, 1)), WeatherLocationResolutionKind::badServerResponse},
        {"html", Response::text(200, "<html>maintenance</html>", "text/html"), WeatherLocationResolutionKind::decodingFailed},
        {"no weather code",
         Response::json(200, R"({"current":{"time":"t","temperature_2m":1,"apparent_temperature":1,"wind_speed_10m":1}})"),
         WeatherLocationResolutionKind::decodingFailed},
        {"body too large", Response::json(200, QByteArray(WeatherAnswerService::kMaximumBodyBytes + 10, ' ')),
         WeatherLocationResolutionKind::badServerResponse},
        {"connection dropped", Response::dropMidBody(200, test::forecastBody(1, 1, 1, 1), 10), WeatherLocationResolutionKind::transport},
    };
    for (const auto& c : cases) {
        server.route("GET", "/v1/forecast", c.response);
        const auto snapshot = finishOnEventLoop(service().fetchCurrentWeather(52.5, 13.4));
        ASSERT_FALSE(snapshot) << c.what;
        EXPECT_EQ(snapshot.error().kind, c.kind) << c.what << " " << qPrintable(snapshot.error().detail);
    }
}

TEST_F(WeatherLocationResolution, ABodyShorterThanItsAnnouncedLengthIsATransportFailure)
{
    // A complete, readable forecast, so any failure below comes from the announced length and not
    // from the content.
    const QByteArray body = test::forecastBody(1, 1, 1, 1);
    const struct {
        const char* what;
        // Empty means that no length is announced. There is then nothing to compare the body with,
        // and it has to be accepted as it is.
        std::optional<qint64> announced;
        bool cutShort;
    } cases[] = {
        {"shorter than announced", body.size() + 100, true},
        {"as long as announced", body.size(), false},
        {"no length announced (the close ends it, or Qt decompressed it)", std::nullopt, false},
    };
    for (const auto& c : cases) {
        PublicDataFetchEndedNetwork network;
        network.body = body;
        network.announced = c.announced;
        // Calls the fetch directly to see its own error. The address is that of the local server,
        // but the prepared network answers in its place, so nothing is sent there.
        const auto loaded = finishOnEventLoop(PublicDataFetch::load(network, server.url(QStringLiteral("/v1/forecast")),
                                                            std::chrono::milliseconds(6000)));
        if (c.cutShort) {
            ASSERT_FALSE(loaded) << c.what;
            EXPECT_EQ(loaded.error().kind, PublicDataFetchError::Kind::transport) << c.what;
            // The reply itself reports no Qt error, so this detail has to come from comparing the
            // lengths: 100 bytes more were announced than arrived.
            EXPECT_EQ(loaded.error().detail, QStringLiteral("RemoteHostClosedError")) << c.what;
        } else {
            ASSERT_TRUE(loaded) << c.what;
            EXPECT_EQ(loaded.value(), body) << c.what;
        }
    }
}

TEST_F(WeatherLocationResolution, AnIdleRequestTimesOut)
{
    // The one real wait: a short idle time-out against a server that never answers.
    WeatherAnswerService impatient(configuration(std::chrono::milliseconds(300)), clock);
    server.route("GET", "/v1/search", Response::stall());
    // Asks geocode() and not answer(), because answer() would turn the failure into a help text
    // and hide its kind.
    const auto found = finishOnEventLoop(impatient.geocode(QStringLiteral("Berlin")));
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().kind, WeatherLocationResolutionKind::timedOut);
}

TEST_F(WeatherLocationResolution, RequestsBypassCachesAndAddNoHeadersOfTheirOwn)
{
    const QNetworkRequest request = PublicDataFetch::makeRequest(QUrl(QStringLiteral("https://api.open-meteo.com/v1/forecast")),
                                                                      WeatherAnswerService::Configuration::live().requestTimeout);
    EXPECT_EQ(request.transferTimeout(), 6000);
    EXPECT_EQ(request.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(), QNetworkRequest::AlwaysNetwork);
    // No header is set by hand, yet the sent request below carries cache-control. Qt adds it by
    // itself for AlwaysNetwork.
    EXPECT_TRUE(request.rawHeaderList().isEmpty());

    server.route("GET", "/v1/forecast", Response::json(200, test::forecastBody(1, 1, 1, 1)));
    ASSERT_TRUE(finishOnEventLoop(service().fetchCurrentWeather(1, 2)));
    ASSERT_EQ(server.requestCount(), 1);
    const test::RecordedRequest sent = server.requests()[0];
    EXPECT_EQ(sent.header("cache-control"), "no-cache");
    // Looks at what reached the server, which would also show headers that were added after the
    // request was built.
    EXPECT_FALSE(sent.hasHeader("authorization"));
    EXPECT_FALSE(sent.hasHeader("cookie"));
}

TEST_F(WeatherLocationResolution, AddressesAreBuiltOnlyUnderHttpsOrLoopbackBases)
{
    // A path in the base is kept and joined with a single slash, while its query and fragment are
    // dropped: "/?old=1#frag" leaves nothing behind in the address. Plain http is accepted for
    // loopback names, with or without a port, and refused for other hosts. A base without a scheme
    // is refused too instead of being completed.
    const struct {
        const char* base;
        const char* address;  // nullptr: refused
    } cases[] = {
        {"https://api.open-meteo.com", "https://api.open-meteo.com/v1/forecast?a=1"},
        {"https://proxy.example/weather/", "https://proxy.example/weather/v1/forecast?a=1"},
        {"https://api.open-meteo.com/?old=1#frag", "https://api.open-meteo.com/v1/forecast?a=1"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/v1/forecast?a=1"},
        {"http://localhost", "http://localhost/v1/forecast?a=1"},
        {"http://api.open-meteo.com", nullptr},
        {"file:///etc/passwd", nullptr},
        {"api.open-meteo.com", nullptr},
    };
    for (const auto& c : cases) {
        const auto url = PublicDataFetch::endpoint(QUrl(QString::fromLatin1(c.base)), QStringLiteral("/v1/forecast"),
                                                        QStringLiteral("a=1"));
        if (c.address)
            EXPECT_EQ(url, QUrl(QString::fromLatin1(c.address))) << c.base;
        else
            EXPECT_FALSE(url.has_value()) << c.base;
    }
}

}  // namespace
}  // namespace ploxen
