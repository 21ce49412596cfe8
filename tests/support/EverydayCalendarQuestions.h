#pragma once

// Questions about what is on the user's calendar, as people type or say them, and requests that
// only come near the calendar: adding to it, the meetings Ploxen recorded, events in the world,
// calendars in general; and requests that put an event in the calendar by asking for a reminder
// there. The routing tests of the agent, of the calendar reading and of the running application
// read the same table, padded as every file question is.

#include "commands/CalendarCommandTable.h"
#include "support/CommandProduct.h"
#include "support/EverydayFileRequests.h"
#include "support/EverydayGermanTimeCommands.h"

#include <QDateTime>
#include <QTimeZone>

namespace ploxen::EverydayCalendarQuestions {

inline QStringList questions()
{
    return {
        "what's on my calendar next week",
        "what's on my calendar today",
        "what is in my calendar for Friday",
        "do I have anything on my calendar tomorrow",
        "what does my schedule look like tomorrow",
        "what's on my agenda this week",
        "do I have any meetings tomorrow",
        "what meetings have I got on Monday",
        "when is my next appointment",
        "am I free on Friday afternoon",
        "is anything scheduled for next Tuesday",
        "anything on my calendar this weekend",
        "what's in my diary for next week",
        "how busy is my calendar on Wednesday",
        "do I have anything planned for Saturday",
        "what have I got on my work calendar tomorrow",
        // The day itself, asked after with nothing but the day.
        "what's on tomorrow",
        "what am I doing this weekend",
        "what have I got on tomorrow morning",
        "what does tomorrow look like",
        "what's happening this afternoon",
        "how does my week look",
    };
}

// The same, given as a command.
inline QStringList commands()
{
    return {
        "check my calendar for Thursday",
        "show me my calendar for the weekend",
        "look at my schedule for next week",
        "tell me what's on my calendar tomorrow",
        "go through my agenda for today",
        // "remind me" before the question: asked to be told.
        "remind me what's on tomorrow",
        "remind me what I have on Friday",
        "remind me when my next appointment is",
    };
}

// Near the calendar, but no question about what is on it.
inline QStringList others()
{
    return {
        "add lunch with Anna to my calendar tomorrow at noon",
        "put the dentist in my calendar for Friday",
        "create calendar task standup tomorrow at 9 am",
        "schedule a meeting with Jonas on Monday",
        "summarize my last meeting",
        "what did we decide in the last meeting",
        "which calendar app is best for linux",
        "what's the schedule for the olympics",
        "what events are on in Paris this weekend",
        "what's in my downloads folder",
        "move my calendar export to documents",
        "remind me to check my calendar tomorrow",
        "when was the gregorian calendar introduced",
        "what's on tv tonight",
        "what is a calendar year",
        "how do I share my calendar with Anna",
        "remind me tomorrow to check what's on",
        "remind me to look at my schedule tomorrow",
        "what's on the radio tomorrow",
        "what's on at the cinema this weekend",
    };
}

// When a request's event starts, as the user meant it at `now` in `zone`: a day ahead, the
// coming weekday (never today), or the next time the month reaches a day.
struct SaidTime {
    enum class Day { tomorrow, weekday, dayOfMonth } day;
    int number;  // the weekday (Qt::Monday ...) or the day of the month
    QTime at;

