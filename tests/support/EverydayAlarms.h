#pragma once

// Alarms as people ask for them in English and German: an alarm given a length ("set an alarm for
// 20 minutes", "stell den Wecker auf zwanzig Minuten"), which rings when the length is over, is that
// countdown; an alarm given the hour it rings at ("set an alarm for 7 tomorrow", "stell mir einen
// Wecker für sieben") is the wake-up reminder at that time, called "Alarm" or "Wecker". The paddings
// are those of the time commands. The tests of the spoken commands, of the wake phrase and of the
// chat read the same table.

#include "support/EverydayGermanTimeCommands.h"
#include "support/EverydayRefusedTimeCommands.h"

#include <QList>
#include <QString>

namespace ploxen::EverydayAlarms {

using Padding = EverydayGermanTimeCommands::Padding;
using When = EverydayGermanTimeCommands::When;

// "|" marks where a filler may fall; the infinitive is the German question's form (none in
// English, or where German says it no other way).
struct Alarm {
    const char* imperative;
    const char* infinitive;
    bool german;
    // Given a length: the countdown's seconds. Else 0, and the wake-up called `called` at `when`.
    double seconds;
    When when = {When::Kind::in};
    const char* called = nullptr;
};

inline QList<Alarm> alarms()
{
    using K = When::Kind;
    return {
        {"set an alarm | for 20 minutes", nullptr, false, 1200},
        {"set an alarm | for half an hour", nullptr, false, 1800},
        {"set a | 10 minute alarm", nullptr, false, 600},
        {"set an alarm to go off | in 15 minutes", nullptr, false, 900},
        {"set me an alarm | for an hour and a half", nullptr, false, 5400},
        {"put an alarm on | for ten minutes", nullptr, false, 600},
        {"set an alarm | in 45 minutes", nullptr, false, 2700},
        {"set my alarm | for 25 minutes from now", nullptr, false, 1500},
        {"I need an alarm | for 5 minutes", nullptr, false, 300},
        {"alarm | for 30 seconds", nullptr, false, 30},
        {"set an alarm | for a quarter of an hour", nullptr, false, 900},
        {"set an alarm | for 2 hours and 15 minutes", nullptr, false, 8100},
        {"stell den Wecker | auf zwanzig Minuten", "den Wecker auf zwanzig Minuten stellen", true, 1200},
        {"stell mir einen Wecker | auf eine halbe Stunde", "mir einen Wecker auf eine halbe Stunde stellen", true, 1800},
        {"stell den Wecker | für zehn Minuten", "den Wecker für zehn Minuten stellen", true, 600},
        {"Wecker | in 20 Minuten", nullptr, true, 1200},
        {"stell einen Wecker | auf eine Viertelstunde", "einen Wecker auf eine Viertelstunde stellen", true, 900},
        {"Wecker | auf anderthalb Stunden", nullptr, true, 5400},
        // The hour it rings at, said as an alarm's "for", "für" or "auf": one wakes in the morning.
        {"set an alarm | for 7", nullptr, false, 0, {K::dailyClock, 0, QTime(7, 0)}, "Alarm"},
        {"set an alarm | for 6:45 tomorrow", nullptr, false, 0, {K::tomorrow, 0, QTime(6, 45)}, "Alarm"},
        {"set an alarm | for seven in the morning", nullptr, false, 0, {K::dailyClock, 0, QTime(7, 0)}, "Alarm"},
        {"set my alarm | for 6 tomorrow", nullptr, false, 0, {K::tomorrow, 0, QTime(6, 0)}, "Alarm"},
        {"stell mir einen Wecker | für sieben", "mir einen Wecker für sieben stellen", true, 0, {K::dailyClock, 0, QTime(7, 0)}, "Wecker"},
        {"stell den Wecker | auf sechs Uhr morgen", "den Wecker auf sechs Uhr morgen stellen", true, 0, {K::tomorrow, 0, QTime(6, 0)}, "Wecker"},
        {"Wecker | auf halb sieben", nullptr, true, 0, {K::dailyClock, 0, QTime(6, 30)}, "Wecker"},
    };
}

// The paddings said around a command in the alarm's language.
inline QList<Padding> spokenPaddings(const Alarm& alarm)
{
    return alarm.german ? EverydayGermanTimeCommands::spokenPaddings() : EverydayRefusedTimeCommands::englishSpokenPaddings();
}

// The paddings typed around a command into the chat, in the alarm's language.
inline QList<Padding> typedPaddings(const Alarm& alarm)
{
    return alarm.german ? EverydayGermanTimeCommands::typedPaddings() : EverydayRefusedTimeCommands::englishTypedPaddings();
}

struct Said {
    Alarm alarm;
    QString words;
};

// Every alarm in every padding of `paddingsOf`, the German questions said with their infinitive.
inline QList<Said> padded(QList<Padding> (*paddingsOf)(const Alarm&))
{
    QList<Said> out;
    for (const Alarm& alarm : alarms()) {
        for (const Padding& padding : paddingsOf(alarm)) {
            if (padding.asks && !alarm.infinitive)
                continue;
            out.append({alarm, EverydayGermanTimeCommands::padded(padding, QString::fromUtf8(alarm.imperative),
                                                                    QString::fromUtf8(alarm.infinitive ? alarm.infinitive : ""))});
        }
    }
    return out;
}

// Sentences about an alarm that ask for none: the user's own words.
inline QList<QString> aboutAlarms()
{
    return {
        QStringLiteral("my alarm went off for 20 minutes this morning"),
        QStringLiteral("the fire alarm rang for ten minutes"),
        QStringLiteral("I set an alarm for 7 but slept through it"),
        QStringLiteral("Mein Wecker hat zehn Minuten lang geklingelt"),
    };
}

}  // namespace ploxen::EverydayAlarms
