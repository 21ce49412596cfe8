#include "harness/BenchMain.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace ploxen::bench {

int runBenchmarks(int argc, char** argv, const BenchMain& main)
{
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
    if (main.offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (main.tearDown)
        main.tearDown();
    if (main.log)
        Log::setSinkForTesting({});
    return 0;
}

}  // namespace ploxen::bench
