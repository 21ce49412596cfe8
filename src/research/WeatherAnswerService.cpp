/*
 * Answers a weather question in one pass: answer() decides whether the text is about the weather
 * at all, looks in cache_, then awaits a place and the current readings for it. The place comes
 * from plain text work (time words out, filler words out, punctuation tidied); the IP location or
 * Berlin stands in when that yields nothing. Failures travel as error values until answer() turns
 * them into a help text, so live and help answers are cached at the same point. Calls on one
 * instance share cache_ and network_, and answer() asserts the main thread before it touches
 * either.
 */
#include "research/WeatherAnswerService.h"

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Regex.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QProcessEnvironment>
#include <QUuid>

#include <array>
#include <cmath>
#include <utility>

namespace ploxen {

namespace {

const QString kDefaultCity = QStringLiteral("Berlin");
const QString kVenue = QStringLiteral("Open-Meteo");

// Looked for as substrings, so "wetterbericht" is caught by "wetter" and "temperatures" by
// "temperature". Entries must be in lower case, because looksWeatherQuery() lowers the question
// but not the words.
const std::array<QString, 11>& weatherWords()
{
    static const std::array<QString, 11> words{
        QStringLiteral("weather"), QStringLiteral("wetter"), QStringLiteral("wetterdaten"), QStringLiteral("meteo"),
        QStringLiteral("météo"),   QStringLiteral("clima"),  QStringLiteral("tempo"),       QStringLiteral("tiempo"),
        QStringLiteral("forecast"), QStringLiteral("temperature"), QStringLiteral("temperatur"),
    };
    return words;
}

const std::array<Regex, 9>& weatherPhrases()
{
    static const std::array<Regex, 9> patterns{
        Regex(QStringLiteral("(?i)\\bhow\\s+(?:warm|cold|hot)\\s+is\\s+it\\b")),
        Regex(QStringLiteral("(?i)\\bis\\s+it\\s+raining\\b")),
        Regex(QStringLiteral("(?i)\\bwill\\s+it\\s+rain\\b")),
        Regex(QStringLiteral("(?i)\\bdegrees?\\s+in\\b")),
        // The sky asked about in other words: "is it going to rain", "will it be sunny", "is it
        // snowing", "how hot will it be", "do I need an umbrella", "any chance of rain".
        Regex(QStringLiteral("(?i)\\b(?:is|will)\\s+it\\s+(?:going\\s+to\\s+|gonna\\s+)?(?:be\\s+)?"
                             "(?:rain(?:ing|y)?|snow(?:ing|y)?|sunny|cloudy|windy|stormy|foggy|freezing)\\b")),
        Regex(QStringLiteral("(?i)\\b(?:going\\s+to|gonna)\\s+(?:rain|snow|pour)\\b")),
        Regex(QStringLiteral("(?i)\\b(?:will\\s+it|is\\s+it\\s+going\\s+to|is\\s+it\\s+gonna)\\s+be\\s+(?:hot|cold|warm|nice)\\b"
                             "|\\bhow\\s+(?:warm|cold|hot)\\s+will\\s+it\\s+be\\b")),
        Regex(QStringLiteral("(?i)\\bneed\\s+(?:an?\\s+)?(?:umbrella|raincoat)\\b")),
        Regex(QStringLiteral("(?i)\\bchance\\s+of\\s+(?:rain|snow)\\b")),
    };
    return patterns;
}

// A forecast's time said with the place ("in Madrid tomorrow", "in Rome this weekend", "on
// Friday"), and a month or a day said where a place would stand ("the weather in March"): no part
// of a place.
const Regex& forecastTimeWords()
{
    // The leading preposition belongs to the match because cleanupWords() has no "on", "by",
    // "until" or "during": without it "madrid on friday" would leave "madrid on" as the place.
    static const Regex pattern(QStringLiteral(
        "(?i)\\b(?:(?:on|for|by|until|till|during|over|at|in)\\s+)?(?:(?:the\\s+)?day\\s+after\\s+tomorrow"
        "|tomorrow(?:\\s+(?:morning|afternoon|evening|night))?"
        "|tonight|overnight|later(?:\\s+(?:today|on|tonight))?"
        "|(?:this|next|coming|the)\\s+(?:morning|afternoon|evening|night|weekend|week|month|few\\s+days)"
        "|(?:this|next|coming)\\s+(?:monday|tuesday|wednesday|thursday|friday|saturday|sunday)"
        "|weekend|monday|tuesday|wednesday|thursday|friday|saturday|sunday"
        "|january|february|march|april|may|june|july|august|september|october|november|december"
        "|morgen|übermorgen|wochenende|heute\\s+abend|mañana|demain)\\b"));
    return pattern;
}

const std::array<Regex, 2>& weatherAnswerServicePlacePatterns()
{
    // The preposition form is tried first: "weather in madrid" gives "madrid". The second form
    // serves questions without a preposition, such as "wetter berlin". Both must reach the end of
    // the text, so one character outside the class after the place makes them fail.
    static const std::array<Regex, 2> patterns{
        Regex(QStringLiteral("(?i)\\b(?:in|for|für|en|à|a|de|em|su)\\s+([a-zA-Z0-9äöüÄÖÜßà-ÿ'’\\-\\s,\\.]+)$")),
        Regex(QStringLiteral("(?i)^\\s*(?:weather|wetter|wetterdaten|meteo|météo|clima|tempo|tiempo|forecast)\\s+"
                             "([a-zA-Z0-9äöüÄÖÜßà-ÿ'’\\-\\s,\\.]+)$")),
    };
    return patterns;
}

const Regex& barePreposition()
{
    // Has no case-insensitive flag, unlike the patterns around it, so it must be given text
    // already in lower case.
    static const Regex pattern(QStringLiteral("\\b(in|for|für|en|à|a|de|em|su)\\b"));
    return pattern;
}

// A question or exclamation mark at the end keeps both place patterns (anchored at the end,
// without those marks in their class) from matching, and the last resort then takes everything
// after the first preposition, or nothing ("weather berlin?" would be answered for the IP
// location). The marks go first.
const Regex& trailingMarks()
{
    static const Regex pattern(QStringLiteral("[?!？！¿¡\\s]+$"));
    return pattern;
}

// Applied in this order; the first three become a space.
const std::array<Regex, 3>& cleanupWords()
{
    // The word boundaries matter: "berlin" keeps its "in" and "amsterdam" its "am", while a
    // separate "in" goes. A match becomes a space rather than nothing, so that its neighbours do
    // not run together.
    static const std::array<Regex, 3> patterns{
        Regex(QStringLiteral("\\b(?:weather|wetter|forecast|prognose|temperature|temperatur)\\b"), Regex::CaseInsensitive),
        Regex(QStringLiteral("\\b(?:in|for|für|fuer|en|de|em|à|a|su|im|ins|at)\\b"), Regex::CaseInsensitive),
        Regex(QStringLiteral("\\b(today|currently|right\\s+now|jetzt|gerade|heute|now|ahora|aujourd'hui|aktuell|aktuelle|aktuelles)\\b"),
              Regex::CaseInsensitive),
    };
    return patterns;
}

// Spoken questions are short; a longer text is cut before the patterns see it.
constexpr qsizetype kLongestQuestion = 500;

}  // namespace

WeatherAnswerService::Configuration WeatherAnswerService::Configuration::live()
{
    // The request time-out is not set here and keeps the struct's default of 6000 ms.
    Configuration configuration;
    configuration.geocodingBase = QUrl(QStringLiteral("https://geocoding-api.open-meteo.com"));
    configuration.forecastBase = QUrl(QStringLiteral("https://api.open-meteo.com"));
    // Answers for the address the request comes from, over https, and honours "fields".
    configuration.ipLocationBase = QUrl(QStringLiteral("https://ipwho.is"));
    configuration.forecastHomePage = QUrl(QStringLiteral("https://open-meteo.com/"));
    return configuration;
}

WeatherAnswerService::Configuration WeatherAnswerService::Configuration::fromEnvironment(const QProcessEnvironment& environment)
{
    Configuration configuration = live();
    // Without an override the three addresses stay as live() set them. The list holds pointers so
    // that the assignment reaches the members and not copies of them.
    if (const auto base = PublicDataFetch::hostOverride(environment, QString::fromLatin1(kHostOverrideVariable))) {
        // The services' paths differ, so one router serves them all.
        for (QUrl* host : {&configuration.geocodingBase, &configuration.forecastBase, &configuration.ipLocationBase})
            *host = *base;
    }
    return configuration;
}

WeatherAnswerService::WeatherAnswerService()
    : WeatherAnswerService(Configuration::fromEnvironment(QProcessEnvironment::systemEnvironment()), Clock::system())
{
}

// The network manager is a QObject and belongs to the thread that runs this constructor, so build
// the service on the thread that will use it.
WeatherAnswerService::WeatherAnswerService(Configuration configuration, const Clock& clock)
    : configuration_(std::move(configuration)), clock_(clock), network_(std::make_unique<QNetworkAccessManager>())
{
}

// Defined here because the header only forward-declares QNetworkAccessManager, and unique_ptr
// needs the complete type to delete it.
WeatherAnswerService::~WeatherAnswerService() = default;

WeatherAnswerService& WeatherAnswerService::shared()
{
    // The lambda runs once, so the thread is checked on the first call and not on later ones.
    // Holding a pointer means no destructor runs during static teardown, when the Qt application
    // object may already be gone.
    static WeatherAnswerService* instance = [] {
        assertMainThread("WeatherAnswerService::shared");
        // Lives until the process ends, like its network manager.
        return new WeatherAnswerService();
    }();
    return *instance;
}

// A single word is enough and is searched in the whole text; the costlier phrases see the first
// 500 characters. Empty text matches no word.
bool WeatherAnswerService::looksWeatherQuery(const QString& text)
{
    const QString lower = text.toLower();
    for (const QString& word : weatherWords()) {
        if (lower.contains(word))
            return true;
    }
    const QString scanned = lower.left(kLongestQuestion);
    for (const Regex& phrase : weatherPhrases()) {
        if (phrase.matches(scanned))
            return true;
    }
    return false;
}

// Trace: "How's the weather in Madrid tomorrow?" is lowered, loses its "?", the first pattern
// captures "madrid tomorrow", and normalising leaves "madrid". The place is returned in lower
// case, and that is how helpText() quotes it.
std::optional<QString> WeatherAnswerService::extractExplicitLocation(const QString& question)
{
    const QString lower = question.left(kLongestQuestion).toLower();
    const QString unmarked = trailingMarks().replace(lower, QString());
    for (const Regex& pattern : weatherAnswerServicePlacePatterns()) {
        const std::optional<RegexMatch> match = pattern.firstMatch(unmarked);
        if (!match || !match->hasGroup(1))
            continue;
        const QString place = normalizeWeatherLocationCandidate(match->captured(1));
        // An empty place means the capture held nothing but time or filler words, so the search
        // goes on. "weather in march" comes out empty from both patterns and from the last resort,
        // which ends in nullopt and sends resolveLocation() to the IP location.
        if (!place.isEmpty())
            return place;
    }
    // Catches places with letters outside the patterns' class: "weather in łódź?" fails both
    // because of "ł", but the text after "in" still gives "łódź". This works on the text with its
    // marks; normalising takes the "?" off.
    if (const std::optional<RegexMatch> match = barePreposition().firstMatch(lower)) {
        const QString place = normalizeWeatherLocationCandidate(lower.mid(match->end()));
        if (!place.isEmpty())
            return place;
    }
    return std::nullopt;
}

QString WeatherAnswerService::withoutForecastTimes(const QString& place)
{
    return forecastTimeWords().replace(place, QStringLiteral(" "));
}

QString WeatherAnswerService::normalizeWeatherLocationCandidate(const QString& place)
{
    // The time words go first: "the weekend" would otherwise lose its "the" to nothing and leave
    // "weekend" behind as a place.
    QString text = withoutForecastTimes(place);
    for (const Regex& pattern : cleanupWords())
        text = pattern.replace(text, QStringLiteral(" "));
    // Only the two ends are stripped, so "st. gallen" and "baden-baden" keep their inner marks.
    static const Regex edgePunctuation(QStringLiteral("^[\\.,:;!?\\-\\s]+|[\\.,:;!?\\-\\s]+$"));
    static const Regex commaSpacing(QStringLiteral("\\s*,\\s*"));
    static const Regex whiteSpaceRuns(QStringLiteral("\\s+"));
    // The ends are cleaned after the words are removed, since a removed word can leave a comma or
    // spaces at the edge. White space is collapsed last because the earlier replacements add
    // spaces.
    text = edgePunctuation.replace(text, QString());
    text = commaSpacing.replace(text, QStringLiteral(", "));
    text = whiteSpaceRuns.replace(text, QStringLiteral(" ")).trimmed();
    // With a comma the speaker has already separated the parts, so their order is kept.
    if (text.contains(QLatin1Char(',')))
        return text;

    // "deutschland berlin": a country named first moves behind the city.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "österreich wien" becomes "wien, österreich": the first word folds to a key of the table and
    // the second does not. "new york" has no country in it and stays as it is. The table has
    // German names alone, so "germany berlin" is not turned round either.
    if (words.size() == 2) {
        const bool firstIsCountry = WeatherCountryNames::englishName(WeatherCountryNames::folded(words[0])).has_value();
        const bool secondIsCountry = WeatherCountryNames::englishName(WeatherCountryNames::folded(words[1])).has_value();
        if (firstIsCountry && !secondIsCountry)
            return words[1] + QStringLiteral(", ") + words[0];
    }
    return text;
}

// The lookups nest two outcomes: a failed Result means the request went wrong, while a good Result
// with an empty optional means the service answered but knew no such place. Both levels must be
// checked before the place is read. The question is taken by value so that it lives in the
// coroutine frame across the awaits.
QCoro::Task<Result<LocationResolution, WeatherLookupError>> WeatherAnswerService::resolveLocation(QString question)
{
    using R = Result<LocationResolution, WeatherLookupError>;
    const auto fetchFailure = [](const WeatherFetchError& error) { return R(failure(WeatherLookupError(error))); };

    const std::optional<QString> named = extractExplicitLocation(question);
    if (named && !named->isEmpty()) {
        // A named place is never swapped for the IP location.
        const auto place = co_await geocodeWithFallbacks(*named);
        if (!place)
            co_return fetchFailure(place.error());
        if (!place.value())
            co_return R(failure(WeatherLookupError(WeatherLocationError::explicitLocationNotFound(*named))));
        co_return R(*place.value());
    }

    // A failed IP request ends the search with its error. Berlin is tried only when that request
    // succeeded and gave no place.
    const auto nearby = co_await resolveByIP();
    if (!nearby)
        co_return fetchFailure(nearby.error());
    if (nearby.value())
        co_return R(*nearby.value());

    const auto fallback = co_await geocode(kDefaultCity);
    if (!fallback)
        co_return fetchFailure(fallback.error());
    if (fallback.value())
        co_return R(*fallback.value());
    // This kind is chosen for its effect: outageOf() maps it to none, so helpText() asks for a
    // city instead of reporting that the service is down.
    co_return fetchFailure(WeatherFetchError{WeatherFetchError::Kind::cannotFindHost, {}});
}

// Codes without a case of their own, for example 66 or a negative number, read "Mixed conditions",
// so the condition line is never blank.
QString WeatherAnswerService::weatherDescription(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("Clear sky");
    case 1:
    case 2:
    case 3:
        return QStringLiteral("Partly cloudy");
    case 45:
    case 48:
        return QStringLiteral("Fog");
    case 51:
    case 53:
    case 55:
        return QStringLiteral("Drizzle");
    case 61:
    case 63:
    case 65:
        return QStringLiteral("Rain");
    case 71:
    case 73:
    case 75:
        return QStringLiteral("Snow");
    case 80:
    case 81:
    case 82:
        return QStringLiteral("Rain showers");
    case 95:
        return QStringLiteral("Thunderstorm");
    case 96:
    case 99:
        return QStringLiteral("Thunderstorm with hail");
    default:
        return QStringLiteral("Mixed conditions");
    }
}

