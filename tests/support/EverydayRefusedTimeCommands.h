#pragma once

// Reminders and countdowns asked for plainly, as people ask for them, that cannot be set as said: a
// reminder with its time and nothing to be reminded of, a reminder at a time that does not read, a
// countdown whose length does not read; in English and in German, with the paddings people say or
// type around a command. The tests of the spoken commands and of the chat read the same tables.

#include "support/EverydayGermanTimeCommands.h"

#include <QList>
#include <QString>
#include <QTime>

namespace ploxen::EverydayRefusedTimeCommands {

using Padding = EverydayGermanTimeCommands::Padding;
using EverydayGermanTimeCommands::padded;

// How the answer of each refusal begins.
inline constexpr const char* kNothingToRemindOf = "Reminder not set: what should I remind you about?";
inline constexpr const char* kTimeUnread = "Reminder not set: I couldn't read the time";
inline constexpr const char* kLengthUnread = "Timer not set: I couldn't read the length";

// A request: "|" marks where a filler may fall; the infinitive is the German question's form (none
// in English, or where German says it no other way).
struct Request {
    const char* imperative;
    const char* infinitive;
    const char* refusal;
    // Typed into the chat, the reminder's time reads as one moment: the chat asks what it is for.
    bool chatAsks = false;
};

inline QList<Padding> englishSpokenPaddings()
{
    return {
        {"bare", "%1"},
        {"um", "Um, %1"},
        {"okay_so", "Okay so %1"},
        {"hey_ploxen", "Hey Ploxen, %1"},
        {"could_you_please", "Could you please %1"},
        {"can_you", "can you %1?"},
        {"thanks", "%1, thanks."},
        {"please_after", "%1 please"},
        {"uh_inside", "%1", ", uh, "},
        {"all_together", "So, um, could you, uh, %1, thanks", ", like, "},
    };
}

inline QList<Padding> englishTypedPaddings()
{
    return {{"bare", "%1"}, {"please", "Please %1."}, {"can_you", "can you %1?"}, {"hey", "Hey Ploxen, %1, thanks"}};
}

inline QList<Request> english()
{
    return {
        {"remind me | tomorrow at 8", nullptr, kNothingToRemindOf, true},
        {"remind me at | half past three", nullptr, kNothingToRemindOf, true},
        {"set a reminder | for 9 am", nullptr, kNothingToRemindOf, true},
        {"remind me on Friday | at noon", nullptr, kNothingToRemindOf, true},
        {"remind me | in twenty minutes", nullptr, kNothingToRemindOf, true},
        {"remind me | every Monday at 7", nullptr, kNothingToRemindOf},
        {"remind me next week | sometime", nullptr, kTimeUnread},
        {"remind me later | to water the plants", nullptr, kTimeUnread},
        {"set a timer | for a few minutes", nullptr, kLengthUnread},
        {"start a countdown | for a couple of minutes", nullptr, kLengthUnread},
        {"put a timer on | for two or three minutes", nullptr, kLengthUnread},
        {"set a timer | for a bit", nullptr, kLengthUnread},
        {"timer for | a few seconds", nullptr, kLengthUnread},
    };
}

inline QList<Request> german()
{
    return {
        {"erinnere mich | morgen um acht", "mich morgen um acht erinnern", kNothingToRemindOf, true},
        {"erinnere mich | am Freitag um halb zehn", "mich am Freitag um halb zehn erinnern", kNothingToRemindOf, true},
        {"stell mir eine Erinnerung | für morgen früh", "mir eine Erinnerung für morgen früh stellen", kNothingToRemindOf, true},
        {"erinnere mich | in zwanzig Minuten", "mich in zwanzig Minuten erinnern", kNothingToRemindOf, true},
        {"erinnere mich | jeden Montag um sieben", "mich jeden Montag um sieben erinnern", kNothingToRemindOf},
        {"erinnere mich später | daran", "mich später daran erinnern", kTimeUnread},
        {"erinnere mich | irgendwann nächste Woche", "mich irgendwann nächste Woche erinnern", kTimeUnread},
        {"stell einen Timer | auf ein paar Minuten", "einen Timer auf ein paar Minuten stellen", kLengthUnread},
        {"mach mir einen Timer | für zwei oder drei Minuten", "mir einen Timer für zwei oder drei Minuten machen", kLengthUnread},
        {"ich brauche einen Timer | für eine Weile", nullptr, kLengthUnread},
        {"Timer auf | ein paar Sekunden", nullptr, kLengthUnread},
    };
}

// A reminder at an hour of a named part of today ("this morning", "tonight", "heute Abend"), said
// once that hour has gone: the hour of today, refused as past as "today at 7" is, never the same
// hour tomorrow. Said an hour before it, the same words set it for that hour today.
struct PassedToday {
    const char* imperative;
    const char* infinitive;
    QTime saidAt;
    QTime named;
    // The moment as the refusal says it.
    const char* passed;
};

inline QList<PassedToday> passedToday()
{
    return {
        {"remind me | at seven this morning to ring the garage", nullptr, QTime(10, 35), QTime(7, 0), "today at 7:00\u202FAM"},
        {"remind me this morning at half past eight | to take my tablets", nullptr, QTime(11, 0), QTime(8, 30), "today at 8:30\u202FAM"},
        {"remind me | to put the bins out at 2 this afternoon", nullptr, QTime(16, 20), QTime(14, 0), "today at 2:00\u202FPM"},
        {"set a reminder for 6 this evening | to call grandma", nullptr, QTime(21, 0), QTime(18, 0), "today at 6:00\u202FPM"},
        {"remind me tonight at 8 | to lock the shed", nullptr, QTime(22, 15), QTime(20, 0), "today at 8:00\u202FPM"},
        {"erinnere mich | heute Morgen um sieben an die Werkstatt", "mich heute Morgen um sieben an die Werkstatt erinnern", QTime(10, 35),
         QTime(7, 0), "today at 7:00\u202FAM"},
        {"erinnere mich heute früh um halb neun | an die Tabletten", "mich heute früh um halb neun an die Tabletten erinnern", QTime(11, 0),
         QTime(8, 30), "today at 8:30\u202FAM"},
        {"erinnere mich | heute Nachmittag um zwei an den Elternabend", "mich heute Nachmittag um zwei an den Elternabend erinnern",
         QTime(16, 20), QTime(14, 0), "today at 2:00\u202FPM"},
        {"erinnere mich heute Abend um sechs | an Oma", "mich heute Abend um sechs an Oma erinnern", QTime(21, 0), QTime(18, 0),
         "today at 6:00\u202FPM"},
        {"erinnere mich um acht heute Abend daran, | den Schuppen abzuschließen", "mich um acht heute Abend daran erinnern, den Schuppen abzuschließen",
         QTime(22, 15), QTime(20, 0), "today at 8:00\u202FPM"},
    };
}

// Each of them with every spoken padding of its language.
struct SaidPassed {
    QString words;
    PassedToday request;
};

inline QList<SaidPassed> everyPaddedPassedToday(const QList<Padding>& englishPaddings, const QList<Padding>& germanPaddings)
{
    QList<SaidPassed> all;
    for (const PassedToday& request : passedToday()) {
        const bool german = request.infinitive != nullptr;
        for (const Padding& padding : german ? germanPaddings : englishPaddings) {
            if (padding.asks && !german)
                continue;
            all.append({padded(padding, QString::fromUtf8(request.imperative), QString::fromUtf8(german ? request.infinitive : "")), request});
        }
    }
    return all;
}

// Every padding of every request of both languages, as said (or typed) in full.
struct Said {
    QString words;
    Request request;
};

inline QList<Said> everyPaddedRequest(const QList<Padding>& englishPaddings, const QList<Padding>& germanPaddings)
{
    QList<Said> all;
    for (const Padding& padding : englishPaddings) {
        for (const Request& request : english())
            all.append({padded(padding, QString::fromUtf8(request.imperative), QString()), request});
    }
    for (const Padding& padding : germanPaddings) {
        for (const Request& request : german()) {
            if (padding.asks && !request.infinitive)
                continue;
            all.append({padded(padding, QString::fromUtf8(request.imperative), QString::fromUtf8(request.infinitive ? request.infinitive : "")), request});
        }
    }
    return all;
}

}  // namespace ploxen::EverydayRefusedTimeCommands
