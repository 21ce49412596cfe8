#include "research/TimeAnswerService.h"

#include "platform/Clock.h"
#include "platform/IcuLocale.h"
#include "platform/IcuTimeZone.h"
#include "platform/Regex.h"
#include "text/Diacritics.h"
#include "text/TextTools.h"

#include <QTextBoundaryFinder>
#include <QUuid>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/stringoptions.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace ploxen {

namespace {

constexpr qsizetype kShortestScannedPlace = 3;

// The phrases match as whole words: as bare substrings the short foreign words ("ora", "hora",
// "tempo") turned "corporate", "temporary" and "explorar" into time questions.
const Regex& timePhrasePattern()
{
    // "what's the time" counts only as a whole question or before a place or "now": "what is the
    // time complexity of ..." asks no clock. "time in Tokyo now" ends in "now".
    static const Regex pattern(QStringLiteral(
        "\\b(?:current time|time now|what time|local time|uhrzeit|wie spät|wie spaet|aktuelle zeit|zeit in"
        "|hora|heure|ora|tempo)\\b"
        "|\\bwhat(?:'s|’s|s|\\s+is)\\s+the\\s+(?:current\\s+|local\\s+)?time(?=\\s*(?:$|[?.!]|(?:now|right\\s+now|in|at)\\b))"
        "|\\btime\\s+in\\s+[^,;!?]+?\\s+(?:right\\s+)?now\\b"));
    return pattern;
}

const std::vector<Regex>& timeAnswerServicePlacePatterns()
{
    static const std::vector<Regex> patterns{
        Regex(QStringLiteral("(?i)\\b(?:time|uhrzeit|zeit|hora|heure|ora)\\s*(?:in|at|for|für|fuer|en|à|a|de|em|su)\\s+"
                             "([a-zA-Z0-9äöüÄÖÜßà-ÿ'’\\-\\s,\\.]+)$")),
        Regex(QStringLiteral("(?i)^\\s*(?:what\\s+time\\s+is\\s+it|current\\s+time|time\\s+now)\\s*(?:in|at|for)?\\s*"
                             "([a-zA-Z0-9äöüÄÖÜßà-ÿ'’\\-\\s,\\.]+)?\\s*$")),
        // "What time is it in <place>" in German, Spanish and French, which the two above miss
        // because the time word and the preposition are not next to each other.
        Regex(QStringLiteral("(?i)\\b(?:wie\\s+sp(?:ä|ae)t\\s+ist\\s+es|qu[ée]\\s+hora\\s+es|quelle\\s+heure\\s+est-il)"
                             "\\s+(?:in|en|à|a)\\s+([a-zA-Z0-9äöüÄÖÜßà-ÿ'’\\-\\s,\\.]+)$")),
    };
    return patterns;
}

// The whole question must ask for the date: "what is the date of the meeting" asks no calendar.
// The apostrophe may have gone with the rest of the punctuation ("what s today s date").
const Regex& dateQuestionPattern()
{
    static const Regex pattern(QStringLiteral(
        "(?i)^\\s*(?:(?:please\\s+)?(?:tell\\s+me|give\\s+me|show\\s+me|do\\s+you\\s+know)\\s+)?"
        "(?:(?:what|which)(?:\\s+is|'s|’s|\\s?s)?\\s+(?:the\\s+|today(?:'s|’s|\\s+s)\\s+)?(?:date|day)(?:\\s+of\\s+the\\s+(?:week|month))?"
        "(?:\\s+(?:is\\s+it|it\\s+is|is\\s+today|today\\s+is))?"
        "|what(?:\\s+is|'s|’s|\\s?s)\\s+today"
        "|(?:the\\s+)?(?:today(?:'s|’s|\\s+s)|current)\\s+date"
        "|(?:the\\s+)?(?:date|day)\\s+today"
        "|the\\s+date)"
        "(?:\\s+(?:today|now|right\\s+now))?"
        "(?:\\s+(?:in|at)\\s+([a-zA-Z0-9äöüÄÖÜßà-ÿ'’\\-\\s,\\.]+?))?\\s*[?.!]*\\s*$"));
    return pattern;
}

// A question mark or exclamation mark at the end would keep every place pattern (anchored at the
// end, without those marks in their place class) from matching, so they go first.
const Regex& trailingQuestionMarks()
{
    static const Regex pattern(QStringLiteral("[?!？！\\s]+$"));
    return pattern;
}

QString cleanedPlace(const QString& captured)
{
    static const Regex edgePunctuation(QStringLiteral("^[\\.,:;!?\\-\\s]+|[\\.,:;!?\\-\\s]+$"));
    static const Regex spaceRuns(QStringLiteral("\\s+"));
    QString place = TimeAnswerService::withoutNowWords(captured);
    place = edgePunctuation.replace(place, QString());
    place = spaceRuns.replace(place, QStringLiteral(" "));
    return place.trimmed();
}

// Place (folded) → zone identifier.
const QHash<QString, QString>& aliases()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("bangkok"), QStringLiteral("Asia/Bangkok")},
        {QStringLiteral("berlin"), QStringLiteral("Europe/Berlin")},
        {QStringLiteral("germany"), QStringLiteral("Europe/Berlin")},
        {QStringLiteral("london"), QStringLiteral("Europe/London")},
        {QStringLiteral("new york"), QStringLiteral("America/New_York")},
        {QStringLiteral("vancouver"), QStringLiteral("America/Vancouver")},
        {QStringLiteral("surrey"), QStringLiteral("America/Vancouver")},
        {QStringLiteral("vilnius"), QStringLiteral("Europe/Vilnius")},
        {QStringLiteral("lithuania"), QStringLiteral("Europe/Vilnius")},
        {QStringLiteral("litauen"), QStringLiteral("Europe/Vilnius")},
        {QStringLiteral("moscow"), QStringLiteral("Europe/Moscow")},
        {QStringLiteral("moskau"), QStringLiteral("Europe/Moscow")},
        {QStringLiteral("russia"), QStringLiteral("Europe/Moscow")},
        {QStringLiteral("russland"), QStringLiteral("Europe/Moscow")},
        {QStringLiteral("madrid"), QStringLiteral("Europe/Madrid")},
        {QStringLiteral("barcelona"), QStringLiteral("Europe/Madrid")},
        {QStringLiteral("rome"), QStringLiteral("Europe/Rome")},
        {QStringLiteral("milan"), QStringLiteral("Europe/Rome")},
        {QStringLiteral("amsterdam"), QStringLiteral("Europe/Amsterdam")},
        {QStringLiteral("zurich"), QStringLiteral("Europe/Zurich")},
        {QStringLiteral("warsaw"), QStringLiteral("Europe/Warsaw")},
        {QStringLiteral("prague"), QStringLiteral("Europe/Prague")},
        {QStringLiteral("vienna"), QStringLiteral("Europe/Vienna")},
        {QStringLiteral("lisbon"), QStringLiteral("Europe/Lisbon")},
        {QStringLiteral("tokyo"), QStringLiteral("Asia/Tokyo")},
        {QStringLiteral("singapore"), QStringLiteral("Asia/Singapore")},
        {QStringLiteral("sydney"), QStringLiteral("Australia/Sydney")},
        {QStringLiteral("paris"), QStringLiteral("Europe/Paris")},
        {QStringLiteral("dubai"), QStringLiteral("Asia/Dubai")},
    };
    return table;
}

