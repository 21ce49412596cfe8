// The chat's overview of the user's local activity is answered on the main thread without a model,
// so it is a reply the user waits for: a full account (every source beyond its cap, meetings with
// long transcripts) must be summarised in under 20 ms median, the overview with a topic (which
// also filters every item) and without one alike.
#include "assistant/AssistantLifeMemoryOverviewBuilder.h"

#include "harness/BenchMain.h"

#include <benchmark/benchmark.h>

using namespace ploxen;

namespace {

// A fixed time instead of the wall clock, so ages and time windows come out the same on every run.
const Date kBenchNow(800000000.0);

// Steps through the 20 words by 13, which shares no factor with 20, so any 20 words in a row hold
// each entry once. Seed 0 gives indices 0, 13, 6, 19: "release deploy, Über trip". Seeds 20 apart
// give the same text. Adding or removing entries can break this coverage.
QString prose(int seed, int words)
{
    static const QStringList vocabulary{
        QStringLiteral("release"), QStringLiteral("Einkaufen"), QStringLiteral("dog"),    QStringLiteral("layout"),    QStringLiteral("timer"),
        QStringLiteral("research"), QStringLiteral("Über"),     QStringLiteral("budget"), QStringLiteral("meeting"),   QStringLiteral("the"),
        QStringLiteral("notes"),   QStringLiteral("Milch"),     QStringLiteral("agent"),  QStringLiteral("deploy,"),   QStringLiteral("plan."),
        QStringLiteral("Straße"),  QStringLiteral("customer"),  QStringLiteral("invoice"), QStringLiteral("summary"), QStringLiteral("trip")};
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << vocabulary[(seed * 7 + i * 13) % vocabulary.size()];
    return out.join(QLatin1Char(' '));
}

Date ago(int minutes)
{
    return kBenchNow.addingSeconds(-60.0 * minutes);
}

// Index 0 is the newest item of each list and later ones go back in even steps: dictation 299 is
// 8,970 minutes old, a little over six days.
AssistantLifeMemoryOverviewSnapshot fullAccount()
{
    AssistantLifeMemoryOverviewSnapshot s;
    for (int i = 0; i < 300; ++i)
        s.dictations << HistoryEntry::make({.text = prose(i, 60), .timestamp = ago(i * 30)});
    for (int i = 0; i < 200; ++i)
        s.notes << NoteEntry::make({.createdAt = ago(i * 45), .text = prose(i + 1, 80)});
    for (int i = 0; i < 150; ++i) {
        ReminderEntry reminder;
        reminder.text = prose(i + 2, 8);
        reminder.createdAt = ago(i * 60);
        s.reminders << reminder;
    }
    for (int i = 0; i < 100; ++i) {
        MeetingSession meeting{.transcript = prose(i + 3, 2000), .timestamp = ago(i * 300)};
        // Half the meetings carry a summary and the others only their 2,000-word transcript, so
        // the account holds both kinds.
        if (i % 2 == 0)
            meeting.summary = prose(i + 4, 150);
        s.meetings << meeting;
    }
    for (int i = 0; i < 150; ++i) {
        WorkTimerSession session;
        session.taskName = prose(i + 5, 4);
        session.projectName = QStringLiteral("Core");
        session.categoryName = QStringLiteral("Deep work");
        session.elapsedSeconds = 1800 + i;
        session.endedAt = ago(i * 90);
        s.workTimers << session;
    }
    for (int i = 0; i < 150; ++i)
        s.research << AssistantKnowledgeRetrieval::ResearchAnswer{QUuid::createUuid(), prose(i + 6, 12), prose(i + 7, 200), ago(i * 120)};
    for (int i = 0; i < 1200; ++i)
        s.events << AssistantMemoryEvent{.source = QStringLiteral("note_saved"), .title = QStringLiteral("Note saved"), .body = prose(i, 30), .createdAt = ago(i * 10)};
    s.totalWordsLabel = QStringLiteral("123,456");
    s.timeSavedLabel = QStringLiteral("41h 9m");
    return s;
}

// Shared read-only by both benchmarks. It is null until setUp runs, and overview() dereferences it
// unchecked.
const AssistantLifeMemoryOverviewSnapshot* account = nullptr;

QString benchRelative(Date when, Date now)
{
    // The cast drops the fraction: 90 seconds reads "1 min. ago".
    return QString::number(qint64(now.secondsSince(when) / 60.0)) + QStringLiteral(" min. ago");
}

void overview(benchmark::State& state, const QString& question)
{
    for (auto _ : state) {
        auto result = AssistantLifeMemoryOverviewBuilder::build(question, *account, kBenchNow, benchRelative);
        // Guards against timing an empty or shortened answer; a missing result is caught before
        // its references are read. Both questions must cite exactly six items, so a change to the
        // account or the wording has to keep that.
        if (!result || result->sourceRefs.size() != 6)
            state.SkipWithError("the overview did not cite six items");
        benchmark::DoNotOptimize(result);
    }
}

}  // namespace

static void OverviewOfAFullAccount(benchmark::State& state)
{
    overview(state, QStringLiteral("give me an overview of my activity"));
}
// Only the aggregates of the five repetitions are reported; the median among them is the figure to
// hold against the budget.
BENCHMARK(OverviewOfAFullAccount)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void OverviewOfAFullAccountOnATopic(benchmark::State& state)
{
    // "customer" and "invoice" are both in prose()'s vocabulary, so every text of 20 words or more
    // contains them, though never side by side. Reminders and timer tasks are shorter and may lack
    // either.
    overview(state, QStringLiteral("what topics are in my activity about the customer invoice"));
}
BENCHMARK(OverviewOfAFullAccountOnATopic)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    bench::BenchMain main;
    // Discards log messages, so that writing them does not add to the measured time.
    main.log = [](LogLevel, const QString&) {};
    // Builds the account once, outside the timed loops.
    main.setUp = [] { account = new AssistantLifeMemoryOverviewSnapshot(fullAccount()); };
    main.tearDown = [] {
        delete account;
        account = nullptr;
    };
    return bench::runBenchmarks(argc, argv, main);
}
