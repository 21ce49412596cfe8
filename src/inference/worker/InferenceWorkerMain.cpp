// ploxen-inference: the worker process that runs native inference for the application. The
// application starts it with the path of its private socket and restarts it when it dies.

#include "inference/worker/InferenceWorker.h"
#include "inference/worker/LlamaTextEngine.h"
#include "inference/worker/SherpaTransducerEngine.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // The environment is changed only here, while this is the only thread (see LlamaCppLibrary::open).
    qputenv("GGML_NO_BACKTRACE", "1");
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const qsizetype socketFlag = arguments.indexOf(QStringLiteral("--socket"));
    if (socketFlag < 0 || socketFlag + 1 >= arguments.size()) {
        std::fprintf(stderr, "usage: ploxen-inference --socket PATH\n");
        return 2;
    }
    // Set by the test suites only: unlocks the diagnostic engine and unchecked model folders.
    const bool testSwitch = qEnvironmentVariable("PLOXEN_INFERENCE_TEST_ENGINES") == QStringLiteral("1");
    std::vector<std::unique_ptr<ploxen::InferenceEngine>> engines;
    engines.push_back(std::make_unique<ploxen::SherpaTransducerEngine>(testSwitch));
    engines.push_back(std::make_unique<ploxen::LlamaTextEngine>(testSwitch));
    if (testSwitch)
        engines.push_back(std::make_unique<ploxen::DiagnosticInferenceEngine>());
    ploxen::InferenceWorker worker(std::move(engines));
    if (!worker.connectTo(arguments.at(socketFlag + 1))) {
        std::fprintf(stderr, "ploxen-inference: cannot reach the application's socket\n");
        return 3;
    }
    return app.exec();
}
