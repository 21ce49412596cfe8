// The main of every test binary: each process gets its own empty home and XDG folders, so no test
// reads or writes the user's files, Qt runs offscreen, and the public data services stay on
// loopback.
#include "platform/KeepGraphicsDriver.h"
#include "support/LoopbackPublicData.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ctest runs a slow test binary in shards (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX), which gtest
// reads before it sets up the environments. Tests that start this binary again to run one child
// test must not pass them on, or the child's test could fall into another shard and not run.
class ForgetTestShard final : public ::testing::Environment {
public:
    void SetUp() override
    {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ploxen-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QString root = home.path();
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
    ::testing::AddGlobalTestEnvironment(new ForgetTestShard);
    const int result = RUN_ALL_TESTS();
    ploxen::keepGraphicsDriverLoaded();
    return result;
}
