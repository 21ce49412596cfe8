// How long a user waits for the main window after choosing "Settings..." in the tray, on the
// headless desktop of support/PloxenOnDesktop (Xvfb, openbox, a tray), in a home of real data:
// 300 dictations in English, German, Chinese, Japanese and with emoji, meetings, a signed-in
// account. The figure is the application's own, from the request to the window's first frame on
// screen ("Settings window first frame ms=... cold=... made_ms=..."): cold is the first opening after
// a launch (the window and its home page are made; made_ms of it), warm an opening after the window
// was closed. Each home is launched twice more after the launch that signs in: the first opens the
// window for the first time in that home (nothing of it cached yet); the second finds the compiled
// QML and shader programs the first one cached, as a user's later launches do.
//
// Counters: cold_ms_median (first launch), cold_made_ms_median (its making), cold_cached_ms_median
// (second launch) and warm_ms_median over the launches and reopenings, and each launch's cold
// figure.
//
// Budget (proposed, none given elsewhere): warm 100 ms, cold 400 ms, medians.
//
// Run: build/bench/MainWindowOpenBench (PLOXEN_OPEN_BENCH_LAUNCHES, default 3, and
// PLOXEN_OPEN_BENCH_REOPENS, default 5, one each in a smoke run, set how many;
// PLOXEN_BENCH_LOG=<file> gathers the application's logs there)

#include "harness/BenchMain.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealHome.h"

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

struct FirstFrame {
    double ms = 0;      // from the request to the first frame
    bool cold = false;  // the window had to be made
    double madeMs = 0;  // of which making the window and its first page
};

// The first "first frame" line written after `mark`.
std::optional<FirstFrame> firstFrameAfter(const test::PloxenOnDesktop& desktop, qsizetype mark)
{
    static const QRegularExpression line(QStringLiteral("Settings window first frame ms=(\\d+) cold=(true|false)(?: made_ms=(\\d+))?"));
    const QRegularExpressionMatch match = line.match(desktop.logText().mid(mark));
    if (!match.hasMatch())
        return std::nullopt;
    return FirstFrame{match.captured(1).toDouble(), match.captured(2) == QLatin1String("true"), match.captured(3).toDouble()};
}

void BM_TraySettingsToFirstFrame(benchmark::State& state)
{
    const int launches = envCount("PLOXEN_OPEN_BENCH_LAUNCHES", ploxen::bench::rounds(3));
    const int reopens = envCount("PLOXEN_OPEN_BENCH_REOPENS", ploxen::bench::rounds(5));
    std::vector<double> cold, coldMade, cachedCold, warm;
    for (auto _ : state) {
        for (int launch = 0; launch < launches; ++launch) {
            test::PloxenOnDesktop desktop;
            const auto keepLog = [&] {
                if (qEnvironmentVariableIsSet("PLOXEN_BENCH_LOG")) {
                    QFile log(qEnvironmentVariable("PLOXEN_BENCH_LOG"));
                    if (log.open(QIODevice::Append))
                        log.write(desktop.logText().toUtf8());
                }
            };
            const auto skip = [&](const QString& step) {
                keepLog();
                state.SkipWithError(qPrintable(step + QStringLiteral(": ") + desktop.error()));
            };
            if (!desktop.available())
                return skip(QStringLiteral("desktop"));
            if (!test::prepareRealHome(desktop))
                return skip(QStringLiteral("home"));
            // The window is made at the first request below.
            for (int run = 0; run < 2; ++run) {
                if ((run == 0 && !desktop.startTray()) || !desktop.startPloxen())
                    return skip(QStringLiteral("launch"));
                for (int opening = 0; opening <= (run == 0 ? reopens : 0); ++opening) {
                    const qsizetype mark = desktop.logText().size();
                    if (!desktop.chooseTrayMenuItem(QStringLiteral("Settings...")))
                        return skip(QStringLiteral("tray menu"));
                    std::optional<FirstFrame> frame;
                    if (!test::waitUntil([&] { return (frame = firstFrameAfter(desktop, mark)).has_value(); }, 30s))
                        return skip(QStringLiteral("no first frame"));
                    if (run == 1) {
                        if (frame->cold)
                            cachedCold.push_back(frame->ms);
                    } else if (frame->cold) {
                        cold.push_back(frame->ms);
                        coldMade.push_back(frame->madeMs);
                        state.counters["cold_ms_launch" + std::to_string(launch + 1)] = frame->ms;
                    } else {
                        warm.push_back(frame->ms);
                    }
                    // Closed as a user closes it, and given a moment before the next request.
                    test::waitUntil([] { return false; }, 1500ms);
                    if (!desktop.holdKey(QStringLiteral("Alt_L"), true) || !desktop.pressKey(QStringLiteral("F4"))
                        || !desktop.holdKey(QStringLiteral("Alt_L"), false))
                        return skip(QStringLiteral("close"));
                    test::waitUntil([] { return false; }, 1500ms);
                }
                keepLog();
                desktop.stopPloxen();
            }
        }
    }
    state.counters["cold_ms_median"] = median(cold);
    state.counters["cold_made_ms_median"] = median(coldMade);
    state.counters["cold_cached_ms_median"] = median(cachedCold);
    state.counters["warm_ms_median"] = median(warm);
    state.counters["cold_count"] = double(cold.size());
    state.counters["warm_count"] = double(warm.size());
}

}  // namespace

BENCHMARK(BM_TraySettingsToFirstFrame)->Iterations(ploxen::bench::rounds(1))->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv);
}
