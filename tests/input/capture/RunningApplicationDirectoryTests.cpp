#include "input/capture/CaptureFakes.h"
#include "input/capture/RunningApplicationDirectory.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(RunningApplicationDirectory, RemembersSeenApplicationsWhileTheirProcessRuns)
{
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const qint64 childPid = child.processId();
    const qint64 ownPid = QCoreApplication::applicationPid();

    InMemoryWorkspace workspace;
    workspace.setFrontmost(test::app(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), ownPid));
    RunningApplicationDirectory directory(workspace);
    EXPECT_EQ(directory.application(ownPid)->bundleIdentifier, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(directory.application(childPid), std::nullopt);  // never seen

    workspace.userActivates(test::app(QStringLiteral("org.example.Mail"), QStringLiteral("Mail"), childPid));
    workspace.setFrontmost(std::nullopt);
    EXPECT_EQ(directory.application(childPid)->localizedName, QStringLiteral("Mail"));
    EXPECT_TRUE(RunningApplicationDirectory::isProcessRunning(childPid));

    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_FALSE(RunningApplicationDirectory::isProcessRunning(childPid));
    EXPECT_EQ(directory.application(childPid), std::nullopt);
    EXPECT_FALSE(RunningApplicationDirectory::isProcessRunning(0));
}

}  // namespace
}  // namespace ploxen
