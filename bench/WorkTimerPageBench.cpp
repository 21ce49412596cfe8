// The work timer page's session overview, recomputed on every redraw (at least once a second
// while a timer runs): the session order, the seven daily totals and the groups of each grouping
// mode, with the rows a group shows, for an account of 5,000 finished sessions. Budget: one frame
// (16 ms) for the order, the week and one grouping together.
#include "notes/timers/TimerDuration.h"
#include "ui/timers/WorkTimerCategories.h"
#include "ui/timers/WorkTimerSessionOverview.h"

#include <QRandomGenerator>

#include "harness/BenchMain.h"

#include <benchmark/benchmark.h>

using namespace ploxen;

namespace {

// Two years of sessions in 40 projects and 8 categories, stored in the order they were saved.
QList<WorkTimerSession> sessions(int count)
{
    QRandomGenerator random(42);
    const Date now = Date::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(15, 0), QTimeZone::utc()));
    QList<WorkTimerSession> out;
    for (int i = 0; i < count; ++i) {
        WorkTimerSession s;
        s.taskName = QStringLiteral("Task %1").arg(random.bounded(300));
        s.projectName = QStringLiteral("Project %1").arg(random.bounded(40));
        s.categoryName = QStringLiteral("Category %1").arg(random.bounded(8));
        s.startedAt = now.addingSeconds(-random.bounded(2 * 365 * 86400));
        s.elapsedSeconds = random.bounded(4 * 3600);
        s.endedAt = s.startedAt.addingSeconds(s.elapsedSeconds);
        out.prepend(s);
    }
    return out;
}

void overviewOf5000Sessions(benchmark::State& state)
{
    const auto mode = static_cast<WorkTimerGroupingMode>(state.range(0));
    const QList<WorkTimerSession> stored = sessions(5000);
    const QDateTime now(QDate(2026, 12, 16), QTime(15, 0), QTimeZone::utc());
    const QTimeZone zone("Europe/Berlin");
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    for (auto _ : state) {
        const WorkTimerSessionOverview::DateText startText(WorkTimerSessionOverview::DateText::Style::startTime, zone, locale);
        const QList<WorkTimerSession> ordered = WorkTimerSessionOverview::sessionOrder(stored);
        const auto week = WorkTimerSessionOverview::weeklyByDay(ordered, now, zone, locale);
        const auto groups = WorkTimerSessionOverview::groupedSessions(ordered, mode, zone);
        // The rows a redraw shows: at most 30 a group.
        qsizetype shown = 0;
        for (const auto& group : groups) {
            for (qsizetype i = 0; i < group.sessions.size() && i < 30; ++i) {
                const WorkTimerSession& s = group.sessions[i];
                shown += TimerDuration::formatDuration(s.elapsedSeconds).size()
                         + startText(s.startedAt).size()
                         + WorkTimerCategories::categoryIcon(WorkTimerSessionOverview::categoryName(s)).size();
            }
        }
        benchmark::DoNotOptimize(week);
        benchmark::DoNotOptimize(shown);
    }
    state.SetLabel(toString(mode).toStdString());
}

}  // namespace

BENCHMARK(overviewOf5000Sessions)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::none});
}
