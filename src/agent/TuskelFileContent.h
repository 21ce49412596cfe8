#pragma once

// Names for what the file tools create beside a file: a copy, a backup, a derived document. Each
// is the first free name in the file's folder.

#include <QString>

namespace ploxen::TuskelFileContent {

// "name copy.ext", then "name copy 2.ext", …
QString copyDestination(const QString& file);
// "name (backup).ext", then "name (backup) 2.ext", …
QString backupDestination(const QString& file);
// "name - label.md", then "name - label 2.md", …; "/" in the label becomes "-".
QString outputDestination(const QString& file, const QString& label);
// "summary", "outline", "key points", "action points" or "translation", from the user's words.
QString label(const QString& utterance);

}  // namespace ploxen::TuskelFileContent