    QDateTime after(const QDateTime& now, const QTimeZone& zone) const
    {
        const QDate today = now.toTimeZone(zone).date();
        QDate date = today.addDays(1);
        if (day == Day::weekday) {
            const int ahead = (number - today.dayOfWeek() + 7) % 7;
            date = today.addDays(ahead == 0 ? 7 : ahead);
        } else if (day == Day::dayOfMonth) {
            date = QDate(today.year(), today.month(), 1);
            while (!QDate(date.year(), date.month(), number).isValid()
                   || QDateTime(QDate(date.year(), date.month(), number), at, zone) <= now)
                date = date.addMonths(1);
            date = QDate(date.year(), date.month(), number);
        }
        return QDateTime(date, at, zone);
    }
};

// A request to put an event in the calendar that asks for a reminder, an entry or an event there
// and says when: the calendar named and a time said make it a calendar event, titled in the
// user's words without the asking, whichever way round the two are said, with a verb or with the
// entry named first and none.
struct EventRequest {
    const char* words;
    const char* title;
    SaidTime when;
    // Given as a command ("put ..."), and so padded as commands are; else said as a need or with
    // the event first, and padded as speech is.
    bool command;
};

inline QList<EventRequest> reminderEventRequests()
{
    using D = SaidTime::Day;
    return {
        {"I need a reminder in my calendar: choir rehearsal on the 14th at 7 in the evening", "choir rehearsal", {D::dayOfMonth, 14, QTime(19, 0)},
         false},
        {"put a reminder in my calendar for the vet on Friday at 3 pm", "the vet", {D::weekday, Qt::Friday, QTime(15, 0)}, true},
        {"add a reminder to my calendar: call the plumber tomorrow at 9 am", "call the plumber", {D::tomorrow, 0, QTime(9, 0)}, true},
        {"I'd like an entry in my diary for the book club on Thursday at 7:30 pm", "the book club", {D::weekday, Qt::Thursday, QTime(19, 30)},
         false},
        {"make a calendar reminder for the car service on Tuesday at 8 am", "the car service", {D::weekday, Qt::Tuesday, QTime(8, 0)}, true},
        {"swimming lessons for Mia on Saturday at 11 am. Can you put a reminder in my calendar", "swimming lessons for Mia",
         {D::weekday, Qt::Saturday, QTime(11, 0)}, false},
        {"in my calendar please: parents' evening on the 20th at 6 pm", "parents' evening", {D::dayOfMonth, 20, QTime(18, 0)}, false},
        {"we need an event in our family calendar for the school play on Wednesday at 6:30 in the evening", "the school play",
         {D::weekday, Qt::Wednesday, QTime(18, 30)}, false},
        {"can I get a reminder in my calendar for the recycling pickup tomorrow at 7 am", "the recycling pickup", {D::tomorrow, 0, QTime(7, 0)},
         false},
        {"I want to put a reminder in my calendar that the boiler gets serviced on Monday at 10 am", "the boiler gets serviced",
         {D::weekday, Qt::Monday, QTime(10, 0)}, false},
        // The entry named first, with no verb to ask for it.
        {"reminder in my calendar for the council tax payment on the 28th at 9 am", "the council tax payment",
         {D::dayOfMonth, 28, QTime(9, 0)}, false},
        {"calendar entry for the piano lesson on Thursday at 4 pm", "the piano lesson", {D::weekday, Qt::Thursday, QTime(16, 0)}, false},
        {"an appointment in my diary for the optician on Monday at 11 am", "the optician", {D::weekday, Qt::Monday, QTime(11, 0)}, false},
        {"event on my calendar: yoga class tomorrow at 6 in the evening", "yoga class", {D::tomorrow, 0, QTime(18, 0)}, false},
        {"a calendar reminder for Dad's retirement party on Saturday at 7 pm", "Dad's retirement party",
         {D::weekday, Qt::Saturday, QTime(19, 0)}, false},
        {"new entry in the family calendar, bins out tomorrow at 7 am", "bins out", {D::tomorrow, 0, QTime(7, 0)}, false},
        {"my work calendar: quarterly review on Friday at 2 pm", "quarterly review", {D::weekday, Qt::Friday, QTime(14, 0)}, false},
        // The entry's noun with what it is for said before it: an appointment or a meeting keeps
        // its noun in the title, a reminder or an entry is only the kind of entry asked for.
        {"hairdresser appointment in my diary on the 22nd at 10:30 am", "hairdresser appointment", {D::dayOfMonth, 22, QTime(10, 30)},
         false},
        {"osteopath appointment in the calendar on Tuesday at 5 pm", "osteopath appointment", {D::weekday, Qt::Tuesday, QTime(17, 0)}, false},
        {"an eye test appointment in our family calendar tomorrow at 8:45 am", "eye test appointment", {D::tomorrow, 0, QTime(8, 45)}, false},
        {"school governors meeting in my calendar on Thursday at 6:30 pm", "school governors meeting",
         {D::weekday, Qt::Thursday, QTime(18, 30)}, false},
        {"flu jab reminder in my diary on Monday at 9 am", "flu jab", {D::weekday, Qt::Monday, QTime(9, 0)}, false},
        {"car insurance renewal entry in my calendar on the 3rd at noon", "car insurance renewal", {D::dayOfMonth, 3, QTime(12, 0)}, false},
        {"Leo's swimming gala event in the calendar on Saturday at 2 pm", "Leo's swimming gala", {D::weekday, Qt::Saturday, QTime(14, 0)},
         false},
        {"I need a haircut appointment in my calendar on Saturday at 10 am", "haircut appointment", {D::weekday, Qt::Saturday, QTime(10, 0)},
         false},
        {"could I get a tax return reminder in my diary on the 30th at 9 am", "tax return", {D::dayOfMonth, 30, QTime(9, 0)}, false},
        // The event called whatever it is called, with whatever follows its name: a place, a
        // person, what it is for; the time after the calendar or before it.
        {"parents' evening at Hillside School in my diary on Thursday at 6 pm", "parents' evening at Hillside School",
         {D::weekday, Qt::Thursday, QTime(18, 0)}, false},
        {"the boiler service visit in my calendar on Tuesday at 10 am", "the boiler service visit", {D::weekday, Qt::Tuesday, QTime(10, 0)},
         false},
        {"a reservation at Luigi's in my diary on Saturday at 8 pm", "reservation at Luigi's", {D::weekday, Qt::Saturday, QTime(20, 0)}, false},
        {"guitar lesson with Mr. Okafor in the calendar tomorrow at 5 pm", "guitar lesson with Mr. Okafor", {D::tomorrow, 0, QTime(17, 0)}, false},
        {"I'd like the gas engineer's visit in my diary on Wednesday at 8 am", "the gas engineer's visit", {D::weekday, Qt::Wednesday, QTime(8, 0)},
         false},
        {"school open evening on the 21st at 7 pm in our family calendar", "school open evening", {D::dayOfMonth, 21, QTime(19, 0)}, false},
        {"MOT at the Station Road garage into my calendar on Monday at 9:30 am", "MOT at the Station Road garage",
         {D::weekday, Qt::Monday, QTime(9, 30)}, false},
        {"check-up at the dental surgery in my diary on Friday at 9 am", "check-up at the dental surgery", {D::weekday, Qt::Friday, QTime(9, 0)},
         false},
    };
}

// One padded event request and what it asks for.
struct PaddedEventRequest {
    EverydayFileRequests::Wording wording;
    EventRequest request;
};

inline QList<PaddedEventRequest> paddedReminderEventRequests()
{
    QList<PaddedEventRequest> padded;
    for (const EventRequest& request : reminderEventRequests()) {
        const QList<EverydayFileRequests::Padding> paddings =
            request.command ? EverydayFileRequests::commandPaddings() : EverydayFileRequests::spokenPaddings();
        for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::padded(paddings, {QString::fromUtf8(request.words)}))
            padded.append({wording, request});
    }
    return padded;
}

