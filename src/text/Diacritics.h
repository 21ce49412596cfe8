#pragma once

#include <QString>

namespace ploxen {

// `text` with its diacritics taken off ("Stündlich" gives "Stundlich", "días" gives "dias"):
// decomposed, combining marks dropped, composed again. Case is left alone, so callers pick the
// case rules they need.
QString withoutDiacritics(const QString& text);

}  // namespace ploxen
