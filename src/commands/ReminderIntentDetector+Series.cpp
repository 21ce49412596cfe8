// The calendar series of the reminder parser: a reminder that repeats on a weekday ("every Tuesday
// at 7 pm", "each Friday", "on Mondays"), every week or fortnight ("weekly", "every other week",
// "every 2 weeks") or every day at a part of it ("every morning", "every night at 10", "every other
// day"). A stored reminder repeats at one fixed interval from its first moment, so these are series
// of whole weeks or days that start on the day and at the time said. Repeats that are no fixed
// interval (weekdays only, two weekdays, months, years) are read too, so that the user hears why
// nothing was set instead of getting a one-off reminder called "every ...".

#include "commands/ReminderIntentDetector.h"

#include "commands/ReminderSpokenTimes.h"
#include "platform/Regex.h"

#include <QDateTime>

#include <array>

namespace ploxen {

namespace {

using reminderSpokenTimes::PartOfDay;

constexpr qint64 kMinutesPerDay = 1440;
constexpr qint64 kDaysPerWeek = 7;

struct SeriesPhrase {
    qsizetype start = 0;
    qsizetype end = 0;
    // The days between two occurrences.
    qint64 days = 0;
    // The weekday it falls on (1 Monday ... 7 Sunday); 0 for a series of days or of weeks from today.
    int weekday = 0;
    PartOfDay part = PartOfDay::none;
    // The words of a repeat no fixed interval keeps.
    std::optional<QString> unkept;
};

const QString& weekdays()
{
    return reminderSpokenTimes::weekdayAlternatives();
}

#define PLOXEN_PARTS "(morning|afternoon|evening|night)"
// "weekly", "monthly" and "nightly" are adverbs only where no noun follows ("the weekly report",
// "the monthly rent", "the nightly build" are the wording).
#define PLOXEN_AS_ADVERB "(?=\\s*$|\\s+(?:on|at|to|in|from|starting|for|and|every|remind|reminder)\\b)"

// Repeats no fixed interval can keep, tried before the ones it can: "every Monday and Wednesday"
// holds "every Monday" too.
const std::array<Regex, 8>& unkeptRepeats()
{
    const QString w = QStringLiteral("(?:") + weekdays() + QStringLiteral(")");
    static const std::array<Regex, 8> patterns = {{
        // Weekdays only, weekends, months, years: "every weekday", "each workday", "every month".
        Regex(QStringLiteral("\\b(?:every|each)\\s+(?:single\\s+)?(?:(?:\\d+|other|second)\\s+)?"
                             "(?:week\\s*days?|work\\s*days?|business\\s+days?|school\\s+days?|weeknights?|weekends?|"
                             "months?|years?|quarters?)\\b")),
        Regex(QStringLiteral("\\bon\\s+(?:weekdays|week\\s+days|workdays|work\\s+days|business\\s+days|weeknights|weekends)\\b")),
        Regex(QStringLiteral("\\b(?:monthly|yearly|annually|quarterly|biweekly|bi\\s+weekly|twice\\s+weekly)" PLOXEN_AS_ADVERB)),
        Regex(QStringLiteral("\\b(?:once|twice|\\d+\\s+times)\\s+(?:a|per|every)\\s+(?:month|year)\\b|"
                             "\\b(?:twice|\\d+\\s+times)\\s+(?:a|per|every)\\s+(?:day|week)\\b")),
        // Several weekdays: "every Monday and Wednesday", "on Tuesdays and Thursdays".
        Regex(QStringLiteral("\\b(?:every|each)\\s+(?:single\\s+)?") + w + QStringLiteral("s?(?:\\s+(?:and\\s+|&\\s+|or\\s+)?(?:(?:every|each)\\s+)?")
              + w + QStringLiteral("s?)+\\b")),
        Regex(QStringLiteral("\\bon\\s+") + w + QStringLiteral("s(?:\\s+(?:and\\s+|&\\s+|or\\s+)?(?:on\\s+)?") + w
              + QStringLiteral("s?)+\\b")),
        // A run of days: "Monday to Friday", "from Monday through Thursday".
        Regex(QStringLiteral("\\b(?:(?:every\\s+day\\s+)?from\\s+)?") + w + QStringLiteral("s?\\s+(?:to|through|thru|till|until)\\s+") + w
              + QStringLiteral("s?\\b")),
        // A weekday of the month: "every first Monday", "each last Friday".
        Regex(QStringLiteral("\\b(?:every|each)\\s+(?:first|second|third|fourth|last|1st|2nd|3rd|4th)\\s+") + w
              + QStringLiteral("\\b")),
    }};
    return patterns;
}

struct KeptRule {
    Regex pattern;
    // How the groups read; -1 where the rule has none.
    int other = -1;    // "other": every second one
    int count = -1;    // a count of weeks
    int weekday = -1;
    int part = -1;
    qint64 days = 0;   // the step with neither "other" nor a count
};

const std::array<KeptRule, 8>& keptRepeats()
{
    const QString w = QStringLiteral("(") + weekdays() + QStringLiteral(")");
    static const std::array<KeptRule, 8> rules = {{
        // "every Tuesday", "each Friday evening", "every other Sunday", "every single Monday".
        {Regex(QStringLiteral("\\b(?:every|each)\\s+(?:single\\s+)?(other\\s+)?") + w
               + QStringLiteral("s?(?:\\s+" PLOXEN_PARTS "s?)?\\b")),
         1, -1, 2, 3, kDaysPerWeek},
        // "on Tuesdays", "on Friday mornings".
        {Regex(QStringLiteral("\\bon\\s+") + w + QStringLiteral("s(?:\\s+" PLOXEN_PARTS "s?)?\\b")), -1, -1, 1, 2, kDaysPerWeek},
        // "every week", "every other week", "every 2 weeks", each optionally "on Friday".
        {Regex(QStringLiteral("\\b(?:every|each)\\s+(?:(other|second)\\s+|(\\d+)\\s+)?weeks?(?:\\s+on\\s+") + w
               + QStringLiteral(")?\\b")),
         1, 2, 3, -1, kDaysPerWeek},
        // "weekly", "once a week", each optionally "on Friday".
        {Regex(QStringLiteral("\\b(?:weekly" PLOXEN_AS_ADVERB "|once\\s+(?:a|per|every)\\s+week)(?:\\s+on\\s+") + w
               + QStringLiteral(")?\\b")),
         -1, -1, 1, -1, kDaysPerWeek},
        // "every fortnight", "fortnightly".
        {Regex(QStringLiteral("\\b(?:fortnightly" PLOXEN_AS_ADVERB "|(?:every|each)\\s+fortnight)(?:\\s+on\\s+") + w
               + QStringLiteral(")?\\b")),
         -1, -1, 1, -1, 2 * kDaysPerWeek},
        // "every morning", "each evening", "every single night".
        {Regex(QStringLiteral("\\b(?:every|each)\\s+(?:single\\s+)?" PLOXEN_PARTS "\\b")), -1, -1, -1, 1, 1},
        {Regex(QStringLiteral("\\b(night)ly" PLOXEN_AS_ADVERB)), -1, -1, -1, 1, 1},
        // "every other day", "every second day".
        {Regex(QStringLiteral("\\b(?:every|each)\\s+(?:other|second)\\s+day\\b")), -1, -1, -1, -1, 2},
    }};
    return rules;
}

#undef PLOXEN_PARTS

// The earliest repeat of `text` of the first rule that finds one; the unkept ones first.
std::optional<SeriesPhrase> seriesPhraseIn(const QString& text)
{
    for (const Regex& pattern : unkeptRepeats()) {
        if (const std::optional<RegexMatch> m = pattern.firstMatch(text))
            return SeriesPhrase{.start = m->start(), .end = m->end(), .unkept = m->captured(0).trimmed()};
    }
    for (const KeptRule& rule : keptRepeats()) {
        const std::optional<RegexMatch> m = rule.pattern.firstMatch(text);
        if (!m)
            continue;
        SeriesPhrase phrase{.start = m->start(), .end = m->end(), .days = rule.days};
        if (rule.other >= 0 && m->hasGroup(rule.other))
            phrase.days *= 2;
        if (rule.count >= 0 && m->hasGroup(rule.count)) {
            const std::optional<qint64> count = ReminderIntentDetector::readInt(*m, rule.count);
            // "every 0 weeks" is no series; a count that large is no week anyone waits for.
            constexpr qint64 kMostWeeks = 520;
            if (!count || *count < 1 || *count > kMostWeeks)
                continue;
            phrase.days *= *count;
        }
        if (rule.weekday >= 0 && m->hasGroup(rule.weekday))
            phrase.weekday = reminderSpokenTimes::weekdayNumber(m->captured(rule.weekday));
        if (rule.part >= 0 && m->hasGroup(rule.part))
            phrase.part = reminderSpokenTimes::partNamed(m->captured(rule.part));
        return phrase;
    }
    return std::nullopt;
}

// "daily", "hourly" as adverbs ("standup daily at 9"), not as the words of a name ("the daily
// standup").
std::optional<RegexMatch> repeatAdverbIn(const QString& text)
{
    static const Regex adverb(QStringLiteral("\\b(?:daily|hourly)" PLOXEN_AS_ADVERB));
    return adverb.firstMatch(text);
}

#undef PLOXEN_AS_ADVERB

QString without(const QString& text, const SeriesPhrase& phrase)
{
    return text.left(phrase.start) + QStringLiteral(" ") + text.mid(phrase.end);
}

}  // namespace

namespace reminderSpokenTimes {

std::optional<Repeat> repeatIn(const QString& normalized)
{
    std::optional<Repeat> earliest;
    const auto consider = [&earliest](Repeat repeat) {
        if (!earliest || repeat.start < earliest->start)
            earliest = std::move(repeat);
    };
    if (const std::optional<SeriesPhrase> series = seriesPhraseIn(normalized))
        consider(Repeat{series->start, series->end, series->weekday, series->part, series->unkept});
    if (const std::optional<ReminderIntentDetector::RecurrencePhrase> interval = ReminderIntentDetector::firstRecurrencePhrase(normalized))
        consider(Repeat{interval->start, interval->end});
    if (const std::optional<RegexMatch> adverb = repeatAdverbIn(normalized))
        consider(Repeat{adverb->start(), adverb->end()});
    return earliest;
}

std::optional<ReminderIntent> seriesReminder(const QString& text, qint64 days, int weekday, PartOfDay part,
                                             const std::optional<SpokenClock>& clock, Date now, const QTimeZone& givenZone)
{
    const std::optional<ReminderRecurrence> recurrence = ReminderRecurrence::make(days * kMinutesPerDay);
    if (!recurrence)
        return std::nullopt;
    const QTimeZone zone = givenZone.isValid() ? givenZone : QTimeZone::systemTimeZone();
    const QDateTime local = now.toDateTime().toTimeZone(zone);

    QTime at;
    if (clock)
        at = QTime(hourOnTheClock(*clock, part), clock->minute);
    else if (part != PartOfDay::none)
        at = QTime(hourOf(part), 0);
    else if (weekday != 0)
        // A weekday without a time keeps the time of day of now, as a single day does.
        at = local.time();
    else
        // "every other day", "weekly": the first occurrence one step from now.
        return ReminderIntent{text, now.addingSeconds(static_cast<double>(recurrence->intervalSeconds())), recurrence};

    // The first day it falls on: the weekday said, or today; today only while the time is ahead.
    QDate day = local.date();
    if (weekday != 0) {
        day = day.addDays((weekday - day.dayOfWeek() + kDaysPerWeek) % kDaysPerWeek);
        // "every Tuesday night at 12" falls after that Tuesday's midnight.
        constexpr int kLastHourOfTheNight = 4;
        if (part == PartOfDay::night && clock && at.hour() <= kLastHourOfTheNight)
            day = day.addDays(1);
    }
    QDateTime due(day, at, zone);
    if (due <= local)
        due = QDateTime(day.addDays(weekday != 0 ? kDaysPerWeek : 1), at, zone);
    return ReminderIntent{text, Date::fromDateTime(due), recurrence};
}

}  // namespace reminderSpokenTimes

std::optional<ReminderIntent> ReminderIntentDetector::parseCalendarSeries(const QString& normalized, Date now,
                                                                          const QTimeZone& givenZone)
{
    using namespace reminderSpokenTimes;
    // "weekly reminder to call grandma", as "daily reminder to ..." is read by the repeating stage.
    static const Regex adverbLed(QStringLiteral("^\\s*(weekly|fortnightly|nightly)\\s+reminder\\s+(?:to\\s+|for\\s+)?(.+?)\\s*$"));
    std::optional<Cue> cue = englishCue(normalized);
    if (const std::optional<RegexMatch> led = adverbLed.firstMatch(normalized))
        cue = Cue{led->captured(2) + QStringLiteral(" ") + led->captured(1), QString()};
    if (!cue)
        return std::nullopt;
    QString wording = cue->wording;
    QString before = cue->before;
    std::optional<SeriesPhrase> phrase = seriesPhraseIn(wording);
    if (phrase) {
        wording = without(wording, *phrase);
    } else if ((phrase = seriesPhraseIn(before))) {
        before = without(before, *phrase);
    } else {
        return std::nullopt;
    }

    Found found = takeTimes(wording);
    if (!before.trimmed().isEmpty()) {
        // Words before the cue count only when they are nothing but the repeat and its time.
        const Found early = takeTimes(before);
        if (!cleanedWording(before).isEmpty())
            return std::nullopt;
        if (!found.clock)
            found.clock = early.clock;
        if (found.part == PartOfDay::none)
            found.part = early.part;
        if (!found.unread)
            found.unread = early.unread;
    }
    const QString cleaned = cleanedWording(wording);
    const QString text = cleaned.isEmpty() ? cue->called : cleaned;
    if (text.isEmpty())
        return std::nullopt;
    if (phrase->unkept)
        return ReminderIntent{.text = text, .dueAt = now, .unkeptRepeat = phrase->unkept};
    if (found.unread)
        return ReminderIntent{.text = text, .dueAt = now, .unreadTime = found.unread};
    if (const std::optional<QString> left = leftoverTimeWords(text))
        return ReminderIntent{.text = text, .dueAt = now, .unreadTime = left};

    return seriesReminder(text, phrase->days, phrase->weekday, phrase->part != PartOfDay::none ? phrase->part : found.part, found.clock, now,
                          givenZone);
}

}  // namespace ploxen
