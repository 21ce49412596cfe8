#pragma once

// What every benchmark program shares: its main (the application object its code needs on the
// main thread, Google Benchmark's flags, an optional private home and log sink) and waiting for a
// coroutine's result on the main thread's event loop.

#include "platform/Log.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

namespace ploxen::bench {

struct BenchMain {
    // The Qt application object the measured code needs; none for code without an event loop.
    enum class Application { none, core, gui, widgets };
    Application application = Application::core;
    // A Gui or Widgets program draws offscreen unless QT_QPA_PLATFORM names a platform.
    bool offscreen = false;
    // HOME and the XDG folders point into a folder of the run's own, so the settings, history and
    // caches the application's code writes start empty and nothing of the user's is touched.
    bool privateHome = false;
    // Where the log lines go while the benchmarks run (a sink that drops them keeps the timing
    // free of terminal output); unset, they reach standard error as usual.
    std::function<void(LogLevel, const QString&)> log;
    // Runs after the application object is made and the flags are read, before any benchmark
    // (starting the servers the measured code talks to, say); `tearDown` runs after the last.
    std::function<void()> setUp;
    std::function<void()> tearDown;
};

// Runs the benchmarks registered in this program, as Google Benchmark's own main does, with the
// set-up `main` asks for. Returns the program's exit code: 1 on a flag it does not know or when a
// benchmark ended with an error (it could not run, or what it measured went wrong).
int runBenchmarks(int argc, char** argv, const BenchMain& main = {});

// A smoke run (PLOXEN_BENCH_SMOKE=1, as the test run starts every program): each benchmark runs
// one round, once, only to show that it still runs; its figures are not read.
bool isSmokeRun();
// `count` rounds (iterations or repetitions) in a full run, one in a smoke run. For the counts
// fixed at registration, where a flag cannot reach them.
int rounds(int count);

// Runs the main thread's event loop until `task` has its result.
template <typename T>
T awaitTask(QCoro::Task<T> task)
{
    std::optional<T> out;
    auto collector = [](QCoro::Task<T> t, std::optional<T>* slot) -> QCoro::Task<void> { slot->emplace(co_await std::move(t)); }(
        std::move(task), &out);
    while (!out)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return std::move(*out);
}

}  // namespace ploxen::bench
