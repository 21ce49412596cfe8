#pragma once

// The to-dos' table of the command grammar (text/CommandGrammar.h): the phrases that put a to-do
// on the user's to-do list, make one, point at one said before, open one, or ask for the list, in
// English and German, and the nouns of a to-do and of the list. Only words: every shape of the
// command ("Kannst du … auf die Aufgabenliste setzen?", "I'd like a to-do for …", "Aufgabe
// hinzufügen: …", "To-do list, please") is the grammar's. A particle is a word of its phrase
// ("put … down on {}", "pack … mit auf {}"), never the to-do's.
//
// MultilingualCommandLexicon's to-do reading (`toDoWords`, `asksForAToDo`,
// `asksForAToDoItOnlyPointsAt`, `asksForTheToDoList`) asks this table and builds its answer from
// the match: the to-do's words as said, without the speaker's need ("I need to …") said with them.

#include "text/CommandGrammar.h"

namespace ploxen::ToDoCommandTable {

// What a phrase does.
enum Action : int {
    // Carries the to-do: put on the list, made one, opened with it ("add … to my to-do list",
    // "make … a task", "Aufgabe: …").
    carries = 1,
    // The same, the to-do in the dative after "aus", said with its article ("Mach aus dem Anruf …
    // eine Aufgabe").
    carriesInTheDative = 2,
    // Points at the to-do said before it ("…, mach daraus eine Aufgabe").
    pointsBack = 3,
    // Opens a to-do and names none ("create a task").
    opens = 4,
    // Asks for the list ("show me my to-dos", "Was steht auf meiner Aufgabenliste?", "To-do list,
    // please").
    shows = 5,
};

// What a noun names, and what a phrase's object must be.
enum NounKind : int { toDo = 1, list = 2, either = 3 };

inline constexpr int kNounShift = 4;
inline constexpr int meaning(Action action, NounKind object)
{
    return int(action) | (int(object) << kNounShift);
}
inline Action actionOf(int meaning)
{
    return Action(meaning & ((1 << kNounShift) - 1));
}
inline NounKind objectOf(int meaning)
{
    return NounKind(meaning >> kNounShift);
}

const CommandGrammar::Table& table();

// The phrase the words say, its object the kind of noun the phrase asks for; none where no phrase
// reads them, or its object is of the other kind ("make a to-do list for moving house" is no
// to-do).
std::optional<CommandGrammar::Match> match(const QString& said);

// What a match does.
Action actionOf(const CommandGrammar::Match& match);

}  // namespace ploxen::ToDoCommandTable
