#pragma once

// The one way the agent's tools move, copy and create the user's files. Nothing here ever
// replaces what stands at a target: a move or copy onto an existing name fails and leaves both
// sides as they were. A move within one file system is a rename (Qt's, which asks the kernel not
// to replace); across file systems it copies and then removes the original, and only once the
// copy is whole. Copies never follow symbolic links: a link is copied as a link, and a link in a
// folder being copied is never entered. Whether a path lies inside a folder is decided on the
// canonical forms of both, so neither ".." nor a link can lead out.

#include "platform/CancellationToken.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::FileOps {

// What a copy may take before it stops; a copy that would exceed them fails and leaves nothing.
struct CopyLimits {
    qint64 maxBytes = qint64(4) * 1024 * 1024 * 1024;  // 4 GiB
    int maxEntries = 20000;                             // files, folders and links together
};

// Moves the file, link or folder `source` to `target` (a full path, not a folder to move into).
// Fails when something already stands at `target` or its folder is missing. Across file systems
// the copy obeys `limits`; a copy that fails midway is removed again and the original stays.
Result<void, QString> move(const QString& source, const QString& target, const CopyLimits& limits = {});

// Copies the file, link or folder `source` to the new path `target`. Fails when something stands
// at `target`; a failed or cancelled copy is removed again. May run on any thread.
Result<void, QString> copy(const QString& source, const QString& target, const CopyLimits& limits = {},
                           const CancellationToken* token = nullptr);

// `copy` still is a copy of `original` as that is now: below both the same names, each of the
// same kind, size, time of change and (a link) target, links never followed.
bool isCopy(const QString& original, const QString& copy);
// Removes `copy` while `isCopy` holds; fails, removing nothing, when the original is gone or
// either side changed since the copy.
Result<void, QString> removeCopy(const QString& original, const QString& copy);

// Writes a new file atomically (AppPaths::writeFileAtomically), refusing when anything, a link
// included, stands at `path` already.
Result<void, QString> writeNewFile(const QString& path, const QByteArray& content);

// Something stands at `path`, a dangling link included (links are not followed).
bool exists(const QString& path);

// The canonical form of `path` (links resolved, "." and ".." gone) even when its last parts do
// not exist yet: the nearest existing folder is resolved and the rest appended. None for an empty
// or relative path, or when what is left to append climbs with "..".
std::optional<QString> canonicalPath(const QString& path);

// `path`, canonically, is `root` or lies below it (not merely shares its prefix). False when
// `root` does not exist.
bool isWithin(const QString& root, const QString& path);

// The first of `roots` that canonically holds `path`, as its canonical form; none when none does.
std::optional<QString> containingRoot(const QStringList& roots, const QString& path);

}  // namespace ploxen::FileOps
