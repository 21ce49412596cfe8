/*
 * Lets a test script the answers of a fake HTTP server, run the weather service against it and
 * read back which requests arrived. The base URLs come from the running server, so it has to be
 * started before a configuration is made. The service is built on first use and then kept for the
 * rest of the test. Two free functions build JSON bodies for the scripted answers.
 */
#pragma once

// A weather service whose three services are one loopback fake, and the helpers its tests share:
// scripted geocoding answers by place name, and awaiting a task on the real event loop (the work
// is socket work on the fake's thread).

#include "platform/Clock.h"
#include "research/WeatherAnswerService.h"
#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <memory>
#include <optional>

namespace ploxen::test {

// An undefined admin1 or country leaves the key out, while a null one is written as JSON null. A
// default QJsonValue is null, so pass QJsonValue::Undefined to omit the key.
inline QByteArray geocodingHit(const QString& name, const QJsonValue& admin1, const QJsonValue& country, double latitude,
                               double longitude)
{
    QJsonObject result{{QStringLiteral("id"), 2950159}, {QStringLiteral("name"), name},
                       {QStringLiteral("latitude"), latitude}, {QStringLiteral("longitude"), longitude}};
    if (!admin1.isUndefined())
        result.insert(QStringLiteral("admin1"), admin1);
    if (!country.isUndefined())
        result.insert(QStringLiteral("country"), country);
    return QJsonDocument(QJsonObject{{QStringLiteral("results"), QJsonArray{result}}}).toJson(QJsonDocument::Compact);
}

inline QByteArray forecastBody(double temperature, double apparent, double wind, int code,
                               const QString& time = QStringLiteral("2026-12-15T07:15"))
{
    const QJsonObject current{{QStringLiteral("time"), time},
                              {QStringLiteral("interval"), 900},
                              {QStringLiteral("temperature_2m"), temperature},
                              {QStringLiteral("apparent_temperature"), apparent},
                              {QStringLiteral("wind_speed_10m"), wind},
                              {QStringLiteral("weather_code"), code}};
    return QJsonDocument(QJsonObject{{QStringLiteral("latitude"), 52.52}, {QStringLiteral("current"), current}})
        .toJson(QJsonDocument::Compact);
}

class WeatherServiceFixture : public ::testing::Test {
protected:
    using Response = FakeHttpServer::Response;

    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test runs
    // against a server that did not start.
    void SetUp() override { ASSERT_TRUE(server.start()) << qPrintable(server.errorString()); }

    // All three bases are the same address, so routes and recorded requests are told apart by
    // path. service() uses the default timeout; a test that needs another builds its own service
    // from this.
    WeatherAnswerService::Configuration configuration(std::chrono::milliseconds timeout = std::chrono::milliseconds(6000)) const
    {
        WeatherAnswerService::Configuration configuration;
        configuration.geocodingBase = server.baseUrl();
        configuration.forecastBase = server.baseUrl();
        configuration.ipLocationBase = server.baseUrl();
        configuration.forecastHomePage = QUrl(QStringLiteral("https://open-meteo.com/"));
        configuration.requestTimeout = timeout;
        return configuration;
    }

    WeatherAnswerService& service()
    {
        if (!service_)
            service_ = std::make_unique<WeatherAnswerService>(configuration(), clock);
        return *service_;
    }

    // Geocoding answers by the requested name (as decoded); every other name finds nothing.
    void routeGeocoding(const QHash<QString, Response>& byName)
    {
        // The table is captured by value because the handler outlives this call. Names are
        // compared fully decoded, so a percent-encoded umlaut still matches its key. The fallback
        // is a 200 without results, not an HTTP error.
        server.route("GET", "/v1/search", [byName](const RecordedRequest& request) {
            const QString name = request.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
            return byName.value(name, Response::json(200, QByteArrayLiteral(R"({"generationtime_ms":0.4})")));
        });
    }

    // The decoded names of the geocoding requests, in order.
    QStringList geocodedNames() const
    {
        QStringList names;
        for (const RecordedRequest& request : server.requests()) {
            if (request.path == "/v1/search")
                names.append(request.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded));
        }
        return names;
    }

    // Covers requests to all three services in recorded order, so a test can check their sequence
    // or that none was sent.
    QList<QByteArray> paths() const
    {
        QList<QByteArray> out;
        for (const RecordedRequest& request : server.requests())
            out.append(request.path);
        return out;
    }

    FakeHttpServer server;
    VirtualClock clock{QDateTime(QDate(2026, 12, 15), QTime(6, 15), Qt::UTC)};

private:
    // Declared last so that it is destroyed first, while the clock and server it was built with
    // still exist.
    std::unique_ptr<WeatherAnswerService> service_;
};

}  // namespace ploxen::test
