#pragma once

// Reminders and timers as German speakers say them: the paddings around a command ("Bitte ...",
// "Äh, ...", "Kannst du ... erinnern?"), the ways of asking for a reminder, the ways of giving its
// day and time, and the ways of starting and stopping a timer. The tests of the spoken commands
// and of the chat read the same tables.

#include <QDateTime>
#include <QList>
#include <QString>

namespace ploxen::EverydayGermanTimeCommands {

// How German speakers pad a command. "%1" is the command as an imperative, "%2" the same as the
// infinitive a question ends with ("Kannst du mich ... erinnern?"); a filler said inside the
// command replaces its "|".
struct Padding {
    const char* name;
    const char* around;
    const char* inside = " ";
    // Asks with a question whose verb is last: the command said as an infinitive.
    bool asks = false;
};

inline QList<Padding> spokenPaddings()
{
    return {
        {"bare", "%1"},
        {"bitte_vorn", "Bitte %1"},
        {"bitte_hinten", "%1, bitte"},
        {"äh", "Äh, %1"},
        {"ähm_also", "Ähm, also, %1"},
        {"hey_ploxen", "Hey Ploxen, %1"},
        {"danke", "%1, danke."},
        {"äh_innen", "%1", ", äh, "},
        {"kannst_du", "Kannst du %2?", " ", true},
        {"könntest_du_bitte", "Könntest du bitte %2?", " ", true},
        {"würdest_du_mal", "Würdest du mal %2?", " ", true},
        {"okay_ploxen_kannst_du", "Okay Ploxen, kannst du %2?", " ", true},
        {"alles", "Also, äh, hey Ploxen, %1, danke", ", ähm, "},
    };
}

// As a request is typed into the chat.
inline QList<Padding> typedPaddings()
{
    return {{"bare", "%1"}, {"bitte", "Bitte %1."}, {"kannst_du", "Kannst du %2?", " ", true}, {"hey", "Hey Ploxen, %1, danke"}};
}

// `imperative` or `infinitive` in `padding`, its fillers in place.
inline QString padded(const Padding& padding, QString imperative, QString infinitive)
{
    imperative.replace(QStringLiteral(" | "), QString::fromUtf8(padding.inside));
    infinitive.replace(QStringLiteral(" | "), QStringLiteral(" "));
    return QString::fromUtf8(padding.around).replace(QStringLiteral("%2"), infinitive).replace(QStringLiteral("%1"), imperative);
}

// A way of asking for a reminder: "{t}" stands for the day and time, "|" for a filler.
struct ReminderForm {
    const char* imperative;
    // The same as the infinitive of a question; none where German says it no other way.
    const char* infinitive;
    // What the reminder says.
    const char* text;
};

inline QList<ReminderForm> reminderForms()
{
    return {
        {"erinnere mich {t} | an den Elternsprechtag", "mich {t} an den Elternsprechtag erinnern", "den Elternsprechtag"},
        {"erinnere mich {t} daran, | die Wäsche aufzuhängen", "mich {t} daran erinnern, die Wäsche aufzuhängen", "die Wäsche aufzuhängen"},
        {"erinnere mich | an den Rückruf bei der Versicherung {t}", "mich an den Rückruf bei der Versicherung {t} erinnern",
         "den Rückruf bei der Versicherung"},
        {"erinnere mich {t} daran, | dass der Schornsteinfeger kommt", "mich {t} daran erinnern, dass der Schornsteinfeger kommt",
         "der Schornsteinfeger kommt"},
        {"stell mir eine Erinnerung {t} | für den Zahnarzttermin", "mir {t} eine Erinnerung für den Zahnarzttermin stellen", "den Zahnarzttermin"},
        {"Erinnerung {t}: | Müll rausbringen", nullptr, "Müll rausbringen"},
        {"ich möchte {t} an das Paket | erinnert werden", nullptr, "das Paket"},
    };
}

// When a day and time said at `now` (local time) fall.
struct When {
    enum class Kind {
        // `seconds` from now.
        in,
        // Today, tomorrow, the day after, at `at`.
        today,
        tomorrow,
        afterTomorrow,
        // The coming weekday `number` (Qt::Monday ...; never today) at `at`.
        weekday,
        // The next day `number` of a month at `at` still ahead.
        dayOfMonth,
        // The next `at` or twelve hours later ("um drei Uhr"), or `at` today while ahead, else tomorrow.
        twelveHourClock,
        dailyClock,
    } kind;
    int number = 0;
    QTime at = {};
    qint64 seconds = 0;

