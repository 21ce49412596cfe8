// The real executable: start-up to the end of its sequence, then a termination signal runs the
// termination steps, which save the settings, and the process ends with status 0.

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace ploxen;

namespace {

TEST(AppDelegateExecutable, StartsUpAndSavesTheSettingsOnATerminationSignal)
{
    const QString binary = QStringLiteral(PLOXEN_BINARY_DIR "/ploxen");
    ASSERT_TRUE(QFileInfo::exists(binary)) << "build the ploxen target first";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& key : environment.keys()) {
        if (key.startsWith(QLatin1String("TUSKEL_")) || key.startsWith(QLatin1String("XCTest")))
            environment.remove(key);
    }
    const QString root = home.path();
    for (const char* sub : {"config", "data", "cache", "runtime"})
        ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(sub)));
    ASSERT_TRUE(QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    environment.insert(QStringLiteral("HOME"), root);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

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
    EXPECT_LT(logText().indexOf(QStringLiteral("Overlay window initialized")), logText().indexOf(QStringLiteral("Started successfully!")));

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

}  // namespace
