#include "text/SelfCorrectionResolver.h"

#include "text/SelfCorrectionResolverTables.h"
#include "text/TextTools.h"

#include <QHash>
#include <QSet>

#include <algorithm>

// Corrections of a clock time or a length of time ("at 4 pm, no, make that half past 4", "in 10
// minutes, sorry, 15", "um 15 Uhr, nein, 16"): the time said before the marker goes with its
// preposition, the corrected one stands in its place, and the unit of the first (am or pm, Uhr,
// o'clock, minutes) goes right after the corrected value when that names none of its own. A pair
// whose kinds do not fit ("in half an hour, no, at 5") is left for the other rules only when the
// correction names its own preposition; otherwise it is left as said.

namespace ploxen::SelfCorrectionResolver {

namespace {

QString timesLiteral(const char16_t* literal)
{
    return QString::fromUtf16(literal);
}

const QString& timesHourWords()
{
    static const QString words = timesLiteral(
        u"one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|eins|zwei|drei|vier|fünf|fuenf|sechs|sieben|acht|neun|"
        u"zehn|elf|zwölf|zwoelf");
    return words;
}

// Spelled numbers up to ninety-nine, English and the common German ones.
const QString& timesNumberWords()
{
    static const QString words = timesLiteral(
        u"(?:(?:twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety)(?:[-\\s](?:one|two|three|four|five|six|seven|eight|nine))?|"
        u"zero|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|"
        u"eighteen|nineteen|(?:ein|zwei|drei|vier|fünf)und(?:zwanzig|dreißig|dreissig|vierzig|fünfzig)|zwanzig|dreißig|dreissig|"
        u"vierzig|fünfzig|sechzig|eins|zwei|drei|vier|fünf|sechs|sieben|acht|neun|zehn|elf|zwölf|fünfzehn)");
    return words;
}

const QString& timesLengthUnits()
{
    static const QString units = timesLiteral(
        u"seconds?|secs?|minutes?|mins?|hours?|hrs?|days?|weeks?|sekunden?|minuten?|stunden?|tagen?|tage|tag|wochen?");
    return units;
}

// The pattern of one time value, with four groups in this order: a length with its unit, a clock
// time of a spoken shape (half past, 4:30, noon), a number alone, and the clock unit after a
// clock time or a bare number. Every other group is non-capturing.
QString timesValuePattern()
{
    const QString h = QStringLiteral("(?:[01]?\\d|2[0-3]|") + timesHourWords() + QStringLiteral(")");
    const QString num = QStringLiteral("(?:\\d+(?:[.,]\\d+)?|") + timesNumberWords() + QStringLiteral(")");
    const QString lunit = QStringLiteral("(?:") + timesLengthUnits() + QStringLiteral(")");
    const QString minuteWords = timesLiteral(
        u"(?:oh\\s+(?:one|two|three|four|five|six|seven|eight|nine)|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|"
        u"seventeen|eighteen|nineteen|(?:twenty|thirty|forty|fifty)(?:[-\\s](?:one|two|three|four|five|six|seven|eight|nine))?)");
    const QString length =
        QStringLiteral("(?:") + num + QStringLiteral("(?:\\s+and\\s+a\\s+half)?\\s+") + lunit + QStringLiteral("(?:\\s+and\\s+(?:a\\s+half|") + num
        + QStringLiteral("\\s+") + lunit + QStringLiteral("))?|(?:an?|one)\\s+") + lunit
        + timesLiteral(u"(?:\\s+and\\s+a\\s+half)?|half\\s+an?\\s+(?:hour|minute)|(?:a\\s+)?quarter\\s+(?:of\\s+)?an\\s+hour|"
                       u"(?:a\\s+)?couple\\s+(?:of\\s+)?")
        + lunit + timesLiteral(u"|(?:eine\\s+)?halbe\\s+stunde|anderthalb\\s+stunden|eine[rn]?\\s+(?:stunde|minute))");
    const QString clock = QStringLiteral("(?:(?:a\\s+)?(?:half|quarter)\\s+(?:past|after|to|before|till|of)\\s+") + h
        + QStringLiteral("|(?:\\d{1,2}|") + minuteWords + QStringLiteral(")\\s+(?:minutes?\\s+)?(?:past|after|to|before|till)\\s+") + h
        + QStringLiteral("|halb\\s+") + h + QStringLiteral("|(?:drei)?viertel\\s+(?:nach\\s+|vor\\s+)?") + h
        + QStringLiteral("|(?:[01]?\\d|2[0-3])[:.][0-5]\\d|(?:") + timesHourWords() + QStringLiteral(")\\s+") + minuteWords
        // An hour and its minutes said as two numbers ("9 15"), and the German hour with its
        // minutes after "Uhr" ("9 Uhr 15", "neun Uhr fünfzehn").
        + QStringLiteral("|(?:[01]?\\d|2[0-3])[ \\t]+[0-5]\\d|") + h + QStringLiteral("\\s*uhr\\s+(?:[0-5]?\\d|") + timesNumberWords()
        + QStringLiteral(")")
        + QStringLiteral("|(?:12\\s+|twelve\\s+)?(?:noon|midday|midnight|mittag|mitternacht))");
    const QString unit = timesLiteral(
        u"(?:a\\.\\s?m\\.|p\\.\\s?m\\.|a\\.m|p\\.m|am|pm|a\\s+m|p\\s+m|o['’]?\\s?clock|uhr|in\\s+the\\s+(?:morning|afternoon|evening)|at\\s+night)"
        u"(?![\\p{L}\\p{N}])");
    return QStringLiteral("(?:(") + length + QStringLiteral(")(?![\\p{L}\\p{N}])|(?:(") + clock + QStringLiteral(")|(") + num
        + QStringLiteral("))(?![\\p{L}\\p{N}]|[:.]\\d)(?:\\s*(") + unit + QStringLiteral("))?)");
}

// Groups of the correction pattern: the preposition and the four value groups of the old time,
// then the same of the corrected one.
enum TimesGroup { prepOld = 1, lengthOld, clockOld, bareOld, unitOld, prepNew, lengthNew, clockNew, bareNew, unitNew };

const Regex& timesCorrectionRegex()
{
    static const Regex regex = [] {
        const QString prep = QStringLiteral("(?:at|around|by|for|in|within|after|until|till|um|gegen|ab|bis|nach|für)");
        const QString was = QStringLiteral("(?:(?:it|that|das|es)\\s+(?:was|war|is|ist)\\s+)?");
        return makeConstantRegex(QStringLiteral("(?<![\\p{L}\\p{N}:.])(?:(") + prep + QStringLiteral(")\\s+)?") + timesValuePattern()
                                     + QStringLiteral("\\s*,?\\s*") + canonicalMarkerPattern() + QStringLiteral("\\s*,?\\s*") + was
                                     + QStringLiteral("(?:(") + prep + QStringLiteral(")\\s+)?") + timesValuePattern()
                                     + closingCommaOfCorrection(),
                                 Regex::CaseInsensitive);
    }();
    return regex;
}

enum class TimeKind { length, clock, bare };

struct SaidTime {
    TimeKind kind = TimeKind::bare;
    QString value;
    QString unit;
    // A clock time of a spoken shape ("half past 4", "4:30", "noon"), not a bare hour.
    bool shaped = false;
};

SaidTime saidTime(const RegexMatch& match, int length, int clock, int bare, int unit)
{
    SaidTime t;
    if (match.hasGroup(length)) {
        t.kind = TimeKind::length;
        t.value = match.captured(length);
        return t;
    }
    t.unit = match.captured(unit);
    t.shaped = match.hasGroup(clock);
    t.value = t.shaped ? match.captured(clock) : match.captured(bare);
    t.kind = t.shaped || !t.unit.isEmpty() ? TimeKind::clock : TimeKind::bare;
    return t;
}

bool saysOne(const QString& value)
{
    const QString v = value.toLower();
    return v == QLatin1String("1") || v == QLatin1String("one") || v == QLatin1String("a") || v == QLatin1String("an")
           || v == QLatin1String("eine") || v == QLatin1String("einer") || v == QLatin1String("einen");
}

// The unit of a length for a bare number that corrects it, in the number that number needs; none
// for a length whose unit says nothing of a bare number ("a couple of hours, no, 3" stays as said).
std::optional<QString> lengthUnitFor(const QString& oldLength, const QString& newValue)
{
    static const Regex numbered(QStringLiteral("^(?:\\d+(?:[.,]\\d+)?|") + timesNumberWords() + QStringLiteral(")\\s+(")
                                    + timesLengthUnits() + QStringLiteral(")$"),
                                Regex::CaseInsensitive);
    static const Regex article(QStringLiteral("^(?:an?|one)\\s+(") + timesLengthUnits() + QStringLiteral(")$"), Regex::CaseInsensitive);
    // Half or a quarter of an hour is counted in minutes, half a minute in seconds.
    static const Regex partOfAnHour(QStringLiteral("^(?:half|(?:a\\s+)?quarter(?:\\s+of)?)\\s+an\\s+hour$"), Regex::CaseInsensitive);
    static const Regex halfAMinute(QStringLiteral("^half\\s+a\\s+minute$"), Regex::CaseInsensitive);
    std::optional<RegexMatch> m = numbered.firstMatch(oldLength);
    if (!m)
        m = article.firstMatch(oldLength);
    QString unit;
    if (m)
        unit = m->captured(1);
    else if (partOfAnHour.matches(oldLength))
        unit = QStringLiteral("minutes");
    else if (halfAMinute.matches(oldLength))
        unit = QStringLiteral("seconds");
    else
        return std::nullopt;
    static const QHash<QString, QString> germanPlurals{
        {QStringLiteral("sekunde"), QStringLiteral("Sekunden")}, {QStringLiteral("minute"), QStringLiteral("Minuten")},
        {QStringLiteral("stunde"), QStringLiteral("Stunden")},   {QStringLiteral("tag"), QStringLiteral("Tage")},
        {QStringLiteral("woche"), QStringLiteral("Wochen")}};
    static const QHash<QString, QString> germanSingulars{
        {QStringLiteral("sekunden"), QStringLiteral("Sekunde")}, {QStringLiteral("minuten"), QStringLiteral("Minute")},
        {QStringLiteral("stunden"), QStringLiteral("Stunde")},   {QStringLiteral("tage"), QStringLiteral("Tag")},
        {QStringLiteral("tagen"), QStringLiteral("Tag")},        {QStringLiteral("wochen"), QStringLiteral("Woche")}};
    const QString lower = unit.toLower();
    const bool one = saysOne(newValue);
    if (germanPlurals.contains(lower) || germanSingulars.contains(lower)) {
        if (one)
            return germanSingulars.value(lower, unit);
        return germanPlurals.value(lower, unit);
    }
    if (one)
        return lower.endsWith(QLatin1Char('s')) ? unit.chopped(1) : unit;
    return lower.endsWith(QLatin1Char('s')) ? unit : unit + QLatin1Char('s');
}

bool isNoonWord(const QString& value)
{
    static const Regex noon(QStringLiteral("(?:noon|midday|midnight|mittag|mitternacht)$"), Regex::CaseInsensitive);
    return noon.matches(value);
}

// Whether a clock unit of the first time carries over to a corrected clock time without one:
// am or pm and a part of the day to any time but noon or midnight, "o'clock" to a bare hour, "Uhr"
// to an hour with or without minutes.
bool clockUnitCarries(const QString& unit, const SaidTime& corrected)
{
    if (unit.isEmpty() || isNoonWord(corrected.value))
        return false;
    const QString lower = unit.toLower();
    if (lower.contains(QLatin1String("clock")))
        return !corrected.shaped;
    if (lower == QLatin1String("uhr")) {
        static const Regex hourAndMinutes(QStringLiteral("^\\d{1,2}(?:[:.][0-5]\\d)?$"));
        return hourAndMinutes.matches(corrected.value) || !corrected.shaped;
    }
    return true;
}

// A bare number that can be an hour.
bool isHour(const QString& value)
{
    static const Regex hour(QStringLiteral("^(?:[01]?\\d|2[0-3]|") + timesHourWords() + QStringLiteral(")$"), Regex::CaseInsensitive);
    return hour.matches(value);
}

// The minutes of a spoken number from 13 to 59 ("forty five", "fünfundvierzig", "45"), which no
// hour can be; none for any other number.
std::optional<int> minutesOnly(const QString& value)
{
    const QString lower = TextTools::trimmed(value).toLower();
    bool numeric = false;
    int number = lower.toInt(&numeric);
    if (!numeric) {
        static const QHash<QString, int> units{
            {QStringLiteral("one"), 1},  {QStringLiteral("two"), 2},    {QStringLiteral("three"), 3}, {QStringLiteral("four"), 4},
            {QStringLiteral("five"), 5}, {QStringLiteral("six"), 6},    {QStringLiteral("seven"), 7}, {QStringLiteral("eight"), 8},
            {QStringLiteral("nine"), 9}, {QStringLiteral("ein"), 1},    {QStringLiteral("zwei"), 2},  {QStringLiteral("drei"), 3},
            {QStringLiteral("vier"), 4}, {timesLiteral(u"fünf"), 5},    {QStringLiteral("sechs"), 6}, {QStringLiteral("sieben"), 7},
            {QStringLiteral("acht"), 8}, {QStringLiteral("neun"), 9}};
        static const QHash<QString, int> tens{
            {QStringLiteral("twenty"), 20}, {QStringLiteral("thirty"), 30}, {QStringLiteral("forty"), 40},
            {QStringLiteral("fifty"), 50},  {QStringLiteral("zwanzig"), 20}, {timesLiteral(u"dreißig"), 30},
            {QStringLiteral("dreissig"), 30}, {QStringLiteral("vierzig"), 40}, {timesLiteral(u"fünfzig"), 50}};
        static const QHash<QString, int> teens{
            {QStringLiteral("thirteen"), 13}, {QStringLiteral("fourteen"), 14}, {QStringLiteral("fifteen"), 15},
            {QStringLiteral("sixteen"), 16},  {QStringLiteral("seventeen"), 17}, {QStringLiteral("eighteen"), 18},
            {QStringLiteral("nineteen"), 19}, {QStringLiteral("dreizehn"), 13}, {QStringLiteral("vierzehn"), 14},
            {timesLiteral(u"fünfzehn"), 15}, {QStringLiteral("sechzehn"), 16}, {QStringLiteral("siebzehn"), 17},
            {QStringLiteral("achtzehn"), 18}, {QStringLiteral("neunzehn"), 19}};
        static const Regex english(QStringLiteral("^(twenty|thirty|forty|fifty)(?:[-\\s]+(one|two|three|four|five|six|seven|eight|nine))?$"));
        static const Regex german(timesLiteral(u"^(?:(ein|zwei|drei|vier|fünf|sechs|sieben|acht|neun)und)?(zwanzig|dreißig|dreissig|vierzig|fünfzig)$"));
        if (teens.contains(lower)) {
            number = teens.value(lower);
        } else if (const std::optional<RegexMatch> m = english.firstMatch(lower)) {
            number = tens.value(m->captured(1)) + units.value(m->captured(2));
        } else if (const std::optional<RegexMatch> g = german.firstMatch(lower)) {
            number = tens.value(g->captured(2)) + units.value(g->captured(1));
        } else {
            return std::nullopt;
        }
    }
    if (number < 13 || number > 59)
        return std::nullopt;
    return number;
}

// A clock time said with its minutes ("seven forty", "sieben Uhr vierzig", "7:40", "7 40") with
// its minutes replaced by `minutes`, written as the time was; none where the time said no minutes
// or `minutes` could be an hour.
std::optional<QString> hourWithMinutes(const QString& clock, const QString& minutes)
{
    const std::optional<int> value = minutesOnly(minutes);
    if (!value)
        return std::nullopt;
    const bool spelled = !minutes.at(0).isDigit();
    static const Regex digits(QStringLiteral("^([01]?\\d|2[0-3])([:.]|[ \\t]+)[0-5]\\d$"));
    static const Regex withUhr(QStringLiteral("^(.+?\\s*uhr\\s+)\\S+$"), Regex::CaseInsensitive);
    static const Regex hourWord(QStringLiteral("^(") + timesHourWords() + QStringLiteral(")\\s+\\S.*$"), Regex::CaseInsensitive);
    if (const std::optional<RegexMatch> m = digits.firstMatch(clock)) {
        const QString written = spelled ? QString::number(*value) : minutes;
        return m->captured(1) + m->captured(2) + written;
    }
    if (const std::optional<RegexMatch> m = withUhr.firstMatch(clock))
        return m->captured(1) + minutes;
    if (const std::optional<RegexMatch> m = hourWord.firstMatch(clock))
        return m->captured(1) + QLatin1Char(' ') + minutes;
    return std::nullopt;
}

// Whether the corrected bare number goes on with the thing it counts ("for 7 o'clock, no, 3 pizzas
// for 8"): then it is no clock time, and the correction is the other rules'.
bool countsAThing(const RegexMatch& match)
{
    static const Regex nextWord(QStringLiteral("^\\s*(\\S+)"));
    const std::optional<RegexMatch> next = nextWord.firstMatch(match.subject.mid(match.end()));
    if (!next)
        return false;
    const QString token = correctionToken(next->captured(1));
    if (token.isEmpty() || opensOwnPhrase(token) || std::any_of(token.begin(), token.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    static const QSet<QString> timeWords{QStringLiteral("sharp"), QStringLiteral("tonight"), QStringLiteral("today"),
                                         QStringLiteral("tomorrow"), QStringLiteral("heute"), QStringLiteral("morgen"),
                                         QStringLiteral("ubermorgen"), QStringLiteral("please"), QStringLiteral("bitte")};
    return !timeWords.contains(token);
}

// What a matched pair of times becomes: the corrected time with its preposition and unit; nothing
// when the pair need be no time at all; an empty text when it is a correction whose kinds do not
// fit, which no rule may splice.
std::optional<QString> correctedTime(const RegexMatch& match)
{
    // The marker pattern holds no group of its own: a pattern that did would shift these.
    if (match.groupCount() != unitNew)
        qFatal("The time correction pattern has %d groups instead of %d", match.groupCount(), int(unitNew));
    SaidTime old = saidTime(match, lengthOld, clockOld, bareOld, unitOld);
    SaidTime now = saidTime(match, lengthNew, clockNew, bareNew, unitNew);
    const QString oldPrep = match.captured(prepOld);
    const QString newPrep = match.captured(prepNew);
    // Two numbers said one after the other are a clock time only where a preposition or a unit
    // says so ("at 9 15"); otherwise they are one value of another kind ("room 4 12", "12 50").
    if (oldPrep.isEmpty() && newPrep.isEmpty()) {
        static const Regex twoNumbers(QStringLiteral("^\\d+[ \\t]+\\d+$"));
        for (SaidTime* t : {&old, &now}) {
            if (t->kind == TimeKind::clock && t->unit.isEmpty() && twoNumbers.matches(t->value))
                t->kind = TimeKind::bare;
        }
    }
    // Without a preposition or a unit neither number need be a time ("chapter 4, no, 5"): that
    // is the generic rule's.
    if (old.kind == TimeKind::bare && now.kind == TimeKind::bare && oldPrep.isEmpty() && newPrep.isEmpty())
        return std::nullopt;
    if (now.kind == TimeKind::bare && countsAThing(match))
        return std::nullopt;
    const QString prep = newPrep.isEmpty() ? oldPrep : newPrep;
    const auto said = [&prep](const QString& words) { return prep.isEmpty() ? words : prep + QLatin1Char(' ') + words; };
    switch (now.kind) {
    case TimeKind::length:
        if (old.kind == TimeKind::clock && newPrep.isEmpty())
            return QString();
        return said(now.value);
    case TimeKind::clock:
        if (old.kind == TimeKind::length && newPrep.isEmpty())
            return QString();
        if (!now.unit.isEmpty())
            return said(now.value + QLatin1Char(' ') + now.unit);
        if (old.kind == TimeKind::clock && clockUnitCarries(old.unit, now))
            return said(now.value + QLatin1Char(' ') + old.unit);
        return said(now.value);
    case TimeKind::bare:
        if (old.kind == TimeKind::length) {
            const std::optional<QString> unit = lengthUnitFor(old.value, now.value);
            if (!unit)
                return QString();
            return said(now.value + QLatin1Char(' ') + *unit);
        }
        if (old.kind == TimeKind::clock) {
            // "at seven forty, sorry, forty five": a number that cannot be the hour corrects the
            // minutes, and the hour said first stays.
            if (const std::optional<QString> withHour = hourWithMinutes(old.value, now.value))
                return said(old.unit.isEmpty() ? *withHour : *withHour + QLatin1Char(' ') + old.unit);
            if (!isHour(now.value))
                return QString();
            return clockUnitCarries(old.unit, now) ? said(now.value + QLatin1Char(' ') + old.unit) : said(now.value);
        }
        return said(now.value);
    }
    return std::nullopt;
}

bool mayHoldSpokenTime(const QString& text)
{
    static const QStringList gateWords = QStringLiteral(
        "one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|twenty|thirty|forty|fifty|half|quarter|noon|midday|"
        "midnight|eins|zwei|drei|vier|fünf|sechs|sieben|acht|neun|zehn|elf|zwölf|zwanzig|halb|viertel|mittag")
                                             .split(QLatin1Char('|'));
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }) || mayContainAnyOf(text, gateWords);
}

// A day said with a clock time, corrected ("tomorrow at 9, no, Friday at 10", "on Monday at 5,
// sorry, Tuesday"): the corrected day with its own time, or with the first day's time when it
// names none. Groups: the preposition, the day and the " at <time>" of the first, then of the
// correction. Days corrected without a time on either side are the day rows' own.
const Regex& daysCorrectionRegex()
{
    static const Regex regex = [] {
        const QString day = timesLiteral(
            u"(?:(?:(?:this|next|the\\s+coming|coming)\\s+)?(?:monday|tuesday|wednesday|thursday|friday|saturday|sunday)|"
            u"(?:the\\s+)?day\\s+after\\s+tomorrow|tomorrow(?:\\s+(?:morning|afternoon|evening|night))?|tonight|today|"
            u"montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag|übermorgen|morgen|heute)");
        const QString h = QStringLiteral("(?:[01]?\\d|2[0-3]|") + timesHourWords() + QStringLiteral(")");
        const QString clock = QStringLiteral("(?:(?:a\\s+)?(?:half|quarter)\\s+(?:past|to)\\s+") + h + QStringLiteral("|(?:[01]?\\d|2[0-3])[:.][0-5]\\d|")
            + h + QStringLiteral("|noon|midnight)(?:\\s*(?:a\\.?\\s?m\\.?|p\\.?\\s?m\\.?|o['\u2019]?\\s?clock|uhr))?(?![\\p{L}\\p{N}])");
        const QString at = QStringLiteral("(\\s+(?:at|um|around|by)\\s+") + clock + QStringLiteral(")?");
        const QString prep = QStringLiteral("(?:(on|for|by|until|am|für|bis)\\s+)?");
        return makeConstantRegex(QStringLiteral("(?<![\\p{L}\\p{N}])") + prep + QStringLiteral("(") + day + QStringLiteral(")") + at
                                     + QStringLiteral("\\s*,?\\s*") + canonicalMarkerPattern() + QStringLiteral("\\s*,?\\s*") + prep
                                     + QStringLiteral("(") + day + QStringLiteral(")") + at + QStringLiteral("(?![\\p{L}\\p{N}])")
                                     + closingCommaOfCorrection(),
                                 Regex::CaseInsensitive);
    }();
    return regex;
}

std::optional<QString> correctedDay(const RegexMatch& match)
{
    if (match.groupCount() != 6)
        qFatal("The day correction pattern has %d groups instead of 6", match.groupCount());
    if (!match.hasGroup(3) && !match.hasGroup(6))
        return std::nullopt;
    static const Regex weekday(QStringLiteral("(?:day|tag)$"), Regex::CaseInsensitive);
    const QString day = match.captured(5);
    // "on" and "am" go with a weekday, not with "tomorrow".
    QString prep = match.captured(4);
    if (prep.isEmpty() && weekday.matches(day) && !day.contains(QLatin1Char(' ')))
        prep = match.captured(1);
    const QString time = match.hasGroup(6) ? match.captured(6) : match.captured(3);
    return (prep.isEmpty() ? QString() : prep + QLatin1Char(' ')) + day + time;
}

}  // namespace

QString applySpokenTimeCorrections(const QString& text)
{
    if (!mayHoldSpokenTime(text))
        return text;
    const QString days = TextTools::replaceEachMatch(daysCorrectionRegex(), text, correctedDay);
    return TextTools::replaceEachMatch(timesCorrectionRegex(), days, [](const RegexMatch& match) -> std::optional<QString> {
        const std::optional<QString> corrected = correctedTime(match);
        // A pair of times whose kinds do not fit is left as said.
        if (corrected && corrected->isEmpty())
            return std::nullopt;
        return corrected;
    });
}

bool holdsTimeCorrectionLeftAsSaid(const QString& text)
{
    if (!mayHoldSpokenTime(text))
        return false;
    for (const RegexMatch& match : timesCorrectionRegex().allMatches(text)) {
        if (const std::optional<QString> corrected = correctedTime(match); corrected && corrected->isEmpty())
            return true;
    }
    return false;
}

}  // namespace ploxen::SelfCorrectionResolver
