#pragma once

// Turns the words of a spoken file command into folders and files: the folder the user named,
// the words after "from"/"in" and after "to"/"into", file types from words such as "screenshots",
// the files directly in a folder and the new path of a rename. Rule-based, reads only, one level
// deep; any thread.

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::TuskelFolderResolver {

// The extension of a file name as written ("version 1.2" has "2"; ".bashrc" and "notes." have
// none), and the name without it.
QString pathExtension(const QString& fileName);
QString withoutPathExtension(const QString& fileName);

// Desktop, Documents, Downloads and the home folder itself, in that order.
QStringList standardRoots(const QString& home);
// The folder a spoken name designates: a path ("/…", "~/…"), a well-known name, or a direct
// child folder (any case, hidden ones skipped) of the first root that has one. People say
// "my Downloads folder" or "the Pictures folder": a leading "my", "the" or "your" (or a German
// article or possessive) and a trailing "folder", "directory" or "Ordner" are not part of the
// name.
std::optional<QString> resolve(const QString& named, const std::optional<QStringList>& roots, const QString& home);
// The spoken name without those words and without punctuation at its ends ("my Documents
// folder." gives "Documents", "den Ordner Archiv" and "den Archiv-Ordner" give "Archiv"); the
// name as said when nothing else is left.
QString spokenFolderName(const QString& named);
// The well-known folder a spoken name is, in English or German, by its folder's name below the
// home ("my desktop", "den Schreibtisch", "die Dokumente", "meine Downloads", "the home folder"
// gives "" for the home itself); none for another name.
std::optional<QString> wellKnownFolder(const QString& named);
// The words after the last "to"/"into".
std::optional<QString> extractDestinationName(const QString& utterance);
// The words after the first "from"/"in", up to the next "to"/"into".
std::optional<QString> extractSourceName(const QString& utterance);

// Where a spoken move or copy takes files from and puts them: "move the PDFs in my Downloads to
// Documents", "put the images from Downloads in Pictures", "send the screenshots on my desktop
// into the Pictures folder", "drag my photos onto the Desktop". The names as said (see
// `spokenFolderName`); either may be absent.
// "get the receipt out of Downloads and into Documents" names its source with "out of"; "put
// the pdfs with the other documents" its destination with "with the other …". `subject` is what
// the request acts on, as said: the words after its verb up to the first place word, without a
// clause that describes them ("my PDFs that are sitting in Downloads": "my PDFs").
struct SpokenTransfer {
    std::optional<QString> source;
    std::optional<QString> destination;
    QString subject;
    bool operator==(const SpokenTransfer&) const = default;
};
SpokenTransfer spokenTransfer(const QString& utterance);
// Whether a spoken transfer copies rather than moves: it opens with "copy" or "duplicate", or it
// places a copy it makes ("put a copy of the invoice on my desktop", "make a copy of the lease in
// Documents", "save a copy of … to …", "send copies of the pdfs to Documents"), where the place
// said is where the copy goes. "move the copy of the lease to Documents" and "put my copy of the
// lease in Documents" move a file that already is a copy.
bool saysCopy(const QString& utterance);
// The names a request's subject gives its files (`FilesNamedInWords::namingWords`): a file name
// with its extension ("packing-list.txt") or the words that name a file ("the invoice pdf":
// "invoice"; "my photos": none).
QStringList spokenFileNames(const QString& subject);
// Whether the subject points back at files already named ("them", "those", "it", "these files").
bool refersBack(const QString& subject);
// The words a rename names its item by: those after "rename" up to the last "to"/"into" ("rename
// the boat papers to boat 2026": "the boat papers"); empty without them.
QString renamedSubject(const QString& utterance);
// The words an undo names the file it is about by, in the English shapes the files' table
// (FileCommandTable) does not hold: "undo the move of the lease to Documents", "undo moving the
// lease to Documents", "put the boat papers back where they were"; empty when it names none
// ("undo that", "put it back").
QString undoneSubject(const QString& utterance);
// "tidy my downloads, put the pdfs with the other documents": the kinds a request sends somewhere
// of their own, each with its extensions and the destination as said ("documents").
struct KindDestination {
    QStringList extensions;
    QString destination;
    bool operator==(const KindDestination&) const = default;
};
QList<KindDestination> kindDestinations(const QString& utterance);
// What the first file-type word of the utterance names, for a sentence: "PDF files",
// "screenshots", "images"; "files" when it names none.
QString fileKindLabel(const QString& utterance);
// The extensions the first file-type word of the utterance stands for.
QStringList inferFileExtensions(const QString& utterance);
// The path `file` takes with the spoken new name, keeping its extension; none for an empty name.
std::optional<QString> renameDestination(const QString& file, const QString& newNameRaw);
// The regular files directly in `folder` (not hidden, not folders), filtered by extension (any
// case; none = all), sorted by path.
QStringList listFiles(const QString& folder, const QStringList& extensions);

}  // namespace ploxen::TuskelFolderResolver
