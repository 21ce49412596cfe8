#pragma once

#include <QString>

namespace ploxen::test {

class PloxenOnDesktop;

// `words` as espeak-ng says them at a slow pace (120 words a minute), written to `path` as a WAV
// file; `voice` empty takes espeak-ng's own. False when espeak-ng is missing or made no speech.
bool writeSpokenWords(const QString& words, const QString& path, const QString& voice = QStringLiteral("en-us"));

// Plays the spoken wake phrase in `speech` as a listening window opens, again in a later window
// (as a user who is not heard says it again, a little later within the spotter's 10 ms frame
// each time) until the log says it was detected, at most `attempts` times. Each try waits for its
// own window to be over, not for a time: on a busy machine the detection of speech said in a
// window comes after the speech ends. Missed, it writes to the standard error when each try
// played, to be read against the listener's windows in the log.
bool sayWakePhraseUntilHeard(PloxenOnDesktop& desktop, const QString& speech, int attempts = 8);

}  // namespace ploxen::test
