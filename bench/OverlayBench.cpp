// The recording pill's two budgets.
// BM_PillStateChangeToNextFrame: from a state change of the real pill window (Qt Quick, the
// offscreen platform's software renderer unless QT_QPA_PLATFORM says otherwise) to the next frame
// it presents. Budget: under 16 ms, one frame at 60 Hz.
// BM_HiddenOverlayIdle: a hidden, settled pill left alone on the event loop for 200 ms. Budget:
// no pending timers or delayed work (counter pendingWork = 0) and no measurable CPU (cpu_ms under
// 1 per 200 ms).

#include "harness/BenchMain.h"
#include "platform/Scheduler.h"
#include "ui/overlay/NodePreviewPanel.h"
#include "ui/overlay/OverlayWindow.h"
#include "ui/overlay/QuickOverlayWindowHost.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickWindow>
#include <QTimer>

#include <ctime>

using namespace ploxen;

namespace {

std::unique_ptr<OverlayWindow> makeBenchOverlay(QuickOverlayWindowHost** hostOut)
{
    OverlayWindow::Services services;
    auto host = std::make_unique<QuickOverlayWindowHost>(false);
    *hostOut = host.get();
    services.host = std::move(host);
    return std::make_unique<OverlayWindow>(std::move(services), true, false);
}

void spinEvents(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

double processCpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void BM_PillStateChangeToNextFrame(benchmark::State& state)
{
    QuickOverlayWindowHost* host = nullptr;
    auto overlay = makeBenchOverlay(&host);
    QQuickWindow* window = host->window();
    spinEvents(300);
    bool listening = false;
    for (auto _ : state) {
        listening = !listening;
        QEventLoop loop;
        const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        overlay->setState(listening ? OverlayState::listening : OverlayState::mini);
        loop.exec();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        QObject::disconnect(connection);
    }
}
BENCHMARK(BM_PillStateChangeToNextFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(ploxen::bench::rounds(60));

void BM_HiddenOverlayIdle(benchmark::State& state)
{
    QuickOverlayWindowHost* host = nullptr;
    auto overlay = makeBenchOverlay(&host);
    overlay->setState(OverlayState::listening);
    spinEvents(200);
    overlay->resetToMini(false);
    overlay->setAIPresentationHidden(true);
    spinEvents(2500);  // every fade, spring and reset settles
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuMilliseconds();
        spinEvents(200);
        cpu = processCpuMilliseconds() - before;
    }
    state.counters["pendingWork"] = overlay->pendingWorkCount();
    state.counters["cpu_ms"] = cpu;
    state.counters["windowVisible"] = host->window()->isVisible() ? 1 : 0;
}
BENCHMARK(BM_HiddenOverlayIdle)->Unit(benchmark::kMillisecond)->Iterations(ploxen::bench::rounds(5));

}  // namespace

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::gui, .offscreen = true});
}
