#pragma once

// Three constant phrase lists in English, German, French and Spanish by which requests are
// recognised as research, a search for local files, or a request to fetch or browse a web page.
// The lists are vocabulary only; callers prepare the text (lower-cased, for some folded and
// trimmed) before testing it. Kept with the text helpers so that every subsystem that reads
// requests (the command parser and the agent's router alike) can share one vocabulary.

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::MultilingualCommandLexicon {

const QStringList& researchPhrases();
const QStringList& fileSearchPhrases();
const QStringList& fetchPhrases();

// Any phrase occurs in the text; false for an empty text or list.
bool containsAny(const QString& text, const QStringList& phrases);

// What a request for a to-do asks to be done, read by the to-dos' table of the command grammar
// (text/ToDoCommandTable.h) in English and German, in every shape of the command: a to-do put on
// the list ("add ... to my to-do list", "put ... down on the list", "Pack ... mit auf die
// Aufgabenliste", "Kannst du ... auf die To-do-Liste setzen?"), made or opened with its words
// ("make ... a task", "Mach aus ... eine Aufgabe", the dative's article taken off, "I'd like a
// to-do for ...", "Aufgabe hinzufügen: ...", "Task: ..."); or the to-do said first and then
// pointed at ("I need to remember to renew the car tax, add it as a task", "Ich muss noch die
// Garage aufräumen, mach daraus eine Aufgabe"); in French and Spanish by their own few forms.
// Reads the command text (its padding already taken off), or the words as said where the padding
// reader took the frame's own words; the to-do as said, without quotes or the marks at its ends,
// without the speaker's saying that it is to be done ("I need to remember to", "I've got to",
// "Ich muss noch", "Ich darf nicht vergessen, ... zu ...") and the fillers said with it
// ("really", "actually", "echt mal"), with a time said after the request ("... to my to-do list
// for Friday") kept. `said`: the words as said, when the command was cut from them, where a
// command that only points ("save that as a to-do") finds the to-do said in the sentence before
// it. None when the text asks for no to-do, when nothing is left of it, when the words only point
// at nothing said ("add that to my to-do list"), or name nothing ("add something to my to-do
// list", "Setz was auf die Aufgabenliste").
std::optional<QString> toDoWords(const QString& command, const QString& said = {});
// Whether the command text asks for a to-do, also where it names nothing to do: a request of a
// to-do's shape whose words only point at nothing said ("add that to my to-do list", "Mach daraus
// eine Aufgabe"), that opens one and says no more ("new to-do", "Neue Aufgabe"), or whose to-do is
// an indefinite ("add something to my to-do list"). True wherever `toDoWords` reads one.
bool asksForAToDo(const QString& command, const QString& said = {});
// Whether the command asks for a to-do whose words only point at it and name none, in it or said
// before it ("add this to my to-do list", "make it a task", "Setz das auf meine Aufgabenliste",
// "Mach daraus eine Aufgabe", "Füg das meinen Aufgaben hinzu"): what it points at is what is there
// to see, a selected text. Never where `toDoWords` reads one, nor for a to-do opened and no more
// ("new to-do") or one for the speaker ("new to-do for me").
bool asksForAToDoItOnlyPointsAt(const QString& command, const QString& said = {});
// Whether the words as said or typed (their padding is taken off here) ask what is on the user's
// to-do list, in English or German: a question or a request to show, read or list whose object is
// the user's list or its to-dos ("what's on my to-do list", "which tasks do I have", "show me my
// to-dos", "Was steht auf meiner Aufgabenliste?", "Welche To-dos hab ich noch?", "Lies mir meine
// To-do-Liste vor"), the list's noun alone ("To-do list, please", "Aufgabenliste bitte"), as the
// to-dos' table reads them; or, naming no list, what the user still has to do ("what do I still have to
// do?", "what's left on my plate today", "Was muss ich noch erledigen?", "Was steht noch an?"), but
// not how to do something ("what do I have to do to renew a passport?"); never a request to add to
// it or to make one.
bool asksForTheToDoList(const QString& said);
// Whether the command text asks to add, put or make something rather than asks about it: it opens
// with a verb of adding ("add", "put", "create", "save", "jot down", ...).
bool asksToAdd(const QString& command);

// Whether the text says "tell" to someone other than the speaker or the assistant: "tell Anna
// ...", "tell my mum ...", "tell him that ...", but not "tell me a joke", "can you tell us about
// Rome", "let me tell you something" (a question or a request to the assistant, not a message).
// Whole words, any letter case.
bool tellsSomeone(const QString& text);

// A message to someone named, however it is opened: "text Jonas thanks for the lift", "message the
// whole team ...", "tell Anna that ...", "send Jonas a text saying ...", "send a message to Mia:
// ...". The recipient as said; the message's words without the word that introduces them, none
// when nothing follows the name.
struct MessageToName {
    QString recipient;
    std::optional<QString> body;
};
// Reads the command text (its padding already taken off); none when it opens no message to a name.
std::optional<MessageToName> messageToName(const QString& command);
// The same read from the words as said or typed, their padding taken off first ("Bitte sag Tom
// Bescheid, dass ...", "could you tell Anna that ..."): the one reading of a message to a name on
// the AI keys, after the wake phrase and in the chat.
std::optional<MessageToName> messageToNameSaid(const QString& said);

}  // namespace ploxen::MultilingualCommandLexicon