// Region code → the zone a country's name resolves to.
const QHash<QString, QString>& countryCodeFallbackToZone()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("US"), QStringLiteral("America/New_York")},
        {QStringLiteral("CA"), QStringLiteral("America/Toronto")},
        {QStringLiteral("DE"), QStringLiteral("Europe/Berlin")},
        {QStringLiteral("GB"), QStringLiteral("Europe/London")},
        {QStringLiteral("FR"), QStringLiteral("Europe/Paris")},
        {QStringLiteral("ES"), QStringLiteral("Europe/Madrid")},
        {QStringLiteral("IT"), QStringLiteral("Europe/Rome")},
        {QStringLiteral("NL"), QStringLiteral("Europe/Amsterdam")},
        {QStringLiteral("CH"), QStringLiteral("Europe/Zurich")},
        {QStringLiteral("PL"), QStringLiteral("Europe/Warsaw")},
        {QStringLiteral("AT"), QStringLiteral("Europe/Vienna")},
        {QStringLiteral("PT"), QStringLiteral("Europe/Lisbon")},
        {QStringLiteral("LT"), QStringLiteral("Europe/Vilnius")},
        {QStringLiteral("LV"), QStringLiteral("Europe/Riga")},
        {QStringLiteral("EE"), QStringLiteral("Europe/Tallinn")},
        {QStringLiteral("JP"), QStringLiteral("Asia/Tokyo")},
        {QStringLiteral("SG"), QStringLiteral("Asia/Singapore")},
        {QStringLiteral("AU"), QStringLiteral("Australia/Sydney")},
        {QStringLiteral("AE"), QStringLiteral("Asia/Dubai")},
        {QStringLiteral("TH"), QStringLiteral("Asia/Bangkok")},
        {QStringLiteral("KR"), QStringLiteral("Asia/Seoul")},
        {QStringLiteral("IN"), QStringLiteral("Asia/Kolkata")},
        {QStringLiteral("BR"), QStringLiteral("America/Sao_Paulo")},
        {QStringLiteral("MX"), QStringLiteral("America/Mexico_City")},
    };
    return table;
}

