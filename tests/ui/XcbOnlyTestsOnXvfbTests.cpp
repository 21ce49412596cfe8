// The ui tests that need Qt's xcb platform on an X display (their suites end in "OnX11") skip in
// the offscreen test run; here they run in a child of this binary on an Xvfb of its own, and every
// one of them must pass there.

#include "support/HelperServers.h"
#include "support/RealComponents.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(XcbOnlyTestsOnXvfb, PassInAChildOnAnXDisplay)
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb"))
        GTEST_SKIP() << "the parent's own test";
    test::XvfbServer xvfb;
    if (!xvfb.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "Xvfb: " << qPrintable(xvfb.whyUnavailable());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), xvfb.display());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PillComponentPreviewWindowOnX11.*:PillPreviewApplicationIconOnX11.*")});
    const bool ended = child.waitForFinished(120000);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QString output = QString::fromUtf8(child.readAll());
    ASSERT_TRUE(ended) << "the child did not finish\n" << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("[  SKIPPED ]"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 2 tests."))) << output.toStdString();
}

}  // namespace
}  // namespace ploxen
