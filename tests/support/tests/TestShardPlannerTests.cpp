#include "support/TestShardPlanner.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace planner = ploxen::test::TestShardPlanner;

namespace {

struct PlanCase {
    const char* label;
    int shards;
    // Measured milliseconds of Case00, Case01, ...; -1: a case the table does not list.
    QList<qint64> durations;
};

void PrintTo(const PlanCase& row, std::ostream* out)
{
    *out << row.label;
}

QList<qint64> spreadDurations(int count)
{
    // A desktop binary's mix: mostly 2 to 20 s, a few around a minute, a few quick ones.
    QList<qint64> durations;
    quint32 state = 7;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        const quint32 draw = (state >> 8) % 100;
        durations.append(draw < 5 ? 45000 + draw * 3000 : draw < 15 ? 150 + draw * 10 : 2000 + draw * 180);
    }
    return durations;
}

class PlanShards : public ::testing::TestWithParam<PlanCase> {};

// gtest's own shards took every n-th case: slow cases registered every n-th landed in one shard
// (the first row), which ran past its entry's time limit while the others were short.
TEST_P(PlanShards, EveryCaseRunsOnceAndNoShardIsOverItsShare)
{
    const PlanCase& row = GetParam();
    QStringList cases;
    QHash<QString, qint64> table;
    qint64 total = 0;
    for (int i = 0; i < row.durations.size(); ++i) {
        const QString name = QStringLiteral("Desktop.Case%1").arg(i, 3, 10, QLatin1Char('0'));
        cases.append(name);
        if (row.durations[i] >= 0)
            table.insert(name, row.durations[i]);
        total += row.durations[i] >= 0 ? row.durations[i] : planner::kUnlistedCaseMs;
    }
    const QList<planner::Shard> shards = planner::plan(cases, table, row.shards);
    ASSERT_EQ(shards.size(), row.shards);

    QStringList planned;
    for (const planner::Shard& shard : shards) {
        qint64 sum = 0;
        qint64 shortest = 0;
        for (const QString& name : shard.cases) {
            const qint64 ms = table.value(name, planner::kUnlistedCaseMs);
            sum += ms;
            shortest = shortest == 0 ? ms : std::min(shortest, ms);
        }
        EXPECT_EQ(shard.plannedMs, sum) << shard.cases.join(QLatin1Char(' ')).toStdString();
        // An even share of the other cases' time, and the shard's own shortest case on top.
        EXPECT_LE(shard.plannedMs * row.shards, total - shortest + shortest * row.shards)
            << shard.plannedMs << " ms of " << total << " in " << row.shards << ": "
            << shard.cases.join(QLatin1Char(' ')).toStdString();
        planned += shard.cases;
    }
    std::sort(planned.begin(), planned.end());
    EXPECT_EQ(planned, cases);

    // Every entry of a binary plans alone: the same plan whatever order the cases come in.
    QStringList reversed = cases;
    std::reverse(reversed.begin(), reversed.end());
    const QList<planner::Shard> again = planner::plan(reversed, table, row.shards);
    for (int i = 0; i < row.shards; ++i)
        EXPECT_EQ(again[i].cases, shards[i].cases) << "shard " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Tables, PlanShards,
    ::testing::Values(
        PlanCase{"SlowEveryFourth", 4,
            {60000, 1000, 1000, 1000, 61000, 1000, 1000, 1000, 53000, 1000, 1000, 1000, 41000, 1000, 1000, 1000}},
        PlanCase{"OneCaseLongerThanAShare", 3, {200000, 30000, 30000, 30000, 30000, 30000, 30000}},
        PlanCase{"EqualCases", 4, {5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000}},
        PlanCase{"NewCasesAtTheEstimate", 3, {-1, 40000, -1, 38000, 100, -1, 39000, 20, -1, 0}},
        PlanCase{"MoreShardsThanCases", 5, {7000, 3000, 9000}},
        PlanCase{"ADesktopBinary", 40, spreadDurations(560)}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.label); });