// The system's zone identifiers in its order, each with its lower-cased form for the scan.
const std::vector<std::pair<QByteArray, QString>>& knownZoneIds()
{
    static const std::vector<std::pair<QByteArray, QString>> ids = [] {
        std::vector<std::pair<QByteArray, QString>> list;
        for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
            list.emplace_back(id, QString::fromUtf8(id).toLower());
        return list;
    }();
    return ids;
}

// The zone of an identifier when the system knows it.
std::optional<QTimeZone> knownZone(const QByteArray& id)
{
    if (!QTimeZone::isTimeZoneIdAvailable(id))
        return std::nullopt;
    QTimeZone zone(id);
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

icu::UnicodeString timeAnswerServiceToIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
}

QString timeAnswerServiceFromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale timeAnswerServiceIcuLocale(const QLocale& locale)
{
    // Under LANG=C Qt's locale is "C", which ICU does not know: its root locale would give a
    // 24-hour "As of" where every other time says "6:07 AM".
    return icuLocale(locale);
}

// Case and diacritics folded away, then lower case, by the rules of `locale` (Turkish and
// Azerbaijani keep their dotted and dotless i apart).
QString timeAnswerServiceFolded(const QString& text, const icu::Locale& locale)
{
    icu::UnicodeString unicode = timeAnswerServiceToIcu(withoutDiacritics(text));
    const QByteArray language(locale.getLanguage());
    const bool turkic = language == "tr" || language == "az";
    unicode.foldCase(turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
    unicode.toLower(locale);
    return timeAnswerServiceFromIcu(unicode);
}

// The name `namingLocale` gives a region; nothing when it has none (ICU then hands the code back).
std::optional<QString> regionName(const char* code, const icu::Locale& namingLocale)
{
    icu::UnicodeString name;
    icu::Locale("", code).getDisplayCountry(namingLocale, name);
    const QString text = timeAnswerServiceFromIcu(name);
    if (text.isEmpty() || text == QLatin1String(code))
        return std::nullopt;
    return text;
}

QDateTime dateTimeIn(Date date, const QTimeZone& zone)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(date.unixSeconds() * 1000.0)), zone);
}

// The fixed formatting locale of the "Time:" and "Date:" lines. Qt names "en_US_POSIX" as US English.
QLocale usEnglish()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// Medium date and short time in the user's locale and the device's zone.
QString asOfText(Date date, const QLocale& locale, const QTimeZone& deviceZone)
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, timeAnswerServiceIcuLocale(locale)));
    if (!format)
        return dateTimeIn(date, deviceZone).toString(Qt::ISODate);
    format->adoptTimeZone(icuTimeZone(deviceZone, date).release());
    icu::UnicodeString text;
    format->format(date.unixSeconds() * 1000.0, text);
    return timeAnswerServiceFromIcu(text);
}

}  // namespace

TimeAnswerService::Environment TimeAnswerService::Environment::live()
{
    Environment environment;
    environment.currentTime = [] { return Date::fromDateTime(Clock::system().wallNow()); };
    environment.deviceTimeZone = [] { return QTimeZone::systemTimeZone(); };
    environment.userLocale = [] { return QLocale(); };
    return environment;
}

TimeAnswerService::TimeAnswerService() : TimeAnswerService(Environment::live()) {}

TimeAnswerService::TimeAnswerService(Environment environment) : environment_(std::move(environment))
{
    // A part left unset reads the device, rather than failing at the first answer.
    const Environment live = Environment::live();
    if (!environment_.currentTime)
        environment_.currentTime = live.currentTime;
    if (!environment_.deviceTimeZone)
        environment_.deviceTimeZone = live.deviceTimeZone;
    if (!environment_.userLocale)
        environment_.userLocale = live.userLocale;
}

