// One spoken file search ("find the invoice pdfs") over a home whose Desktop, Documents and
// Downloads hold 20,000 files in nested folders, from the query to the ordered answer: the budget
// is 500 ms, the wait a user accepts for a search they asked for by voice. The walk runs in the
// real helper program; three of the files match.
#include "agent/LocalFileSearch.h"
#include "harness/BenchMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace ploxen;

static void LocalFileSearchOverTwentyThousandFiles(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString home = folder.filePath(QStringLiteral("home"));
    const QStringList roots{QStringLiteral("Desktop"), QStringLiteral("Documents"), QStringLiteral("Downloads")};
    for (int i = 0; i < 20'000; ++i) {
        const QString dir = QStringLiteral("%1/%2/project %3/chapter %4").arg(home, roots.at(i % 3)).arg(i % 40).arg(i % 7);
        if (i < 40 * 7 * 3)
            QDir().mkpath(dir);
        const QString name = i % 6661 == 17 ? QStringLiteral("invoice %1.pdf").arg(i) : QStringLiteral("notes %1.txt").arg(i);
        QFile file(dir + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("could not write the files");
            return;
        }
    }
    const LocalFileSearchService service(home, [] { return std::optional<QString>(QStringLiteral(PLOXEN_BENCH_SEARCHFS)); });
    qsizetype found = 0;
    for (auto _ : state) {
        const LocalFileSearchResponse response = service.search(QStringLiteral("find the invoice pdfs"), 12);
        found = response.items.size();
        if (response.status != LocalFileSearchStatus::success) {
            state.SkipWithError(response.message.toUtf8().constData());
            return;
        }
    }
    state.counters["found"] = double(found);
}
BENCHMARK(LocalFileSearchOverTwentyThousandFiles)->Unit(benchmark::kMillisecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::core});
}
