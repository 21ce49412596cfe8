#pragma once

#include "platform/Result.h"

#include <QString>

namespace ploxen {

// The one way the application deletes from disk. Every removal names the folder it must stay in
// (its own data folder, a model root, its runtime folder); what it removes must lie strictly below
// that folder, and no symbolic link is followed below it: a link on the way from the boundary to
// the target removes nothing, a link at the target or inside a removed folder is removed as a
// link, never what it points to. The boundary itself is opened as given (the user may have linked
// a data folder elsewhere). The walk holds each folder open while it works inside it, so a folder
// swapped for a link meanwhile is not followed either.
namespace FileRemoval {

// Removes the file, link or folder (with everything below it) at `path`. Something already absent
// counts as removed. On an error the rest is still removed; the text says what stayed.
Result<void, QString> remove(const QString& boundary, const QString& path);

// Removes the file or link at `path`; a folder there is left alone and reported.
Result<void, QString> removeFile(const QString& boundary, const QString& path);

// `path` lies strictly below `boundary`, compared by their cleaned absolute names.
bool isBelow(const QString& boundary, const QString& path);

}  // namespace FileRemoval
}  // namespace ploxen