TimeAnswerService& TimeAnswerService::shared()
{
    static TimeAnswerService instance;
    return instance;
}

std::optional<TimeAnswerService::DateQuestion> TimeAnswerService::parseDateQuestion(const QString& text)
{
    const std::optional<RegexMatch> match = dateQuestionPattern().firstMatch(text.trimmed());
    if (!match)
        return std::nullopt;
    DateQuestion question;
    if (match->hasGroup(1)) {
        const QString place = cleanedPlace(match->captured(1).toLower());
        if (!place.isEmpty())
            question.place = place;
    }
    return question;
}

std::optional<FactualAnswer> TimeAnswerService::answer(const QString& question, std::optional<Date> now) const
{
    const std::optional<DateQuestion> dateQuestion = parseDateQuestion(question);
    if (!dateQuestion && !looksTimeQuery(question))
        return std::nullopt;
    // A time that cannot be formatted (not finite) counts as none given.
    const Date at = now && now->isFinite() ? *now : environment_.currentTime();

    const std::optional<QString> place = dateQuestion ? dateQuestion->place : extractLocation(question);
    const std::optional<ResolvedZone> resolved = resolveTimeZone(place);
    const QTimeZone deviceZone = environment_.deviceTimeZone();
    const QTimeZone zone = resolved ? resolved->timeZone : deviceZone;
    const QString name = resolved ? resolved->displayName : QStringLiteral("Local");

    const int offset = zone.offsetFromUtc(dateTimeIn(at, zone));
    const QString timeLine = QStringLiteral("Time: ") + formatTime(at, zone);
    const QString dateLine = QStringLiteral("Date: ") + formatDate(at, zone);
    // A place no zone was found for is named as lost, not shown as if its clock were this one.
    const QString lost = place && !resolved ? QStringLiteral(" (no time zone found for ") + prettifyLocation(*place) + QLatin1Char(')')
                                            : QString();
    QStringList lines;
    if (dateQuestion) {
        // Asked for the date, the answer leads with it.
        lines << (place && resolved ? QStringLiteral("Today's date in ") + name : QStringLiteral("Today's date") + lost) << dateLine
              << timeLine;
    } else if (!lost.isEmpty()) {
        lines << QStringLiteral("Current local time") + lost << timeLine << dateLine;
    } else {
        lines << (place ? QStringLiteral("Current time in ") + name : QStringLiteral("Current local time")) << timeLine << dateLine;
    }
    lines << QStringLiteral("Timezone: ") + offsetText(offset) << QStringLiteral("As of: ") + asOfText(at, environment_.userLocale(), deviceZone);
    const QString text = lines.join(QLatin1Char('\n'));

    QUrl article;
    article.setScheme(QStringLiteral("https"));
    article.setHost(environment_.encyclopediaHost);
    article.setPath(QStringLiteral("/wiki/Time_zone"));

    PaperResult source;
    source.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    source.title = QStringLiteral("On-device time conversion");
    source.venue = QStringLiteral("System clock");
    source.publishedAt = at;
    source.url = article;
    source.snippet = QStringLiteral("Calculated locally using system time zone data.");
    source.source = ResearchSource::web;

    return FactualAnswer{question, text, {source}, FactualAnswer::Style::standard};
}

const QString& TimeAnswerService::nowWordsPattern()
{
    // Longer phrases first, so that "right now" goes whole rather than leaving "right".
    static const QString words = QStringLiteral(
        "right\\s+now|just\\s+now|as\\s+we\\s+speak|at\\s+the\\s+(?:moment|minute)|at\\s+this\\s+(?:moment|minute|time)|at\\s+present|these\\s+days"
        "|nowadays|now|currently|presently|today|aktuell|gerade|jetzt|im\\s+moment|ahora|maintenant|adesso");
    return words;
}

QString TimeAnswerService::withoutNowWords(const QString& place)
{
    static const Regex nowWords(QStringLiteral("\\b(?:") + nowWordsPattern() + QStringLiteral(")\\b"), Regex::CaseInsensitive);
    return nowWords.replace(place, QStringLiteral(" "));
}

bool TimeAnswerService::looksTimeQuery(const QString& text)
{
    return timePhrasePattern().matches(text.toLower());
}

