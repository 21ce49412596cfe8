#pragma once

#include <QString>
#include <QVariant>

namespace ploxen {

// The recording start sound used while the user has not chosen one.
namespace DefaultSoundEffect {

// Used when the build sets no name, or a blank one.
inline constexpr const char* kFallbackName = "sound4";

// The application's build-configuration entry for the default sound (the compile definition
// PLOXEN_DEFAULT_SOUND_EFFECT, text); invalid when the build sets none.
QVariant buildConfigurationEntry();

// The default sound for a build entry: a text entry trimmed and lower-cased, when anything is
// left; otherwise (no entry, not text, blank) "sound4".
QString resolve(const QVariant& entry);

// `resolve` of this build's entry.
QString name();

}  // namespace DefaultSoundEffect

}  // namespace ploxen
