/*
 * Chooses the model file and the worker's start options for benchmarks that load a language model.
 * PLOXEN_BENCH_GGUF decides both: when it is set, its path is used and the worker gets no test
 * switch; when it is unset or empty, a Python script writes a random model and the switch is
 * added. A written model's path is settled once per process, so an empty result from a failed
 * write stays.
 */
#include "harness/BenchInference.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace ploxen::bench {

bool usesRandomLanguageModel()
{
    return qEnvironmentVariableIsEmpty("PLOXEN_BENCH_GGUF");
}

namespace {

bool writeRandomModel(const QString& path, const QStringList& shape)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{helperScript(QStringLiteral("make_tiny_gguf_model.py")), path} + shape);
    // Waits at most ten minutes (600,000 ms). A script that never started, timed out or crashed
    // fails before its exit code is looked at.
    return python.waitForFinished(600000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

}  // namespace

QString languageModelFile(WrittenLanguageModel written)
{
    const QString real = qEnvironmentVariable("PLOXEN_BENCH_GGUF");
    if (!real.isEmpty())
        return real;
    if (written == WrittenLanguageModel::tiny) {
        // Static, so the folder and its file outlive this call and go at program exit.
        static QTemporaryDir folder;
        static const QString tiny = [] {
            const QString path = folder.filePath(QStringLiteral("tiny.gguf"));
            return writeRandomModel(path, {}) ? path : QString();
        }();
        return tiny;
    }
    // Writing it takes a while, and the same seed always writes the same file: it is kept.
    static const QString shaped = [] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/ploxen/bench-models");
        const QString path = folder + QStringLiteral("/ploxen-bench-0.8b-q8.gguf");
        if (QFileInfo::exists(path))
            return path;
        return QDir().mkpath(folder) && writeRandomModel(path, {QStringLiteral("--shape"), QStringLiteral("0.8b-q8")}) ? path : QString();
    }();
    return shaped;
}

InferenceClient::Options workerOptions()
{
    InferenceClient::Options options;
    options.workerProgram = QStringLiteral(PLOXEN_BENCH_WORKER);
    return options;
}

InferenceClient::Options languageModelWorkerOptions()
{
    InferenceClient::Options options = workerOptions();
    if (usesRandomLanguageModel())
        options.environment.insert(QStringLiteral("PLOXEN_INFERENCE_TEST_ENGINES"), QStringLiteral("1"));
    return options;
}

QString helperScript(const QString& name)
{
    // The macro must expand to a string literal, since it is joined with the slash at compile
    // time.
    return QStringLiteral(PLOXEN_BENCH_HELPERS "/") + name;
}

}  // namespace ploxen::bench