inline QList<EverydayFileRequests::Wording> paddedQuestions()
{
    return EverydayFileRequests::padded(EverydayFileRequests::questionPaddings(), questions())
           + EverydayFileRequests::padded(EverydayFileRequests::commandPaddings(), commands());
}

// Events asked for in every shape the command grammar reads, from the calendar's tables
// (commands/CalendarCommandTable.h): each phrase in each shape, naming the calendar or the entry,
// with what it carries drawn from a few events and times, in English and German.
struct GrammarEvent {
    bool german;
    // Said as the product says it: " | " between what a phrase carrying two texts says before its
    // verb and after it.
    const char* said;
    const char* title;
    EverydayGermanTimeCommands::When when;
};

inline QList<GrammarEvent> grammarEventsInTheCalendar()
{
    using K = EverydayGermanTimeCommands::When::Kind;
    return {
        {false, "lunch with Anna | tomorrow at noon", "lunch with Anna", {K::tomorrow, 0, QTime(12, 0)}},
        {false, "the vet on Friday at 3 pm", "the vet", {K::weekday, Qt::Friday, QTime(15, 0)}},
        {false, "a haircut | on Saturday at 10 am", "haircut", {K::weekday, Qt::Saturday, QTime(10, 0)}},
        {true, "für Freitag um drei ein Treffen mit Anna", "Treffen mit Anna", {K::weekday, Qt::Friday, QTime(15, 0)}},
        {true, "das Abendessen mit Oma | am Sonntag um 18 Uhr", "das Abendessen mit Oma", {K::weekday, Qt::Sunday, QTime(18, 0)}},
        {true, "morgen um 9 Uhr den Zahnarzt", "den Zahnarzt", {K::tomorrow, 0, QTime(9, 0)}},
    };
}

