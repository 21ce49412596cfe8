// The agent in the assistant chat and in Settings → Assistant, through the real `ploxen` on a real
// desktop (see support/PloxenOnDesktop.h) with the real runtime under the real `node`. A signed-in
// user with the agent switched on types file questions into the chat's composer on the main
// window's Assistant page; the runtime's loop asks the loopback backend's model (scripted) and
// really lists the folder. Judged by what the chat and the settings show, at a user's pace.

#include "support/AgentSettingsOnDesktop.h"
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
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include <atomic>
#include <csignal>
#include <memory>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kAgentChatTab{QStringLiteral("page tab"), QStringLiteral("push button")};
const QStringList kAgentChatButton{QStringLiteral("push button")};
const QStringList kAgentChatField{QStringLiteral("text"), QStringLiteral("entry")};
const QString kAgentChatComposer = QStringLiteral("Ask Ploxen anything about your notes, dictations, meetings, or research…");
const QByteArray kAgentChatModelPath = "/functions/v1/agent-openai/v1/chat/completions";
// How long a user reads a page before doing anything on it.
constexpr auto kAgentChatReadingTime = 20s;

QByteArray agentChatTurn(const QJsonObject& turn)
{
    return test::FakeSupabaseBackend::chatReply(QString::fromUtf8(QJsonDocument(turn).toJson(QJsonDocument::Compact)));
}

QByteArray agentChatListTurn()
{
    return agentChatTurn({{QStringLiteral("tool"), QStringLiteral("list_directory")},
                          {QStringLiteral("args"), QJsonObject{{QStringLiteral("path"), QStringLiteral("~/Documents")}}}});
}

class AgentChatOnDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop_.available())
            PLOXEN_MISSING_REAL_COMPONENT() << desktop_.error().toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << "node and npm";
        desktop_.environment().insert(kUiInspectionSocketVariable, socket_);
        beforeLaunch();
        // The Agent switch was turned on; the runtime starts only when something asks for it.
        if (agentSwitchedOnBefore())
            ASSERT_TRUE(desktop_.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true))
                << desktop_.error().toStdString();
        const QDir home(desktop_.environment().value(QStringLiteral("HOME")));
        ASSERT_TRUE(home.mkpath(QStringLiteral("Documents")));
        for (const QString& name : {QStringLiteral("harbour-lease.pdf"), QStringLiteral("tide-tables.txt")}) {
            QFile file(home.filePath(QStringLiteral("Documents/") + name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        }
        ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
        ASSERT_TRUE(desktop_.startSignedInWithCloudTranscription()) << desktop_.error().toStdString();
        ASSERT_TRUE(desktop_.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop_.error().toStdString();
    }

    // Whether the user had switched the agent on before this launch.
    virtual bool agentSwitchedOnBefore() const { return true; }
    // What the case sets up before the launch.
    virtual void beforeLaunch() {}

    std::string log() const { return desktop_.logText().toStdString(); }
    QList<qint64> runtimes() const { return test::childProcessesNamed(desktop_.ploxenProcessId(), QStringLiteral("node")); }

    // The main window as the agent's desktop tests read and use it (support/AgentSettingsOnDesktop.h).
    QString texts() const { return settings_.texts(); }
    bool present(const QString& name) const { return settings_.present(name); }
    bool settled() const { return settings_.settled(); }
    bool clickItem(const QString& name) { return settings_.clickItem(name); }
    bool openAssistantSettings() { return settings_.openAssistantSettings(); }

    // Types `text` into the chat's composer and sends it with Return: true once the chat shows it
    // one time more than before.
    bool ask(const QString& text)
    {
        return desktop_.clickOwnElement(kAgentChatField, kAgentChatComposer, 20s) && typeAndSend(text);
    }

    // Types `text` where the keyboard is and, once the chat can take a message (no Stop button: no
    // reply is being written), sends it with Return: true once the chat shows it one time more.
    bool typeAndSend(const QString& text)
    {
        const qsizetype before = texts().count(text);
        return desktop_.typeText(text)
               && test::waitUntil([&] { return !desktop_.ownElementFrame(kAgentChatButton, QStringLiteral("Stop")).has_value(); }, 60s)
               && desktop_.pressKey(QStringLiteral("Return")) && test::waitUntil([&] { return texts().count(text) > before; }, 20s);
    }

    // Asks `question` while the runtime's first model turn never comes back, kills the runtime
    // while it waits and waits for the chat to say the agent stopped; `killed` is its process.
    ::testing::AssertionResult killTheRuntimeUnder(const QString& question, qint64& killed)
    {
        desktop_.backend().failNext(kAgentChatModelPath, test::FakeSupabaseBackend::Response::stall());
        if (!ask(question))
            return ::testing::AssertionFailure() << "the question did not show: " << desktop_.error().toStdString();
        if (!test::waitUntil([&] { return !desktop_.backend().requestsTo(kAgentChatModelPath).isEmpty(); }, 90s))
            return ::testing::AssertionFailure() << "the runtime never asked the model\n" << desktop_.logText().toStdString();
        const QList<qint64> running = runtimes();
        if (running.size() != 1)
            return ::testing::AssertionFailure() << running.size() << " runtimes run\n" << desktop_.logText().toStdString();
        killed = running.first();
        if (!test::signalProcess(killed, SIGKILL))
            return ::testing::AssertionFailure() << "the runtime could not be killed";
        if (!test::waitUntil([&] { return texts().contains(QStringLiteral("The agent stopped before it could finish this.")); }, 60s))
            return ::testing::AssertionFailure() << texts().toStdString() << "\n" << desktop_.logText().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Asks `question` again with the model's turns listing Documents and answering from it: the
    // listing must reach the model from a fresh runtime, not the one `killed`.
    ::testing::AssertionResult askAFreshRuntime(const QString& question, qint64 killed)
    {
        const qsizetype turnsBefore = desktop_.backend().requestsTo(kAgentChatModelPath).size();
        const QString answer = QStringLiteral("Your Documents hold harbour-lease.pdf and tide-tables.txt.");
        desktop_.backend().setChatReplies({agentChatListTurn(), agentChatTurn({{QStringLiteral("answer"), answer}})});
        if (!ask(question))
            return ::testing::AssertionFailure() << "the question did not show: " << desktop_.error().toStdString();
        // Answered from the folder the runtime listed, not by a model without file tools.
        if (!test::waitUntil([&] { return desktop_.backend().requestsTo(kAgentChatModelPath).size() >= turnsBefore + 2; }, 90s))
            return ::testing::AssertionFailure() << texts().toStdString() << "\n" << desktop_.logText().toStdString();
        const QString listed = QString::fromUtf8(desktop_.backend().requestsTo(kAgentChatModelPath).last().body);
        if (!listed.contains(QStringLiteral("tide-tables.txt")))
            return ::testing::AssertionFailure() << "the model was not given the listing: " << listed.toStdString();
        const QList<qint64> fresh = runtimes();
        if (fresh.size() != 1 || fresh.first() == killed)
            return ::testing::AssertionFailure() << "no fresh runtime answered\n" << desktop_.logText().toStdString();
        return ::testing::AssertionSuccess();
    }

    test::PloxenOnDesktop desktop_;
    QString socket_ = desktop_.workPath(QStringLiteral("ui.sock"));
    test::AgentSettingsOnDesktop settings_{desktop_, socket_};
};

}  // namespace

// The runtime dies under a file question. That answer says the agent stopped and how it comes
// back; Settings → Assistant, read for a while, says how the runtime ended and never that it failed
// a health check; the next file question starts a fresh runtime and is answered from the folder
// it lists.
TEST_F(AgentChatOnDesktop, AfterTheRuntimeDiesTheChatAndTheSettingsSayWhatHappenedAndTheNextQuestionStartsItAgain)
{
    ASSERT_TRUE(desktop_.clickOwnElement(kAgentChatTab, QStringLiteral("Assistant"), 20s)) << desktop_.error().toStdString();
    qint64 killed = 0;
    ASSERT_TRUE(killTheRuntimeUnder(QStringLiteral("list the files in my Documents"), killed));
    EXPECT_TRUE(texts().contains(QStringLiteral("It starts again with your next request: ask again to retry.")))
        << "the chat does not say how the agent comes back\n" << texts().toStdString();

    ASSERT_TRUE(openAssistantSettings()) << desktop_.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("ASSISTANT STATUS")); }, 20s)) << texts().toStdString();
    test::pauseFor(kAgentChatReadingTime);
    const QString status = texts();
    EXPECT_TRUE(status.contains(QStringLiteral("Agent stopped unexpectedly (exit code 137)."))) << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("never passed its health check"))) << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("did not launch cleanly"))) << status.toStdString();
    // The runtime ran and answered before it was killed: nothing says it never started.
    EXPECT_FALSE(status.contains(QStringLiteral("did not start"))) << status.toStdString();
    if (present(QStringLiteral("closeAgentSetup"))) {
        EXPECT_TRUE(status.contains(QStringLiteral("Ploxen Agent stopped."))) << status.toStdString();
        // The user had turned the local tools on: they went with the runtime.
        EXPECT_TRUE(status.contains(QStringLiteral("Local tools stopped with the agent and start again with it"))) << status.toStdString();
        EXPECT_FALSE(status.contains(QStringLiteral("start only after you turn them on"))) << status.toStdString();
    }
    // The agent set-up sheet comes up over the page for an agent that failed; the user closes it,
    // then the settings.
    if (present(QStringLiteral("closeAgentSetup")))
        ASSERT_TRUE(clickItem(QStringLiteral("closeAgentSetup")));
    ASSERT_TRUE(test::waitUntil([&] { return !present(QStringLiteral("closeAgentSetup")) && settled(); }, 20s)) << texts().toStdString();
    ASSERT_TRUE(clickItem(QStringLiteral("settingsClose")));
    ASSERT_TRUE(test::waitUntil([&] { return !present(QStringLiteral("settingsClose")) && settled(); }, 20s)) << texts().toStdString();

    ASSERT_TRUE(askAFreshRuntime(QStringLiteral("list the files in my Documents"), killed));
    EXPECT_TRUE(test::waitUntil([&] { return texts().count(QStringLiteral("tide-tables.txt")) > 0; }, 30s)) << texts().toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// A file question typed into the chat, its model turn held back: the notch shows the agent at
