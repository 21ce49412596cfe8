#pragma once

#include "settings/AccountDataScope.h"

#include <QString>

#include <optional>

namespace ploxen {

// Where audio files live. Both folders are the user's own and owner-only (0700): recordings are
// private speech, and temporary audio never goes to the shared system temporary folder, where
// other users could read it or plant files under its names.
namespace AudioFolders {

// "<Documents>/Ploxen/Recordings/Accounts/<account id, lower case>", created owner-only; nothing
// when nobody is signed in or the folder cannot be made private.
std::optional<QString> recordings(const AccountDataLease& lease);

// "ploxen-sonvale" in the user's runtime folder, for request files handed to the recognizer;
// created owner-only. Empty when it cannot be made private.
QString temporaryAudio();

}  // namespace AudioFolders
}  // namespace ploxen
