#pragma once

// Notes asked for as the notes' table of the command grammar says them (text/NoteCommandTable.h):
// each phrase in each shape it is said in, with a note's noun and a few notes in each language.
// The notes' own test reads the whole product, the road table its covering rows.

#include "support/CommandProduct.h"
#include "text/NoteCommandTable.h"

#include <QList>
#include <QString>

namespace ploxen::EverydayNoteCommands {

// The note's noun as sentences say it, and the notes said: a fact, a code, a number with a colon
// in it, a German main clause and a "dass" clause's words.
inline CommandProduct::Values grammarValues()
{
    using CommandGrammar::Language;
    return {{
                {1, Language::english, "Note", "a note", "a note", "a note"},
                {1, Language::german, "Notiz", "eine Notiz", "eine Notiz", "einer Notiz"},
            },
            {"the gate code is 4711", "Mia's recital is on Friday at 6:30", "the boiler was serviced today"},
            {"der Ersatzschlüssel liegt beim Nachbarn", "Oma am Sonntag Geburtstag hat", "Batterien für die Fernbedienung"}};
}

struct NoteCommand {
    QString words;
    bool german;
    QString note;
};

// Every phrase of the notes' table in every shape it is said in, once (CommandProduct::covering).
inline QList<NoteCommand> grammarNotes()
{
    QList<NoteCommand> all;
    for (const CommandProduct::Said& said : CommandProduct::covering(NoteCommandTable::table(), grammarValues()))
        all.append({said.words, said.language == CommandGrammar::Language::german, said.carried});
    return all;
}

}  // namespace ploxen::EverydayNoteCommands
