#pragma once

// Which of the account's notes a request to move one names ("move my note about the spare key
// into the Work drawer", "move the note that says the meter reader comes on the 14th to the drawer
// Work"): the words that name it (NoteMoveCommandTable reads them), found in the notes' own words
// (their text, whose first line is their title, and the drawer they are in). Pure functions; any
// thread.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace ploxen::AssistantNamedNotes {

struct Note {
    QUuid id;
    QString text;
    QString drawer;
};

// The notes that hold every naming word (a word's plural and verb forms count as the word), in
// the order given; where none holds them all and at least three words were said, the notes that
// miss only one. Empty for no words.
QList<QUuid> notesNamed(const QStringList& words, const QList<Note>& notes);

}  // namespace ploxen::AssistantNamedNotes
