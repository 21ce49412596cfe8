#pragma once

// Text measured the way a person counts it: in grapheme clusters, so that an accented letter or an
// emoji counts as one character, as one backspace removes it.

#include <QString>
#include <QStringList>

namespace ploxen::UserPerceivedCharacters {

// The grapheme clusters of `text`, in order.
QStringList split(const QString& text);
int count(const QString& text);

}  // namespace ploxen::UserPerceivedCharacters
