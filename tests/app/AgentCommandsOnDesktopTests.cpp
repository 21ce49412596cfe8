// Agent commands through the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h), with
// the real agent runtime under the real `node`. A new user, signed in with cloud transcription and
// the agent switched on, holds the agent chord (the trigger key with Alt) and asks for the files in
// Documents: the application provisions and starts its runtime, the runtime's loop asks the
// loopback backend's model (scripted: a list tool call, then the answer), really lists the folder
// and the user reads the answer. A runtime killed outright costs nothing more: the next command
// starts a fresh one. A new folder asked for is the application's own to make, after its alert.

#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/ProcessSignals.h"
#include "support/RealComponents.h"
#include "support/UiSnapshot.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <csignal>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kAgentDesktopTab{QStringLiteral("page tab"), QStringLiteral("push button")};

// Every text any window of the application shows, joined by line breaks.
QString agentDesktopTexts(const QString& socket)
{
    const auto snapshot = test::UiSnapshot::describe(socket);
    QStringList texts;
    if (snapshot) {
        for (const test::UiWindow& window : snapshot->windows) {
            for (const test::UiItem& item : window.items) {
                if (!item.text.isEmpty())
                    texts.append(item.text);
            }
        }
    }
    return texts.join(QLatin1Char('\n'));
}

// The `node` processes whose parent is `parent`.
QList<qint64> agentDesktopNodeChildren(qint64 parent)
{
    return test::childProcessesNamed(parent, QStringLiteral("node"));
}

QByteArray agentDesktopTurn(const QJsonObject& turn)
{
    return test::FakeSupabaseBackend::chatReply(QString::fromUtf8(QJsonDocument(turn).toJson(QJsonDocument::Compact)));
}

// The model's first turn: list the Documents folder.
QByteArray agentDesktopListTurn()
{
    return agentDesktopTurn({{QStringLiteral("tool"), QStringLiteral("list_directory")},
                             {QStringLiteral("args"), QJsonObject{{QStringLiteral("path"), QStringLiteral("~/Documents")}}}});
}

}  // namespace

