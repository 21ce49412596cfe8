#pragma once

// A kept note moved to another drawer, as the note moves' table of the command grammar says it
// (assistant/NoteMoveCommandTable.h) in every shape: the note named by words of it ("my note about
// the spare key", "die Notiz zum Klempner"), the drawer one of the user's (alone or as a drawer:
// "the Ideas drawer", "den Ordner Personal") or a place that is no drawer of theirs ("Garage",
// "den Ordner Urlaub"), which is refused in words naming the drawers there are. The road table
// (CommandRoads.cpp) and the kind's own test read the same values.

#include "assistant/AssistantDrawerNameParser.h"
#include "assistant/NoteMoveCommandTable.h"
#include "support/CommandProduct.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ploxen::EverydayNoteMoves {

// The notes the words name and the drawers there are, as the road table's account keeps them
// (CommandRoads::kNotes, kDrawers): the note as kept, and how a sentence names it.
struct NamedNote {
    const char* said;
    const char* note;
    CommandGrammar::Language language;
};

inline QList<NamedNote> namedNotes()
{
    using CommandGrammar::Language;
    return {
        {"my note about the spare key", "the spare key is under the blue pot", Language::english},
        {"the note with the ferry times", "ferry times: 9:15 and 17:40", Language::english},
        {"die Notiz zum Klempner", "Die Nummer vom Klempner: 0171 2345678", Language::german},
        {"die Notiz mit dem WLAN-Code", "Der WLAN-Code im Gästezimmer ist 4711", Language::german},
        {"die Notiz mit der Einkaufsliste", "Einkaufsliste: Milch, Eier, Brot", Language::german},
    };
}

// A place that is no drawer of the user's, as said, and its name as the refusal gives it.
struct PlaceSaid {
    const char* said;
    const char* name;
    CommandGrammar::Language language;
};

inline QList<PlaceSaid> placesSaid()
{
    using CommandGrammar::Language;
    return {
        {"Garage", "Garage", Language::english},
        {"the Holidays drawer", "Holidays", Language::english},
        {"Garage", "Garage", Language::german},
        {"den Ordner Urlaub", "Urlaub", Language::german},
    };
}

// The drawers the table's objects name, by their index among `drawers`: two in each language,
// none holding a note the values name, one said alone and one as a drawer.
inline CommandProduct::Values grammarValues(const QStringList& drawers)
{
    using CommandGrammar::Language;
    const auto at = [&drawers](const char* name) { return int(drawers.indexOf(QString::fromUtf8(name))); };
    CommandProduct::Values values{{
        {at("Work"), Language::english, "Work", "Work", "Work", "Work"},
        {at("Ideas"), Language::english, "Ideas", "the Ideas drawer", "the Ideas drawer", "the Ideas drawer"},
        {at("Einkaufen"), Language::german, "Einkaufen", "Einkaufen", "Einkaufen", "Einkaufen"},
        {at("Personal"), Language::german, "Personal", "der Ordner Personal", "den Ordner Personal", "dem Ordner Personal"},
    }};
    for (const NamedNote& note : namedNotes())
        (note.language == Language::german ? values.carriedGerman : values.carriedEnglish) << QString::fromUtf8(note.said);
    for (const PlaceSaid& place : placesSaid())
        (place.language == Language::german ? values.secondCarriedGerman : values.secondCarriedEnglish) << QString::fromUtf8(place.said);
    return values;
}

// What a sentence of the product names: the note as kept, and the drawer it goes to or the
// place's name where that is no drawer.
struct Named {
    QString note;
    QString drawer;
    QString placeSaid;
};

inline Named namedBy(const CommandProduct::Said& said, const QStringList& drawers)
{
    Named named;
    for (const NamedNote& note : namedNotes())
        if (QString::fromUtf8(note.said) == said.carried)
            named.note = QString::fromUtf8(note.note);
    if (said.object)
        named.drawer = drawers.value(*said.object);
    for (const PlaceSaid& place : placesSaid())
        if (QString::fromUtf8(place.said) == said.secondCarried)
            named.placeSaid = QString::fromUtf8(place.name);
    return named;
}

// The refusal of a move to a place that is no drawer, on every road: the place as said, and the
// drawers there are.
inline QString noDrawerRefusal(const QString& place, const QStringList& drawers)
{
    QStringList names = drawers;
    const QString last = names.takeLast();
    return QStringLiteral("There\u2019s no drawer called %1, so nothing was moved; your drawers are %2 and %3.")
        .arg(place, names.join(QStringLiteral(", ")), last);
}

struct Move {
    QString words;
    bool german;
    Named named;
};

// Every phrase of the note moves' table in every shape it is said in, once
// (CommandProduct::covering), with the user's drawers `customDrawers`.
inline QList<Move> grammarMoves(const QStringList& customDrawers)
{
    const QStringList drawers = AssistantDrawerNameParser::knownDrawers(customDrawers);
    QList<Move> all;
    for (const CommandProduct::Said& said : CommandProduct::covering(NoteMoveCommandTable::table(), grammarValues(drawers)))
        all.append({said.words, said.language == CommandGrammar::Language::german, namedBy(said, drawers)});
    return all;
}

}  // namespace ploxen::EverydayNoteMoves
