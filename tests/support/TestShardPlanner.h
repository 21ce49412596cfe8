#pragma once

// A test binary of many slow cases runs as several ctest entries, each one shard of its cases.
// The shards are planned from the cases' measured durations (tests/case-durations.txt): longest
// first, each into the shard with the least time planned so far, so the slow desktop cases spread
// over the shards instead of landing together, as gtest's own sharding (every n-th case) let
// them. The plan depends only on the binary's case list and the table, never on a filter, so
// every entry of a binary computes the same one and each case runs in exactly one entry; a case
// the table does not know yet still runs, at an estimate.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace ploxen::test::TestShardPlanner {

// The planned time of a case the table does not list. The table leaves out the cases under 100 ms
// (scripts/case-durations), which took 10 to 35 ms on average in each binary, and a new case is
// taken to be one of them until the table is written again.
inline constexpr qint64 kUnlistedCaseMs = 20;

struct Shard {
    QStringList cases;
    qint64 plannedMs = 0;
};

// `cases` (Suite.Case names) in `shardCount` shards. No shard is planned longer than an even
// share of the other cases' time plus its own shortest case.
QList<Shard> plan(const QStringList& cases, const QHash<QString, qint64>& durationsMs, int shardCount);

// The measured durations of `binary`'s cases from the table's lines "binary<TAB>Suite.Case<TAB>ms"
// (# starts a comment). `error` says why when the table cannot be read, and stays empty otherwise.
QHash<QString, qint64> readDurations(const QString& tablePath, const QString& binary, QString* error);

// Whether `name` (Suite.Case) passes a gtest filter: patterns split by ':' (* and ? as
// wildcards), those after the first '-' excluding; no positive pattern passes everything.
bool passesFilter(const QString& name, const QString& filter);

// The gtest filter that runs exactly `selected`, a part of `all` (the binary's cases): a suite
// whose cases are all selected is named once as Suite.*.
QString filterFor(const QStringList& selected, const QStringList& all);

}  // namespace ploxen::test::TestShardPlanner
