// The real executable driven by the automation hooks: with the launch switch, a text-dictation
// autorun whose target application does not run ends with the status word that says so and the
// process still stops cleanly on SIGTERM; without the switch, the same variables write nothing.

#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "diagnostics/RuntimeHealthReporter.h"
#include "support/EventLoop.h"
#include "support/RealExecutable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace ploxen;

namespace {

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class LiveAutomationExecutable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(work.isValid());
        binary = test::ploxenUnderOwnPath(work.path());
        ASSERT_FALSE(binary.isEmpty()) << "build the ploxen target first";
        environment = test::isolatedPloxenEnvironment(home.path());
        ASSERT_FALSE(environment.isEmpty());

        using namespace QAAutomationAutorunPolicy;
        environment.insert(kAutorunDictationText, QStringLiteral("hello from the harness"));
        environment.insert(kTargetBundle, QStringLiteral("org.example.NotRunning"));
        environment.insert(kAutorunStartDelaySeconds, QStringLiteral("0.1"));
        environment.insert(kSkipAudioPrewarm, QStringLiteral("1"));
        environment.insert(kStatusFile, statusPath);
        environment.insert(kCaptureOutputFile, capturePath);
    }

    void start()
    {
        QObject::connect(&process, &QProcess::readyReadStandardError, [this] { log += process.readAllStandardError(); });
        process.setProcessEnvironment(environment);
        process.setProgram(binary);
        process.start();
        ASSERT_TRUE(process.waitForStarted(10000));
        pid = process.processId();
        ASSERT_TRUE(test::waitUntil([this] { return logText().contains(QStringLiteral("Started successfully!")); },
                                    std::chrono::seconds(60)))
            << logText().toStdString();
    }

    void terminateAndExpectCleanExit()
    {
        process.terminate();  // SIGTERM
        ASSERT_TRUE(process.waitForFinished(15000)) << logText().toStdString();
        log += process.readAllStandardError();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << logText().toStdString();
    }

    QString logText() const { return QString::fromUtf8(log); }

    // The autorun's health file stands in the shared temporary folder.
    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        if (pid > 0)
            QFile::remove(RuntimeHealthReporter::defaultFileURL(true, pid));
    }

    QTemporaryDir home;
    QTemporaryDir work;
    QString binary;
    const QString statusPath = work.filePath(QStringLiteral("qa-status.txt"));
    const QString capturePath = work.filePath(QStringLiteral("qa-capture.txt"));
    QProcessEnvironment environment;
    QProcess process;
    qint64 pid = 0;
    QByteArray log;
};

TEST_F(LiveAutomationExecutable, DictationAutorunReportsAMissingTargetAndTheProcessStopsCleanly)
{
    environment.insert(QAAutomationAutorunPolicy::kMasterSwitch, QStringLiteral("1"));
    start();
    ASSERT_TRUE(test::waitUntil([this] { return readAll(statusPath) == QLatin1String("dictation_target_unavailable"); },
                                std::chrono::seconds(30)))
        << "status: " << readAll(statusPath).toStdString() << "\n" << logText().toStdString();
    // Nothing was delivered, so nothing was captured.
    EXPECT_FALSE(QFileInfo::exists(capturePath));
    // The autorun host skips the global hotkey.
    EXPECT_TRUE(logText().contains(QStringLiteral("QA autorun host - skipping global hotkey registration")));
    terminateAndExpectCleanExit();
}

TEST_F(LiveAutomationExecutable, WithoutTheLaunchSwitchTheVariablesDoNothing)
{
    start();
    // The autorun writes its first status word during the start-up, before this line is logged.
    terminateAndExpectCleanExit();
    EXPECT_FALSE(QFileInfo::exists(statusPath)) << readAll(statusPath).toStdString();
    EXPECT_FALSE(QFileInfo::exists(capturePath));
}

}  // namespace
