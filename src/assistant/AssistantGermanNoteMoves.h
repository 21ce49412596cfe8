#pragma once

// A request in German to move one of the user's notes into one of their drawers, read by its shape
// and by what is there. The shape: a verb of moving, putting or filing said first, its particle
// last ("Verschieb die Notiz über den Ersatzschlüssel nach Privat", "Leg die Notiz zum Klempner
// unter Arbeit ab", "Pack die Einkaufsnotiz in Einkaufen"); the note said first and where it goes
// after its verb ("Die Notiz mit dem WLAN-Code kommt in Zuhause"); or the verb last after a
// question or a wish ("Kannst du die Notiz ... nach Privat verschieben?"). What is there: where it
// goes is the last "nach", "in", "unter", "zu" ... followed by one of the user's drawers (alone or
// as "Ordner", "Schublade", "Kategorie" ...), and the note is named by the words left once the
// asking and the destination are taken off. A new note asked for ("Mach eine Notiz ...", "Leg eine
// Notiz an"), a file ("notizen.txt") and a place that is no drawer of the user's are no move. Pure
// functions over constant tables; any thread.

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::AssistantGermanNoteMoves {

struct Move {
    // One of the known drawers, in the known list's spelling.
    QString drawer;
    // The words that name the note, lower case, in the order said ("klempner"; "wlan", "code"; the
    // "einkaufs" of "Einkaufsnotiz"); empty where the request names none ("Verschieb die Notiz
    // nach Arbeit").
    QStringList naming;
};

// `text`: the request without its padding (CommandPaddingNormalizer::commandText). None where it
// asks no note's move in German, or where it names none of `knownDrawers` as where it goes.
std::optional<Move> read(const QString& text, const QStringList& knownDrawers);

}  // namespace ploxen::AssistantGermanNoteMoves
