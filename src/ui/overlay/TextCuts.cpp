/*
 * Counts and cuts text by stepping a grapheme boundary finder from the start.
 */
#include "ui/overlay/TextCuts.h"

#include <QTextBoundaryFinder>

namespace ploxen::TextCuts {

int characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString firstCharacters(const QString& text, int count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        // The boundary is an index in UTF-16 units: for a two-unit emoji followed by "a", a count
        // of 1 cuts at position 2.
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        position = next;
        ++seen;
    }
    return text.left(position);
}

}  // namespace ploxen::TextCuts
