#pragma once

// The files' table of the command grammar (text/CommandGrammar.h): the phrases that find, open,
// move, copy, rename a file of the user's or take back such a change, in English and German, the
// nouns they act on (the changes an undo names: "the copy", "das Verschieben"), and the nouns a
// file's words may hold (the kinds of file: "PDF", "photo", "Foto", "document", "Dokument",
// "Rechnung"), which say that the words name a file. Only words: every
// shape ("kannst du meine Steuererklärung auf den Schreibtisch verschieben?", "I'd like you to put
// the boat papers on my desktop", "Steuererklärung finden", "where did I put the boat papers?")
// is the grammar's. What a command carries is kept as said: the file's words, the folder they
// come from and the one they go to, or the new name.
//
// Which file and which folder the words are, what is there decides (FilesNamedInWords,
// TuskelFolderResolver); the reading only holds a move or a copy that goes into a folder: a
// well-known one by its name in either language, one said as a folder ("the Archive folder", "den
// Ordner Archiv"), or any when the words plainly name files ("report.pdf", "the invoice pdf"):
// "leg den Termin auf Freitag" moves no file. Pure; any thread.

#include "agent/TuskelFolderResolver.h"
#include "text/CommandGrammar.h"

#include <optional>

namespace ploxen::FileCommandTable {

// What a phrase says, and for an undo the change it names by itself ("undo moving …"). A phrase
// of `whereKept` finds what the user says they put somewhere ("where did I put …", "wo habe ich …
// hingelegt"): it is read as a find of a thing of theirs.
enum Meaning : int { find = 1, open = 2, move = 3, copy = 4, rename = 5, undo = 6, whereKept = 7 };
inline constexpr int kChangeShift = 4;
// A move or a copy that says where from after where to ("move the pdfs to Invoices from my
// downloads").
inline constexpr int kFromLast = 1 << 8;
// A move or a copy into the folder of their like ("put the pdfs in downloads with my other
// documents"): the folder is named by what it holds.
inline constexpr int kWithTheirLike = 1 << 9;
inline constexpr int meaning(Meaning what, Meaning undone = Meaning(0))
{
    return int(what) | (int(undone) << kChangeShift);
}

// The nouns: the change an undo names, and a kind of file.
enum Noun : int { movedNoun = int(move), copiedNoun = int(copy), renamedNoun = int(rename), fileNoun = 10 };

struct Command {
    Meaning meaning = find;
    CommandGrammar::Language language = CommandGrammar::Language::english;
    CommandGrammar::Shape shape = CommandGrammar::Shape::imperative;
    // The file's words as said ("meine Steuererklärung", "the tax bill"); for an undo, what it
    // names of the change ("that", "der Rechnung").
    QString files;
    // A move's or a copy's folder the files come from, as said; empty when none is said.
    QString source;
    // A move's or a copy's folder as said ("den Schreibtisch"), or a rename's new name.
    QString destination;
    // An undo's change, when it names one: move, copy or rename.
    std::optional<Meaning> undone;
    // The file's words name a kind of file ("the invoice pdf", "die Rechnung").
    bool namesAKind = false;
    // A find of what the user says they put somewhere: a thing of theirs.
    bool kept = false;
    // Said after a preamble or another command ("organize my downloads; move the pdfs to …").
    bool afterAClause = false;
};

const CommandGrammar::Table& table();

// The file command the words say; none when they say none, or a move or a copy into something
// that is not a folder.
std::optional<Command> read(const QString& said);

// A move's or a copy's files and folders as said, in either language: the table's reading, else
// the English rules' (`TuskelFolderResolver::spokenTransfer`), which hold the shapes the table
// does not ("get the receipt out of Downloads and into Documents").
TuskelFolderResolver::SpokenTransfer transfer(const QString& said);

// Whether the words name a kind of file ("pdf", "photos", "Rechnung").
bool namesAKind(const QString& words);

}  // namespace ploxen::FileCommandTable
