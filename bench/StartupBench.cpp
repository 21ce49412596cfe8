// Process start to the end of the start-up sequence of the real executable, with no model
// loaded: each iteration spawns `ploxen` in fresh folders, times until its "Started successfully!"
// log line, then terminates it (untimed). Budget: a median under 300 ms.
//
// The executable is found beside the benchmark's folder (build/ploxen), or at $PLOXEN_BINARY.

#include "harness/BenchMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Launches the program as a child process in a redirected environment, polls its standard error
// for the success line and hands the elapsed wall time to the benchmark library by hand. The
// default path is relative to the benchmark's own executable, so a QCoreApplication must exist
// before it is asked for. A missing binary ends the run before the first iteration; a child that
// exits early or stays silent for 30 s ends it with an error instead of a time.
QString ploxenBinary()
{
    const QString overridden = qEnvironmentVariable("PLOXEN_BINARY");
    if (!overridden.isEmpty())
        return overridden;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../ploxen"));
}

QProcessEnvironment isolatedEnvironment(const QString& root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // keys() returns a list of its own, so removing entries inside the loop does not disturb the
    // iteration.
    for (const QString& key : environment.keys()) {
        if (key.startsWith(QLatin1String("TUSKEL_")) || key.startsWith(QLatin1String("XCTest")))
            environment.remove(key);
    }
    for (const char* sub : {"config", "data", "cache", "runtime"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // The XDG base directory specification wants the runtime directory open to its owner alone
    // (0700), while the mode mkpath leaves depends on the umask.
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("HOME"), root);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

void ProcessStartToStartUpFinished(benchmark::State& state)
{
    const QString binary = ploxenBinary();
    if (!QFile::exists(binary)) {
        state.SkipWithError("ploxen executable not found (build it, or set PLOXEN_BINARY)");
        return;
    }
    for (auto _ : state) {
        // Declared before the process, so it is destroyed after it: the child is gone before its
        // folders are removed.
        QTemporaryDir home;
        QProcess process;
        process.setProcessEnvironment(isolatedEnvironment(home.path()));
        process.setProgram(binary);

        QElapsedTimer timer;
        timer.start();
        process.start();
        QByteArray log;
        bool started = false;
        // The log is gathered across reads because the line may arrive in two pieces. The 5 ms
        // wait bounds how long a pass sleeps, and so roughly how late the line is noticed.
        while (!started && process.state() != QProcess::NotRunning && timer.elapsed() < 30000) {
            process.waitForReadyRead(5);
            log += process.readAllStandardError();
            started = log.contains("Started successfully!");
        }
        // Read before terminate(), so shutdown stays out of the figure. Manual time is in seconds:
        // 250,000,000 ns becomes 0.25.
        const double seconds = timer.nsecsElapsed() / 1e9;
        process.terminate();
        process.waitForFinished(15000);
        if (!started) {
            state.SkipWithError("the start-up never finished");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
// The median is taken over the repetitions, each of which contributes the mean of its own
// iterations.
BENCHMARK(ProcessStartToStartUpFinished)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ploxen::bench::rounds(3))
    ->Repetitions(ploxen::bench::rounds(7))
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv);
}
