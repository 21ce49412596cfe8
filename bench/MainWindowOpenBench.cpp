// How long a user waits for the main window after choosing "Settings..." in the tray, on the
// headless desktop of support/PloxenOnDesktop (Xvfb, openbox, a tray), in a home of real data:
// 300 dictations in English, German, Chinese, Japanese and with emoji, meetings, a signed-in
// account. The figure is the application's own, from the request to the window's first frame on
// screen ("Settings window first frame ms=... cold=..."): cold is the first opening after a launch (the
// window and its home page are made), warm an opening after the window was closed.
//
// Counters: cold_ms_median and warm_ms_median over the launches and reopenings, and each
// launch's cold figure.
//
// Budget (proposed, none given elsewhere): warm 100 ms, cold 400 ms, medians.
//
// Run: build/bench/MainWindowOpenBench (PLOXEN_OPEN_BENCH_LAUNCHES, default 3, and
// PLOXEN_OPEN_BENCH_REOPENS, default 5, set how many; PLOXEN_BENCH_LOG=<file> keeps the
// application's log of a failed run there)

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealHome.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

int envCount(const char* name, int fallback)
{
    return qEnvironmentVariableIsSet(name) ? std::max(1, qEnvironmentVariableIntValue(name)) : fallback;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The first "first frame" line written after `mark`: its milliseconds and whether it was cold.
std::optional<std::pair<double, bool>> firstFrameAfter(const test::PloxenOnDesktop& desktop, qsizetype mark)
{
    static const QRegularExpression line(QStringLiteral("Settings window first frame ms=(\\d+) cold=(true|false)"));
    const QRegularExpressionMatch match = line.match(desktop.logText().mid(mark));
    if (!match.hasMatch())
        return std::nullopt;
    return std::make_pair(match.captured(1).toDouble(), match.captured(2) == QLatin1String("true"));
}

void BM_TraySettingsToFirstFrame(benchmark::State& state)
{
    const int launches = envCount("PLOXEN_OPEN_BENCH_LAUNCHES", 3);
    const int reopens = envCount("PLOXEN_OPEN_BENCH_REOPENS", 5);
    std::vector<double> cold, warm;
    for (auto _ : state) {
        for (int launch = 0; launch < launches; ++launch) {
            test::PloxenOnDesktop desktop;
            const auto skip = [&](const QString& step) {
                if (qEnvironmentVariableIsSet("PLOXEN_BENCH_LOG")) {
                    QFile log(qEnvironmentVariable("PLOXEN_BENCH_LOG"));
                    if (log.open(QIODevice::WriteOnly))
                        log.write(desktop.logText().toUtf8());
                }
                state.SkipWithError(qPrintable(step + QStringLiteral(": ") + desktop.error()));
            };
            if (!desktop.available())
                return skip(QStringLiteral("desktop"));
            if (!test::prepareRealHome(desktop))
                return skip(QStringLiteral("home"));
            // The window is made at the first request below.
            if (!desktop.startTray() || !desktop.startPloxen())
                return skip(QStringLiteral("launch"));
            for (int opening = 0; opening <= reopens; ++opening) {
                const qsizetype mark = desktop.logText().size();
                if (!desktop.chooseTrayMenuItem(QStringLiteral("Settings...")))
                    return skip(QStringLiteral("tray menu"));
                std::optional<std::pair<double, bool>> frame;
                if (!test::waitUntil([&] { return (frame = firstFrameAfter(desktop, mark)).has_value(); }, 30s))
                    return skip(QStringLiteral("no first frame"));
                (frame->second ? cold : warm).push_back(frame->first);
                if (frame->second)
                    state.counters["cold_ms_launch" + std::to_string(launch + 1)] = frame->first;
                // Closed as a user closes it, and given a moment before the next request.
                test::waitUntil([] { return false; }, 1500ms);
                if (!desktop.holdKey(QStringLiteral("Alt_L"), true) || !desktop.pressKey(QStringLiteral("F4"))
                    || !desktop.holdKey(QStringLiteral("Alt_L"), false))
                    return skip(QStringLiteral("close"));
                test::waitUntil([] { return false; }, 1500ms);
            }
            desktop.stopPloxen();
        }
    }
    state.counters["cold_ms_median"] = median(cold);
    state.counters["warm_ms_median"] = median(warm);
    state.counters["cold_count"] = double(cold.size());
    state.counters["warm_count"] = double(warm.size());
}

}  // namespace

BENCHMARK(BM_TraySettingsToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