std::optional<QString> TimeAnswerService::extractLocation(const QString& question)
{
    // The words for "now" go first: after a preposition of their own ("at the moment") they would
    // otherwise be read as the place.
    const QString lowered = trailingQuestionMarks().replace(TextTools::trimmed(withoutNowWords(question.toLower())), QString());
    for (const Regex& pattern : timeAnswerServicePlacePatterns()) {
        const std::optional<RegexMatch> match = pattern.firstMatch(lowered);
        if (!match || !match->hasGroup(1))
            continue;
        const QString place = cleanedPlace(match->captured(1));
        if (!place.isEmpty())
            return place;
    }
    return std::nullopt;
}

std::optional<TimeAnswerService::ResolvedZone> TimeAnswerService::resolveTimeZone(const std::optional<QString>& place) const
{
    if (!place || place->isEmpty())
        return std::nullopt;
    const QString whole = timeAnswerServiceFolded(*place, timeAnswerServiceIcuLocale(environment_.userLocale())).trimmed();
    QStringList candidates{whole};
    for (const QString& part : whole.split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            candidates.append(trimmed);
    }

    for (const QString& candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        if (const auto alias = aliases().constFind(candidate); alias != aliases().constEnd()) {
            if (auto zone = knownZone(alias->toUtf8()))
                return ResolvedZone{prettifyLocation(candidate), *zone};
        }
        if (auto zone = knownZone(candidate.toUtf8()))
            return ResolvedZone{prettifyLocation(candidate), *zone};

        // The scan matches the beginning of a place name, so a two-letter region code would land on
        // a stranger ("us" on Ushuaia, "de" on Denver, "ca" on Cairo): short texts go to the country
        // names instead. No zone's place name is shorter than three letters.
        if (candidate.size() >= kShortestScannedPlace) {
            const QString needle = QLatin1Char('/') + QString(candidate).replace(QLatin1Char(' '), QLatin1Char('_'));
            for (const auto& [id, lowered] : knownZoneIds()) {
                if (!lowered.contains(needle))
                    continue;
                if (auto zone = knownZone(id))
                    return ResolvedZone{prettifyLocation(candidate), *zone};
                break;
            }
        }

        const auto code = countryNameToCode().constFind(candidate);
        if (code == countryNameToCode().constEnd())
            continue;
        const auto zoneId = countryCodeFallbackToZone().constFind(*code);
        if (zoneId == countryCodeFallbackToZone().constEnd())
            continue;
        if (auto zone = knownZone(zoneId->toUtf8())) {
            const QByteArray codeBytes = code->toLatin1();
            const QString name = regionName(codeBytes.constData(), icu::Locale("en_US_POSIX")).value_or(candidate);
            return ResolvedZone{name, *zone};
        }
    }
    return std::nullopt;
}

const QHash<QString, QString>& TimeAnswerService::countryNameToCode() const
{
    std::call_once(countryNamesOnce_, [this] {
        const icu::Locale namingLocales[] = {icu::Locale("en_US"), icu::Locale("de_DE"),
                                             timeAnswerServiceIcuLocale(environment_.userLocale())};
        for (const char* const* region = icu::Locale::getISOCountries(); region && *region; ++region) {
            const QString code = QString::fromLatin1(*region);
            countryNameToCode_.insert(code.toLower(), code);
            for (const icu::Locale& naming : namingLocales) {
                if (const std::optional<QString> name = regionName(*region, naming))
                    countryNameToCode_.insert(timeAnswerServiceFolded(*name, naming), code);
            }
        }
    });
    return countryNameToCode_;
}

QString TimeAnswerService::formatTime(Date date, const QTimeZone& timeZone)
{
    return usEnglish().toString(dateTimeIn(date, timeZone).time(), QLocale::ShortFormat);
}

QString TimeAnswerService::formatDate(Date date, const QTimeZone& timeZone)
{
    return usEnglish().toString(dateTimeIn(date, timeZone).date(), QLocale::LongFormat);
}

QString TimeAnswerService::offsetText(int secondsEastOfUtc)
{
    const int magnitude = std::abs(secondsEastOfUtc);
    return QStringLiteral("UTC%1%2:%3")
        .arg(secondsEastOfUtc < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 3600 / 60, 2, 10, QLatin1Char('0'));
}

QString TimeAnswerService::prettifyLocation(const QString& text)
{
    QStringList words;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The first user-perceived character, so a letter keeps its combining accents.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
        const qsizetype firstEnd = graphemes.toNextBoundary();
        const qsizetype split = firstEnd > 0 ? firstEnd : word.size();
        words.append(word.left(split).toUpper() + word.mid(split).toLower());
    }
    return words.join(QLatin1Char(' '));
}

}  // namespace ploxen