TEST(AgentCommandsOnDesktop, ListingDocumentsStartsTheRuntimeAndTheAnswerNamesTheFiles)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() || QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << "node and npm";
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    desktop.environment().insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true)) << desktop.error().toStdString();
    const QDir home(desktop.environment().value(QStringLiteral("HOME")));
    ASSERT_TRUE(home.mkpath(QStringLiteral("Documents")));
    for (const QString& name : {QStringLiteral("harbour-lease.pdf"), QStringLiteral("tide-tables.txt")}) {
        QFile file(home.filePath(QStringLiteral("Documents/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
    }
    const QString answer = QStringLiteral("Your Documents hold harbour-lease.pdf and tide-tables.txt.");
    // The chat endpoints answer in turn: first the classifier of native operations (no plan), then
    // the runtime's two model turns.
    desktop.backend().setChatReplies({agentDesktopTurn({}), agentDesktopListTurn(), agentDesktopTurn({{QStringLiteral("answer"), answer}})});
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(agentDesktopNodeChildren(desktop.ploxenProcessId()).isEmpty()) << "the runtime ran before any agent command";

    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("list the files in my Documents"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Cycle finished outcome=completedWithoutInjection(success=true)"), 90s)) << log();
    // The answer is kept with the user's research questions, where the AI Research page shows it.
    ASSERT_TRUE(desktop.clickOwnElement(kAgentDesktopTab, QStringLiteral("AI Research"), 20s)) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return agentDesktopTexts(socket).contains(answer); }, 20s))
        << agentDesktopTexts(socket).toStdString() << "\n" << log();
    const QList<qint64> runtimes = agentDesktopNodeChildren(desktop.ploxenProcessId());
    ASSERT_EQ(runtimes.size(), 1) << log();

    // The answer was written from the folder the runtime really listed.
    const auto turns = desktop.backend().requestsTo("/functions/v1/agent-openai/v1/chat/completions");
    ASSERT_GE(turns.size(), 2) << log();
    const QString lastTurn = QString::fromUtf8(turns.last().body);
    EXPECT_TRUE(lastTurn.contains(QStringLiteral("harbour-lease.pdf")) && lastTurn.contains(QStringLiteral("tide-tables.txt")))
        << lastTurn.toStdString();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("harbour-lease"))) << log();
    // The runtime was sent the assistant thread's file workflow around the words, not the bare words.
    const QString firstTurn = QString::fromUtf8(turns.first().body);
    EXPECT_TRUE(firstTurn.contains(QStringLiteral("FILE WORKFLOW CONTEXT")) && firstTurn.contains(QStringLiteral("USER MESSAGE"))
                && firstTurn.contains(QStringLiteral("list the files in my Documents")))
        << firstTurn.toStdString();

    // A runtime killed outright: the next command starts a fresh one and is answered.
    ASSERT_TRUE(test::signalProcess(runtimes.first(), SIGKILL)) << "the runtime (" << runtimes.first() << ") is not running";
    ASSERT_TRUE(test::waitUntil([&] { return agentDesktopNodeChildren(desktop.ploxenProcessId()).isEmpty(); }, 10s)) << log();
    const QString again = QStringLiteral("Again: harbour-lease.pdf and tide-tables.txt are in Documents.");
    desktop.backend().setChatReplies({agentDesktopTurn({}), agentDesktopListTurn(), agentDesktopTurn({{QStringLiteral("answer"), again}})});
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("list the files in my Documents"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.logText().count(QStringLiteral("completedWithoutInjection(success=true)")) >= 2; }, 90s))
        << log();
    ASSERT_TRUE(desktop.clickOwnElement(kAgentDesktopTab, QStringLiteral("AI Research"), 20s)) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return agentDesktopTexts(socket).contains(again); }, 20s))
        << agentDesktopTexts(socket).toStdString() << "\n" << log();
    const QList<qint64> fresh = agentDesktopNodeChildren(desktop.ploxenProcessId());
    ASSERT_EQ(fresh.size(), 1) << log();
    EXPECT_NE(fresh.first(), runtimes.first());

    // A new folder asked for in everyday words is the application's own to make: its alert asks,
    // the runtime gets no turn for it, and nothing is made while the user has not confirmed.
    const qsizetype turnsBefore = desktop.backend().requestsTo("/functions/v1/agent-openai/v1/chat/completions").size();
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("can you make me a folder called Boat Papers in my Documents")))
        << desktop.error().toStdString() << log();
    const QStringList buttons{QStringLiteral("push button")};
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(buttons, QStringLiteral("Cancel")).has_value(); }, 60s)) << log();
    EXPECT_TRUE(desktop.ownElementNames({QStringLiteral("label"), QStringLiteral("alert"), QStringLiteral("dialog")})
                    .contains(QStringLiteral("Create the folder \"Boat Papers\" in Documents?")))
        << desktop.ownElementNames({QStringLiteral("label"), QStringLiteral("alert"), QStringLiteral("dialog")}).join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(home.exists(QStringLiteral("Documents/Boat Papers")));
    ASSERT_TRUE(desktop.clickOwnElement(buttons, QStringLiteral("Cancel"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.logText().count(QStringLiteral("Native tool action declined")) >= 1; }, 20s)) << log();
    EXPECT_FALSE(home.exists(QStringLiteral("Documents/Boat Papers")));
    EXPECT_EQ(desktop.backend().requestsTo("/functions/v1/agent-openai/v1/chat/completions").size(), turnsBefore);
    ASSERT_TRUE(desktop.stopPloxen());
}

// "what can you do" on the agent chord is the capabilities question: the router answers it with
// the overview, which the assistant chat shows as its reply; no runtime starts for it.
TEST(AgentCommandsOnDesktop, TheCapabilitiesQuestionOpensTheChatWithTheOverview)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    desktop.environment().insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };

    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("what can you do"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("intent=agent_capabilities_overview"), 60s)) << log();
    ASSERT_TRUE(test::waitUntil([&] { return agentDesktopTexts(socket).contains(QStringLiteral("The Ploxen Agent can:")); }, 30s))
        << agentDesktopTexts(socket).toStdString() << "\n" << log();
    EXPECT_TRUE(agentDesktopNodeChildren(desktop.ploxenProcessId()).isEmpty()) << "no runtime for the overview";
    ASSERT_TRUE(desktop.stopPloxen());
}
