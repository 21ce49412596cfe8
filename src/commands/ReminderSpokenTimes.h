#pragma once

// The time phrases of the reminder parser, shared by its one-shot and its repeating stages
// (ReminderIntentDetector+Times.cpp, +Series.cpp and +German.cpp) and by the calendar-event
// parser: what a sentence says of the clock, the day and the part of the day, in English or in
// German, cut out of its wording, and the moment it names. Internal to those parsers.

#include "platform/Date.h"

#include <QString>
#include <QTimeZone>

#include <optional>

namespace ploxen::reminderSpokenTimes {

enum class PartOfDay { none, morning, afternoon, evening, night };

// "morning" 9, "afternoon" 15, "evening" 19, "night" 21: a part of a day that names no clock time.
int hourOf(PartOfDay part);
PartOfDay partNamed(const QString& word);

enum class Meridiem { none, am, pm };

struct SpokenClock {
    int hour = 0;
    int minute = 0;
    Meridiem meridiem = Meridiem::none;
    // "noon" and "midnight" are one moment; a bare "at 9" could be morning or evening.
    bool fixed = false;
};

// `date`: a day of the month said by its number ("on the 5th", "on January 5th").
enum class DayKind { none, today, tomorrow, afterTomorrow, weekday, date };

struct Found {
    std::optional<double> relativeSeconds;
    DayKind day = DayKind::none;
    int weekday = 0;  // 1 Monday ... 7 Sunday
    // The weekday of the week after this one ("Wednesday next week", "nächste Woche Mittwoch"),
    // not the coming one.
    bool nextWeek = false;
    int dayOfMonth = 0;
    int month = 0;  // 1 January ... 12 December; 0 when only the day was said
    bool tonight = false;
    PartOfDay part = PartOfDay::none;
    std::optional<SpokenClock> clock;
    // A time phrase that was found but does not read ("at 25", "at 9:75").
    std::optional<QString> unread;
};

// "monday|tuesday|...|sunday", for patterns.
const QString& weekdayAlternatives();
// 1 for "monday" ... 7 for "sunday"; 0 for any other word.
int weekdayNumber(const QString& word);

// Reads and cuts out every time phrase of `body`; what is left is the wording.
Found takeTimes(QString& body);

// The hour on a 24-hour clock of a clock time said with a part of the day or am/pm, when the two
// settle it; a bare twelve-hour time ("at 7") stays as said.
int hourOnTheClock(const SpokenClock& clock, PartOfDay part);

// Whether `found` holds any time phrase at all.
bool namesTime(const Found& found);

// The moment the phrases of `found` name, from `now` in `zone` (the system's when invalid): a
// length from now; a clock time on the day said, or without a day today while it is still ahead,
// else tomorrow; a part of the day at its hour; a day alone at the time of day of now. A bare hour
// on a named day is one of the working day ("on Friday at 3" is 3 pm, "tomorrow at 9" 9 am). A day
// of the month is the next one still ahead ("on the 5th" this month or the next, "on January 5th"
// this year or the next). None, with the words, when the time named is already past ("tonight at
// 8" said at 9 pm; then `passed` is that moment, the latest it may stand for) or the date does not
// exist ("on February 30th").
struct Moment {
    std::optional<Date> at;
    std::optional<QString> unread;
    std::optional<Date> passed {};
};
Moment momentOf(const Found& found, Date now, const QTimeZone& zone);

// Time words left in a wording after every readable phrase was cut out: the sentence names a time
// the stage cannot read.
std::optional<QString> leftoverTimeWords(const QString& wording);

// The wording without the connectors a cut-out time leaves at its edges ("to", "and", "at").
QString cleanedWording(QString wording);

struct Cue {
    QString wording;
    // The time phrases said before the cue ("in 45 minutes remind me to check the bread").
    QString before;
    // For a wake-up ("wake me up at 7", "weck mich morgen um 7", "stell mir einen Wecker für 7"):
    // what the reminder is called when nothing but its time is said. Empty for any other cue.
    QString called {};
    // A wake-up asked for with a verb takes a length ("weck mich in 20 Minuten"); one asked for
    // by its noun leaves a length to the countdown ("Wecker auf 20 Minuten").
    bool takesLength = true;
};

// The wording a wake-up's cue leaves: its own name when nothing else is said. None when the cue
// leaves a length to the countdown.
std::optional<QString> wakeUpWording(const Cue& cue, const QString& wording, bool saysLength, bool saysNothingElse);
// One wakes in the morning: a wake-up's bare hour said without a part of the day is one of the
// morning ("weck mich morgen um sechs" is 6:00, not the working day's 18:00).
void wakeUpInTheMorning(const Cue& cue, Found& found);

// A reminder cue followed by nothing but its time ("remind me tomorrow at 8", "set a reminder for
// 9 am", "remind me every Monday"): the time as said, and the moment it names where it names one
// (none for a repeat, or a time that does not read). Nothing where anything else is said.
struct TimeAlone {
    QString words;
    std::optional<Date> at;
};
std::optional<TimeAlone> englishTimeAlone(const QString& normalized, Date now, const QTimeZone& zone);

// What the cut-out times leave of a wording that said nothing else: empty, or a connector on its
// own ("set a reminder for 9 am" leaves "for", "remind me every Monday" "every").
bool leavesNoWording(const QString& cleaned);

// A wording that is nothing but time phrases, in English or in German ("for tomorrow at 9",
// "morgen um 8"): it names nothing to be reminded of.
bool isOnlyTimeWords(const QString& wording);

// A repeat said in a normalised text, as the reminders read one: on the calendar ("every Tuesday",
// "on Fridays", "every other week", "every morning", "weekly on Sunday"), at a fixed interval
// ("every 2 hours", "every day", "daily"), or one no fixed interval keeps ("every weekday", "every
// Monday and Wednesday", "every month"). Where it stands, the weekday (1 Monday ... 7 Sunday, 0
// for none) and part of the day it names, and for a repeat no interval keeps its words.
struct Repeat {
    qsizetype start = 0;
    qsizetype end = 0;
    int weekday = 0;
    PartOfDay part = PartOfDay::none;
    std::optional<QString> unkept;
};
std::optional<Repeat> repeatIn(const QString& normalized);

// The English reminder cue of a normalised plain request ("remind me", "set a reminder",
// "reminder", "remember to", or "remind me" inside the sentence; every other shape of the request
// is read as one of them, ReminderCommandTable) and what stands after it.
std::optional<Cue> englishCue(const QString& normalized);

// The first moment and the interval of a series of `days` days on `weekday` (1 Monday ... 7 Sunday;
// 0 for a series of days) at `clock` or `part`, called `text`: today counts while its moment is
// still ahead; without a time a weekday keeps the time of day of now, and a series of days starts
// one step from now. Nothing when the interval is no reminder's.
std::optional<ReminderIntent> seriesReminder(const QString& text, qint64 days, int weekday, PartOfDay part,
                                             const std::optional<SpokenClock>& clock, Date now, const QTimeZone& zone);

// MARK: German ("am Freitag um 10 Uhr", "heute um 15 Uhr", "morgen früh", "übermorgen um halb 9",
// "nächsten Dienstag", "in einer halben Stunde")

// Reads and cuts out every German time phrase of `body`, its number words already digits
// (SpokenDuration::withGermanNumbers); what is left is the wording.
Found takeGermanTimes(QString& body);

// German time words left in a wording after every readable phrase was cut out ("nächste Woche",
// "in 3 Tagen", "später").
std::optional<QString> leftoverGermanTimeWords(const QString& wording);

// The wording without the connectors its cue and its cut-out times leave at its edges ("an",
// "daran", "dass", "bitte").
QString cleanedGermanWording(QString wording);

// What the cut-out times leave of a German wording that said nothing else: empty, or a connector
// on its own ("erinnere mich morgen daran" leaves "daran").
bool leavesNoGermanWording(const QString& cleaned);

// The German `englishTimeAlone` ("erinnere mich morgen um acht", "kannst du mich jeden Montag
// erinnern").
std::optional<TimeAlone> germanTimeAlone(const QString& normalized, Date now, const QTimeZone& zone);

// The German reminder cue of a normalised plain request ("erinnere mich", "stell eine
// Erinnerung", "Erinnerung"; every other shape of the request is read as one of them,
// ReminderCommandTable), or a wake-up, and the words it asks to be reminded of, with their times.
std::optional<Cue> germanCue(const QString& normalized);

}  // namespace ploxen::reminderSpokenTimes
