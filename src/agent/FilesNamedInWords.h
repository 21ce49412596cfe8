#pragma once

// The one reading of a file named in words ("the boat papers", "Anna's CV", "den Mietvertrag",
// "packing-list.txt") that finding, moving, copying, renaming and undoing all ask: which words of
// what was said can name a file, how many of them a file's name holds, and which files answer the
// words best. A file answers when its name holds more than half of the words, in any order (both
// of two, two of three); of those, the ones holding the most are the files the words name. Two or
// more that hold as many are the user's to choose between, never the application's. A word for a
// kind of file said among them ("photo" in "the holiday photo list") names a file whose name holds
// it with the others ("holiday-photo-list.txt"), whatever its type; only where none does is it the
// kind asked for. Pure; any thread.

#include <QString>
#include <QStringList>

#include <functional>

namespace ploxen::FilesNamedInWords {

// Whether a word (lower case) names no file: an article, a pronoun, an amount, a kind of file, a
// place or a verb of the request, in English or German ("the", "my", "called", "pdf", "folder",
// "meine", "Datei").
bool namesNoFile(const QString& word);

// The words of `said` that can name a file, in their own spelling: a file name with its extension
// whole ("packing-list.txt"), every other word at its letters and digits ("Anna's" gives "Anna",
// "Boat-Papers" gives "Boat" and "Papers"), without the words that name no file and those of one
// character.
QStringList namingWords(const QString& said);

// How many of `words` the name of a file holds: a word stands anywhere in it, in any case, without
// its diacritics or with them written out ("Steuererklärung" finds "Steuererklaerung.pdf"), in
// its singular as well ("invoices" finds "Invoice-March.pdf"); a word of two characters only as a
// word of the name of its own ("CV" in "Anna-CV.pdf", not in "recvd.pdf"). A whole file name among
// the words is held only by that file, and then holds them all.
int heldWords(const QString& fileName, const QStringList& words);

// Whether a name that holds `held` of `count` words answers them: it holds one at least, and more
// than half.
bool answers(int held, qsizetype count);

// Of `paths`, the ones whose file names answer `words` and hold the most of them, in their order;
// every path when there are no words.
QStringList best(const QStringList& paths, const QStringList& words);

// The words of `said` for a kind of file ("photo", "PDF", "Dokument", "Fotos"), in their own
// spelling: they name no file by themselves (`namingWords` leaves them out).
QStringList kindWords(const QString& said);

// Of `paths`, the files `words` name where `kinds` are the words for a kind of file said with them
// (`kindWords`): the best (`best`) of those `ofTheKind` takes, and besides them any whose names
// hold every word said, the kind's too ("holiday-photo-list.txt" for "the holiday photo list"),
// whatever their type; where such a name holds more of the words than the best of the kind, it
// alone, and where both hold all, both (the user says which).
QStringList bestOfKind(const QStringList& paths, const QStringList& words, const QStringList& kinds,
                       const std::function<bool(const QString& path)>& ofTheKind);

// Whether what was said asks for more than one file: a word for several ("all", "both", "these",
// "alle", "beide"), or a word said in the plural that the files found hold only in the singular
// ("the invoices" of invoice-march.pdf and invoice-april.pdf). "the boat papers" of
// boat-papers.pdf asks for one.
bool asksForSeveral(const QString& said, const QStringList& words, const QStringList& found);

// The shortest forms of a word that a search by name looks for, each as a substring of the names:
// the word folded to lower case without diacritics and in its singular, and with its umlauts
// written out where it has any.
QStringList searchForms(const QString& word);

}  // namespace ploxen::FilesNamedInWords
