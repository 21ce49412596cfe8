// How long a document takes from being shown to its painted page in the summary workspace, on a
// desktop of its own (Xvfb) under the application's software renderer: cold (a new window whose
// page is not loaded yet, so the page loads first) and prewarmed (the page loaded beforehand, as
// a prewarm leaves it). "Painted" is the first grab of the window in which the page's title shows
// the document's title and the title's pixels differ from the page background.
//
// Budget: prewarmed under 1 s median.
//
// Measured (load average about 32 on 15 cores, 5 repetitions of 5): cold 246 ms median (the very
// first page of the process, which also starts the web engine's processes, 458 ms), prewarmed
// 79.5 ms median. The page is therefore not loaded at launch, which kept the application at
// 242 MB resident after a dictation against 196 MB without (IdleFootprintBench; 17 MB of those
// are the web engine library's own pages, mapped by linking it): it loads when a text command or
// research starts, while the model writes.
//
// Run: build/bench/SummaryWorkspaceBench --benchmark_repetitions=5

#include "harness/BenchMain.h"
#include "support/HelperServers.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/workspace/SummaryWorkspaceWindowController.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace ploxen;

namespace {

struct Workspace {
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    std::unique_ptr<SummaryWorkspaceWindowController> window;

    Workspace()
    {
        scope.transition(QUuid::createUuid());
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

// The title's band of the page holds text that stands out from the page's background.
bool titlePainted(QQuickWindow& window)
{
    const QImage picture = window.grabWindow();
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
        const bool painted = waitFor([&] {
            return workspace.window->window() && pageTitle(*workspace.window) == shown.title && titlePainted(*workspace.window->window());
        });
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

BENCHMARK(BM_SummaryWorkspaceColdShowToPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::rounds(5));
BENCHMARK(BM_SummaryWorkspacePrewarmedShowToPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::rounds(5));

}  // namespace

int main(int argc, char** argv)
{
    // The desktop exists before the application object, which connects to it; the web engine's
    // scheme and start-up come first too, and Qt Quick draws with the application's renderer.
    test::XvfbServer xvfb;
    if (xvfb.available()) {
        qputenv("DISPLAY", xvfb.display().toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    prepareSummaryWorkspaceWebEngine();
    bench::BenchMain main;
    main.application = bench::BenchMain::Application::widgets;
    main.offscreen = !xvfb.available();
    main.privateHome = true;
    main.log = [](LogLevel, const QString&) {};
    return bench::runBenchmarks(argc, argv, main);
}