// work while the runtime waits, and goes once the answer is in the chat.
TEST_F(AgentChatOnDesktop, WhileTheAgentWorksOnAChatQuestionTheNotchShowsItUntilTheAnswerIsIn)
{
    ASSERT_TRUE(desktop_.clickOwnElement(kAgentChatTab, QStringLiteral("Assistant"), 20s)) << desktop_.error().toStdString();
    const QString answer = QStringLiteral("Your Documents hold harbour-lease.pdf and tide-tables.txt.");
    desktop_.backend().setChatReplies({agentChatListTurn(), agentChatTurn({{QStringLiteral("answer"), answer}})});
    const auto released = std::make_shared<std::atomic<bool>>(false);
    desktop_.backend().holdChatReplies([released](int) { return released->load(); });
    const auto atWork = [&] { return desktop_.windowFrame(QStringLiteral("Ploxen agent")).has_value(); };
    EXPECT_FALSE(atWork());
    ASSERT_TRUE(ask(QStringLiteral("list the files in my Documents"))) << desktop_.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !desktop_.backend().requestsTo(kAgentChatModelPath).isEmpty(); }, 90s)) << log();
    ASSERT_TRUE(test::waitUntil(atWork, 10s)) << log();
    released->store(true);
    // The chat shows the folder the runtime listed.
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("tide-tables.txt")); }, 60s)) << texts().toStdString() << "\n" << log();
    EXPECT_TRUE(test::waitUntil([&] { return !atWork(); }, 10s)) << "the notch still shows the agent at work\n" << log();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// The runtime dies under a file question and the user, having read that answer, asks the next
