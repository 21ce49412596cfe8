#pragma once

// Questions about what is on the user's calendar, as people type or say them, and requests that
// only come near the calendar: adding to it, the meetings Ploxen recorded, events in the world,
// calendars in general. The routing tests of the agent and of the running application read the
// same table, padded as every file question is.

#include "support/EverydayFileRequests.h"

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
    };
}

inline QList<EverydayFileRequests::Wording> paddedQuestions()
{
    return EverydayFileRequests::padded(EverydayFileRequests::questionPaddings(), questions())
           + EverydayFileRequests::padded(EverydayFileRequests::commandPaddings(), commands());
}

}  // namespace ploxen::EverydayCalendarQuestions
