#pragma once

// The tiny random-weight transducer the inference and speech tests run the real recognizer on,
// written by tests/helpers/make_tiny_tdt_model.py with Debian's python3-onnx.

#include "support/BuildPaths.h"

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

}  // namespace ploxen::test
