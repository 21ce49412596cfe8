// One keystroke in the History page's search over 10,000 dictations, to the updated list of rows
// the page draws: the budget is 16 ms (one frame), since the list is filtered on every keystroke.
// The dictations mix English, German, CJK and emoji; the search types "meeting" a letter at a
// time and clears it again, so each keystroke filters the whole history.
#include "harness/BenchMain.h"
#include "platform/Clipboard.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "ui/history/HistoryViewModel.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace ploxen;

namespace {

QList<HistoryEntry> tenThousandDictations()
{
    const QStringList texts{
        QStringLiteral("Send the quarterly report to Maria before Friday and copy the finance team."),
        QStringLiteral("Können wir das Meeting auf Donnerstag um zehn Uhr verschieben?"),
        QStringLiteral("明天下午三点在会议室讨论新产品的发布计划。"),
        QStringLiteral("Great work on the launch today 🎉 the whole team did amazing 🙏"),
        QStringLiteral("Note: buy oat milk, coffee beans and batteries for the remote"),
        QStringLiteral("Translation: ¿Dónde está la estación de tren más cercana?"),
    };
    QList<HistoryEntry> out;
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 10'000; ++i) {
        const QString text = texts[i % texts.size()] + QStringLiteral(" #%1").arg(i);
        out << HistoryEntry::make({.text = text,
                                   .rawText = i % 3 == 0 ? std::optional<QString>(text.toLower()) : std::nullopt,
                                   .timestamp = Date::fromDateTime(start.addSecs(-600LL * i))});
    }
    return out;
}

}  // namespace

static void HistorySearchKeystrokeOverTenThousandEntries(benchmark::State& state)
{
    QTemporaryDir folder;
    FileDefaultsDomain domain(folder.path());
    NotificationCenter notifications;
    AccountDataScope scope(domain, notifications);
    ThreadSerialQueue saveQueue(QStringLiteral("com.ploxen.settings.save"));
    SettingsStore store(domain.standard(), scope, true, SettingsServices{}, saveQueue, Scheduler::main());
    store.history = tenThousandDictations();
    InMemoryClipboard clipboard;
    HistoryViewModel page({store, Scheduler::main(), clipboard, notifications});
    const QString word = QStringLiteral("meeting");
    int typed = 0;
    for (auto _ : state) {
        // Typing the word a letter at a time, then starting over from an empty field.
        typed = typed % (word.size() + 1) + 1;
        page.setSearchText(typed > word.size() ? QString() : word.left(typed));
        benchmark::DoNotOptimize(page.rowCount());
    }
    state.counters["rows"] = page.rowCount();
}
BENCHMARK(HistorySearchKeystrokeOverTenThousandEntries)->Unit(benchmark::kMillisecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::widgets,
                                                     .offscreen = true,
                                                     .privateHome = true});
}
