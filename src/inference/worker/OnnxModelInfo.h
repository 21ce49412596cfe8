#pragma once

// What the worker reads from an ONNX file without loading it: the metadata entries and the shapes
// of the graph's inputs. It walks the protobuf envelope and seeks over everything else (weights
// included), so reading a model of hundreds of megabytes costs a few small reads.

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

struct OnnxModelInfo {
    struct Input {
        QString name;
        // One entry per dimension: a fixed size, or none for a named (dynamic) dimension.
        QList<std::optional<qint64>> dimensions;
    };

    QHash<QString, QString> metadata;
    QList<Input> inputs;
    int outputCount = 0;

    // The file's information, or none (with `error` set) when it cannot be read as an ONNX model.
    static std::optional<OnnxModelInfo> read(const QString& path, QString* error);
};

}  // namespace ploxen