// one straight away in the chat: a fresh runtime lists the folder and answers it, never a model
// without file tools; Settings → Assistant, opened after, says the agent is ready.
TEST_F(AgentChatOnDesktop, TheQuestionRightAfterTheRuntimeDiedIsAnsweredByAFreshRuntime)
{
    ASSERT_TRUE(desktop_.clickOwnElement(kAgentChatTab, QStringLiteral("Assistant"), 20s)) << desktop_.error().toStdString();
    qint64 killed = 0;
    ASSERT_TRUE(killTheRuntimeUnder(QStringLiteral("what files are in my Documents folder"), killed));
    test::pauseFor(kAgentChatReadingTime);

    ASSERT_TRUE(askAFreshRuntime(QStringLiteral("what files are in my Documents folder"), killed));
    // The chat shows the listing the fresh runtime made: both files, by name.
    EXPECT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("harbour-lease.pdf")) && texts().contains(QStringLiteral("tide-tables.txt")); }, 30s))
        << texts().toStdString();

    ASSERT_TRUE(openAssistantSettings()) << desktop_.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("ASSISTANT STATUS")); }, 20s)) << texts().toStdString();
    test::pauseFor(kAgentChatReadingTime);
    const QString status = texts();
    EXPECT_FALSE(status.contains(QStringLiteral("never passed its health check"))) << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("stopped unexpectedly"))) << status.toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// The agent is switched on but its runtime was never started. The agent set-up sheet over
// Settings → Assistant, read for a while, does not claim a start that never happened; the first
// "Turn On Agent" installs and starts the runtime, and the log says each step.
TEST_F(AgentChatOnDesktop, TheFirstTurnOnAgentStartsTheRuntimeAndNothingFailsBeforeIt)
{
    ASSERT_TRUE(openAssistantSettings()) << desktop_.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementFrame(kAgentChatButton, QStringLiteral("Turn On Agent")).has_value(); }, 20s))
        << texts().toStdString() << "\n" << log();
    test::pauseFor(kAgentChatReadingTime);
    const QString before = texts();
    EXPECT_TRUE(before.contains(QStringLiteral("Turn on Ploxen Agent."))) << before.toStdString();
    EXPECT_FALSE(before.contains(QStringLiteral("did not start"))) << before.toStdString();
    EXPECT_FALSE(before.contains(QStringLiteral("never passed its health check"))) << before.toStdString();
    EXPECT_TRUE(runtimes().isEmpty()) << "the runtime started before the user asked for it";

    ASSERT_TRUE(desktop_.clickOwnElement(kAgentChatButton, QStringLiteral("Turn On Agent"))) << desktop_.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("Ploxen Agent is ready.")); }, 90s))
        << texts().toStdString() << "\n" << log();
    EXPECT_EQ(runtimes().size(), 1) << log();
    for (const char* line : {"readiness requested", "provisioning step=Installing dependencies...", "managed process launched",
                             "provisioning finished", "readiness answered result=ready"})
        EXPECT_TRUE(desktop_.waitForLog(QString::fromLatin1(line), 30s)) << line << "\n" << log();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// The local runtime is switched on before the launch, and this copy of Ploxen is given ports of
// its own (another copy runs beside it). From the launch to the first "Turn On Agent" and the
// runtime it starts, Ploxen listens on the call-back port it was given and on no other, never the
// default one a moment first: the first start comes up ready.
class AgentRuntimeOnFromLaunchOnDesktop : public AgentChatOnDesktop {
protected:
    void beforeLaunch() override
    {
        desktop_.environment().insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
    }
};

TEST_F(AgentRuntimeOnFromLaunchOnDesktop, TheFirstStartListensOnlyOnTheConfiguredPortsAndComesUpReady)
{
    ASSERT_TRUE(openAssistantSettings()) << desktop_.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementFrame(kAgentChatButton, QStringLiteral("Turn On Agent")).has_value(); }, 20s))
        << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop_.clickOwnElement(kAgentChatButton, QStringLiteral("Turn On Agent"))) << desktop_.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("Ploxen Agent is ready.")); }, 90s))
        << texts().toStdString() << "\n" << log();
    const QString callBack = desktop_.environment().value(QStringLiteral("PLOXEN_AGENT_LOCAL_API_PORT"));
    ASSERT_FALSE(callBack.isEmpty());
    // Every listen of the loopback API, and every failure to, in the order the log has them.
    static const QRegularExpression listens(QStringLiteral(R"(\[(?:TuskelLocalAPI|PloxenLocalAPI)\][^\n]*(?:Listening on|listener)[^\n]*)"));
    QStringList lines;
    for (auto it = listens.globalMatch(desktop_.logText()); it.hasNext();)
        lines << it.next().captured(0);
    ASSERT_FALSE(lines.isEmpty()) << log();
    for (const QString& line : lines)
        EXPECT_TRUE(line.endsWith(QStringLiteral("Listening on 127.0.0.1:") + callBack)) << line.toStdString();
    EXPECT_FALSE(texts().contains(QStringLiteral("in use"))) << texts().toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// The user switches the agent off in Settings → Assistant while the runtime works on a file
