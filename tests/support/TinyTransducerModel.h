#pragma once

// The tiny random-weight transducer the inference and speech tests run the real recognizer on,
// written by tests/helpers/make_tiny_tdt_model.py with Debian's python3-onnx.

#include "support/BuildPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace ploxen::test {

inline QString tinyModelUnavailableReason()
{
    return QStringLiteral("python3-onnx could not write the tiny model (scripts/bootstrap installs it)");
}

// Writes the model into `folder`; `inconsistent` leaves its token table one entry short.
inline bool writeTinyTransducerModel(const QString& folder, bool inconsistent = false)
{
    QStringList arguments{testHelpersFolder() + QStringLiteral("/make_tiny_tdt_model.py"), folder};
    if (inconsistent)
        arguments.append(QStringLiteral("--inconsistent"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    return python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

// Where the speech stack looks for the on-device model in the model hub's cache folder `hub`.
inline QString speechModelFolderIn(const QString& hub)
{
    return QDir(hub).filePath(QStringLiteral("models--csukuangfj--sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8/snapshots/main"));
}

// Marks the model files in `folder` as a verified download does: each file's digest, size and
// time of change.
inline bool markTransducerModelVerified(const QString& folder)
{
    QJsonObject files;
    for (const QString& name : {QStringLiteral("encoder.int8.onnx"), QStringLiteral("decoder.int8.onnx"),
                                QStringLiteral("joiner.int8.onnx"), QStringLiteral("tokens.txt")}) {
        const QFileInfo info(QDir(folder).filePath(name));
        QFile file(info.filePath());
        QCryptographicHash sha256(QCryptographicHash::Sha256);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly) || !sha256.addData(&file))
            return false;
        files.insert(name, QJsonObject{{QStringLiteral("size"), double(info.size())},
                                       {QStringLiteral("digest"), QString::fromLatin1(sha256.result().toHex())},
                                       {QStringLiteral("modified"), double(info.lastModified().toMSecsSinceEpoch())}});
    }
    QFile marker(QDir(folder).filePath(QStringLiteral(".ploxen-verified.json")));
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("files"), files}}).toJson(QJsonDocument::Compact);
    return marker.open(QIODevice::WriteOnly | QIODevice::Truncate) && marker.write(bytes) == bytes.size();
}

// The tiny model where the speech stack looks for the on-device model in `hub`, marked verified.
// The folder, empty when it could not be written.
inline QString installVerifiedTinyTransducerModel(const QString& hub)
{
    const QString folder = speechModelFolderIn(hub);
    if (!QDir().mkpath(folder) || !writeTinyTransducerModel(folder) || !markTransducerModelVerified(folder))
        return {};
    return folder;
}

}  // namespace ploxen::test
