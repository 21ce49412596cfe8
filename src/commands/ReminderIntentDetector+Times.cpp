// The English time stage of the reminder parser: clock times ("at 5 pm", "at 17:30", "at noon",
// "at half past 6", "at quarter to 5"), days ("tomorrow", "tonight", "on Thursday"), parts of a day
// ("tomorrow morning", "this evening") and spoken lengths ("in an hour", "in 2 hours and 15
// minutes"), wherever they stand in the sentence. The time phrases leave the reminder's wording.

#include "commands/ReminderIntentDetector.h"

#include "commands/ReminderSpokenTimes.h"

#include "commands/SpokenDuration.h"
#include "platform/Regex.h"
#include "text/DictationRepairMarkerPolicy.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <vector>

namespace ploxen {

namespace reminderSpokenTimes {

// Hours of the parts of a day that name no clock time.
constexpr int kMorningHour = 9;
constexpr int kAfternoonHour = 15;
constexpr int kEveningHour = 19;
constexpr int kNightHour = 21;
// "today" without a clock time, as the other languages' "aujourd'hui" and "hoy".
constexpr double kSpokenTodaySeconds = 5400;
// "tonight at 1", "at 12 at night": the small hours belong to the night that starts today.
constexpr int kLastHourOfTheNight = 4;
// The first hour of the working day, which a bare hour on a named day falls in.
constexpr int kFirstWorkingHour = 7;

PartOfDay partNamed(const QString& word)
{
    if (word == u"morning")
        return PartOfDay::morning;
    if (word == u"afternoon")
        return PartOfDay::afternoon;
    if (word == u"evening")
        return PartOfDay::evening;
    if (word == u"night" || word == u"tonight")
        return PartOfDay::night;
    return PartOfDay::none;
}

int hourOf(PartOfDay part)
{
    switch (part) {
    case PartOfDay::morning: return kMorningHour;
    case PartOfDay::afternoon: return kAfternoonHour;
    case PartOfDay::evening: return kEveningHour;
    case PartOfDay::night: return kNightHour;
    case PartOfDay::none: break;
    }
    return kMorningHour;
}

int hourOnTheClock(const SpokenClock& clock, PartOfDay part)
{
    int hour = clock.hour;
    const bool twelveHour = !clock.fixed && hour >= 1 && hour <= 12;
    Meridiem meridiem = clock.meridiem;
    if (meridiem == Meridiem::none && twelveHour) {
        if (part == PartOfDay::night && (hour == 12 || hour <= kLastHourOfTheNight))
            // "half past 12 at night" is 00:30, "tonight at 1" 01:00.
            meridiem = Meridiem::am;
        else if (part == PartOfDay::afternoon || part == PartOfDay::evening || part == PartOfDay::night)
            meridiem = Meridiem::pm;
        else if (part == PartOfDay::morning)
            meridiem = Meridiem::am;
    }
    if (meridiem == Meridiem::pm && hour < 12)
        hour += 12;
    if (meridiem == Meridiem::am && hour == 12)
        hour = 0;
    return hour;
}

const QString& weekdayAlternatives()
{
    static const QString words = QStringLiteral("monday|tuesday|wednesday|thursday|friday|saturday|sunday");
    return words;
}

int weekdayNumber(const QString& word)
{
    static const QStringList days = weekdayAlternatives().split(u'|');
    return static_cast<int>(days.indexOf(word)) + 1;
}

namespace {

Meridiem meridiemOf(const QString& word)
{
    QString w = word;
    w.remove(u' ');
    if (w == u"am")
        return Meridiem::am;
    if (w == u"pm")
        return Meridiem::pm;
    return Meridiem::none;
}

// Cuts the first match of `pattern` out of `body` (a space stands where it was) and returns it.
std::optional<RegexMatch> take(const Regex& pattern, QString& body)
{
    std::optional<RegexMatch> match = pattern.firstMatch(body);
    if (!match)
        return std::nullopt;
    const RegexMatch found = *match;
    body = body.left(found.start()) + QStringLiteral(" ") + body.mid(found.end());
    return found;
}

QDateTime localAt(const QDate& day, int hour, int minute, const QTimeZone& zone)
{
    return QDateTime(day, QTime(hour, minute), zone);
}

// "January" or "Jan" (a dot after it was already turned into a blank).
const QString& monthAlternatives()
{
    static const QString words = QStringLiteral(
        "january|february|march|april|may|june|july|august|september|october|november|december"
        "|jan|feb|mar|apr|jun|jul|aug|sept|sep|oct|nov|dec");
    return words;
}

int monthNumber(const QString& word)
{
    static const QStringList months = QStringLiteral("jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec").split(u'|');
    return static_cast<int>(months.indexOf(word.left(3))) + 1;
}

// The ordinal words of the days of a month; "twenty" and "thirty" are already digits
// ("20-fifth", "30 first").
constexpr std::array<const char16_t*, 19> kOrdinalWords = {
    u"first",      u"second",     u"third",      u"fourth",     u"fifth",     u"sixth",      u"seventh",
    u"eighth",     u"ninth",      u"tenth",      u"eleventh",   u"twelfth",   u"thirteenth", u"fourteenth",
    u"fifteenth",  u"sixteenth",  u"seventeenth", u"eighteenth", u"nineteenth",
};

const QString& ordinalDayPattern()
{
    static const QString pattern = [] {
        QStringList words;
        for (const char16_t* word : kOrdinalWords)
            words << QString::fromUtf16(word);
        return QStringLiteral("(?:(?:20|30)[\\s-]+)?(?:") + words.join(u'|') + QStringLiteral(")|twentieth|thirtieth");
    }();
    return pattern;
}

// 5 for "5th", "5" or "fifth", 25 for "20-fifth"; 0 for no day of a month.
int dayOfMonthSaid(const QString& words)
{
    static const Regex numbered(QStringLiteral("^(\\d{1,2})(?:st|nd|rd|th)?$"));
    static const Regex tens(QStringLiteral("^(20|30)[\\s-]+(\\S+)$"));
    int day = 0;
    if (const auto m = numbered.firstMatch(words)) {
        day = m->captured(1).toInt();
    } else if (words == u"twentieth") {
        day = 20;
    } else if (words == u"thirtieth") {
        day = 30;
    } else {
        QString ordinal = words;
        if (const auto t = tens.firstMatch(words)) {
            day = t->captured(1).toInt();
            ordinal = t->captured(2);
        }
        const auto* at = std::find_if(kOrdinalWords.begin(), kOrdinalWords.end(),
                                      [&ordinal](const char16_t* word) { return ordinal == QString::fromUtf16(word); });
        if (at == kOrdinalWords.end() || (day > 0 && at - kOrdinalWords.begin() >= 9))
            return 0;
        day += static_cast<int>(at - kOrdinalWords.begin()) + 1;
    }
    return day >= 1 && day <= 31 ? day : 0;
}

// The days a date of the month said falls on from `today` on, in order: this month's and the
// next months' (or this year's and the next years'), only the ones the calendar has.
std::vector<QDate> datesOf(const Found& found, const QDate& today)
{
    // Enough for the 31st after a run of shorter months and for the next 29 February.
    constexpr int kMonthsLooked = 14;
    constexpr int kYearsLooked = 9;
    constexpr std::size_t kDatesKept = 2;
    std::vector<QDate> dates;
    if (found.month == 0) {
        const QDate first(today.year(), today.month(), 1);
        for (int ahead = 0; ahead < kMonthsLooked && dates.size() < kDatesKept; ++ahead) {
            const QDate month = first.addMonths(ahead);
            const QDate day(month.year(), month.month(), found.dayOfMonth);
            if (day.isValid() && day >= today)
                dates.push_back(day);
        }
    } else {
        for (int ahead = 0; ahead < kYearsLooked && dates.size() < kDatesKept; ++ahead) {
            const QDate day(today.year() + ahead, found.month, found.dayOfMonth);
            if (day.isValid() && day >= today)
                dates.push_back(day);
        }
    }
    return dates;
}

}  // namespace

#define PLOXEN_MERIDIEM "(am|pm|a m|p m)"
// "Friday's appointment", "tomorrow's agenda": a day with its possessive belongs to the wording.
#define PLOXEN_NOT_POSSESSIVE "(?!\\s*['\u2019]s\\b)"

Found takeTimes(QString& body)
{
    Found found;
    const QString duration = SpokenDuration::pattern();
    static const Regex relativeIn(QStringLiteral("\\b(?:in|within|after)\\s+(") + duration + QStringLiteral(")"));
    static const Regex relativeFromNow(QStringLiteral("\\b(") + duration + QStringLiteral(")\\s+from\\s+now\\b"));
    // "set a reminder for 10 minutes": a length right after the cue.
    static const Regex relativeFor(QStringLiteral("^\\s*for\\s+(") + duration + QStringLiteral(")"));

    static const Regex afterTomorrow(QStringLiteral("\\b(?:(?:for|on|by)\\s+)?(?:the\\s+)?day\\s+after\\s+tomorrow\\b" PLOXEN_NOT_POSSESSIVE));
    static const Regex tomorrow(QStringLiteral(
        "\\b(?:(?:for|on|by)\\s+)?tomorrow" PLOXEN_NOT_POSSESSIVE "(?:\\s+(morning|afternoon|evening|night|noon|midday))?\\b"));
    static const Regex tonight(QStringLiteral("\\b(?:(?:for|by)\\s+)?tonight\\b" PLOXEN_NOT_POSSESSIVE));
    static const Regex weekday(QStringLiteral("\\b(?:(?:for|on|by)\\s+)?(?:(?:this|next|the\\s+coming|coming)\\s+)?(")
                               + weekdayAlternatives()
                               + QStringLiteral(")" PLOXEN_NOT_POSSESSIVE "(?:\\s+(morning|afternoon|evening|night))?\\b"));
    // "on January 5th", "January the 5th", "on the 5th of January", "5 January", "on the 5th",
    // "on the twenty-fifth": a day of the month, with or without its month.
    const QString day = QStringLiteral("(\\d{1,2}(?:st|nd|rd|th)?|") + ordinalDayPattern() + QStringLiteral(")");
    const QString ordinalDay = QStringLiteral("(\\d{1,2}(?:st|nd|rd|th)|") + ordinalDayPattern() + QStringLiteral(")");
    static const Regex monthThenDay(QStringLiteral("\\b(?:(?:for|on|by)\\s+)?(?:the\\s+)?(") + monthAlternatives()
                                    + QStringLiteral(")\\s+(?:the\\s+)?") + day + QStringLiteral("(?!\\s*(?::|am\\b|pm\\b|a m\\b|p m\\b|o\\s?'?\\s?clock))\\b"));
    static const Regex dayThenMonth(QStringLiteral("\\b(?:(?:for|on|by)\\s+)?(?:the\\s+)?") + day + QStringLiteral("\\s+(?:of\\s+)?(")
                                    + monthAlternatives() + QStringLiteral(")\\b"));
    // "on the 5th", "on Friday the 8th", "Friday the 8th".
    static const Regex dayAlone(QStringLiteral("\\b(?:(?:on|for|by)\\s+(?:(?:") + weekdayAlternatives() + QStringLiteral(")\\s+)?|(?:")
                                + weekdayAlternatives() + QStringLiteral(")\\s+)the\\s+") + ordinalDay + QStringLiteral("\\b(?!\\s+(?:of\\s+)?(?:") + monthAlternatives()
                                + QStringLiteral(")\\b)(?!\\s+(?:floor|time|half|quarter|round|try|attempt|place|row|draft|version|one|week|day|month|year)s?\\b)"));
    // "next week on Wednesday", "on Wednesday next week", "Wednesday of next week".
    static const Regex nextWeekThenWeekday(QStringLiteral("\\b(?:(?:for|by)\\s+)?next\\s+week\\s+(?:on\\s+)?(") + weekdayAlternatives()
                                           + QStringLiteral(")" PLOXEN_NOT_POSSESSIVE "(?:\\s+(morning|afternoon|evening|night))?\\b"));
    static const Regex weekdayThenNextWeek(QStringLiteral("\\b(?:(?:for|on|by)\\s+)?(") + weekdayAlternatives()
                                           + QStringLiteral(")(?:\\s+(morning|afternoon|evening|night))?\\s+(?:of\\s+|in\\s+)?next\\s+week\\b"));
    static const Regex today(QStringLiteral("\\b(?:(?:for|by)\\s+)?(?:later\\s+)?today\\b" PLOXEN_NOT_POSSESSIVE));
    static const Regex part(QStringLiteral("\\b(?:(?:for|by)\\s+)?(?:(this)|in\\s+the)\\s+(morning|afternoon|evening)\\b|\\bat\\s+(night)\\b"));

    static const Regex colonClock(QStringLiteral("\\b(?:(?:at|for|by|around)\\s+)?(\\d{1,2}):(\\d{2})(?:\\s*" PLOXEN_MERIDIEM ")?\\b"));
    static const Regex meridiemClock(QStringLiteral(
        "\\b(?:(?:at|for|by|around)\\s+)?(\\d{1,2})(?:\\s+(\\d{2}))?\\s*" PLOXEN_MERIDIEM "\\b"));
    static const Regex oclock(QStringLiteral("\\b(?:(?:at|for|by|around)\\s+)?(\\d{1,2})\\s*o\\s?'?\\s?clock(?:\\s*" PLOXEN_MERIDIEM ")?\\b"));
    static const Regex pastOrTo(QStringLiteral(
        "\\b(?:(?:at|for|by|around)\\s+)?(?:a\\s+)?(half|quarter)\\s+(past|after|to|before|till)\\s+(\\d{1,2})(?:\\s*" PLOXEN_MERIDIEM ")?\\b"));
    static const Regex minutesPastOrTo(QStringLiteral(
        "\\b(?:at|by|around)\\s+(\\d{1,2})\\s+(?:minutes?\\s+)?(past|after|to|before|till)\\s+(\\d{1,2})(?:\\s*" PLOXEN_MERIDIEM ")?\\b"));
    static const Regex noon(QStringLiteral("\\b(?:(?:at|for|by|around)\\s+)?(noon|midday|midnight)\\b"));
    // "at 12 noon", "12 o'clock midnight": the hour said with the word for it.
    static const Regex twelveNoon(QStringLiteral(
        "\\b(?:(?:at|for|by|around)\\s+)?12\\s+(?:o\\s?'?\\s?clock\\s+)?(noon|midday|midnight)\\b"));
    // "at 9", "at 12 30" (said "twelve thirty").
    static const Regex bareHour(QStringLiteral("\\b(?:at|by|around)\\s+(\\d{1,3})(?:\\s+([0-5]\\d))?\\b"));

    if (auto m = take(relativeIn, body))
        found.relativeSeconds = SpokenDuration::seconds(m->captured(1));
    else if (auto m2 = take(relativeFromNow, body))
        found.relativeSeconds = SpokenDuration::seconds(m2->captured(1));
    else if (auto m3 = take(relativeFor, body))
        found.relativeSeconds = SpokenDuration::seconds(m3->captured(1));

    const auto dateSaid = [&found](const QString& dayWords, const QString& monthWord, const RegexMatch& m) {
        found.day = DayKind::date;
        found.dayOfMonth = dayOfMonthSaid(dayWords);
        found.month = monthWord.isEmpty() ? 0 : monthNumber(monthWord);
        // "on February 30th" is no day of any year (2028 has a 29 February).
        constexpr int kLeapYear = 2028;
        if (found.dayOfMonth == 0 || (found.month != 0 && !QDate(kLeapYear, found.month, found.dayOfMonth).isValid()))
            found.unread = m.captured(0).trimmed();
    };
    if (auto d = take(monthThenDay, body)) {
        dateSaid(d->captured(2), d->captured(1), *d);
    } else if (auto d2 = take(dayThenMonth, body)) {
        dateSaid(d2->captured(1), d2->captured(2), *d2);
    } else if (auto d3 = take(dayAlone, body)) {
        dateSaid(d3->captured(1), QString(), *d3);
    }
    if (found.day == DayKind::date) {
        // "on Friday the 8th": the date decides; its weekday leaves the wording.
        take(weekday, body);
    } else if (take(afterTomorrow, body)) {
        found.day = DayKind::afterTomorrow;
    } else if (auto t = take(tomorrow, body)) {
        found.day = DayKind::tomorrow;
        if (t->hasGroup(1)) {
            const QString word = t->captured(1);
            if (word == u"noon" || word == u"midday")
                found.clock = SpokenClock{12, 0, Meridiem::none, true};
            else
                found.part = partNamed(word);
        }
    } else if (take(tonight, body)) {
        found.day = DayKind::today;
        found.tonight = true;
        found.part = PartOfDay::evening;
    } else if (std::optional<RegexMatch> w = take(nextWeekThenWeekday, body); w || (w = take(weekdayThenNextWeek, body)) || (w = take(weekday, body))) {
        found.day = DayKind::weekday;
        found.weekday = weekdayNumber(w->captured(1));
        found.nextWeek = w->captured(0).contains(QLatin1String("next week"));
        if (w->hasGroup(2))
            found.part = partNamed(w->captured(2));
    } else if (take(today, body)) {
        found.day = DayKind::today;
    }
    if (found.part == PartOfDay::none) {
        if (auto p = take(part, body)) {
            found.part = partNamed(p->hasGroup(2) ? p->captured(2) : p->captured(3));
            // "this morning", "this evening" name a part of today: an hour of it already past is
            // past, as "today at 7" is, never the same hour tomorrow. "in the morning" and "at
            // night" name the next one.
            if (found.day == DayKind::none && p->hasGroup(1))
                found.day = DayKind::today;
        }
    }

    const auto clockAt = [&found](int hour, int minute, const RegexMatch& m, int meridiemGroup) {
        if (hour > 23 || minute > 59) {
            found.unread = m.captured(0).trimmed();
            return;
        }
        found.clock = SpokenClock{hour, minute, m.hasGroup(meridiemGroup) ? meridiemOf(m.captured(meridiemGroup)) : Meridiem::none};
    };
    if (found.clock) {
        // "tomorrow noon" named it already.
    } else if (auto twelve = take(twelveNoon, body)) {
        found.clock = SpokenClock{twelve->captured(1) == u"midnight" ? 0 : 12, 0, Meridiem::none, true};
    } else if (auto c = take(colonClock, body)) {
        clockAt(c->captured(1).toInt(), c->captured(2).toInt(), *c, 3);
    } else if (auto c2 = take(pastOrTo, body)) {
        const int minutes = c2->captured(1) == u"half" ? 30 : 15;
        const bool past = c2->captured(2) == u"past" || c2->captured(2) == u"after";
        int hour = c2->captured(3).toInt();
        if (hour < 1 || hour > 12) {
            found.unread = c2->captured(0).trimmed();
        } else {
            if (!past)
                hour = hour == 1 ? 12 : hour - 1;
            clockAt(hour, past ? minutes : 60 - minutes, *c2, 4);
        }
    } else if (auto c3 = take(minutesPastOrTo, body)) {
        const int minutes = c3->captured(1).toInt();
        const bool past = c3->captured(2) == u"past" || c3->captured(2) == u"after";
        int hour = c3->captured(3).toInt();
        if (hour < 1 || hour > 12 || minutes < 1 || minutes > 59) {
            found.unread = c3->captured(0).trimmed();
        } else {
            if (!past)
                hour = hour == 1 ? 12 : hour - 1;
            clockAt(hour, past ? minutes : 60 - minutes, *c3, 4);
        }
    } else if (auto c4 = take(meridiemClock, body)) {
        clockAt(c4->captured(1).toInt(), c4->hasGroup(2) ? c4->captured(2).toInt() : 0, *c4, 3);
        if (found.clock && (found.clock->hour == 0 || found.clock->hour > 12) && found.clock->meridiem != Meridiem::none) {
            // "13 pm" is 13:00, "0 am" midnight: the 24-hour number decides.
            found.clock->meridiem = Meridiem::none;
        }
    } else if (auto c5 = take(oclock, body)) {
        clockAt(c5->captured(1).toInt(), 0, *c5, 2);
    } else if (auto n = take(noon, body)) {
        found.clock = SpokenClock{n->captured(1) == u"midnight" ? 0 : 12, 0, Meridiem::none, true};
    } else if (auto b = take(bareHour, body)) {
        clockAt(b->captured(1).toInt(), b->hasGroup(2) ? b->captured(2).toInt() : 0, *b, 99);
    }
    return found;
}

#undef PLOXEN_MERIDIEM
#undef PLOXEN_NOT_POSSESSIVE

std::optional<QString> leftoverTimeWords(const QString& wording)
{
    static const Regex leftover(QStringLiteral(
        "\\b(?:at|by|around)\\s+\\d+\\S*|\\b\\d{1,2}(?::\\d{2})?\\s*(?:am|pm|o'?clock)\\b|\\b\\d{1,2}:\\d{2}\\b"
        "|\\b(?:tomorrow|tonight|noon|midnight)\\b"
        "|\\b(?:next|this|coming)\\s+(?:week|weekend|month|year)\\b|\\b(?:on|at)\\s+the\\s+weekend\\b"
        "|\\bon\\s+(?:the\\s+)?\\d{1,2}(?:st|nd|rd|th)?\\b"
        "|\\b(?:in|within|after)\\s+(?:\\d+|an?|a\\s+few|a\\s+couple\\s+of|couple\\s+of|few|several)\\s+"
        "(?:days?|weeks?|months?|years?|hours?|minutes?|mins?|seconds?|secs?)\\b"
        "|\\b(?:in|within)\\s+(?:a\\s+)?(?:bit|while|moment|little\\s+while)\\b"
        // "later" as a time ("remind me later to ...", "... to call mom later"), not as a word of
        // the wording ("the later train").
        "|(?:^|\\s)later(?:\\s+on)?(?=\\s*$|\\s+(?:to|and|that|about)\\b)"
        "|\\b(?:at|around|by|after)\\s+(?:lunch|lunchtime|dinner|dinnertime|breakfast|sunset|sunrise|dawn|dusk)\\b"));
    if (const auto m = leftover.firstMatch(wording))
        return m->captured(0).trimmed();
    return std::nullopt;
}

QString cleanedWording(QString wording)
{
    static const Regex spaces(QStringLiteral("\\s+"));
    static const Regex leadingConnector(QStringLiteral("^(?:to|that|about|for|of|and|then)\\s+"));
    static const Regex trailingConnector(QStringLiteral("\\s+(?:and|then|to|at|on|by|for)$"));
    wording = spaces.replace(wording, QStringLiteral(" "));
    QString previous;
    while (previous != wording) {
        previous = wording;
        wording = ReminderIntentDetector::cleanup(wording);
        wording = leadingConnector.replace(wording, QString());
        wording = trailingConnector.replace(wording, QString());
    }
    return wording;
}

bool leavesNoWording(const QString& cleaned)
{
    static const Regex lone(QStringLiteral("^(?:to|for|at|on|by|and|then|please|about|of|every|each)?$"));
    return lone.matches(cleaned);
}

std::optional<QString> wakeUpWording(const Cue& cue, const QString& wording, bool saysLength, bool saysNothingElse)
{
    if (cue.called.isEmpty())
        return wording;
    if (saysLength && !cue.takesLength)
        return std::nullopt;
    return saysNothingElse ? cue.called : wording;
}

void wakeUpInTheMorning(const Cue& cue, Found& found)
{
    if (cue.called.isEmpty() || !found.clock || found.clock->fixed || found.clock->meridiem != Meridiem::none || found.tonight
        || found.part != PartOfDay::none || found.clock->hour < 1 || found.clock->hour > 11)
        return;
    found.part = PartOfDay::morning;
}

std::optional<TimeAlone> englishTimeAlone(const QString& normalized, Date now, const QTimeZone& zone)
{
    const std::optional<Cue> cue = englishCue(normalized);
    // A wake-up names what it is for.
    if (!cue || !cue->before.isEmpty() || !cue->called.isEmpty())
        return std::nullopt;
    QString wording = cue->wording;
    const std::optional<Repeat> repeat = repeatIn(wording);
    if (repeat)
        wording = wording.left(repeat->start) + QStringLiteral(" ") + wording.mid(repeat->end);
    const Found found = takeTimes(wording);
    if ((!namesTime(found) && !found.unread && !repeat) || !leavesNoWording(cleanedWording(wording)))
        return std::nullopt;
    TimeAlone alone{cue->wording.trimmed(), std::nullopt};
    if (!repeat && !found.unread)
        alone.at = momentOf(found, now, zone).at;
    return alone;
}

bool isOnlyTimeWords(const QString& wording)
{
    QString english = wording;
    const Found found = takeTimes(english);
    if ((namesTime(found) || found.unread) && leavesNoWording(cleanedWording(english)))
        return true;
    QString german = SpokenDuration::withGermanNumbers(wording);
    const Found gefunden = takeGermanTimes(german);
    return (namesTime(gefunden) || gefunden.unread) && leavesNoGermanWording(cleanedGermanWording(german));
}

std::optional<Cue> englishCue(const QString& normalized)
{
    // The plain requests (ReminderCommandTable hands every other shape of them over as one).
    static const Regex remindMe(QStringLiteral("^\\s*remind\\s+me\\s+(.+?)\\s*$"));
    static const Regex setReminder(QStringLiteral("^\\s*set\\s+a\\s+reminder\\s+(.+?)\\s*$"));
    static const Regex reminder(QStringLiteral("^\\s*reminder\\s+(.+?)\\s*$"));
    static const Regex rememberTo(QStringLiteral("^\\s*remember\\s+to\\s+(.+?)\\s*$"));
    static const Regex cueInside(QStringLiteral("^\\s*(.+?)\\s+remind\\s+me\\s+(.+?)\\s*$"));
    // A wake-up at a time is the reminder at that time: "wake me up at 7", "set an alarm for 6:30".
    static const Regex wakeMe(QStringLiteral(
        "^\\s*(?:(?:hey|ok|okay|please)\\s+)*(?:(?:can|could|would|will)\\s+you\\s+)?(?:please\\s+)?wake\\s+(?:me|us)(?:\\s+up)?\\s+(.+?)\\s*$"));
    static const Regex setAlarm(QStringLiteral(
        "^\\s*(?:(?:hey|ok|okay|please)\\s+)*(?:(?:can|could|would|will)\\s+you\\s+)?(?:please\\s+)?"
        "(?:set|make|put|create|schedule)\\s+(?:me\\s+|us\\s+)?(?:(?:a|an|my|the|1)\\s+)?(?:new\\s+)?(?:wake-?up\\s+)?alarm\\s+(.+?)\\s*$"));
    // An alarm is set "for" the hour it rings at ("set an alarm for 7 tomorrow"): a bare hour
    // after the "for" is its clock time, as "at 7" says; a length there ("for 20 minutes", "for
    // one and a half hours") stays the length.
    static const Regex forTheHour(QStringLiteral(
        "^for\\s+(?=(?:[01]?\\d|2[0-3]|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)(?:[:.]\\d{2})?\\b"
        "(?!\\s*(?:and\\s+a\\s+half\\s+)?(?:minutes?|mins?|hours?|hrs?|seconds?|secs?)\\b))"));
    const auto atTheHour = [](const QString& wording) { return forTheHour.replaceFirst(wording, QStringLiteral("at ")); };
    // "set a reminder for 6 this evening": an hour with the part of the day it falls in is the
    // reminder's clock time, as "at 6 this evening" is.
    static const Regex forTheHourOfAPart(QStringLiteral(
        "^for\\s+(?=(?:[01]?\\d|2[0-3]|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)(?:[:.]\\d{2})?\\s+"
        "(?:this\\s+(?:morning|afternoon|evening)|tonight|in\\s+the\\s+(?:morning|afternoon|evening)|at\\s+night)\\b)"));
    if (const auto m = wakeMe.firstMatch(normalized))
        return Cue{atTheHour(m->captured(1)), QString(), QStringLiteral("Alarm"), true};
    if (const auto m = setAlarm.firstMatch(normalized))
        return Cue{atTheHour(m->captured(1)), QString(), QStringLiteral("Alarm"), false};
    for (const Regex* pattern : {&remindMe, &setReminder, &reminder, &rememberTo}) {
        if (const auto m = pattern->firstMatch(normalized))
            return Cue{forTheHourOfAPart.replaceFirst(m->captured(1), QStringLiteral("at ")), QString()};
    }
    if (const auto m = cueInside.firstMatch(normalized))
        return Cue{m->captured(2), m->captured(1)};
    return std::nullopt;
}

}  // namespace reminderSpokenTimes

namespace {

// The self-correction markers people say between a time and the one they meant ("no", "sorry",
// "actually", "i mean", "wait") with the words that carry the new value ("make that", "make it",
// "change that to"), as one run of words. Between two time phrases even the weak markers ("no",
// "actually") are corrections: the two phrases are the evidence.
const QString& correctionRunPattern()
{
    static const QString pattern = [] {
        QStringList words = DictationRepairMarkerPolicy::correctionMarkersByLanguage().front();
        words << QStringLiteral("i meant") << QStringLiteral("make that") << QStringLiteral("make it")
              << QStringLiteral("change that to") << QStringLiteral("change it to") << QStringLiteral("let's say")
              << QStringLiteral("lets say") << QStringLiteral("nope") << QStringLiteral("oops") << QStringLiteral("oh");
        std::stable_sort(words.begin(), words.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        QStringList escaped;
        for (const QString& word : words)
            escaped << Regex::escapedPattern(word);
        return QStringLiteral("(?:(?:or\\s+)?(?:") + escaped.join(u'|') + QStringLiteral(")\\s+)+");
    }();
    return pattern;
}

#define PLOXEN_CORRECTED_CLOCK                                                                                  \
    "(?:(?:a\\s+)?(?:half|quarter)\\s+(?:past|after|to|before|till)\\s+\\d{1,2}(?:\\s*(?:am|pm|a m|p m))?"             \
    "|\\d{1,2}\\s+(?:minutes?\\s+)?(?:past|after|to|before|till)\\s+\\d{1,2}(?:\\s*(?:am|pm|a m|p m))?"              \
    "|(?:12\\s+)?(?:noon|midday|midnight)"                                                                       \
    "|\\d{1,2}(?::\\d{2}|\\s+[0-5]\\d)?(?:\\s*(?:am|pm|a m|p m|o\\s?'?\\s?clock))?)"

// A time phrase said again with its correction: the later one stands, with the am or pm of the
// first when it names none ("at 5 pm, no, 6" is 18:00). Group 1 the preposition, 2 the first
// clock, 3 the corrected one.
QString withCorrectedClock(const QString& text)
{
    static const Regex corrected(QStringLiteral("\\b(at|for|by|around)\\s+(" PLOXEN_CORRECTED_CLOCK ")\\s+")
                                 + correctionRunPattern()
                                 + QStringLiteral("(?:(?:at|for|by|around)\\s+)?(" PLOXEN_CORRECTED_CLOCK ")(?![\\d:])\\b"));
    static const Regex meridiem(QStringLiteral("\\b(am|pm|a m|p m)$"));
    static const Regex namesItsHalf(QStringLiteral("\\b(?:am|pm|a m|p m|noon|midday|midnight|o\\s?'?\\s?clock)\\b"));
    const std::optional<RegexMatch> m = corrected.firstMatch(text);
    if (!m)
        return text;
    QString clock = m->captured(3);
    if (const auto half = meridiem.firstMatch(m->captured(2)); half && !namesItsHalf.firstMatch(clock))
        clock += QStringLiteral(" ") + half->captured(1);
    return text.left(m->start()) + m->captured(1) + QStringLiteral(" ") + clock + text.mid(m->end());
}

// "in 10 minutes, no, 15 minutes", "in 10, sorry, 15 minutes", "in 10 minutes, make that 15":
// the later length stands, with the unit of the other when it names none.
QString withCorrectedLength(const QString& text)
{
    static const QString duration = QStringLiteral("(?:") + SpokenDuration::pattern() + QStringLiteral("|\\d+)");
    static const Regex corrected(QStringLiteral("\\b(in|within|after)\\s+(") + duration + QStringLiteral(")\\s+")
                                 + correctionRunPattern() + QStringLiteral("(?:(?:in|within|after)\\s+)?(") + duration
                                 + QStringLiteral(")(?![\\d:])\\b"));
    static const Regex bareNumber(QStringLiteral("^\\d+$"));
    static const Regex unit(QStringLiteral("\\b(seconds?|secs?|minutes?|mins?|hours?|hrs?)$"));
    // A length said as a number or "an" and its unit lends that unit; half or a quarter of an
    // hour is counted in minutes ("in half an hour, no, 45" is 45 minutes, not hours).
    static const Regex counted(QStringLiteral("^(?:\\d+|an?)\\s+(seconds?|secs?|minutes?|mins?|hours?|hrs?)$"));
    static const Regex partOfAnHour(QStringLiteral("^(?:half|(?:a\\s+)?quarter(?:\\s+of)?)\\s+an\\s+hour$"));
    const std::optional<RegexMatch> m = corrected.firstMatch(text);
    if (!m)
        return text;
    QString length = m->captured(3);
    if (bareNumber.matches(length)) {
        if (const std::optional<RegexMatch> named = counted.firstMatch(m->captured(2)))
            length += QStringLiteral(" ") + named->captured(1);
        else if (partOfAnHour.matches(m->captured(2)))
            length += QStringLiteral(" minutes");
        else
            return text;
    } else if (bareNumber.matches(m->captured(2)) && !unit.firstMatch(length)) {
        return text;
    }
    return text.left(m->start()) + m->captured(1) + QStringLiteral(" ") + length + text.mid(m->end());
}

// "tomorrow, no, Friday", "on Monday, sorry, Tuesday", "tomorrow at 9, no, Friday at 10": the
// later day stands, with its own time or the first day's.
QString withCorrectedDay(const QString& text)
{
    static const QString day = QStringLiteral("(?:(?:(?:this|next|the\\s+coming|coming)\\s+)?(?:")
                               + reminderSpokenTimes::weekdayAlternatives()
                               + QStringLiteral(")|tomorrow|today|tonight|(?:the\\s+)?day\\s+after\\s+tomorrow)"
                                                "(?:\\s+(?:morning|afternoon|evening|night))?");
    static const QString at = QStringLiteral("(\\s+(?:at|around|by)\\s+" PLOXEN_CORRECTED_CLOCK ")?");
    static const Regex corrected(QStringLiteral("\\b(?:(on|for|by)\\s+)?(") + day + QStringLiteral(")") + at + QStringLiteral("\\s+")
                                 + correctionRunPattern() + QStringLiteral("(?:(on|for|by)\\s+)?(") + day + QStringLiteral(")") + at
                                 + QStringLiteral("\\b(?!\\s*['\u2019]s\\b)"));
    const std::optional<RegexMatch> m = corrected.firstMatch(text);
    if (!m)
        return text;
    const QString preposition = m->hasGroup(4) ? m->captured(4) : m->hasGroup(1) ? m->captured(1) : QString();
    const QString time = m->hasGroup(6) ? m->captured(6) : m->captured(3);
    const QString replacement = (preposition.isEmpty() ? QString() : preposition + QStringLiteral(" ")) + m->captured(5) + time;
    return text.left(m->start()) + replacement + text.mid(m->end());
}

// "at 4 pm, no, in 20 minutes", "in an hour, sorry, at 5": a clock time corrected into a length
// or back; the later one stands with its own preposition.
QString withCorrectedKind(const QString& text)
{
    static const QString duration = QStringLiteral("(?:") + SpokenDuration::pattern() + QStringLiteral(")");
    static const Regex clockToLength(QStringLiteral("\\b(?:at|by|around)\\s+" PLOXEN_CORRECTED_CLOCK "\\s+") + correctionRunPattern()
                                     + QStringLiteral("((?:in|within|after)\\s+") + duration + QStringLiteral(")\\b"));
    static const Regex lengthToClock(QStringLiteral("\\b(?:in|within|after)\\s+") + duration + QStringLiteral("\\s+") + correctionRunPattern()
                                     + QStringLiteral("((?:at|by|around)\\s+" PLOXEN_CORRECTED_CLOCK ")(?![\\d:])\\b"));
    for (const Regex* rule : {&clockToLength, &lengthToClock}) {
        if (const std::optional<RegexMatch> m = rule->firstMatch(text))
            return text.left(m->start()) + m->captured(1) + text.mid(m->end());
    }
    return text;
}

#undef PLOXEN_CORRECTED_CLOCK

}  // namespace

QString ReminderIntentDetector::withCorrectedTimes(const QString& normalized)
{
    // A chain ("at 5, no, 6, sorry, 7") takes one correction per pass; a few passes are enough for
    // anything said in one breath.
    constexpr int kMostCorrections = 4;
    QString text = normalized;
    for (int pass = 0; pass < kMostCorrections; ++pass) {
        const QString next = withCorrectedKind(withCorrectedDay(withCorrectedLength(withCorrectedClock(text))));
        if (next == text)
            break;
        text = next;
    }
    return text;
}

std::optional<ReminderIntent> ReminderIntentDetector::parseSpokenTimes(const QString& normalized, Date now,
                                                                       const QTimeZone& givenZone)
{
    using namespace reminderSpokenTimes;
    const std::optional<Cue> cue = englishCue(normalized);
    if (!cue)
        return std::nullopt;
    QString wording = cue->wording;
    Found found = takeTimes(wording);
    if (!cue->before.isEmpty()) {
        // Words before the cue count only when they are nothing but a time.
        QString before = cue->before;
        const Found early = takeTimes(before);
        if (!cleanedWording(before).isEmpty())
            return std::nullopt;
        if (!found.relativeSeconds)
            found.relativeSeconds = early.relativeSeconds;
        if (found.day == DayKind::none) {
            found.day = early.day;
            found.weekday = early.weekday;
            found.tonight = early.tonight;
        }
        if (found.part == PartOfDay::none)
            found.part = early.part;
        if (!found.clock)
            found.clock = early.clock;
        if (!found.unread)
            found.unread = early.unread;
    }

    wakeUpInTheMorning(*cue, found);
    const std::optional<QString> wakeUp =
        wakeUpWording(*cue, cleanedWording(wording), found.relativeSeconds.has_value(), leavesNoWording(cleanedWording(wording)));
    if (!wakeUp)
        return std::nullopt;
    const QString text = *wakeUp;
    const auto unreadable = [&](const QString& words) {
        return ReminderIntent{text, now, std::nullopt, words};
    };
    if (found.unread)
        return unreadable(*found.unread);
    if (const std::optional<QString> left = leftoverTimeWords(text))
        return unreadable(*left);
    // A wording the times leave nothing of is no reminder ("remind me about tomorrow").
    if (!namesTime(found) || leavesNoWording(text))
        return std::nullopt;
    const Moment moment = momentOf(found, now, givenZone);
    // A time already past is the moment it names: setting it is refused for that reason.
    if (moment.passed)
        return ReminderIntent{text, *moment.passed, std::nullopt};
    if (!moment.at)
        return unreadable(moment.unread.value_or(QStringLiteral("today")));
    return ReminderIntent{text, *moment.at, std::nullopt};
}

namespace reminderSpokenTimes {

bool namesTime(const Found& found)
{
    return found.relativeSeconds || found.day != DayKind::none || found.part != PartOfDay::none || found.clock;
}

Moment momentOf(const Found& found, Date now, const QTimeZone& givenZone)
{
    if (found.relativeSeconds)
        return {now.addingSeconds(*found.relativeSeconds), std::nullopt};

    const QTimeZone zone = givenZone.isValid() ? givenZone : QTimeZone::systemTimeZone();
    const QDateTime local = now.toDateTime().toTimeZone(zone);
    const QDate todayDate = local.date();
    // A day of the month: the next ones it falls on; none when no calendar has it.
    const std::vector<QDate> dates = found.day == DayKind::date ? datesOf(found, todayDate) : std::vector<QDate>{};
    if (found.day == DayKind::date && dates.empty())
        return {std::nullopt, found.month == 0 ? QStringLiteral("the ") + QString::number(found.dayOfMonth)
                                                : QLocale::c().monthName(found.month) + QStringLiteral(" ") + QString::number(found.dayOfMonth)};
    const auto dateOfDay = [&]() -> QDate {
        switch (found.day) {
        case DayKind::tomorrow: return todayDate.addDays(1);
        case DayKind::afterTomorrow: return todayDate.addDays(2);
        case DayKind::weekday: {
            // Of the week after this one (weeks begin on Monday) ...
            if (found.nextWeek)
                return todayDate.addDays(8 - todayDate.dayOfWeek() + found.weekday - 1);
            // ... or the coming one: never today.
            int ahead = (found.weekday - todayDate.dayOfWeek() + 7) % 7;
            return todayDate.addDays(ahead == 0 ? 7 : ahead);
        }
        case DayKind::date: return dates.front();
        case DayKind::today:
        case DayKind::none: break;
        }
        return todayDate;
    };

    // The hours a clock time may stand for, from the part of the day or its am/pm. "tonight"
    // with a clock time is the night: "tonight at 12" is midnight, not noon.
    const PartOfDay clockPart = found.tonight ? PartOfDay::night : found.part;
    std::vector<int> hours;
    int minute = 0;
    int daysLater = 0;
    if (found.clock) {
        SpokenClock clock = *found.clock;
        // A bare hour on a named day is an hour of the working day: 7 to 11 in the morning, 12
        // noon, 1 to 6 in the afternoon.
        if (!clock.fixed && clock.meridiem == Meridiem::none && found.part == PartOfDay::none && !found.tonight
            && found.day != DayKind::none && found.day != DayKind::today && clock.hour >= 1 && clock.hour <= 12)
            clock.meridiem = clock.hour >= kFirstWorkingHour && clock.hour < 12 ? Meridiem::am : Meridiem::pm;
        minute = clock.minute;
        const int hour = hourOnTheClock(clock, clockPart);
        const bool twelveHour = !clock.fixed && clock.hour >= 1 && clock.hour <= 12;
        if (twelveHour && clock.meridiem == Meridiem::none && clockPart == PartOfDay::none
            && (found.day == DayKind::none || found.day == DayKind::today)) {
            // "at 5" said at 14:00 is the 17:00 still ahead.
            hours = {hour % 12, hour % 12 + 12};
        } else {
            hours = {hour};
        }
        // The small hours of a named night come after its midnight: "tonight at 1", "Friday night
        // at 12".
        if (clockPart == PartOfDay::night && hour <= kLastHourOfTheNight && found.day != DayKind::none)
            daysLater = 1;
    } else if (found.part != PartOfDay::none) {
        hours = {hourOf(found.part)};
    }

    if (hours.empty()) {
        // A day without a time keeps the time of day of now.
        if (found.day == DayKind::today)
            return {now.addingSeconds(kSpokenTodaySeconds), std::nullopt};
        if (found.day == DayKind::tomorrow)
            return {ReminderIntentDetector::nextCalendarDay(now, QLocale::c(), zone), std::nullopt};
        const QDateTime due(dateOfDay(), local.time(), zone);
        return {Date::fromDateTime(due), std::nullopt};
    }

    std::optional<QDateTime> best;
    std::optional<QDateTime> latestPassed;
    for (const int hour : hours) {
        QDateTime due = localAt(dateOfDay().addDays(daysLater), hour, minute, zone);
        if (found.day == DayKind::none && due <= local)
            due = localAt(todayDate.addDays(1), hour, minute, zone);
        // "on the 6th at 9" said on the 6th at 10 is next month's.
        if (found.day == DayKind::date && due <= local && dates.size() > 1)
            due = localAt(dates[1].addDays(daysLater), hour, minute, zone);
        if (due > local && (!best || due < *best))
            best = due;
        if (due <= local && (!latestPassed || due > *latestPassed))
            latestPassed = due;
    }
    if (!best) {
        Moment past{std::nullopt, found.tonight ? QStringLiteral("tonight") : QStringLiteral("today")};
        if (latestPassed)
            past.passed = Date::fromDateTime(*latestPassed);
        return past;
    }
    return {Date::fromDateTime(*best), std::nullopt};
}

}  // namespace reminderSpokenTimes

std::optional<ReminderIntentDetector::ClockInSeries> ReminderIntentDetector::clockTimeInSeries(const QString& normalized,
                                                                                             Date now,
                                                                                             const QTimeZone& givenZone)
{
    using namespace reminderSpokenTimes;
    QString rest = normalized;
    const Found found = takeTimes(rest);
    if (!found.clock && found.part == PartOfDay::none)
        return std::nullopt;
    if (found.relativeSeconds || found.day != DayKind::none || found.unread)
        return std::nullopt;
    const int hour = found.clock ? hourOnTheClock(*found.clock, found.part) : hourOf(found.part);
    const int minute = found.clock ? found.clock->minute : 0;
    const QTimeZone zone = givenZone.isValid() ? givenZone : QTimeZone::systemTimeZone();
    const QDateTime local = now.toDateTime().toTimeZone(zone);
    QDateTime due = localAt(local.date(), hour, minute, zone);
    if (due <= local)
        due = localAt(local.date().addDays(1), hour, minute, zone);
    static const Regex spaces(QStringLiteral("\\s+"));
    return ClockInSeries{spaces.replace(rest, QStringLiteral(" ")).trimmed(), Date::fromDateTime(due)};
}

}  // namespace ploxen
