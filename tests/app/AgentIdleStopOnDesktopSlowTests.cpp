// The agent runtime's idle stop in the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): a signed-in user with the agent switched on asks, with the agent
// chord, for the files in Documents; the runtime starts and answers, and the idle delay after that
// command it is stopped: its `node` is gone. The desktop shortens the delay to a few seconds
// (PLOXEN_AGENT_IDLE_STOP_SECONDS) rather than wait a user's two minutes on the real clock; the
// two minutes themselves are tried on virtual time in the manager's own tests.

#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/ProcessSignals.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

QByteArray agentIdleTurn(const QJsonObject& turn)
{
    return test::FakeSupabaseBackend::chatReply(QString::fromUtf8(QJsonDocument(turn).toJson(QJsonDocument::Compact)));
}

}  // namespace

TEST(AgentIdleStopOnDesktop, TheRuntimeStopsTheIdleDelayAfterTheLastCommand)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() || QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << "node and npm";
    desktop.environment().insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
    constexpr int kIdleStopSeconds = 10;
    desktop.environment().insert(QStringLiteral("PLOXEN_AGENT_IDLE_STOP_SECONDS"), QString::number(kIdleStopSeconds));
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true)) << desktop.error().toStdString();
    const QDir home(desktop.environment().value(QStringLiteral("HOME")));
    ASSERT_TRUE(home.mkpath(QStringLiteral("Documents")));
    QFile file(home.filePath(QStringLiteral("Documents/tide-tables.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
    file.close();
    // The classifier of native operations (no plan), then the runtime's two model turns.
    desktop.backend().setChatReplies(
        {agentIdleTurn({}),
         agentIdleTurn({{QStringLiteral("tool"), QStringLiteral("list_directory")},
                        {QStringLiteral("args"), QJsonObject{{QStringLiteral("path"), QStringLiteral("~/Documents")}}}}),
         agentIdleTurn({{QStringLiteral("answer"), QStringLiteral("Documents holds tide-tables.txt.")}})});
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto runtimes = [&] { return test::childProcessesNamed(desktop.ploxenProcessId(), QStringLiteral("node")); };

    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("list the files in my Documents"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Cycle finished outcome=completedWithoutInjection(success=true)"), 90s)) << log();
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    ASSERT_EQ(runtimes().size(), 1) << log();

    const QString stopped = QStringLiteral("idle timeout reached after user command; stopping managed runtime");
    ASSERT_TRUE(desktop.waitForLog(stopped, std::chrono::seconds(kIdleStopSeconds) + 40s)) << log();
    // Counted from the command's end, so never before the delay is up (the end is logged a moment
    // after the stop is armed).
    EXPECT_GE(sinceAnswer.elapsed(), (kIdleStopSeconds - 5) * 1000) << log();
    EXPECT_TRUE(test::waitUntil([&] { return runtimes().isEmpty(); }, 10s)) << "node still runs after the idle stop\n" << log();
    EXPECT_TRUE(desktop.ploxenRunning());
    ASSERT_TRUE(desktop.stopPloxen());
}
