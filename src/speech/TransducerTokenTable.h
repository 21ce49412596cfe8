#pragma once

// The token table of a transducer model (tokens.txt), used to turn vocabulary hints into the token
// pieces the recognizer's hotword biasing takes: words become "▁"-prefixed pieces, matched
// greedily from the longest piece, as the model's sentence-piece vocabulary spells them.

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

class TransducerTokenTable {
public:
    // None when the file cannot be read or holds no pieces.
    static std::optional<TransducerTokenTable> load(const QString& tokensPath);
    static TransducerTokenTable fromPieces(const QStringList& pieces);

    // The pieces spelling `text`, or an empty list when some part of it has no piece.
    QStringList encode(const QString& text) const;

private:
    QSet<QString> pieces_;
    int longest_ = 0;
};

}  // namespace ploxen
