#pragma once

// English words inside German dictation ("das Meeting", "ein update") keep the form they were
// written in, and a lower-case noun after a German article or possessive gets its capital
// ("den vertrag" gives "den Vertrag"). Pronouns, verb forms and particles after "das" or "die"
// keep their case ("das ist gut"), a declined adjective passes the capital on to its noun ("die
// neue Version"), and words with capitals of their own keep them ("die USA", "ein iPhone").
// Pure static functions.

#include <QString>

namespace ploxen::CodeSwitchingDetector {

// Only for the language codes "de" and "auto"; any other code returns the text as given. White
// space between words becomes single spaces.
QString preserveCodeSwitching(const QString& text, const QString& primaryLanguage);

}  // namespace ploxen::CodeSwitchingDetector
