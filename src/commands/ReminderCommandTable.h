#pragma once

// The reminders' table of the command grammar (text/CommandGrammar.h): the words that ask for a
// reminder, in English and German ("remind me …", "set a reminder …", "Reminder: …", "erinnere
// mich …", "mich … erinnern", "… erinnert werden", "stell mir eine Erinnerung …", "Erinnerung:
// …"), and the reminder they name. Only words: every shape of the request ("could you set a
// reminder …", "I'd like a reminder …", "Kannst du mich morgen um acht an den Arzt erinnern?",
// "Ich hätte gern eine Erinnerung …") is the grammar's. What is carried, the time and what to be
// reminded of, is read by the reminders' own time reading (ReminderIntentDetector), handed to it
// as the plain imperative of the language the phrase is said in.

#include "text/CommandGrammar.h"

#include <optional>

namespace ploxen::ReminderCommandTable {

// A phrase's meaning: the plain request its carried words are read after.
enum Request : int {
    // "remind me …"
    remindMe = 1,
    // "set a reminder …"
    setAReminder,
    // "reminder …": the reminder named first.
    reminder,
    // "erinnere mich …"
    erinnereMich,
    // "erinnere mich daran …": "lass mich nicht vergessen, …".
    erinnereMichDaran,
    // "stell mir eine Erinnerung …"
    stellEineErinnerung,
    // "Erinnerung …"
    erinnerung,
    // "ping me … to …": "remind me …" where it says what it is for.
    pingMe,
};

const CommandGrammar::Table& table();

// The plain request a phrase of the table stands for, before what it carries.
QString plainRequest(int meaning);

// The words as the plain request of their language: "Could you set a reminder up for tomorrow at
// 10 to call Bob?" is "set a reminder for tomorrow at 10 to call Bob", "Kannst du mich morgen um
// acht an den Arzt erinnern?" "erinnere mich morgen um acht an den Arzt"; a preamble before the
// request's clause is kept ("Call the plumber at 9. Could you remind me an hour earlier?"). None
// when no phrase of the table reads the words.
std::optional<QString> asPlainRequest(const QString& said);

// The plain request alone, where a preamble stands before the request's clause ("I'm off to a
// meeting, remind me in 45 minutes: call the client back" is "remind me in 45 minutes: call the
// client back"); none where none does, where the clause only names a reminder ("Dear Mark, just a
// reminder that …"), or no phrase of the table reads the words.
std::optional<QString> asPlainRequestAfterItsPreamble(const QString& said);

}  // namespace ploxen::ReminderCommandTable
