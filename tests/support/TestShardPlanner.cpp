/*
 * Turns a table of measured durations into shards of test cases and writes the gtest filter that
 * runs one of them. The functions keep no state between calls; the test main chains them, reading
 * the table first, planning over the full case list, dropping what the user's filter excludes and
 * then building the filter from the rest. Filtering comes after planning because each entry must
 * compute the same plan whatever the user asked for.
 */
#include "support/TestShardPlanner.h"

#include <QFile>
#include <QSet>
#include <QTextStream>

#include <algorithm>

namespace ploxen::test::TestShardPlanner {

QList<Shard> plan(const QStringList& cases, const QHash<QString, qint64>& durationsMs, int shardCount)
{
    struct Planned {
        QString name;
        qint64 ms;
    };
    QList<Planned> order;
    order.reserve(cases.size());
    for (const QString& name : cases)
        order.append({name, durationsMs.value(name, kUnlistedCaseMs)});
    // Names break ties, so the plan never depends on the order gtest registered the cases in.
    std::sort(order.begin(), order.end(), [](const Planned& a, const Planned& b) {
        return a.ms != b.ms ? a.ms > b.ms : a.name < b.name;
    });
    // At least one shard exists even for a count of zero or less, so min_element below has an
    // element to return.
    QList<Shard> shards(std::max(shardCount, 1));
    for (const Planned& planned : order) {
        // On equal totals min_element returns the first shard, which keeps the plan repeatable.
        // With two shards and cases of 500, 300, 200 and 100 ms, 500 goes to the first, 300 and
        // 200 to the second, and 100, at 500 against 500, to the first again.
        Shard& least = *std::min_element(shards.begin(), shards.end(),
            [](const Shard& a, const Shard& b) { return a.plannedMs < b.plannedMs; });
        least.cases.append(planned.name);
        least.plannedMs += planned.ms;
    }
    return shards;
}

QHash<QString, qint64> readDurations(const QString& tablePath, const QString& binary, QString* error)
{
    QHash<QString, qint64> durations;
    QFile file(tablePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1: %2").arg(tablePath, file.errorString());
        return durations;
    }
    QTextStream in(&file);
    int number = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++number;
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        bool ok = fields.size() == 3;
        const qint64 ms = ok ? fields[2].toLongLong(&ok) : 0;
        // Checked before the binary is compared, so a malformed row of another binary also fails
        // the whole read and no half-read table is planned from.
        if (!ok || ms < 0) {
            *error = QStringLiteral("%1:%2: not \"binary<TAB>Suite.Case<TAB>ms\": %3").arg(tablePath).arg(number).arg(line);
            return {};
        }
        if (fields[0] == binary)
            durations.insert(fields[1], ms);
    }
    error->clear();
    return durations;
}

namespace {

// gtest's wildcard match: * any run of characters, ? any one.
bool matchesPattern(QStringView name, QStringView pattern)
{
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starAt = -1;
    qsizetype resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starAt = p++;
            resumeAt = n;
        } else if (starAt >= 0) {
            // Only the latest star is retried, taking one more character each time. For "aXbYb"
            // against "a*b" the first b matches too early, so the star grows from "X" to "XbY" and
            // the last b ends the match.
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

bool matchesAny(QStringView name, QStringView patterns)
{
    for (QStringView pattern : patterns.split(QLatin1Char(':'))) {
        // Empty pieces are skipped, so an empty list matches nothing and an absent negative part
        // excludes no case.
        if (!pattern.isEmpty() && matchesPattern(name, pattern))
            return true;
    }
    return false;
}

}  // namespace

bool passesFilter(const QString& name, const QString& filter)
{
    const qsizetype dash = filter.indexOf(QLatin1Char('-'));
    const QStringView positive = QStringView(filter).left(dash < 0 ? filter.size() : dash);
    const QStringView negative = dash < 0 ? QStringView() : QStringView(filter).mid(dash + 1);
    const bool included = positive.isEmpty() || matchesAny(name, positive);
    return included && !matchesAny(name, negative);
}

QString filterFor(const QStringList& selected, const QStringList& all)
{
    const QSet<QString> chosen(selected.begin(), selected.end());
    const auto suiteOf = [](const QString& name) { return name.left(name.indexOf(QLatin1Char('.'))); };
    QHash<QString, bool> whole;
    QStringList suites;
    for (const QString& name : all) {
        const QString suite = suiteOf(name);
        if (!whole.contains(suite))
            suites.append(suite);
        // One unselected case makes its suite partial for good. With A.x, A.y and B.x selected out
        // of A.x, A.y, B.x and B.y, the result is "A.*:B.x".
        whole[suite] = whole.value(suite, true) && chosen.contains(name);
    }
    QStringList patterns;
    for (const QString& suite : suites) {
        if (whole.value(suite))
            patterns.append(suite + QStringLiteral(".*"));
    }
    for (const QString& name : all) {
        if (chosen.contains(name) && !whole.value(suiteOf(name)))
            patterns.append(name);
    }
    // An empty filter would run everything.
    return patterns.isEmpty() ? QStringLiteral("-*") : patterns.join(QLatin1Char(':'));
}

}  // namespace ploxen::test::TestShardPlanner