    QDateTime after(const QDateTime& now) const
    {
        const QDate today = now.date();
        switch (kind) {
        case Kind::in: return now.addSecs(seconds);
        case Kind::today: return QDateTime(today, at);
        case Kind::tomorrow: return QDateTime(today.addDays(1), at);
        case Kind::afterTomorrow: return QDateTime(today.addDays(2), at);
        case Kind::weekday: {
            const int ahead = (number - today.dayOfWeek() + 7) % 7;
            return QDateTime(today.addDays(ahead == 0 ? 7 : ahead), at);
        }
        case Kind::dayOfMonth: {
            QDate month(today.year(), today.month(), 1);
            while (!QDate(month.year(), month.month(), number).isValid() || QDateTime(QDate(month.year(), month.month(), number), at) <= now)
                month = month.addMonths(1);
            return QDateTime(QDate(month.year(), month.month(), number), at);
        }
        case Kind::twelveHourClock: {
            QDateTime next(today, at);
            while (next <= now)
                next = next.addSecs(12 * 3600);
            return next;
        }
        case Kind::dailyClock: {
            const QDateTime next(today, at);
            return next > now ? next : QDateTime(today.addDays(1), at);
        }
        }
        return now;
    }
};

// The day and time as German speakers give them.
struct Time {
    const char* words;
    When when;
};

inline QList<Time> times()
{
    using K = When::Kind;
    return {
        {"am Freitag um zehn Uhr", {K::weekday, Qt::Friday, QTime(10, 0)}},
        {"heute um fünfzehn Uhr", {K::today, 0, QTime(15, 0)}},
        {"um drei Uhr", {K::twelveHourClock, 0, QTime(3, 0)}},
        {"morgen früh", {K::tomorrow, 0, QTime(9, 0)}},
        {"übermorgen um halb neun", {K::afterTomorrow, 0, QTime(8, 30)}},
        {"nächsten Dienstag um 18 Uhr", {K::weekday, Qt::Tuesday, QTime(18, 0)}},
        {"heute Abend um acht", {K::today, 0, QTime(20, 0)}},
        {"um Viertel nach elf", {K::twelveHourClock, 0, QTime(11, 15)}},
        {"am Montag früh", {K::weekday, Qt::Monday, QTime(9, 0)}},
        {"in einer halben Stunde", {K::in, 0, {}, 1800}},
        {"morgen Nachmittag um vier", {K::tomorrow, 0, QTime(16, 0)}},
        {"am neunzehnten um 10", {K::dayOfMonth, 19, QTime(10, 0)}},
        {"um 17:45 Uhr", {K::dailyClock, 0, QTime(17, 45)}},
        {"am Donnerstagabend", {K::weekday, Qt::Thursday, QTime(19, 0)}},
        {"um fünf vor halb zehn", {K::twelveHourClock, 0, QTime(9, 25)}},
        {"in zwanzig Minuten", {K::in, 0, {}, 1200}},
    };
}

inline QString withTime(const char* form, const Time& time)
{
    return QString::fromUtf8(form).replace(QStringLiteral("{t}"), QString::fromUtf8(time.words));
}

// A way of starting, stopping, pausing or resuming a timer, and what reads it: "countdown: <s> s"
// or "timer: <control>[ countdown| work timer]".
struct TimerCommand {
    const char* imperative;
    const char* infinitive;
    const char* reading;
};

inline QList<TimerCommand> timerCommands()
{
    return {
        {"stell einen Timer | auf zwei Minuten", "einen Timer auf zwei Minuten stellen", "countdown: 120 s"},
        {"stell einen Timer auf drei Minuten | für die Nudeln", "einen Timer auf drei Minuten für die Nudeln stellen", "countdown: 180 s"},
        {"setz mir einen | Zehn-Minuten-Timer", "mir einen Zehn-Minuten-Timer stellen", "countdown: 600 s"},
        {"starte einen Countdown | von neunzig Sekunden", "einen Countdown von neunzig Sekunden starten", "countdown: 90 s"},
        {"stell den Wecker | auf zwanzig Minuten", "den Wecker auf zwanzig Minuten stellen", "countdown: 1200 s"},
        {"mach mir einen Timer | für anderthalb Stunden", "mir einen Timer für anderthalb Stunden machen", "countdown: 5400 s"},
        {"Timer auf | fünfundvierzig Sekunden", nullptr, "countdown: 45 s"},
        {"Timer für | eine Viertelstunde", nullptr, "countdown: 900 s"},
        {"ich brauche einen Timer | für sieben Minuten", nullptr, "countdown: 420 s"},
        {"stoppe den | Timer", "den Timer stoppen", "timer: stop"},
        {"brich den | Countdown ab", "den Countdown abbrechen", "timer: stop countdown"},
        {"beende den | Timer", "den Timer beenden", "timer: stop"},
        {"lösche den | Timer", "den Timer löschen", "timer: stop"},
        {"mach den | Timer aus", "den Timer ausmachen", "timer: stop"},
        {"Timer | aus", nullptr, "timer: stop"},
        {"halte den | Timer an", "den Timer anhalten", "timer: pause"},
        {"pausiere den | Arbeitstimer", "den Arbeitstimer pausieren", "timer: pause work timer"},
        {"setz den | Timer fort", "den Timer fortsetzen", "timer: resume"},
        {"lass den | Timer weiterlaufen", "den Timer weiterlaufen lassen", "timer: resume"},
    };
}

}  // namespace ploxen::EverydayGermanTimeCommands
