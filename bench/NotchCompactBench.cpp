// The notch capsule's budget.
// BM_CompactRequestedToFirstFrame: from an AI command's start at the notch (the coordinator over
// the real capsule window: Qt Quick, the offscreen platform's software renderer unless
// QT_QPA_PLATFORM says otherwise, e.g. xcb on Xvfb) to the first frame the capsule's window
// presents. Budget: under 100 ms median.

#include "harness/BenchMain.h"
#include "ui/notch/NotchCompactController.h"
#include "ui/notch/NotchPresentationCoordinator.h"
#include "ui/timers/FloatingCardWindow.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickWindow>
#include <QTimer>

using namespace ploxen;

namespace {

void spinEvents(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_CompactRequestedToFirstFrame(benchmark::State& state)
{
    NotchCompactController compact(NotchCompactController::Services{});
    NotchPresentationCoordinator::Services services;
    services.compact = &compact;
    NotchPresentationCoordinator notch(services);
    for (auto _ : state) {
        notch.cancelAndHide(true);
        compact.hide(0, false);
        spinEvents(50);
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        notch.beginAICommand(NotchCommandKind::research, std::nullopt);
        QQuickWindow* window = compact.window() ? compact.window()->window() : nullptr;
        if (!window) {
            state.SkipWithError("the capsule's window was not built");
            return;
        }
        const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        QObject::disconnect(connection);
    }
}
BENCHMARK(BM_CompactRequestedToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(ploxen::bench::rounds(40));

}  // namespace

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::gui, .offscreen = true});
}
