// The due alerts' evaluation, which runs on the main thread on every change of the notes or
// reminders and every 30 seconds: 1,000 notes of 5 dated tasks and 500 reminders tied to them.
// Budget: under 2 ms median.
//
//     build/bench/ReminderDueAlertsBench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

#include "notes/reminders/DueReminderChoice.h"

#include "harness/BenchMain.h"

#include <benchmark/benchmark.h>

using namespace ploxen;

namespace {

struct Account {
    QList<NoteEntry> notes;
    QList<ReminderEntry> reminders;
    DueReminderSnoozes snoozes;
};

// Half the tasks are due at `now`, the rest later; every other note's first task has a matching
// open reminder, a third of which repeat; a tenth of the tasks are snoozed.
Account account(Date now)
{
    Account a;
    for (int n = 0; n < 1000; ++n) {
        NoteEntry note{.text = QStringLiteral("Note %1").arg(n)};
        for (int t = 0; t < 5; ++t) {
            const double offset = (n * 5 + t) % 2 == 0 ? -60.0 * (n + t + 1) : 3600.0 * (t + 1);
            NoteTaskItem task{.text = QStringLiteral("Task %1 of note %2").arg(t).arg(n), .dueAt = now.addingSeconds(offset)};
            if ((n * 5 + t) % 10 == 3)
                a.snoozes.byTask.insert(task.id, now.addingSeconds(600));
            note.tasks.append(task);
        }
        if (n % 2 == 0) {
            a.reminders.append(ReminderEntry{.text = note.tasks[0].text.toUpper(), .dueAt = *note.tasks[0].dueAt,
                                             .noteId = note.id,
                                             .recurrence = n % 3 == 0 ? ReminderRecurrence::make(1440) : std::nullopt});
        }
        a.notes.append(note);
    }
    return a;
}

void BM_DueAlertEvaluation(benchmark::State& state)
{
    const Date now(800000000);
    const Account a = account(now);
    for (auto _ : state) {
        auto chosen = DueReminderChoice::choose(a.notes, a.reminders, now, a.snoozes);
        benchmark::DoNotOptimize(chosen);
    }
}
BENCHMARK(BM_DueAlertEvaluation)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::none});
}
