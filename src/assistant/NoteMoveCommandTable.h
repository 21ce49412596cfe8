#pragma once

// The note moves' table of the command grammar (text/CommandGrammar.h): the phrases that move one
// of the user's notes into a drawer, in English and German, each carrying the words that name the
// note and the place it goes ("move my note about the boiler service to Ideas", "Leg die Notiz
// zum Klempner unter Arbeit ab", "Die Notiz mit dem WLAN-Code kommt in Zuhause"). Only words:
// every shape of the command ("could you put …", "I'd like my note about … in Ideas", "ich
// möchte, dass du … ablegst", "Notiz zum Klempner nach Arbeit verschieben") is the grammar's.
// What is there decides the rest: the place is one of the user's drawers, named as it is spelt in
// any case (alone, "the Work drawer", "in den Ordner Arbeit", "Zuhause-Ordner"), or a place that is
// no drawer of theirs; which note is meant is for the notes' words to say (AssistantNamedNotes).
// Pure functions over a constant table; any thread.

#include "text/CommandGrammar.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::NoteMoveCommandTable {

// A phrase's meaning: its place is one of the drawers there are (the object), or what was said
// after it (carried), read as a drawer only where it names one.
enum Meaning : int { toADrawer = 1, toAPlaceSaid = 2 };

const CommandGrammar::Table& table();

// The drawers as the table's objects: each drawer's name, with and without the word for a drawer,
// its meaning its index in `drawers`.
QList<CommandGrammar::PresentNoun> drawerNouns(const QStringList& drawers);

struct Move {
    // One of `drawers`, in its spelling; empty where the place said is no drawer there is.
    QString drawer;
    // The place as said, without its article and the word for a drawer ("Garage" of "into the
    // Garage drawer"), where it is no drawer there is.
    QString placeSaid;
    // The words that name the note, lower case, in the order said ("boiler", "service"; the
    // "einkaufs" of "Einkaufsnotiz"); empty where they only point at one ("that note").
    QStringList naming;
    // Whether the words call it a note ("my note about …", "die Einkaufsnotiz"): without, only a
    // note there that the words name is moved.
    bool saysNote = false;
};

// The move `said` asks, its place read against `drawers`; none where it asks no note's move: no
// phrase of the table, a new note asked for ("put a note in Ideas"), a file's name, or a place
// that is no drawer, said of neither a note nor a drawer ("move the meeting to Friday").
std::optional<Move> read(const QString& said, const QStringList& drawers);

}  // namespace ploxen::NoteMoveCommandTable