// 7.25 becomes 72.5, rounds to 73 and prints as "7.3"; 21 prints as "21" and gets its ".0" at the
// end.
QString WeatherAnswerService::formatMeasurement(double value)
{
    double rounded = std::round(value * 10) / 10;  // std::round takes halves away from zero
    // -0.04 rounds to negative zero, which compares equal to 0, so this assignment drops the sign.
    if (rounded == 0)
        rounded = 0;  // no "-0.0"
    // The shortest form avoids binary tails such as 7.2999999, but it writes whole numbers without
    // a point, which the next step makes up for.
    QString text = QString::number(rounded, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// The units are fixed text, so the snapshot must already be in °C and km/h; nothing is converted
// here.
QString WeatherAnswerService::answerText(const LocationResolution& place, const WeatherSnapshot& snapshot)
{
    return QStringList{
        QStringLiteral("Current weather in ") + place.name,
        QStringLiteral("Temperature: ") + formatMeasurement(snapshot.temperature) + QStringLiteral("°C"),
        QStringLiteral("Feels like: ") + formatMeasurement(snapshot.apparentTemperature) + QStringLiteral("°C"),
        QStringLiteral("Wind: ") + formatMeasurement(snapshot.windSpeed) + QStringLiteral(" km/h"),
        QStringLiteral("Condition: ") + weatherDescription(snapshot.weatherCode),
        QStringLiteral("As of: ") + snapshot.time,
    }.join(QLatin1Char('\n'));
}

namespace {

// A service that answered with an error status, timed out or could not be reached is down for
// now: the place the user named may be fine, so the answer says so instead of asking for a city.
enum class WeatherOutage { none, unreachable, unreadable };

// helpText() and helpAnswer() both ask this function, which keeps the text and its cited source in
// agreement. The switch has no default, so a compiler can warn when a new kind is left out. A
// location error is no outage.
WeatherOutage outageOf(const WeatherLookupError& error)
{
    const auto* fetch = std::get_if<WeatherFetchError>(&error);
    if (!fetch)
        return WeatherOutage::none;
    switch (fetch->kind) {
    case WeatherFetchError::Kind::badServerResponse:
    case WeatherFetchError::Kind::timedOut:
    case WeatherFetchError::Kind::transport:
        return WeatherOutage::unreachable;
    case WeatherFetchError::Kind::decodingFailed:
        return WeatherOutage::unreadable;
    case WeatherFetchError::Kind::cannotFindHost:
    case WeatherFetchError::Kind::unsupportedURL:
        break;
    }
    return WeatherOutage::none;
}

}  // namespace

QString WeatherAnswerService::helpText(const WeatherLookupError& error)
{
    // Checked before the outage, because outageOf() gives none for an unknown place and the
    // general text at the end would lose the name.
    if (const auto* unknownPlace = std::get_if<WeatherLocationError>(&error)) {
        return QStringLiteral("I couldn't resolve weather for \"") + unknownPlace->place
            + QStringLiteral("\" yet. Try a clearer city/country format, e.g. weather in Vilnius, Lithuania.");
    }
    switch (outageOf(error)) {
    case WeatherOutage::unreachable:
        return QStringLiteral("The weather service could not be reached just now. Try again in a moment.");
    case WeatherOutage::unreadable:
        return QStringLiteral("The weather service sent an answer that could not be read. Try again in a moment.");
    case WeatherOutage::none:
        break;
    }
    return QStringLiteral("I couldn't resolve the weather location yet. Try: weather in Berlin.");
}

// Each record gets a fresh random id, so two answers to the same question do not share one. The
// date is taken from clock_ and tells when the record was made, not when the weather was measured.
PaperResult WeatherAnswerService::sourceRecord(const QString& title, const QString& snippet) const
{
    PaperResult source;
    source.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    source.title = title;
    source.venue = kVenue;
    source.publishedAt = Date::fromDateTime(clock_.wallNow());
    source.url = configuration_.forecastHomePage;
    source.snippet = snippet;
    source.source = ResearchSource::web;
    return source;
}

FactualAnswer WeatherAnswerService::helpAnswer(const QString& question, const WeatherLookupError& error) const
{
    FactualAnswer answer;
    answer.question = question;
    answer.answer = helpText(error);
    answer.sources = {outageOf(error) == WeatherOutage::none
                          ? sourceRecord(QStringLiteral("Weather lookup help"), QStringLiteral("Please provide a city name for weather lookup."))
                          : sourceRecord(QStringLiteral("Weather service"), QStringLiteral("The weather service gave no answer this time."))};
    answer.style = FactualAnswer::Style::standard;
    return answer;
}

QCoro::Task<std::optional<FactualAnswer>> WeatherAnswerService::answer(QString question)
{
    // Its network manager lives there; the work awaits replies and never blocks.
    assertMainThread("WeatherAnswerService::answer");
    if (!looksWeatherQuery(question))
        co_return std::optional<FactualAnswer>();

    const QString key = UtilityAnswerCache::key(QString::fromLatin1(UtilityAnswerCache::weatherPrefix), question);
    // Help answers come back from here too, so repeating a failed question within 12 seconds does
    // not start a new lookup.
    if (std::optional<FactualAnswer> cached = cache_.get(key, Date::fromDateTime(clock_.wallNow())))
        co_return cached;

    // After the awaits exactly one of these two is set. The problem branch below then fills the
    // answer as well, which is what makes the dereference at the cache call valid.
    std::optional<WeatherLookupError> problem;
    std::optional<FactualAnswer> answer;
    const auto place = co_await resolveLocation(question);
    if (!place) {
        problem = place.error();
    } else {
        const auto snapshot = co_await fetchCurrentWeather(place.value().latitude, place.value().longitude);
        if (!snapshot) {
            problem = WeatherLookupError(snapshot.error());
        } else {
            const QString title = QStringLiteral("Current weather in ") + place.value().name;
            FactualAnswer live;
            live.question = question;
            live.answer = answerText(place.value(), snapshot.value());
            live.sources = {sourceRecord(title, QStringLiteral("Live weather via Open-Meteo public API."))};
            live.style = FactualAnswer::Style::standard;
            answer = std::move(live);
        }
    }

    // A live answer is kept for 90 seconds, a help answer for 12, so that a passing outage is soon
    // tried again.
    double lifetime = kAnswerLifetimeSeconds;
    if (problem) {
        // The kind only: the place and the question stay out of the log.
        LogLine line(QStringLiteral("[WeatherAnswerService]"), QStringLiteral("⚠️"), LogLevel::Warning);
        line.text(QStringLiteral("Weather lookup failed"));
        if (const auto* fetch = std::get_if<WeatherFetchError>(&*problem))
            line.kv(QStringLiteral("error"), toString(fetch->kind));
        else
            line.kv(QStringLiteral("error"), QStringLiteral("explicitLocationNotFound"));
        answer = helpAnswer(question, *problem);
        lifetime = kHelpLifetimeSeconds;
    }
    // The clock is read again because the awaits may have taken seconds: the lifetime runs from
    // when the answer was ready, not from when it was asked for.
    cache_.set(key, *answer, Date::fromDateTime(clock_.wallNow()).addingSeconds(lifetime));
    co_return answer;
}

}  // namespace ploxen
