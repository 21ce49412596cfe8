#pragma once

// Cuts of texts counted in user-perceived characters (grapheme clusters), so an emoji or a letter
// with a combining accent is never split, as the limits of the pill's texts are meant.

#include <QString>

namespace ploxen::TextCuts {

int characterCount(const QString& text);
// The first `count` characters (all of a shorter text).
QString firstCharacters(const QString& text, int count);

}  // namespace ploxen::TextCuts
