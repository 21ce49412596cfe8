// The English time stage of the reminder parser: clock times ("at 5 pm", "at 17:30", "at noon",
// "at half past 6", "at quarter to 5"), days ("tomorrow", "tonight", "on Thursday"), parts of a day
// ("tomorrow morning", "this evening") and spoken lengths ("in an hour", "in 2 hours and 15
// minutes"), wherever they stand in the sentence. The time phrases leave the reminder's wording.

#include "commands/ReminderIntentDetector.h"

#include "commands/SpokenDuration.h"
#include "platform/Regex.h"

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

enum class PartOfDay { none, morning, afternoon, evening, night };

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

enum class Meridiem { none, am, pm };

struct SpokenClock {
    int hour = 0;
    int minute = 0;
    Meridiem meridiem = Meridiem::none;
    // "noon" and "midnight" are one moment; a bare "at 9" could be morning or evening.
    bool fixed = false;
};

enum class DayKind { none, today, tomorrow, afterTomorrow, weekday };

struct Found {
    std::optional<double> relativeSeconds;
    DayKind day = DayKind::none;
    int weekday = 0;  // 1 Monday ... 7 Sunday
    bool tonight = false;
    PartOfDay part = PartOfDay::none;
    std::optional<SpokenClock> clock;
    // A time phrase that was found but does not read ("at 25", "at 9:75").
    std::optional<QString> unread;
};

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

#define PLOXEN_MERIDIEM "(am|pm|a m|p m)"
// "Friday's appointment", "tomorrow's agenda": a day with its possessive belongs to the wording.
#define PLOXEN_NOT_POSSESSIVE "(?!\\s*['\u2019]s\\b)"

