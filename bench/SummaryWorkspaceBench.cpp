// How long a document takes from being shown to its painted page in the summary workspace, on a
// desktop of its own (Xvfb) under the application's software renderer: cold (a new window whose
// page is not loaded yet, so the page loads first) and prewarmed (the page loaded beforehand, as
// a prewarm leaves it). "Painted" is the first grab of the window in which the page's title shows
// the document's title and the title's pixels differ from the page background.
//
// The process's very first open is measured on its own, with the memory it adds and what is given
// back once the window is closed and its view let go: the application's resident and proportional
// memory, and the processes below it that the view left (the view's own, `ploxen-workspace`, and
// the web engine's helpers), their number and proportional memory, and how long after the release
// the last of them ended (first_open_*, closed_*). The cold figure is then over the later opens.
//
// Budget: prewarmed under 1 s median; after the close, the application within 10 MB of its
// footprint before the first open, and no process of the view left within a minute.
//
// Measured (load average about 32 on 15 cores, 5 repetitions of 5): cold 246 ms median (the very
// first page of the process, which also starts the web engine's processes, 458 ms), prewarmed
// 79.5 ms median. The page is therefore not loaded at launch, which kept the application at
// 242 MB resident after a dictation against 196 MB without (IdleFootprintBench; 17 MB of those
// are the web engine library's own pages, mapped by linking it): it loads when a text command or
// research starts, while the model writes.
//
// Measured with the page and profile let go once the window is hidden (three runs on three cores
// of their own, load average 7 to 10 on 15 cores): the first open 142 to 160 ms; it adds 67.5 MB
// resident (32 to 38 MB proportional) to the application and starts three helper processes (96
// to 99 MB proportional). Closed, the renderer ends and 9 MB of the application comes back; the
// application keeps 58.4 MB resident (28 to 39 MB proportional: the engine's own state in this
// process) and Chromium's two zygotes stay (39 to 42 MB proportional), 68 to 79 MB in all, over
// the budget: the engine cannot be shut down and started again inside one process, so only a
// workspace in a process of its own would give all of it back. Cold 117 to 136 ms, prewarmed
// 34.7 to 35.0 ms.
//
// Measured with the view in a process of its own (three runs on three cores, load average about
// 10 on 15 cores, the -Og build): the application 48.1 MB resident (20.5 to 21.8 MB proportional)
// before the first open and 49.0 to 49.1 MB after the close, 0.96 MB more (0.86 to 0.89 MB
// proportional); while open, the view and the engine's three helpers, 157 to 159 MB
// proportional; 32 to 85 ms after the release none of them was left. The first open 392 to
// 553 ms. Every cold show now starts the view's process and the engine: 359 to 475 ms; prewarmed
// 66.3 to 70.4 ms, the page's painting now seen in grabs of the whole screen (the window is the
// view's), which cost more than the grabs of the window before.
//
// Run: build/bench/SummaryWorkspaceBench --benchmark_repetitions=5

#include "harness/BenchMain.h"
#include "support/DescendantProcesses.h"
#include "support/DesktopScreen.h"
#include "support/HelperServers.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/workspace/SummaryWorkspaceWindowController.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>
#include <unistd.h>

using namespace ploxen;

namespace {

struct Workspace {
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    std::unique_ptr<SummaryWorkspaceWindowController> window;

    explicit Workspace(bool withWindow = true)
    {
        scope.transition(QUuid::createUuid());
        if (withWindow)
            window = std::make_unique<SummaryWorkspaceWindowController>(SummaryWorkspaceWindowController::Services{&scope, {}});
    }
};

bool waitFor(const std::function<bool()>& condition, int limitMs = 60000)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

QString pageTitle(SummaryWorkspaceWindowController& window)
{
    std::optional<QString> title;
    window.evaluate(QStringLiteral("(document.getElementById('title') || {}).textContent"), [&title](const QVariant& value) { title = value.toString(); });
    waitFor([&title] { return title.has_value(); }, 5000);
    return title.value_or(QString());
}

// The desktop the window shows on; empty offscreen, where only the page's title is looked at.
QString& desktopDisplay()
{
    static QString display;
    return display;
}

// The title's band of the page holds text that stands out from the page's background, as the
// screen shows the window titled `title`.
bool titlePainted(const QString& title)
{
    if (desktopDisplay().isEmpty())
        return true;
    const std::optional<test::ScreenWindow> window = test::findScreenWindow(desktopDisplay(), title);
    if (!window)
        return false;
    const QImage picture = test::grabScreen(desktopDisplay()).copy(window->client);
    if (picture.isNull())
        return false;
    const QRgb background = picture.pixel(2, 2);
    for (int y = 44; y < 90 && y < picture.height(); ++y) {
        for (int x = 30; x < 400 && x < picture.width(); ++x) {
            if (std::abs(qGray(picture.pixel(x, y)) - qGray(background)) > 80)
                return true;
        }
    }
    return false;
}

SummaryWorkspaceDocument document(int round)
{
    SummaryWorkspaceDocument made;
    made.title = QStringLiteral("Quarterly costs %1").arg(round);
    made.metaLine = QStringLiteral("3 sources • Structured");
    made.markdown = QStringLiteral("## Key Findings\n\n- Costs rose in every region.\n- **Risk:** high\n\n## Sources\n\n- [Report](https://example.org)");
    made.primaryAction = QStringLiteral("copy");
    made.actions = {EditorDocumentAction::copy, EditorDocumentAction::email};
    return made;
}

// The processes below this one that the workspace's view runs: its own and the web engine's
// helpers (Chromium's zygotes and renderers are the view's children and grandchildren); how many,
// and their proportional memory.
std::pair<int, double> viewProcesses()
{
    const std::vector<test::DescendantProcess> view =
        test::runningDescendantsNamed({QStringLiteral("QtWebEngineProc"), QStringLiteral("ploxen-workspace")});
    double pss = 0;
    for (const test::DescendantProcess& process : view)
        pss += test::processMemory(process.pid).pssMb;
    return {int(view.size()), pss};
}

// The process at rest: events handled, the allocator's free pages handed back.
void settle()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    malloc_trim(0);
}

