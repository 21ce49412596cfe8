#pragma once

// Reads a reminder out of a finished transcript or a typed request ("remind me in 10 minutes to
// stretch", "erinnere mich an den Termin in 2 Stunden", "erinnere mich am Freitag um 10 Uhr an
// den Elternabend", "rappelle-moi de sortir demain", "recuérdame comprar pan hoy"): the wording,
// the moment it is due and, for a repeating reminder, its interval. A request in any shape the
// command grammar reads ("could you set a reminder …", "Kannst du mich … erinnern?", "Ich hätte
// gern eine Erinnerung …") is read as its plain request (ReminderCommandTable). Rule-based and
// deterministic: the answer depends only on the text, the given moment and locale, and the
// user's time zone. Holds no mutable state; may be used from any thread.

#include "platform/Date.h"
#include "notes/timers/TimeCommandIntents.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace ploxen {

struct RegexMatch;

class ReminderIntentDetector {
public:
    // What the detector reads of its surroundings, each read at every call.
    struct Operations {
        // The default `now` of `parse`.
        std::function<Date()> now;
        // The default locale of `parse`.
        std::function<QLocale()> currentLocale;
        // The time zone of the user's calendar, in which "tomorrow at 7" is read.
        std::function<QTimeZone()> currentTimeZone;
        // The stage for repeating reminders, run on the normalised text before the one-shot rules.
        std::function<std::optional<ReminderIntent>(const QString& normalized, Date now)> parseRecurring;
        // The last-resort stage for reminders that refer to the sentence before them, given the
        // untouched text and its normalised form.
        std::function<std::optional<ReminderIntent>(const QString& original, const QString& normalized, Date now,
                                                    const QLocale& locale)>
            parseContextualFollowUp;

        // Binds the two stages to the ones of this build; the contextual one reads its clock times in
        // `currentTimeZone` (the system's when that is empty), so set that first.
        void connectStages();

        static Operations live();
    };

    // With the live operations.
    ReminderIntentDetector();
    explicit ReminderIntentDetector(Operations operations);

    static ReminderIntentDetector& shared();

    // Nothing when the text is no reminder (or blank). `now` and `locale` default to the
    // operations' current ones.
    std::optional<ReminderIntent> parse(const QString& text) const;
    std::optional<ReminderIntent> parse(const QString& text, Date now) const;
    std::optional<ReminderIntent> parse(const QString& text, Date now, const QLocale& locale) const;

    // A reminder asked for with its time and nothing to be reminded of ("remind me tomorrow at 8",
    // "set a reminder for 9 am", "erinnere mich morgen um acht", "remind me every Monday"), which
    // `parse` does not read as a reminder: the time as said and, where it names one moment, that
    // moment (none for a repeat, or a time that does not read). Nothing for any other text; asked
    // where `parse` found no reminder.
    struct TimeWithoutWording {
        QString words;
        std::optional<Date> dueAt;
    };
    std::optional<TimeWithoutWording> parseTimeWithoutWording(const QString& text, Date now) const;

    // "Remind me" said before a question ("remind me what's on tomorrow", "remind me when the
    // dentist is", "erinnere mich, wo ich geparkt habe"): asks what is planned or what was said,
    // and names nothing to be reminded of. A time or "to ..." between the two makes the question
    // the reminder's wording ("remind me tomorrow at 5 what I need to buy").
    static bool asksAQuestion(const QString& text);

    // Trimmed, sentence punctuation turned into spaces (a colon between digits stays), single
    // spaces, lower case, and the number words one to ten of the four languages as digits.
    static QString normalize(const QString& text);
    // A normalised text with each time the speaker corrected replaced by the correction: "at 6 no
    // make that 7" gives "at 7", "at 5 pm sorry 6" "at 6 pm", "in 10 minutes no 15" "in 15 minutes",
    // "tomorrow no friday" "friday". Only a time phrase followed by a correction marker and another
    // time phrase of the same kind is touched.
    static QString withCorrectedTimes(const QString& normalized);
    // `wording`, cut from the normalised form of `original`, with each of its words spelt as
    // `original` has it where the two differ only in case.
    static QString withCasingOf(const QString& wording, const QString& original);
    // Trims a cut-out phrase of surrounding white space, punctuation and hyphens.
    static QString cleanup(const QString& text);
    // The text of `group` as a base-10 signed 64-bit integer: nothing when the group does not
    // exist or did not take part, is empty, is not an optional sign and ASCII digits, or overflows.
    static std::optional<qint64> readInt(const RegexMatch& match, int group);

    // The clock time `hour`:`minute` (seconds 0) on the calendar day after `now`, in the user's time
    // zone. The hour is clamped to 0...23 and the minute to 0...59; "pm" adds 12 to an hour below 12
    // and "am" turns 12 into 0.
    Date tomorrowDate(qint64 hour, qint64 minute, const std::optional<QString>& ampm, Date now,
                      const QLocale& locale) const;
    static Date tomorrowDate(qint64 hour, qint64 minute, const std::optional<QString>& ampm, Date now,
                             const QLocale& locale, const QTimeZone& zone);
    // The same moment one calendar day later in `zone` (a day component, not 86400 s); `now` when
    // the calendar cannot compute it.
    static Date nextCalendarDay(Date now, const QLocale& locale, const QTimeZone& zone);

