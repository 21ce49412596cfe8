#pragma once

// Answers a question about the current weather with live data: recognises weather questions,
// takes the place out of the question, resolves it (the named place, else the device's IP
// location, else Berlin), fetches the current conditions and writes them as one factual answer.
// Any failure becomes a help answer, never an error. Answers are kept briefly in the service's
// own cache, so a repeated question costs no request.
//
// The network half (geocoding, IP location, forecast and their one HTTP fetch) sits in
// WeatherAnswerService+Network.cpp. Every service address is configuration: the built-in ones are
// the public services over https; only a loopback address may use plain http (tests).

#include "research/PublicDataFetch.h"
#include "research/ResearchRecords.h"
#include "research/UtilityAnswerCache.h"
#include "research/WeatherRecords.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QProcessEnvironment;

namespace ploxen {

class Clock;

class WeatherAnswerService {
public:
    struct Configuration {
        QUrl geocodingBase;     // Open-Meteo geocoding API; path "/v1/search"
        QUrl forecastBase;      // Open-Meteo forecast API; path "/v1/forecast"
        QUrl ipLocationBase;    // an IP-geolocation service answering "fields=..." at its root
        QUrl forecastHomePage;  // the link every answer cites
        // Idle time-out of every request: it fails when no data arrives for this long.
        std::chrono::milliseconds requestTimeout{6000};

        // The public services.
        static Configuration live();
        // `live()`, except that an address in PLOXEN_WEATHER_URL takes the place of the three
        // service hosts (the cited page stays public): the tests' loopback router.
        static Configuration fromEnvironment(const QProcessEnvironment& environment);
    };
    static constexpr auto kHostOverrideVariable = "PLOXEN_WEATHER_URL";

    static constexpr double kAnswerLifetimeSeconds = 90;
    static constexpr double kHelpLifetimeSeconds = 12;
    // A response body beyond this is no weather answer; the request is stopped.
    static constexpr qint64 kMaximumBodyBytes = PublicDataFetch::kMaximumBodyBytes;

    // The public services and the system clock.
    WeatherAnswerService();
    // `clock` must outlive the service.
    explicit WeatherAnswerService(Configuration configuration, const Clock& clock);
    ~WeatherAnswerService();
    WeatherAnswerService(const WeatherAnswerService&) = delete;
    WeatherAnswerService& operator=(const WeatherAnswerService&) = delete;

    // Made on first use; that first use must be on the main thread.
    static WeatherAnswerService& shared();

    // Nothing when `question` is no weather question; otherwise always an answer, live or help.
    // Runs on the main thread, where the service is made, without blocking it. The service must
    // outlive the task.
    QCoro::Task<std::optional<FactualAnswer>> answer(QString question);

    // The steps of an answer, open for tests.
    static bool looksWeatherQuery(const QString& text);
    static std::optional<QString> extractExplicitLocation(const QString& question);
    static QString normalizeWeatherLocationCandidate(const QString& place);
    // `place` without the words of a forecast's time ("tomorrow", "this weekend", "on Friday", a
    // month or a weekday), each replaced by a space.
    static QString withoutForecastTimes(const QString& place);
    QCoro::Task<Result<LocationResolution, WeatherLookupError>> resolveLocation(QString question);
    static QString weatherDescription(int code);
    // Rounded to one decimal, halves away from zero, with at least one fraction digit ("7.3", "21.0").
    static QString formatMeasurement(double value);
    // The text of an answer for `place` and `snapshot`, six lines.
    static QString answerText(const LocationResolution& place, const WeatherSnapshot& snapshot);
    static QString helpText(const WeatherLookupError& error);

    // The network operations. Each fails with the error as it came; none caches or keeps state.
    QCoro::Task<Result<QByteArray, WeatherFetchError>> loadData(QUrl url);
    QCoro::Task<Result<std::optional<LocationResolution>, WeatherFetchError>> geocode(QString city);
    QCoro::Task<Result<std::optional<LocationResolution>, WeatherFetchError>> geocodeWithFallbacks(QString city);
    QCoro::Task<Result<std::optional<LocationResolution>, WeatherFetchError>> resolveByIP();
    QCoro::Task<Result<WeatherSnapshot, WeatherFetchError>> fetchCurrentWeather(double latitude, double longitude);

    // The forms of `city` that `geocodeWithFallbacks` asks for, in order: spacing cleaned, each
    // form once (compared ignoring case).
    static QStringList geocodingForms(const QString& city);

private:
    FactualAnswer helpAnswer(const QString& question, const WeatherLookupError& error) const;
    PaperResult sourceRecord(const QString& title, const QString& snippet) const;

    Configuration configuration_;
    const Clock& clock_;
    UtilityAnswerCache cache_;
    // Kept for the service's life: replies are released with deleteLater, never with the manager.
    std::unique_ptr<QNetworkAccessManager> network_;
};

}  // namespace ploxen
