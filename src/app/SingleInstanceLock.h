#pragma once

#include <QString>

namespace ploxen {

// The advisory lock that lets one process per user become the running instance. It lives in the
// user's runtime folder, so nobody else can create, hold or replace it.
namespace SingleInstanceLock {

inline const QString kFileName = QStringLiteral("com.tuskel.app.single-instance.lock");

// The lock file in `runtimeFolder`.
QString pathIn(const QString& runtimeFolder);

struct Outcome {
    enum class Kind {
        acquired,      // `fd` holds the lock; keep it open for the life of the process
        heldElsewhere, // another open file (another process) holds it, or the lock call failed
        notOpened,     // the file could not be opened (or is a link); `fd` is the negative result
    };
    Kind kind;
    int fd;
    int error;  // errno of the failed call; 0 when acquired
};

// Opens `path` read-write, creating it owner-only, never through a link and never inherited by
// child processes, then takes an exclusive, non-blocking flock on it. When the lock is held
// elsewhere the descriptor is closed again; when it is acquired it stays open and is never closed.
Outcome acquire(const QString& path);

}  // namespace SingleInstanceLock
}  // namespace ploxen
