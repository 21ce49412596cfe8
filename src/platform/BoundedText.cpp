#include "platform/BoundedText.h"

#include <QTextBoundaryFinder>

namespace ploxen::BoundedText {

QString head(const QString& text, qsizetype limit)
{
    if (limit <= 0)
        return QString();
    if (!exceeds(text, limit))
        return text;
    // A cluster longer than this margin is cut inside; the finder reads only the margin's span.
    constexpr qsizetype margin = 32;
    const QString start = text.left(limit + margin);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, start);
    finder.setPosition(limit);
    qsizetype cut = limit;
    if (!finder.isAtBoundary()) {
        const qsizetype previous = finder.toPreviousBoundary();
        cut = previous > 0 ? previous : limit;
    }
    // Never half a surrogate pair, even inside an over-long cluster.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

int wordCount(QStringView text)
{
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

}  // namespace ploxen::BoundedText
