// The real executable: start-up to the end of its sequence, then a termination signal runs the
// termination steps, which save the settings, and the process ends with status 0.

#include "support/EventLoop.h"
#include "support/RealExecutable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace ploxen;

namespace {

TEST(AppDelegateExecutable, StartsUpAndSavesTheSettingsOnATerminationSignal)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString binary = test::ploxenUnderOwnPath(home.path());
    ASSERT_FALSE(binary.isEmpty()) << "build the ploxen target first";
    const QString root = home.path();
    const QProcessEnvironment environment = test::isolatedPloxenEnvironment(root);
    ASSERT_FALSE(environment.isEmpty());

    QProcess process;
    QByteArray log;
    QObject::connect(&process, &QProcess::readyReadStandardError, [&] { log += process.readAllStandardError(); });
    process.setProcessEnvironment(environment);
    process.setProgram(binary);
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000));
    const auto logText = [&log] { return QString::fromUtf8(log); };
    ASSERT_TRUE(test::waitUntil([&] { return logText().contains(QStringLiteral("Started successfully!")); }, std::chrono::seconds(30)))
        << logText().toStdString();
    // The sequence ran in its order around the delegate's construction.
    EXPECT_LT(logText().indexOf(QStringLiteral("AppDelegate init() called")), logText().indexOf(QStringLiteral("applicationDidFinishLaunching called")));
    const qsizetype overlay = logText().indexOf(QStringLiteral("[Ploxen] Overlay window"));
    EXPECT_NE(overlay, -1);
    EXPECT_LT(overlay, logText().indexOf(QStringLiteral("Started successfully!")));

    process.terminate();  // SIGTERM
    ASSERT_TRUE(process.waitForFinished(15000)) << logText().toStdString();
    log += process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("Termination finished, settings saved"))) << logText().toStdString();

    QFile settings(root + QStringLiteral("/config/Ploxen/defaults.json"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << "settings file not written";
    const QJsonDocument document = QJsonDocument::fromJson(settings.readAll());
    EXPECT_TRUE(document.isObject());
    EXPECT_FALSE(document.object().isEmpty());
}

// A FIFO where the settings file belongs used to hang start-up for good, deaf to SIGTERM as well:
// it is set aside unopened, start-up finishes, and the settings are saved in its place.
TEST(AppDelegateExecutable, StartsUpWithAFifoWhereTheSettingsFileBelongs)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString binary = test::ploxenUnderOwnPath(home.path());
    ASSERT_FALSE(binary.isEmpty()) << "build the ploxen target first";
    const QString root = home.path();
    const QProcessEnvironment environment = test::isolatedPloxenEnvironment(root);
    ASSERT_FALSE(environment.isEmpty());
    const QString folder = root + QStringLiteral("/config/Ploxen");
    const QString settingsFile = folder + QStringLiteral("/defaults.json");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::mkfifo(QFile::encodeName(settingsFile).constData(), 0600), 0);
    const auto kindOf = [](const QString& path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & S_IFMT) : -1;
    };

    QProcess process;
    QByteArray log;
    QObject::connect(&process, &QProcess::readyReadStandardError, [&] { log += process.readAllStandardError(); });
    process.setProcessEnvironment(environment);
    process.setProgram(binary);
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000));
    const auto logText = [&log] { return QString::fromUtf8(log); };
    ASSERT_TRUE(test::waitUntil([&] { return logText().contains(QStringLiteral("Started successfully!")); }, std::chrono::seconds(30)))
        << logText().toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("Set aside an unreadable defaults file"))) << logText().toStdString();

    process.terminate();
    ASSERT_TRUE(process.waitForFinished(15000)) << logText().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const QStringList aside = QDir(folder).entryList({QStringLiteral("defaults.json.corrupt-*")}, QDir::AllEntries | QDir::System);
    ASSERT_EQ(aside.size(), 1) << aside.join(u' ').toStdString();
    EXPECT_EQ(kindOf(folder + QLatin1Char('/') + aside.first()), int(S_IFIFO));
    ASSERT_EQ(kindOf(settingsFile), int(S_IFREG));
    QFile settings(settingsFile);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QJsonDocument::fromJson(settings.readAll()).isObject());
}

}  // namespace