// question: that answer says the agent was switched off, never that it stopped and starts again by
// itself; the next file question says the agent is off and where to turn it on, and starts nothing.
TEST_F(AgentChatOnDesktop, SwitchedOffUnderARequestAndAfterTheChatSaysTheAgentIsOffAndStartsNothing)
{
    ASSERT_TRUE(desktop_.clickOwnElement(kAgentChatTab, QStringLiteral("Assistant"), 20s)) << desktop_.error().toStdString();
    desktop_.backend().failNext(kAgentChatModelPath, test::FakeSupabaseBackend::Response::stall());
    ASSERT_TRUE(ask(QStringLiteral("list the files in my Documents"))) << desktop_.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !desktop_.backend().requestsTo(kAgentChatModelPath).isEmpty(); }, 120s)) << log();
    ASSERT_EQ(runtimes().size(), 1) << log();

    ASSERT_TRUE(openAssistantSettings()) << desktop_.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("ASSISTANT STATUS")); }, 20s)) << texts().toStdString();
    test::pauseFor(3s);
    if (present(QStringLiteral("closeAgentSetup"))) {
        ASSERT_TRUE(clickItem(QStringLiteral("closeAgentSetup")));
        ASSERT_TRUE(test::waitUntil([&] { return !present(QStringLiteral("closeAgentSetup")) && settled(); }, 20s)) << texts().toStdString();
    }
    ASSERT_TRUE(clickItem(QStringLiteral("agentMasterSwitch")));
    ASSERT_TRUE(test::waitUntil([&] { return runtimes().isEmpty(); }, 20s)) << "the runtime outlived the switch\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("Assistant is available but currently turned off.")); }, 20s))
        << texts().toStdString();
    ASSERT_TRUE(clickItem(QStringLiteral("settingsClose")));
    ASSERT_TRUE(test::waitUntil([&] { return !present(QStringLiteral("settingsClose")) && settled(); }, 20s)) << texts().toStdString();
    ASSERT_TRUE(desktop_.clickOwnElement(kAgentChatTab, QStringLiteral("Assistant"), 20s)) << desktop_.error().toStdString();

    const QString turnOn = QStringLiteral("Turn it on in Settings → Assistant → Turn On Agent, then ask again.");
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("Ploxen Agent was switched off before it could finish this.")); }, 60s))
        << texts().toStdString() << "\n" << log();
    test::pauseFor(kAgentChatReadingTime);
    EXPECT_TRUE(texts().contains(turnOn)) << texts().toStdString();
    for (const char* untrue : {"The agent stopped", "starts again"})
        EXPECT_FALSE(texts().contains(QString::fromLatin1(untrue))) << untrue << "\n" << texts().toStdString();

    const qsizetype turns = desktop_.backend().requestsTo(kAgentChatModelPath).size();
    ASSERT_TRUE(ask(QStringLiteral("which of my files mentions the crane"))) << desktop_.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("Ploxen Agent is off. ") + turnOn); }, 60s))
        << texts().toStdString() << "\n" << log();
    test::pauseFor(kAgentChatReadingTime);
    EXPECT_TRUE(runtimes().isEmpty()) << "a question started the runtime the user had switched off\n" << log();
    EXPECT_EQ(desktop_.backend().requestsTo(kAgentChatModelPath).size(), turns) << log();
    EXPECT_FALSE(texts().contains(QStringLiteral("starts again"))) << texts().toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// A new user: nothing about the agent was ever switched on, and the runtime never installed.
class AgentFirstTurnOnOnDesktop : public AgentChatOnDesktop {
protected:
    bool agentSwitchedOnBefore() const override { return false; }
};