    // MARK: Repeating reminders ("daily reminder to drink water", "remind me every 2 hours to stretch")

    // A repeat phrase ("every 2 hours") found in a text: its UTF-16 positions and the interval.
    struct RecurrencePhrase {
        qsizetype start = 0;
        qsizetype end = 0;
        ReminderRecurrence recurrence;
    };

    // The repeating stage: due one interval after `now`. Nothing when the text holds no repeat
    // adverb or phrase with a wording.
    static std::optional<ReminderIntent> parseRecurring(const QString& normalized, Date now);
    // Its first part: the adverbs "daily", "hourly", "täglich", "stündlich", "diario", "quotidien".
    static std::optional<ReminderIntent> parseAdverbRecurring(const QString& normalized, Date now);
    // The earliest repeat phrase of `text`; counts below 1, or so large that the interval in
    // seconds would not fit 64 bits, are no phrase.
    static std::optional<RecurrencePhrase> firstRecurrencePhrase(const QString& text);
    // `cleanup`, then leading connector words ("to", "daran", "de", "que", ...) removed.
    static QString cleanupRecurringBody(const QString& text);

    // MARK: Contextual follow-ups ("Call the plumber tomorrow at 9. Remind me an hour earlier.")

    struct ContextualDue {
        Date dueAt;
        // True when the text names a time on the next day, false for the default delay.
        bool isExplicit = false;
    };

    // The last-resort stage, for a cue whose wording stands apart from it; clock times are read in
    // `zone`.
    static std::optional<ReminderIntent> parseContextualFollowUp(const QString& original, const QString& normalized,
                                                                 Date now, const QLocale& locale,
                                                                 const QTimeZone& zone);
    static ContextualDue contextualDueAt(const QString& normalized, Date now, const QLocale& locale,
                                         const QTimeZone& zone);
    // The wording of a sentence that holds a cue ("call mom, remind me" gives "call mom").
    static std::optional<QString> extractBodyFromCueSegment(const QString& text);

    // MARK: Clock times, days and spoken lengths in English ("at 5 pm", "tomorrow morning", "on
    // Thursday", "in half an hour", "at quarter to 6")

    // The English stage: a reminder cue ("remind me", "set a reminder", "reminder") whose wording
    // holds a time, read in `zone`, with the time phrases cut out of the wording. A clock time
    // without a day is today while it is still ahead, else tomorrow. Nothing when the wording names
    // no time; a result with `unreadTime` when it names one that does not read.
    static std::optional<ReminderIntent> parseSpokenTimes(const QString& normalized, Date now, const QTimeZone& zone);
    // A daily series' clock time ("every day at 9 am to ..."): the text without it and the first
    // moment it falls on (today while ahead, else tomorrow). Nothing when the text names no clock time.
    struct ClockInSeries {
        QString textWithoutTime;
        Date firstDue;
    };
    static std::optional<ClockInSeries> clockTimeInSeries(const QString& normalized, Date now, const QTimeZone& zone);

    // MARK: German days and clock times ("am Freitag um 10 Uhr", "heute um 15 Uhr", "morgen früh",
    // "übermorgen um halb 9", "nächsten Dienstag", "jeden Montag um 8", "jeden Tag um 9 Uhr")

    // A German reminder cue whose wording names a day, a clock time, a part of the day or a length,
    // read in `zone`, the time phrases cut out of the wording. Nothing when the wording names no
    // time; a result with `unreadTime` when it names one that does not read. Repeats are left to
    // `parseGermanSeries` and the repeating stage.
    static std::optional<ReminderIntent> parseGermanSpokenTimes(const QString& normalized, Date now, const QTimeZone& zone);
    // A German reminder cue with a repeat on a weekday ("jeden Montag", "dienstags", "alle 2 Wochen
    // am Freitag"), or every day at a time ("jeden Tag um 9 Uhr", "täglich um 8", "jeden Abend"): a
    // series as `parseCalendarSeries` makes one. A repeat no fixed interval keeps ("jeden Werktag",
    // "montags und mittwochs", "jeden Monat") gives a result with `unkeptRepeat`. Nothing when the
    // text holds no such repeat, or a daily one with no time (the repeating stage's).
    static std::optional<ReminderIntent> parseGermanSeries(const QString& normalized, Date now, const QTimeZone& zone);

    // MARK: Series on the calendar ("every Tuesday at 7 pm", "each Friday", "every morning at 7",
    // "every other week", "weekly on Sunday")

    // A reminder cue with a repeat that names weekdays, weeks or a part of every day: a series of
    // whole weeks (or days) from the first moment it names, read in `zone` (today counts while
    // that moment is still ahead). A repeat of several weekdays, of weekdays only, of months or
    // years gives a result with `unkeptRepeat`: reminders repeat at one fixed interval. Nothing
    // when the text holds no such repeat, or no wording.
    static std::optional<ReminderIntent> parseCalendarSeries(const QString& normalized, Date now, const QTimeZone& zone);

private:
    std::optional<ReminderIntent> parseNormalized(const QString& text, Date now, const QLocale& locale) const;
    std::optional<ReminderIntent> parseOneShot(const QString& normalized, Date now, const QLocale& locale) const;

    Operations operations_;
};

}  // namespace ploxen
