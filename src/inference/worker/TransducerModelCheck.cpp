/*
 * Vets a model folder from cheap checks to costly ones and stops at the first failure, leaving a
 * reason in `error` and returning nothing. Presence and size of the files come first, then the
 * headers of the three networks, then the token table, whose length must fit the vocabulary size
 * the encoder declares. The feature size is settled last. Success hands back the two numbers the
 * checks established.
 */
#include "inference/worker/TransducerModelCheck.h"

#include "inference/worker/OnnxModelInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ploxen {

TransducerModelFiles TransducerModelFiles::inFolder(const QString& folder)
{
    const QDir dir(folder);
    return {dir.filePath(QStringLiteral("encoder.int8.onnx")), dir.filePath(QStringLiteral("decoder.int8.onnx")),
            dir.filePath(QStringLiteral("joiner.int8.onnx")), dir.filePath(QStringLiteral("tokens.txt"))};
}

namespace TransducerModelCheck {

namespace {

// Token pieces in file order; none when a line is not "<piece> <id>" with ids counting up from 0.
std::optional<QStringList> readTokens(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the token table");
        return std::nullopt;
    }
    QStringList pieces;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        // The last space splits the line, so a piece may itself contain spaces: "a b 7" gives the
        // piece "a b" with id 7. A line with no space leaves id at -1 and is refused.
        const qsizetype space = line.lastIndexOf(QLatin1Char(' '));
        bool ok = false;
        const int id = space > 0 ? line.mid(space + 1).toInt(&ok) : -1;
        // Ids must equal the count read so far, which makes list index and token id the same
        // number. A gap, a duplicate or a reordered line fails here.
        if (!ok || id != pieces.size()) {
            *error = QStringLiteral("token table line %1 is not '<piece> %1'").arg(pieces.size());
            return std::nullopt;
        }
        pieces.append(line.left(space));
    }
    return pieces;
}

}  // namespace

std::optional<TransducerModelFacts> check(const TransducerModelFiles& files, int expectedFeatureDim, QString* error)
{
    // Runs before any parsing, so a missing file is reported by name rather than as a parse error.
    for (const QString& path : {files.encoder, files.decoder, files.joiner, files.tokens}) {
        const QFileInfo info(path);
        if (!info.isFile() || info.size() == 0) {
            *error = QStringLiteral("model file missing or empty: %1").arg(info.fileName());
            return std::nullopt;
        }
    }
    const auto encoder = OnnxModelInfo::read(files.encoder, error);
    if (!encoder)
        return std::nullopt;
    // Only readability matters for these two; their metadata is not used.
    for (const QString& path : {files.decoder, files.joiner}) {
        if (!OnnxModelInfo::read(path, error))
            return std::nullopt;
    }
    bool ok = false;
    // The model's vocabulary leaves out the blank, which the token table lists last.
    const int vocabulary = encoder->metadata.value(QStringLiteral("vocab_size")).toInt(&ok);
    if (!ok || vocabulary < 1) {
        *error = QStringLiteral("encoder metadata has no vocab_size");
        return std::nullopt;
    }
    const auto tokens = readTokens(files.tokens, error);
    if (!tokens)
        return std::nullopt;
    // With a vocab_size of 1024 the table needs 1025 entries, ids 0 to 1024, the blank being 1024.
    // This also guarantees at least two entries, so last() below has something to return.
    if (tokens->size() != vocabulary + 1) {
        *error = QStringLiteral("token table has %1 entries, the model expects %2").arg(tokens->size()).arg(vocabulary + 1);
        return std::nullopt;
    }
    if (tokens->last() != QStringLiteral("<blk>")) {
        *error = QStringLiteral("the blank token is not the last entry of the token table");
        return std::nullopt;
    }
    int featureDim = encoder->metadata.value(QStringLiteral("feat_dim")).toInt(&ok);
    // Used only when feat_dim is absent or not a number: a first input shaped (unset, 80, unset)
    // then yields 80. A feat_dim of 0 parses, so it skips this fallback and is refused below.
    if (!ok && !encoder->inputs.isEmpty() && encoder->inputs.first().dimensions.size() == 3
        && encoder->inputs.first().dimensions.at(1)) {
        featureDim = static_cast<int>(*encoder->inputs.first().dimensions.at(1));
        ok = true;
    }
    if (!ok || featureDim < 1) {
        *error = QStringLiteral("the encoder declares no feature size");
        return std::nullopt;
    }
    if (expectedFeatureDim > 0 && featureDim != expectedFeatureDim) {
        *error = QStringLiteral("the encoder expects %1 features, this model kind needs %2").arg(featureDim).arg(expectedFeatureDim);
        return std::nullopt;
    }
    return TransducerModelFacts{featureDim, static_cast<int>(tokens->size())};
}

}  // namespace TransducerModelCheck

}  // namespace ploxen
