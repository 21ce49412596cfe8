#include "speech/TransducerTokenTable.h"

#include <QFile>

namespace ploxen {

std::optional<TransducerTokenTable> TransducerTokenTable::load(const QString& tokensPath)
{
    QFile file(tokensPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList pieces;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype space = line.lastIndexOf(QLatin1Char(' '));
        if (space > 0)
            pieces.append(line.left(space));
    }
    if (pieces.isEmpty())
        return std::nullopt;
    return fromPieces(pieces);
}

TransducerTokenTable TransducerTokenTable::fromPieces(const QStringList& pieces)
{
    TransducerTokenTable table;
    for (const QString& piece : pieces) {
        if (piece.isEmpty() || piece.startsWith(QLatin1Char('<')))
            continue;
        table.pieces_.insert(piece);
        table.longest_ = std::max(table.longest_, int(piece.size()));
    }
    return table;
}

QStringList TransducerTokenTable::encode(const QString& text) const
{
    QString spelled;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        spelled += QChar(0x2581) + word;
    QStringList out;
    qsizetype position = 0;
    while (position < spelled.size()) {
        qsizetype length = std::min<qsizetype>(longest_, spelled.size() - position);
        while (length > 0 && !pieces_.contains(spelled.mid(position, length)))
            --length;
        if (length == 0)
            return {};
        out.append(spelled.mid(position, length));
        position += length;
    }
    return out;
}

}  // namespace ploxen
