#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace ploxen {

// The application's folders (XDG): support = ~/.local/share/Ploxen, documents = the user's
// Documents folder, cache = ~/.cache/Ploxen, config = ~/.config/Ploxen. Folders the application
// creates for its own data are owner-only (0700): support, cache, config and the runtime fallback
// are created that way when missing (and made owner-only when they exist); documents is left alone.
namespace AppPaths {

QString applicationSupport();
QString documents();
QString cache();
QString config();
// The user's runtime folder (XDG_RUNTIME_DIR), for locks and other private per-session files;
// falls back to a private folder in the cache when the variable is unset.
QString runtime();

// Creates `path` (and its parents) if missing and makes it owner-only. False when it cannot.
// The first time a process ensures a folder, it removes what unfinished writes of earlier runs
// left in it (see removeLeftoverWrites).
bool ensurePrivateFolder(const QString& path);

// A path under `base` for a relative `name`, or empty when `name` is absolute, contains "..",
// or would otherwise leave `base`.
QString containedPath(const QString& base, const QString& name);

// The one way the system writes its files: the whole content goes to a temporary file that
// replaces the target only when complete, so a crash leaves the old file or the new one, never a
// mix. Parent folders are created owner-only. The error text says what failed. The temporary file
// is ".<name>.ploxen-save-XXXXXX" beside the target (beside the file a link points to), a name
// nothing else uses, so what a crash leaves of it can be told apart and removed.
Result<void, QString> writeFileAtomically(const QString& path, const QByteArray& content,
                                          QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner);

// Removes the temporary files of writeFileAtomically that a process ending mid-write left beside
// `path`, for a store to call before it first reads `path`. A write still in progress (its file
// is locked while it lasts) and every file of another name stay; so do the "<name>.XXXXXX" copies
// of versions that wrote through QSaveFile, which cannot be told from a user's "<name>.backup".
void removeLeftoverWrites(const QString& path);

}  // namespace AppPaths
}  // namespace ploxen
