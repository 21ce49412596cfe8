#include "harness/BenchInference.h"

#include <QProcess>
#include <QTemporaryDir>

namespace ploxen::bench {

bool usesTinyLanguageModel()
{
    return qEnvironmentVariableIsEmpty("PLOXEN_BENCH_GGUF");
}

QString languageModelFile()
{
    static QTemporaryDir tiny;
    static const QString file = [] {
        const QString real = qEnvironmentVariable("PLOXEN_BENCH_GGUF");
        if (!real.isEmpty())
            return real;
        const QString path = tiny.filePath(QStringLiteral("tiny.gguf"));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {helperScript(QStringLiteral("make_tiny_gguf_model.py")), path});
        python.waitForFinished(600000);
        return path;
    }();
    return file;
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
    if (usesTinyLanguageModel())
        options.environment.insert(QStringLiteral("PLOXEN_INFERENCE_TEST_ENGINES"), QStringLiteral("1"));
    return options;
}

QString helperScript(const QString& name)
{
    return QStringLiteral(PLOXEN_BENCH_HELPERS "/") + name;
}

}  // namespace ploxen::bench
