#pragma once

// Reads a calendar event out of a typed or spoken request: "add lunch with Anna tomorrow at noon to
// my calendar", "put the dentist in my calendar on Friday at 3 pm", "schedule a call with Bob next
// Monday at 9", "create a calendar event standup in 2 hours for 15 minutes", "create calendar task
// review tonight at 8"; also one that asks for a reminder or an entry there, the event after the
// calendar or before the request ("I need a reminder in my calendar: choir on the 14th at 7 pm",
// "choir on the 14th at 7 pm. Can you put a reminder in my calendar?"), also named by what it is
// for before its noun ("dentist appointment in my diary on the 19th at 2:30 pm", "flu jab reminder
// in the calendar on Monday at 9"), or called whatever it is called, with whatever follows its name
// ("piano lesson with Mrs. Clark in my calendar on Monday at 4 pm", "a reservation at Luigi's in my
// diary on Saturday at 8"): a request that names the calendar and says when is a calendar event.
// Said in German it is the same event ("Trag mir für Freitag um drei ein Treffen mit Anna in den
// Kalender ein", "Kannst du einen Termin am Montag um 10 Uhr anlegen: Zahnarzt", "Neuer Termin:
// …"). The request is read by its shape through the command grammar's calendar tables
// (CalendarCommandTable), then by the forms the grammar does not hold (an event named before
// the request, "calendar: …", "schedule …"), as every command detector reads it (without its
// padding: "could you please ...", "... thanks"); the event's time with the reminder parser's
// time phrases of its language, in the user's time zone; its title is the rest of the user's
// words, in their own letter case, without the request's words and the time. A repeat
// ("every Monday at 7 pm", "daily at 9") is read as the reminders read one: the event is its first
// occurrence, and the repeat is told apart, since the calendar here keeps single events. Pure; any
// thread.

#include "platform/Date.h"

#include <QString>
#include <QTimeZone>

#include <optional>

namespace ploxen {

struct CalendarEventIntent {
    // The user's words for the event, without the time: "lunch with Anna".
    QString title;
    // The event as the user said it, time included, without the words of the request around it:
    // "lunch with Anna tomorrow at noon".
    QString words;
    // When it starts; none when the words name no time.
    std::optional<Date> start;
    // Its length when the words say one ("for 30 minutes", "for an hour").
    std::optional<qint64> durationMinutes;
    // The time words that do not read as a moment ("next week", "at 25", "tonight" said past
    // midnight's evening): no event is to be made of them.
    std::optional<QString> unreadTime;
    // The repeat the words ask for, in the user's words ("every Monday", "daily"): the event is the
    // first of it, the day and time said, since the calendar keeps single events only.
    std::optional<QString> repeat;
    // A repeat with no one day to start on ("every weekday", "every Monday and Wednesday",
    // "every month"): no event is to be made of it.
    std::optional<QString> unofferedRepeat;
    // A clock time of today that has already passed ("today at 8 am" said at noon): the moment it
    // names, read; no event is to be made of it either, and the answer says it has passed.
    std::optional<Date> passedStart {};

    friend bool operator==(const CalendarEventIntent&, const CalendarEventIntent&) = default;
};

// What an adjustment typed for an event changes; what it leaves stays as it was.
struct CalendarEventAdjustment {
    std::optional<QString> title;
    std::optional<Date> start;
    std::optional<qint64> durationMinutes;

    friend bool operator==(const CalendarEventAdjustment&, const CalendarEventAdjustment&) = default;
};

namespace CalendarEventIntentDetector {

// Nothing when the text asks for no calendar event (or is longer than a spoken request).
std::optional<CalendarEventIntent> parse(const QString& text, Date now, const QTimeZone& zone);

// The title, time and length of an event's own words, with no request around them ("lunch with
// Anna tomorrow at noon"); an empty title when the words are nothing but a time.
CalendarEventIntent readEvent(const QString& words, Date now, const QTimeZone& zone);

// An adjustment typed for an event that `currentStart` starts (none: it has no time of its own
// yet): "at 5 pm instead", "make it Friday", "move it to tomorrow at 9", "an hour later", "for 30
// minutes", "call it Team sync". A clock time alone keeps the event's day, a day alone its clock
// time. None when the words do not read as such a change, or name a moment already past.
std::optional<CalendarEventAdjustment> readAdjustment(const QString& adjustment, std::optional<Date> currentStart, Date now,
                                                      const QTimeZone& zone);

// Whether the text asks for the selected text to become the event ("add this to my calendar",
// "put the selection in my calendar"): its request names no event of its own.
bool asksToAddTheSelection(const QString& text);

}  // namespace CalendarEventIntentDetector

}  // namespace ploxen
