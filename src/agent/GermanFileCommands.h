#pragma once

// A file command said in German, read as the English command it is, so that finding, moving,
// copying and renaming a file have one reading whichever language they are said in: "wo ist mein
// Mietvertrag" reads "where is my Mietvertrag", "verschiebe den Mietvertrag aus Downloads in die
// Dokumente" reads "move the Mietvertrag from Downloads to Documents", "öffne den Mietvertrag" reads
// "open the Mietvertrag", "kopiere die Bootspapiere
// auf den Schreibtisch" reads "copy the Bootspapiere to Desktop", "benenne den Mietvertrag in
// Mietvertrag alt um" reads "rename the Mietvertrag to Mietvertrag alt". The file keeps the words
// it was named by. A move or a copy is read only into a folder: a well-known one by its German or
// English name, or one said as "den Ordner …" ("leg den Termin auf Freitag" moves no file). Other
// text, and the undo the rules read in German already, give none. Pure; any thread.

#include <QString>

#include <optional>

namespace ploxen::GermanFileCommands {

std::optional<QString> inEnglish(const QString& command);

}  // namespace ploxen::GermanFileCommands
