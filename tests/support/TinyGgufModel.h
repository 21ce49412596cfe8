#pragma once

// The tiny random-weight language model the inference and llm tests run the real llama.cpp
// runtime on, written by tests/helpers/make_tiny_gguf_model.py with the standard library only.

#include "support/BuildPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>

namespace ploxen::test {

inline QString tinyGgufUnavailableReason()
{
    return QStringLiteral("python3 could not write the tiny GGUF model");
}

inline QString llamaCppUnavailableReason()
{
    return QStringLiteral("the llama.cpp package is not installed (scripts/bootstrap installs it)");
}

// Whether the pinned llama.cpp package is installed where this build expects it.
inline bool llamaCppInstalled()
{
    return QFileInfo::exists(QDir(llamaCppTestFolder()).filePath(QStringLiteral("libllama.v0.9.0.so")));
}

// Writes the model to `path` (a .gguf file).
inline bool writeTinyGgufModel(const QString& path, int seed = 7)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {testHelpersFolder() + QStringLiteral("/make_tiny_gguf_model.py"), path, QStringLiteral("--seed"),
                  QString::number(seed)});
    return python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0
           && QFileInfo(path).size() > 0;
}

}  // namespace ploxen::test
