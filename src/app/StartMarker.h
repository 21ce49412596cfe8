#pragma once

#include <QDateTime>
#include <QString>

namespace ploxen {

// The one-line start markers the process leaves in the shared temporary folder, so that a
// launch can be confirmed from outside. The folder is shared with every user, so a marker is never
// written through a link, into a file of someone else or into anything but a regular file.
namespace StartMarker {

inline const QString kMainPath = QStringLiteral("/tmp/ploxen-main.log");
inline const QString kInitPath = QStringLiteral("/tmp/ploxen-init.log");

// "2024-05-01 12:34:56 +0000": the date in UTC followed by a zero offset.
QString dateText(const QDateTime& date);

enum class Outcome { written, skipped, failed };

// Replaces the content of `path` with `line` (UTF-8), atomically, owner-only. Skipped (and
// logged) when the path is a link, is not a regular file, belongs to another user or has other
// names; a failed write is logged and otherwise ignored, as a marker is never worth stopping for.
Outcome write(const QString& path, const QString& line);

}  // namespace StartMarker
}  // namespace ploxen