// The chat itself, with the agent never switched on.
using AssistantChatOnDesktop = AgentFirstTurnOnOnDesktop;

// The user clicks the composer once and types a burst of messages, each sent with Return and the
// next typed straight after it, with no click between them: every message reaches the chat once,
// as typed, and none is lost or run into the next. The composer keeps the keyboard after a send.
TEST_F(AssistantChatOnDesktop, ABurstOfMessagesTypedWithoutAClickAllReachTheChat)
{
    desktop_.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("A warm jumper and a rain jacket."))});
    ASSERT_TRUE(desktop_.clickOwnElement(kAgentChatTab, QStringLiteral("Assistant"), 20s)) << desktop_.error().toStdString();
    test::pauseFor(3s);
    const QStringList burst{QStringLiteral("what are my open reminders"), QStringLiteral("what should I pack for a weekend by the sea"),
                            QStringLiteral("do I have any notes about the harbour"), QStringLiteral("and anything due this week?"),
                            QStringLiteral("thanks, that helps")};
    ASSERT_TRUE(desktop_.clickOwnElement(kAgentChatField, kAgentChatComposer, 20s)) << desktop_.error().toStdString();
    for (const QString& message : burst) {
        ASSERT_TRUE(typeAndSend(message)) << message.toStdString() << "\n" << texts().toStdString() << "\n" << log();
        test::pauseFor(1s);  // a glance at the chat before the next one
    }

    // Each arrived (above); none twice, and the last ones still show as sent.
    ASSERT_TRUE(test::waitUntil([&] { return !desktop_.ownElementFrame(kAgentChatButton, QStringLiteral("Stop")).has_value(); }, 60s))
        << texts().toStdString();
    const QString shown = texts();
    for (const QString& message : burst)
        EXPECT_LE(shown.count(message), 1) << message.toStdString() << "\n" << shown.toStdString();
    EXPECT_EQ(shown.count(burst.last()), 1) << shown.toStdString();
    // Nothing typed stayed behind in the composer, which still has the keyboard: what is typed now
    // goes into it.
    const auto composerText = [&] {
        const auto snapshot = test::UiSnapshot::describe(socket_);
        const test::UiWindow* window = snapshot ? snapshot->window(test::AgentSettingsOnDesktop::windowTitle()) : nullptr;
        for (const test::UiItem& item : window ? window->items : QList<test::UiItem>{}) {
            if (item.name == QStringLiteral("assistantComposerInput"))
                return std::optional<QString>(item.text);
        }
        return std::optional<QString>();
    };
    EXPECT_EQ(composerText(), std::optional<QString>(QString()));
    ASSERT_TRUE(desktop_.typeText(QStringLiteral("one more")));
    EXPECT_TRUE(test::waitUntil([&] { return composerText() == QStringLiteral("one more"); }, 10s)) << composerText().value_or(QString()).toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// The user turns the agent on in Settings → Assistant, closes the sheet and the settings, reads
// the chat for a while and types a file question: the runtime the set-up started answers it from
// the folder it lists, and it still runs afterwards. The first model turns through the managed
// cloud used to stop it in the middle of that answer.

