#pragma once

// The notes' table of the command grammar (text/CommandGrammar.h): the phrases that ask for a note
// to be taken, in English and German, and the note's nouns. Only words: every shape of the command
// ("can you remember that …?", "Kannst du dir bitte merken, dass …", "I'd like a note that …",
// "Notiz: …", "Schreib dir das mal kurz auf: …") is the grammar's. What a note carries is the
// user's words after the frame: the "that"/"dass" that introduces them and a courtesy said right
// after the frame are the frame's.

#include "text/CommandGrammar.h"

#include <QString>

#include <optional>

namespace ploxen::NoteCommandTable {

const CommandGrammar::Table& table();

// What the note the words ask for says; none when they ask for no note, when nothing follows the
// frame ("create a note"), or when they ask for a to-do ("write down as a to-do: …"), which is
// the to-dos' reading.
std::optional<QString> note(const QString& said);

}  // namespace ploxen::NoteCommandTable
