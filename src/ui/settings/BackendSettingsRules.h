#pragma once

// The Backend card of the Advanced page: which managed backend project this installation talks
// to, kept in the user's backend.json (owner-only, written whole) and read at the next start.

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

namespace ploxen::BackendSettingsRules {

struct Entry {
    QString projectURL;  // normalised, https
    QString anonKey;
};
// The project URL normalised as the application reads it, and the key trimmed; a refusal says
// why (not https, no host, a key with control characters, either half missing).
Result<Entry, QString> validated(const QString& projectURL, const QString& anonKey);
// The file's new content: `existing` (a JSON object of strings, or nothing usable) with the two
// keys replaced.
QByteArray fileContent(const QByteArray& existing, const Entry& entry);
// Writes the user's backend.json in `configFolder` atomically, owner-only.
Result<void, QString> save(const QString& configFolder, const Entry& entry);

}  // namespace ploxen::BackendSettingsRules
