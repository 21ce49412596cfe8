#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

namespace ploxen {

// The runtime diagnostics log on disk: "runtime-diagnostics.log" in the support folder, moved to
// "runtime-diagnostics.log.1" once it grows past the limit, so at most two files exist.
//
// The one file the system appends to instead of replacing: each line is one write to a descriptor
// opened with O_APPEND (created owner-only, never through a link), synced and closed again. The
// size check, the rotation and the write happen under an exclusive lock on "<log>.lock", so
// several running copies can append and rotate at once without losing or interleaving lines.
namespace RuntimeDiagnosticsLogFile {

inline constexpr qint64 defaultRotationLimitBytes = 5 * 1024 * 1024;

QString defaultPath();
// "<path>.1" for a path ending in ".log" ("runtime-diagnostics.log.1").
QString rotatedPath(const QString& path);

// Appends `line` and a line feed; rotates first when the file is larger than `rotationLimitBytes`.
Result<void, QString> append(const QString& path, const QByteArray& line, qint64 rotationLimitBytes = defaultRotationLimitBytes);

}  // namespace RuntimeDiagnosticsLogFile
}  // namespace ploxen