// Reads and cuts out every time phrase of `body`; what is left is the wording.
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
    static const Regex today(QStringLiteral("\\b(?:(?:for|by)\\s+)?(?:later\\s+)?today\\b" PLOXEN_NOT_POSSESSIVE));
    static const Regex part(QStringLiteral("\\b(?:(?:for|by)\\s+)?(?:this|in\\s+the)\\s+(morning|afternoon|evening)\\b|\\bat\\s+(night)\\b"));

    static const Regex colonClock(QStringLiteral("\\b(?:(?:at|for|by|around)\\s+)?(\\d{1,2}):(\\d{2})(?:\\s*" PLOXEN_MERIDIEM ")?\\b"));
    static const Regex meridiemClock(QStringLiteral(
        "\\b(?:(?:at|for|by|around)\\s+)?(\\d{1,2})(?:\\s+(\\d{2}))?\\s*" PLOXEN_MERIDIEM "\\b"));
    static const Regex oclock(QStringLiteral("\\b(?:(?:at|for|by|around)\\s+)?(\\d{1,2})\\s*o\\s?'?\\s?clock(?:\\s*" PLOXEN_MERIDIEM ")?\\b"));
    static const Regex pastOrTo(QStringLiteral(
        "\\b(?:(?:at|for|by|around)\\s+)?(?:a\\s+)?(half|quarter)\\s+(past|after|to|before|till)\\s+(\\d{1,2})(?:\\s*" PLOXEN_MERIDIEM ")?\\b"));
    static const Regex minutesPastOrTo(QStringLiteral(
        "\\b(?:at|by|around)\\s+(\\d{1,2})\\s+(?:minutes?\\s+)?(past|after|to|before|till)\\s+(\\d{1,2})(?:\\s*" PLOXEN_MERIDIEM ")?\\b"));
    static const Regex noon(QStringLiteral("\\b(?:(?:at|for|by|around)\\s+)?(noon|midday|midnight)\\b"));
    // "at 9", "at 12 30" (said "twelve thirty").
    static const Regex bareHour(QStringLiteral("\\b(?:at|by|around)\\s+(\\d{1,3})(?:\\s+([0-5]\\d))?\\b"));

    if (auto m = take(relativeIn, body))
        found.relativeSeconds = SpokenDuration::seconds(m->captured(1));
    else if (auto m2 = take(relativeFromNow, body))
        found.relativeSeconds = SpokenDuration::seconds(m2->captured(1));
    else if (auto m3 = take(relativeFor, body))
        found.relativeSeconds = SpokenDuration::seconds(m3->captured(1));

    if (take(afterTomorrow, body)) {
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
    } else if (auto w = take(weekday, body)) {
        found.day = DayKind::weekday;
        found.weekday = weekdayNumber(w->captured(1));
        if (w->hasGroup(2))
            found.part = partNamed(w->captured(2));
    } else if (take(today, body)) {
        found.day = DayKind::today;
    }
    if (found.part == PartOfDay::none) {
        if (auto p = take(part, body))
            found.part = partNamed(p->hasGroup(1) ? p->captured(1) : p->captured(2));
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

// Time words left in a wording after every readable phrase was cut out: the sentence names a time
// the stage cannot read.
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

QDateTime localAt(const QDate& day, int hour, int minute, const QTimeZone& zone)
{
    return QDateTime(day, QTime(hour, minute), zone);
}

struct Cue {
    QString wording;
    // The time phrases said before the cue ("in 45 minutes remind me to check the bread").
    QString before;
};

std::optional<Cue> englishCue(const QString& normalized)
{
    static const Regex remindMe(QStringLiteral(
        "^\\s*(?:(?:hey|ok|okay|please)\\s+)*(?:(?:can|could|would|will)\\s+you\\s+)?(?:please\\s+)?remind\\s+me\\s+(.+?)\\s*$"));
    static const Regex setReminder(QStringLiteral(
        "^\\s*(?:(?:hey|ok|okay|please)\\s+)*(?:(?:can|could|would|will)\\s+you\\s+)?(?:please\\s+)?"
        "(?:set|create|add|make|put|schedule)\\s+(?:me\\s+)?(?:(?:a|an|1)\\s+)?(?:new\\s+)?reminder\\s+(.+?)\\s*$"));
    static const Regex reminder(QStringLiteral("^\\s*(?:new\\s+)?reminder\\s+(.+?)\\s*$"));
    static const Regex rememberTo(QStringLiteral("^\\s*remember\\s+to\\s+(.+?)\\s*$"));
    static const Regex cueInside(QStringLiteral("^\\s*(.+?)\\s+remind\\s+me\\s+(.+?)\\s*$"));
    for (const Regex* pattern : {&remindMe, &setReminder, &reminder, &rememberTo}) {
        if (const auto m = pattern->firstMatch(normalized))
            return Cue{m->captured(1), QString()};
    }
    if (const auto m = cueInside.firstMatch(normalized))
        return Cue{m->captured(2), m->captured(1)};
    return std::nullopt;
}

}  // namespace reminderSpokenTimes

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

    const QString text = cleanedWording(wording);
    const auto unreadable = [&](const QString& words) {
        return ReminderIntent{text, now, std::nullopt, words};
    };
    if (found.unread)
        return unreadable(*found.unread);
    if (const std::optional<QString> left = leftoverTimeWords(text))
        return unreadable(*left);

    const bool namesTime = found.relativeSeconds || found.day != DayKind::none || found.part != PartOfDay::none
                           || found.clock;
    if (!namesTime || text.isEmpty())
        return std::nullopt;
    if (found.relativeSeconds)
        return ReminderIntent{text, now.addingSeconds(*found.relativeSeconds), std::nullopt};

    const QTimeZone zone = givenZone.isValid() ? givenZone : QTimeZone::systemTimeZone();
    const QDateTime local = now.toDateTime().toTimeZone(zone);
    const QDate todayDate = local.date();
    const auto dateOfDay = [&]() -> QDate {
        switch (found.day) {
        case DayKind::tomorrow: return todayDate.addDays(1);
        case DayKind::afterTomorrow: return todayDate.addDays(2);
        case DayKind::weekday: {
            // The coming one: never today.
            int ahead = (found.weekday - todayDate.dayOfWeek() + 7) % 7;
            return todayDate.addDays(ahead == 0 ? 7 : ahead);
        }
        case DayKind::today:
        case DayKind::none: break;
        }
        return todayDate;
    };

    // The hours a clock time may stand for, from the part of the day or its am/pm.
    std::vector<int> hours;
    int minute = 0;
    if (found.clock) {
        const SpokenClock& clock = *found.clock;
        minute = clock.minute;
        int hour = clock.hour;
        const bool twelveHour = !clock.fixed && hour >= 1 && hour <= 12;
        Meridiem meridiem = clock.meridiem;
        if (meridiem == Meridiem::none && twelveHour) {
            if (found.part == PartOfDay::afternoon || found.part == PartOfDay::evening || found.part == PartOfDay::night)
                meridiem = Meridiem::pm;
            else if (found.part == PartOfDay::morning)
                meridiem = Meridiem::am;
        }
        if (meridiem == Meridiem::pm && hour < 12)
            hour += 12;
        if (meridiem == Meridiem::am && hour == 12)
            hour = 0;
        if (meridiem == Meridiem::none && twelveHour && (found.day == DayKind::none || found.day == DayKind::today)) {
            // "at 5" said at 14:00 is the 17:00 still ahead.
            hours = {hour % 12, hour % 12 + 12};
        } else {
            hours = {hour};
        }
    } else if (found.part != PartOfDay::none) {
        hours = {hourOf(found.part)};
    }

    if (hours.empty()) {
        // A day without a time keeps the time of day of now.
        if (found.day == DayKind::today)
            return ReminderIntent{text, now.addingSeconds(kSpokenTodaySeconds), std::nullopt};
        if (found.day == DayKind::tomorrow)
            return ReminderIntent{text, nextCalendarDay(now, QLocale::c(), zone), std::nullopt};
        const QDateTime due(dateOfDay(), local.time(), zone);
        return ReminderIntent{text, Date::fromDateTime(due), std::nullopt};
    }

    std::optional<QDateTime> best;
    for (const int hour : hours) {
        QDateTime due = localAt(dateOfDay(), hour, minute, zone);
        if (found.day == DayKind::none && due <= local)
            due = localAt(todayDate.addDays(1), hour, minute, zone);
        if (due > local && (!best || due < *best))
            best = due;
    }
    if (!best)
        return unreadable(found.tonight ? QStringLiteral("tonight") : QStringLiteral("today"));
    return ReminderIntent{text, Date::fromDateTime(*best), std::nullopt};
}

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
    int hour = found.clock ? found.clock->hour : hourOf(found.part);
    const int minute = found.clock ? found.clock->minute : 0;
    if (found.clock) {
        Meridiem meridiem = found.clock->meridiem;
        const bool twelveHour = !found.clock->fixed && hour >= 1 && hour <= 12;
        if (meridiem == Meridiem::none && twelveHour && found.part != PartOfDay::none)
            meridiem = found.part == PartOfDay::morning ? Meridiem::am : Meridiem::pm;
        if (meridiem == Meridiem::pm && hour < 12)
            hour += 12;
        if (meridiem == Meridiem::am && hour == 12)
            hour = 0;
    }
    const QTimeZone zone = givenZone.isValid() ? givenZone : QTimeZone::systemTimeZone();
    const QDateTime local = now.toDateTime().toTimeZone(zone);
    QDateTime due = localAt(local.date(), hour, minute, zone);
    if (due <= local)
        due = localAt(local.date().addDays(1), hour, minute, zone);
    static const Regex spaces(QStringLiteral("\\s+"));
    return ClockInSeries{spaces.replace(rest, QStringLiteral(" ")).trimmed(), Date::fromDateTime(due)};
}

}  // namespace ploxen
