#pragma once

#include <QString>

namespace ploxen::test {

// `words` as espeak-ng says them at a slow pace (120 words a minute), written to `path` as a WAV
// file; `voice` empty takes espeak-ng's own. False when espeak-ng is missing or made no speech.
bool writeSpokenWords(const QString& words, const QString& path, const QString& voice = QStringLiteral("en-us"));

}  // namespace ploxen::test
