#pragma once

// Reads a reminder out of a finished transcript or a typed request ("remind me in 10 minutes to
// stretch", "erinnere mich an den Termin in 2 Stunden", "rappelle-moi de sortir demain",
// "recuérdame comprar pan hoy"): the wording, the moment it is due and, for a repeating reminder,
// its interval. Rule-based and deterministic: the answer depends only on the text, the given moment
// and locale, and the user's time zone. Holds no mutable state; may be used from any thread.

#include "platform/Date.h"
#include "timers/TimeCommandIntents.h"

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

    // Trimmed, sentence punctuation turned into spaces (a colon between digits stays), single
    // spaces, lower case, and the number words one to ten of the four languages as digits.
    static QString normalize(const QString& text);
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

private:
    std::optional<ReminderIntent> parseOneShot(const QString& normalized, Date now, const QLocale& locale) const;

    Operations operations_;
};

}  // namespace ploxen
