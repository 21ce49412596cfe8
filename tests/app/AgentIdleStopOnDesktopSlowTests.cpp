// The agent runtime's idle stop in the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): a signed-in user with the agent switched on asks, with the agent
// chord, for the files in Documents; the runtime starts and answers, and the idle delay after that
// command it is stopped: its `node` is gone. The desktop shortens the delay to a few seconds
// (PLOXEN_AGENT_IDLE_STOP_SECONDS) rather than wait a user's two minutes on the real clock; the
// two minutes themselves are tried on virtual time in the manager's own tests. A runtime stopped so
// is at rest, not offline: Settings → Assistant says it is ready and starts with the next request,
// which then starts it by itself.

#include "support/AgentSettingsOnDesktop.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/ProcessSignals.h"
#include "support/RealComponents.h"
#include "ui/inspect/UiInspectionServer.h"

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

// Once the runtime has stopped for idleness, the user opens Settings → Assistant: the agent is
// ready and starts with the next request; nothing says it is offline, still loading or needs a
// setup, and no Turn on is offered. Then the next request starts the runtime by itself and is
// answered.
TEST(AgentIdleStopOnDesktop, AfterTheIdleStopTheSettingsSayTheAgentIsReadyAndTheNextRequestStartsIt)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() || QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << "node and npm";
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    desktop.environment().insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
    constexpr int kIdleStopSeconds = 10;
    desktop.environment().insert(QStringLiteral("PLOXEN_AGENT_IDLE_STOP_SECONDS"), QString::number(kIdleStopSeconds));
    // The user switched the agent on with its set-up some time ago.
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("proModeOnboardingCompleted"), QStringLiteral("bool"), true))
        << desktop.error().toStdString();
    const QDir home(desktop.environment().value(QStringLiteral("HOME")));
    ASSERT_TRUE(home.mkpath(QStringLiteral("Documents")));
    QFile file(home.filePath(QStringLiteral("Documents/tide-tables.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
    file.close();
    const auto listingTurns = [] {
        return QList<QByteArray>{agentIdleTurn({}),
                                 agentIdleTurn({{QStringLiteral("tool"), QStringLiteral("list_directory")},
                                                {QStringLiteral("args"), QJsonObject{{QStringLiteral("path"), QStringLiteral("~/Documents")}}}}),
                                 agentIdleTurn({{QStringLiteral("answer"), QStringLiteral("Documents holds tide-tables.txt.")}})};
    };
    desktop.backend().setChatReplies(listingTurns());
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto runtimes = [&] { return test::childProcessesNamed(desktop.ploxenProcessId(), QStringLiteral("node")); };
    const QString answered = QStringLiteral("Cycle finished outcome=completedWithoutInjection(success=true)");

    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("list the files in my Documents"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.waitForLog(answered, 90s)) << log();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("idle timeout reached after user command; stopping managed runtime"),
                                   std::chrono::seconds(kIdleStopSeconds) + 40s))
        << log();
    ASSERT_TRUE(test::waitUntil([&] { return runtimes().isEmpty(); }, 10s)) << log();

    // Settings → Assistant, its tools and its integrations opened.
    test::AgentSettingsOnDesktop settings(desktop, socket);
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return settings.settled(); }, 20s)) << settings.windowTitles().toStdString();
    ASSERT_TRUE(settings.openAssistantSettings()) << settings.texts().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return settings.texts().contains(QStringLiteral("Ready. The local agent starts with your next request.")); }, 20s))
        << settings.texts().toStdString();
    // What the status card and the agent's controls say, at the page's top.
    const QString atTop = settings.texts();
    EXPECT_TRUE(atTop.contains(QStringLiteral("Starts on request"))) << atTop.toStdString();
    for (const QString& fold : {QStringLiteral("disclosure-Tools & search"), QStringLiteral("disclosure-Integrations")}) {
        ASSERT_TRUE(desktop.pressKey(QStringLiteral("ctrl+End")));
        ASSERT_TRUE(test::waitUntil([&] { return settings.settled(); }, 20s));
        ASSERT_TRUE(settings.clickItem(fold)) << fold.toStdString() << "\n" << settings.texts().toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return settings.settled(); }, 20s));
    }
    // The page's foot, where the integrations' rows are.
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(test::waitUntil([&] { return settings.settled(); }, 20s));
    const QString shown = atTop + QLatin1Char('\n') + settings.texts();
    EXPECT_TRUE(shown.contains(QStringLiteral("Prepared automatically. Loads with the agent's next request."))) << shown.toStdString();
    for (const QString& untrue : {QStringLiteral("Local agent offline"), QStringLiteral("Run setup once"), QStringLiteral("still loading web tools"),
                                  QStringLiteral("Still loading or waiting for approval"), QStringLiteral("Turn on agent")})
        EXPECT_FALSE(shown.contains(untrue)) << untrue.toStdString() << " in:\n" << shown.toStdString();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape")));

    // The next request starts the runtime by itself and is answered.
    desktop.backend().setChatReplies(listingTurns());
    const qsizetype before = desktop.logText().count(answered);
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("what is in my Documents folder"))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.logText().count(answered) > before; }, 90s)) << log();
    EXPECT_EQ(runtimes().size(), 1) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}
