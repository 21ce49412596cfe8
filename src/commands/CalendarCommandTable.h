#pragma once

// The calendar's tables of the command grammar (text/CommandGrammar.h): the words that ask for
// an event in the calendar, in English and German, in two tables by what they name. One names
// the calendar it goes in ("add … to my calendar …", "put a reminder in my diary …", "Trag mir …
// in den Kalender ein", "Setz … in meinen Kalender", "… in den Kalender eintragen"); the other the
// entry it makes ("create a calendar event …", "set up a meeting …", "Leg einen Termin … an",
// "Kannst du einen Termin … anlegen: …", "Neuer Termin: …"). Only words: every shape of the
// request is the grammar's. What is carried, the event and its time, is read by the calendar's
// reader (CalendarEventIntentDetector), in the language of the phrase.

#include "text/CommandGrammar.h"

#include <optional>

namespace ploxen::CalendarCommandTable {

// What a noun of the tables names.
enum Noun : int {
    calendar = 1,
    // A diary may be a journal: what is written in it is no event.
    diary,
    // An entry named by its kind alone ("a calendar event", "ein Eintrag"): no part of the title.
    entry,
    // An entry that is what the event is ("a meeting", "ein Termin"): the title keeps it where
    // what follows says whom or what it is with ("meeting with Anna", "Termin beim Zahnarzt").
    namedEntry,
    // A call is one made now unless it is booked or set up.
    call,
};

// A phrase's meaning: flags of what the request must say.
enum Flag : int {
    // Said with no verb: a request only where it says when.
    needsTime = 1,
    // Said with a verb of writing: a diary there is a journal.
    notInADiary = 2,
    // Said with "make": a call made is none to keep.
    notACall = 4,
    // Said with no verb: an entry named by its kind alone ("calendar entry for …"); a meeting or
    // an appointment wished for may be one to ask someone for.
    onlyAnEntry = 8,
};

const CommandGrammar::Table& inTheCalendar();
const CommandGrammar::Table& entries();

// The event a request names, as the grammar reads it.
struct Request {
    // The event's words as said, its time included, without the request's.
    QString words;
    CommandGrammar::Language language = CommandGrammar::Language::english;
    bool needsTime = false;
    // The entry's noun as said, where it may be part of the title.
    QString entryNoun {};
};

// None when no phrase of either table reads the words: the calendar named first, then the entry.
std::optional<Request> request(const QString& said);

}  // namespace ploxen::CalendarCommandTable
