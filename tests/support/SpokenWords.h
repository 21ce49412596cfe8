#pragma once

#include <QString>

namespace ploxen::test {

class PloxenOnDesktop;

// `words` as espeak-ng says them at a slow pace (120 words a minute unless told), written to
// `path` as a WAV file; `voice` empty takes espeak-ng's own. False when espeak-ng is missing or made no speech.
bool writeSpokenWords(const QString& words, const QString& path, const QString& voice = QStringLiteral("en-us"), int wordsPerMinute = 120);

// Plays the spoken wake phrase in `speech` (espeak-ng's en-us saying `words`) as a listening
// window opens, and in a later window says `words` again, at another pace and a little later
// within the spotter's 10 ms frame (as a user who is not heard says it again, never the same way),
// until the log says it was detected once more than before, at most `attempts` times. Each try waits for its own window
// to be over, not for a time: on a busy machine the detection of speech said in a window comes
// after the speech ends. Missed, it writes to the standard error when each try played, to be read
// against the listener's windows in the log.
bool sayWakePhraseUntilHeard(PloxenOnDesktop& desktop, const QString& speech, const QString& words, int attempts = 8);

}  // namespace ploxen::test
