/*
 * Splits or counts text by Qt's grapheme boundaries, so "e" followed by a combining accent is one
 * item, though QString holds two units.
 */
#include "dictation/completion/UserPerceivedCharacters.h"

#include <QTextBoundaryFinder>

namespace ploxen::UserPerceivedCharacters {

QStringList split(const QString& text)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (true) {
        const qsizetype next = finder.toNextBoundary();
        // The finder starts at 0, so the first boundary ends the first cluster; -1 means none is
        // left.
        if (next < 0)
            break;
        out << text.mid(start, next - start);
        start = next;
    }
    return out;
}

int count(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() >= 0)
        ++n;
    return n;
}

}  // namespace ploxen::UserPerceivedCharacters
