// A reply the chat gives without any model, over a full account: 400 messages and 1,200 events in
// the chat, 300 dictations, 200 notes and 100 reminders. Every turn first takes the context
// snapshot (the recent turns and the overview of the account's local data), then the ladder's
// narrow rungs run in order until one answers: argument 0 a calculation ("3x4", the fifth rung),
// 1 the dictated-word counter (the sixth). Budget: 20 ms each, on the main thread.
//
// Measured (the test build, -Og, load average about 30 on 15 cores, medians of 5): 1.1 ms for the
// calculation, 1.4 ms for the counter.

#include "assistant/AssistantReplyLadder.h"
#include "harness/BenchAssistantMemory.h"
#include "harness/BenchMain.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

using namespace ploxen;

namespace {

AssistantLocalOverview::Inputs fullAccount(const AssistantMemoryStore& store)
{
    AssistantLocalOverview::Inputs inputs;
    const QString text = QStringLiteral("Send the quarterly report to Maria before Friday and copy the finance team about the budget review ");
    for (int i = 0; i < 300; ++i) {
        inputs.history.append(HistoryEntry::make({.text = text + QString::number(i), .timestamp = Date(8e8 + i * 600.0)}));
    }
    for (int i = 0; i < 200; ++i) {
        NoteEntry note;
        note.text = text + QString::number(i);
        note.createdAt = Date(8e8 + i * 900.0);
        inputs.notes.append(note);
    }
    for (int i = 0; i < 100; ++i) {
        ReminderEntry reminder;
        reminder.text = QStringLiteral("Call Anna about invoice %1").arg(i);
        reminder.dueAt = Date(8e8 + i * 3600.0);
        inputs.reminders.append(reminder);
    }
    inputs.localTotalWords = 123456;
    inputs.messages = store.messages();
    inputs.events = store.events();
    inputs.now = Date(8.1e8);
    inputs.relative = [](Date when) { return QStringLiteral("%1 min. ago").arg(qint64(when.secondsSinceReferenceDate()) % 60); };
    inputs.due = [](Date when) { return when.toDateTime().toString(Qt::ISODate); };
    inputs.clock = [](double seconds) { return QString::number(qint64(seconds)); };
    return inputs;
}

void AssistantReplyLadderDeterministicReply(benchmark::State& state)
{
    bench::FullAssistantMemory memory;
    AssistantMemoryStore& store = memory.store;
    AccountDataScope& scope = memory.scope;
    const AssistantLocalOverview::Inputs account = fullAccount(store);
    AssistantConversationalReplies voice(store, {.accountEmail = {}, .localOverview = [&account] { return account; }, .cloudComplete = {}});
    AssistantReplyLadder::Operations ops;
    ops.voice = &voice;
    ops.lifetimeCounts = [&account] { return AssistantReplyLadder::Operations::LifetimeCounts{account.localTotalWords, 0, 0, account.history}; };
    AssistantReplyLadder ladder(store, scope, ops);
    const QString question = state.range(0) == 0 ? QStringLiteral("3x4") : QStringLiteral("How many words have I dictated so far?");
    for (auto _ : state) {
        const std::optional<AssistantReplyPackage> package = QCoro::waitFor(ladder.generateReplyPackage(question));
        if (!package || package->message.isEmpty())
            state.SkipWithError("no deterministic reply");
        benchmark::DoNotOptimize(package);
    }
    store.flush();
}

}  // namespace

BENCHMARK(AssistantReplyLadderDeterministicReply)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(ploxen::bench::rounds(5))->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::core});
}