// The event said first and the request for it after a mark, carrying nothing of its own or only
// "it": what is said before is the event, without the having that tells it ("I've got", "ich
// habe").
inline QList<GrammarEvent> eventsSaidBeforeTheRequest()
{
    using K = EverydayGermanTimeCommands::When::Kind;
    const EverydayGermanTimeCommands::When fridayAt3{K::weekday, Qt::Friday, QTime(15, 0)};
    const EverydayGermanTimeCommands::When saturdayAt11{K::weekday, Qt::Saturday, QTime(11, 0)};
    return {
        {false, "I've got the dentist on Friday at 3 pm, can you add it to my calendar", "the dentist", fridayAt3},
        {false, "swimming on Saturday at 11 am, can you put a reminder in my calendar", "swimming", saturdayAt11},
        {false, "I keep losing things, so swimming on Saturday at 11 am. Can you put a reminder in my calendar please", "swimming", saturdayAt11},
        {false, "Swimming on Saturday at 11 am. I need a reminder in my diary", "Swimming", saturdayAt11},
        {true, "Zahnarzt am Freitag um 15 Uhr. Setz das bitte in meinen Kalender", "Zahnarzt", fridayAt3},
        {true, "Ich habe am Samstag um 11 Uhr Schwimmen, trag es bitte in den Kalender ein", "Schwimmen", saturdayAt11},
    };
}

inline QList<GrammarEvent> grammarEventsOfAnEntry()
{
    using K = EverydayGermanTimeCommands::When::Kind;
    return {
        {false, "tomorrow at noon | lunch with Anna", "lunch with Anna", {K::tomorrow, 0, QTime(12, 0)}},
        {false, "on Friday at 3 pm | the dentist", "the dentist", {K::weekday, Qt::Friday, QTime(15, 0)}},
        {true, "am Montag um 10 Uhr | Zahnarzt", "Zahnarzt", {K::weekday, Qt::Monday, QTime(10, 0)}},
        {true, "morgen um 14 Uhr | Abendessen mit Oma", "Abendessen mit Oma", {K::tomorrow, 0, QTime(14, 0)}},
    };
}

inline CommandProduct::Values grammarValues(const QList<GrammarEvent>& events, const QList<CommandProduct::Object>& objects)
{
    CommandProduct::Values values{objects};
    for (const GrammarEvent& event : events)
        (event.german ? values.carriedGerman : values.carriedEnglish) << QString::fromUtf8(event.said);
    return values;
}

inline CommandProduct::Values grammarValuesInTheCalendar()
{
    using CommandGrammar::Language;
    const int calendar = CalendarCommandTable::calendar;
    return grammarValues(grammarEventsInTheCalendar(), {
                                                           {calendar, Language::english, "calendar", "my calendar", "my calendar", "my calendar"},
                                                           {calendar, Language::german, "Kalender", "der Kalender", "den Kalender", "dem Kalender"},
                                                       });
}

inline CommandProduct::Values grammarValuesOfAnEntry()
{
    using CommandGrammar::Language;
    const int named = CalendarCommandTable::namedEntry;
    const int entry = CalendarCommandTable::entry;
    return grammarValues(grammarEventsOfAnEntry(), {
                                                       {named, Language::english, "meeting", "a meeting", "a meeting", "a meeting"},
                                                       {entry, Language::english, "calendar event", "a calendar event", "a calendar event",
                                                        "a calendar event"},
                                                       {named, Language::german, "Termin", "der Termin", "einen Termin", "einem Termin"},
                                                       {entry, Language::german, "Eintrag", "der Eintrag", "einen Eintrag", "einem Eintrag"},
                                                   });
}

// A request of the grammar's product and the event it asks for; none where the phrase takes no
// such entry (a meeting asked for with no verb may be one to ask someone for).
struct GrammarRequest {
    CommandProduct::Said said;
    std::optional<GrammarEvent> event;
};

inline QList<GrammarRequest> grammarRequests(bool every)
{
    QList<GrammarRequest> all;
    const auto add = [&all, every](const CommandGrammar::Table& table, const CommandProduct::Values& values, const QList<GrammarEvent>& events) {
        for (const CommandProduct::Said& said : every ? CommandProduct::product(table, values) : CommandProduct::covering(table, values)) {
            GrammarRequest request{said, std::nullopt};
            const int meaning = said.meaning;
            const bool taken = !(meaning & CalendarCommandTable::onlyAnEntry) || said.object == CalendarCommandTable::entry;
            for (const GrammarEvent& event : events)
                if (taken && QString::fromUtf8(event.said) == said.carried)
                    request.event = event;
            all.append(request);
        }
    };
    add(CalendarCommandTable::inTheCalendar(), grammarValuesInTheCalendar(), grammarEventsInTheCalendar());
    add(CalendarCommandTable::entries(), grammarValuesOfAnEntry(), grammarEventsOfAnEntry());
    return all;
}

}  // namespace ploxen::EverydayCalendarQuestions