TEST_F(AgentFirstTurnOnOnDesktop, TheFirstFileQuestionAfterTheFirstTurnOnAgentIsAnsweredByTheRuntimeItStarted)
{
    const QDir home(desktop_.environment().value(QStringLiteral("HOME")));
    ASSERT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral(".local/share/Ploxen/tuskel-agent")))) << "the home is not fresh";
    ASSERT_TRUE(home.mkpath(QStringLiteral("Downloads")));
    for (const QString& name : {QStringLiteral("ferry-timetable.pdf"), QStringLiteral("quay-photos.zip")}) {
        QFile file(home.filePath(QStringLiteral("Downloads/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
    }
    ASSERT_TRUE(settings_.turnOnAgent(90s));
    const QList<qint64> started = runtimes();
    ASSERT_EQ(started.size(), 1) << log();
    test::pauseFor(5s);
    ASSERT_TRUE(present(QStringLiteral("closeAgentSetup"))) << texts().toStdString();
    ASSERT_TRUE(settings_.closeSettings());
    ASSERT_TRUE(desktop_.clickOwnElement(kAgentChatTab, QStringLiteral("Assistant"), 20s)) << desktop_.error().toStdString();
    test::pauseFor(kAgentChatReadingTime);

    const QString answer = QStringLiteral("Your Downloads hold ferry-timetable.pdf and quay-photos.zip.");
    desktop_.backend().setChatReplies(
        {agentChatTurn({{QStringLiteral("tool"), QStringLiteral("list_directory")},
                        {QStringLiteral("args"), QJsonObject{{QStringLiteral("path"), QStringLiteral("~/Downloads")}}}}),
         agentChatTurn({{QStringLiteral("answer"), answer}})});
    ASSERT_TRUE(ask(QStringLiteral("which files do I have in Downloads right now"))) << desktop_.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("quay-photos.zip")); }, 60s))
        << texts().toStdString() << "\n" << log();
    EXPECT_FALSE(texts().contains(QStringLiteral("The agent stopped before it could finish this."))) << texts().toStdString();
    const auto turns = desktop_.backend().requestsTo(kAgentChatModelPath);
    ASSERT_GE(turns.size(), 2) << log();
    EXPECT_TRUE(QString::fromUtf8(turns.last().body).contains(QStringLiteral("ferry-timetable.pdf"))) << "the model was not given the listing";
    EXPECT_EQ(runtimes(), started) << log();
    EXPECT_FALSE(desktop_.logText().contains(QStringLiteral("agent request failed"))) << log();
    EXPECT_FALSE(desktop_.logText().contains(QStringLiteral("managed process ended"))) << "the runtime ended under the answer\n" << log();
    // The health file counts the runtime's processes and their memory beside the application's.
    QJsonObject health;
    EXPECT_TRUE(test::waitUntil([&] {
        QFile file(QDir(desktop_.environment().value(QStringLiteral("XDG_DATA_HOME"))).filePath(QStringLiteral("Ploxen/health.json")));
        health = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject{};
        return health.value(QStringLiteral("openwork_process_count")).toInt() >= 1 && health.value(QStringLiteral("openwork_rss_mb")).toInt() > 0;
    }, 45s)) << QJsonDocument(health).toJson().toStdString();
    EXPECT_GT(health.value(QStringLiteral("tuskel_family_memory_mb")).toInt(), health.value(QStringLiteral("openwork_rss_mb")).toInt());
    ASSERT_TRUE(desktop_.stopPloxen());
}


