#pragma once

// Spoken file names in developer dictation: "main dot py" becomes "main.py", file names become
// "@" mentions for coding assistants, and the mentioned files can be listed. Pure.

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ploxen::DeveloperFileMentionFormatter {

QString normalizeSpokenFileMentions(const QString& text);
// "@" before every file name with a known extension, except names already mentioned and names
// inside a web address.
QString annotateFileMentions(const QString& text);
QStringList referencedFiles(const QString& text);

// A token read as a known extension and the marks after it ("swift." gives ("swift", ".")).
std::optional<std::pair<QString, QString>> splitExtensionAndSuffix(const QString& token);
// The token indices [first, separatorIndex) that form the spoken base name before a dot token.
std::optional<std::pair<qsizetype, qsizetype>> spokenBasenameRange(const QStringList& tokens, qsizetype separatorIndex);

}  // namespace ploxen::DeveloperFileMentionFormatter
