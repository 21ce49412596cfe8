#pragma once

// English words inside German dictation ("das Meeting", "ein Update") stay plain lower-case
// English, and the word after a German article or possessive gets its capital (it is usually a
// German noun). Pure static functions.

#include <QString>

namespace ploxen::CodeSwitchingDetector {

// Only for the language codes "de" and "auto"; any other code returns the text as given. White
// space between words becomes single spaces.
QString preserveCodeSwitching(const QString& text, const QString& primaryLanguage);

}  // namespace ploxen::CodeSwitchingDetector
