#pragma once

// What the real `ploxen` on a desktop (support/PloxenOnDesktop.h) answered the commands said to
// it, as History keeps the answers, and the socket its windows are read over.

#include "support/PloxenOnDesktop.h"

#include <QString>

namespace ploxen::test {

// The text of History's newest entry: the answer to the command said last; empty while History
// holds none.
QString newestAnswer(const PloxenOnDesktop& desktop);

// `words` said on the AI chord, and answered within 30 seconds by an answer that starts with
// `answer`.
bool sayAndHear(PloxenOnDesktop& desktop, const QString& words, const QString& answer);

// The socket the next launch's windows can be read over (support/UiSnapshot.h), given to it.
QString inspectWindows(PloxenOnDesktop& desktop);

}  // namespace ploxen::test
