/*
 * Gives benchmark programs a shared run: it prepares the environment, then the Qt application,
 * then Google Benchmark, and turns benchmark errors into the exit code. The order matters, because
 * Qt reads the home, runtime and platform variables that are set before the application object is
 * built. The smoke switch comes from the environment because benchmark registrations call rounds()
 * before main has any arguments. Set-up, benchmarks and tear-down follow only once the arguments
 * are accepted.
 */
#include "harness/BenchMain.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace ploxen::bench {

namespace {

bool hasFlag(int argc, char** argv, const char* flag)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0)
            return true;
    }
    return false;
}

// Shows the results as the chosen format does and remembers whether any benchmark ended with an
// error, which Google Benchmark's main only prints.
class ErrorNoticingReporter : public benchmark::BenchmarkReporter {
public:
    explicit ErrorNoticingReporter(std::unique_ptr<benchmark::BenchmarkReporter> shown)
        : shown_(std::move(shown))
    {
    }
    // Google Benchmark runs nothing when this returns false, so the inner reporter's answer is
    // passed on.
    bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Once set, failed_ stays set: later good runs do not clear an earlier error.
        for (const Run& run : runs)
            failed_ = failed_ || run.error_occurred;
        shown_->ReportRuns(runs);
    }
    void Finalize() override { shown_->Finalize(); }
    bool failed() const { return failed_; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> shown_;
    bool failed_ = false;
};

std::unique_ptr<benchmark::BenchmarkReporter> shownReporter(int argc, char** argv)
{
    if (hasFlag(argc, argv, "--benchmark_format=json"))
        return std::make_unique<benchmark::JSONReporter>();
    if (hasFlag(argc, argv, "--benchmark_format=csv"))
        return std::make_unique<benchmark::CSVReporter>();
    int options = benchmark::ConsoleReporter::OO_None;
    if (isatty(STDOUT_FILENO) && !hasFlag(argc, argv, "--benchmark_color=false"))
        options |= benchmark::ConsoleReporter::OO_Color;
    if (hasFlag(argc, argv, "--benchmark_counters_tabular=true") || hasFlag(argc, argv, "--benchmark_counters_tabular"))
        options |= benchmark::ConsoleReporter::OO_Tabular;
    return std::make_unique<benchmark::ConsoleReporter>(benchmark::ConsoleReporter::OutputOptions(options));
}

}  // namespace

bool isSmokeRun()
{
    // Read once per process, and only the exact value 1 counts. With it, rounds(5) gives 1;
    // otherwise it gives 5.
    static const bool smoke = qEnvironmentVariable("PLOXEN_BENCH_SMOKE") == QLatin1String("1");
    return smoke;
}

int rounds(int count)
{
    return isSmokeRun() ? 1 : count;
}

int runBenchmarks(int argc, char** argv, const BenchMain& main)
{
    // A smoke run lets a benchmark without a fixed count stop after its first round too.
    std::vector<char*> arguments(argv, argv + argc);
    std::string oneRound = "--benchmark_min_time=0";
    // Pushed last, so it overrides a minimum time given earlier on the command line. The vector
    // holds a bare pointer into oneRound, which must live as long as the arguments are used.
    if (isSmokeRun())
        arguments.push_back(oneRound.data());
    arguments.push_back(nullptr);
    argc = int(arguments.size()) - 1;
    argv = arguments.data();

    std::unique_ptr<QTemporaryDir> home;
    if (main.privateHome) {
        home = std::make_unique<QTemporaryDir>();
        qputenv("HOME", home->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (home->path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CACHE_HOME", (home->path() + QStringLiteral("/cache")).toUtf8());
        // The application's folders are named after it.
        QCoreApplication::setApplicationName(QStringLiteral("Ploxen"));
    }
    // Without a runtime folder (a private home's, or the session's) Qt makes one in the shared
    // temporary folder and leaves it there.
    std::unique_ptr<QTemporaryDir> runtimeHome;
    // A private home replaces even the session's runtime folder. Without one, a folder is made
    // only when the variable is unset or empty.
    if (home || qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        if (!home)
            runtimeHome = std::make_unique<QTemporaryDir>();
        const QString runtime = (home ? home->path() : runtimeHome->path()) + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        // The XDG specification requires a runtime folder open to its owner alone, while mkpath
        // follows the umask.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    }
    if (main.offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared after the temporary folders, so it is destroyed before they are deleted. Qt keeps a
    // reference to argc, which therefore has to outlive it.
    std::unique_ptr<QCoreApplication> app;
    switch (main.application) {
    case BenchMain::Application::none: break;
    case BenchMain::Application::core: app = std::make_unique<QCoreApplication>(argc, argv); break;
    case BenchMain::Application::gui: app = std::make_unique<QGuiApplication>(argc, argv); break;
    case BenchMain::Application::widgets: app = std::make_unique<QApplication>(argc, argv); break;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (main.log)
        Log::setSinkForTesting(main.log);
    if (main.setUp)
        main.setUp();
    ErrorNoticingReporter reporter(shownReporter(argc, argv));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (main.tearDown)
        main.tearDown();
    if (main.log)
        Log::setSinkForTesting({});
    // SkipWithError counts as an error too, so a skipped benchmark makes the program exit with 1.
    return reporter.failed() ? 1 : 0;
}

}  // namespace ploxen::bench
