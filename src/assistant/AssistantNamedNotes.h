#pragma once

// Which of the account's notes a request to move one names ("move my note about the spare key
// into the Work drawer", "move the spare key note to the Work drawer", "move the note that says
// the meter reader comes on the 14th to the drawer Work"): the words of the request that are
// neither the asking nor where the note goes, found in the notes' own words (their text, whose
// first line is their title, and the drawer they are in). Pure functions; any thread.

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

// The words that name the note, lower case, in the order said; empty when the request names none
// ("move that note to the Work drawer"). `drawer` is where the request moves the note ("... to the
// Work drawer", "... to Work"): its name and the words around it are no part of the note's name.
QStringList namingWords(const QString& request, const QString& drawer);

// The notes that hold every naming word (a word's plural and verb forms count as the word), in
// the order given; where none holds them all and at least three words were said, the notes that
// miss only one. Empty for no words.
QList<QUuid> notesNamed(const QStringList& words, const QList<Note>& notes);

}  // namespace ploxen::AssistantNamedNotes
