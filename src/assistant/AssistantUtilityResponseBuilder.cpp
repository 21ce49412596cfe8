/*
 * Turns a place name typed by a user into a time zone and a name to show. The input is normalised,
 * then looked up in a fixed table of places, then tried as a zone identifier, and last its city
 * part is searched for among the platform's identifiers. The order matters: the table knows
 * countries and cities that no identifier names. Both tables are built at the first call and only
 * read afterwards.
 */
#include "assistant/AssistantUtilityResponseBuilder.h"

#include "text/TextTools.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <utility>

namespace ploxen::AssistantUtilityResponseBuilder {

namespace {

// Keys must have the form normalizedPlace gives after lower-casing: the apostrophe of "People's
// Republic of China" becomes a space, hence "people s republic of china". A country with several
// zones is mapped to one of them, for example "usa" to America/New_York.
const QHash<QString, QByteArray>& placeZones()
{
    static const QHash<QString, QByteArray> table = [] {
        // Each zone with its places, separated by "|".
        static const std::pair<const char*, const char*> groups[]{
            {"Asia/Shanghai", "china|prc|people s republic of china|beijing|peking|shanghai"},
            {"Asia/Hong_Kong", "hong kong"},
            {"Asia/Taipei", "taiwan|taipei"},
            {"Asia/Tokyo", "japan|tokyo|osaka"},
            {"Asia/Seoul", "south korea|korea|seoul"},
            {"Asia/Kolkata", "india|new delhi|delhi|mumbai"},
            {"Asia/Singapore", "singapore"},
            {"Asia/Bangkok", "thailand|bangkok"},
            {"Asia/Ho_Chi_Minh", "vietnam|hanoi|ho chi minh"},
            {"Asia/Jakarta", "indonesia|jakarta"},
            {"Asia/Manila", "philippines|manila"},
            {"Asia/Dubai", "uae|united arab emirates|dubai"},
            {"Asia/Riyadh", "saudi arabia|riyadh"},
            {"Asia/Jerusalem", "israel|jerusalem"},
            {"Europe/Istanbul", "turkey|istanbul"},
            {"Europe/Berlin", "germany|deutschland|berlin|munich"},
            {"Europe/Paris", "france|paris"},
            {"Europe/Madrid", "spain|madrid|barcelona"},
            {"Europe/Rome", "italy|rome|milan"},
            {"Europe/London", "uk|united kingdom|britain|england|london"},
            {"Europe/Dublin", "ireland|dublin"},
            {"Europe/Amsterdam", "netherlands|amsterdam"},
            {"Europe/Brussels", "belgium|brussels"},
            {"Europe/Zurich", "switzerland|zurich"},
            {"Europe/Vienna", "austria|vienna"},
            {"Europe/Warsaw", "poland|warsaw"},
            {"Europe/Kyiv", "ukraine|kyiv|kiev"},
            {"Europe/Lisbon", "portugal|lisbon"},
            {"Europe/Athens", "greece|athens"},
            {"Europe/Stockholm", "sweden|stockholm"},
            {"Europe/Oslo", "norway|oslo"},
            {"Europe/Helsinki", "finland|helsinki"},
            {"Europe/Prague", "czech republic|czechia|prague"},
            {"Europe/Bucharest", "romania|bucharest"},
            {"Europe/Moscow", "russia|moscow"},
            {"America/Toronto", "canada|toronto|montreal"},
            {"America/Vancouver", "vancouver"},
            {"America/New_York", "united states|usa|us|washington|new york"},
            {"America/Los_Angeles", "los angeles|san francisco|seattle"},
            {"America/Chicago", "chicago|austin"},
            {"America/Denver", "denver"},
            {"America/Mexico_City", "mexico|mexico city"},
            {"America/Sao_Paulo", "brazil|sao paulo|rio de janeiro"},
            {"America/Argentina/Buenos_Aires", "argentina|buenos aires"},
            {"Australia/Sydney", "australia|sydney|melbourne"},
            {"Australia/Brisbane", "brisbane"},
            {"Australia/Perth", "perth"},
            {"Pacific/Auckland", "new zealand|auckland"},
        };
        QHash<QString, QByteArray> zones;
        for (const auto& [zone, places] : groups) {
            // One entry for each place. A place listed twice would keep the zone inserted last.
            // The names are read as Latin-1, so they must stay within that character set.
            for (const QString& place : QString::fromLatin1(places).split(QLatin1Char('|')))
                zones.insert(place, QByteArray(zone));
        }
        return zones;
    }();
    return table;
}

// The known zone identifiers in the platform's order, each with its lower-case form.
const QList<std::pair<QByteArray, QString>>& knownZones()
{
    // Built once, so that a lookup does not list and lower-case the identifiers again. The order
    // is kept because resolveTimeZone takes the first match.
    static const QList<std::pair<QByteArray, QString>> zones = [] {
        QList<std::pair<QByteArray, QString>> list;
        for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
            list.append({id, QString::fromLatin1(id).toLower()});
        return list;
    }();
    return zones;
}

// An identifier this platform does not have gives nothing, so callers can try their next way of
// finding the zone.
std::optional<QTimeZone> zoneNamed(const QByteArray& id)
{
    if (!QTimeZone::isTimeZoneIdAvailable(id))
        return std::nullopt;
    QTimeZone zone(id);
    return zone.isValid() ? std::optional<QTimeZone>(zone) : std::nullopt;
}

// Folded, anything but letters, digits, "/", ",", white space and "-" made a space, white space
// collapsed.
QString normalizedPlace(const QString& place)
{
    QString kept;
    // Goes by code points, not UTF-16 units, so a letter stored as a surrogate pair is tested and
    // copied whole.
    for (const char32_t c : TextTools::folded(place).toUcs4()) {
        const bool keep = QChar::isLetterOrNumber(c) || QChar::isSpace(c) || c == U'/' || c == U',' || c == U'-';
        if (keep)
            kept += QString::fromUcs4(&c, 1);
        else
            kept += QLatin1Char(' ');
    }
    return kept.simplified();
}

}  // namespace

// Capitals are set after spaces only: "SAN  francisco" becomes "San Francisco", with the double
// space gone, and "port-au-prince" becomes "Port-au-prince".
QString prettifyLocationName(const QString& text)
{
    QStringList words;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words.append(word.left(1).toUpper() + word.mid(1).toLower());
    return words.join(QLatin1Char(' '));
}

std::optional<ResolvedTimeZone> resolveTimeZone(const QString& place)
{
    const QString normalized = normalizedPlace(place);
    // A place made of punctuation alone, such as "?!", is empty after normalising and means the
    // system's own zone.
    if (normalized.isEmpty())
        return ResolvedTimeZone{QStringLiteral("local"), QTimeZone::systemTimeZone()};
    const QString key = normalized.toLower();
    // "Munich" is found here as "munich" and gives Europe/Berlin, shown under the name the user
    // asked for. If the platform lacks the table's zone, the search goes on below.
    if (const auto alias = placeZones().constFind(key); alias != placeZones().constEnd()) {
        if (const auto zone = zoneNamed(*alias))
            return ResolvedTimeZone{prettifyLocationName(normalized), *zone};
    }
    // Uses the text before lower-casing, since identifiers are written in mixed case, as in
    // "Europe/Berlin".
    if (const auto zone = zoneNamed(normalized.toUtf8()))
        return ResolvedTimeZone{prettifyLocationName(normalized), *zone};
    // Only the part before the first comma is searched for: "lima, peru" becomes "lima".
    const QString city = key.section(QLatin1Char(','), 0, 0).trimmed();
    // Input such as ", france" has no city part. Without this return the needle would be a bare
    // "/" and match the first identifier that has one.
    if (city.isEmpty())
        return std::nullopt;
    // The slash ties the city to the start of a name in the identifier, and spaces become
    // underscores as identifiers write them: "port of spain" searches for "/port_of_spain" and
    // finds America/Port_of_Spain.
    const QString needle = QLatin1Char('/') + QString(city).replace(QLatin1Char(' '), QLatin1Char('_'));
    for (const auto& [id, lowered] : knownZones()) {
        // "Ends with" is a case of "contains".
        if (!lowered.contains(needle))
            continue;
        // The name shown is the city without what followed the comma, so "Lima, Peru" is shown as
        // "Lima".
        if (const auto zone = zoneNamed(id))
            return ResolvedTimeZone{prettifyLocationName(city), *zone};
        // The first match decides: if its zone cannot be opened, later matches are not tried.
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace ploxen::AssistantUtilityResponseBuilder