TEST(TestShardPlanner, TheLongestCasesOpenTheShardsAndTheRestFillTheLeastPlanned)
{
    const QHash<QString, qint64> table{{QStringLiteral("A.Long"), 90000}, {QStringLiteral("A.Mid"), 50000},
        {QStringLiteral("B.Mid"), 45000}, {QStringLiteral("B.Short"), 10000}};
    const QList<planner::Shard> shards = planner::plan(
        {QStringLiteral("B.Short"), QStringLiteral("A.Mid"), QStringLiteral("A.Long"), QStringLiteral("B.Mid")}, table, 2);
    ASSERT_EQ(shards.size(), 2);
    // 90 s | 50 s, then 90 | 95, then the short one beside the long one: 100 | 95.
    EXPECT_EQ(shards[0].cases, (QStringList{QStringLiteral("A.Long"), QStringLiteral("B.Short")}));
    EXPECT_EQ(shards[1].cases, (QStringList{QStringLiteral("A.Mid"), QStringLiteral("B.Mid")}));
}

// The table file of `folder`, holding `rows`.
QString writeTable(const QTemporaryDir& folder, const QByteArray& rows)
{
    const QString path = folder.filePath(QStringLiteral("case-durations.txt"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(rows);
    return path;
}

TEST(TestShardPlanner, TheTableGivesOneBinarysRowsAndNamesALineItCannotRead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = writeTable(folder,
        "# measured on some run\n"
        "test_app\tDesktop.Dictates\t61000\n"
        "test_pages\tLooks/SettingsModal.LookRight/1024x768_dark\t41000\n"
        "\n"
        "test_pages\tPages.Draw\t900\n");
    QString error;
    const QHash<QString, qint64> pages = planner::readDurations(path, QStringLiteral("test_pages"), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(pages, (QHash<QString, qint64>{{QStringLiteral("Looks/SettingsModal.LookRight/1024x768_dark"), 41000},
                         {QStringLiteral("Pages.Draw"), 900}}));

    for (const QByteArray& bad : {QByteArray("test_app Desktop.Dictates 61000\n"), QByteArray("test_app\tDesktop.Dictates\tlong\n")}) {
        writeTable(folder, bad);
        EXPECT_TRUE(planner::readDurations(path, QStringLiteral("test_app"), &error).isEmpty());
        EXPECT_TRUE(error.contains(QStringLiteral(":1:"))) << error.toStdString();
    }
    planner::readDurations(folder.filePath(QStringLiteral("missing.txt")), QStringLiteral("test_app"), &error);
    EXPECT_FALSE(error.isEmpty());
}

// scripts/test turns `-R` into a gtest filter, and a shard runs only the cases of its plan that
// pass it: the filter must be read as gtest reads it.
TEST(TestShardPlanner, FiltersAreReadAsGtestReadsThem)
{
    struct Row {
        const char* name;
        const char* filter;
        bool passes;
    };
    const Row rows[] = {
        {"Keyring.Unlocks", "", true},
        {"Keyring.Unlocks", "*", true},
        {"Keyring.Unlocks", "Keyring.*", true},
        {"Keyring.Unlocks", "*Unlock*", true},
        {"Keyring.Unlocks", "Keyring.Unlock", false},
        {"Keyring.Unlocks", "Keyring.Unlock?", true},
        {"Keyring.Unlocks", "Other*:*Unlocks", true},
        {"Keyring.Unlocks", "Other*:Else*", false},
        {"Keyring.Unlocks", "-*Unlock*", false},
        {"Keyring.Unlocks", "Keyring.*-Other*", true},
        {"Keyring.Unlocks", "Keyring.*-Other*:*locks", false},
        {"Looks/Modal.LookRight/1024x768_dark", "*Modal*dark", true},
        {"Looks/Modal.LookRight/1024x768_dark", "*Modal*light", false},
        {"Looks/Modal.LookRight/1024x768_dark", "Looks/Modal.*", true},
        {"A.aXbXc", "A.*X", false},
        {"A.aXbXc", "A.*Xc", true},
        {"A.aXbXc", "A.*X?", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(planner::passesFilter(QString::fromLatin1(row.name), QString::fromLatin1(row.filter)), row.passes)
            << row.name << " / " << row.filter;
}

TEST(TestShardPlanner, TheShardsFilterRunsExactlyItsCases)
{
    const QStringList all{QStringLiteral("A.One"), QStringLiteral("A.Two"), QStringLiteral("AB.One"),
        QStringLiteral("Looks/B.Draw/dark"), QStringLiteral("Looks/B.Draw/light"), QStringLiteral("C.Only")};
    const QList<QStringList> selections{
        {},
        {QStringLiteral("A.One"), QStringLiteral("A.Two")},
        {QStringLiteral("A.Two"), QStringLiteral("Looks/B.Draw/dark"), QStringLiteral("C.Only")},
        all,
    };
    for (const QStringList& selected : selections) {
        const QString filter = planner::filterFor(selected, all);
        for (const QString& name : all)
            EXPECT_EQ(planner::passesFilter(name, filter), selected.contains(name))
                << name.toStdString() << " in " << filter.toStdString();
    }
    EXPECT_EQ(planner::filterFor({QStringLiteral("A.One"), QStringLiteral("A.Two"), QStringLiteral("C.Only")}, all),
        QStringLiteral("A.*:C.*"));
}

// The cases this binary lists when started as ctest starts a shard of it.
QStringList listedCases(const QProcessEnvironment& environment, int* exitCode)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_list_tests")});
    if (!child.waitForFinished(60000))
        child.kill();
    child.waitForFinished(5000);
    *exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    QStringList cases;
    QString suite;
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("  ")))
            cases.append(suite + line.trimmed().section(QLatin1Char(' '), 0, 0));
        else if (line.endsWith(QLatin1Char('.')) && !line.contains(QLatin1Char(' ')))
            suite = line;
    }
    return cases;
}

TEST(TestShardPlanner, TheShardsOfABinaryRunEachOfItsCasesOnceWithTheUsersFilter)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString binary = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString table = writeTable(folder,
        QStringLiteral("%1\tTestShardPlanner.FiltersAreReadAsGtestReadsThem\t900000\n"
                       "test_other\tPlanShards.Anything\t800000\n").arg(binary).toUtf8());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GTEST_FILTER"), QStringLiteral("TestShardPlanner.*:Tables/PlanShards.*-*Equal*"));
    int exitCode = 0;
    const QStringList expected = listedCases(environment, &exitCode);
    ASSERT_EQ(exitCode, 0);
    ASSERT_GT(expected.size(), 6) << expected.join(QLatin1Char(' ')).toStdString();
    ASSERT_FALSE(expected.contains(QStringLiteral("Tables/PlanShards.EveryCaseRunsOnceAndNoShardIsOverItsShare/EqualCases")));

    environment.insert(QStringLiteral("PLOXEN_CASE_DURATIONS"), table);
    QStringList union_;
    for (int shard = 1; shard <= 3; ++shard) {
        environment.insert(QStringLiteral("PLOXEN_TEST_SHARD"), QStringLiteral("%1/3").arg(shard));
        const QStringList cases = listedCases(environment, &exitCode);
        ASSERT_EQ(exitCode, 0) << "shard " << shard;
        // The table's longest case has the first shard to itself.
        if (shard == 1)
            EXPECT_EQ(cases, QStringList{QStringLiteral("TestShardPlanner.FiltersAreReadAsGtestReadsThem")});
        union_ += cases;
    }
    std::sort(union_.begin(), union_.end());
    QStringList sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(union_, sorted);

    for (const QString& wrong : {QStringLiteral("4/3"), QStringLiteral("0/3"), QStringLiteral("two")}) {
        environment.insert(QStringLiteral("PLOXEN_TEST_SHARD"), wrong);
        listedCases(environment, &exitCode);
        EXPECT_EQ(exitCode, 2) << wrong.toStdString();
    }
}

}  // namespace
