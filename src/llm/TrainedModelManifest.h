#pragma once

// The description of one trained model's download: its identifier, a revision and every file of
// the model folder (GGUF files) with its size, SHA-256 digest and the parts it is stored in.
// Part addresses are relative to the models' base address (the deployment's object storage, set
// by configuration) or absolute below it. The downloader takes only a manifest that validates.

#include "platform/Result.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace ploxen {

struct TrainedModelDownloadError {
    enum class Kind { integrityFailure, invalidManifest, invalidResponse, insufficientDiskSpace, network, fileSystem, cancelled };
    Kind kind = Kind::invalidManifest;
    QString detail;  // the file's manifest path for an integrity failure; the reason for network and file errors

    QString message() const;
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
    static Result<TrainedModelManifest, TrainedModelDownloadError> bundled(
        const QString& modelID, const QString& folder = QStringLiteral(":/TrainedModels"));

    // Every rule, against the base address the parts must lie below (https, or http on the
    // loopback host for tests).
    Result<void, TrainedModelDownloadError> validate(const QUrl& base) const;
    // A part's address resolved against the base.
    static QUrl partUrl(const Part& part, const QUrl& base);
    qint64 totalBytes() const;

    // Is `base` usable as the models' base address?
    static bool isAllowedBase(const QUrl& base);
    // The models' base address: $PLOXEN_TRAINED_MODELS_URL, else the backend project's public
    // model storage ("<project>/storage/v1/object/public/beta-builds/models/"); invalid when
    // neither is configured.
    static QUrl configuredBase();
};

// "%02x" of every byte: 64 lowercase hexadecimal characters.
QString sha256Hex(const QByteArray& digest);

}  // namespace ploxen