// A new user who never turned the agent on asks the chat about what a file says, typed and then
// said with the agent chord. Each time the chat says the agent is off and where to turn it on, and
// nothing else: no runtime starts or installs, no model answers, nothing claims the agent stopped.
// The question stays in the chat; once the user has turned the agent on in Settings → Assistant,
// "Send again" on it is answered from the file.
TEST_F(AgentFirstTurnOnOnDesktop, WithTheAgentNeverTurnedOnAFileQuestionSaysSoAndIsAnsweredOnceTheUserTurnsItOn)
{
    const QDir home(desktop_.environment().value(QStringLiteral("HOME")));
    const QString installed = home.filePath(QStringLiteral(".local/share/Ploxen/tuskel-agent"));
    ASSERT_FALSE(QFileInfo::exists(installed)) << "the home is not fresh";
    QFile notes(home.filePath(QStringLiteral("Documents/harbour-notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly) && notes.write("Harbour notes. The crane arrives on Tuesday at the north quay.") > 0);
    notes.close();
    const QStringList atSpiTexts{QStringLiteral("label"), QStringLiteral("text"), QStringLiteral("static"), QStringLiteral("list item")};
    const auto overAtSpi = [&] { return desktop_.ownElementNames(atSpiTexts).join(QLatin1Char('\n')); };
    const auto modelRequests = [&] {
        qsizetype asked = 0;
        for (const test::RecordedRequest& request : desktop_.backend().requests())
            asked += request.path.contains("chat") || request.path.contains("completions") ? 1 : 0;
        return asked;
    };
    ASSERT_TRUE(desktop_.clickOwnElement(kAgentChatTab, QStringLiteral("Assistant"), 20s)) << desktop_.error().toStdString();
    test::pauseFor(5s);

    const QString question = QStringLiteral("which of my files mentions the crane");
    const qsizetype askedBefore = modelRequests();
    ASSERT_TRUE(ask(question)) << desktop_.error().toStdString();
    const QString off = QStringLiteral("Ploxen Agent is off. Turn it on in Settings → Assistant → Turn On Agent, then ask again.");
    ASSERT_TRUE(test::waitUntil([&] { return overAtSpi().contains(off); }, 60s)) << overAtSpi().toStdString() << "\n" << log();
    test::pauseFor(kAgentChatReadingTime);
    const QString told = overAtSpi();
    EXPECT_TRUE(told.contains(off)) << told.toStdString();
    EXPECT_TRUE(told.contains(question)) << "the question left the chat\n" << told.toStdString();
    for (const char* untrue : {"stopped", "starts again", "not ready yet", "still starting", "Tuesday", "could not get to your files"})
        EXPECT_FALSE(told.contains(QString::fromLatin1(untrue))) << untrue << "\n" << told.toStdString();
    EXPECT_EQ(modelRequests(), askedBefore) << "a model was asked what the agent was not there to look up\n" << log();
    EXPECT_TRUE(runtimes().isEmpty()) << "the runtime started with the agent off\n" << log();
    EXPECT_FALSE(QFileInfo::exists(installed)) << "the runtime was installed with the agent off";

    // Said with the agent chord, the same: the chat shows what was said and the same answer, to be
    // read long after the hint has gone.
    ASSERT_TRUE(desktop_.sayAsAgentCommand(question)) << desktop_.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return overAtSpi().count(off) == 2 && overAtSpi().count(question) == 2; }, 60s))
        << overAtSpi().toStdString() << "\n" << log();
    test::pauseFor(kAgentChatReadingTime);
    EXPECT_EQ(overAtSpi().count(off), 2) << overAtSpi().toStdString();
    EXPECT_FALSE(overAtSpi().contains(QStringLiteral("stopped"))) << overAtSpi().toStdString();
    EXPECT_TRUE(runtimes().isEmpty()) << "the runtime started with the agent off\n" << log();
    EXPECT_FALSE(desktop_.logText().contains(QStringLiteral("managed process launched"))) << log();

    // The user turns the agent on where the answer said, comes back and sends the question again.
    ASSERT_TRUE(settings_.turnOnAgent(120s));
    test::pauseFor(5s);
    ASSERT_TRUE(present(QStringLiteral("closeAgentSetup"))) << texts().toStdString();
    ASSERT_TRUE(settings_.closeSettings());
    ASSERT_TRUE(desktop_.clickOwnElement(kAgentChatTab, QStringLiteral("Assistant"), 20s)) << desktop_.error().toStdString();
    test::pauseFor(5s);

    const QString answer = QStringLiteral("harbour-notes.txt in your Documents mentions the crane: it arrives on Tuesday at the north quay.");
    desktop_.backend().setChatReplies(
        {agentChatTurn({{QStringLiteral("tool"), QStringLiteral("list_directory")},
                        {QStringLiteral("args"), QJsonObject{{QStringLiteral("path"), QStringLiteral("~/Documents")}}}}),
         agentChatTurn({{QStringLiteral("tool"), QStringLiteral("read_file")},
                        {QStringLiteral("args"), QJsonObject{{QStringLiteral("path"), QStringLiteral("~/Documents/harbour-notes.txt")}}}}),
         agentChatTurn({{QStringLiteral("answer"), answer}})});
    ASSERT_TRUE(desktop_.clickOwnElement(kAgentChatButton, QStringLiteral("Send again"), 20s)) << desktop_.error().toStdString() << texts().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return overAtSpi().contains(answer); }, 120s)) << overAtSpi().toStdString() << "\n" << log();
    const auto turns = desktop_.backend().requestsTo(kAgentChatModelPath);
    ASSERT_FALSE(turns.isEmpty()) << log();
    EXPECT_TRUE(turns.last().body.contains("The crane arrives on Tuesday")) << "the answer was not made from the file";
    EXPECT_EQ(runtimes().size(), 1) << log();
    ASSERT_TRUE(desktop_.stopPloxen());
}

