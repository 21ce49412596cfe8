#pragma once

// Reminders asked for in every shape the command grammar reads, from the reminders' table
// (commands/ReminderCommandTable.h): each phrase in each shape, with what it carries drawn from a
// few days and times said with what to be reminded of, in English and German. The reminders' own
// test reads the whole product, the road table the phrases once each.

#include "commands/ReminderCommandTable.h"
#include "support/CommandProduct.h"
#include "support/EverydayGermanTimeCommands.h"

#include <QList>
#include <QString>

namespace ploxen::EverydayReminderRequests {

using When = EverydayGermanTimeCommands::When;

// What a request carries, as said, and the reminder it sets: what it says and when it is due.
struct Carried {
    bool german;
    const char* said;
    const char* text;
    When when;
};

inline QList<Carried> carried()
{
    using K = When::Kind;
    return {
        {false, "tomorrow at 9 to call the garage", "call the garage", {K::tomorrow, 0, QTime(9, 0)}},
        {false, "on Friday at 6 pm to book the table", "book the table", {K::weekday, Qt::Friday, QTime(18, 0)}},
        {false, "in 20 minutes to take the bread out", "take the bread out", {K::in, 0, {}, 1200}},
        {true, "morgen um 9 Uhr an den Anruf bei der Bank", "den Anruf bei der Bank", {K::tomorrow, 0, QTime(9, 0)}},
        {true, "am Freitag um halb acht daran | die Steuer abzugeben", "die Steuer abzugeben", {K::weekday, Qt::Friday, QTime(7, 30)}},
        {true, "in zwanzig Minuten an den Kuchen", "den Kuchen", {K::in, 0, {}, 1200}},
    };
}

inline const Carried& carriedSaid(const QString& said)
{
    static const QList<Carried> all = carried();
    for (const Carried& c : all)
        if (QString::fromUtf8(c.said) == said)
            return c;
    return all.first();
}

inline CommandProduct::Values grammarValues()
{
    using CommandGrammar::Language;
    CommandProduct::Values values{{
        {1, Language::english, "Reminder", "a reminder", "a reminder", "a reminder"},
        {1, Language::german, "Erinnerung", "eine Erinnerung", "eine Erinnerung", "einer Erinnerung"},
    }};
    for (const Carried& c : carried())
        (c.german ? values.carriedGerman : values.carriedEnglish) << QString::fromUtf8(c.said);
    return values;
}

struct Request {
    QString words;
    bool german;
    QString text;
    When when;
};

// Every phrase of the reminders' table in every shape it is said in, once.
inline QList<Request> grammarRequests()
{
    QList<Request> all;
    for (const CommandProduct::Said& said : CommandProduct::covering(ReminderCommandTable::table(), grammarValues())) {
        const Carried& c = carriedSaid(said.carried);
        all.append({said.words, said.language == CommandGrammar::Language::german, QString::fromUtf8(c.text), c.when});
    }
    return all;
}

}  // namespace ploxen::EverydayReminderRequests