void BM_SummaryWorkspaceFirstOpenOfTheProcess(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Workspace workspace(false);
        SummaryWorkspaceWindowController::Services services{&workspace.scope, {}};
        services.releaseDelay = std::chrono::milliseconds(0);
        settle();
        const auto [rssBefore, pssBefore] = test::processMemory(::getpid());
        const auto [viewBefore, viewPssBefore] = viewProcesses();
        workspace.window = std::make_unique<SummaryWorkspaceWindowController>(services);
        const SummaryWorkspaceDocument shown = document(0);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        workspace.window->showSummary(shown, EditorDocumentExportPayload(shown.title, shown.markdown), std::nullopt, {});
        const bool painted = waitFor([&] { return pageTitle(*workspace.window) == shown.title && titlePainted(shown.title); });
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        if (!painted) {
            state.SkipWithError("the document never painted");
            return;
        }
        settle();
        const auto [rssOpen, pssOpen] = test::processMemory(::getpid());
        const auto [viewOpen, viewPssOpen] = viewProcesses();
        workspace.window->closeSummary();
        QElapsedTimer released;
        released.start();
        waitFor([&] { return !workspace.window->hasView(); }, 10000);
        const bool allEnded = waitFor([] { return viewProcesses().first == 0; }, 60000);
        const double releaseSeconds = double(released.elapsed()) / 1000;
        settle();
        const auto [rssAfter, pssAfter] = test::processMemory(::getpid());
        const auto [viewAfter, viewPssAfter] = viewProcesses();
        state.counters["before_rss_mb"] = rssBefore;
        state.counters["before_pss_mb"] = pssBefore;
        state.counters["first_open_added_rss_mb"] = rssOpen - rssBefore;
        state.counters["first_open_added_pss_mb"] = pssOpen - pssBefore;
        state.counters["first_open_view_processes"] = viewOpen - viewBefore;
        state.counters["first_open_view_pss_mb"] = viewPssOpen - viewPssBefore;
        state.counters["closed_rss_mb"] = rssAfter;
        state.counters["closed_pss_mb"] = pssAfter;
        state.counters["closed_kept_rss_mb"] = rssAfter - rssBefore;
        state.counters["closed_kept_pss_mb"] = pssAfter - pssBefore;
        state.counters["closed_view_processes"] = viewAfter - viewBefore;
        state.counters["closed_view_pss_mb"] = viewPssAfter - viewPssBefore;
        state.counters["closed_all_ended_s"] = allEnded ? releaseSeconds : -1;
        state.counters["closed_kept_total_pss_mb"] = (pssAfter - pssBefore) + (viewPssAfter - viewPssBefore);
        workspace.window.reset();
        state.ResumeTiming();
    }
}

void showToPaint(benchmark::State& state, bool prewarmed)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Workspace workspace;
        if (prewarmed) {
            workspace.window->prewarm();
            if (!waitFor([&] { return workspace.window->hasLoadedPage() && workspace.window->bridgeReady(); })) {
                state.SkipWithError("the page did not load");
                return;
            }
        }
        const SummaryWorkspaceDocument shown = document(++round);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        workspace.window->showSummary(shown, EditorDocumentExportPayload(shown.title, shown.markdown), std::nullopt, {});
        const bool painted = waitFor([&] { return pageTitle(*workspace.window) == shown.title && titlePainted(shown.title); });
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!painted) {
            state.SkipWithError("the document never painted");
            return;
        }
        state.PauseTiming();
        workspace.window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_SummaryWorkspaceColdShowToPaint(benchmark::State& state) { showToPaint(state, false); }
void BM_SummaryWorkspacePrewarmedShowToPaint(benchmark::State& state) { showToPaint(state, true); }

// First: the process's first open is this one.
BENCHMARK(BM_SummaryWorkspaceFirstOpenOfTheProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SummaryWorkspaceColdShowToPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::rounds(5));
BENCHMARK(BM_SummaryWorkspacePrewarmedShowToPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::rounds(5));

}  // namespace

int main(int argc, char** argv)
{
    // The desktop exists before the application object, which connects to it, and before the
    // view's process, which inherits it.
    test::XvfbServer xvfb;
    if (xvfb.available()) {
        qputenv("DISPLAY", xvfb.display().toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
        desktopDisplay() = xvfb.display();
    }
    bench::BenchMain main;
    main.application = bench::BenchMain::Application::widgets;
    main.offscreen = !xvfb.available();
    main.privateHome = true;
    main.log = [](LogLevel, const QString&) {};
    return bench::runBenchmarks(argc, argv, main);
}
