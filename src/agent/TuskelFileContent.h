#pragma once

// Names for what the file tools create beside a file: a copy, a backup, a derived document. Each
// is the first free name in the file's folder.

#include <QString>

#include <optional>

namespace ploxen::TuskelFileContent {

// The most a tool reads of a file.
inline constexpr qint64 kReadLimit = 200000;

// Text files by extension (any case): plain text, markup, data and source files. A PDF is not
// one, although `read` reads its text.
bool isReadableText(const QString& path);
// The text of a text file (UTF-8) or a PDF, at most `maxBytes` bytes of it, cut at a whole
// character; only that much is read. None for another kind of file, a missing or unreadable one,
// or bytes that are not UTF-8.
std::optional<QString> read(const QString& path, qint64 maxBytes = kReadLimit);

// "name copy.ext", then "name copy 2.ext", …
QString copyDestination(const QString& file);
// "name (backup).ext", then "name (backup) 2.ext", …
QString backupDestination(const QString& file);
// "name - label.md", then "name - label 2.md", …; "/" in the label becomes "-".
QString outputDestination(const QString& file, const QString& label);
// "summary", "outline", "key points", "action points" or "translation", from the user's words.
QString label(const QString& utterance);

}  // namespace ploxen::TuskelFileContent
