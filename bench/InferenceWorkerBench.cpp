// Worker start, model load and decode speed (real-time factor) of the on-device recognizer in the
// ploxen-inference worker. By default it runs the tiny random-weight model it writes itself; set
// PLOXEN_BENCH_MODEL to a folder with the Parakeet TDT 0.6B v3 int8 export (encoder.int8.onnx,
// decoder.int8.onnx, joiner.int8.onnx, tokens.txt) to measure the real model.
//
//   build/bench/InferenceWorkerBench --benchmark_counters_tabular=true

#include "harness/BenchInference.h"
#include "harness/BenchMain.h"
#include "inference/InferenceClient.h"
#include "platform/Scheduler.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>

namespace {

using ploxen::InferenceClient;
using ploxen::InferenceOutcome;

QString inferenceBenchModelFolder()
{
    static QTemporaryDir tiny;
    static QString folder = [] {
        const QString real = qEnvironmentVariable("PLOXEN_BENCH_MODEL");
        if (!real.isEmpty())
            return real;
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {ploxen::bench::helperScript(QStringLiteral("make_tiny_tdt_model.py")), tiny.path()});
        python.waitForFinished(60000);
        return tiny.path();
    }();
    return folder;
}

InferenceOutcome inferenceBenchWait(InferenceClient& client, const QString& operation, const QJsonObject& params,
                                    const QByteArray& payload = {})
{
    return ploxen::bench::awaitTask(client.request(QStringLiteral("sherpa-onnx"), operation, params, payload));
}

QByteArray inferenceBenchSpeech(double seconds)
{
    const int samples = int(seconds * 16000);
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(static_cast<qint16>(4000 * std::sin(i * 0.031) * std::sin(i * 0.0007)), pcm.data() + 2 * i);
    return pcm;
}

QJsonObject inferenceBenchModel()
{
    return {{QStringLiteral("model"), inferenceBenchModelFolder()}, {QStringLiteral("featureDim"), 128}};
}

// A fresh worker process until it answers its first request.
void BM_WorkerStart(benchmark::State& state)
{
    ploxen::QtScheduler scheduler;
    for (auto _ : state) {
        InferenceClient client(ploxen::bench::workerOptions(), scheduler);
        QElapsedTimer timer;
        timer.start();
        inferenceBenchWait(client, QStringLiteral("load"), QJsonObject{{QStringLiteral("model"), QStringLiteral("/nonexistent")}});
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_WorkerStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(ploxen::bench::rounds(5));

// Checking and loading the model in a worker that is already running.
void BM_ModelLoad(benchmark::State& state)
{
    ploxen::QtScheduler scheduler;
    InferenceClient client(ploxen::bench::workerOptions(), scheduler);
    for (auto _ : state) {
        state.PauseTiming();
        client.stopWorker();
        inferenceBenchWait(client, QStringLiteral("load"), QJsonObject{{QStringLiteral("model"), QStringLiteral("/nonexistent")}});
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const InferenceOutcome loaded = inferenceBenchWait(client, QStringLiteral("load"), inferenceBenchModel());
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (!loaded.ok())
            state.SkipWithError(loaded.error().message.toStdString().c_str());
    }
}
BENCHMARK(BM_ModelLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(ploxen::bench::rounds(3));

// Decoding N seconds of audio with the model loaded: time per second of audio is the real-time
// factor.
void BM_Decode(benchmark::State& state)
{
    ploxen::QtScheduler scheduler;
    InferenceClient client(ploxen::bench::workerOptions(), scheduler);
    const double seconds = double(state.range(0));
    const QByteArray audio = inferenceBenchSpeech(seconds);
    const InferenceOutcome warm = inferenceBenchWait(client, QStringLiteral("load"), inferenceBenchModel());
    if (!warm.ok()) {
        state.SkipWithError(warm.error().message.toStdString().c_str());
        return;
    }
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const InferenceOutcome decoded = inferenceBenchWait(client, QStringLiteral("decode"), inferenceBenchModel(), audio);
        const double elapsed = timer.nsecsElapsed() / 1e9;
        total += elapsed;
        state.SetIterationTime(elapsed);
        if (!decoded.ok())
            state.SkipWithError(decoded.error().message.toStdString().c_str());
    }
    state.counters["real_time_factor"] = benchmark::Counter(total / (seconds * double(state.iterations())));
    state.counters["audio_seconds"] = seconds;
}
BENCHMARK(BM_Decode)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(5)->Arg(30);

}  // namespace

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv);
}
