/*
 * Decides how a test ends when a real component is missing, and reruns the current test in a child
 * process with another environment. The Xvfb variant starts the servers, points the environment at
 * them and hands over to the general one, which starts this same binary filtered to one test and
 * judges its exit code and printed output. Both block until the child is done.
 */
#include "support/RealComponents.h"

#include "support/HelperServers.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QtGlobal>

#include <cstdio>
#include <memory>

namespace ploxen::test {

bool realComponentsRequired()
{
    // Trimmed and lowercased, so " TRUE " counts; unset or "0" does not.
    const QByteArray ci = qgetenv("CI").trimmed().toLower();
    return ci == "true" || ci == "1";
}

::testing::TestPartResult::Type missingRealComponentOutcome()
{
    return realComponentsRequired() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}

bool onXcbDisplay()
{
    // Without a QGuiApplication there is no platform to ask, and on a platform other than xcb the
    // interface is null.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->display();
}

void runCurrentTestInChild(QProcessEnvironment environment, std::chrono::milliseconds limit)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_NE(test, nullptr);
    // The child's selection comes from its command line alone.
    environment.remove(QStringLiteral("GTEST_FILTER"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    const bool ended = child.waitForFinished(int(limit.count()));
    if (!ended) {
        child.kill();
        // Waits for the killed child to be reaped before its output is read.
        child.waitForFinished(5000);
    }
    const QString output = QString::fromUtf8(child.readAll());
    ASSERT_TRUE(ended) << "the child did not finish\n" << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped test still exits with 0, so the exit code alone would let it pass.
    EXPECT_FALSE(output.contains(QStringLiteral("[  SKIPPED ]"))) << output.toStdString();
    // A filter that matches nothing exits with 0 as well; requiring one passed test rules that
    // out.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
    // The figures the child printed.
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("[measure]")))
            std::printf("%s\n", qPrintable(line));
    }
}

void runCurrentTestOnXvfb(bool withWindowManager)
{
    // A child that came up without its display must not start another one.
    ASSERT_NE(qEnvironmentVariable("QT_QPA_PLATFORM"), QLatin1String("xcb")) << "on xcb without an X display";
    // Lives on this stack frame, so the display stays up until the child has ended.
    XvfbServer xvfb;
    if (!xvfb.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "Xvfb: " << qPrintable(xvfb.whyUnavailable());
    std::unique_ptr<OpenboxWindowManager> windowManager;
    if (withWindowManager) {
        windowManager = std::make_unique<OpenboxWindowManager>(xvfb.display());
        if (!windowManager->available())
            PLOXEN_MISSING_REAL_COMPONENT() << "openbox: " << qPrintable(windowManager->whyUnavailable());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), xvfb.display());
    runCurrentTestInChild(environment);
}

}  // namespace ploxen::test
