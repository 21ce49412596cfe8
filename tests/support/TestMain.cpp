// The main of every test binary: each process gets its own empty home and XDG folders, so no test
// reads or writes the user's files, Qt runs offscreen, and the public data services stay on
// loopback.
#include "platform/KeepGraphicsDriver.h"
#include "support/LoopbackPublicData.h"
#include "support/TestShardPlanner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// gtest's own shards (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX, read before the environments are set
// up) of a binary run by hand. Tests that start this binary again to run one child test must not
// pass them on, or the child's test could fall into another shard and not run.
class ForgetTestShard final : public ::testing::Environment {
public:
    void SetUp() override
    {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
    }
};

// ctest runs a binary of many slow cases as several entries, each with PLOXEN_TEST_SHARD=i/n and
// the table of the cases' durations in PLOXEN_CASE_DURATIONS (tests/CMakeLists.txt): this entry
// runs the cases of shard i of the plan (support/TestShardPlanner.h) that also pass the user's
// filter. False when the shard cannot be planned. The variables are not passed on to a child
// test started from this binary.
bool keepToThisShard()
{
    namespace planner = ploxen::test::TestShardPlanner;
    const QString shard = qEnvironmentVariable("PLOXEN_TEST_SHARD");
    const QString tablePath = qEnvironmentVariable("PLOXEN_CASE_DURATIONS");
    qunsetenv("PLOXEN_TEST_SHARD");
    qunsetenv("PLOXEN_CASE_DURATIONS");
    if (shard.isEmpty())
        return true;
    const QStringList parts = shard.split(QLatin1Char('/'));
    bool indexOk = false;
    bool countOk = false;
    const int index = parts.value(0).toInt(&indexOk);
    const int count = parts.value(1).toInt(&countOk);
    if (parts.size() != 2 || !indexOk || !countOk || index < 1 || index > count) {
        std::fprintf(stderr, "PLOXEN_TEST_SHARD=%s is not i/n with 1 <= i <= n\n", qPrintable(shard));
        return false;
    }
    QString error;
    const QString binary = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QHash<QString, qint64> durations = planner::readDurations(tablePath, binary, &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    const bool withDisabled = GTEST_FLAG_GET(also_run_disabled_tests);
    const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
    QStringList all;
    for (int s = 0; s < tests.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *tests.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const QString suiteName = QString::fromStdString(suite.name());
            const QString caseName = QString::fromStdString(suite.GetTestInfo(t)->name());
            if (withDisabled || (!suiteName.startsWith(QLatin1String("DISABLED_")) && !caseName.startsWith(QLatin1String("DISABLED_"))))
                all.append(suiteName + QLatin1Char('.') + caseName);
        }
    }
    const planner::Shard mine = planner::plan(all, durations, count).at(index - 1);
    const QString userFilter = QString::fromStdString(GTEST_FLAG_GET(filter));
    QStringList selected;
    for (const QString& name : mine.cases) {
        if (planner::passesFilter(name, userFilter))
            selected.append(name);
    }
    std::printf("Shard %d of %d: %lld of the %lld test cases, planned %.1f s\n", index, count,
        static_cast<long long>(mine.cases.size()), static_cast<long long>(all.size()), mine.plannedMs / 1000.0);
    GTEST_FLAG_SET(filter, planner::filterFor(selected, all).toStdString());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // A test may start this binary again to run one case in a child, and may stop that child
    // before it ends: the child's home is made inside this one's, so it goes with it either way.
    const QString parentRoot = qEnvironmentVariable("PLOXEN_TEST_ROOT");
    QTemporaryDir home((parentRoot.isEmpty() || !QFileInfo(parentRoot).isDir() ? QDir::tempPath() : parentRoot)
                       + QStringLiteral("/ploxen-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QString root = home.path();
    qputenv("PLOXEN_TEST_ROOT", root.toUtf8());
    // The home goes last, after the objects the tests left to the program's end have been
    // destroyed: a settings store or log they held writes its last save as it goes.
    home.setAutoRemove(false);
    static const QString removedAtExit = root;
    std::atexit([] { QDir(removedAtExit).removeRecursively(); });
    for (const char* sub : {"config", "data", "cache", "cache/qml", "runtime", "documents"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (root + QStringLiteral("/documents")).toUtf8());
    // Every `ploxen` a test starts has a fresh home, so each would compile the same QML again: they
    // share the compiled files of this process's run instead, as a user's launches share theirs.
    qputenv("QML_DISK_CACHE_PATH", (root + QStringLiteral("/cache/qml")).toUtf8());
    // The offscreen platform's own screen is 800 pixels square, smaller than the desktops the
    // windows are designed for; tests get one of 1920 x 1080 (small screens are tried on Xvfb).
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == QLatin1String("offscreen")) {
        QFile screen(root + QStringLiteral("/offscreen.json"));
        if (screen.open(QIODevice::WriteOnly)) {
            screen.write(R"({"screens": [{"name": "TestScreen", "x": 0, "y": 0, "width": 1920, "height": 1080,
                           "logicalDpiX": 96, "logicalDpiY": 96, "dpr": 1}]})");
            screen.close();
            qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.fileName()).toUtf8());
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    qputenv("TZ", "UTC");
    ploxen::test::keepPublicDataOnLoopback();

    QApplication::setApplicationName(QStringLiteral("Ploxen"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!keepToThisShard())
        return 2;
    ::testing::AddGlobalTestEnvironment(new ForgetTestShard);
    const int result = RUN_ALL_TESTS();
    ploxen::keepGraphicsDriverLoaded();
    return result;
}
