#pragma once

// The description of one trained model's download: its identifier, a revision and every file of
// the model folder (GGUF files) with its size and SHA-256 digest, stored either in parts (each
// with its own size and digest) or whole at one address, as the model hub serves a file
// ("<repository>/resolve/<revision>/<file>", checked against the digest the hub publishes for it).
// Addresses are relative to the models' base address or absolute below it. The downloader takes
// only a manifest that validates.
//
// The catalogue ships one manifest per tier as ":/TrainedModels/<tier>.json"; a folder named by
// $PLOXEN_TRAINED_MODELS_CATALOGUE replaces it, so another model can be named.

#include "platform/Result.h"
#include "records/SetupFailureKind.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace ploxen {

struct TrainedModelDownloadError {
    enum class Kind { integrityFailure, invalidManifest, invalidResponse, insufficientDiskSpace, network, fileSystem, cancelled };
    Kind kind = Kind::invalidManifest;
    QString detail;  // the file's manifest path for an integrity failure; the reason for network and file errors

    QString message() const;
    SetupFailureKind setupFailure() const;
    bool operator==(const TrainedModelDownloadError&) const = default;
};

struct TrainedModelManifest {
    struct Part {
        QString url;
        qint64 sizeBytes = 0;
        QString sha256;
    };
    struct File {
        QString path;
        qint64 sizeBytes = 0;
        QString sha256;
        QList<Part> parts;
        QString url;  // the whole file at one address, instead of parts

        // The parts to fetch: the listed ones, or the whole file as its one part.
        QList<Part> sources() const;
    };

    // The model file every manifest must list.
    static constexpr const char* kModelFileName = "model.gguf";
    static constexpr qint64 kMaximumPartBytes = 268435456;

    int schemaVersion = 0;
    QString modelID;
    QString revision;
    QList<File> files;

    static Result<TrainedModelManifest, TrainedModelDownloadError> decode(const QByteArray& json);
    // The manifest "<tier>.json" of a model in `folder` (the application's resources by default).
    static constexpr const char* kBundledFolder = ":/TrainedModels";
    static Result<TrainedModelManifest, TrainedModelDownloadError> bundled(
        const QString& modelID, const QString& folder = QLatin1String(kBundledFolder));
    // Where the catalogue is read: $PLOXEN_TRAINED_MODELS_CATALOGUE when set, else the resources.
    static QString catalogueFolder(const std::function<QString(const QString&)>& environment);

    // Every rule, against the base address the parts must lie below (https, or http on the
    // loopback host for tests).
    Result<void, TrainedModelDownloadError> validate(const QUrl& base) const;
    // A part's address resolved against the base.
    static QUrl partUrl(const Part& part, const QUrl& base);
    qint64 totalBytes() const;

    // Is `base` usable as the models' base address?
    static bool isAllowedBase(const QUrl& base);
    // The models' base address, with a path ending in "/": $PLOXEN_TRAINED_MODELS_URL, else the
    // model hub the speech model comes from ($HF_ENDPOINT, by default https://huggingface.co/).
    static QUrl configuredBase(const std::function<QString(const QString&)>& environment);
};

// "%02x" of every byte: 64 lowercase hexadecimal characters.
QString sha256Hex(const QByteArray& digest);

}  // namespace ploxen
